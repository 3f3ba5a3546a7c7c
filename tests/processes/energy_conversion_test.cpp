// The energy and the product conversion: the demand on the main supplier
// (efficiency, recovered input counted in mass, the energy factor of a raw
// product with mass), the input price and the re-booked energy demand that
// follow it, demands given in input units, units and defaults, and the
// checks of the input.
#include "processes/energy_conversion.h"

#include "core/errors.h"
#include "core/unit_table.h"
#include "processes/demand_push.h"
#include "processes/conversion_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace lirvo {
namespace {

using conversiontest::LoadAt;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;
using conversiontest::TKeaRecorder;
using conversiontest::TRecordingScenario;
using realtest::TTestRealProcess;

// ---- The demand on the main supplier ------------------------------------------------------

TEST(EnergyConversion, TheSupplierReceivesTheDemandOverTheEfficiency) {
  TConvEnv env;
  TEnergietraeger& coal = env.Carrier("Kohle", 3000);
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity());
  plant.SetInputProcess(&mine);
  plant.SetEta(0.4);
  EXPECT_EQ(plant.GetInputProduct(), &coal);

  env.Calculate(1, plant, 1);
  EXPECT_DOUBLE_EQ(mine.GetUmsatz(1), 2.5);
  EXPECT_DOUBLE_EQ(plant.NachfrageBei(&mine, 1), 2.5);
  EXPECT_EQ(plant.NachfrageBei(&env.Add("Fremd"), 1), 0);
}

/// A kind that books more than the energy conversion it derives from: the
/// captured carbon dioxide on a storage.
class TWithCarbonCapture : public TEUmwandlung {
 public:
  void AddVorleistung() override {
    TEUmwandlung::AddVorleistung();
    if (Storage) Storage->AddNachfrage(0.9 * RestMenge());
  }
  TProzess* Storage = nullptr;
};

TEST(EnergyConversion, AProgramServesOnlyTheKindThatWroteIt) {
  TConvEnv env;
  TEnergietraeger& coal = env.Carrier("Kohle", 3000);
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TTestRealProcess& storage = env.Add("Speicher");
  TEUmwandlung& plain = env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity());
  auto& capture = env.AddKind<TWithCarbonCapture>("Kraftwerk mit Abscheidung", &env.Electricity());
  capture.Storage = &storage;
  for (TEUmwandlung* plant : {&plain, static_cast<TEUmwandlung*>(&capture)}) {
    plant->SetInputProcess(&mine);
    plant->SetEta(0.4);
    plant->Update();
  }
  Q6().CalcEps = 1e-9;
  const TSupplierListScope lists;
  // Three demands each: the first step compiles, the later ones run what was kept.
  for (TEUmwandlung* plant : {&plain, static_cast<TEUmwandlung*>(&capture)})
    for (int demand = 0; demand < 3; ++demand) {
      plant->AddNachfrage(1);
      plant->BestimmeVorleistung();
    }
  // The plain plant and the mine; not the plant whose kind pushes more.
  EXPECT_EQ(lists.CompiledPrograms(), 2u);
  EXPECT_FALSE(lists.RunsProgram(capture));
  EXPECT_DOUBLE_EQ(mine.UmgesMenge(), 6 / 0.4);
  EXPECT_DOUBLE_EQ(storage.RestMenge(), 3 * 0.9);  // booked, not walked: the kind names no supplier for it
}

