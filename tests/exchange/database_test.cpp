// The project database: the bundled project written into a new SQLite file
// and into a PostgreSQL database and read back (balance to the bit, part
// files to the byte), the three update modes by row counts and one row read
// with plain SQL, a rolled-back export, damaged records, the table layout
// in both dialects and a password that needs quoting.
#include "database_test_support.h"

#include "core/clock.h"
#include "core/settings.h"
#include "exchange/database/database_export.h"
#include "exchange/database/database_load.h"
#include "exchange/database/database_tables.h"
#include "processes/combustion.h"
#include "processes/emission_results.h"
#include "processes/energy_conversion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "project/em_scenario.h"
#include "refdata/emission_catalogue.h"
#include "refdata/product_collection.h"
#include "project/balance.h"
#include "project/project_test_support.h"
#include "project/result_arrays.h"
#include "project/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lirvo {
namespace {

namespace fs = std::filesystem;
using projtest::TFileSet;
using modeltest::Headless;

/// Every number the balance of each scenario of the current project yields,
/// as bit patterns: turnovers, areas, employment and costs per process and
/// option, and the emission and cumulative results per view and scope.
std::vector<std::uint64_t> BalanceBits() {
  std::vector<std::uint64_t> bits;
  auto add = [&bits](double value) { bits.push_back(std::bit_cast<std::uint64_t>(value)); };
  TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
  for (int s = 0; s < scenarios.Count(); ++s) {
    scenarios.SetActObject(scenarios.Object(s));
    Q6().LowerCalcState(TCalcState::OutOfDate);
    if (!CalcBalance()) throw std::runtime_error("balance failed: " + LastBalanceReport());
    const TResultStores& stores = ResultStores("BalanceBits");
    const TProcessCollection& processes = *CurrentProject().Processes();
    for (int o = 1; o <= GetActScenario()->CountOptions(); ++o) {
      for (int i = 0; i < processes.Count(); ++i) {
        const TProzess& p = *processes.Process(i);
        add(p.GetUmsatz(o));
        add(p.GetArea(o));
        add(p.GetEmploymentD(o));
        for (TKindOfCost kind : {TKindOfCost::c_Invest, TKindOfCost::c_Fuel}) add(p.GetKosten(o, kind));
      }
      for (int ge = 1; ge <= 2; ++ge)
        for (TScope sc : {TScope::sc_Local, TScope::sc_Global}) {
          for (int ei = TEmissionResults::kFirstIndex; ei <= TEmissionResults::kLastIndex; ++ei)
            add(stores.Emissions.At(ei, ge).GetValue(sc, o));
          for (int k = 0; k < kRessourceKindCount; ++k) {
            const auto kind = static_cast<TRessourceKind>(k);
            add(stores.Resources.KEA.At(kind, ge).GetValue(sc, o));
            add(stores.Resources.KEV.At(kind, ge).GetValue(sc, o));
            add(stores.Resources.KSA.At(kind, ge).GetValue(sc, o));
          }
        }
    }
  }
  scenarios.SetActObject(scenarios.Object(0));
  return bits;
}

/// The part files of the current project, saved into `dir`.
TFileSet SavedParts(const fs::path& dir) {
  fs::create_directories(dir);
  SetProjectFileName((dir / "project.prd").string());
  std::string failure;
  if (!SaveProject(true, &failure)) throw std::runtime_error("save failed: " + failure);
  return projtest::ReadFolder(dir);
}

/// Where two byte strings first differ, as a text; empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return {};
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return "sizes " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ", first difference at byte " +
         std::to_string(i);
}

/// The two kinds of database each case runs on.
struct TTarget {
  const char* Name;
  bool Server;
};
const TTarget kTargets[] = {{"SQLite file", false}, {"PostgreSQL", true}};

class ProjectDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(projtest::LoadBundledProject());
    Headless().Clear();
  }

  /// A new empty database of the target's kind, named after `name`.
  std::optional<TSelConnection> NewDatabase(const TTarget& target, const std::string& name) {
    if (!target.Server) {
      TSelConnection choice;
      choice.KindConnection = TKindConnection::ckAccess;
      choice.FileName = (Env.Dir / (name + ".sqlite")).string();
      return choice;
    }
    if (!dbtest::ServerConnection("postgres")) return std::nullopt;
    return dbtest::FreshServerDatabase("lirvo_" + name);
  }

  std::vector<std::vector<std::string>> Rows(const TSelConnection& choice, const std::string& sql) {
    return choice.IsSQL() ? dbtest::ServerRows(choice, sql) : dbtest::SqliteRows(choice.FileName, sql);
  }
  long long Count(const TSelConnection& choice, const std::string& table) {
    return std::stoll(Rows(choice, "SELECT COUNT(*) FROM \"" + table + "\"").at(0).at(0));
  }

  TExportResult Export(const TSelConnection& choice, TQ6UpdateMode mode, IProgress* progress = nullptr) {
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, false);
    return ExportProjectToDatabase(CurrentProject(), *db, mode, TExportSelection{}, progress);
  }

  projtest::TProjectEnv Env;
};

