// The Kastel export: the bundled project written into a fresh Kastel
// database (SQLite file and PostgreSQL) with its tables made by our schema
// script; row counts per table, the link rows of a conversion and a vehicle
// checked by hand, the date rule on a second export, "replace same date",
// a cancelled export and the single-process export; every process class's
// supplier rows against what the balance books, the chain from the
// electricity mix, a mixer's result rows and a vehicle's litres per 100 km.
#include "database_test_support.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/links.h"
#include "core/utilities.h"
#include "exchange/database/kastel_export.h"
#include "processes/energy_conversion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/services.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "processes/residual_handler.h"
#include "core/reference_years.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
#include "project/project_test_support.h"
#include "refdata/balance_products.h"
#include "refdata/locations.h"
#include "refdata/solid_liquid_fuels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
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

/// The fixed internal products: one per emission kind (the three aggregates
/// and 1..45), the services and cumulative sums, the contents of fuels.
constexpr long long kInternalProducts = 48 + 15 + 21;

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
  e.Products += kInternalProducts;
  e.References = CurrentProject().Collection(TCollectionSlot::References)->Count();
  // Every node of the tree, the world root and the regions included.
  CurrentProject().LocationTree()->ForEach([&](const TQ6HierachicObject&) { ++e.Locations; });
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
    const double perUnit = conversion->MainInputPerOutput() * input.Value();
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

    // A vehicle's fuel per tonne km from its supplier, by hand: the freight
    // train burns 250 MJ per km with 1000 t of load, 250e-6 TJ / 1000 t.
    const auto* vehicle =
        dynamic_cast<const TGueterVerkehr*>(processes.GetLirvoObjectByName("Diesel freight train"));
    ASSERT_NE(vehicle, nullptr);
    inputs = Links(*choice, *vehicle, 1);
    const std::string fuelSupplier = KastelKey(vehicle->GetFuelSource(1)->GetGUID());
    const auto fuelRow =
        std::find_if(inputs.begin(), inputs.end(), [&](const auto& r) { return r[0] == fuelSupplier; });
    ASSERT_NE(fuelRow, inputs.end());
    ExpectNumber((*fuelRow)[3], 2.5e-7);
    EXPECT_EQ((*fuelRow)[4], UnitEnergy().Name());
    ASSERT_EQ(Links(*choice, *vehicle, 6).size(), 1u);

    // The NACE code packed as the outside database reads it.
    EXPECT_EQ(Rows(*choice, "SELECT \"iNace\" FROM \"Process\" WHERE \"ProcessId\" = '" + self + "'").at(0).at(0),
              std::to_string(NaceCodeToInt(conversion->GetNaceCode())));

    // A co-product's amount is given in its own unit.
    for (int i = 0; i < processes.Count(); ++i) {
      const auto* real = dynamic_cast<const TRealProzess*>(processes.Process(i));
      if (!real || dynamic_cast<const TFilter*>(real) || real->CountCredit() == 0) continue;
      const auto* coProduct = dynamic_cast<const TProdukt*>(real->GetCreditProduct(0));
      if (!coProduct || real->GetCreditValue(0) == 0) continue;
      const auto credit = Rows(*choice, "SELECT \"Unit\", \"Factor\" FROM \"ProcessLinks\" WHERE \"iProcessSource\" = '" +
                                            KastelKey(real->GetGUID()) + "' AND \"iProduct\" = '" +
                                            KastelKey(coProduct->GetGUID()) + "' AND \"iExchange\" IN (1, 7)");
      ASSERT_EQ(credit.size(), 1u) << real->GetName();
      EXPECT_EQ(credit[0][0], coProduct->GetEinheit().Name());
      ExpectNumber(credit[0][1], real->GetCreditValue(0));
      break;
    }

    // A second export without changes rewrites nothing but the languages
    // and the fixed internal products; every row stays.
    const long long links = Count(*choice, "ProcessLinks");
    const TExportResult second = Export(*choice, {});
    ASSERT_TRUE(second.Committed) << second.Failure;
    EXPECT_EQ(second.WrittenTo("Process"), 0);
    EXPECT_EQ(second.WrittenTo("ProcessLinks"), 0);
    EXPECT_EQ(second.WrittenTo("Reference"), 0);
    EXPECT_EQ(second.WrittenTo("Y_Location"), 0);
    EXPECT_EQ(second.WrittenTo("Product"), kInternalProducts);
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

/// The chain's total of emission `ei` for one unit of `process`'s output,
/// worked out here from the turnovers of a fresh one-unit calculation.
double ChainTotal(TProzess& process, int ei) {
  ProjectProducts()->ClearCollection();
  CurrentProject().Processes()->ClearCollection();
  process.CalcStandardDemand(1.0, false);
  double sum = 0;
  CurrentProject().Processes()->ForEachProcess([&](TProzess& p) {
    const double factor = p.GetEF(static_cast<TEI_All>(ei));
    if (p.UmgesMenge() != 0 && !std::isnan(factor)) sum += p.UmgesMenge() * factor;
  });
  return sum;
}

