/*
 * Checks how an option of an energy-system scenario balances plants, lines and grids against
 * demand in MW and TJ, what it pushes into the processes, and how it is costed, stored and
 * described. The tests work on an environment that owns the processes and scenarios and hands out
 * references to them. Balance and slot tests use an option outside any scenario; staff, area and
 * cost tests need one inside a scenario, because results are booked under an option number. Those
 * booking tests first run the option's turnover step and freeze the result, then call the step
 * under test. Record tests write bytes and read them back against the same environment, in which
 * the links find their plants and lines.
 */
#include "project/em_scenario.h"

#include "core/check_flags.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/settings.h"
#include "core/value_checks.h"
#include "processes/conversion.h"
#include "processes/energy_conversion.h"
#include "processes/pipeline.h"
#include "processes/transport.h"
#include "project/result_figures.h"
#include "project/scenario_collection.h"
#include "refdata/energy_carriers.h"
#include "refdata/object_records.h"
#include "result_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using modeltest::LoadRecordAt;
using modeltest::StoredRecord;
using modeltest::TestGUID;

constexpr auto dtMWEl = TDemandTyp::dtMWEl;
constexpr auto dtTJEl = TDemandTyp::dtTJEl;
constexpr auto dtMWTh = TDemandTyp::dtMWTh;
constexpr auto dtTJTh = TDemandTyp::dtTJTh;

/// An HTML writer into a string.
class TStringHtml : public TQ6CustomHtmlWriter {
 public:
  std::string Text;

 protected:
  // Text grows with each write and is not reset here, so a test that searches one report for
  // missing words needs a writer of its own.
  void DoWrite(std::string_view bytes) override { Text.append(bytes); }
};

/// The result environment with conversions, transports, the scenario classes,
/// a scenario collection, electricity and heat.
class TEMEnv : public resulttest::TResultEnv {
 public:
  TEMEnv() {
    RegisterConversionClasses();
    RegisterTransportClasses();
    RegisterScenarioClasses();
    RegisterEMScenarioClasses();
    Power = &AddProduct<TImmateriellerET>("Strom");
    Heat = &AddProduct<TNichtBrennstoff>("Fernwärme");
    // The tolerance enters the expected numbers. A demand of 500 TJ may be missed by 500 × 0.001 =
    // 0.5 TJ, and a need of exactly two lines gives int(2 - 0.001 + 1) = 2 where a plain int(2 +
    // 1) would give 3.
    Q6().CalcEps = 0.001;
  }

  TScenarioCollection Scenarios;
  TEnergietraeger* Power = nullptr;
  TEnergietraeger* Heat = nullptr;

  /// A plant of `capacity` MW with output `product`, firm share `firm`.
  TEUmwandlung& Plant(const std::string& name, double capacity, TLirvoObject* product, double firm = 1) {
    // The collection takes ownership, and the reference returned is to the stored object, so it is
    // valid as long as the environment keeps the process. FinishCreation runs before the setters,
    // and each process gets its own GUID because records refer to processes by it.
    auto process = std::make_unique<TEUmwandlung>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetGUID(TestGUID(0xE5000000, ++FCount));
    process->SetLocation(*Germany);
    process->SetErzeugnis(product);
    process->SetLeistung(capacity);
    process->SetFirmShare(firm);
    return static_cast<TEUmwandlung&>(Processes.AddObject(std::move(process)));
  }

  /// A transport of kind T with `capacity` MW and `loss` % per km.
  template <typename T>
  T& Line(const std::string& name, double capacity, double loss = 0) {
    auto process = std::make_unique<T>();
    process->FinishCreation();
    process->SetDomName(name);
    process->SetEngName(name);
    // Lines draw on the same GUID prefix and counter as plants, since both end up in the one
    // process collection and must not collide. The length is not set here; a test sets it on the
    // line or on the option's link.
    process->SetGUID(TestGUID(0xE5000000, ++FCount));
    process->SetLocation(*Germany);
    process->SetLeistung(capacity);
    process->SetVerlust(loss);
    return static_cast<T&>(Processes.AddObject(std::move(process)));
  }

  /// A new option, initialised, outside any scenario.
  static std::unique_ptr<TEMScenarioOption> Option() {
    // The caller owns the option. Tests declare it after the environment, so it is destroyed
    // first, while the processes it links to still exist.
    auto option = std::make_unique<TEMScenarioOption>();
    option->FinishCreation();
    return option;
  }

  /// A new energy-system scenario with `options` options, added to the collection.
  TEMScenario& Scenario(int options) {
    auto scenario = std::make_unique<TEMScenario>();
    scenario->FinishCreation();
    scenario->SetGUID(TestGUID(0xE5C00000, ++FCount));
    scenario->SetDomName("Stromsystem");
    scenario->SetEngName("Power system");
    scenario->SetLocale(1031);
    // Options are numbered from 1, and each one is inserted behind the last, so EMOption(1) to
    // EMOption(options) exist afterwards.
    for (int i = 1; i <= options; ++i) scenario->InsertOption(i);
    return static_cast<TEMScenario&>(Scenarios.AddObject(std::move(scenario)));
  }

 private:
  // Shared by plants, lines and scenarios and raised before use, so the first object gets 1. It is
  // eight bits wide: after 255 objects in one environment it wraps and GUIDs would repeat.
  std::uint8_t FCount = 0;
  // Declared after Scenarios, so it is destroyed before it, and the slot does not outlive the
  // collection whose address it was given.
  TScopedProjectCollection FScenarioSlot{TCollectionSlot::Scenarios, &Scenarios};
};

// ---- Balance of an option -----------------------------------------------------------------

struct TGridCase {
  // The grid figures are signed: positive is drawn from the grid, negative is surplus handed to
  // it. 1800 TJ generated against 500 TJ wanted gives -1300.
  const char* Name;
  double GridCapacity;  // 0: no grid
  double GridMW, GridTJ;
  bool OKMW, OKTJ;
};

TEST(EMScenarioOption, BalancesAPlantAgainstTheDemandWithAndWithoutGrid) {
  // One plant: 100 MW, firm share 0.8, one unit, 5000 h → 80 MW firm, 1800 TJ.
  // The grid runs 8000 h: its limits are C MW and C × 8000 × 0.0036 TJ.
  const TGridCase cases[] = {
      {"grid of 50 MW", 50, 20, -1300, true, true},   // 80 + 20 = 100; 1800 - 1300 = 500
      {"grid of 10 MW", 10, 10, -288, false, false},  // clamped to 10 MW and 288 TJ
      {"no grid", 0, 0, 0, false, false},             // 80 < 99; |1800 - 500| > 0.5
  };
  for (const TGridCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case builds a fresh environment, so plants, GUID numbers and settings of one row cannot
    // leak into the next.
    TEMEnv env;
    TEUmwandlung& plant = env.Plant("Kraftwerk", 100, env.Power, 0.8);
    auto option = TEMEnv::Option();
    option->InsertPP(1, &plant);
    option->SetPPHours(1, 5000);
    if (c.GridCapacity > 0) {
      TEUmwandlung& grid = env.Plant("Netz", c.GridCapacity, env.Power);
      // The grid is an ordinary plant whose capacity and hours bound the exchange in both
      // directions. At 10 MW and 8000 h the limit is 10 × 8000 × 0.0036 = 288 TJ, so of the
      // surplus of 1300 TJ only 288 leave and 1512 TJ remain against a demand of 500.
      grid.SetBenutzung(8000);
      option->SetGridEl(&grid);
    }
    option->SetDemand(dtMWEl, 100);
    option->SetDemand(dtTJEl, 500);

    // The firm share lowers the power but not the work: 100 × 0.8 = 80 MW, yet 100 MW × 5000 h ×
    // 0.0036 TJ per MWh = 1800 TJ.
    EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWEl), 80);
    EXPECT_DOUBLE_EQ(option->GetGeneration(dtTJEl), 1800);
    EXPECT_DOUBLE_EQ(option->GetGridEx(dtMWEl), c.GridMW);
    EXPECT_NEAR(option->GetGridEx(dtTJEl), c.GridTJ, 1e-9);
    EXPECT_EQ(option->GetOK(dtMWEl), c.OKMW);
    EXPECT_EQ(option->GetOK(dtTJEl), c.OKTJ);
    EXPECT_TRUE(option->GetOK(dtMWTh));  // no thermal demand: nothing to miss
    EXPECT_TRUE(option->GetOK(dtTJTh));
    EXPECT_EQ(option->OKAll(), c.OKMW && c.OKTJ);
    // Without lines in the option the flag is the exact opposite of the balance. A line without
    // capacity adds a second reason for it, which has its own test below.
    EXPECT_EQ(HasFlag(option->Check(), TCheckFlag::WrongOption), !(c.OKMW && c.OKTJ));
  }
}