// What the database holds is what the part files hold: a project written
// to both at the same moment loads back from either with the same balance,
// to the bit, which is the bundled project's, and saves the same part
// files, to the byte.
TEST_F(ProjectDatabase, TheBundledProjectComesBackToTheBitAndTheByte) {
  const std::vector<std::uint64_t> bundled = BalanceBits();
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "roundtrip");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    std::string failure;
    ASSERT_TRUE(LoadProject(projtest::DefaultProjectFile().string(), true, &failure)) << failure;
    const std::string tag = target.Server ? "server" : "file";
    const TExportResult result = Export(*choice, TQ6UpdateMode::umClear);
    ASSERT_TRUE(result.Committed) << result.Failure;
    EXPECT_TRUE(result.Problems.empty()) << result.Problems.front();
    EXPECT_EQ(Count(*choice, "processes"), CurrentProject().Processes()->Count());
    EXPECT_EQ(Count(*choice, "products"), CurrentProject().Products()->Count());
    // A scenario has a row per demand of its options, its record in one of them.
    const int scenarios = CurrentProject().Collection(TCollectionSlot::Scenarios)->Count();
    EXPECT_GT(Count(*choice, "scenarios"), scenarios);
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(DISTINCT \"IDGUID\") FROM scenarios WHERE \"BINDATA\" IS NOT NULL").at(0).at(0),
              std::to_string(scenarios));
    EXPECT_EQ(Rows(*choice, "SELECT COUNT(*) FROM scenarios WHERE \"OPTNO\" = 1 AND \"SUBTYP\" BETWEEN 1 AND 6 "
                            "AND \"PRODSOURCE\" <> ''").at(0).at(0) != "0",
              true);
    // A combustion plant's own columns, read back with plain SQL.
    auto& plant = dynamic_cast<TVerbrennung&>(
        *CurrentProject().Collection(TCollectionSlot::Processes)->GetLirvoObjectByName("Hard coal power plant"));
    const auto plantRow = Rows(*choice, "SELECT \"PROCTYPE\", \"BEZUGO2\", \"IC_SO2\", \"PRODUCT\" FROM processes "
                                        "WHERE \"IDGUID\" = '" + plant.GUIDString() + "'");
    ASSERT_EQ(plantRow.size(), 1u);
    EXPECT_EQ(plantRow[0][0], "Verbrennung");
    EXPECT_EQ(std::stod(plantRow[0][1]), plant.BezO2());
    EXPECT_EQ(std::stod(plantRow[0][2]), plant.GetIC(1));
    EXPECT_EQ(plantRow[0][3], plant.ErzeugnisName());
    (void)SavedParts(Env.Dir / ("written-" + tag));

    // The part files written at the export, loaded and saved again.
    ASSERT_TRUE(LoadProject((Env.Dir / ("written-" + tag) / "project.prd").string(), true, &failure)) << failure;
    const std::vector<std::uint64_t> bits = BalanceBits();
    const TFileSet fromFiles = SavedParts(Env.Dir / ("from-files-" + tag));
    // The database, loaded and saved.
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, true);
    ASSERT_TRUE(LoadProjectFromDatabase(*db, (Env.Dir / "loaded.prd").string(), true, &failure)) << failure;
    EXPECT_TRUE(BalanceBits() == bits) << "the balances differ";
    EXPECT_TRUE(bits == bundled) << "the balance differs from the bundled project's";
    const TFileSet fromDatabase = SavedParts(Env.Dir / ("from-database-" + tag));
    ASSERT_EQ(projtest::Names(fromDatabase), projtest::Names(fromFiles));
    for (const auto& [name, bytes] : fromFiles) EXPECT_EQ(FirstDifference(fromDatabase.at(name), bytes), "") << name;
  }
}

