// The Kastel export: the bundled project written into a fresh Kastel
// database (SQLite file and PostgreSQL) with its tables made by our schema
// script; row counts per table, the link rows of a conversion and a vehicle
// checked by hand, the date rule on a second export, "replace same date",
// a cancelled export and the single-process export.
#include "database_test_support.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/links.h"
#include "core/utilities.h"
#include "exchange/database/kastel_export.h"
#include "processes/energy_conversion.h"
#include "processes/filter.h"
#include "processes/process_collection.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "project/project_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/locations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace lirvo {
namespace {

namespace fs = std::filesystem;

struct TTarget {
  const char* Name;
  bool Server;
};
const TTarget kTargets[] = {{"SQLite file", false}, {"PostgreSQL", true}};

/// A progress window whose Cancel is pressed after `items` items.
class TCancelAfter final : public IProgress {
 public:
  explicit TCancelAfter(int items) : FLeft(items) {}
  void SetMessage(const std::string&, bool) override {}
  void SetMaxCounter(int) override {}
  void SetItem(int) override { --FLeft; }
  void IncCounter() override {}
  void IncPosition() override {}
  void ResetPosition() override {}
  bool Cancelled() const override { return FLeft <= 0; }

 private:
  int FLeft;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A number read back as text: the SQLite reader's text of a real keeps 15
/// significant digits, so the value is compared to that precision.
void ExpectNumber(const std::string& text, double expected) {
  EXPECT_NEAR(std::stod(text), expected, 1e-13 * std::abs(expected)) << text;
}

class KastelExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    modeltest::Headless().Clear();
  }

  /// A fresh Kastel database of the target's kind with the tables the export expects.
  std::optional<TSelConnection> NewKastel(const TTarget& target, const std::string& name) {
    TSelConnection choice;
    if (target.Server) {
      if (!dbtest::ServerConnection("postgres")) return std::nullopt;
      choice = dbtest::FreshServerDatabase("kastel_" + name);
    } else {
      choice.KindConnection = TKindConnection::ckAccess;
      choice.FileName = (Env.Dir / (name + ".sqlite")).string();
    }
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, false);
    const std::string script =
        ReadText(fs::path(LIRVO_TEST_DATA_DIR) /
                 (target.Server ? "kastel_schema_postgresql.sql" : "kastel_schema_sqlite.sql"));
    std::string statement;
    // One statement per ';', after the comment lines that open the script.
    for (std::istringstream lines(script); std::getline(lines, statement, ';');)
      if (const std::size_t create = statement.find("CREATE"); create != std::string::npos)
        db->Execute(statement.substr(create));
    return choice;
  }

  std::vector<std::vector<std::string>> Rows(const TSelConnection& choice, const std::string& sql) {
    return choice.IsSQL() ? dbtest::ServerRows(choice, sql) : dbtest::SqliteRows(choice.FileName, sql);
  }
  long long Count(const TSelConnection& choice, const std::string& table) {
    return std::stoll(Rows(choice, "SELECT COUNT(*) FROM \"" + table + "\"").at(0).at(0));
  }
  TExportResult Export(const TSelConnection& choice, const TKastelOptions& options, IProgress* progress = nullptr) {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    return ExportProjectToKastel(CurrentProject(), *db, options, Clock, progress);
  }
  /// Source, destination, product, factor, unit and exchange code of the
  /// link rows of `process` with code `exchange`.
  std::vector<std::vector<std::string>> Links(const TSelConnection& choice, const TProzess& process,
                                              int exchange) {
    const std::string key = KastelKey(process.GetGUID());
    return Rows(choice, "SELECT \"iProcessSource\", \"iProcessDestination\", \"iProduct\", \"Factor\", \"Unit\" "
                        "FROM \"ProcessLinks\" WHERE \"iExchange\" = " + std::to_string(exchange) +
                            " AND (\"iProcessDestination\" = '" + key + "' OR \"iProcessSource\" = '" + key +
                            "') ORDER BY \"iProcessSource\"");
  }

  projtest::TProjectEnv Env;
  TFixedClock Clock{EncodeDate(2040, 1, 1)};
};

/// The rows the project should give in each table.
struct TExpected {
  long long Processes = 0;
  long long Products = 0;
  long long References = 0;
  long long Locations = 0;
  long long RefLinks = 0;
};

TExpected ExpectedRows() {
  TExpected e;
  const TProcessCollection& processes = *CurrentProject().Processes();
  for (int i = 0; i < processes.Count(); ++i) {
    const TProzess* p = processes.Process(i);
    if (dynamic_cast<const TFilter*>(p)) continue;
    ++e.Processes;
    std::vector<TGUID> seen;
    for (int r = 0; r < p->CountReference(); ++r)
      if (const TReferenceLink* link = p->ReferenceLink(r);
          link && std::find(seen.begin(), seen.end(), link->StoredGUID()) == seen.end())
        seen.push_back(link->StoredGUID());
    e.RefLinks += static_cast<long long>(seen.size());
  }
  const TLirvoCollection& products = *CurrentProject().Collection(TCollectionSlot::Products);
  for (int i = 0; i < products.Count(); ++i)
    e.Products += dynamic_cast<const TRessource*>(products.Object(i)) ? 2 : 1;
  e.Products += 15;  // the fixed internal products
  e.References = CurrentProject().Collection(TCollectionSlot::References)->Count();
  CurrentProject().LocationTree()->ForEachBelow([&](const TQ6HierachicObject&) { ++e.Locations; });
  return e;
}