TEST(EMScenarioOption, OutputsOfEachKindCountTowardsItsCapacity) {
  TEMEnv env;
  // A heat plant of 10 MW whose co-product is 0.5 units of power per unit of heat.
  TEUmwandlung& chp = env.Plant("Heizkraftwerk", 10, env.Heat, 0.5);
  // The co-product is given per unit of the main output, so it scales with units and hours like
  // the heat does: 2 × 10 MW of heat bring 20 × 0.5 = 10 MW of power.
  chp.SetCreditProduct(0, env.Power);
  chp.SetCreditValue(0, 0.5);
  auto option = TEMEnv::Option();
  option->InsertPP(1, &chp);
  option->SetPPCount(1, 2);
  option->SetPPHours(1, 4000);
  const TPPDefinition& link = *option->GetPPDefinition(1);
  EXPECT_DOUBLE_EQ(link.MWTh(), 20);
  EXPECT_DOUBLE_EQ(link.MWEl(), 10);
  EXPECT_DOUBLE_EQ(link.FirmTh(), 10);
  EXPECT_DOUBLE_EQ(link.FirmEl(), 5);
  EXPECT_DOUBLE_EQ(link.TJTh(), 20 * 4000 * 0.0036);  // 288
  EXPECT_DOUBLE_EQ(link.TJEl(), 144);
  // The option counts the firm figure for power, 10 of the 20 MW of heat, but the whole work, 144
  // TJ of electricity, although the firm share is 0.5.
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWTh), 10);
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtTJEl), 144);
}

TEST(EMScenarioOption, AGenerationThatIsNoNumberIsReportedAndFailsTheBalance) {
  TEMEnv env;
  // The setter refuses a capacity that is no number: it comes from a record.
  constexpr double kMarker = 123456.75;
  TEUmwandlung& plant = env.Plant("Kaputt", kMarker, env.Power);
  EXPECT_THROW(plant.SetLeistung(std::nan("")), EInvalidValue);
  std::string bytes = modeltest::StoredRecord(plant);
  const std::string marker(reinterpret_cast<const char*>(&kMarker), sizeof kMarker);
  const double nan = std::nan("");
  const std::size_t at = bytes.find(marker);
  ASSERT_NE(at, std::string::npos);
  // The replacement has the same size as the marker, so the fields behind it keep their place and
  // the rest of the record still reads correctly.
  bytes.replace(at, sizeof nan, reinterpret_cast<const char*>(&nan), sizeof nan);
  {
    modeltest::TVersionReader reader(bytes, kQ6FileVersion, "kaputt.prz");
    plant.Load(reader);
    plant.FinishLoading();
  }
  ASSERT_TRUE(std::isnan(plant.GetLeistung()));
  auto option = TEMEnv::Option();
  option->SetDemand(dtMWEl, 10);
  // The message list may already hold entries, so the test looks for growth after this point. The
  // message is expected from InsertPP itself, which recomputes the balance, and not only from a
  // later query.
  const std::size_t before = modeltest::Headless().Records().size();
  option->InsertPP(1, &plant);
  ASSERT_GT(modeltest::Headless().Records().size(), before);
  EXPECT_EQ(modeltest::Headless().Records().back().text, "Fehler bei der Berechnung der Szenariooption");
  // A comparison with NaN is false in either direction, so a check of the form "the gap exceeds
  // the tolerance" would let this plant pass. The result must nevertheless be "not OK".
  EXPECT_FALSE(option->GetOK(dtMWEl));
  EXPECT_TRUE(HasFlag(option->Check(), TCheckFlag::WrongOption));
}

TEST(EMScenarioOption, ADemandTheBalanceCouldNotGoOnWithIsRefusedAndTheOldOneStays) {
  TEMEnv env;
  auto option = TEMEnv::Option();
  // A valid demand goes in first, so that each refusal below can be shown to leave 500 in place
  // instead of zero or a half-stored value.
  option->SetDemand(dtTJEl, 500);
  // Not a number, infinite, negative, too small to tell from the rounding of
  // the generation (a subnormal), too large for the chain's products.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e308, -1.0, 5e-324, 1e-300, 1e18, 1.1e9}) {
    EXPECT_THROW(option->SetDemand(dtTJEl, bad), EInvalidValue) << bad;
    EXPECT_EQ(option->GetDemand(dtTJEl), 500) << bad;
  }
  // No demand, and the ends of the range, are taken.
  for (const double good : {0.0, kMinSystemDemand, kMaxSystemDemand}) {
    // Zero is a case of its own, meaning no demand. Between it and kMinSystemDemand lies a gap in
    // which values are refused, as 5e-324 and 1e-300 are above.
    option->SetDemand(dtTJEl, good);
    EXPECT_EQ(option->GetDemand(dtTJEl), good);
  }
}

// ---- Transport and distribution ------------------------------------------------------------

struct TLineCase {
  const char* Name;
  double Capacity;
  double DemandMW;
  int Lines;
  bool CapacityMissing;
};

TEST(EMScenarioOption, LineCountsAndLossesOfAnElectricLine) {
  // Share 0.5 and 10 km of a line losing 1 % per km.
  const TLineCase cases[] = {
      {"30 MW line", 30, 100, 2, false},  // int(0.5 × 100 / 30 - 0.001 + 1) = 2
      {"exactly two lines' worth", 25, 100, 2, false},
      {"no demand", 30, 0, 0, false},     // int(1 - 0.001) = 0
      {"no capacity", 0, 100, 0, true},
      {"negative capacity", -5, 100, 0, true},
      {"capacity next to nothing", 1e-300, 100, INT_MAX, false},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEMEnv env;
    auto& line = env.Line<TImmatTransport>("Leitung", c.Capacity, 1);
    auto option = TEMEnv::Option();
    option->InsertTD(1, &line);
    option->SetTDShare(1, 0.5);
    option->SetTDLength(1, 10);
    option->SetDemand(dtMWEl, c.DemandMW);
    // The capacity of 1e-300 asks for 0.5 × 100 / 1e-300 = 5e301 lines. Converting such a double
    // to int is undefined in C++, so the count has to be limited to INT_MAX before the conversion.
    // Zero and negative capacities give no lines and are reported through CapacityMissing instead.
    EXPECT_EQ(option->GetTDCount(1), c.Lines);
    EXPECT_EQ(option->GetTDDefinition(1)->CapacityMissing(), c.CapacityMissing);
    // Loss is share × length × loss per km: 0.5 × 10 × 1 % = 5 % of the demand. It does not depend
    // on the capacity, so the rows without any capacity lose the same 5 MW, and the full demand
    // becomes 100 + 5 = 105 MW.
    EXPECT_DOUBLE_EQ(option->GetSumLoss(dtMWEl), 0.05 * c.DemandMW);
    EXPECT_DOUBLE_EQ(option->GetFullDemand(dtMWEl), 1.05 * c.DemandMW);
    EXPECT_EQ(option->GetSumLoss(dtMWTh), 0);  // an electric line loses no heat
    // Without plants only the grid-less demand of 0 is met; a line without capacity is wrong anyway.
    EXPECT_EQ(HasFlag(option->Check(), TCheckFlag::WrongOption), c.DemandMW > 0 || c.CapacityMissing);
    // This flag follows from the option having no plants. It is set even in the row without
    // demand, where nothing needs to be generated.
    EXPECT_TRUE(HasFlag(option->Check(), TCheckFlag::MissingProduction));
  }
}