TEST(EnergyConversion, RecoveredInputIsCountedInMassOfTheOutputFuel) {
  TConvEnv env;
  TEnergietraeger& waste = env.Carrier("Altholz", 1);
  TTestRealProcess& collector = env.Add("Sammlung", &waste);
  TBrennstoff& pellets = env.Fuel("Pellets", 50);
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Pelletierung", &pellets);
  plant.SetInputProcess(&collector);
  plant.SetEta(0.5);
  plant.SetVerwertung(true);
  // The flag is kept in the record.
  auto recovering = LoadAt<TEUmwandlung>(StoredRecord(plant), 243);
  ASSERT_TRUE(recovering->Verwertung());
  recovering->Update();

  recovering->AddNachfrage(1);
  recovering->BestimmeVorleistung();
  EXPECT_DOUBLE_EQ(collector.GetUmsatz(0), 100);  // 1 × 50 kg/TJ / 0.5
  EXPECT_FALSE(HasFlag(recovering->Check(), TCheckFlag::FaultyOutput));

  // Recovery without an output fuel has no mass to count in.
  recovering->SetErzeugnis(&env.Electricity());
  EXPECT_TRUE(HasFlag(recovering->Check(), TCheckFlag::FaultyOutput));
  recovering->ClearMenge();
  recovering->AddNachfrage(1);
  EXPECT_THROW(recovering->BestimmeVorleistung(), EQ6Error);
}

// 10 TJ of a fuel of 40 000 kg/TJ made at η 0.8: from recovered input the
// plant takes 10 × 40 000 / 0.8 = 500 000 kg (carried 50 km: 25 000 t km);
// from a supplier of energy 10 / 0.8 = 12.5 TJ (1 kg/TJ over 50 km: 0.625 t km).
// What the plant answers for its supplier and the supplier's transport is
// what its push sent them.
TEST(EnergyConversion, TheSupplierIsAskedForWhatThePushSends) {
  struct TCase {
    bool Recovered;
    double Input;    ///< kg or TJ
    double TonneKm;  ///< of the input's transport
  } const cases[] = {{true, 500000, 25000}, {false, 12.5, 0.625}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Recovered ? "recovered" : "bought");
    TConvEnv env;
    TEnergietraeger& waste = env.Carrier("Altholz", 1);
    TTestRealProcess& collector = env.Add("Sammlung", &waste);
    TTestRealProcess& truck = env.Add("Lkw");
    TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Pelletierung", &env.Fuel("Pellets", 40000));
    plant.SetInputProcess(&collector);
    plant.SetInputTransportSystem(&truck);
    plant.SetInputTransportLength(50);
    plant.SetEta(0.8);
    plant.SetVerwertung(c.Recovered);
    env.Calculate(1, plant, 10);
    EXPECT_DOUBLE_EQ(collector.GetUmsatz(1), c.Input);
    EXPECT_DOUBLE_EQ(plant.NachfrageBei(&collector, 1), c.Input);
    EXPECT_DOUBLE_EQ(truck.GetUmsatz(1), c.TonneKm);
    EXPECT_DOUBLE_EQ(plant.NachfrageBei(&truck, 1), c.TonneKm);
  }
}

// The re-booked energy demand and the contribution analysis count a
// recovered input as the push does, in mass: 2 TJ of pellets of 50 kg/TJ at
// η 0.5 take 2 × 50 / 0.5 = 200 kg of waste (not 4), carried 10 km at 1 kg
// per kg: 2 t km.
TEST(EnergyConversion, RecoveredInputIsReBookedAndAnalysedInMass) {
  TConvEnv env;
  TEnergietraeger& waste = env.Carrier("Altholz", 1);
  auto recorder = std::make_unique<TKeaRecorder>();
  recorder->FinishCreation();
  recorder->SetDomName("Sammlung");
  recorder->SetGUID(env.NextGUID());
  recorder->SetErzeugnis(&waste);
  auto& collector = static_cast<TKeaRecorder&>(env.Processes().AddObject(std::move(recorder)));
  TTestRealProcess& truck = env.Add("Lkw");
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Pelletierung", &env.Fuel("Pellets", 50));
  plant.SetInputProcess(&collector);
  plant.SetInputTransportSystem(&truck);
  plant.SetInputTransportLength(10);
  plant.SetEta(0.5);
  plant.SetVerwertung(true);
  plant.Update();

  plant.KeaUmbuchung(2, 0, 1);
  ASSERT_EQ(collector.Rebooked.size(), 1u);
  EXPECT_DOUBLE_EQ(collector.Rebooked[0], 200);

  TRecordingScenario scenario;
  plant.CreateAnalysisOptions(scenario, 1, 1, 2);
  ASSERT_GE(scenario.Options.size(), 5u);
  EXPECT_DOUBLE_EQ(scenario.Options[4]->DemandOn(collector), 200);  // the chain
  EXPECT_DOUBLE_EQ(scenario.Options[2]->DemandOn(truck), 2);        // the transport
  EXPECT_DOUBLE_EQ(scenario.Options[0]->DemandOn(plant), 2);
}