double KevOfKind(TRessourceKind kind) {
  double sum = 0;
  const TProductCollection& products = *ProjectProducts();
  for (int i = 0; i < products.Count(); ++i)
    if (const auto* r = dynamic_cast<const TRessource*>(products.Object(i)); r && r->Kind() == kind)
      sum += r->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEV, 0, 1);
  return sum;
}

TEST_F(KastelExport, ResultsFactorsAndMaterialsCarryTheModelsValues) {
  const TProcessCollection& processes = *CurrentProject().Processes();
  TEUmwandlung* conversion = nullptr;
  TProzess* supplier = nullptr;
  for (int i = 0; i < processes.Count(); ++i) {
    auto* c = dynamic_cast<TEUmwandlung*>(processes.Process(i));
    if (!conversion && c && !dynamic_cast<const TFilter*>(c) && c->GetInputProcess()) conversion = c;
  }
  ASSERT_NE(conversion, nullptr);
  supplier = conversion->GetInputProcess();
  // A name a database must take as it is, and a construction material.
  const std::string name = "Kessel 'A' <B> & Öl";
  conversion->SetDomName(name);
  conversion->SetEngName(name);
  auto& steel = static_cast<TTransportLink&>(*conversion->Material().Add(std::make_unique<TTransportLink>()));
  steel.SetLinkObject(supplier);
  steel.SetValue(1000);
  const std::string self = KastelKey(conversion->GetGUID());
  // The first emission kind the conversion has its own factor for.
  int ei = 0;
  for (int i = 1; i <= 9 && !ei; ++i)
    if (const double f = conversion->GetEF(static_cast<TEI_All>(i)); !std::isnan(f) && f != 0) ei = i;
  ASSERT_NE(ei, 0);
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "results");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    const std::string columns =
        "SELECT \"iProcessSource\", \"iProcessDestination\", \"Factor\", \"Result\", \"iExchange\", "
        "\"iLinkKind\", CASE WHEN \"aggregated\" THEN 1 ELSE 0 END FROM \"ProcessLinks\" WHERE \"iProduct\" = '";
    auto link = [&](const TGUID& product, const std::string& process) {
      return Rows(*choice, columns + KastelKey(product) + "' AND (\"iProcessSource\" = '" + process +
                               "' OR \"iProcessDestination\" = '" + process + "')");
    };

    // Without results: the factor rows, not aggregated, without a result.
    TExportResult plain = Export(*choice, {});
    ASSERT_TRUE(plain.Committed) << plain.Failure;
    EXPECT_EQ(Rows(*choice, "SELECT \"Name\" FROM \"Process\" WHERE \"ProcessId\" = '" + self + "'").at(0).at(0),
              name);
    auto rows = link(EIToGUID(ei), self);
    ASSERT_EQ(rows.size(), 1u);
    ExpectNumber(rows[0][2], conversion->GetEF(static_cast<TEI_All>(ei)));
    EXPECT_EQ(rows[0][3], "");
    EXPECT_EQ(rows[0][4], "3");
    EXPECT_EQ(rows[0][6], "0");
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"ProcessLinks\" WHERE \"iExchange\" IN (2, 18)")[0][0], "0");
    // The material comes from its supplier, per unit of the plant's size, as a material input.
    const auto materials = Rows(*choice, "SELECT \"iProcessSource\", \"Factor\" FROM \"ProcessLinks\" WHERE "
                                         "\"iLinkKind\" = 1 AND \"iProcessDestination\" = '" + self + "'");
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0][0], KastelKey(supplier->GetGUID()));
    ExpectNumber(materials[0][1], 1000 * conversion->ScalingValue());

    // With results: the same row, aggregated, with the chain's total; the
    // cumulative and resource rows join in.
    TKastelOptions withResults;
    withResults.WithResults = true;
    withResults.ReplaceSameDate = true;
    const TExportResult full = Export(*choice, withResults);
    ASSERT_TRUE(full.Committed) << full.Failure;
    rows = link(EIToGUID(ei), self);
    ASSERT_EQ(rows.size(), 1u);
    ExpectNumber(rows[0][2], conversion->GetEF(static_cast<TEI_All>(ei)));
    ExpectNumber(rows[0][3], ChainTotal(*conversion, ei));
    EXPECT_EQ(rows[0][6], "1");
    // The CO2 equivalent is an aggregate, with its own exchange code.
    rows = link(EIToGUID(-1), self);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][4], "19");
    ExpectNumber(rows[0][3], ChainTotal(*conversion, -1));
    // Non-renewable cumulative energy consumption, from the environment (the
    // resources' turnovers are those of the one-unit calculation just run).
    const double kev = KevOfKind(TRessourceKind::trk_fos);
    ASSERT_NE(kev, 0);
    rows = link(StringToGUID("{D52283FE-1482-11D4-B41C-0080C88D3B6A}"), self);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], KastelKey(TGUID{}));
    EXPECT_EQ(rows[0][1], self);
    EXPECT_EQ(rows[0][4], "18");
    ExpectNumber(rows[0][3], kev);
    EXPECT_GT(std::stoll(Rows(*choice, "SELECT COUNT(*) FROM \"ProcessLinks\" WHERE \"iExchange\" = 2")[0][0]), 0);
    // Every product the result rows name has its row.
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"ProcessLinks\" l WHERE \"iExchange\" IN (2, 3, 4, 5, 18, 19) AND "
                            "NOT EXISTS (SELECT 1 FROM \"Product\" p WHERE p.\"ProductId\" = l.\"iProduct\")")[0][0],
              "0");
    // Every process's links were replaced, not added to: one output row each.
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"ProcessLinks\" WHERE \"iExchange\" = 6")[0][0],
              std::to_string(Count(*choice, "Process")));
    // A second export with results but without changes rewrites nothing.
    withResults.ReplaceSameDate = false;
    const TExportResult again = Export(*choice, withResults);
    ASSERT_TRUE(again.Committed) << again.Failure;
    EXPECT_EQ(again.WrittenTo("ProcessLinks"), 0);
  }
}