TEST(EMScenarioOption, ALineWithoutCapacityMakesABalancedOptionWrong) {
  TEMEnv env;
  auto& line = env.Line<TImmatTransport>("Leitung", 0);
  TEUmwandlung& plant = env.Plant("Kraftwerk", 200, env.Power);
  auto option = TEMEnv::Option();
  option->InsertPP(1, &plant);
  option->SetPPHours(1, 1000);  // 720 TJ
  option->SetDemand(dtMWEl, 100);
  option->SetDemand(dtTJEl, 720);
  // Establishes that the option is in balance before the line comes in, so the flag found
  // afterwards can only stem from the line. The surplus of 100 MW does no harm: for power it is
  // enough to cover the demand, while 720 TJ have to match.
  ASSERT_EQ(option->Check() & AsFlags(TCheckFlag::WrongOption), 0u);
  option->InsertTD(1, &line);
  EXPECT_EQ(option->GetTDCount(1), 0);
  // The line has no loss, so the full demand is unchanged and the balance still holds. Check
  // therefore has to look at the lines as well as at OKAll.
  EXPECT_TRUE(option->OKAll());
  EXPECT_TRUE(HasFlag(option->Check(), TCheckFlag::WrongOption));
}

TEST(EMScenarioOption, PipelinesLoseHeatAndElectricLinesPower) {
  TEMEnv env;
  auto& cable = env.Line<TImmatTransport>("Kabel", 50, 2);
  auto& pipe = env.Line<TPipeline>("Fernwärmeleitung", 40, 1);
  auto option = TEMEnv::Option();
  option->InsertTD(1, &cable);
  option->InsertTD(2, &pipe);
  option->SetTDLength(1, 5);
  option->SetTDLength(2, 20);
  // The same figure for all four kinds means that the differing losses below come only from the
  // length and loss rate of the cable or the pipe. The share is left at its default of 1.
  for (TDemandTyp dt : kAllDemandTyps) option->SetDemand(dt, 100);
  EXPECT_DOUBLE_EQ(option->GetSumLoss(dtMWEl), 10);  // 100 × 5 × 2 / 100
  EXPECT_DOUBLE_EQ(option->GetSumLoss(dtTJEl), 10);
  EXPECT_DOUBLE_EQ(option->GetSumLoss(dtMWTh), 20);  // 100 × 20 × 1 / 100
  EXPECT_DOUBLE_EQ(option->GetSumLoss(dtTJTh), 20);
  // The same rounding as for a single line applies: int(2 - 0.001 + 1) = 2 for the cable, int(2.5
  // - 0.001 + 1) = 3 for the pipe.
  EXPECT_EQ(option->GetTDCount(1), 2);  // 100 / 50
  EXPECT_EQ(option->GetTDCount(2), 3);  // 100 / 40 → 2.5
}

// ---- Slots ---------------------------------------------------------------------------------

TEST(EMScenarioOption, InsertingALinkPastTheUsedSlotsAppendsIt) {
  TEMEnv env;
  std::vector<TImmatTransport*> lines;
  // One line more than the 20 transport slots of an option, so that the last insertion meets a
  // full table.
  for (int i = 0; i < 21; ++i) lines.push_back(&env.Line<TImmatTransport>("L" + std::to_string(i + 1), 10));
  lines[0]->SetEntfernung(42);
  auto option = TEMEnv::Option();
  option->InsertTD(1, lines[0]);
  option->InsertTD(1, lines[1]);  // before the first
  option->InsertTD(5, lines[2]);  // two links exist: slot 3
  EXPECT_EQ(option->AnzahlTD(), 3);
  EXPECT_EQ(option->GetTDProcess(1), lines[1]);
  EXPECT_EQ(option->GetTDProcess(2), lines[0]);
  EXPECT_EQ(option->GetTDProcess(3), lines[2]);
  EXPECT_DOUBLE_EQ(option->GetTDLength(2), 42);  // the line's transport distance
  EXPECT_DOUBLE_EQ(option->GetTDShare(2), 1);

  // Three links exist and 17 more follow, which makes 20. Slot number 30 lies beyond the table and
  // is still accepted, because an insertion past the used slots goes to the next free one.
  for (int i = 3; i < 20; ++i) option->InsertTD(30, lines[static_cast<std::size_t>(i)]);
  ASSERT_EQ(option->AnzahlTD(), 20);
  // Inserting at the front would normally shift the others up. With a full table the call has no
  // effect and does not throw; otherwise the last link would be pushed out, which the checks on
  // slots 1 and 20 would show.
  option->InsertTD(1, lines[20]);  // a 21st link finds no room
  EXPECT_EQ(option->AnzahlTD(), 20);
  EXPECT_EQ(option->GetTDProcess(1), lines[1]);
  EXPECT_EQ(option->GetTDProcess(20), lines[19]);
  // Deleting is stricter than inserting: a slot number outside the table throws instead of being
  // adjusted.
  EXPECT_THROW(option->DeleteTD(21), ERangeError);
}

TEST(EMScenarioOption, DeletingAPlantMovesTheLaterOnesDown) {
  TEMEnv env;
  TEUmwandlung* plants[] = {&env.Plant("A", 10, env.Power), &env.Plant("B", 20, env.Power),
                            &env.Plant("C", 30, env.Power)};
  auto option = TEMEnv::Option();
  for (int i = 0; i < 3; ++i) option->InsertPP(i + 1, plants[i]);
  // The third link gets units and hours that differ from the defaults, so the test can tell a link
  // that moved with its settings from one that was created anew for the same plant.
  option->SetPPCount(3, 4);
  option->SetPPHours(3, 3000);
  option->DeletePP(2);
  EXPECT_EQ(option->AnzahlPP(), 2);
  EXPECT_EQ(option->GetPPObject(1), plants[0]);
  EXPECT_EQ(option->GetPPObject(2), plants[2]);
  EXPECT_EQ(option->GetPPCount(2), 4);
  EXPECT_DOUBLE_EQ(option->GetPPHours(2), 3000);
  // The cleared link stays in slot 3, without target.
  ASSERT_NE(option->GetPPDefinition(3), nullptr);
  EXPECT_EQ(option->GetPPDefinition(3)->ResolveQuietly(), nullptr);
  // The cleared link is back at its defaults of one unit and 5000 h. The option still reports 0
  // units for the slot, since a link without a target contributes nothing to the balance.
  EXPECT_EQ(option->GetPPDefinition(3)->No(), 1);
  EXPECT_DOUBLE_EQ(option->GetPPDefinition(3)->h(), 5000);
  EXPECT_EQ(option->GetPPCount(3), 0);
  // 10 MW of the first plant and 4 × 30 MW of the moved one make 130 MW; the deleted plant's 20 MW
  // must be gone.
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWEl), 10 + 4 * 30);
}