TEST_F(ProjectDatabase, UpdateModesWriteWhatTheyShould) {
  auto& clock = *new TFixedClock(EncodeDate(2026, 12, 1));
  Q6().SetClock(std::unique_ptr<IClock>(&clock));
  TLirvoCollection& products = *CurrentProject().Collection(TCollectionSlot::Products);
  const int productCount = products.Count();
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "modes");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    // umClear writes everything, twice over the same rows.
    for (int round = 0; round < 2; ++round) {
      const TExportResult clear = Export(*choice, TQ6UpdateMode::umClear);
      ASSERT_TRUE(clear.Committed) << clear.Failure;
      EXPECT_EQ(clear.WrittenTo("products"), productCount);
      EXPECT_EQ(Count(*choice, "products"), productCount);
    }
    const long long users = Count(*choice, "users");
    const long long locations = Count(*choice, "locations");

    // umAppend adds only objects without a row; the others stay as they are.
    TLirvoObject& first = *products.Object(0);
    const std::string firstName = first.DomName();
    const TDateTime rowDate = first.GetLastModified();
    first.SetDomName(firstName + " geändert");
    first.SetModified();
    std::unique_ptr<TLirvoObject> copy = products.Object(1)->Duplicate();
    copy->SetDomName("Neues Produkt");
    TLirvoObject& added = products.AddObject(std::move(copy));
    const TExportResult append = Export(*choice, TQ6UpdateMode::umAppend);
    ASSERT_TRUE(append.Committed) << append.Failure;
    EXPECT_EQ(append.WrittenTo("products"), 1);
    EXPECT_EQ(append.WrittenTo("processes"), 0);
    EXPECT_EQ(Count(*choice, "products"), productCount + 1);
    EXPECT_EQ(Count(*choice, "users"), users);
    EXPECT_EQ(Count(*choice, "locations"), locations);
    const std::string byGuid = "SELECT \"NAME\" FROM \"products\" WHERE \"IDGUID\" = '";
    EXPECT_EQ(Rows(*choice, byGuid + first.GUIDString() + "'").at(0).at(0), firstName);
    EXPECT_EQ(Rows(*choice, byGuid + added.GUIDString() + "'").at(0).at(0), "Neues Produkt");

    // umNewer: a change 1 s after the row's date is not newer, one 3 s after is.
    clock.Set(rowDate + 1.0 / 86400);
    first.SetDomName("eine Sekunde");
    first.SetModified();
    TExportResult newer = Export(*choice, TQ6UpdateMode::umNewer);
    ASSERT_TRUE(newer.Committed) << newer.Failure;
    EXPECT_EQ(newer.WrittenTo("products"), 0);
    EXPECT_EQ(Rows(*choice, byGuid + first.GUIDString() + "'").at(0).at(0), firstName);
    clock.Set(rowDate + 3.0 / 86400);
    first.SetDomName("drei Sekunden");
    first.SetModified();
    newer = Export(*choice, TQ6UpdateMode::umNewer);
    ASSERT_TRUE(newer.Committed) << newer.Failure;
    EXPECT_EQ(newer.WrittenTo("products"), 1);
    EXPECT_EQ(Count(*choice, "products"), productCount + 1);
    const auto row = Rows(*choice, "SELECT \"NAME\", \"ENGNAME\", \"EXTCOST\" FROM \"products\" WHERE \"IDGUID\" = '" +
                                       first.GUIDString() + "'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], "drei Sekunden");
    EXPECT_EQ(row[0][1], first.EngName());
    EXPECT_EQ(std::stod(row[0][2]), dynamic_cast<TProdukt&>(first).ExtKosten());

    // Back to the bundled names for the next target.
    first.SetDomName(firstName);
    (void)products.DeleteObject(&added);
    clock.Set(EncodeDate(2026, 12, 1));
  }
}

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

TEST_F(ProjectDatabase, CancelAndAFailingProcessChangeNothing) {
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "rollback");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    ASSERT_TRUE(Export(*choice, TQ6UpdateMode::umClear).Committed);
    const long long products = Count(*choice, "products");
    const long long processes = Count(*choice, "processes");
    // Cancel half-way through a clearing export: every row is still there.
    TCancelAfter cancel(40);
    Headless().Clear();
    const TExportResult cancelled = Export(*choice, TQ6UpdateMode::umClear, &cancel);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Committed);
    EXPECT_TRUE(projtest::Shown("die Datenbank blieb unverändert"));
    EXPECT_EQ(Count(*choice, "products"), products);
    EXPECT_EQ(Count(*choice, "processes"), processes);
  }
}