TEST(ProductConversion, ARawProductWithMassTurnsTheMassDemandIntoEnergy) {
  TConvEnv env;
  TEnergietraeger& gas = env.Carrier("Erdgas", 0.025, 1, 3);
  TTestRealProcess& field = env.Add("Gasfeld", &gas);
  TPUmwandlung& plant = env.AddKind<TPUmwandlung>("Ammoniak", &env.Material("Ammoniak"));
  plant.SetInputProcess(&field);
  plant.SetEta(0.5);
  EXPECT_TRUE(plant.UsesEnergy());
  EXPECT_TRUE(plant.RebooksKea());
  EXPECT_DOUBLE_EQ(plant.EnergyFactor(), 40);

  env.Calculate(1, plant, 1);
  EXPECT_DOUBLE_EQ(field.GetUmsatz(1), 80);  // 1 × 40 / 0.5
  EXPECT_DOUBLE_EQ(plant.NachfrageBei(&field, 1), 80);
  // The price stays per unit of the carrier, as it is stored and typed in;
  // one unit of output takes 80 of them.
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 3);
}

TEST(ProductConversion, ARawProductWithoutEnergyIsPassedOnAsMass) {
  TConvEnv env;
  TProdukt& ore = env.Material("Erz", 2);
  TTestRealProcess& mine = env.Add("Mine", &ore);
  TPUmwandlung& plant = env.AddKind<TPUmwandlung>("Hütte", &env.Material("Eisen"));
  plant.SetInputProcess(&mine);
  plant.SetEta(0.5);
  EXPECT_FALSE(plant.UsesEnergy());
  EXPECT_FALSE(plant.RebooksKea());
  EXPECT_EQ(plant.EnergyFactor(), 1);

  env.Calculate(1, plant, 1);
  EXPECT_DOUBLE_EQ(mine.GetUmsatz(1), 2);
  EXPECT_DOUBLE_EQ(plant.GetInputCost(), 2);
}