TEST(EMScenarioOption, HoursOutsideThePlantsRangeAreRefusedNotBent) {
  TEMEnv env;
  TEUmwandlung& plant = env.Plant("Kraftwerk", 10, env.Power);
  plant.SetBenutzungVon(1000);
  plant.SetBenutzungBis(7000);
  auto option = TEMEnv::Option();
  option->InsertPP(1, &plant);
  option->SetPPHours(1, 4000);
  EXPECT_DOUBLE_EQ(option->GetPPHours(1), 4000);
  // Zero hours are refused as well, because the plant's range starts at 1000. Each refusal keeps
  // the earlier 4000 h and does not move the value to the nearer end of the range.
  for (const double asked : {9000.0, 500.0, -1.0, 0.0, 1e18}) {
    EXPECT_THROW(option->SetPPHours(1, asked), EInvalidValue) << asked;
    EXPECT_DOUBLE_EQ(option->GetPPHours(1), 4000) << asked;
  }
  // Both ends belong to the range.
  for (const double edge : {1000.0, 7000.0}) {
    option->SetPPHours(1, edge);
    EXPECT_DOUBLE_EQ(option->GetPPHours(1), edge);
  }
  // What a file or a new slot brings is still kept inside the range.
  TPPDefinition loose;
  // Seth works on the link itself, which has no plant here, and limits the value to 0 to 8760
  // without complaint. Refusing is the task of SetPPHours on the option, so code that calls Seth
  // directly gets no error for a bad value.
  loose.Seth(9000);
  EXPECT_DOUBLE_EQ(loose.h(), 8760);
  loose.Seth(-3);
  EXPECT_DOUBLE_EQ(loose.h(), 0);
}

TEST(EMScenarioOption, AFullYearOfHoursIsTakenAndOneHourMoreIsRefused) {
  TEMEnv env;
  TEUmwandlung& plant = env.Plant("Kraftwerk", 10, env.Power);
  ASSERT_DOUBLE_EQ(plant.BenutzungBis(), 8760);  // a new plant's range ends with the year
  auto option = TEMEnv::Option();
  option->InsertPP(1, &plant);
  option->SetPPHours(1, 8760);
  EXPECT_DOUBLE_EQ(option->GetPPHours(1), 8760);
  option->SetPPHours(1, 4000);
  // nextafter gives the smallest double above 8760, so the upper end is compared exactly and
  // without a tolerance.
  for (const double asked : {8761.0, std::nextafter(8760.0, 9000.0)}) {
    EXPECT_THROW(option->SetPPHours(1, asked), EInvalidValue) << asked;
    EXPECT_DOUBLE_EQ(option->GetPPHours(1), 4000) << asked;
  }
  // The range of the plant ends with the year too: one hour more is refused.
  plant.SetBenutzungBis(8760);
  EXPECT_THROW(plant.SetBenutzungBis(8761), EInvalidValue);
  EXPECT_THROW(plant.SetBenutzungVon(8761), EInvalidValue);
  EXPECT_DOUBLE_EQ(plant.BenutzungBis(), 8760);
  // A plant whose range reaches past the year, as an older file may bring
  // it: the slot keeps no more hours than the year has.
  std::string record = StoredRecord(plant);
  // The setters refuse a range past the year, so it is patched into a stored record. Both ends are
  // searched for together as 16 bytes, which relies on the record holding the lower end directly
  // before the upper one; 8760 alone could match another field.
  const double held[] = {plant.BenutzungVon(), plant.BenutzungBis()};
  const double wider[] = {1000, 9000};
  const std::size_t at = record.find(std::string(reinterpret_cast<const char*>(held), sizeof held));
  ASSERT_NE(at, std::string::npos);
  record.replace(at, sizeof wider, reinterpret_cast<const char*>(wider), sizeof wider);
  auto older = LoadRecordAt<TEUmwandlung>(record, kQ6FileVersion, "proj.prz");
  // The record carries the GUID of the plant it was taken from, which is still in the collection.
  // Without a new one, two processes would share an identity.
  older->SetGUID(TestGUID(0xE5100000, 1));
  auto& wide = static_cast<TEUmwandlung&>(env.Processes.AddObject(std::move(older)));
  ASSERT_DOUBLE_EQ(wide.BenutzungBis(), 9000);
  option->InsertPP(2, &wide);
  TPPDefinition& slot = *option->GetPPDefinition(2);
  // The tighter limit wins: the plant would allow 9000 h, but the year has 8760. Seth cuts to that
  // value and SetPPHours refuses, so neither path lets the slot exceed the year.
  slot.Seth(8761);
  EXPECT_DOUBLE_EQ(slot.h(), 8760);
  EXPECT_THROW(option->SetPPHours(2, 8761), EInvalidValue);
  EXPECT_DOUBLE_EQ(option->GetPPHours(2), 8760);
}

// ---- Demand on processes and the push -------------------------------------------------------

TEST(EMScenarioOption, DemandOnAProcessIsWhatTheOptionPushesIntoIt) {
  TEMEnv env;
  TEUmwandlung& power = env.Plant("Kraftwerk", 100, env.Power);
  TEUmwandlung& heat = env.Plant("Heizwerk", 10, env.Heat);
  TEUmwandlung& gridEl = env.Plant("Stromnetz", 1000, env.Power);
  TEUmwandlung& gridTh = env.Plant("Wärmenetz", 1000, env.Heat);
  auto option = TEMEnv::Option();
  option->InsertPP(1, &power);
  option->InsertPP(2, &heat);
  // Demand has to be summed over the slots of a plant: 720 TJ from slot 1 and 360 TJ from slot 3
  // make 1080. A search that stopped at the first match would report 720.
  option->InsertPP(3, &power);  // the same plant twice
  option->SetPPHours(1, 2000);
  option->SetPPHours(2, 4000);
  option->SetPPCount(2, 2);
  option->SetPPHours(3, 1000);
  option->SetGridEl(&gridEl);
  option->SetGridTh(&gridTh);
  option->SetDemand(dtTJEl, 1500);
  option->SetDemand(dtTJTh, 300);

  const double powerTJ = 100 * 2000 * 0.0036 + 100 * 1000 * 0.0036;  // 720 + 360
  const double heatTJ = 2 * 10 * 4000 * 0.0036;                     // 288: a heat-only plant is asked too
  struct TCase {
    const TProzess* Process;
    double Demand;
  };
  // What the plants leave open falls to the grids: 1500 - 1080 = 420 TJ of electricity and 300 -
  // 288 = 12 TJ of heat.
  const TCase cases[] = {{&power, powerTJ}, {&heat, heatTJ}, {&gridEl, 1500 - powerTJ}, {&gridTh, 300 - heatTJ}};
  for (const TCase& c : cases) EXPECT_NEAR(option->NachfrageBei(c.Process), c.Demand, 1e-9) << c.Process->GetName();
  EXPECT_EQ(option->NachfrageBei(nullptr), 0);

  env.Processes.Update();
  for (int i = 0; i < env.Processes.Count(); ++i) env.Processes.Process(i)->ClearMenge();
  // The same table is checked a second time against the turnovers, so the answer of NachfrageBei
  // and the amounts CalcOption pushes cannot drift apart. The turnovers are cleared before the
  // push so that nothing from an earlier calculation is counted in; index 0 is the turnover not
  // yet frozen for an option.
  option->CalcOption();
  for (const TCase& c : cases)
    EXPECT_NEAR(const_cast<TProzess*>(c.Process)->GetUmsatz(0), c.Demand, 1e-9) << c.Process->GetName();
}

// ---- What the option's plants and lines book -----------------------------------------------

/// Clears every process, runs the option's turnover step and freezes the
/// turnovers as option `Opt`, as the balance does before it books.
void RunOption(TEMEnv& env, TEMScenarioOption& option, int Opt) {
  env.Processes.Update();
  // The loops run over the whole collection and not just the option's own plants, since the push
  // also reaches suppliers and credit processes that the option does not list. Freezing comes
  // last, because SetUmsatz keeps the turnover as it stands at that moment.
  for (int i = 0; i < env.Processes.Count(); ++i) env.Processes.Process(i)->ClearMenge();
  option.CalcOption();
  for (int i = 0; i < env.Processes.Count(); ++i) env.Processes.Process(i)->SetUmsatz(Opt);
}

struct TCoProductCase {
  const char* Name;
  bool HeatCoProduct;
  TAllocation Rule;
  double OwnUse;  // auxiliary power per unit of output; negative: fed in
  double FeedIn;  // expected turnover of the process the negative auxiliary power goes to
};