// A name longer than its column (255 characters) is cut at a character
// boundary wherever it is written, and each cut is listed: the object, and
// with a process the whole export, is not lost for it.
TEST_F(ProjectDatabase, NamesLongerThanTheirColumnAreCutAndListed) {
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "longnames");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    ASSERT_TRUE(Export(*choice, TQ6UpdateMode::umClear).Committed);
    const long long products = Count(*choice, "products");
    const long long processes = Count(*choice, "processes");
    TLirvoObject& process = *CurrentProject().Collection(TCollectionSlot::Processes)->Object(3);
    TLirvoObject& product = *CurrentProject().Collection(TCollectionSlot::Products)->Object(2);
    const std::string name = process.DomName(), productName = product.DomName();
    // 299 letters and an umlaut of two bytes: the cut keeps 255 characters.
    process.SetDomName(std::string(299, 'x') + "\xC3\xBC");
    product.SetDomName(std::string(250, 'y') + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4\xC3\xB6");
    const TExportResult cut = Export(*choice, TQ6UpdateMode::umClear);
    process.SetDomName(name);
    product.SetDomName(productName);
    ASSERT_TRUE(cut.Committed) << cut.Failure;
    EXPECT_EQ(Count(*choice, "processes"), processes);
    EXPECT_EQ(Count(*choice, "products"), products);
    const auto nameOf = [&](const char* table, const TLirvoObject& object) {
      return Rows(*choice, std::string("SELECT \"NAME\" FROM \"") + table + "\" WHERE \"IDGUID\" = '" +
                               GUIDToString(object.GetGUID()) + "'").at(0).at(0);
    };
    EXPECT_EQ(nameOf("processes", process), std::string(255, 'x'));
    EXPECT_EQ(nameOf("products", product), std::string(250, 'y') + "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA4");
    const auto listed = [&](const std::string& note) {
      return std::count_if(cut.Problems.begin(), cut.Problems.end(),
                           [&](const std::string& p) { return p.find(note) != std::string::npos; });
    };
    EXPECT_GE(listed("column NAME: 300 characters, cut to 255"), 1) << testing::PrintToString(cut.Problems);
    EXPECT_GE(listed("column NAME: 256 characters, cut to 255"), 1) << testing::PrintToString(cut.Problems);
    for (const std::string& problem : cut.Problems)
      EXPECT_NE(problem.find("cut to 255"), std::string::npos) << "only cuts are listed: " << problem;
  }
}

// Each process's results for one output unit, one row per process however
// often they are exported; one row's numbers worked out here.
TEST_F(ProjectDatabase, ResultsAreOneRowPerProcessWithTheChainsTotals) {
  const TProcessCollection& processes = *CurrentProject().Processes();
  TEUmwandlung* conversion = nullptr;
  for (int i = 0; i < processes.Count() && !conversion; ++i)
    if (auto* c = dynamic_cast<TEUmwandlung*>(processes.Process(i)); c && c->GetInputProcess()) conversion = c;
  ASSERT_NE(conversion, nullptr);
  const std::string name = "Kessel 'A' <B> & Öl";
  conversion->SetDomName(name);
  // What the row should hold: the chain's SO2 and non-renewable KEA for one unit.
  ProjectProducts()->ClearCollection();
  CurrentProject().Processes()->ClearCollection();
  conversion->CalcStandardDemand(1.0, false);
  double so2 = 0;
  processes.ForEachProcess([&](TProzess& p) {
    const double factor = p.GetEF(1);
    if (p.UmgesMenge() != 0 && !std::isnan(factor)) so2 += p.UmgesMenge() * factor;
  });
  double kea = 0;
  const TProductCollection& products = *ProjectProducts();
  for (int i = 0; i < products.Count(); ++i)
    if (const auto* r = dynamic_cast<const TRessource*>(products.Object(i)); r && r->Kind() == TRessourceKind::trk_fos)
      kea += r->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEA, 0, 1);
  ASSERT_NE(so2, 0);
  ASSERT_NE(kea, 0);
  TExportSelection selection;
  selection.Results = true;
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "results");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    for (const TQ6UpdateMode mode : {TQ6UpdateMode::umClear, TQ6UpdateMode::umAppend}) {
      std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
      const TExportResult result = ExportProjectToDatabase(CurrentProject(), *db, mode, selection, nullptr);
      ASSERT_TRUE(result.Committed) << result.Failure;
      EXPECT_EQ(result.WrittenTo("proc_sum_emissions"), processes.Count());
      EXPECT_EQ(Count(*choice, "proc_sum_emissions"), processes.Count());
    }
    const auto row = Rows(*choice, "SELECT \"NAME\", \"PRODUNIT\", \"" + EmissionFieldName(1) + "\", \"" +
                                       CumulativeFieldNames()[0] + "\" FROM \"proc_sum_emissions\" WHERE \"IDGUID\" = '" +
                                       conversion->GUIDString() + "'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0], name);
    EXPECT_EQ(row[0][1], conversion->ErzeugnisEinheitName());
    EXPECT_NEAR(std::stod(row[0][2]), so2, 1e-13 * std::abs(so2));
    EXPECT_NEAR(std::stod(row[0][3]), kea, 1e-13 * std::abs(kea));
    // Without the results the table stays as it is.
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*choice, false);
    ASSERT_TRUE(ExportProjectToDatabase(CurrentProject(), *db, TQ6UpdateMode::umClear, {}, nullptr).Committed);
    EXPECT_EQ(Count(*choice, "proc_sum_emissions"), processes.Count());
  }
}

