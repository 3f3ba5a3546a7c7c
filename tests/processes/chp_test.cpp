// Combined heat and power: the split of the burdens between electricity and
// heat by every rule and kind of plant against numbers worked out by hand,
// heat as the main output, the figures per hour of the plant from the fuel
// it burns whichever product is main, its year of main output and the fuel
// and costs of that year, the share of the year's fuel a year's products
// carry, the stages' energy taken off the electricity, its residues,
// sorbent and stored factors per unit of the main output, the plant data
// the setters keep consistent, the cases the weighing cannot split, the
// co-product its pages state per unit of output or of fuel, the record in
// both layouts, and a plant whose own power runs its gas supply, against
// the exact solution.
#include "processes/chp.h"

#include "combustion_test_support.h"
#include "conversion_test_support.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/model_test_support.h"
#include "core/settings.h"
#include "processes/filter.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "refdata/emission_catalogue.h"
#include "refdata/standards.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using combustiontest::AddRegulation;
using combustiontest::Keeps;
using combustiontest::MakeStandard;
using combustiontest::TRuleData;
using conversiontest::LoadAt;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;
using modeltest::Headless;

/// A fuel of fixed composition: 10 Nm³ of flue gas and 9 of air per kg,
/// 25 MJ/kg, 56 t CO2 per TJ, nothing else.
class TPlainFuel : public TBrennstoff {
 public:
  double Abgas() const override { return 10; }
  double Luft() const override { return 9; }
  double GetHu() const override { return 25; }
  double GetHo() const override { return 27; }
  double VolCO2() const override { return 10; }
  double RohSO2() const override { return 0; }
  double RohHCl() const override { return 0; }
  double RohHF() const override { return 0; }
  double RohFly() const override { return 0; }
  double RohCO2() const override { return 0; }
  double BrEFCO2() const override { return 56000; }
  double BrEFSO2() const override { return 0; }
  double BrEFHCl() const override { return 0; }
  double BrEFHF() const override { return 0; }
};

class TCHPEnv : public TConvEnv {
 public:
  TCHPEnv() {
    RegisterCombustionClasses();
    RegisterCHPClasses();
    auto fuel = std::make_unique<TPlainFuel>();
    fuel->FinishCreation();
    fuel->SetDomName("Erdgas");
    fuel->SetGUID(realtest::ProductGUID(200));
    Gas = &AddProduct(std::move(fuel));
    Power = &Electricity("Strom");
    Heat = &Electricity("Fernwärme");
    Supply = &Add("Gasversorgung", Gas);
  }

  /// The plant worked out by hand: P = 100 MW for 5000 h, 1000 h of them in
  /// CHP mode with 80 MW of electricity and 100 MW of heat, η = 0.4; so
  /// E = 100 × 4000 + 1000 × 80 = 480000 and H = 100000 MWh a year.
  TQ6CHPProcess& Plant() {
    auto& plant = AddKind<TQ6CHPProcess>("Heizkraftwerk", Power);
    plant.SetInputProcess(Supply);
    plant.SetInputProduct(Gas);
    plant.SetCreditProduct(0, Heat);
    plant.SetEta(0.4);
    plant.SetLeistung(100);
    plant.SetBenutzung(5000);
    plant.SetHoursOfUseCHP(1000);
    plant.SetPElCHP(80);
    plant.SetPTh(100);
    plant.Update();
    return plant;
  }

  TBrennstoff* Gas = nullptr;
  TEnergietraeger* Power = nullptr;
  TEnergietraeger* Heat = nullptr;
  realtest::TTestRealProcess* Supply = nullptr;
};

/// Gives `processes` a category and a known owner, so that the check of the
/// network before a result page passes.
struct TCheckedNetwork {
  TLirvoCollection categories;
  TScopedProjectCollection categorySlot{TCollectionSlot::Categories, &categories};
  explicit TCheckedNetwork(std::initializer_list<TProzess*> processes) {
    auto owners = std::make_unique<TQ6Ownerlist>();
    owners->AddDefaultEntries();
    (void)SetOwnerList(std::move(owners));
    auto category = std::make_unique<TLirvoObject>();
    category->FinishCreation();
    category->SetDomName("Anlage");
    TLirvoObject& plantCategory = categories.AddObject(std::move(category));
    for (TProzess* p : processes) {
      p->SetCategory(&plantCategory);
      p->SetOwnerGUID(SystemOwnerGUID);
    }
  }
};

TEST(CHP, SharesOfElectricityAndHeatByEveryRuleAndKindOfPlant) {
  struct TCase {
    const char* Name;
    TAllocation Rule;
    TQ6Fw309 Kind;
    double Carnot;
    double Electricity, Heat;
  };
  // E = 480000, H = 100000. Power loss (100 − 80) / 100 = 0.2. Hot water
  // 90/70 °C: Tm = 20 / ln(363.15 / 343.15) = 353.0556 K, Carnot
  // (353.0556 − 282.15) / 353.0556 = 0.200834; steam 140 °C: 131 / 413.15.
  const std::vector<TCase> cases{
      {"energy", TAllocation::allocEnergy, TQ6Fw309::Q6Fw309Heisswasser, 0.200834070, 480000.0 / 580000,
       100000.0 / 580000},
      {"energy content", TAllocation::allocEnergyContent, TQ6Fw309::Q6Fw309Heisswasser, 0.200834070,
       1200000.0 / 1300000, 100000.0 / 1300000},
      {"power loss", TAllocation::allocFW309, TQ6Fw309::Q6FW309Stromverlust, 0, 0.96, 0.04},
      {"hot water", TAllocation::allocFW309, TQ6Fw309::Q6Fw309Heisswasser, 0.200834070, 0.959839885, 0.040160115},
      {"steam", TAllocation::allocFW309, TQ6Fw309::Q6FW309Dampf, 131 / 413.15, 0.938035684, 0.061964316},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCHPEnv env;
    auto& plant = env.Plant();
    plant.SetFW309(c.Kind);
    plant.SetAllocation(c.Rule);
    plant.Update();
    EXPECT_DOUBLE_EQ(plant.AnnualElectricity(), 480000);
    EXPECT_DOUBLE_EQ(plant.AnnualHeat(), 100000);
    EXPECT_NEAR(plant.EtaCarnot(), c.Carnot, 1e-9);
    EXPECT_NEAR(plant.AllocationFactor(), c.Electricity, 1e-9);
    EXPECT_NEAR(plant.Credits().GetAllocationFactor(0), c.Heat, 1e-9);
    EXPECT_EQ(plant.GetAllocation(), c.Rule);
    EXPECT_EQ(plant.Check() & AsFlags(TCheckFlag::WrongAllocationRule), 0u);
    // Electricity as main output: the net efficiency is what the year makes
    // of its fuel, E / F = 480000 / 1.25e6.
    EXPECT_DOUBLE_EQ(plant.GetNetEta(), 0.384);
    EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
  }
}