TEST(KastelRules, KeysAndTheDateRule) {
  TGUID guid{};
  guid.D1 = 0xabcdef01;
  EXPECT_EQ(KastelKey(guid), "{ABCDEF01-0000-0000-0000-000000000000}");
  const double second = 1.0 / 86400;
  struct TCase {
    double Object, Row;
    bool Replace, Outdated;
  } const cases[] = {{10 + 3 * second, 10, false, true},
                     {10 + 1 * second, 10, false, false},
                     {10, 10, false, false},
                     {10, 10, true, true},
                     {9, 10, true, true}};
  for (const TCase& c : cases) EXPECT_EQ(KastelRowOutdated(c.Object, c.Row, c.Replace), c.Outdated);
}

TEST_F(KastelExport, TheBundledProjectFillsEveryTableAndTheRulesHold) {
  const TExpected expected = ExpectedRows();
  // The bundled project carries nothing by transport: the conversion checked
  // below gets its main input brought 250 km by the first transport.
  const TProcessCollection& processes = *CurrentProject().Processes();
  TEUmwandlung* conversion = nullptr;
  TProzess* carrier = nullptr;
  for (int i = 0; i < processes.Count(); ++i) {
    auto* c = dynamic_cast<TEUmwandlung*>(processes.Process(i));
    if (!conversion && c && !dynamic_cast<const TFilter*>(c) && c->GetInputProcess()) conversion = c;
    if (!carrier && dynamic_cast<TTransport*>(processes.Process(i))) carrier = processes.Process(i);
  }
  ASSERT_NE(conversion, nullptr);
  ASSERT_NE(carrier, nullptr);
  conversion->SetInputTransportSystem(carrier);
  conversion->SetInputTransportLength(250);
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "bundled");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    const TExportResult first = Export(*choice, {});
    ASSERT_TRUE(first.Committed) << first.Failure;
    EXPECT_EQ(Count(*choice, "Z_Languages"), static_cast<long long>(SystemLocales().size()));
    EXPECT_EQ(Count(*choice, "Process"), expected.Processes);
    EXPECT_EQ(Count(*choice, "Product"), expected.Products);
    EXPECT_EQ(Count(*choice, "Reference"), expected.References);
    EXPECT_EQ(Count(*choice, "Y_Location"), expected.Locations);
    EXPECT_EQ(Count(*choice, "RefLinkProcess"), expected.RefLinks);
    EXPECT_EQ(Count(*choice, "ProcessLinks"), first.WrittenTo("ProcessLinks"));
    EXPECT_EQ(first.WrittenTo("Process"), expected.Processes);

    // No flue-gas treatment has a row, and keys are braced upper-case GUID texts.
    for (int i = 0; i < processes.Count(); ++i) {
      const TProzess* p = processes.Process(i);
      if (!dynamic_cast<const TFilter*>(p)) continue;
      EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"Process\" WHERE \"ProcessId\" = '" + KastelKey(p->GetGUID()) +
                                  "'")[0][0],
                "0");
    }
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"Process\" WHERE \"ProcessId\" <> UPPER(\"ProcessId\") OR "
                            "\"ProcessId\" NOT LIKE '{%}'")[0][0],
              "0");

    // A conversion's links by hand: its main input per output unit from the
    // supplier, the transport of that input, its output.
    const std::string self = KastelKey(conversion->GetGUID());
    const TTransportLink& input = *conversion->InputLink();
    const double perUnit = conversion->InputPerOutput() * input.Value();
    auto inputs = Links(*choice, *conversion, 1);
    const std::string supplier = KastelKey(conversion->GetInputProcess()->GetGUID());
    const auto row = std::find_if(inputs.begin(), inputs.end(), [&](const auto& r) { return r[0] == supplier; });
    ASSERT_NE(row, inputs.end());
    EXPECT_EQ((*row)[1], self);
    ExpectNumber((*row)[3], perUnit);
    EXPECT_EQ((*row)[4], conversion->GetInputProcess()->ErzeugnisEinheit().Name());
    const auto transports = Links(*choice, *conversion, 8);
    ASSERT_EQ(transports.size(), 1u);
    EXPECT_EQ(transports[0][0], KastelKey(conversion->GetInputTransportSystem()->GetGUID()));
    const double weight = conversion->GetInputProduct()->AsLinkedProduct()->GetSpecWeight();
    ExpectNumber(transports[0][3], weight * perUnit * 0.001 * conversion->GetInputTransportLength());
    const auto outputs = Links(*choice, *conversion, 6);
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0][0], self);
    EXPECT_EQ(outputs[0][1], KastelKey(TGUID{}));
    EXPECT_EQ(outputs[0][2], KastelKey(conversion->GetErzeugnisGUID()));
    EXPECT_EQ(std::stod(outputs[0][3]), 1.0);

    // A vehicle's fuel per vehicle km from its supplier.
    const TVerkehrsmittel* vehicle = nullptr;
    for (int i = 0; i < processes.Count() && !vehicle; ++i) {
      const auto* v = dynamic_cast<const TVerkehrsmittel*>(processes.Process(i));
      if (v && v->FuelInUse(1) && v->GetFuelSource(1)) vehicle = v;
    }
    ASSERT_NE(vehicle, nullptr);
    const double fuel = vehicle->GetSpezVerbrauch(0, 1) * 1e-6 * vehicle->GetFuelShare(1) * vehicle->InputLink()->Value();
    inputs = Links(*choice, *vehicle, 1);
    const std::string fuelSupplier = KastelKey(vehicle->GetFuelSource(1)->GetGUID());
    const auto fuelRow =
        std::find_if(inputs.begin(), inputs.end(), [&](const auto& r) { return r[0] == fuelSupplier; });
    ASSERT_NE(fuelRow, inputs.end());
    ExpectNumber((*fuelRow)[3], fuel);
    ASSERT_EQ(Links(*choice, *vehicle, 6).size(), 1u);

    // A second export without changes rewrites nothing but the languages
    // and the fixed internal products; every row stays.
    const long long links = Count(*choice, "ProcessLinks");
    const TExportResult second = Export(*choice, {});
    ASSERT_TRUE(second.Committed) << second.Failure;
    EXPECT_EQ(second.WrittenTo("Process"), 0);
    EXPECT_EQ(second.WrittenTo("ProcessLinks"), 0);
    EXPECT_EQ(second.WrittenTo("Reference"), 0);
    EXPECT_EQ(second.WrittenTo("Y_Location"), 0);
    EXPECT_EQ(second.WrittenTo("Product"), 15);
    EXPECT_EQ(Count(*choice, "ProcessLinks"), links);

    // "Replace same date" rewrites every row, and the counts stay.
    TKastelOptions replace;
    replace.ReplaceSameDate = true;
    const TExportResult third = Export(*choice, replace);
    ASSERT_TRUE(third.Committed) << third.Failure;
    EXPECT_EQ(third.WrittenTo("Process"), expected.Processes);
    EXPECT_EQ(third.WrittenTo("Product"), expected.Products);
    EXPECT_EQ(third.WrittenTo("Y_Location"), expected.Locations);
    EXPECT_EQ(third.WrittenTo("ProcessLinks"), links);
    EXPECT_EQ(Count(*choice, "ProcessLinks"), links);
    EXPECT_EQ(Count(*choice, "Process"), expected.Processes);

    // Cancel half-way leaves the database as it was.
    const long long products = Count(*choice, "Product");
    Rows(*choice, "DELETE FROM \"Process\"");
    TCancelAfter cancel(40);
    const TExportResult cancelled = Export(*choice, replace, &cancel);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Committed);
    EXPECT_EQ(Count(*choice, "Process"), 0);
    EXPECT_EQ(Count(*choice, "Product"), products);
  }
}