TEST(EMScenarioOption, APlantCarriesEveryOutputTheOptionCountsFromIt) {
  // A gas plant of 10 MW at η 0.35 run 5000 h: E = 10 × 5000 × 0.0036 = 180 TJ
  // of power, 180 / 0.35 = 514.29 TJ of gas. Its heat co-product of 1.2 TJ/TJ
  // (216 TJ) counts as the option's heat; by energy the power carries only
  // 1 / 2.2 of the plant (81.8 TJ, 233.8 TJ of gas), by credit the heat earns
  // 1.2 × 180 = 216 TJ of credit on the heat plant. In the option the plant
  // runs whole either way: 180 TJ, 514.29 TJ of gas, no credit. A negative
  // auxiliary power of 0.1 TJ/TJ is counted as generation (18 TJ) and its
  // feed-in cancelled: the plant's own -0.1 × 180 and the option's +18 leave 0.
  const TCoProductCase cases[] = {
      {"heat by energy", true, TAllocation::allocEnergy, 0, 0},
      {"heat by credit", true, TAllocation::allocCredit, 0, 0},
      {"heat unallocated", true, TAllocation::allocNone, 0, 0},
      {"heat by energy, power fed in", true, TAllocation::allocEnergy, -0.1, 0},
      {"no co-product, power fed in", false, TAllocation::allocNone, -0.1, 0},
      {"no co-product, own use", false, TAllocation::allocNone, 0.05, 9},  // 0.05 × 180
  };
  for (const TCoProductCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEMEnv env;
    auto& gas = env.AddProduct<TNichtBrennstoff>("Erdgas");
    // The gas supply, the heat plant and the feed-in are not inserted into the option. Whatever
    // turnover they show arrives through the links of the gas plant: its input, its credit and its
    // auxiliary power.
    TEUmwandlung& gasSupply = env.Plant("Erdgasversorgung", 1000, &gas);
    TEUmwandlung& heatPlant = env.Plant("Heizwerk", 100, env.Heat);
    TEUmwandlung& feedIn = env.Plant("Einspeisung", 100, env.Power);
    TEUmwandlung& plant = env.Plant("Gaskraftwerk", 10, env.Power);
    plant.SetEta(0.35);
    plant.SetInputProduct(&gas);
    plant.SetInputProcess(&gasSupply);
    if (c.HeatCoProduct) {
      plant.SetCreditProduct(0, env.Heat);
      plant.SetCreditValue(0, 1.2);
      plant.SetCreditProcess(0, &heatPlant);
    }
    if (c.OwnUse != 0) {
      plant.SetAESource(1, &feedIn);
      plant.SetAEVerbrauch(1, c.OwnUse);
    }
    env.Processes.Update();
    plant.SetAllocation(c.Rule);
    // The option has to belong to a scenario here, because ExplainTurnover asks for the scenario
    // and the option number, and that number must be the one RunOption froze the turnovers under.
    TEMScenario& scenario = env.Scenario(1);
    TEMScenarioOption& option = *scenario.EMOption(1);
    option.InsertPP(1, &plant);
    option.SetPPHours(1, 5000);
    RunOption(env, option, 1);

    EXPECT_NEAR(plant.GetUmsatz(1), 180, 1e-9);
    EXPECT_NEAR(gasSupply.GetUmsatz(1), 180 / 0.35, 1e-9);
    EXPECT_NEAR(heatPlant.GetUmsatz(1), 0, 1e-9);
    EXPECT_NEAR(feedIn.GetUmsatz(1), c.FeedIn, 1e-9);
    // The turnover window's explanation of the plant and its gas still adds up.
    for (TProzess* process : {static_cast<TProzess*>(&plant), static_cast<TProzess*>(&gasSupply)})
      EXPECT_FALSE(ExplainTurnover(*process, scenario, 1).Alert()) << process->GetName();
  }
}