TEST(CHP, HeatAsMainOutputSwapsTheSharesAndAsksTheFuelOfTheHeat) {
  TCHPEnv env;
  auto& plant = env.Plant();
  plant.SetAllocation(TAllocation::allocEnergy);
  plant.Update();
  const double electricity = plant.AllocationFactor();
  const double heat = plant.Credits().GetAllocationFactor(0);
  plant.SetMainOutputIsElectricity(false);
  plant.Update();
  EXPECT_DOUBLE_EQ(plant.AllocationFactor(), heat);
  EXPECT_DOUBLE_EQ(plant.Credits().GetAllocationFactor(0), electricity);
  // F = 100 MW × 5000 h / 0.4 = 1.25e6; H / F = 100000 / 1.25e6.
  EXPECT_DOUBLE_EQ(plant.AnnualFuel(), 1.25e6);
  EXPECT_DOUBLE_EQ(plant.GetNetEta(), 0.08);

  // 1 TJ of heat carries its share 100000 / 580000 and burns 1 / 0.08 TJ of
  // gas per TJ it carries.
  env.Calculate(1, plant, 1);
  EXPECT_NEAR(plant.GetUmsatz(1), 100000.0 / 580000, 1e-12);
  EXPECT_NEAR(env.Supply->GetUmsatz(1), 100000.0 / 580000 / 0.08, 1e-9);
  EXPECT_NEAR(plant.NachfrageBei(env.Supply, 1), env.Supply->GetUmsatz(1), 1e-9);
}

/// Makes heat the main output of `plant`, electricity its co-product.
void MakeHeatMain(TCHPEnv& env, TQ6CHPProcess& plant) {
  plant.SetErzeugnis(env.Heat);
  plant.SetCreditProduct(0, env.Power);
  plant.SetMainOutputIsElectricity(false);
}

// A year's products carry their shares of the fuel the year burns. The
// worked plant burns F = 100 MW × 5000 h / 0.4 = 1.25e6 MWh = 4500 TJ of gas
// a year whatever it makes; asked for its year of the main output, it books
// the main output's share of those 4500 TJ on the gas supply.
// - Extraction-condensing, 1000 h in CHP mode at 80 MW: E = 480000 MWh =
//   1728 TJ, net efficiency E / F = 0.384; power loss (100 − 80) / 100 = 0.2
//   weighs the 100000 MWh of heat 20000 against 480000: se = 0.96, 0.96 ×
//   4500 = 4320 TJ of gas (at 0.4 the 1728 TJ would book 4147.2). Heat as
//   main output: H = 360 TJ, H / F = 0.08, sh = 0.04, 180 TJ.
// - 4000 h in CHP mode: E = 100 × 1000 + 80 × 4000 = 420000 MWh = 1512 TJ,
//   E / F = 0.336 (16 % below 0.4); the 400000 MWh of heat weigh 80000:
//   se = 0.84, 3780 TJ of gas.
// - Back-pressure, Pc = P = 100, by energy: E = 500000 MWh = 1800 TJ, E / F
//   = 0.4 as before; se = 500000 / 600000, 3750 TJ of gas.
TEST(CHP, AYearsMainOutputBooksItsShareOfTheYearsFuel) {
  struct TCase {
    const char* Name;
    bool Electricity;
    TQ6Fw309 Kind;
    TAllocation Rule;
    double HoursOfUseCHP, PElCHP;
    double NetEta, Year, Share, Fuel;  // Year and Fuel in TJ
  };
  const std::vector<TCase> cases{
      {"extraction-condensing, electricity", true, TQ6Fw309::Q6FW309Stromverlust, TAllocation::allocFW309, 1000, 80,
       0.384, 1728, 0.96, 4320},
      {"extraction-condensing, heat", false, TQ6Fw309::Q6FW309Stromverlust, TAllocation::allocFW309, 1000, 80, 0.08,
       360, 0.04, 180},
      {"4000 h in CHP mode", true, TQ6Fw309::Q6FW309Stromverlust, TAllocation::allocFW309, 4000, 80, 0.336, 1512, 0.84,
       3780},
      {"back-pressure", true, TQ6Fw309::Q6Fw309Heisswasser, TAllocation::allocEnergy, 1000, 100, 0.4, 1800, 5.0 / 6,
       3750},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCHPEnv env;
    auto& plant = env.Plant();
    if (!c.Electricity) MakeHeatMain(env, plant);
    plant.SetFW309(c.Kind);
    plant.SetAllocation(c.Rule);
    plant.SetHoursOfUseCHP(c.HoursOfUseCHP);
    plant.SetPElCHP(c.PElCHP);
    plant.Update();
    EXPECT_NEAR(plant.GetNetEta(), c.NetEta, 1e-15);
    EXPECT_NEAR(plant.MengeProJahr(), c.Year, 1e-9 * c.Year);
    EXPECT_NEAR(plant.AllocationFactor(), c.Share, 1e-12);
    EXPECT_DOUBLE_EQ(plant.ThermalInput(), 250);
    env.Calculate(1, plant, c.Year);
    EXPECT_NEAR(env.Supply->GetUmsatz(1), c.Fuel, 1e-9 * c.Fuel);
  }
}