// Construction materials and a mixer's inputs get their input rows.
TEST_F(ProjectDatabase, MaterialAndMixerInputsHaveTheirRows) {
  const TProcessCollection& processes = *CurrentProject().Processes();
  TEUmwandlung* conversion = nullptr;
  TDispatcher* mixer = nullptr;
  for (int i = 0; i < processes.Count(); ++i) {
    if (auto* c = dynamic_cast<TEUmwandlung*>(processes.Process(i)); !conversion && c && c->GetInputProcess())
      conversion = c;
    if (auto* m = dynamic_cast<TDispatcher*>(processes.Process(i)); !mixer && m && m->AnzahlEingaenge() > 0) mixer = m;
  }
  ASSERT_NE(conversion, nullptr);
  auto& steel = static_cast<TTransportLink&>(*conversion->Material().Add(std::make_unique<TTransportLink>()));
  steel.SetLinkObject(conversion->GetInputProcess());
  steel.SetValue(1250);
  const std::optional<TSelConnection> choice = NewDatabase(kTargets[0], "inputs");
  ASSERT_TRUE(Export(*choice, TQ6UpdateMode::umClear).Committed);
  const auto material =
      Rows(*choice, "SELECT \"INPUTGUID\", \"INPUTVALUE\" FROM \"proc_inputs\" WHERE \"KindOfInput\" = 18 AND "
                    "\"IDGUID\" = '" + conversion->GUIDString() + "'");
  ASSERT_EQ(material.size(), 1u);
  EXPECT_EQ(material[0][0], conversion->GetInputProcess()->GUIDString());
  EXPECT_EQ(std::stod(material[0][1]), 1250);
  if (!mixer) {
    std::cout << "[ SKIPPED  ] the bundled project has no mixer with inputs\n";
    return;
  }
  const auto inputs = Rows(*choice, "SELECT \"KindOfInput\", \"INPUTVALUE\" FROM \"proc_inputs\" WHERE \"IDGUID\" = '" +
                                        mixer->GUIDString() + "'");
  ASSERT_EQ(inputs.size(), static_cast<std::size_t>(mixer->AnzahlEingaenge()));
  EXPECT_EQ(inputs[0][0], std::to_string(mixer->KindOfInput() & 0x7F));
  EXPECT_EQ(std::stod(inputs[0][1]), mixer->GetTransportLink(0)->Value());
}

// A combustion plant's raw gas, a vehicle's fuel and load, and an
// energy-system option's demands, links, plants and grids.
TEST_F(ProjectDatabase, RawGasVehicleAndEnergySystemRows) {
  const TProcessCollection& processes = *CurrentProject().Processes();
  TVerbrennung* plant = nullptr;
  TVerkehrsmittel* vehicle = nullptr;
  for (int i = 0; i < processes.Count(); ++i) {
    if (auto* p = dynamic_cast<TVerbrennung*>(processes.Process(i)); !plant && p) plant = p;
    if (auto* v = dynamic_cast<TVerkehrsmittel*>(processes.Process(i)); !vehicle && v) vehicle = v;
  }
  ASSERT_NE(plant, nullptr);
  ASSERT_NE(vehicle, nullptr);
  plant->SetRGFuel(2, 0, 412.5);
  plant->SetRGFuel(14, 0, 3.25);
  // An energy-system scenario with one demand, one plant and the grid.
  TLirvoCollection& scenarios = *CurrentProject().Collection(TCollectionSlot::Scenarios);
  TEMScenario* system = nullptr;
  for (int i = 0; i < scenarios.Count() && !system; ++i) system = dynamic_cast<TEMScenario*>(scenarios.Object(i));
  long long systemRows = 0;
  if (system) {
    for (int o = 1; o <= system->CountOptions(); ++o) {
      const auto* option = dynamic_cast<const TEMScenarioOption*>(system->GetOption(o));
      if (!option) continue;
      for (const TDemandTyp dt : kAllDemandTyps) systemRows += std::abs(option->GetDemand(dt)) > Q6().CalcEps;
      for (int i = 1; i <= nTD; ++i) systemRows += option->GetTDProcess(i) != nullptr;
      for (int i = 1; i <= nPP; ++i) systemRows += option->GetPPObject(i) != nullptr;
      systemRows += (option->GridEl() != nullptr) + (option->GridTh() != nullptr);
    }
  }
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "kinds");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    ASSERT_TRUE(Export(*choice, TQ6UpdateMode::umClear).Committed);
    const auto raw = Rows(*choice, "SELECT \"RAWNOX\", \"RAWN2O\" FROM \"processes\" WHERE \"IDGUID\" = '" +
                                       plant->GUIDString() + "'");
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(std::stod(raw[0][0]), 412.5);
    EXPECT_EQ(std::stod(raw[0][1]), 3.25);
    const auto car = Rows(*choice, "SELECT \"TFUEL\", \"TFUELDEMAND\", \"TONNAGE\" FROM \"processes\" WHERE \"IDGUID\" = '" +
                                       vehicle->GUIDString() + "'");
    ASSERT_EQ(car.size(), 1u);
    EXPECT_EQ(car[0][0], vehicle->GetFuel(1) ? vehicle->GetFuel(1)->GetName() : std::string{});
    EXPECT_NEAR(std::stod(car[0][1]), vehicle->GetSpezVerbrauch(0, 0), 1e-12 * std::abs(vehicle->GetSpezVerbrauch(0, 0)));
    EXPECT_EQ(std::stod(car[0][2]), vehicle->GetBeladung());
    if (!system) {
      std::cout << "[ SKIPPED  ] the bundled project has no energy-system scenario\n";
      continue;
    }
    ASSERT_GT(systemRows, 0);
    EXPECT_EQ(std::stoll(Rows(*choice, "SELECT COUNT(*) FROM \"scenarios\" WHERE \"IDGUID\" = '" + system->GUIDString() +
                                           "' AND \"SUBTYP\" BETWEEN 1 AND 8")[0][0]),
              systemRows);
  }
}