// A co-product's link row carries the amount the balance books per unit of
// output: the CHP's 180 TJ of electricity per 198 TJ of heat (0.909091, from
// its plant data), the refinery's entered 0.25 TJ of heavy fuel oil per TJ of
// diesel.
TEST_F(KastelExport, ACoProductsFactorIsTheAmountTheBalanceBooks) {
  struct TCase {
    const char* Process;
    double Factor;
  };
  const TCase cases[] = {{"Natural gas CHP unit", 180.0 / 198.0}, {"Refinery", 0.25}};
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "coproducts");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    const TExportResult result = Export(*choice, {});
    ASSERT_TRUE(result.Committed) << result.Failure;
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Process);
      const auto& process = projtest::Named<TRealProzess>(TCollectionSlot::Processes, c.Process);
      const auto rows = Rows(*choice, "SELECT \"Factor\" FROM \"ProcessLinks\" WHERE \"iProcessSource\" = '" +
                                          KastelKey(process.GetGUID()) + "' AND \"iProduct\" = '" +
                                          KastelKey(process.GetCreditProduct(0)->GetGUID()) + "'");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_NEAR(std::stod(rows[0][0]), c.Factor, 1e-9 * c.Factor);
    }
  }
}

TEST_F(KastelExport, NaceCodesAndAttributesHaveTheirRows) {
  const TProcessCollection& processes = *CurrentProject().Processes();
  TEUmwandlung* conversion = nullptr;
  for (int i = 0; i < processes.Count() && !conversion; ++i)
    if (auto* c = dynamic_cast<TEUmwandlung*>(processes.Process(i)); c && !dynamic_cast<const TFilter*>(c))
      conversion = c;
  ASSERT_NE(conversion, nullptr);
  // One row per id: a node whose id an earlier node has takes that row over.
  std::map<std::int32_t, const TQ6Nace*> ids;
  NaceTree().ForEach([&](const TQ6HierachicObject& node) {
    if (const auto* n = dynamic_cast<const TQ6Nace*>(&node)) ids[n->FullId()] = n;
  });
  const auto naceNodes = static_cast<long long>(ids.size());
  const TQ6Nace* division = nullptr;
  for (const auto& [id, node] : ids)
    if (!division && node->Level() == 1) division = node;
  ASSERT_NE(division, nullptr);
  const std::string self = KastelKey(conversion->GetGUID());
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "attributes");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    for (int round = 0; round < 2; ++round) {
      TKastelOptions options;
      options.ReplaceSameDate = true;
      const TExportResult result = Export(*choice, options);
      ASSERT_TRUE(result.Committed) << result.Failure;
      // Emptied first: every node once, the root included.
      EXPECT_EQ(Count(*choice, "Y_Nace"), naceNodes);
      EXPECT_EQ(Count(*choice, "ProcessAttributes"), result.WrittenTo("ProcessAttributes"));
    }
    const auto nace = Rows(*choice, "SELECT \"Name\", \"id1\", \"id3\", \"nlevel\" FROM \"Y_Nace\" WHERE \"id\" = " +
                                        std::to_string(division->FullId()));
    ASSERT_EQ(nace.size(), 1u);
    EXPECT_EQ(nace[0][0], division->GetName());
    EXPECT_EQ(nace[0][1], division->cl1());
    EXPECT_EQ(nace[0][2], division->GetCodeText());
    EXPECT_EQ(nace[0][3], "1");
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM \"Y_Nace\" WHERE \"id\" = 0")[0][0], "1");

    auto attribute = [&](const std::string& name) {
      return Rows(*choice, "SELECT \"Attribute\", \"Value\", \"Unit\" FROM \"ProcessAttributes\" WHERE \"iProcess\" = '" +
                               self + "' AND \"Name\" = '" + name + "'");
    };
    const auto year = attribute("Jahr");
    ASSERT_EQ(year.size(), 1u);
    EXPECT_EQ(year[0][0], TimeRefToStr(conversion->GetTimeRef()));
    EXPECT_EQ(year[0][1], "");
    const auto eta = attribute(Tr("Nutzungsgrad"));
    ASSERT_EQ(eta.size(), 1u);
    EXPECT_EQ(eta[0][0], "");
    EXPECT_NEAR(std::stod(eta[0][1]), conversion->GetNetEta() * UnitPercent().w(), 1e-8);
    EXPECT_EQ(eta[0][2], UnitPercent().Name());
  }
}

