// The flue-gas treatment process: removal efficiencies by emission index,
// the sorbent check, the yearly amount, and its records of every layout
// written, read and written again.
#include "processes/filter.h"

#include "conversion_test_support.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/errors.h"
#include "core/html_escape.h"
#include "core/html_writer.h"
#include "core/unit_table.h"
#include "html_table_rows.h"
#include "refdata/balance_products.h"
#include "refdata/locations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace lirvo {
namespace {

using conversiontest::LoadAt;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;

// Exercises the treatment stage from four sides: efficiencies by index, the sorbent check, the
// cost rows of its HTML page and its stored record. Each test builds its own environment, adds
// stages to it and works on them through setters and getters. The record tests turn a stage into
// bytes, load those bytes at a given version and store the result again. For older layouts a
// helper writes the bytes by hand, and the version passed to it must also be the one the bytes are
// loaded with.
class TFilterEnv : public TConvEnv {
 public:
  // The base environment is complete before this body runs, and the classes are registered before
  // a test can add a stage.
  TFilterEnv() { RegisterCombustionClasses(); }
};

// Casting the pointer gives null for another exception type instead of throwing, so a caught
// exception can be tested for its type and still be asked for its message.
bool IsInternal(const std::exception& e) { return dynamic_cast<const EQ6InternalError*>(&e) != nullptr; }

TEST(Filter, RemovalEfficienciesByEmissionIndex) {
  TFilterEnv env;
  auto& stage = env.AddKind<TFilter>("Entstauber");
  stage.SetFilterAF(1, 0.95);
  stage.SetFilterAF(5, 0.99);
  stage.SetFilterAF(12, 0.1);
  stage.SetFilterAF(34, 0.3);
  // Index 2 was not set and must read 0, while 10 and 11 must give the 0.99 entered under 5.
  struct TRow {
    int Index;
    double Expected;
  };
  // Dust stands for fly ash and other dust; 0, -1 and -2 are no pollutants.
  for (const TRow& row : std::vector<TRow>{
           {1, 0.95}, {2, 0}, {5, 0.99}, {10, 0.99}, {11, 0.99}, {12, 0.1}, {34, 0.3}, {0, 0}, {-1, 0}, {-2, 0}}) {
    SCOPED_TRACE(row.Index);
    EXPECT_EQ(stage.GetFilterAF(row.Index), row.Expected);
  }
  // Written through 11 and read through 5 and 10: the 0.99 entered under 5 must be replaced for
  // all three.
  stage.SetFilterAF(11, 0.5);
  EXPECT_EQ(stage.GetFilterAF(5), 0.5) << "other dust shares the dust value";
  EXPECT_EQ(stage.GetFilterAF(10), 0.5);

  // -3 and 35 lie directly outside the readable range of -2 to 34, so a bound shifted by one shows
  // here.
  for (int index : {-3, 35, 45, -4}) {
    SCOPED_TRACE(index);
    try {
      stage.GetFilterAF(index);
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_TRUE(IsInternal(e));
      EXPECT_NE(std::string(e.what()).find("TFilter.GetFilterAF"), std::string::npos) << e.what();
    }
  }
  // Reading is more lenient than writing: 0 and -1 read as 0 above, but setting them is an error.
  for (int index : {0, -1, 35}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(stage.SetFilterAF(index, 1), EQ6InternalError);
  }
  EXPECT_THROW(stage.SetInputProduct(nullptr), EQ6InternalError) << "no input product of its own";
}

TEST(Filter, CapacityRangeGivesTheYearlyAmountAndTheRemainderWeighsOneTenth) {
  TFilterEnv env;
  auto& stage = env.AddKind<TFilter>("Entschwefelung");
  stage.SetCapacityFrom(10);
  stage.SetCapacityTo(30);
  EXPECT_DOUBLE_EQ(stage.JahresMenge(5000), 100000);  // (10 + 30) / 2 × 5000
  EXPECT_EQ(stage.GetWeightFactor(), 0.1);
  EXPECT_TRUE(stage.HasOutputProduct());
  EXPECT_FALSE(stage.HasDirectEmissions());
  // Compares addresses: the stage must hand out the shared volume unit itself, not an equal one.
  EXPECT_EQ(&stage.ErzeugnisEinheit(), &UnitVolume());
  EXPECT_EQ(stage.ErzeugnisName(), "gereinigtes Abgas");
}

TEST(Filter, CheckAsksForASorbentOfKnownMolarityWhenAStoichiometryIsGiven) {
  TFilterEnv env;
  auto& lime = dynamic_cast<TMaterial&>(env.Material("Kalkstein"));
  lime.SetMol(20);
  auto& inert = dynamic_cast<TMaterial&>(env.Material("Sand"));
  auto& quarry = env.Add("Steinbruch", &lime);
  auto& pit = env.Add("Sandgrube", &inert);
  // Electricity serves as a product that is not a material and so has no molarity to check.
  auto& grid = env.Add("Netz", &env.Electricity());
  const double nan = std::numeric_limits<double>::quiet_NaN();

  struct TRow {
    const char* Case;
    double Stoechiometry;
    TProzess* Source;
    bool WrongSorbent;
    bool WrongStoichiometry;
  };
  // The two flags exclude each other in this table. A stoichiometry of 2 or NaN calls for a
  // sorbent and can only raise WrongSorbent; a stoichiometry of 0 with a sorbent raises
  // WrongStoichiometry.
  for (const TRow& row : std::vector<TRow>{
           {"no sorbent needed", 0, nullptr, false, false},
           {"stoichiometry without sorbent", 2, nullptr, true, false},
           {"stoichiometry that is no number", nan, nullptr, true, false},
           {"sorbent of molarity 0", 2, &pit, true, false},
           {"sorbent that is no material", 2, &grid, true, false},
           {"sound sorbent", 2, &quarry, false, false},
           {"sorbent without stoichiometry", 0, &quarry, false, true},
       }) {
    SCOPED_TRACE(row.Case);
    // A new stage for each row keeps the source and stoichiometry of the previous row out of the
    // check.
    auto& stage = env.AddKind<TFilter>(row.Case);
    stage.SetStoechiometry(row.Stoechiometry);
    stage.SetSorbensSource(row.Source);
    const TCheckFlags flags = stage.Check();
    EXPECT_EQ(HasFlag(flags, TCheckFlag::WrongSorbent), row.WrongSorbent);
    EXPECT_EQ(HasFlag(flags, TCheckFlag::WrongStoichiometry), row.WrongStoichiometry);
  }
  auto& stage = env.AddKind<TFilter>("Wäscher");
  // Only the supplying process is set; the sorbent follows from it as that process's product, here
  // the quarry's limestone.
  stage.SetSorbensSource(&quarry);
  EXPECT_EQ(stage.Sorbens(), &lime);
  EXPECT_EQ(stage.SorbensSource(), &quarry);
}

TEST(Filter, CostRowsShowTheEnteredCostPerMwPerYearAndPerTj) {
  TFilterEnv env;
  auto& stage = env.AddKind<TFilter>("Wäscher <Kalk> & Gips");
  // The two investment parts must appear as one row with their sum, 300 + 200 = 500.
  stage.SetInvest(0, 300);
  stage.SetInvest(1, 200);
  stage.SetFixKosten(12);
  stage.SetVarKosten(0.75);
  for (bool exported : {false, true}) {
    SCOPED_TRACE(exported);
    TQ6HtmlMemoryWriter writer;
    stage.EnumProperties(true, writer, false, exported, exported, 0);
    const auto rows = test::Rows(writer.GetText());
    const auto number = [](const std::string& text) { return test::CellNumber(text); };
    const std::string currency = UnitCurrency().Name();
    struct TRow {
      const char* Label;
      double Value;  // as entered
      double Shown;  // display factor
      std::string Unit;
    };
    // Expected figures are built from the current unit weights, not fixed numbers, so they hold
    // for whichever display units are active. Fixed cost is divided by power and year, giving 12 ×
    // currency / (power × year).
    const TRow table[] = {
        {"Investitionskosten", 500, UnitCurrency().w() / UnitPower().w(), currency + "/" + UnitPower().Name()},
        {"Fixe Kosten", 12, UnitCurrency().w() / (UnitPower().w() * UnitYear().w()),
         currency + "/(" + UnitPower().Name() + "*" + UnitYear().Name() + ")"},
        {"Variable Kosten", 0.75, UnitCurrency().w() / UnitEnergy().w(), currency + "/" + UnitEnergy().Name()},
    };
    for (const TRow& row : table) {
      // Asserting here and on the cell count stops the test before a missing row or cell is
      // accessed below.
      ASSERT_TRUE(rows.count(row.Label)) << row.Label;
      const auto& cells = rows.at(row.Label);
      ASSERT_EQ(cells.size(), 3u) << row.Label;
      EXPECT_NEAR(number(cells[1]), row.Value * row.Shown, 1e-9) << row.Label;
      EXPECT_EQ(cells[2], EncodeHtmlChars(row.Unit)) << row.Label;
    }
  }
}

TEST(FilterRecord, IsWrittenReadAndWrittenAgainByteForByte) {
  TFilterEnv env;
  auto& stage = env.AddKind<TFilter>("DeNOx");
  stage.SetSpecConsum(2e-9);
  stage.SetCapacityFrom(50);
  stage.SetCapacityTo(800);
  stage.SetStoechiometry(1.05);
  // 10 and 11 are left out of the two loops because they share the value of 5; setting 11 would
  // replace its 0.5.
  for (int ei = 1; ei <= 9; ++ei) stage.SetFilterAF(ei, ei / 10.0);
  for (int ei = 12; ei <= 34; ++ei) stage.SetFilterAF(ei, ei / 100.0);
  // Reading places every technology in the unknown country.
  stage.SetLocation(*LocationTree().FindOrCreateCountry(kUnknownCountryCode));
  const std::string bytes = StoredRecord(stage);
  bool consumed = false;
  auto copy = LoadAt<TFilter>(bytes, 243, &consumed);
  EXPECT_TRUE(consumed);
  // Comparing the bytes also covers stored fields that the getters below do not ask for.
  EXPECT_EQ(StoredRecord(*copy), bytes);
  EXPECT_EQ(copy->GetFilterAF(9), 0.9);
  EXPECT_EQ(copy->GetFilterAF(34), 0.34);
  EXPECT_EQ(copy->Stoechiometry(), 1.05);
  EXPECT_EQ(copy->GetLocation().CountryCode(), kUnknownCountryCode);
}

/// A treatment record of an old `version`: each value is what the later
/// layouts read back, so one table of expectations covers every layout.
std::string OldFilter(int version, TConvEnv& env) {
  TQ6MemoryBinaryWriter w;
  conversiontest::WriteOldConversionPart(w, version, env.NextGUID());
  // Values are told apart by position alone. After indices 1 to 6 this layout holds 13, 7, 14 and
  // 12, in that order.
  if (version <= 212)
    for (double d : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.13, 0.07, 0.14, 0.12}) w.WriteDouble(d);
  if (version > 184) {
    w.WriteDouble(3e-9);
    // Version 199 stores the capacity 20 as 20000, and the reader must bring it back to 20.
    const double unit = version < 200 ? 1000 : 1;  // kW before 200
    w.WriteDouble(20 * unit);
    w.WriteDouble(400 * unit);
  }
  // The values for 8 and 9 stand between the capacities and the stoichiometry here; from 213 on
  // they belong to the block of nine further down.
  if (version >= 200 && version <= 212) {
    w.WriteDouble(0.08);
    w.WriteDouble(0.09);
    for (int k = 0; k < 9; ++k) w.WriteDouble(7);  // no longer read
  }
  // Version 205 lacks this value and reads 0, while 211 reads 1.5.
  if (version >= 210) w.WriteDouble(1.5);
  if (version > 212)
    for (double d : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.07, 0.08, 0.09}) w.WriteDouble(d);
  // The 7s fill positions whose values are not kept. No expectation equals 7, so a reader that
  // skips one too few or too many gets a wrong efficiency. The block has 5 + 3 + 16 + 12 + 2 + 8 =
  // 46 values; above version 225 nothing is written for 12 to 34.
  if (version >= 213 && version <= 225) {
    for (int k = 0; k < 5; ++k) w.WriteDouble(7);
    for (double d : {0.12, 0.13, 0.14}) w.WriteDouble(d);
    for (int k = 0; k < 16; ++k) w.WriteDouble(7);
    for (int ei = 15; ei <= 26; ++ei) w.WriteDouble(ei / 100.0);
    for (int k = 0; k < 2; ++k) w.WriteDouble(7);
    for (int ei = 27; ei <= 34; ++ei) w.WriteDouble(ei / 100.0);
  }
  return w.Data();
}