// Stages that the plant's output feeds run on its electricity, whichever
// product is main; with an auxiliary input feeding them nothing comes off.
// 3e-8 TJ per Nm³ of the 0.4 Nm³ of flue gas per MJ of gas are 0.012 TJ per
// TJ of gas, 54 TJ of the 4500 TJ a year, 3 % of the output of a plant at
// 0.4. Electricity as main output, net efficiency: back-pressure 0.4 −
// 0.012 = 0.388, 56000 / 0.388 = 144329.9 kg CO2 per TJ of electricity (not
// 140000); extraction-condensing 0.384 − 0.012 = 0.372; the year delivers
// 4500 TJ × that, 1746 or 1674 TJ, and 360 TJ of heat with it. Heat as
// main output: the heat stays whole, H / F = 0.08, 360 TJ, and comes with
// the electricity the stages leave, 1728 − 54 = 1674 TJ, as the same plant
// delivers with electricity as main output (1728 TJ when the stages are
// fed from outside). The district heat at 90/70 °C weighs 0.200834 × 360 =
// 72.30027 against the electricity delivered: 72.30027 / (1746 + 72.30027)
// = 0.0397626, / (1674 + …) = 0.0414020 under either label, / (1728 + …) =
// 0.0401601. The gas at capacity, its flue gas and its CO2 per hour stay:
// 250 MW, 360000 Nm³/h, 50400 kg/h.
TEST(CHP, StagesFedByThePlantsOutputRunOnItsElectricityWhicheverProductIsMain) {
  struct TCase {
    const char* Name;
    bool Electricity;
    double PElCHP;
    bool Auxiliary;  // an auxiliary input feeds the stages
    double NetEta, Year, CoProduct;  // TJ a year
    double HeatShare;
  };
  const std::vector<TCase> cases{
      {"back-pressure, electricity", true, 100, false, 0.388, 1746, 360, 0.0397625554},
      {"extraction-condensing, electricity", true, 80, false, 0.372, 1674, 360, 0.0414019665},
      {"extraction-condensing, heat", false, 80, false, 0.08, 360, 1674, 0.0414019665},
      {"heat, stages fed from outside", false, 80, true, 0.08, 360, 1728, 0.0401601147},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCHPEnv env;
    auto& plant = env.Plant();
    auto& stage = env.AddKind<TFilter>("Entstickung");
    stage.SetSpecConsum(3e-8);
    plant.SetFilter(1, &stage);
    if (c.Auxiliary) {
      plant.SetAESource(1, &env.Add("Netz", env.Power));
      plant.SetFilterEnergy(1);
    }
    if (!c.Electricity) MakeHeatMain(env, plant);
    plant.SetPElCHP(c.PElCHP);
    plant.Update();
    EXPECT_NEAR(plant.GetNetEta(), c.NetEta, 1e-15);
    EXPECT_NEAR(plant.GetEF(eiCO2), 56000 / c.NetEta, 1e-9 * 56000 / c.NetEta);
    EXPECT_NEAR(plant.MengeProJahr(), c.Year, 1e-9 * c.Year);
    const std::optional<double> coProduct = plant.CoProductPerMainOutput();
    ASSERT_TRUE(coProduct.has_value());
    EXPECT_NEAR(*coProduct, c.CoProduct / c.Year, 1e-12);
    EXPECT_NEAR(*coProduct, *plant.CoProductPerFuel() / c.NetEta, 1e-12);
    const double heatShare = c.Electricity ? plant.Credits().GetAllocationFactor(0) : plant.AllocationFactor();
    EXPECT_NEAR(heatShare, c.HeatShare, 1e-10);
    EXPECT_DOUBLE_EQ(plant.ThermalInput(), 250);
    EXPECT_NEAR(plant.GetFluegasRate(0), 360000, 1e-6);
    EXPECT_NEAR(plant.GetER(eiCO2, 1), 50400, 1e-8);
  }
}

/// The emission section of the plant's description, with the immission
/// estimates a standards collection brings.
std::map<std::string, std::vector<std::string>> EmissionRows(const TVerbrennung& plant) {
  TStandardCollection standards;
  const TScopedProjectCollection scope(TCollectionSlot::Standards, &standards);
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer);
    plant.EnumDirectEmissions(table);
  }
  return test::Rows(writer.GetText());
}

/// The number in cell `k` of row `label`, in base units (the display unit's factor `w` taken off).
double Shown(const std::map<std::string, std::vector<std::string>>& rows, const std::string& label, std::size_t k,
             double w) {
  const auto row = rows.find(label);
  if (row == rows.end() || row->second.size() <= k) {
    ADD_FAILURE() << "no cell " << k << " in the row " << label;
    return 0;
  }
  return test::CellNumber(row->second[k]) / w;
}