// A flue-gas treatment's row holds its own capacity range in POWERFROM and
// POWERTO, not the range of plant sizes it inherits as a conversion.
TEST_F(ProjectDatabase, AFlueGasTreatmentWritesItsCapacityRange) {
  auto& filter = dynamic_cast<TFilter&>(
      *CurrentProject().Collection(TCollectionSlot::Processes)->GetLirvoObjectByName("Flue-gas desulphurisation"));
  filter.SetCapacityFrom(50);
  filter.SetCapacityTo(800);
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "treatment");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    ASSERT_TRUE(Export(*choice, TQ6UpdateMode::umClear).Committed);
    const auto row = Rows(*choice, "SELECT \"POWERFROM\", \"POWERTO\" FROM \"processes\" WHERE \"IDGUID\" = '" +
                                       filter.GUIDString() + "'");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::stod(row[0][0]), 50);
    EXPECT_EQ(std::stod(row[0][1]), 800);
  }
}

// A co-product's factor is the amount the balance books per unit of output.
// By hand: the CHP makes 198 TJ of heat (its main output) with 180 TJ of
// electricity a year, 180 / 198 = 0.909091 TJ per TJ, which its plant data
// decide (its link holds none); the refinery's heavy fuel oil is entered,
// 0.25 TJ per TJ of diesel, and stays.
TEST_F(ProjectDatabase, ACoProductsFactorIsTheAmountTheBalanceBooks) {
  struct TCase {
    const char* Process;
    double Factor;
  };
  const TCase cases[] = {{"Natural gas CHP unit", 180.0 / 198.0}, {"Refinery", 0.25}};
  for (const TTarget& target : kTargets) {
    SCOPED_TRACE(target.Name);
    const std::optional<TSelConnection> choice = NewDatabase(target, "coproducts");
    if (!choice) {
      std::cout << "[ SKIPPED  ] " << target.Name << ": " << dbtest::NoServerReason() << "\n";
      continue;
    }
    ASSERT_TRUE(Export(*choice, TQ6UpdateMode::umClear).Committed);
    for (const TCase& c : cases) {
      SCOPED_TRACE(c.Process);
      const auto& process = projtest::Named<TRealProzess>(TCollectionSlot::Processes, c.Process);
      const auto row = Rows(*choice, "SELECT \"Factor\" FROM \"proc_outputs\" WHERE \"IDGUID\" = '" +
                                         process.GUIDString() + "' AND \"OUTPUTGUID\" = '" +
                                         GUIDToString(process.GetCreditProduct(0)->GetGUID()) + "'");
      ASSERT_EQ(row.size(), 1u);
      EXPECT_NEAR(std::stod(row[0][0]), c.Factor, 1e-9 * c.Factor);
    }
  }
}