TEST_F(KastelExport, AFailingInternalProductIsShownAndTheExportGoesOn) {
  const TExpected expected = ExpectedRows();
  // The contents of fuels are the only internal rows without a date: the
  // database refuses them, after the emission kinds of the same block.
  const std::map<bool, std::vector<std::string>> refusal = {
      {false,
       {"CREATE TRIGGER refuse_contents BEFORE INSERT ON \"Product\" WHEN NEW.\"LastChange\" IS NULL "
        "BEGIN SELECT RAISE(ABORT, 'contents refused'); END"}},
      {true,
       {"CREATE FUNCTION refuse_contents() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'contents refused'; "
        "END $$ LANGUAGE plpgsql",
        "CREATE TRIGGER refuse_contents BEFORE INSERT ON \"Product\" FOR EACH ROW WHEN (NEW.\"LastChange\" IS "
        "NULL) EXECUTE FUNCTION refuse_contents()"}}};
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "internal");
    if (!choice) continue;
    {
      std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, true);
      for (const std::string& sql : refusal.at(target.Server)) db->Execute(sql);
    }
    modeltest::Headless().Clear();
    const TExportResult result = Export(*choice, {});
    ASSERT_TRUE(result.Committed) << result.Failure;
    const std::vector<std::string> shown = modeltest::Headless().Texts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind(Tr("Ignoriere schweren Ausnahmefehler") + "\r\nExport ", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("contents refused"), std::string::npos) << shown[0];
    // The whole block is left out, the products before it and the processes after it are in.
    EXPECT_EQ(Count(*choice, "Product"), expected.Products - kInternalProducts);
    EXPECT_EQ(result.WrittenTo("Product"), expected.Products - kInternalProducts);
    EXPECT_EQ(Count(*choice, "Process"), expected.Processes);
    EXPECT_EQ(Count(*choice, "RefLinkProcess"), expected.RefLinks);
  }
}

TEST_F(KastelExport, AResidualHandlerTakesItsResidueFromOutside) {
  const std::optional<TSelConnection> choice = NewKastel(kTargets[0], "handler");
  ASSERT_TRUE(choice);
  TLirvoObject& added = CurrentProject().Processes()->AddObject(std::make_unique<TResidualHandler>());
  auto& handler = dynamic_cast<TResidualHandler&>(added);
  handler.SetDomName("Deponie & Verbrennung <neu>");
  std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, true);
  const TExportResult result = ExportProcessToKastel(handler, *db, {}, Clock);
  ASSERT_TRUE(result.Committed) << result.Failure;
  const auto treated = Rows(*choice, "SELECT \"iProcessSource\", \"Factor\", \"Unit\" FROM \"ProcessLinks\" WHERE "
                                     "\"iExchange\" = 1 AND \"iProduct\" = '" + KastelKey(TreatedResidueGUID()) +
                                         "' AND \"iProcessDestination\" = '" + KastelKey(handler.GetGUID()) + "'");
  ASSERT_EQ(treated.size(), 1u);
  EXPECT_EQ(treated[0][0], KastelKey(TGUID{}));
  EXPECT_EQ(std::stod(treated[0][1]), 1.0);
  EXPECT_EQ(treated[0][2], UnitMass().Name());
  EXPECT_EQ(Links(*choice, handler, 6).size(), 0u);
  EXPECT_EQ(Rows(*choice, "SELECT \"iProduct\" FROM \"Process\"").at(0).at(0), KastelKey(TreatedResidueGUID()));
  (void)CurrentProject().Processes()->DeleteObject(&added);
}

/// A process of the current project by its name.
template <class T = TProzess>
T& Named(const std::string& name) {
  auto* object = CurrentProject().Processes()->GetLirvoObjectByName(name);
  auto* process = dynamic_cast<T*>(object);
  if (!process) throw std::runtime_error("no process " + name);
  return *process;
}

