// Vehicles of the default project: a diesel freight train and a bulk carrier
// that bring the Colombian coal of the hard coal blend (by ship to Rotterdam,
// then by rail) and the Swedish iron ore of the steel works (by rail), and a
// diesel passenger car; a scenario asks each of them for a million person or
// tonne kilometres.
//
// Every vehicle burns the refinery's diesel; its CO2, SO2, HCl and HF follow
// from the fuel's composition, the other emissions are given per vehicle km
// (CH4 and N2O from the IPCC defaults per TJ of diesel of each kind of vehicle).
// Freight vehicles state their consumption per km of haul with the empty
// return trip included, so that a tonne km of freight carries its share of
// the way back.
#include "default_project/parts.h"
#include "default_project/support.h"

#include "processes/vehicle.h"

#include <initializer_list>
#include <utility>

namespace lirvo::default_project {

namespace {

/// Cost and staff of one vehicle (the scaling unit of a vehicle); money in
/// euros of 2020.
struct TVehicleData {
  double Lifetime;   ///< years
  double Invest;     ///< € per vehicle
  const char* Maker; ///< NACE Rev. 1.1 code of the vehicle's maker
  double Fixed;      ///< € per vehicle and year
  double Var;        ///< € per vehicle km
  double Employees;  ///< direct employees per vehicle
  const char* Nace;  ///< NACE Rev. 1.1 code of the activity
  double Area;       ///< m² per vehicle
};

void SetVehicle(TVerkehrsmittel& v, const TVehicleData& d) {
  const TNaceCode own = TextToNaceCode(d.Nace);
  v.SetLebensdauer(d.Lifetime);
  v.SetInvest(0, d.Invest);
  v.SetNaceInvest(0, TextToNaceCode(d.Maker));
  v.SetFixKosten(d.Fixed);
  v.SetNaceFix(own);
  v.SetVarKosten(d.Var);
  v.SetNaceVar(own);
  v.SetEmployees(1, d.Employees);
  v.SetNaceCode(own);
  v.SetFlaeche(d.Area);
  v.SetTimeRef(2020);
}

/// Diesel from `refinery` as the vehicle's only fuel, its prices looked up there.
void BurnsDiesel(TVerkehrsmittel& v, TLirvoObject& diesel, TProzess& refinery) {
  v.SetFuel(1, &diesel);
  v.SetFuelSource(1, &refinery);
  v.SetUseInputCost(true);
}

/// Emission factors in kg per vehicle km of driving mode `mode`.
void ModeFactors(TVerkehrsmittel& v, int mode, std::initializer_list<std::pair<TEI_All, double>> factors) {
  for (auto [ei, value] : factors) v.SetEFDM(ei, mode, 1, value);
}

}  // namespace

void AddVehicles() {
  TProject& project = CurrentProject();
  auto& tree = *project.LocationTree();
  TQ6Location& germany = *tree.FindOrCreateCountry(LettersToCountryCode("DE"));
  TQ6Location& colombia = *tree.FindOrCreateCountry(LettersToCountryCode("CO"));
  TQ6Location& sweden = *tree.FindOrCreateCountry(LettersToCountryCode("SE"));
  const auto P = TCollectionSlot::Products;
  const auto R = TCollectionSlot::Processes;
  auto& hardCoal = Existing<TFBrennstoff>(P, 1);
  auto& diesel = Existing<TFBrennstoff>(P, 12);
  auto& ironOre = Existing<TMaterial>(P, 19);
  auto& refinery = Existing<TEUmwandlung>(R, 45);
  auto& ipccGuidelines = Existing<TReference>(TCollectionSlot::References, 80);

  auto& transport = Category(TCategoryOC::OCProcess, 125,
                             {"Verkehr", "Transport", "Fahrzeuge und Gütertransporte",
                              "Vehicles and freight transports"},
                             {});

  // ---- Freight vehicles ----
  // 1000 t of payload; 250 MJ (about 7 l of diesel) per km of haul, loaded
  // there and empty back: 0.25 MJ per tonne km.
  auto& train = Add<TGueterVerkehr>(R, 120, {"Diesel-Güterzug", "Diesel freight train",
                                             "Ganzzug mit Diesellok, 1000 t Nutzlast; Verbrauch je km Strecke "
                                             "einschließlich Leerrückfahrt",
                                             "Block train hauled by a diesel locomotive, 1000 t payload; "
                                             "consumption per km of haul including the empty return"});
  BurnsDiesel(train, diesel, refinery);
  train.SetBeladung(1000);
  train.SetIsDoubleWay(true);
  train.SetFahrLeistung(1, 1, 150000);
  train.SetSpezVerbrauch(1, 1, 250);
  ModeFactors(train, 1, {{eiNOx, 0.25}, {eiStaub, 0.006}, {eiCO, 0.05}, {eiNMVOC, 0.01}, {eiCH4, 0.00104},
                         {eiN2O, 0.00715}});
  train.SetLocation(germany);
  SetVehicle(train, {30, 5.0e6, "35.20", 250e3, 2.0, 6, "60.10", 2000});

  // 70 000 t of payload; 3600 MJ (about 84 kg of marine gas oil) per km of
  // haul, laden there and in ballast back: 0.051 MJ per tonne km.
  auto& ship = Add<TGueterVerkehr>(R, 121, {"Massengutschiff", "Bulk carrier",
                                            "Panamax-Massengutfrachter, 70 000 t Nutzlast, Marinegasöl; Verbrauch "
                                            "je km Strecke einschließlich Ballastfahrt",
                                            "Panamax bulk carrier, 70 000 t payload, marine gas oil; consumption "
                                            "per km of haul including the ballast voyage"});
  BurnsDiesel(ship, diesel, refinery);
  ship.SetBeladung(70000);
  ship.SetIsDoubleWay(true);
  ship.SetFahrLeistung(1, 1, 100000);
  ship.SetSpezVerbrauch(1, 1, 3600);
  ModeFactors(ship, 1, {{eiNOx, 6.7}, {eiStaub, 0.06}, {eiCO, 0.24}, {eiNMVOC, 0.2}, {eiCH4, 0.025},
                        {eiN2O, 0.0072}});
  ship.SetLocation(colombia);
  SetVehicle(ship, {25, 30e6, "35.11", 2.0e6, 5.0, 22, "61.10", 0});

  // ---- Material transports ----
  auto& importMine = Existing<TPEGewinnung>(R, 32);
  auto& shipping = Add<TMatTransport>(R, 122, {"Kohle-Verschiffung Kolumbien–Rotterdam",
                                               "Coal shipping Colombia–Rotterdam",
                                               "Massengutfrachter von Puerto Bolívar nach Rotterdam, 8500 km",
                                               "Bulk carrier from Puerto Bolívar to Rotterdam, 8500 km"});
  shipping.SetErzeugnis(&hardCoal);
  shipping.SetInputProcess(&importMine);
  shipping.SetMotor(&ship);
  shipping.SetEntfernung(8500);
  shipping.SetLocation(colombia);
  SetPlant(shipping, {1000, 7000, 30, 500, 0.8, 20, 0, 100, "63.22", 0});  // loading terminals
  auto& coalRail = Add<TMatTransport>(R, 123, {"Kohle-Bahntransport Rotterdam–Kraftwerk",
                                               "Coal by rail Rotterdam–power plant",
                                               "Güterzug vom Seehafen zum Kohlelager des Kraftwerks, 300 km",
                                               "Freight train from the sea port to the coal yard of the power "
                                               "plant, 300 km"});
  coalRail.SetErzeugnis(&hardCoal);
  coalRail.SetInputProcess(&shipping);
  coalRail.SetMotor(&train);
  coalRail.SetEntfernung(300);
  coalRail.SetLocation(germany);
  // Per km of track; the line is shared with other trains, the coal takes a tenth of its land.
  SetPlant(coalRail, {1000, 7000, 40, 20e3, 0.9, 500, 0, 50, "60.10", 1000});
  auto& oreMine = Existing<TPPGewinnung>(R, 25);
  auto& oreRail = Add<TMatTransport>(R, 124, {"Eisenerz-Bahntransport", "Iron ore by rail",
                                              "Güterzug von der Grube in Nordschweden zum Hüttenwerk, 1800 km",
                                              "Freight train from the mine in northern Sweden to the steel works, "
                                              "1800 km"});
  oreRail.SetErzeugnis(&ironOre);
  oreRail.SetInputProcess(&oreMine);
  oreRail.SetMotor(&train);
  oreRail.SetEntfernung(1800);
  oreRail.SetLocation(sweden);
  // A transport's yearly amount is capacity × hours × 0.0036 in units of its
  // output, whatever its family: 10 Mt of ore a year.
  SetPlant(oreRail, {1e10 / (8000 * 0.0036), 8000, 40, 5000, 0.9, 200, 0, 100, "60.10", 1000});

  // The blend's Colombian coal and the steel works' ore now arrive through
  // these transports.
  auto& blend = Existing<TFuelMixer>(R, 48);
  for (int i = 0; i < blend.AnzahlEingaenge(); ++i)
    if (blend.GetNthInputProcess(i) == &importMine) blend.SetNthInputProcess(i, &coalRail);
  auto& steelWorks = Existing<TPUmwandlung>(R, 46);
  for (int i = 1; i <= nAux; ++i)
    if (steelWorks.GetAPSource(i) == &oreMine) steelWorks.SetAPSource(i, &oreRail);
  importMine.SetCommentDom("Tagebau im Cesar-Becken; Verschiffung über Rotterdam");
  importMine.SetCommentEng("Open-cast mine in the Cesar basin; shipped through Rotterdam");

  // ---- Passenger car ----
  // Mileage and consumption in town, on rural roads and on the motorway:
  // 25 200 MJ over 12 000 km, 2.1 MJ per km on average (about 6 l of diesel per 100 km).
  auto& car = Add<TPersonenVerkehr>(R, 126, {"Pkw Diesel", "Diesel passenger car",
                                             "Mittelklasse-Pkw, Euro 6, 1,5 Personen je Fahrzeug",
                                             "Mid-size car, Euro 6, 1.5 persons per vehicle"});
  BurnsDiesel(car, diesel, refinery);
  car.SetBeladung(1.5);
  car.SetCountModes(3);
  const double mileage[] = {4000, 5000, 3000};
  const double consumption[] = {2.4, 1.8, 2.2};
  const double nox[] = {2.5e-4, 1.5e-4, 3.0e-4};
  for (int m = 1; m <= 3; ++m) {
    car.SetFahrLeistung(m, 1, mileage[m - 1]);
    car.SetSpezVerbrauch(m, 1, consumption[m - 1]);
    ModeFactors(car, m, {{eiNOx, nox[m - 1]}, {eiStaub, 5e-6}, {eiCO, 1e-4}, {eiNMVOC, 2e-5}, {eiCH4, 8e-6},
                         {eiN2O, 8e-6}});
  }
  car.SetLocation(germany);
  SetVehicle(car, {12, 30e3, "34.10", 1200, 0.05, 0.02, "60.23", 12});

  TRealProzess* const added[] = {&train, &ship, &shipping, &coalRail, &oreRail, &car};
  for (TRealProzess* process : added) {
    process->SetCategory(&transport);
    process->AddRef(&ipccGuidelines);
  }

  // ---- Scenario ----
  auto& services = Add<TLirvoScenario>(
      TCollectionSlot::Scenarios, 127,
      {"Verkehr", "Transport", "1 Mio. Personen-km mit dem Pkw, je 1 Mio. Tonnen-km mit Bahn und Schiff",
       "1 million person km by car, 1 million tonne km each by rail and by ship"});
  for (int opt = 1; opt <= 3; ++opt) services.InsertOption(opt);
  Demand(Option(services, 1, {"1 Mio P.km", "1 Mio P.km", "Pkw Diesel mit 1,5 Personen",
                              "Diesel car carrying 1.5 persons"}),
         car, 1e6);
  Demand(Option(services, 2, {"1 Mio t.km Bahn", "1 Mio t.km rail", "Diesel-Güterzug", "Diesel freight train"}),
         train, 1e6);
  Demand(Option(services, 3, {"1 Mio t.km Schiff", "1 Mio t.km ship", "Massengutschiff", "Bulk carrier"}), ship,
         1e6);
}

}  // namespace lirvo::default_project