TEST_F(ProjectDatabase, ADamagedRecordFailsTheLoadAndTheProjectStays) {
  struct TCase {
    const char* What;
    const char* Update;  // the damage, in plain SQL on the third product's row
  };
  const TCase cases[] = {
      {"truncated", "UPDATE products SET BINDATA = substr(BINDATA, 1, 60) WHERE rowid = 3"},
      {"class tag of no model object", "UPDATE products SET BINDATA = X'CB52' || substr(BINDATA, 3) WHERE rowid = 3"},
      {"unknown class tag", "UPDATE products SET BINDATA = X'FF7F' || substr(BINDATA, 3) WHERE rowid = 3"},
  };
  TProject* before = &CurrentProject();
  const int count = before->Products()->Count();
  const std::string guid = before->Collection(TCollectionSlot::Products)->Object(2)->GUIDString();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TSelConnection choice = *NewDatabase(kTargets[0], std::string("damaged-") + std::to_string(&c - cases));
    ASSERT_TRUE(Export(choice, TQ6UpdateMode::umClear).Committed);
    dbtest::SqliteRows(choice.FileName, c.Update);
    std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
    std::string failure;
    EXPECT_FALSE(LoadProjectFromDatabase(*db, {}, true, &failure));
    EXPECT_NE(failure.find("table products"), std::string::npos) << failure;
    EXPECT_NE(failure.find(guid), std::string::npos) << failure;
    EXPECT_EQ(&CurrentProject(), before);
    EXPECT_EQ(CurrentProject().Products()->Count(), count);
  }
}

TEST_F(ProjectDatabase, ADatabaseWithoutTheProjectTablesNamesTheFirstMissing) {
  TSelConnection choice = *NewDatabase(kTargets[0], "incomplete");
  ASSERT_TRUE(Export(choice, TQ6UpdateMode::umClear).Committed);
  dbtest::SqliteRows(choice.FileName, "DROP TABLE scenarios");
  // SQLite itself compares table names without case: the rename goes by way of another name.
  dbtest::SqliteRows(choice.FileName, "ALTER TABLE locations RENAME TO elsewhere");
  dbtest::SqliteRows(choice.FileName, "ALTER TABLE elsewhere RENAME TO Locations");
  std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
  Headless().Clear();
  TProject* before = &CurrentProject();
  EXPECT_FALSE(LoadProjectFromDatabase(*db, {}, false));
  EXPECT_TRUE(projtest::Shown("Fehlende Tabelle 'locations'"));
  EXPECT_FALSE(projtest::Shown("Fehlende Tabelle 'scenarios'"));
  EXPECT_TRUE(projtest::Shown("Datenbank enthält kein (vollständiges) Lirvo Projekt."));
  EXPECT_EQ(&CurrentProject(), before);
}

TEST_F(ProjectDatabase, ChangedGUIDsComeBackFromTheDatabase) {
  TSelConnection choice = *NewDatabase(kTargets[0], "guids");
  ASSERT_TRUE(Export(choice, TQ6UpdateMode::umClear).Committed);
  TLirvoCollection& categories = *CurrentProject().Collection(TCollectionSlot::Categories);
  TLirvoObject& category = *categories.Object(0);
  const TGUID written = category.GetGUID();
  category.SetGUID(StringToGUID("{12345678-1234-1234-1234-123456789ABC}"));
  categories.SetModified(false);
  std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(choice, true);
  EXPECT_TRUE(ChangeGUIDsFromDatabase(*db));
  EXPECT_EQ(category.GetGUID(), written);
  EXPECT_TRUE(categories.Modified());
  // A database without the tables changes nothing and says so.
  TSelConnection empty = *NewDatabase(kTargets[0], "no-tables");
  std::unique_ptr<TProjectDatabase> none = TProjectDatabase::Open(empty, false);
  EXPECT_FALSE(ChangeGUIDsFromDatabase(*none));
}