TEST_F(KastelExport, ASingleProcessWritesItsRowLinksAndReferencesOnly) {
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "single");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    const TProcessCollection& processes = *CurrentProject().Processes();
    TProzess* process = nullptr;
    for (int i = 0; i < processes.Count() && !process; ++i)
      if (auto* c = dynamic_cast<TEUmwandlung*>(processes.Process(i)); c && c->CountReference() > 0) process = c;
    ASSERT_NE(process, nullptr);
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, true);
    for (int round = 0; round < 2; ++round) {
      const TExportResult result = ExportProcessToKastel(*process, *db, {}, Clock);
      ASSERT_TRUE(result.Committed) << result.Failure;
      // Always replaced, never doubled.
      EXPECT_EQ(result.WrittenTo("Process"), 1);
      EXPECT_EQ(Count(*choice, "Process"), 1);
      EXPECT_GT(Count(*choice, "ProcessLinks"), 0);
      EXPECT_EQ(Count(*choice, "ProcessLinks"), result.WrittenTo("ProcessLinks"));
      EXPECT_GT(Count(*choice, "RefLinkProcess"), 0);
      for (const char* table : {"Z_Languages", "Product", "Reference", "ProcessAttributes"})
        EXPECT_EQ(Count(*choice, table), 0) << table;
      EXPECT_FALSE(db->TableExists("Y_Location"));
    }
    for (int i = 0; i < processes.Count(); ++i)
      if (auto* filter = dynamic_cast<TFilter*>(processes.Process(i))) {
        EXPECT_THROW((void)ExportProcessToKastel(*filter, *db, {}, Clock), EQ6Error);
        break;
      }
  }
}

}  // namespace
}  // namespace lirvo