TEST(CHP, EveryFigurePerHourComesFromTheFuelOfTheCapacityWhicheverProductIsMain) {
  struct TCase {
    TQ6Fw309 Kind;
    bool Electricity;
    double NetEta;
  };
  // The plant burns P / η = 100 / 0.4 = 250 MW of gas whatever it calls its
  // main output; its factors are per unit of that output: of electricity at
  // E / F = 480000 / 1.25e6 = 0.384, of heat at H / F = 100000 / 1.25e6 = 0.08.
  const std::vector<TCase> cases{
      {TQ6Fw309::Q6FW309Stromverlust, true, 0.384}, {TQ6Fw309::Q6FW309Stromverlust, false, 0.08},
      {TQ6Fw309::Q6Fw309Heisswasser, true, 0.384},  {TQ6Fw309::Q6Fw309Heisswasser, false, 0.08},
      {TQ6Fw309::Q6FW309Dampf, true, 0.384},        {TQ6Fw309::Q6FW309Dampf, false, 0.08},
  };
  // By hand from 250 MW of gas, 0.9 TJ an hour. At an O2 reference of 0 the
  // gas gives 10 Nm³ of flue gas per 25 MJ: 0.4 Nm³/MJ, 360000 Nm³/h. 200 mg
  // NOx per Nm³ are 80 kg per TJ of gas: 72 kg/h, 360000 kg in the 5000 h of
  // a year, 36 µg/m³ on average and 180 at the peak from a stack of 10 m
  // (0.5 and 2.5 per kg/h). 56000 kg CO2 per TJ of gas: 50400 kg/h. A user's
  // emission of 2 kg per TJ of gas: 1.8 kg/h, 5 mg/Nm³ of the flue gas.
  const double flueGas = 360000, nox = 72, co2 = 50400, own = 1.8;
  const auto near = [](double value) { return 1e-12 * value; };
  for (const TCase& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.Kind)) + (c.Electricity ? ", electricity" : ", heat"));
    TCHPEnv env;
    auto& plant = env.Plant();
    if (!c.Electricity) MakeHeatMain(env, plant);
    plant.SetFW309(c.Kind);
    plant.SetRGFuel(eiNOx, 0, 200);
    plant.Update();
    ASSERT_DOUBLE_EQ(plant.GetNetEta(), c.NetEta);
    EXPECT_DOUBLE_EQ(plant.ThermalInput(), 250);
    TProdukt& smoke = env.AddProduct(realtest::MakeAirEmission("Rauch", 150, 0));
    plant.SetEFAir(&smoke, 2 / c.NetEta);  // per unit of the main output

    for (const int nf : {0, 1}) EXPECT_NEAR(plant.GetFluegasRate(nf), flueGas, near(flueGas)) << "fuel " << nf;
    EXPECT_NEAR(plant.GetER(eiNOx, 1), nox, near(nox));
    EXPECT_NEAR(plant.GetER(eiCO2, 1), co2, near(co2));
    EXPECT_NEAR(plant.GetUDEER(0), own, near(own));
    EXPECT_NEAR(plant.GetUDERG(0), own * 1e6 / flueGas, near(5));

    // The description shows the same, per hour and per year.
    const auto rows = EmissionRows(plant);
    const std::string noxName = GetEmissionName(eiNOx);
    const auto expectShown = [](double cell, double value) { EXPECT_NEAR(cell, value, 1e-5 * value); };
    expectShown(Shown(rows, "Rauchgasvolumenstrom", 1, UnitVolumeFlow().w()), flueGas);
    expectShown(Shown(rows, "Emissionsrate " + noxName, 1, UnitMass().w()), nox);
    expectShown(Shown(rows, "Emissionsrate " + noxName, 3, UnitMass().w()), nox * 5000);
    expectShown(Shown(rows, "Emissionsrate " + GetEmissionName(eiCO2), 1, UnitMass().w()), co2);
    expectShown(Shown(rows, "Immisionkonzentration " + noxName, 1, UnitAmbientConcentration().w()), nox * 0.5);
    expectShown(Shown(rows, "Immisionkonzentration " + noxName, 4, UnitAmbientConcentration().w()), nox * 2.5);

    // The standards test: a rate, an average immission and the thermal
    // input of 250 MW, each just above and just below its limit.
    EXPECT_TRUE(Keeps({TKindOfStandard::kos_ERate, eiNOx, nox * 1.001}, plant));
    EXPECT_FALSE(Keeps({TKindOfStandard::kos_ERate, eiNOx, nox * 0.999}, plant));
    EXPECT_TRUE(Keeps({TKindOfStandard::kos_IConc, eiNOx, nox * 0.5 * 1.001, 6, true, false}, plant));
    EXPECT_FALSE(Keeps({TKindOfStandard::kos_IConc, eiNOx, nox * 0.5 * 0.999, 6, true, false}, plant));
    // A regulation the plant fails wherever it applies: kept where it does not.
    const auto applies = [&plant](double from, double to) {
      auto standard = MakeStandard();
      TRegulation& regulation =
          AddRegulation(*standard, "NOx", from, to, {TRuleData{TKindOfStandard::kos_ERate, eiNOx, 0}});
      return !TestRegulation(regulation, plant, nullptr, TTestStandard::ts_None);
    };
    EXPECT_TRUE(applies(249.9, 250.1));
    EXPECT_FALSE(applies(0, 249.9));
    EXPECT_FALSE(applies(250.1, 1e9));
  }
}

// The year of the worked plant is what it makes of its main output: E =
// 480000 MWh = 1728 TJ with electricity (less than the capacity's 1800 TJ:
// 80 MW in its 1000 h of CHP mode), H = 100000 MWh = 360 TJ with heat; half
// the hours make half of it. Either way it burns F = 1.25e6 MWh = 4500 TJ of
// gas, at 10 € per TJ 45000 € a year, from 250 MW of firing capacity; its
// fixed cost of 100 MW × 30 € is 3000 € a year, 3000 / 1728 or 3000 / 360 €
// per TJ of the main output.
TEST(CHP, TheYearOfTheMainOutputBurnsTheSameFuelWhicheverProductIsMain) {
  struct TCase {
    bool Electricity;
    double Year;  // TJ
  };
  for (const TCase c : {TCase{true, 1728}, TCase{false, 360}}) {
    SCOPED_TRACE(c.Electricity ? "electricity" : "heat");
    TCHPEnv env;
    auto& plant = env.Plant();
    if (!c.Electricity) MakeHeatMain(env, plant);
    plant.SetUseInputCost(false);
    plant.SetInputCost(10);
    plant.SetFixKosten(30);
    plant.Update();
    EXPECT_NEAR(plant.MengeProJahr(), c.Year, 1e-9 * c.Year);
    EXPECT_NEAR(plant.JahresMenge(2500), c.Year / 2, 1e-9 * c.Year);
    EXPECT_DOUBLE_EQ(plant.ThermalInput(), 250);
    const std::unique_ptr<TCost> cost = plant.GetCostData(plant.Benutzung(), plant.ScalingValue());
    EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Fuel), 45000, 1e-6);
    EXPECT_NEAR(cost->GetYearly(TKindOfCost::c_Fixed), 3000, 1e-9);
    EXPECT_NEAR(cost->GetSpec(TKindOfCost::c_Fixed), 3000 / c.Year, 1e-9);
  }
}