/// What process `p` demands of each of its suppliers per unit of its output,
/// as the balance books it: `p` computed alone for one unit, then its own
/// demand at every other process (NachfrageBei) over its turnover. A credit
/// the balance subtracts at the credited process is a row of its own in
/// Kastel and is added back here; flue-gas treatments have no rows.
std::map<std::string, double> BookedPerUnit(TProzess& p) {
  TProcessCollection& processes = *CurrentProject().Processes();
  ProjectProducts()->ClearCollection();
  processes.ClearCollection();
  p.CalcStandardDemand(1.0, false);
  // A vehicle counts vehicle km; its output is load × vehicle km.
  const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(&p);
  const double output = p.GetUmsatz(0) * (vehicle ? vehicle->GetBeladung() : 1.0);
  std::map<std::string, double> booked;
  for (int i = 0; i < processes.Count(); ++i) {
    TProzess* supplier = processes.Process(i);
    if (supplier == &p || dynamic_cast<const TFilter*>(supplier)) continue;
    double demand = p.NachfrageBei(supplier, 0);
    if (const auto* real = dynamic_cast<const TRealProzess*>(&p); real && real->GetAllocation() == TAllocation::allocCredit)
      for (int c = 0; c < real->CountCredit(); ++c)
        if (real->GetCreditProcess(c) == supplier) demand += real->GetCreditValue(c) * p.GetUmsatz(0);
    // A vehicle supplier is asked for the person or tonne km its rows name.
    if (demand != 0) booked[KastelKey(supplier->GetGUID())] = demand / output;
  }
  return booked;
}

