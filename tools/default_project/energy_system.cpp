// The energy-system scenario of the default project: a regional power system
// of hard coal, lignite and gas plants from 2025 to 2040, connected by the
// power grid, whose residual demand or surplus is exchanged with the
// interconnected grid (the grid mix). GUID numbers 170-199.
#include "default_project/parts.h"
#include "default_project/support.h"

#include "project/em_scenario.h"
#include "refdata/references.h"

#include <iterator>
#include <string>
#include <tuple>

namespace lirvo::default_project {

namespace {

/// One year of the system: demand and how the three plant types run.
struct TYear {
  int Year;
  double DemandMW, DemandTJ;
  int CoalUnits, LigniteUnits, GasUnits;
  double CoalHours, LigniteHours, GasHours;
};

// The region's peak load and annual consumption grow slowly while coal and
// lignite run fewer hours and gas takes over; the grid exchange covers the rest.
constexpr TYear kYears[] = {
    {2025, 3000, 60000, 1, 1, 1, 5500, 6500, 3000},
    {2030, 3100, 61000, 1, 1, 1, 4000, 5500, 4000},
    {2035, 3200, 62000, 1, 1, 2, 2500, 4000, 3500},
    {2040, 3300, 63000, 1, 1, 2, 1000, 2000, 4500},
};

}  // namespace

void AddEnergySystem() {
  const auto R = TCollectionSlot::Processes;
  auto& coalPlant = Existing<TUmwandlung>(R, 40);
  auto& lignitePlant = Existing<TUmwandlung>(R, 41);
  auto& gasPlant = Existing<TUmwandlung>(R, 42);
  auto& mix = Existing<TUmwandlung>(R, 43);
  auto& grid = Existing<TImmatTransport>(R, 50);
  auto& power = Existing<TImmateriellerET>(TCollectionSlot::Products, ElectricityGUID());
  auto& guidelines = Existing<TReference>(TCollectionSlot::References, 80);

  // What the region takes from or gives to the interconnected grid comes from
  // (or displaces) the grid mix; the interconnectors limit it to 2000 MW.
  auto& exchange = Add<TEUmwandlung>(R, 171, {"Stromaustausch Verbundnetz", "Interconnected grid exchange",
                                               "Bezug aus dem und Lieferung in das Verbundnetz, 2000 MW Kuppelleistung",
                                               "Supply from and delivery to the interconnected grid, 2000 MW of "
                                               "interconnectors"});
  exchange.SetErzeugnis(&power);
  exchange.SetInputProduct(&power);
  exchange.SetInputProcess(&mix);
  exchange.SetEta(1);
  exchange.SetLocation(*CurrentProject().LocationTree()->FindOrCreateCountry(LettersToCountryCode("DE")));
  SetPlant(exchange, {2000, 8760, 40, 50e3, 0.5, 1e3, 0, 20, "40.13", 0});
  exchange.AddRef(&guidelines);

  auto& scenario = Add<TEMScenario>(
      TCollectionSlot::Scenarios, 170,
      {"Regionales Stromsystem", "Regional power system",
       "Stromversorgung einer Region 2025 bis 2040: Steinkohle-, Braunkohle- und Erdgaskraftwerke, Stromnetz und "
       "Austausch mit dem Verbundnetz",
       "Power supply of a region from 2025 to 2040: hard coal, lignite and natural gas plants, the power grid and "
       "exchange with the interconnected grid"});
  scenario.SetTimeTable(true);
  scenario.SetStartYear(kYears[0].Year);
  scenario.SetStepYear(5);
  scenario.SetNumberOfYear(static_cast<int>(std::size(kYears)));
  int opt = 0;
  for (const TYear& y : kYears) {
    ++opt;
    TEMScenarioOption& option = dynamic_cast<TEMScenarioOption&>(*scenario.InsertOption(opt));
    const std::string year = std::to_string(y.Year);
    option.SetGUID(DefaultGUID(static_cast<std::uint8_t>(171 + opt)));
    option.SetDomName("Jahr " + year);
    option.SetEngName("Year " + year);
    option.SetCommentDom("Stromsystem der Region im Jahr " + year);
    option.SetCommentEng("Power system of the region in " + year);
    option.SetOwnerGUID(OwnerList()->Owner(0).GetGUID());
    option.SetDemand(TDemandTyp::dtMWEl, y.DemandMW);
    option.SetDemand(TDemandTyp::dtTJEl, y.DemandTJ);
    int slot = 0;
    for (auto [plant, units, hours] : {std::tuple{&coalPlant, y.CoalUnits, y.CoalHours},
                                       std::tuple{&lignitePlant, y.LigniteUnits, y.LigniteHours},
                                       std::tuple{&gasPlant, y.GasUnits, y.GasHours}}) {
      option.InsertPP(++slot, plant);
      option.SetPPCount(slot, units);
      option.SetPPHours(slot, hours);
    }
    // The whole demand runs through 100 km of the grid, 5 % lost.
    option.InsertTD(1, &grid);
    option.SetGridEl(&exchange);
    if (!option.OKAll()) throw EQ6InternalError("default project: the energy system of " + year + " is not balanced");
  }
}

}  // namespace lirvo::default_project