TEST(FilterRecord, OlderLayoutsReadAtTheirVersionGates) {
  struct TRow {
    int Version;
    double SpecConsum, From, To, Stoechiometry;
    bool HasH2S;       // H2S and NH3 removal carried
    bool HasAllGases;  // the hydrofluorocarbons and the rest carried
  };
  // The versions lie around the gates: 183 has no capacities, 199 is the last in kW, 212 and 213
  // stand on either side of the rearranged efficiencies, and 225 is the last with the long block.
  for (const TRow& row : std::vector<TRow>{
           {183, 0, 0, 0, 0, false, false},
           {199, 3e-9, 20, 400, 0, false, false},
           {205, 3e-9, 20, 400, 0, true, false},
           {211, 3e-9, 20, 400, 1.5, true, false},
           {212, 3e-9, 20, 400, 1.5, true, false},
           {213, 3e-9, 20, 400, 1.5, true, true},
           {220, 3e-9, 20, 400, 1.5, true, true},
           {225, 3e-9, 20, 400, 1.5, true, true},
       }) {
    SCOPED_TRACE(row.Version);
    TFilterEnv env;
    bool consumed = false;
    auto stage = LoadAt<TFilter>(OldFilter(row.Version, env), row.Version, &consumed);
    EXPECT_TRUE(consumed) << "every byte of the record is read";
    EXPECT_EQ(stage->SpecConsum(), row.SpecConsum);
    // Capacities may pass through the factor 1000, so they are compared to within rounding; values
    // stored unscaled must match exactly.
    EXPECT_DOUBLE_EQ(stage->CapacityFrom(), row.From);
    EXPECT_DOUBLE_EQ(stage->CapacityTo(), row.To);
    EXPECT_EQ(stage->Stoechiometry(), row.Stoechiometry);
    // Dividing a whole number by 10.0 rounds to the same double as the decimal literal written
    // into the record, so exact comparison holds.
    for (int ei = 1; ei <= 6; ++ei) EXPECT_EQ(stage->GetFilterAF(ei), ei / 10.0) << ei;
    EXPECT_EQ(stage->GetFilterAF(7), 0.07);
    EXPECT_EQ(stage->GetFilterAF(12), 0.12);
    EXPECT_EQ(stage->GetFilterAF(13), 0.13);
    EXPECT_EQ(stage->GetFilterAF(14), 0.14);
    EXPECT_EQ(stage->GetFilterAF(8), row.HasH2S ? 0.08 : 0);
    EXPECT_EQ(stage->GetFilterAF(9), row.HasH2S ? 0.09 : 0);
    // 15 and 27 begin the two runs separated by filler and 34 ends the second, so a miscounted gap
    // shows at one of them.
    EXPECT_EQ(stage->GetFilterAF(15), row.HasAllGases ? 0.15 : 0);
    EXPECT_EQ(stage->GetFilterAF(27), row.HasAllGases ? 0.27 : 0);
    EXPECT_EQ(stage->GetFilterAF(34), row.HasAllGases ? 0.34 : 0);
    EXPECT_EQ(stage->GetLocation().CountryCode(), kUnknownCountryCode);
    // What was read is written in the newest layout and read back unchanged.
    const std::string bytes = StoredRecord(*stage);
    EXPECT_EQ(StoredRecord(*LoadAt<TFilter>(bytes, 243)), bytes);
  }
}

}  // namespace
}  // namespace lirvo
