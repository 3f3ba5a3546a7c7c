// The residual handler: its fixed output, a record that names an output
// product, the input it refuses, the residue it takes from its producers and
// the main-input rows of its page.
#include "processes/residual_handler.h"

#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/html_writer.h"
#include "html_table_rows.h"
#include "processes/conversion_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace lirvo {
namespace {

using conversiontest::LoadAt;
using conversiontest::StoredRecord;
using conversiontest::TConvEnv;

class THandlerEnv : public TConvEnv {
 public:
  THandlerEnv() { RegisterResidualHandlerClasses(); }
};

TEST(ResidualHandler, AnswersTheTreatedResidueAsItsOutput) {
  THandlerEnv env;
  env.Material("Kies");  // a material a product conversion would take as its output
  auto& dump = env.AddKind<TResidualHandler>("Deponie");
  EXPECT_EQ(dump.GetErzeugnis(), nullptr) << "a new handler gets no output product";
  EXPECT_EQ(dump.ErzeugnisLink(), nullptr);
  EXPECT_TRUE(dump.HasOutputProduct());
  EXPECT_EQ(dump.GetErzeugnisGUID(), StringToGUID("{5504F8B9-1F14-4A0A-82D1-1B60EF05ACD7}"));
  EXPECT_EQ(dump.ErzeugnisName(), "behandelter Reststoff");
  EXPECT_EQ(dump.GetClassCode(), "A14");
  EXPECT_EQ(dump.ExcelTemplate(), "process_residualhandler_%s");
  EXPECT_EQ(dump.RegID(), 21198);
  EXPECT_EQ(&dump.ErzeugnisEinheit(), &UnitMass());
  const TCheckFlags flags = dump.Check();
  EXPECT_FALSE(HasFlag(flags, TCheckFlag::FaultyOutput)) << flags;
  EXPECT_FALSE(HasFlag(flags, TCheckFlag::InputDiffersFromSupplier)) << flags;
}

TEST(ResidualHandler, ARecordThatNamesAnOutputProductLoadsWithout) {
  THandlerEnv env;
  TProdukt& gravel = env.Material("Kies");
  auto& dump = env.AddKind<TResidualHandler>("Deponie");
  dump.SetErzeugnis(&gravel);  // as an older program could have stored it
  ASSERT_EQ(dump.GetErzeugnis(), &gravel);
  const std::string named = StoredRecord(dump);

  bool consumed = false;
  auto loaded = LoadAt<TResidualHandler>(named, 243, &consumed);
  EXPECT_TRUE(consumed);
  EXPECT_EQ(loaded->GetErzeugnis(), nullptr);
  EXPECT_EQ(loaded->ErzeugnisLink(), nullptr);
  EXPECT_EQ(loaded->GetErzeugnisGUID(), TreatedResidueGUID());

  // Written again it is the record of a handler that never had one.
  dump.SetErzeugnis(nullptr);
  const std::string bytes = StoredRecord(*loaded);
  EXPECT_EQ(bytes, StoredRecord(dump));
  EXPECT_EQ(StoredRecord(*LoadAt<TResidualHandler>(bytes, 243)), bytes);
}

TEST(ResidualHandler, TakesNoInputProductAndPaysNothingForItsInput) {
  THandlerEnv env;
  auto& dump = env.AddKind<TResidualHandler>("Deponie");
  dump.SetUseInputCost(false);
  dump.SetInputCost(12);
  const std::string before = StoredRecord(dump);
  dump.SetInputProduct(&env.Material("Schlacke"));
  EXPECT_EQ(dump.GetInputProduct(), nullptr);
  EXPECT_EQ(dump.RawProductLink(), nullptr);
  EXPECT_EQ(StoredRecord(dump), before) << "the handler is unchanged";
  EXPECT_EQ(dump.GetInputCost(), 0) << "residue is not bought";
}

TEST(ResidualHandler, TreatsTheResidueOfItsProducersAndPassesOnItsOwnNeeds) {
  THandlerEnv env;
  auto& steel = env.Add("Stahlwerk", &env.Material("Stahl"));
  auto& dump = env.AddKind<TResidualHandler>("Deponie");
  auto& grid = env.Add("Netz", &env.Electricity());
  steel.SetEF(36, 0.2);  // kg of residue per kg of steel
  steel.GetResidualLink(36).SetLinkObject(&dump);
  dump.SetEta(0.5);  // a treatment efficiency does not change what it takes in
  dump.SetAESource(1, &grid);
  dump.SetAEVerbrauch(1, 1e-6);  // TJ per kg treated

  env.Calculate(1, steel, 1000);
  EXPECT_DOUBLE_EQ(dump.GetUmsatz(1), 200);
  EXPECT_DOUBLE_EQ(grid.GetUmsatz(1), 2e-4);
}

TEST(ResidualHandler, ItsPageNamesTheUntreatedResidueAsMainInput) {
  THandlerEnv env;
  auto& dump = env.AddKind<TResidualHandler>("Deponie");
  TQ6HtmlMemoryWriter writer;
  dump.EnumProperties(true, writer, false, false, false, 0);
  const std::string page = writer.GetText();
  const auto rows = test::Rows(page);
  EXPECT_TRUE(rows.count("Hauptinput")) << page;
  EXPECT_TRUE(rows.count("unbehandelter Reststoff")) << page;
  EXPECT_LT(page.find("Hauptinput"), page.find("unbehandelter Reststoff"));
}

}  // namespace
}  // namespace lirvo