TEST(CHP, ResiduesSorbentAndStoredFactorsArePerUnitOfTheMainOutput) {
  struct TCase {
    bool Electricity;
    double FuelPerOutput;  // TJ of coal per TJ of the main output
  };
  // The plant burns F = 1.25e6 MWh of coal a year for E = 480000 of
  // electricity or H = 100000 of heat: per TJ of electricity F / E =
  // 2.6041667 TJ of coal, per TJ of heat F / H = 12.5.
  const std::vector<TCase> cases{{true, 1.25e6 / 480000}, {false, 12.5}};
  // By hand per TJ of coal, at an O2 reference of 0 (0.4 Nm³ of flue gas per
  // MJ): the stage takes half of the 1000 mg SO2 per Nm³, 2000 × 500 × 0.4 /
  // 64.0628 mol; each mol leaves 0.0400311 kg of residue and, at a
  // stoichiometry of 2 on lime of molarity 50, q = 2 / 50 kg of sorbent,
  // which ends in the residue as well. Nine tenths of the 500 mg fly ash per
  // Nm³ go to the ash: 180 kg; 100 mg CH4 per Nm³ leave the stack: 40 kg.
  const double q = 2.0 / 50;
  const double mol = 2000 * 500 * 0.4 / 64.0628;
  const double residue = (0.0400311 + q) * mol, sorbent = q * mol, ash = 180, ch4 = 40;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Electricity ? "electricity" : "heat");
    TCHPEnv env;
    auto& plant = env.Plant();
    auto coal = std::make_unique<combustiontest::TKnownFuel>();
    coal->FinishCreation();
    coal->SetDomName("Steinkohle");
    coal->SetGUID(realtest::ProductGUID(201));
    auto& fuel = dynamic_cast<TBrennstoff&>(env.AddProduct(std::move(coal)));
    auto& mine = env.Add("Zeche", &fuel);
    auto& lime = dynamic_cast<TMaterial&>(env.Material("Kalkstein"));
    lime.SetMol(50);
    auto& quarry = env.Add("Steinbruch", &lime);
    auto& stage = env.AddKind<TFilter>("Entschwefelung");
    stage.SetFilterAF(1, 0.5);
    stage.SetFilterAF(5, 0.9);
    stage.SetStoechiometry(2);
    stage.SetSorbensSource(&quarry);
    plant.SetInputProcess(&mine);
    plant.SetInputProduct(&fuel);
    plant.SetFilter(1, &stage);
    plant.SetRGFuel(eiCH4, 0, 100);
    if (!c.Electricity) MakeHeatMain(env, plant);
    plant.Update();
    ASSERT_NEAR(plant.GetNetEta(), 1 / c.FuelPerOutput, 1e-15);

    const auto expectPerOutput = [&c](double value, double perFuel, const char* what) {
      const double expected = perFuel * c.FuelPerOutput;
      EXPECT_NEAR(value, expected, 1e-9 * expected) << what;
    };
    expectPerOutput(plant.TRealProzess::GetEF(35), ash, "ash");
    expectPerOutput(plant.TRealProzess::GetEF(36), residue, "desulphurisation residue");
    expectPerOutput(plant.SorbensConsum(1), sorbent, "sorbent");
    expectPerOutput(plant.TRealProzess::GetEF(eiCH4), ch4, "stored CH4");
    expectPerOutput(plant.GetEF(eiCH4), ch4, "CH4");

    // A demand of the main output takes the lime its coal needs.
    env.Calculate(1, plant, 1);
    ASSERT_GT(mine.GetUmsatz(1), 0);
    EXPECT_NEAR(quarry.GetUmsatz(1) / mine.GetUmsatz(1), sorbent, 1e-9 * sorbent);
  }
}

TEST(CHP, TheSettersKeepThePlantDataConsistent) {
  TCHPEnv env;
  auto& plant = env.Plant();
  // No more electricity at full heat extraction than the plant's capacity:
  // then no power is lost for the heat and the heat weighs nothing.
  plant.SetPElCHP(150);
  EXPECT_EQ(plant.PElCHP(), 100);
  plant.SetFW309(TQ6Fw309::Q6FW309Stromverlust);
  plant.Update();
  EXPECT_EQ(plant.PowerLossFactor(), 0);
  EXPECT_EQ(plant.AllocationFactor(), 1);
  EXPECT_EQ(plant.Credits().GetAllocationFactor(0), 0);

  plant.SetPowerToHeatRatio(0.8);
  EXPECT_EQ(plant.PTh(), 125);
  EXPECT_EQ(plant.PowerToHeatRatio(), 0.8);
  EXPECT_THROW(plant.SetPowerToHeatRatio(0), EQ6InternalError);
  EXPECT_EQ(plant.PTh(), 125);

  // A thermal capacity of 0 counts as 1 for the power lost.
  plant.SetPElCHP(60);
  plant.SetPTh(0);
  EXPECT_EQ(plant.PowerLossFactor(), 40);
  EXPECT_EQ(plant.PTh(), 1);

  // Flow and return at one temperature: the mean is that temperature.
  plant.SetFW309(TQ6Fw309::Q6Fw309Heisswasser);
  plant.SetTempFlow(80);
  plant.SetTempReturn(80);
  EXPECT_NEAR(plant.EtaCarnot(), 71 / 353.15, 1e-12);
}

TEST(CHP, ARuleOutsideTheThreeBecomesFW309) {
  TCHPEnv env;
  auto& plant = env.Plant();
  EXPECT_EQ(plant.DefaultAllocation(), TAllocation::allocFW309);
  plant.SetAllocation(TAllocation::allocMass);
  EXPECT_EQ(plant.OriginalAllocation(), TAllocation::allocFW309);
  EXPECT_NEAR(plant.AllocationFactor(), 0.959839885, 1e-9);
  ASSERT_EQ(Headless().Texts().size(), 1u);
  EXPECT_EQ(Headless().Texts().front(), "Allocation set to FW309");
}