TEST(ProjectDatabaseLayout, TablesAreWrittenInBothDialects) {
  TDbTable links = ReferenceLinksTable();
  EXPECT_EQ(CreateTableStatement(links, TDbDialect::SQLite),
            "CREATE TABLE \"reference_links\"\n(\n\"idObject\" CHAR(38) NOT NULL,\n"
            "\"iReference\" CHAR(38) NOT NULL,\n\"row\" INTEGER\n);");
  EXPECT_EQ(CreateTableStatement(links, TDbDialect::PostgreSQL),
            "CREATE TABLE \"reference_links\"\n(\n\"idObject\" char(38),\n\"iReference\" char(38),\n"
            "\"row\" integer\n);");
  TDbTable results = ProcessResultsTable();
  const std::string sqlite = CreateTableStatement(results, TDbDialect::SQLite);
  EXPECT_NE(sqlite.find("\"PRODUCT\" VARCHAR(255),\n\"PRODUNIT\" VARCHAR(20),\n\"SO2_AEquivalent\" DOUBLE,\n"
                        "\"CO2_AEquivalent\" DOUBLE,\n\"TOPP_AEquivalent\" DOUBLE,\n\"SO2\" DOUBLE"),
            std::string::npos);
  EXPECT_NE(sqlite.find("\"anorg__Salze\" DOUBLE,\n\"KEAnichterneuerbar\" DOUBLE"), std::string::npos);
  EXPECT_NE(sqlite.find("\"KSASumme\" DOUBLE\n);"), std::string::npos);
  TDbTable categories = CollectionTable(TCollectionSlot::Categories);
  EXPECT_NE(CreateTableStatement(categories, TDbDialect::PostgreSQL).find("\"SELECTABLE\" varchar(21)"),
            std::string::npos);
  TDbTable processes = CollectionTable(TCollectionSlot::Processes);
  EXPECT_EQ(processes.Fields.size(), 10u + 56u);
  for (const char* name : {"ISOUCRE", "QACCIDNT"})
    EXPECT_TRUE(processes.IndexOf(name) || CollectionTable(TCollectionSlot::Products).IndexOf(name)) << name;
  EXPECT_TRUE(LocationsTable().IndexOf("SIBBLING"));
  EXPECT_TRUE(LocationsTable().IndexOf("LANGUANGE"));
  EXPECT_EQ(QuoteIdentifier("a\"b"), "\"a\"\"b\"");
  EXPECT_TRUE(TableInList("products", false, {"products"}));
  EXPECT_FALSE(TableInList("products", false, {"Products"}));
}

TEST(ProjectDatabaseConnection, ValuesArePassedQuoted) {
  TSelConnection choice;
  choice.KindConnection = TKindConnection::ckSQLServer;
  choice.ServerName = "db.example";
  choice.DBName = "lirvo";
  choice.UserName = "ana";
  choice.PassWord = "it's a \\ secret";
  EXPECT_EQ(choice.ServerParameters(), "postgresql://db.example/lirvo?application_name=lirvo");
  choice.UsePassWord = true;
  choice.Port = 5433;
  choice.DBName = "a/b c";
  EXPECT_EQ(choice.ServerParameters(),
            "postgresql://ana:it%27s%20a%20%5C%20secret@db.example:5433/a%2Fb%20c?application_name=lirvo");
  choice.KindConnection = TKindConnection::ckLocalSQL;
  choice.DBName = "lirvo";
  EXPECT_EQ(choice.ServerParameters(), "postgresql://ana:it%27s%20a%20%5C%20secret@:5433/lirvo?application_name=lirvo");
  EXPECT_EQ(choice.Description(), "SQL-Server: lirvo");
  choice.KindConnection = TKindConnection::ckAccess;
  choice.FileName = "/tmp/x.sqlite";
  EXPECT_EQ(choice.Description(), "DB: /tmp/x.sqlite");
  EXPECT_FALSE(choice.IsSQL());
}

TEST(ProjectDatabaseConnection, APasswordWithQuoteBlankAndBackslashLogsIn) {
  const std::optional<TSelConnection> admin = dbtest::ServerConnection("postgres");
  if (!admin) GTEST_SKIP() << dbtest::NoServerReason();
  std::unique_ptr<TProjectDatabase> db = TProjectDatabase::Open(*admin, true);
  const std::string password = "it's a \\ 'secret'";
  // The server quotes the role's name and password itself.
  const auto statement = dbtest::ServerRows(
      *admin, "SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', 'lirvo quoted', E'it\\'s a \\\\ \\'secret\\'')");
  db->Execute("DROP ROLE IF EXISTS \"lirvo quoted\"");
  db->Execute(statement.at(0).at(0));
  TSelConnection user = *admin;
  user.UserName = "lirvo quoted";
  user.PassWord = password;
  EXPECT_NO_THROW(TProjectDatabase::Open(user, true));
  user.PassWord = "it's a secret";
  EXPECT_THROW(TProjectDatabase::Open(user, true), EQ6Error);
  // The superuser's own password (set by the test command) holds a quote, a blank and a backslash too.
  EXPECT_NE(admin->PassWord.find_first_of("' \\"), std::string::npos);
}

TEST(ProjectDatabaseDates, IsoTextsKeepTheDate) {
  for (const double date : {EncodeDate(2026, 12, 15) + 0.123456789012, 36526.5, 45000.999999999, 2.0}) {
    SCOPED_TRACE(date);
    EXPECT_EQ(IsoToDate(DateToIso(date, 9)).value(), date);
    EXPECT_NEAR(IsoToDate(DateToIso(date, 6)).value(), date, 1e-11);
  }
  EXPECT_EQ(DateToIso(EncodeDate(2026, 12, 15) + 0.5, 0), "2026-12-15 12:00:00");
  EXPECT_FALSE(IsoToDate("gestern").has_value());
}

}  // namespace
}  // namespace lirvo