TEST(EMScenario, PlantsCountTheirStaffPerUnitNotPerTurnover) {
  // A plant of 100 MW, 5000 h (1800 TJ a year), 10 employees, 20 years. The
  // option runs No units h hours: its turnover No × 100 × h × 0.0036 counts
  // turnover × 10 / 1800 person-years, all of which come off again; what stays
  // is 10 × No / 20. For No 3 and 4000 h the turnover (4320 TJ) counts 24.
  struct TCase {
    const char* Name;
    int No;
    double Hours;
    bool HeatCoProduct;  // 1.2 TJ of heat per TJ, by energy
    double Employment;
  };
  const TCase cases[] = {
      {"one unit at its own hours", 1, 5000, false, 0.5},
      {"three units at 4000 h", 3, 4000, false, 1.5},
      {"three units with heat", 3, 4000, true, 1.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEMEnv env;
    TEUmwandlung& plant = env.Plant("Kraftwerk", 100, env.Power);
    // These are the plant's own hours and give the yearly output of 1800 TJ that its staff refers
    // to. The hours of the case belong to the option's link and must drop out of the result: three
    // units at 4000 h need 3 × 10 / 20 = 1.5.
    plant.SetBenutzung(5000);
    plant.SetEmployees(1, 10);
    plant.SetLebensdauer(20);
    if (c.HeatCoProduct) {
      plant.SetCreditProduct(0, env.Heat);
      plant.SetCreditValue(0, 1.2);
      env.Processes.Update();
      plant.SetAllocation(TAllocation::allocEnergy);
    }
    TEMScenario& scenario = env.Scenario(1);
    TEMScenarioOption& option = *scenario.EMOption(1);
    option.InsertPP(1, &plant);
    option.SetPPCount(1, c.No);
    option.SetPPHours(1, c.Hours);
    RunOption(env, option, 1);
    // Runs after the turnovers are frozen, since the correction depends on them. At one unit and
    // 5000 h the turnover of 1800 TJ alone would count 1800 × 10 / 1800 = 10, while 10 / 20 = 0.5
    // is expected.
    scenario.AddEmployees(1);
    EXPECT_NEAR(plant.GetEmploymentD(1), c.Employment, 1e-9);
  }
}

TEST(EMScenarioOption, ParallelLinesOccupyTheirWholeLength) {
  // Lines of 50 MW, 5000 h (900 TJ a year), 100 km, 10 m² per km: 1000 m² a
  // line. The throughput books its share of a line's area once (450 TJ:
  // 450 / 900 × 1000 = 500 m²); the option books the rest of its lines. Both
  // in the results step, which starts from no area.
  struct TCase {
    const char* Name;
    double DemandMW, DemandTJ, Share;
    int Lines;
    double Area;
  };
  const TCase cases[] = {
      {"one line half used", 40, 450, 1, 1, 1000},
      {"two lines", 60, 450, 1, 2, 2000},         // the throughput 450 books 500 m² once
      {"two lines for half", 120, 900, 0.5, 2, 2000},
      {"three lines", 140, 900, 1, 3, 3000},      // 900 TJ: 1000 m² by throughput
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEMEnv env;
    auto& line = env.Line<TImmatTransport>("Leitung", 50);
    line.SetBenutzung(5000);
    line.SetEntfernung(100);
    line.SetFlaeche(10);
    TEMScenario& scenario = env.Scenario(1);
    TEMScenarioOption& option = *scenario.EMOption(1);
    option.InsertTD(1, &line);
    option.SetTDShare(1, c.Share);
    // The MW demand decides how many lines are needed and the TJ demand how much flows through
    // them, so the cases can vary the two separately. For 140 MW on lines of 50 MW the count is
    // int(2.8 - 0.001 + 1) = 3.
    option.SetDemand(dtMWEl, c.DemandMW);
    option.SetDemand(dtTJEl, c.DemandTJ);
    ASSERT_EQ(option.GetTDCount(1), c.Lines);
    ASSERT_DOUBLE_EQ(option.GetTDLength(1), 100);
    RunOption(env, option, 1);
    // Clearing has to come before both booking steps, since the area is their sum. For two lines
    // at 450 TJ the throughput accounts for 500 m² and the option for the remaining 1500 m²;
    // clearing in between would lose one part.
    line.ClearResults();
    scenario.AddOwnAreas(1);
    line.AddSchadstoffe(1, 1);
    EXPECT_NEAR(line.GetArea(1), c.Area, 1e-9);
  }
}

// ---- Costs --------------------------------------------------------------------------------

TEST(EMScenarioOption, SpecificCostIsInternalCostPerTJOfDemand) {
  TEMEnv env;
  TEMScenario& scenario = env.Scenario(2);
  TEMScenarioOption& option = *scenario.EMOption(2);
  option.SetDemand(dtTJEl, 300);
  option.SetDemand(dtTJTh, 100);
  // This process is not linked to the option at all. The cost is found by the option number it is
  // booked under, so 600 + 400 belong to option 2 and the 70 to option 1.
  auto& booked = env.Add("Kosten", *env.Germany, 35);
  booked.AddCost(2, TKindOfCost::c_Fuel, 600);
  booked.AddCost(2, TKindOfCost::c_Annuity, 400);
  booked.AddCost(2, TKindOfCost::c_Invest, 5000);  // the annuity stands for it already
  booked.AddCost(1, TKindOfCost::c_Fuel, 70);      // another option's
  // Both kinds of work form the divisor: (600 + 400) / (300 + 100) = 2.5. Had the investment been
  // added to its annuity, the result would be 15.
  EXPECT_DOUBLE_EQ(option.GetSpecificCost(TScope::sc_Total, 1), 2.5);
  // Option 1 does have a cost of 70 booked, but a demand of 0 TJ. The result is 0 so that there is
  // no division by zero.
  EXPECT_EQ(scenario.EMOption(1)->GetSpecificCost(TScope::sc_Total, 1), 0);  // no demand, no cost

  auto loose = TEMEnv::Option();  // in no scenario: no number
  loose->SetDemand(dtTJEl, 400);
  EXPECT_EQ(loose->GetSpecificCost(TScope::sc_Total, 1), 0);

  TStringHtml html;
  // An option without demand writes nothing at all, not even a heading, which is why the same
  // writer can be used for option 2 afterwards.
  scenario.EMOption(1)->EnumVarCost(html, false, false, TScope::sc_Total, 1);
  EXPECT_TRUE(html.Text.empty());
  option.EnumVarCost(html, false, false, TScope::sc_Total, 1);
  EXPECT_NE(html.Text.find("Interne Kosten"), std::string::npos);
}

TEST(EMScenarioOption, InvestmentOfPlantsAndLinesByScope) {
  TEMEnv env;
  TEUmwandlung& home = env.Plant("Inland", 10, env.Power);
  home.SetInvest(0, 1000);  // per MW
  TEUmwandlung& abroad = env.Plant("Ausland", 20, env.Power);
  abroad.SetInvest(0, 500);
  abroad.SetLocation(*env.France);
  auto& line = env.Line<TImmatTransport>("Leitung", 30);
  line.SetInvest(0, 7);  // per km
  auto option = TEMEnv::Option();
  option->InsertPP(1, &home);
  option->InsertPP(2, &abroad);
  option->SetPPCount(2, 3);
  option->InsertTD(1, &line);
  option->SetTDLength(1, 10);
  option->SetDemand(dtMWEl, 50);  // two lines of 30 MW
  ASSERT_EQ(option->GetTDCount(1), 2);
  const double plants = 10 * 1000 + 3 * 20 * 500;
  // Lines are priced per km, so their capacity matters only through the count: int(50 / 30 - 0.001
  // + 1) = 2 lines of 10 km at 7 give 140. Plants are priced per MW and unit, which gives 10000 +
  // 30000.
  const double lines = 7 * 2 * 10;
  EXPECT_DOUBLE_EQ(option->InvestCost(TScope::sc_Total), plants + lines);
  // The two partial scopes have to add up to the total, so no plant or line is counted twice or
  // left out. How the sum is divided between them is not fixed here.
  EXPECT_DOUBLE_EQ(option->InvestCost(TScope::sc_Local) + option->InvestCost(TScope::sc_Global), plants + lines);
  TStringHtml html;
  option->EnumInvestCost(html, false, false, TScope::sc_Total, 1);
  for (const char* name : {"Inland", "Ausland", "Leitung", "Summe"}) EXPECT_NE(html.Text.find(name), std::string::npos);
}

// ---- Scenario: time series and shared demand ---------------------------------------------------

TEST(EMScenario, TimeSeriesNamesItsOptionsByYear) {
  TEMEnv env;
  TEMScenario& scenario = env.Scenario(3);
  scenario.GetOption(3)->SetDomName("Ausbau");
  scenario.GetOption(3)->SetEngName("Ausbau");
  EXPECT_EQ(scenario.GetOptionName(3), "Ausbau");
  // From here on the year replaces the option's own name, even for option 3, which has been given
  // one. The year is start + (n - 1) × step, so option 3 gives 2010 + 2 × 5 = 2020.
  scenario.SetTimeTable(true);
  ASSERT_TRUE(scenario.SetStartYear(2010));
  ASSERT_TRUE(scenario.SetStepYear(5));
  const std::pair<int, const char*> cases[] = {{1, "Jahr 2010"}, {2, "Jahr 2015"}, {3, "Jahr 2020"}};
  for (auto [n, name] : cases) EXPECT_EQ(scenario.GetOptionName(n), name);
}

TEST(EMScenario, AYearThatDoesNotFitItsFieldIsRefusedBeforeSaving) {
  TEMEnv env;
  TEMScenario& scenario = env.Scenario(1);
  struct TCase {
    // Pointers to the setter and getter let one loop put the three year fields through the same
    // checks.
    bool (TEMScenario::*Set)(int);
    int (TEMScenario::*Get)() const;
  };
  const TCase fields[] = {{&TEMScenario::SetStartYear, &TEMScenario::StartYear},
                          {&TEMScenario::SetNumberOfYear, &TEMScenario::NumberOfYear},
                          {&TEMScenario::SetStepYear, &TEMScenario::StepYear}};
  for (const TCase& field : fields) {
    const int before = (scenario.*field.Get)();
    const std::size_t messages = modeltest::Headless().Records().size();
    // The accepted values are those of a signed 16-bit number, -32768 to 32767. A refused year
    // returns false, leaves the field alone and adds one message, hence two messages for the two
    // calls; unlike the demand setter it does not throw.
    EXPECT_FALSE((scenario.*field.Set)(40000));
    EXPECT_FALSE((scenario.*field.Set)(-32769));
    EXPECT_EQ((scenario.*field.Get)(), before);
    EXPECT_EQ(modeltest::Headless().Records().size(), messages + 2);
    EXPECT_TRUE((scenario.*field.Set)(-32768));
    EXPECT_TRUE((scenario.*field.Set)(32767));
    EXPECT_EQ((scenario.*field.Get)(), 32767);
  }
  // All three fields now stand at 32767, and a scenario at that limit must still be storable.
  EXPECT_NO_THROW(StoredRecord(scenario));
}

TEST(EMScenario, SameDemandCopiesOptionOnesDemand) {
  TEMEnv env;
  TEMScenario& scenario = env.Scenario(3);
  const double demand[] = {100, 500, 20, 80};
  // Only option 1 is filled, so the values found in options 2 and 3 can only come from the copy.
  // The enumerator's value serves as index into the table.
  for (TDemandTyp dt : kAllDemandTyps) scenario.EMOption(1)->SetDemand(dt, demand[static_cast<int>(dt)]);
  scenario.SetSameDemand(true);
  for (int o = 2; o <= 3; ++o)
    for (TDemandTyp dt : kAllDemandTyps) EXPECT_EQ(scenario.EMOption(o)->GetDemand(dt), demand[static_cast<int>(dt)]);
  scenario.InsertOption(4);  // a new option gets it too
  EXPECT_EQ(scenario.EMOption(4)->GetDemand(dtTJTh), 80);
}

// ---- Records ---------------------------------------------------------------------------------

/// A scenario of two options with plants, a line and grids.
TEMScenario& FilledScenario(TEMEnv& env) {
  TEMScenario& scenario = env.Scenario(2);
  scenario.SetTimeTable(true);
  scenario.SetStartYear(2025);
  scenario.SetStepYear(5);
  TEUmwandlung& plant = env.Plant("Kraftwerk", 100, env.Power, 0.9);
  TEUmwandlung& heat = env.Plant("Heizwerk", 30, env.Heat);
  TEUmwandlung& grid = env.Plant("Netz", 500, env.Power);
  auto& line = env.Line<TImmatTransport>("Leitung", 40, 0.1);
  // The options differ on purpose, in the units of the first plant (1 and 2) and in the electric
  // work (1201 and 1202 TJ). A record that mixed them up would be noticed, and the scenario does
  // not count as one with the same demand.
  for (int o = 1; o <= 2; ++o) {
    TEMScenarioOption& option = *scenario.EMOption(o);
    option.SetGUID(TestGUID(0xE5E00000, static_cast<std::uint8_t>(o)));
    option.InsertPP(1, &plant);
    option.InsertPP(2, &heat);
    option.SetPPCount(1, o);
    option.SetPPHours(2, 3500);
    option.InsertTD(1, &line);
    option.SetTDLength(1, 12.5);
    option.SetTDShare(1, 0.75);
    option.SetGridEl(&grid);
    option.SetDemand(dtMWEl, 150);
    option.SetDemand(dtTJEl, 1200 + o);
    option.SetDemand(dtMWTh, 30);
    option.SetDemand(dtTJTh, 300);
  }
  return scenario;
}

TEST(EMScenarioRecords, WriteReadWriteGivesTheSameBytes) {
  TEMEnv env;
  TEMScenario& scenario = FilledScenario(env);
  const std::string bytes = StoredRecord(scenario);
  // Starts at a value other than the expected one, so the check for 0 also proves that the loader
  // reported its remaining bytes.
  std::size_t left = 1;
  auto loaded = LoadRecordAt<TEMScenario>(bytes, kQ6FileVersion, "proj.szn", &left);
  EXPECT_EQ(left, 0u);
  // Comparing the bytes of a second write also covers fields that the checks below do not read one
  // by one.
  EXPECT_EQ(StoredRecord(*loaded), bytes);
  ASSERT_EQ(loaded->CountOptions(), 2);
  EXPECT_TRUE(loaded->TimeTable());
  EXPECT_EQ(loaded->GetOptionName(2), "Jahr 2030");
  EXPECT_FALSE(loaded->SameDemand());  // the TJ demands differ
  const TEMScenarioOption& a = *scenario.EMOption(2);
  const TEMScenarioOption& b = *loaded->EMOption(2);
  for (TDemandTyp dt : kAllDemandTyps) {
    EXPECT_EQ(b.GetDemand(dt), a.GetDemand(dt));
    EXPECT_EQ(b.GetGeneration(dt), a.GetGeneration(dt));
    EXPECT_EQ(b.GetGridEx(dt), a.GetGridEx(dt));
  }
  EXPECT_EQ(b.AnzahlPP(), 2);
  EXPECT_EQ(b.GetPPCount(1), 2);
  EXPECT_EQ(b.GetTDCount(1), a.GetTDCount(1));  // derived again
  EXPECT_DOUBLE_EQ(b.GetTDShare(1), 0.75);
  // After reading, every slot holds a link.
  EXPECT_NE(b.GetPPDefinition(nPP), nullptr);
  EXPECT_NE(b.GetTDDefinition(nTD), nullptr);
}

TEST(EMScenarioRecords, SameDemandIsDerivedFromTheLoadedOptions) {
  struct TCase {
    const char* Name;
    int Options;
    double SecondTJTh;
    bool Same;
  };
  const TCase cases[] = {{"equal demands", 2, 80, true}, {"thermal TJ differs", 2, 81, false}, {"one option", 1, 80, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEMEnv env;
    TEMScenario& scenario = env.Scenario(c.Options);
    // SetSameDemand is not called, so the flag can only come from comparing the options on
    // loading. A single option has nothing to be compared with and gives false.
    for (int o = 1; o <= c.Options; ++o) {
      TEMScenarioOption& option = *scenario.EMOption(o);
      option.SetDemand(dtMWEl, 10);
      option.SetDemand(dtTJTh, o == 1 ? 80 : c.SecondTJTh);
    }
    auto loaded = LoadRecordAt<TEMScenario>(StoredRecord(scenario), kQ6FileVersion, "proj.szn");
    EXPECT_EQ(loaded->SameDemand(), c.Same);
  }
}

TEST(EMScenarioRecords, AVersion204RecordHoldsSixPlantsAndNoTransport) {
  TEMEnv env;
  TEUmwandlung& plant = env.Plant("Altkraftwerk", 50, env.Power);
  TEUmwandlung& grid = env.Plant("Altnetz", 500, env.Power);
  const int version = 204;
  // The record is written field by field in the order the reader expects: object header, five
  // flags, demands, exchange and generation, two grid links, then the plants. Changing this order
  // means reading one field as another.
  TQ6MemoryBinaryWriter w;
  recordtest::TOldObject object;
  object.DomName = "Variante";
  recordtest::WriteObjectRecordAt(w, version, object);
  w.WriteBoolean(true);
  for (int k = 0; k < 4; ++k) w.WriteBoolean(true);
  for (double d : {100.0, 400.0, 0.0, 0.0}) w.WriteDouble(d);   // demand
  for (int k = 0; k < 8; ++k) w.WriteDouble(12345);             // grid exchange and generation: recomputed
  recordtest::WriteOldLinkRef(w, version, NullGUID, "Altnetz");  // links by name in old files
  recordtest::WriteOldLinkRef(w, version);
  // All six records carry units and hours, but only the first two lead to a plant, so the option
  // counts 2. The units and hours differ from slot to slot, which would reveal a shift between
  // them.
  for (int i = 1; i <= 6; ++i) {
    recordtest::WriteOldLinkRef(w, version, NullGUID, i <= 2 ? "Altkraftwerk" : "");
    w.WriteInt16(static_cast<std::int16_t>(i));         // units
    w.WriteInt16(static_cast<std::int16_t>(1000 * i));  // hours
  }
  std::size_t left = 1;
  auto option = LoadRecordAt<TEMScenarioOption>(w.Data(), version, "alt.scn", &left);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(option->GetName(), "Variante");
  EXPECT_EQ(option->GridEl(), &grid);
  EXPECT_EQ(option->AnzahlPP(), 2);
  EXPECT_EQ(option->GetPPObject(2), &plant);
  EXPECT_EQ(option->GetPPCount(2), 2);
  EXPECT_DOUBLE_EQ(option->GetPPHours(2), 2000);
  for (int i = 1; i <= 6; ++i) EXPECT_NE(option->GetPPDefinition(i), nullptr) << i;
  // A slot the old record does not know stays null, and so do the transport slots. Code that walks
  // over the whole table has to allow for this.
  EXPECT_EQ(option->GetPPDefinition(7), nullptr);
  EXPECT_EQ(option->AnzahlTD(), 0);
  EXPECT_EQ(option->GetTDDefinition(1), nullptr);
  // 50 MW × (1 × 1000 + 2 × 2000) h = 900 TJ; the grid takes back 500.
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtTJEl), 900);
  // The exchange is derived from demand and generation, 400 - 900 = -500, which also shows that
  // the stored 12345 has been dropped.
  EXPECT_DOUBLE_EQ(option->GetGridEx(dtTJEl), -500);
}