// Every process class the bundled project holds, and the services, the
// residue handler and an energy mixer it lacks, written to Kastel: per
// process the supplier and transport rows carry per output unit what the
// balance books at each supplier, the emission factor rows are one per
// factor the process has, and there is one output row naming its product.
TEST_F(KastelExport, EveryProcessClassWritesTheRowsItsLinksGive) {
  TProcessCollection& processes = *CurrentProject().Processes();
  auto& train = Named<TGueterVerkehr>("Diesel freight train");
  auto& grid = Named<TImmatTransport>("Power grid");
  auto& steelWorks = Named("Integrated steel works");
  auto& cementWorks = Named("Cement works");
  auto& gasField = Named("Natural gas production");
  auto& oilField = Named("Crude oil production");
  // Auxiliary products on a vehicle (per 1000 vehicle km) and a transport (per unit).
  train.SetAPSource(1, &steelWorks);
  train.SetAPVerbrauch(1, 50);
  grid.SetAPSource(1, &cementWorks);
  grid.SetAPVerbrauch(1, 2);
  // The kinds the bundled project lacks.
  // The test's GUIDs count from where the bundled project's began: the new
  // processes get keys of their own.
  int added = 0;
  auto add = [&](std::unique_ptr<TProzess> process, const std::string& name) -> TProzess& {
    process->SetGUID(StringToGUID("{0A0A0A0A-0000-4000-8000-00000000000" + std::to_string(++added) + "}"));
    process->SetDomName(name);
    process->SetEngName(name);
    process->SetCategory(steelWorks.GetCategory());
    process->SetSource(steelWorks.GetSource());
    return dynamic_cast<TProzess&>(processes.AddObject(std::move(process)));
  };
  auto& money = dynamic_cast<TMoneyService&>(add(std::make_unique<TMoneyService>(), "Beratung 'Öl'"));
  money.SetAESource(1, &grid);
  money.SetAEVerbrauch(1, 2e-9);
  auto& service = dynamic_cast<TQ6Service&>(add(std::make_unique<TQ6Service>(), "Wartung"));
  service.SetAPSource(1, &cementWorks);
  service.SetAPVerbrauch(1, 0.5);
  auto& mixer = dynamic_cast<TEDispatcher&>(add(std::make_unique<TEDispatcher>(), "Öl und Gas"));
  mixer.SetProzentBezug(true);
  mixer.AddEingang(&gasField, nullptr, 0.3);
  mixer.AddEingang(&oilField, nullptr, 0.7);
  mixer.SetErzeugnis(gasField.GetErzeugnis());
  // The same shares as absolute values: 3 and 1 of a sum of 4.
  auto& absolute = dynamic_cast<TEDispatcher&>(add(std::make_unique<TEDispatcher>(), "Gas und Öl absolut"));
  absolute.SetProzentBezug(false);
  absolute.AddEingang(&gasField, nullptr, 3);
  absolute.AddEingang(&oilField, nullptr, 1);
  absolute.SetErzeugnis(gasField.GetErzeugnis());
  (void)add(std::make_unique<TResidualHandler>(), "Deponie");
  // A second fuel on the bulk carrier: half of its 200 000 km on gas at
  // 3000 MJ per km, half on diesel at 3600 MJ per km, for 70 000 t of load.
  auto& ship = Named<TGueterVerkehr>("Bulk carrier");
  ship.SetFuel(2, gasField.GetErzeugnis());
  ship.SetFuelSource(2, &gasField);
  ship.SetFahrLeistung(1, 2, 100000);
  ship.SetSpezVerbrauch(1, 2, 3000);

  // Hand-worked: the freight train burns 250 MJ per km for 1000 t of load:
  // 250e-6 TJ / 1000 t = 2.5e-7 TJ of diesel per t km; its 50 kg of steel per
  // 1000 km are 50 / 1000 / 1000 = 5e-5 kg per t km. The grid loses 5 %: it
  // takes 1.05 TJ of the mix per TJ delivered, and 2 kg of cement. The ship
  // burns per t km 0.5 × 3600e-6 TJ / 70 000 t of diesel and 0.5 × 3000e-6 TJ
  // / 70 000 t of gas; the absolute mixer takes 3 / 4 and 1 / 4.
  const std::string trainKey = KastelKey(train.GetGUID());
  const std::string refinery = KastelKey(Named("Refinery").GetGUID());
  struct THandWorked {
    const TProzess* Process;
    const TProzess* Supplier;
    double Factor;
  } const handWorked[] = {{&train, &Named("Refinery"), 2.5e-7},
                          {&train, &steelWorks, 5e-5},
                          {&grid, &Named("Electricity mix"), 1.05},
                          {&grid, &cementWorks, 2},
                          {&Named("Natural gas pipeline"), &gasField, 1.001},
                          {&mixer, &gasField, 0.3},
                          {&mixer, &oilField, 0.7},
                          {&ship, &Named("Refinery"), 0.5 * 3600e-6 / 70000},
                          {&ship, &gasField, 0.5 * 3000e-6 / 70000},
                          {&absolute, &gasField, 0.75},
                          {&absolute, &oilField, 0.25}};

  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "classes");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    const TExportResult result = Export(*choice, {});
    ASSERT_TRUE(result.Committed) << result.Failure;
    auto supplierRows = [&](const TProzess& p) {
      return Rows(*choice, "SELECT \"iProcessSource\", \"Factor\", \"iExchange\" FROM \"ProcessLinks\" WHERE "
                           "\"iExchange\" IN (1, 8) AND \"iProcessDestination\" = '" + KastelKey(p.GetGUID()) + "'");
    };
    for (const THandWorked& h : handWorked) {
      SCOPED_TRACE(h.Process->GetName() + " from " + h.Supplier->GetName());
      const auto rows = supplierRows(*h.Process);
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const auto& r) { return r[0] == KastelKey(h.Supplier->GetGUID()); });
      ASSERT_NE(row, rows.end());
      ExpectNumber((*row)[1], h.Factor);
      EXPECT_EQ((*row)[2], "1");
    }

    std::set<std::string> classes;
    for (int i = 0; i < processes.Count(); ++i) {
      TProzess& p = *processes.Process(i);
      if (dynamic_cast<const TFilter*>(&p)) continue;
      classes.insert(std::string(p.ClassName()));
      SCOPED_TRACE(std::string(p.ClassName()) + " " + p.GetName());
      const std::string self = KastelKey(p.GetGUID());
      // Suppliers and transports: what the balance books at each.
      std::map<std::string, double> written;
      for (const auto& row : supplierRows(p))
        if (row[0] != KastelKey(TGUID{})) written[row[0]] += std::stod(row[1]);
      const std::map<std::string, double> booked = BookedPerUnit(p);
      for (const auto& [supplier, factor] : booked) {
        if (!written.count(supplier)) {
          ADD_FAILURE() << "no row from " << supplier << " of " << factor;
          continue;
        }
        EXPECT_NEAR(written.at(supplier), factor, 1e-12 * std::abs(factor)) << supplier;
      }
      for (const auto& [supplier, factor] : written) EXPECT_TRUE(booked.count(supplier)) << "a row from " << supplier;

      // One emission row per factor the process has, with the kind's code.
      std::map<std::string, int> factors;
      if (dynamic_cast<const TRealProzess*>(&p))
        for (int ei = -3; ei <= 45; ++ei) {
          if (ei == 0 || ei == 10 || ei == 11) continue;
          const double f = p.GetEF(static_cast<TEI_All>(ei));
          if (!std::isnan(f) && f != 0) ++factors[std::to_string(EmissionExchangeCode(ei))];
        }
      std::map<std::string, int> emissionRows;
      for (const auto& row : Rows(*choice, "SELECT \"iExchange\" FROM \"ProcessLinks\" WHERE \"iProcessSource\" = '" +
                                               self + "' AND \"iExchange\" IN (3, 4, 5, 19)"))
        ++emissionRows[row[0]];
      EXPECT_EQ(emissionRows, factors);

      // A credit row per co-product given to a process.
      int credited = 0;
      if (const auto* real = dynamic_cast<const TRealProzess*>(&p))
        for (int c = 0; c < real->CountCredit(); ++c)
          credited += real->GetCreditProduct(c) && real->GetCreditProcess(c) && real->GetCreditValue(c) != 0;
      EXPECT_EQ(Links(*choice, p, 7).size(), static_cast<std::size_t>(credited));

      // The output: one row of the process's product, none for a residue handler.
      const auto outputs = Links(*choice, p, 6);
      const bool isService = dynamic_cast<const TQ6BasicService*>(&p) != nullptr;
      const std::string product = isService ? "{D52283E5-1482-11D4-B41C-0080C88D3B6A}" : KastelKey(p.GetErzeugnisGUID());
      if (dynamic_cast<const TResidualHandler*>(&p)) {
        EXPECT_TRUE(outputs.empty());
        continue;
      }
      ASSERT_EQ(outputs.size(), 1u);
      EXPECT_EQ(outputs[0][2], product);
      EXPECT_EQ(std::stod(outputs[0][3]), 1.0);
      EXPECT_EQ(Rows(*choice, "SELECT \"iProduct\" FROM \"Process\" WHERE \"ProcessId\" = '" + self + "'").at(0).at(0),
                product == KastelKey(TGUID{}) ? "" : product);
    }
    for (const char* kind : {"TEUmwandlung", "TPUmwandlung", "TVerbrennung", "TQ6CHPProcess", "TImmatTransport",
                             "TMatTransport", "TPipeline", "TPEGewinnung", "TPPGewinnung", "TGueterVerkehr",
                             "TPersonenVerkehr", "TFuelMixer", "TEDispatcher", "TMoneyService", "TQ6Service",
                             "TResidualHandler"})
      EXPECT_TRUE(classes.count(kind)) << kind;
  }
}

