// The flue-gas treatment of the hard coal and lignite power plants: both burn
// their coal in a combustion whose emissions follow from the coal's
// composition, and clean the flue gas in three stages, a selective catalytic
// reduction of NOx (high-dust, first), an electrostatic precipitator and a
// wet limestone scrubber whose residue is gypsum. The scrubber takes its
// limestone from the quarry of the base system. All concentrations refer to
// dry flue gas at 6 % O2, as the plants' permits state them.
#include "default_project/parts.h"
#include "default_project/support.h"

#include "processes/combustion.h"
#include "processes/filter.h"

namespace lirvo::default_project {

namespace {

/// A treatment technology of `low`..`high` MW of firing capacity, built and
/// run by the power plant's operator, in Germany.
TFilter& Stage(std::uint8_t n, const TTexts& texts, double low, double high, const TPlantData& plant) {
  auto& stage = Add<TFilter>(TCollectionSlot::Processes, n, texts);
  stage.SetCapacityFrom(low);
  stage.SetCapacityTo(high);
  stage.SetLocation(*CurrentProject().LocationTree()->FindOrCreateCountry(LettersToCountryCode("DE")));
  SetPlant(stage, plant);
  stage.SetCategory(&Existing<TCategory>(TCollectionSlot::Categories, 10));
  stage.AddRef(&Existing<TReference>(TCollectionSlot::References, 80));
  return stage;
}

/// The raw gas the furnace leaves the stages, in mg/Nm³ at 6 % O2, the
/// share of the fly ash that falls out as bottom ash and the stack height (m).
struct TFurnace {
  double NOx, CH4, N2O, BottomAsh, Stack;
};

void Equip(TVerbrennung& plant, const TFurnace& raw, TFilter& scr, TFilter& precipitator, TFilter& scrubber) {
  plant.SetBezO2(6);
  plant.SetStackHeight(raw.Stack);
  plant.SetRGFuel(eiNOx, 0, raw.NOx);
  plant.SetRGFuel(eiCH4, 0, raw.CH4);
  plant.SetRGFuel(eiN2O, 0, raw.N2O);
  plant.SetIC(10, raw.BottomAsh);
  plant.SetFilter(1, &scr);
  plant.SetFilter(2, &precipitator);
  plant.SetFilter(3, &scrubber);
  plant.VerbrennungsRechnung();
}

}  // namespace

void AddFlueGasTreatment() {
  const auto R = TCollectionSlot::Processes;
  // Limestone binds two equivalents of acid per 100.09 g of CaCO3.
  auto& limestone = Existing<TMaterial>(TCollectionSlot::Products, 16);
  limestone.SetMol(2 / 0.10009);

  // Plant data per MW of firing capacity; the variable cost per TJ of fuel
  // burnt (ammonia and catalyst, electrodes, limestone handling).
  auto& scr = Stage(100,
                    {"SCR-Entstickung", "SCR denitrification",
                     "Selektive katalytische Reduktion mit Ammoniak, High-Dust-Schaltung, 85 % NOx-Minderung",
                     "Selective catalytic reduction with ammonia, high-dust arrangement, 85 % NOx removal"},
                    300, 3000, {1000, 6000, 20, 50e3, 0.3, 1500, 30, 5, "40.11", 0});
  scr.SetFilterAF(eiNOx, 0.85);
  scr.SetSpecConsum(2e-9);  // fans and ammonia evaporation, TJ per Nm³
  auto& precipitator = Stage(101,
                             {"Elektrofilter", "Electrostatic precipitator",
                              "Trockener Elektrofilter, 99,8 % Entstaubung",
                              "Dry electrostatic precipitator, 99.8 % dust removal"},
                             300, 3000, {1000, 6000, 20, 30e3, 0.3, 800, 5, 3, "40.11", 0});
  precipitator.SetFilterAF(eiStaub, 0.998);
  precipitator.SetSpecConsum(1.5e-9);
  auto& scrubber = Stage(102,
                         {"Rauchgasentschwefelung", "Flue-gas desulphurisation",
                          "Kalksteinwäsche, 95 % SO2-Minderung, Reststoff Gips",
                          "Wet limestone scrubber, 95 % SO2 removal, gypsum as residue"},
                         300, 3000, {1000, 6000, 20, 100e3, 0.4, 3000, 60, 20, "40.11", 0});
  for (auto [ei, removal] : {std::pair{eiSO2, 0.95}, std::pair{eiHCl, 0.98}, std::pair{eiHF, 0.95},
                             std::pair{eiStaub, 0.5}})
    scrubber.SetFilterAF(ei, removal);
  scrubber.SetStoechiometry(1.05);
  scrubber.SetSorbensSource(&Existing<TProzess>(R, 24));  // the limestone quarry
  scrubber.SetSpecConsum(1.2e-8);                         // slurry pumps and booster fans

  Equip(Existing<TVerbrennung>(R, 40), {600, 3, 4, 0.2, 180}, scr, precipitator, scrubber);
  Equip(Existing<TVerbrennung>(R, 41), {400, 3, 4, 0.2, 200}, scr, precipitator, scrubber);
}

}  // namespace lirvo::default_project