TEST(EMScenarioRecords, RecordsCutShortAreRefused) {
  TEMEnv env;
  TEMScenario& scenario = FilledScenario(env);
  const std::string bytes = StoredRecord(scenario);
  // The cuts fall at different depths, down to a loss of only the last five bytes. Each has to end
  // in an exception, not in a scenario whose remaining fields are left at their defaults.
  for (std::size_t cut : {bytes.size() / 3, bytes.size() / 2, bytes.size() - 5}) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(LoadRecordAt<TEMScenario>(bytes.substr(0, cut), kQ6FileVersion, "kurz.szn"), EQ6Error);
  }
}

TEST(EMScenarioRecords, EveryVersionBranchOfThePlantAndTransportRecordsIsRead) {
  struct TCase {
    int Version;
    int Plants;      // plant records in the file
    bool Transport;  // 20 transport records follow
    bool LongCount;  // units as Int32 (else Int16)
    bool RealHours;  // hours as Double (else Int16)
  };
  // The rows stand on both sides of the changes in layout: transport records are there at 208,
  // hours become Double at 209 and units become Int32 at 211.
  const TCase cases[] = {{204, 6, false, false, false},  {205, 250, false, false, false},
                         {208, 250, true, false, false}, {209, 250, true, false, true},
                         {210, 250, true, false, true},  {211, 250, true, true, true},
                         {kQ6FileVersion, 250, true, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Version);
    TEMEnv env;
    TEUmwandlung& plant = env.Plant("Altkraftwerk", 50, env.Power);
    auto& line = env.Line<TImmatTransport>("Altleitung", 100);
    TQ6MemoryBinaryWriter w;
    recordtest::TOldObject object;
    object.GUID = TestGUID(0xE5A00000, 1);
    object.DomName = "Variante";
    recordtest::WriteObjectRecordAt(w, c.Version, object);
    for (int k = 0; k < 5; ++k) w.WriteBoolean(false);
    for (double d : {100.0, 300.0, 0.0, 0.0}) w.WriteDouble(d);
    for (int k = 0; k < 8; ++k) w.WriteDouble(0);
    recordtest::WriteOldLinkRef(w, c.Version);
    recordtest::WriteOldLinkRef(w, c.Version);
    for (int i = 1; i <= c.Plants; ++i) {
      recordtest::WriteOldLinkRef(w, c.Version, i == 1 ? plant.GetGUID() : NullGUID, i == 1 ? "Altkraftwerk" : "");
      if (c.LongCount)
        w.WriteInt32(3);
      else
        w.WriteInt16(3);
      if (c.RealHours)
        w.WriteDouble(4500.5);
      else
        w.WriteInt16(4500);
    }
    if (c.Transport) {
      for (int i = 1; i <= nTD; ++i) {
        recordtest::WriteOldLinkRef(w, c.Version, i == 1 ? line.GetGUID() : NullGUID, i == 1 ? "Altleitung" : "");
        w.WriteDouble(12);
        w.WriteDouble(0.5);
      }
    }
    std::size_t left = 1;
    auto option = LoadRecordAt<TEMScenarioOption>(w.Data(), c.Version, "alt.scn", &left);
    // Every field width counts here: one Int16 read as Int32 among the plant records would move
    // everything behind it and leave bytes over or run past the end.
    EXPECT_EQ(left, 0u);
    ASSERT_EQ(option->AnzahlPP(), 1);
    EXPECT_EQ(option->GetPPObject(1), &plant);
    EXPECT_EQ(option->GetPPCount(1), 3);
    EXPECT_DOUBLE_EQ(option->GetPPHours(1), c.RealHours ? 4500.5 : 4500);
    EXPECT_NE(option->GetPPDefinition(c.Plants), nullptr);
    // A record with the full 250 plants has no slot behind the last one, so the null check applies
    // only to shorter tables.
    if (c.Plants < nPP) {
      EXPECT_EQ(option->GetPPDefinition(c.Plants + 1), nullptr);
    }
    EXPECT_EQ(option->AnzahlTD(), c.Transport ? 1 : 0);
    if (c.Transport) {
      EXPECT_DOUBLE_EQ(option->GetTDLength(1), 12);
      EXPECT_DOUBLE_EQ(option->GetTDShare(1), 0.5);
      EXPECT_EQ(option->GetTDCount(1), 1);  // derived: 0.5 × 100 MW on a line of 100 MW
    }
    EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWEl), 150);
  }
}