// The supplier rows of the Kastel tables, followed from the electricity mix,
// reach every process the balance reaches for one unit of the mix (flue-gas
// treatments aside, which Kastel keeps none of), the extractions included.
TEST_F(KastelExport, TheChainFromTheElectricityMixIsWhole) {
  TProcessCollection& processes = *CurrentProject().Processes();
  TProzess& mix = Named("Electricity mix");
  ProjectProducts()->ClearCollection();
  processes.ClearCollection();
  mix.CalcStandardDemand(1.0, false);
  std::set<std::string> reached;
  for (int i = 0; i < processes.Count(); ++i)
    if (const TProzess* p = processes.Process(i); p->UmgesMenge() != 0 && !dynamic_cast<const TFilter*>(p))
      reached.insert(KastelKey(p->GetGUID()));
  for (const char* extraction : {"Hard coal mining", "Lignite open-cast mining", "Natural gas production",
                                 "Crude oil production"})
    EXPECT_TRUE(reached.count(KastelKey(Named(extraction).GetGUID()))) << extraction;
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "chain");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    ASSERT_TRUE(Export(*choice, {}).Committed);
    std::set<std::string> followed{KastelKey(mix.GetGUID())};
    std::vector<std::string> open{KastelKey(mix.GetGUID())};
    while (!open.empty()) {
      const std::string key = open.back();
      open.pop_back();
      for (const auto& row : Rows(*choice, "SELECT \"iProcessSource\" FROM \"ProcessLinks\" WHERE \"iExchange\" = 1 "
                                           "AND \"iProcessDestination\" = '" + key + "'"))
        if (row[0] != KastelKey(TGUID{}) && followed.insert(row[0]).second) open.push_back(row[0]);
    }
    EXPECT_EQ(followed, reached);
  }
}