TEST(CHP, WhatTheWeighingCannotSplitIsReportedNotDivided) {
  TCHPEnv env;
  auto& plant = env.Plant();
  // All hours in CHP mode without electricity or heat: nothing to weigh.
  plant.SetHoursOfUseCHP(5000);
  plant.SetPElCHP(0);
  plant.SetPTh(0);
  for (TAllocation rule : {TAllocation::allocEnergy, TAllocation::allocEnergyContent}) {
    plant.SetAllocation(rule);
    plant.Update();
    EXPECT_EQ(plant.AllocationFactor(), 0);
    EXPECT_EQ(plant.Credits().GetAllocationFactor(0), 0);
    EXPECT_NE(plant.Check() & AsFlags(TCheckFlag::WrongAllocationRule), 0u);
  }
  // The Carnot rule divides by 1 instead and reports the plant too.
  plant.SetAllocation(TAllocation::allocFW309);
  plant.Update();
  EXPECT_EQ(plant.AllocationFactor(), 0);
  EXPECT_NE(plant.Check() & AsFlags(TCheckFlag::WrongAllocationRule), 0u);
  // Heat again: the plant is fine.
  plant.SetPTh(100);
  EXPECT_EQ(plant.Check() & AsFlags(TCheckFlag::WrongAllocationRule), 0u);

  // Whatever the kind of plant, a demand in output units is the energy
  // conversion's: no Carnot efficiency scales it.
  for (const TQ6Fw309 kind : {TQ6Fw309::Q6FW309Stromverlust, TQ6Fw309::Q6Fw309Heisswasser, TQ6Fw309::Q6FW309Dampf}) {
    plant.SetFW309(kind);
    EXPECT_EQ(plant.DemandToOutputUnits(false, 2), 2);
  }
}