TEST(EMScenarioOption, ReplacingAProcessRepointsPlantsLinesAndGrids) {
  TEMEnv env;
  TEUmwandlung& old = env.Plant("Alt", 10, env.Power);
  TEUmwandlung& other = env.Plant("Anders", 10, env.Power);
  TEUmwandlung& replacement = env.Plant("Neu", 20, env.Power);
  auto option = TEMEnv::Option();
  option->InsertPP(1, &old);
  option->InsertPP(2, &other);
  option->InsertPP(3, &old);
  option->SetGridEl(&old);
  EXPECT_TRUE(option->HasLinkTo(&old));
  EXPECT_FALSE(option->HasLinkTo(&replacement));
  // The return value counts re-pointed links: slots 1 and 3 and the electric grid. The plant in
  // slot 2 is left alone.
  EXPECT_EQ(option->Change(&old, &replacement), 3);
  EXPECT_EQ(option->GetPPObject(1), &replacement);
  EXPECT_EQ(option->GetPPObject(2), &other);
  EXPECT_EQ(option->GetPPObject(3), &replacement);
  EXPECT_EQ(option->GridEl(), &replacement);
  EXPECT_FALSE(option->HasLinkTo(&old));
  // 20 + 10 + 20 = 50 MW, so Change recomputes the balance itself. Without that the option would
  // still report the 30 MW of the old plants.
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWEl), 50);  // the balance follows
  // A plant alone re-pointed: the balance follows too.
  EXPECT_EQ(option->Change(&other, &old), 1);
  // The sum stays at 50 because both plants have 10 MW. The next exchange makes a difference: 3 ×
  // 10 = 30 MW.
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWEl), 50);
  EXPECT_EQ(option->Change(&replacement, &other), 3);
  EXPECT_DOUBLE_EQ(option->GetGeneration(dtMWEl), 30);
}

// ---- Reports ------------------------------------------------------------------------------------

TEST(EMScenarioReports, DescriptionNamesTheFalseFlags) {
  TEMEnv env;
  TEUmwandlung& heat = env.Plant("Heizwerk", 10, env.Heat);
  auto option = TEMEnv::Option();
  option->SetDomName("Winter");
  option->InsertPP(1, &heat);
  option->SetPPHours(1, 1000);  // 36 TJ of heat
  option->SetDemand(dtMWTh, 10);
  // The power of 10 MW is met exactly, while 10 × 1000 × 0.0036 = 36 TJ fall short of 40. The
  // report must therefore name the thermal work and keep silent about the thermal power.
  option->SetDemand(dtTJTh, 40);
  TStringHtml full;
  option->EnumProperties(false, full, false, false, false, 0);
  EXPECT_NE(full.Text.find("Bedarf und Versorgung sind nicht ausgeglichen."), std::string::npos);
  EXPECT_NE(full.Text.find("Es gibt ein Bilanzierungsproblem bei thermische Arbeit"), std::string::npos);
  EXPECT_EQ(full.Text.find("bei thermische Leistung"), std::string::npos);
  EXPECT_NE(full.Text.find("Erzeugungssysteme"), std::string::npos);

  TStringHtml compact;
  // Without thermal demand the thermal line has to disappear, although the heat plant is still
  // linked and goes on generating.
  option->SetDemand(dtMWTh, 0);
  option->SetDemand(dtTJTh, 0);
  option->SetDemand(dtMWEl, 5);
  option->EnumProperties(false, compact, false, false, false, 8);
  // The search covers the whole text, names included, so the option and its plant must not have
  // these two letters in their names.
  EXPECT_EQ(compact.Text.find("th"), std::string::npos);  // only the electric line
  EXPECT_NE(compact.Text.find("Winter"), std::string::npos);
}

}  // namespace
}  // namespace lirvo