// A mixer computed for one unit gives each emission kind the chain's total,
// without a factor of its own. By hand: 30 % natural gas at 10 kg NOx per TJ
// and 70 % crude oil at 30 kg per TJ, whose extractions take nothing from
// other processes, emit 0.3 * 10 + 0.7 * 30 = 24 kg of NOx per TJ of the mix.
TEST_F(KastelExport, AMixersEmissionRowsCarryTheChainsTotals) {
  TProcessCollection& processes = *CurrentProject().Processes();
  auto& gasField = Named("Natural gas production");
  auto& oilField = Named("Crude oil production");
  gasField.SetEF(eiNOx, 10);
  oilField.SetEF(eiNOx, 30);
  auto owned = std::make_unique<TEDispatcher>();
  owned->SetGUID(StringToGUID("{0A0A0A0A-0000-4000-8000-0000000000A1}"));
  owned->SetDomName("Öl und Gas");
  owned->SetCategory(gasField.GetCategory());
  owned->SetSource(gasField.GetSource());
  auto& mixer = dynamic_cast<TEDispatcher&>(processes.AddObject(std::move(owned)));
  mixer.SetProzentBezug(true);
  mixer.AddEingang(&gasField, nullptr, 0.3);
  mixer.AddEingang(&oilField, nullptr, 0.7);
  mixer.SetErzeugnis(gasField.GetErzeugnis());
  const std::string self = KastelKey(mixer.GetGUID());
  std::string kinds;
  for (int ei = -3; ei <= 45; ++ei)
    if (ei != 0 && ei != 10 && ei != 11) kinds += std::string(kinds.empty() ? "" : ", ") + "'" + KastelKey(EIToGUID(ei)) + "'";
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewKastel(target, "mixer");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, true);
    const std::string emissionRows = "SELECT COUNT(*) FROM \"ProcessLinks\" WHERE \"iProcessSource\" = '" + self +
                                     "' AND \"iProduct\" IN (" + kinds + ")";
    // Without results a mixer has nothing to say of its emissions.
    ASSERT_TRUE(ExportProcessToKastel(mixer, *db, {}, Clock).Committed);
    EXPECT_EQ(Rows(*choice, emissionRows)[0][0], "0");
    TKastelOptions withResults;
    withResults.WithResults = true;
    const TExportResult result = ExportProcessToKastel(mixer, *db, withResults, Clock);
    ASSERT_TRUE(result.Committed) << result.Failure;
    // One row per kind: -3..45 without 0, fly ash and other dust.
    EXPECT_EQ(Rows(*choice, emissionRows)[0][0], "46");
    const auto nox = Rows(*choice, "SELECT \"Factor\", \"Result\", \"iExchange\", CASE WHEN \"aggregated\" THEN 1 "
                                   "ELSE 0 END, \"iProcessDestination\" FROM \"ProcessLinks\" WHERE \"iProcessSource\" = '" +
                                       self + "' AND \"iProduct\" = '" + KastelKey(EIToGUID(eiNOx)) + "'");
    ASSERT_EQ(nox.size(), 1u);
    EXPECT_EQ(nox[0][0], "");
    ExpectNumber(nox[0][1], 24);
    EXPECT_EQ(nox[0][2], "3");
    EXPECT_EQ(nox[0][3], "1");
    EXPECT_EQ(nox[0][4], KastelKey(TGUID{}));
  }
}

// A vehicle burning a liquid gives its consumption a second time in litres
// per 100 km: MJ per km × 100 / (MJ per kg) / (kg per l). The car's mean over
// its three modes is (4000 × 2.4 + 5000 × 1.8 + 3000 × 2.2) / 12000 = 2.1 MJ per km.
TEST_F(KastelExport, AVehicleGivesItsConsumptionInLitresPer100Km) {
  const auto& diesel = dynamic_cast<const TFBrennstoff&>(*Named<TVerkehrsmittel>("Diesel freight train").GetFuel(1));
  ASSERT_GT(diesel.GetHu(), 0);
  ASSERT_EQ(diesel.Density(), 0.835);
  const struct {
    const char* Vehicle;
    double MJPerKm;
  } cases[] = {{"Diesel freight train", 250}, {"Diesel passenger car", 2.1}};
  const std::optional<TSelConnection> choice = NewKastel(kTargets[0], "litres");
  ASSERT_TRUE(choice);
  ASSERT_TRUE(Export(*choice, {}).Committed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Vehicle);
    const auto rows = Rows(*choice, "SELECT \"Value\", \"Unit\" FROM \"ProcessAttributes\" WHERE \"iProcess\" = '" +
                                        KastelKey(Named(c.Vehicle).GetGUID()) + "' AND \"Name\" = '" +
                                        Tr("spezifischer Verbrauch") + "'");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], UnitTransportConsumption().Name());
    EXPECT_NEAR(std::stod(rows[0][0]), c.MJPerKm, 1e-8);
    EXPECT_EQ(rows[1][1], "l/100 km");
    EXPECT_NEAR(std::stod(rows[1][0]), c.MJPerKm * 100 / diesel.GetHu() / 0.835, 1e-7);
  }
}

TEST_F(KastelExport, DocumentationRowsPointToTheAddressChosen) {
  const std::optional<TSelConnection> choice = NewKastel(kTargets[0], "documentation");
  ASSERT_TRUE(choice);
  TKastelOptions options;
  options.WebReference = true;
  options.DocumentationAddress = "https://docs.example.org/process?key=";
  ASSERT_TRUE(Export(*choice, options).Committed);
  const TProzess& first = *CurrentProject().Processes()->Process(0);
  const std::string key = KastelKey(first.GetGUID());
  const auto rows =
      Rows(*choice, "SELECT \"Description\", \"iKind\" FROM \"Reference\" WHERE \"ReferenceId\" = '" + key + "'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], options.DocumentationAddress + key);
  EXPECT_EQ(rows[0][1], "6");
}

}  // namespace
}  // namespace lirvo