TEST(CHP, TheCoProductLineStatesTheCoProductThatComesWithTheStandardDemandOnThePagesBasis) {
  struct TCase {
    const char* Name;
    bool Electricity;
    bool OnInput;
    double StandardDemand;
    double Capacity, PElCHP, PTh, HoursOfUseCHP;  // 5000 h a year at η = 0.4
    const char* Line;  // empty: no line
  };
  // E = P × (5000 − hc) + hc × Pc, H = hc × Pth, F = P × 5000 / 0.4 (MWh a
  // year). The plant worked out by hand, 1000 h at 80 MW of power and 100 MW
  // of heat: E = 480000, H = 100000, F = 1.25e6; a TJ of electricity brings
  // 100000 / 480000 = 0.2083 TJ of heat, a TJ of heat 4.8 TJ of electricity;
  // a TJ of gas 100000 / 1.25e6 = 0.08 TJ of heat beside its electricity, or
  // 480000 / 1.25e6 = 0.384 TJ of electricity beside its heat. A gas CHP unit
  // of 10 MW power and 11 MW heat in CHP mode all year at 40 %: E = 50000,
  // H = 55000, F = 125000; per TJ of heat 10 / 11 TJ of electricity, per TJ
  // of electricity 1.1 TJ of heat; per TJ of gas 0.40 TJ of electricity and
  // 0.44 TJ of heat.
  const std::vector<TCase> cases{
      {"electricity", true, false, 1, 100, 80, 100, 1000, "Unberücksichtigtes Koppelprodukt: 208.3E-3 TJ Fernwärme"},
      {"3 TJ of electricity", true, false, 3, 100, 80, 100, 1000,
       "Unberücksichtigtes Koppelprodukt: 625.0E-3 TJ Fernwärme"},
      {"heat", false, false, 1, 100, 80, 100, 1000, "Unberücksichtigtes Koppelprodukt: 4.800000 TJ Strom"},
      {"gas for electricity", true, true, 1, 100, 80, 100, 1000,
       "Unberücksichtigtes Koppelprodukt: 80.00E-3 TJ Fernwärme"},
      {"3 TJ of gas for electricity", true, true, 3, 100, 80, 100, 1000,
       "Unberücksichtigtes Koppelprodukt: 240.0E-3 TJ Fernwärme"},
      {"gas for heat", false, true, 1, 100, 80, 100, 1000, "Unberücksichtigtes Koppelprodukt: 384.0E-3 TJ Strom"},
      {"unit, electricity", true, false, 1, 10, 10, 11, 5000,
       "Unberücksichtigtes Koppelprodukt: 1.100000 TJ Fernwärme"},
      {"unit, heat", false, false, 1, 10, 10, 11, 5000, "Unberücksichtigtes Koppelprodukt: 909.1E-3 TJ Strom"},
      {"unit, gas for electricity", true, true, 1, 10, 10, 11, 5000,
       "Unberücksichtigtes Koppelprodukt: 440.0E-3 TJ Fernwärme"},
      {"unit, gas for heat", false, true, 1, 10, 10, 11, 5000, "Unberücksichtigtes Koppelprodukt: 400.0E-3 TJ Strom"},
      // No electricity in a year (every hour in CHP mode without power) or
      // no heat (no hour in CHP mode): no co-product per unit to state.
      {"no electricity", true, false, 1, 100, 0, 100, 5000, ""},
      {"no heat", false, false, 1, 100, 80, 100, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCHPEnv env;
    auto& plant = env.Plant();
    if (!c.Electricity) {
      plant.SetErzeugnis(env.Heat);
      plant.SetCreditProduct(0, env.Power);
      plant.SetMainOutputIsElectricity(false);
    }
    plant.SetLeistung(c.Capacity);
    plant.SetPElCHP(c.PElCHP);
    plant.SetPTh(c.PTh);
    plant.SetHoursOfUseCHP(c.HoursOfUseCHP);
    plant.Update();
    GetInitFile().SetStandardDemand(c.StandardDemand);
    ASSERT_EQ(UnitEnergy().w(), 1) << "amounts in TJ";
    EXPECT_EQ(plant.UnUsedByProductText(c.OnInput), c.Line);
    TQ6HtmlMemoryWriter line;
    plant.EnumUnUsedByProduct(line, c.OnInput);
    EXPECT_EQ(line.GetText().empty(), std::string(c.Line).empty()) << line.GetText();
    // The result page asked on the same basis states the same line.
    const TCheckedNetwork checked{&plant, env.Supply};
    TQ6HtmlMemoryWriter page;
    plant.EnumResult(page, THtmlStyle::hstNone, false, c.OnInput);
    if (*c.Line)
      EXPECT_NE(page.GetText().find(EncodeHtmlChars(c.Line) + "<BR>"), std::string::npos) << page.GetText();
    else
      EXPECT_EQ(page.GetText().find("Koppelprodukt"), std::string::npos) << page.GetText();
  }
}

TEST(CHP, ThePropertyPageStatesTheCoProductThePlantDataGiveWhileTheBalanceBooksTheEnteredAmount) {
  struct TCase {
    const char* Name;
    bool Electricity;
    double HoursOfUseCHP;
    const char* Amount;  // the cell of the co-product's amount
  };
  // A gas CHP unit of 10 MW power and 11 MW heat: E = 50000, H = 11 × hc.
  // All year in CHP mode a TJ of electricity comes with 1.1 TJ of heat, a TJ
  // of heat with 10 / 11 TJ of electricity. Without an hour in CHP mode the
  // plant yields no heat: no amount belongs to a TJ of it.
  const std::vector<TCase> cases{
      {"electricity", true, 5000, "1.1000000"},
      {"heat", false, 5000, "909.09E-3"},
      {"heat, none made", false, 0, "Unbekannt"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCHPEnv env;
    auto& plant = env.Plant();
    TLirvoObject* coProduct = env.Heat;
    if (!c.Electricity) {
      plant.SetErzeugnis(env.Heat);
      plant.SetCreditProduct(0, env.Power);
      plant.SetMainOutputIsElectricity(false);
      coProduct = env.Power;
    }
    plant.SetLeistung(10);
    plant.SetPElCHP(10);
    plant.SetPTh(11);
    plant.SetHoursOfUseCHP(c.HoursOfUseCHP);
    auto& replaced = env.Add("Ersetzter Prozess", coProduct);
    plant.SetCreditProcess(0, &replaced);
    plant.Update();
    ASSERT_EQ(UnitEnergy().w(), 1) << "amounts in TJ";
    TQ6HtmlMemoryWriter writer;
    // The links section alone: a plant without heat has no costs per unit of it.
    plant.EnumProperties(true, writer, false, false, false,
                         property_flags::kCapacityCollapsed | property_flags::kEmissionsCollapsed |
                             property_flags::kCostsCollapsed);
    const auto rows = test::Rows(writer.GetText());
    const auto row = rows.find(EncodeHtmlChars(coProduct->GetName()));
    ASSERT_NE(row, rows.end()) << writer.GetText();
    ASSERT_EQ(row->second.size(), 4u) << writer.GetText();
    EXPECT_EQ(row->second[1], c.Amount);
    EXPECT_EQ(row->second[2], "TJ/TJ");
    EXPECT_EQ(row->second[3], "Ersetzter Prozess");
    EXPECT_FALSE(plant.CoProductAmountEntered(0));

    // The balance books the amount the link holds, 0 as entered: the
    // replaced process is asked for nothing.
    EXPECT_EQ(plant.GetCreditValue(0), 0);
    if (c.HoursOfUseCHP == 0) continue;  // no heat: nothing to ask of the plant
    env.Calculate(1, plant, 1);
    EXPECT_GT(env.Supply->GetUmsatz(1), 0);
    EXPECT_EQ(replaced.GetUmsatz(1), 0);
  }
}

TEST(CHP, ANewPlantTakesTheStandardProducts) {
  TCHPEnv env;
  // Without the standard products: the first immaterial carrier and the
  // first non-fuel carrier with mass.
  auto& steam = env.LinkedCarrier("Dampf", 1);
  auto& first = env.AddKind<TQ6CHPProcess>("BHKW");
  EXPECT_EQ(first.GetInputProcess(), env.Supply) << "the first fuel supplier";
  EXPECT_EQ(first.GetInputProduct(), env.Gas);
  EXPECT_EQ(first.GetErzeugnis(), env.Power);
  EXPECT_EQ(first.GetCreditProduct(0), &steam);
  EXPECT_EQ(first.PossibleAllocations().count(), 3u);
  // With them, by their GUIDs.
  const auto standard = [&env](const char* name, const char* guid) -> TLirvoObject& {
    auto product = std::make_unique<TImmateriellerET>();
    product->FinishCreation();
    product->SetDomName(name);
    product->SetGUID(StringToGUID(guid));
    return env.AddProduct(std::move(product));
  };
  TLirvoObject& power = standard("Netzstrom", kElectricityProductGUID);
  TLirvoObject& heat = standard("Nahwärme", kHeatProductGUID);
  auto& second = env.AddKind<TQ6CHPProcess>("BHKW 2");
  EXPECT_EQ(second.GetErzeugnis(), &power);
  EXPECT_EQ(second.GetCreditProduct(0), &heat);
  EXPECT_TRUE(Headless().Texts().empty()) << Headless().Texts().front();
}

TEST(CHP, ANegativeAuxiliaryEnergyStaysAnAuxiliaryEnergy) {
  TCHPEnv env;
  auto& plant = env.Plant();
  auto& grid = env.Add("Netz", env.Power);
  plant.SetAESource(1, &grid);
  plant.SetAEVerbrauch(1, -0.1);
  // A conversion would make it a credit of the grid; the plant's only
  // co-product is the one it weighs itself.
  EXPECT_EQ(plant.UpdateCreditLinks(), 0);
  EXPECT_EQ(plant.GetAESource(1), &grid);
  EXPECT_EQ(plant.GetAEVerbrauch(1), -0.1);
  EXPECT_EQ(plant.CountCredit(), 1);
}

TEST(CHP, ReportRowsNameThePlantDataAndTheShares) {
  TCHPEnv env;
  auto& plant = env.Plant();
  plant.SetFW309(TQ6Fw309::Q6FW309Stromverlust);
  plant.Update();
  TQ6HtmlMemoryWriter writer;
  {
    TQ6HtmlTable table(writer, true, false);
    plant.EnumCapacity(table);
    plant.EnumAllocation(table);
    table.Close();
  }
  const std::string html = writer.GetText();
  for (const char* text : {"Nutzungsstunden reine Stromerzeugung", "Stromverlustkennzahl", "Stromkennzahl",
                           "Vorlauftemperatur", "Verwendete Allokation", "Fernw"})
    EXPECT_NE(html.find(text), std::string::npos) << text;
  EXPECT_EQ(html.find("Carnot-Wirkungsgrad"), std::string::npos);  // no Carnot efficiency of its own
  // The co-product left out of a single-process result, for the standard demand.
  GetInitFile().SetStandardDemand(1);
  plant.SetFW309(TQ6Fw309::Q6FW309Dampf);
  EXPECT_NE(plant.UnUsedByProductText().find("Fernwärme"), std::string::npos);
  // The result report gets the line, escaped; other processes write nothing there.
  TQ6HtmlMemoryWriter line;
  plant.EnumUnUsedByProduct(line, false);
  EXPECT_NE(line.GetText().find("Unber&"), std::string::npos) << line.GetText();
  EXPECT_NE(line.GetText().find("Fernw&"), std::string::npos) << line.GetText();
  EXPECT_NE(line.GetText().find("<BR>"), std::string::npos);
  TQ6HtmlMemoryWriter none;
  static_cast<const TProzess&>(plant).TProzess::EnumUnUsedByProduct(none, false);
  EXPECT_EQ(none.GetText(), "");
}

// ---- Record -------------------------------------------------------------------------------

TEST(CHPRecord, IsWrittenReadAndWrittenAgainByteForByteAndOldFilesKeepElectricity) {
  TCHPEnv env;
  auto& plant = env.Plant();
  plant.SetFW309(TQ6Fw309::Q6FW309Dampf);
  plant.SetTempFlow(95);
  plant.SetTempReturn(65);
  plant.SetTempSteam(180);
  plant.SetTempAmbient(12);
  plant.SetMainOutputIsElectricity(false);
  const std::string bytes = StoredRecord(plant);
  bool consumed = false;
  auto copy = LoadAt<TQ6CHPProcess>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(StoredRecord(*copy), bytes);
  EXPECT_EQ(copy->FW309(), TQ6Fw309::Q6FW309Dampf);
  EXPECT_FALSE(copy->MainOutputIsElectricity());
  EXPECT_EQ(copy->TempFlow(), 95);
  EXPECT_EQ(copy->TempReturn(), 65);
  EXPECT_EQ(copy->TempSteam(), 180);
  EXPECT_EQ(copy->TempAmbient(), 12);
  EXPECT_EQ(copy->PTh(), 100);
  EXPECT_EQ(copy->PElCHP(), 80);
  EXPECT_EQ(copy->HoursOfUseCHP(), 1000);

  // Before 243 the record ends before the main-output flag.
  auto old = LoadAt<TQ6CHPProcess>(bytes.substr(0, bytes.size() - 1), 242, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_TRUE(old->MainOutputIsElectricity());
  EXPECT_EQ(old->TempSteam(), 180);
  EXPECT_EQ(old->HoursOfUseCHP(), 1000);
}

TEST(CHPRecord, AKindOfPlantOutsideTheThreeIsRefused) {
  TCHPEnv env;
  auto& plant = env.Plant();
  std::string bytes = StoredRecord(plant);
  const std::size_t kind = bytes.size() - 1 - 7 * 8 - 1;
  ASSERT_EQ(bytes[kind], 1);
  bytes[kind] = 3;
  EXPECT_THROW(LoadAt<TQ6CHPProcess>(bytes, 243), EQ6Error);
}

// ---- In a loop, against the exact solution ----------------------------------------------------

/// The turnovers of `processes` for a demand `demand` on processes[0],
/// solved exactly. Each process is asked for one unit once with an infinite
/// cut-off: what it then asks of the others per unit of its own turnover
/// (its demand times its share of the burdens) is a column of the system.
Eigen::VectorXd ExactTurnovers(const std::vector<TProzess*>& processes, double demand) {
  const auto n = static_cast<Eigen::Index>(processes.size());
  const double savedEps = Q6().CalcEps;
  Q6().CalcEps = 1e300;
  Eigen::MatrixXd system = Eigen::MatrixXd::Identity(n, n);
  Eigen::VectorXd share(n);
  for (Eigen::Index j = 0; j < n; ++j) {
    for (TProzess* p : processes) p->ClearMenge();
    TProzess& asked = *processes[static_cast<std::size_t>(j)];
    asked.AddNachfrage(1);
    share(j) = asked.RestMenge();
    asked.BestimmeVorleistung();
    for (Eigen::Index i = 0; i < n; ++i)
      if (i != j) system(i, j) -= processes[static_cast<std::size_t>(i)]->RestMenge() / share(j);
  }
  for (TProzess* p : processes) p->ClearMenge();
  Q6().CalcEps = savedEps;
  Eigen::VectorXd right = Eigen::VectorXd::Zero(n);
  right(0) = demand * share(0);
  return system.partialPivLu().solve(right);
}

TEST(CHPPush, APlantWhosePowerRunsItsGasSupplyMeetsTheExactSolution) {
  TCHPEnv env;
  auto& plant = env.Plant();
  // The gas supply draws 0.05 TJ of the plant's power per TJ of gas: every
  // TJ of power asks F / E = 1.25e6 / 480000 = 2.6041667 TJ of gas, which
  // ask 0.05 × 2.6041667 = 0.1302083 TJ of power again.
  env.Supply->SetAPSource(1, &plant);
  env.Supply->SetAPVerbrauch(1, 0.05);
  env.Processes().Update();
  const std::vector<TProzess*> processes{&plant, env.Supply};
  // The standard demand of 1 in output units.
  const double demand = plant.DemandToOutputUnits(false, 1);
  EXPECT_EQ(demand, 1);
  const Eigen::VectorXd exact = ExactTurnovers(processes, demand);
  // By hand: x = se d + se 0.05 x / 0.384, so x = se d / (1 − 0.1302083 se).
  const double se = plant.AllocationFactor();
  EXPECT_NEAR(exact(0), se * demand / (1 - 0.05 / 0.384 * se), 1e-12);
  EXPECT_NEAR(exact(1), exact(0) / 0.384, 1e-12);
  for (int digits = 0; digits <= 3; ++digits) {
    SCOPED_TRACE("precision " + std::to_string(digits));
    GetInitFile().SetStellen(digits);
    plant.CalcStandardDemand(1, false);
    const double tolerance = GetInitFile().FullEps() * exact.cwiseAbs().maxCoeff();
    for (std::size_t i = 0; i < processes.size(); ++i)
      EXPECT_NEAR(processes[i]->GetUmsatz(0), exact(static_cast<Eigen::Index>(i)), tolerance)
          << processes[i]->GetName();
  }
}

}  // namespace
}  // namespace lirvo