TEST(Conversions, AnEfficiencyOrSpecificWeightThatCannotBeDividedByStopsThePush) {
  struct TRow {
    const char* What;
    bool Product;
    double Eta, SpecWeight;
  };
  const TRow rows[] = {
      {"energy conversion, efficiency 0", false, 0, 2000},
      {"product conversion, efficiency 0", true, 0, 0.025},
      {"product conversion, raw product without specific weight", true, 0.5, 0},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.What);
    TConvEnv env;
    TEnergietraeger& gas = env.Carrier("Erdgas", 1);
    gas.SetSpecWeight(row.SpecWeight);
    TTestRealProcess& field = env.Add("Gasfeld", &gas);
    TUmwandlung& plant = row.Product
                             ? static_cast<TUmwandlung&>(env.AddKind<TPUmwandlung>("Anlage", &env.Material("Stahl")))
                             : static_cast<TUmwandlung&>(env.AddKind<TEUmwandlung>("Anlage", &env.Electricity()));
    plant.SetInputProcess(&field);
    plant.SetEta(row.Eta);
    EXPECT_TRUE(HasFlag(plant.Check(), TCheckFlag::WrongEfficiency));
    try {
      env.Calculate(1, plant, 1);
      ADD_FAILURE() << "no error";
    } catch (const EQ6Error& e) {
      EXPECT_NE(std::string(e.what()).find("'Anlage'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(field.GetUmsatz(0), 0);
    EXPECT_THROW(plant.KeaUmbuchung(1, 0, 1), EQ6Error);
  }
}

// ---- Re-booked energy demand ------------------------------------------------------------

TEST(Conversions, ReBookedEnergyDemandTravelsUpTheChain) {
  TConvEnv env;
  TEnergietraeger& gas = env.Carrier("Erdgas", 0.025);
  auto recorder = std::make_unique<TKeaRecorder>();
  recorder->FinishCreation();
  recorder->SetDomName("Gasfeld");
  recorder->SetGUID(env.NextGUID());
  recorder->SetErzeugnis(&gas);
  TKeaRecorder& field = static_cast<TKeaRecorder&>(env.Processes().AddObject(std::move(recorder)));

  TPUmwandlung& ammonia = env.AddKind<TPUmwandlung>("Ammoniak", &env.Material("Ammoniak"));
  ammonia.SetInputProcess(&field);
  ammonia.SetEta(0.5);
  ammonia.KeaUmbuchung(1, 3, 2);
  ASSERT_EQ(field.Rebooked.size(), 1u);
  EXPECT_DOUBLE_EQ(field.Rebooked[0], 80);  // 1 × 40 / 0.5
  EXPECT_EQ(field.LastOpt, 3);
  EXPECT_EQ(field.LastView, 2);

  TEUmwandlung& boiler = env.AddKind<TEUmwandlung>("Kessel", &env.Carrier("Dampf", 1));
  boiler.SetInputProcess(&field);
  boiler.SetEta(0.8);
  boiler.KeaUmbuchung(2, 0, 1);
  ASSERT_EQ(field.Rebooked.size(), 2u);
  EXPECT_DOUBLE_EQ(field.Rebooked[1], 2.5);

  // Without input process nothing travels; a product conversion without
  // energy is never asked by the balance.
  env.AddKind<TEUmwandlung>("Ohne Input").KeaUmbuchung(1, 0, 1);
  TPUmwandlung& mill = env.AddKind<TPUmwandlung>("Mühle", &env.Material("Mehl"));
  mill.KeaUmbuchung(1, 0, 1);
  mill.SetInputProcess(&env.Add("Acker", &env.Material("Korn")));
  try {
    mill.KeaUmbuchung(1, 0, 1);
    ADD_FAILURE() << "no error";
  } catch (const EQ6InternalError& e) {
    EXPECT_NE(std::string(e.what()).find("TPUmwandlung.KeaUmbuchung"), std::string::npos);
  }
  EXPECT_EQ(field.Rebooked.size(), 2u);
}

// ---- Demand in input units, units, defaults ------------------------------------------------

TEST(EnergyConversion, ADemandInInputUnitsIsScaledByTheNetEfficiency) {
  TConvEnv env;
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity());
  plant.SetEta(0.35);
  EXPECT_TRUE(plant.CanCalcInputBased());
  const double w = plant.ErzeugnisEinheit().w();
  EXPECT_DOUBLE_EQ(plant.DemandToOutputUnits(false, 10), 10 / w);
  EXPECT_DOUBLE_EQ(plant.DemandToOutputUnits(true, 10), 3.5 / w);  // 3.5 for a display factor 1
}

TEST(Conversions, UnitsDefaultsAndClassCodes) {
  TConvEnv env;
  TEnergietraeger& power = env.Electricity();
  TProdukt& steel = env.Material("Stahl");
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraftwerk");
  TPUmwandlung& mill = env.AddKind<TPUmwandlung>("Walzwerk");
  EXPECT_EQ(plant.GetErzeugnis(), &power);  // the first carrier and the first material
  EXPECT_EQ(mill.GetErzeugnis(), &steel);
  EXPECT_EQ(plant.GetClassCode(), "A6");
  EXPECT_EQ(mill.GetClassCode(), "A7");
  EXPECT_EQ(env.AddKind<TUmwandlung>("Dienst").GetClassCode(), "");

  EXPECT_EQ(plant.Eta(), 1);
  EXPECT_EQ(plant.LeistungBis(), 1e6);
  EXPECT_EQ(mill.LeistungBis(), 1e9);
  EXPECT_EQ(mill.LeistungVon(), 1e-6);
  EXPECT_EQ(mill.BenutzungVon(), 0.01);
  EXPECT_EQ(mill.BenutzungBis(), 8760);
  EXPECT_EQ(mill.FirmShare(), 1);
  EXPECT_EQ(mill.OriginalAllocation(), TAllocation::allocNone);
  EXPECT_EQ(mill.AllocationFactor(), 1);

  EXPECT_EQ(&mill.ErzeugnisEinheit(), &UnitMass());
  EXPECT_EQ(&mill.LeistungEinheit(), &UnitMassPower());
  EXPECT_EQ(&mill.ScalingUnit(), &UnitMassPower());
  mill.SetLeistung(2);
  EXPECT_DOUBLE_EQ(mill.JahresMenge(5000), 1e7);  // 2 t/h × 5000 h in kg
  plant.SetLeistung(5);
  EXPECT_DOUBLE_EQ(plant.CapacityPerHour(), 0.018);
  plant.SetLeistung(0);
  EXPECT_EQ(plant.CapacityPerHour(), 1e-30);
}

// ---- Checks of the input ----------------------------------------------------------------

TEST(EnergyConversion, TheInputMustComeFromASupplierOfTheInputProduct) {
  TConvEnv env;
  TEnergietraeger& coal = env.Carrier("Kohle", 3000);
  TEnergietraeger& heat = env.Electricity("Fernwärme");
  TTestRealProcess& mine = env.Add("Mine", &coal);
  TEUmwandlung& plant = env.AddKind<TEUmwandlung>("Kraftwerk", &env.Electricity());
  const TCheckFlags inputFlags = AsFlags(TCheckFlag::MissingProduct) | TCheckFlag::MissingProcess |
                                 TCheckFlag::InputDiffersFromSupplier;
  EXPECT_EQ(plant.Check() & inputFlags, inputFlags);

  plant.SetInputProcess(&mine);
  EXPECT_EQ(plant.Check() & inputFlags, 0u);
  plant.SetInputProduct(&heat);  // the mine yields no heat
  EXPECT_EQ(plant.CheckInputProduct(), AsFlags(TCheckFlag::InputDiffersFromSupplier));

  // A plant that is its own input.
  plant.SetInputProcess(&plant);
  plant.SetInputProduct(plant.GetErzeugnis());
  EXPECT_TRUE(HasFlag(plant.CheckInputProduct(), TCheckFlag::InputDiffersFromSupplier));
}

TEST(ProductConversion, TheInputProcessMustYieldAMaterialOrAFuel) {
  TConvEnv env;
  TTestRealProcess& grid = env.Add("Netz", &env.Electricity());
  TTestRealProcess& quarry = env.Add("Steinbruch", &env.Material("Kalk"));
  TPUmwandlung& kiln = env.AddKind<TPUmwandlung>("Kalkwerk", &env.Material("Branntkalk"));

  EXPECT_TRUE(HasFlag(kiln.Check(), TCheckFlag::InputDiffersFromSupplier));  // no input process
  kiln.SetInputProcess(&quarry);
  EXPECT_FALSE(HasFlag(kiln.Check(), TCheckFlag::InputDiffersFromSupplier));
  kiln.SetInputProcess(&grid);
  EXPECT_TRUE(HasFlag(kiln.Check(), TCheckFlag::InputDiffersFromSupplier));

  // Residue treatment needs no input process.
  conversiontest::TTestResidualHandler& dump = env.AddKind<conversiontest::TTestResidualHandler>("Deponie", &env.Material("Abfall"));
  EXPECT_FALSE(HasFlag(dump.Check(), TCheckFlag::InputDiffersFromSupplier));
}

}  // namespace
}  // namespace lirvo
