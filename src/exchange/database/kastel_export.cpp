/*
 * Writes a whole project or a single process into the Kastel tables, inside one transaction that
 * is rolled back on failure or cancel. ExportProjectToKastel checks the processes, then lets
 * TKastelExporter run its steps; both it and ExportProcessToKastel hand processes to
 * TProcessWriter. Tables with a key go through TKeyedTable, which compares dates to decide whether
 * a row is replaced, while the rows hanging on a process are deleted and written anew with it.
 * With results switched on, each process is computed alone first, and the row functions then read
 * the figures that this computation left in the model.
 */
#include "exchange/database/kastel_export.h"

#include "core/check_flags.h"
#include "core/context.h"
#include "core/settings.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_link.h"
#include "core/lirvo_object.h"
#include "core/links.h"
#include "core/owners.h"
#include "core/rich_text.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "core/unit_table.h"
#include "exchange/database/database_session.h"
#include "exchange/database/kastel_attributes.h"
#include "exchange/database/process_results.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/energy_conversion.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/pipeline.h"
#include "processes/vehicle.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/process_collection_commands.h"
#include "processes/real_process.h"
#include "processes/residual_handler.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "project/project.h"
#include "project/result_figures.h"
#include "refdata/locations.h"
#include "refdata/references.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lirvo {
namespace {

/// Two seconds as a part of a day.
constexpr double kSameDateMargin = 2.0 / 86400.0;

/// The GUID every process row names as its specificum.
constexpr const char* kSpecificum = "{A20ED7D8-CB0A-46FE-95CC-E563A495184A}";

/// A vehicle's auxiliary products are given per 1000 vehicle km.
constexpr double kVehicleAuxBasis = 1000.0;

/// The product every service gives in the outside database: the monetary
/// service, whatever output product the service names.
constexpr const char* kServiceProduct = "{D52283E5-1482-11D4-B41C-0080C88D3B6A}";

/// The product a process's row and output row name: a service's is the
/// monetary service; every other process's is its output product (or the
/// pseudo-product its kind answers), the null GUID without one.
TGUID KastelProduct(const TProzess& process) {
  // The cast comes first so that a service with an output product of its own still gets the fixed
  // one. The cast also matches classes derived from the service.
  if (dynamic_cast<const TQ6BasicService*>(&process)) return StringToGUID(kServiceProduct);
  return process.GetErzeugnisGUID();
}

/// The exchange codes of ProcessLinks rows.
enum TKastelExchange : std::int64_t {
  // These numbers are also spelled out in the delete conditions of TProcessWriter. A code added
  // here but not there would leave old rows behind when a process is exported again.
  keInput = 1,
  keResource = 2,
  keOutput = 6,
  keCredit = 7,
  keTransport = 8,
  keCumulative = 18
};
/// The link kinds: material inputs, every other row.
enum TKastelLinkKind : std::int64_t { lkMaterial = 1, lkOther = 2 };

/// Below this a result or factor counts as nothing.
constexpr double kNegligible = 1e-30;

/// The internal products of the cumulative demand: KEV and KEA, each
/// non-renewable, renewable, other.
constexpr const char* kKevFossil = "{D52283FE-1482-11D4-B41C-0080C88D3B6A}";
constexpr const char* kKevRenewable = "{D52283FF-1482-11D4-B41C-0080C88D3B6A}";
constexpr const char* kKevOther = "{39513895-AB3F-4C8E-A12E-8723E329D7AF}";
constexpr const char* kKeaFossil = "{AA4FF649-FF2F-4C5C-8D70-23160AC4D8A1}";
constexpr const char* kKeaRenewable = "{03B94D88-1CBF-4131-BE65-98A4CFBAB903}";
constexpr const char* kKeaOther = "{4653A5EA-1245-4A68-9C78-EBC711DAF82E}";

/// The fixed products of the cumulative-demand rows: KEV, then KEA, each
/// non-renewable, renewable, other.
struct TCumulativeProduct {
  // Sum and Kind together choose the computed result of a row, while Kind alone chooses its direct
  // factor; see ResourceRows.
  TRessourceUmsatz Sum;
  TRessourceKind Kind;
  const char* Guid;
};
// Each GUID here also stands in InternalProducts, so the link rows name a product that a project
// export has written.
constexpr TCumulativeProduct kCumulativeProducts[] = {
    {TRessourceUmsatz::tru_KEV, TRessourceKind::trk_fos, kKevFossil},
    {TRessourceUmsatz::tru_KEV, TRessourceKind::trk_ren, kKevRenewable},
    {TRessourceUmsatz::tru_KEV, TRessourceKind::trk_sec, kKevOther},
    {TRessourceUmsatz::tru_KEA, TRessourceKind::trk_fos, kKeaFossil},
    {TRessourceUmsatz::tru_KEA, TRessourceKind::trk_ren, kKeaRenewable},
    {TRessourceUmsatz::tru_KEA, TRessourceKind::trk_sec, kKeaOther},
};

/// The emission kinds the export writes, in their order: the aggregates, then 1..45.
const std::vector<int>& KastelEmissionIndexes() {
  // Built once, at first use: 3 aggregates plus 45 kinds make 48 entries. Both the factor rows and
  // the internal products walk this list, so an emission kind named by a factor row also has a
  // product.
  static const std::vector<int> indexes = [] {
    std::vector<int> out{-3, -2, -1};
    for (int i = 1; i <= 45; ++i) out.push_back(i);
    return out;
  }();
  return indexes;
}

/// Whether a process gets a factor row of emission kind `ei`: every kind but
/// fly ash and other dust, which have an internal product only.
constexpr bool HasFactorRow(int ei) { return ei != 10 && ei != 11; }

/// The ordinal of a reference's type; 0 for an object that is no reference.
std::int64_t ReferenceKind(const TLirvoObject& object) {
  const auto* reference = dynamic_cast<const TReference*>(&object);
  return reference ? static_cast<std::int64_t>(reference->RefType()) : 0;
}

/// Thrown when the user pressed Cancel: the export is rolled back.
struct TKastelCancelled {};

/// Fixed internal products: GUID and the texts their name joins.
struct TInternalProduct {
  const char* Guid;
  // The pieces are translated one by one and joined with nothing between them, so "KEA", "-" and
  // "erneuerbar" give "KEA-erneuerbar" when the translation leaves them as they are.
  std::vector<const char*> Texts;
};

// Holds the untranslated texts. Tr is applied when the rows are written, so this static list does
// not fix the language of the first export. The GUIDs are used as keys as they stand and must have
// the form KastelKey gives: upper case, with braces.
const std::vector<TInternalProduct>& InternalProducts() {
  static const std::vector<TInternalProduct> products = {
      {"{D52283E0-1482-11D4-B41C-0080C88D3B6A}", {N_("Gütertransport-Dienstleistung")}},
      {"{D52283FD-1482-11D4-B41C-0080C88D3B6A}", {N_("Personentransport-Dienstleistung")}},
      {"{D52283E4-1482-11D4-B41C-0080C88D3B6A}", {N_("Flächeninanspruchnahme")}},
      {kServiceProduct, {N_("Monetäre Dienstleistung")}},
      {"{635679D6-CB92-4AAA-B9E5-5C45507DF46D}", {N_("Brennstoffmix")}},
      {kKeaFossil, {"KEA", "-", N_("nichterneuerbar")}},
      {kKeaRenewable, {"KEA", "-", N_("erneuerbar")}},
      {kKeaOther, {"KEA", "-", N_("andere")}},
      {kKevFossil, {"KEV", "-", N_("nichterneuerbar")}},
      {kKevRenewable, {"KEV", "-", N_("erneuerbar")}},
      {kKevOther, {"KEV", "-", N_("andere")}},
      {"{2E38951B-8BEF-4952-AA8D-B09A3296529D}", {"KSA", "-", N_("nichterneuerbar")}},
      {"{F4CB007D-4C94-4468-81A6-9AAE23585C85}", {"KSA", "-", N_("erneuerbar")}},
      {"{4BFAFC0C-DD47-4E0B-BC7C-1B046C92EF31}", {"KSA", "-", N_("andere")}},
      {"{1D25152C-3354-46F4-8A91-BAC90C7136A8}", {N_("behandelter Reststoff")}},
  };
  return products;
}

/// The contents of fuels and gases: GUID and name.
const std::vector<std::pair<std::string, const char*>>& ContentProducts() {
  // The entries share all of their GUID but the first group, so only that group is listed and the
  // rest is appended: "D52283F8" becomes "{D52283F8-1482-11D4-B41C-0080C88D3B6A}". The result
  // serves as a key without passing through KastelKey, so the groups must be in upper case.
  static const std::vector<std::pair<std::string, const char*>> products = [] {
    static constexpr std::pair<const char*, const char*> kFirst[] = {
        {"D52283E6", "Kohlenstoff-Gehalt:"}, {"D52283E7", "Wasserstoff-Gehalt:"}, {"D52283E8", "Stickstoff-Gehalt:"},
        {"D52283E9", "Sauerstoff-Gehalt:"},  {"D52283EA", "Schwefel-Gehalt:"},    {"D52283EB", "Chlor-Gehalt:"},
        {"D52283EC", "Fluor-Gehalt:"},       {"D52283ED", "Wassergehalt:"},       {"D52283EE", "Asche-Gehalt:"},
        {"D52283EF", "C2H6"},                {"D52283F0", "C2H4"},                {"D52283F1", "C2H2"},
        {"D52283F2", "C3H8"},                {"D52283F3", "C3H6"},                {"D52283F4", "C4Hn"},
        {"D52283F5", "C4Hi"},                {"D52283F6", "C4H8"},                {"D52283F7", "N2"},
        {"D52283F8", "H2"},                  {"D52283FC", "H2S"},                 {"D52283FB", "CO2"}};
    std::vector<std::pair<std::string, const char*>> out;
    for (const auto& [first, name] : kFirst)
      out.emplace_back("{" + std::string(first) + "-1482-11D4-B41C-0080C88D3B6A}", name);
    return out;
  }();
  return products;
}

// ---- Tables as the export writes them ----------------------------------------------------------

TDbTable LanguagesTable() {
  // The functions from here on each describe one table. Their column names must match the names
  // given to row.Set further down. A String column of width 38 holds a GUID text: 36 characters
  // and two braces.
  TDbTable t{"Z_Languages", {}};
  t.Add("LangId", TDbFieldType::Integer);
  t.Add("LangName", TDbFieldType::WideString);
  t.Add("LangNameLocal", TDbFieldType::WideString);
  t.Add("LangNameEnglish", TDbFieldType::WideString);
  return t;
}

// This table and Y_Nace are handed to EnsureTable before use; the tables of the other steps must
// exist already, or RequireTable ends the export.
TDbTable LocationTable() {
  TDbTable t{"Y_Location", {}};
  t.Add("LocationId", TDbFieldType::String, 38);
  t.Add("Name", TDbFieldType::WideString);
  t.Add("LastChange", TDbFieldType::DateTime);
  t.Add("iAuthor", TDbFieldType::WideString);
  t.Add("iParent", TDbFieldType::String, 38);
  t.Add("iProcessState", TDbFieldType::Integer);
  return t;
}

// LastChange makes this a table whose rows TKeyedTable can skip by date. It receives the time of
// the export, not the change date of the reference.
TDbTable ReferenceTable() {
  TDbTable t{"Reference", {}};
  t.Add("ReferenceId", TDbFieldType::String, 38);
  t.Add("Name", TDbFieldType::WideString);
  t.Add("LastChange", TDbFieldType::DateTime);
  t.Add("iKind", TDbFieldType::Integer);
  t.Add("Description", TDbFieldType::Memo);
  return t;
}

// One table takes the project's products, both identities of a resource and the fixed internal
// products, so their GUIDs must not collide.
TDbTable ProductTable() {
  TDbTable t{"Product", {}};
  t.Add("ProductId", TDbFieldType::String, 38);
  t.Add("Name", TDbFieldType::WideString);
  t.Add("LastChange", TDbFieldType::DateTime);
  t.Add("EngName", TDbFieldType::WideString);
  t.Add("ChemName", TDbFieldType::WideString);
  t.Add("Language", TDbFieldType::Integer);
  return t;
}

// Unit and FuncUnit say what the factors in ProcessLinks refer to: one unit of the process's
// output.
TDbTable ProcessTable() {
  TDbTable t{"Process", {}};
  t.Add("ProcessId", TDbFieldType::String, 38);
  t.Add("Name", TDbFieldType::WideString);
  t.Add("LastChange", TDbFieldType::DateTime);
  t.Add("Organization", TDbFieldType::WideString);
  t.Add("EngName", TDbFieldType::WideString);
  t.Add("Language", TDbFieldType::Integer);
  t.Add("Author", TDbFieldType::WideString);
  t.Add("AllowWeb", TDbFieldType::Boolean);
  t.Add("IsDummy", TDbFieldType::Boolean);
  t.Add("iSpecificum", TDbFieldType::String, 38);
  t.Add("FuncUnit", TDbFieldType::Float);
  t.Add("Unit", TDbFieldType::WideString);
  t.Add("iProduct", TDbFieldType::String, 38);
  t.Add("iLocation", TDbFieldType::String, 38);
  t.Add("Reviewer", TDbFieldType::WideString);
  t.Add("ReviewState", TDbFieldType::Integer);
  t.Add("Description", TDbFieldType::Memo);
  t.Add("iNace", TDbFieldType::Integer);
  t.Add("ValidFrom", TDbFieldType::WideString);
  return t;
}

// The rows have no key of their own. They are found by iProcess and are replaced as a set.
TDbTable RefLinkTable() {
  TDbTable t{"RefLinkProcess", {}};
  t.Add("iProcess", TDbFieldType::String, 38);
  t.Add("iNumber", TDbFieldType::Integer);
  t.Add("iReference", TDbFieldType::String, 38);
  return t;
}

// Source and destination give the direction of a flow, and the null GUID stands on the side where
// no process is. Factor and Result may both be left empty, since a figure that is not a number is
// not written.
TDbTable LinksTable() {
  TDbTable t{"ProcessLinks", {}};
  t.Add("iProcessSource", TDbFieldType::String, 38);
  t.Add("iProcessDestination", TDbFieldType::String, 38);
  t.Add("iProduct", TDbFieldType::String, 38);
  t.Add("Factor", TDbFieldType::Float);
  t.Add("Unit", TDbFieldType::WideString);
  t.Add("iExchange", TDbFieldType::Integer);
  t.Add("iLinkKind", TDbFieldType::Integer);
  t.Add("aggregated", TDbFieldType::Boolean);
  t.Add("Result", TDbFieldType::Float);
  return t;
}

// Value is a text column because the number arrives already formatted by KastelAttributes.
TDbTable AttributesTable() {
  TDbTable t{"ProcessAttributes", {}};
  t.Add("iProcess", TDbFieldType::String, 38);
  t.Add("Name", TDbFieldType::WideString);
  t.Add("Attribute", TDbFieldType::WideString);
  t.Add("Value", TDbFieldType::WideString);
  t.Add("Unit", TDbFieldType::WideString);
  return t;
}

// The code parts have narrow widths, one character each for id1 and id2 and five for id3, so
// longer parts do not fit.
TDbTable NaceTable() {
  TDbTable t{"Y_Nace", {}};
  t.Add("id", TDbFieldType::Integer);
  t.Add("Name", TDbFieldType::WideString);
  t.Add("id1", TDbFieldType::WideString, 1);
  t.Add("id2", TDbFieldType::WideString, 1);
  t.Add("id3", TDbFieldType::WideString, 5);
  t.Add("nlevel", TDbFieldType::SmallInt);
  t.Add("ProcCount", TDbFieldType::Integer);
  return t;
}

/// Deletes the rows of a table whose key column holds a given key, and
/// that meet a further condition of the export's own; the key is always bound.
class TKeyDelete {
 public:
  /// `condition` is a constant of the export's own; where it names a
  /// value, as ":p2", that value is `extra`, bound like the key.
  TKeyDelete(TProjectDatabase& db, const std::string& table, const std::string& column,
             const std::string& condition = {}, std::optional<std::string> extra = std::nullopt)
      : FExtra(std::move(extra)), FStatement(db.Impl().Sql) {
    FStatement.alloc();
    // The parentheses keep an OR inside the condition tied to the key. Without them "key AND a OR
    // b" would delete the rows meeting b for all processes.
    FStatement.prepare("DELETE FROM " + QuoteIdentifier(table) + " WHERE " + QuoteIdentifier(column) + " = :p1" +
                       (condition.empty() ? std::string{} : " AND (" + condition + ")"));
    // SOCI binds the member by reference, which is why Delete only has to assign FKey. A moved or
    // copied object would leave the statement pointing at the old string.
    FStatement.exchange(soci::use(FKey));
    // Bound second, after the key, to fit ":p2". The value is fixed for the lifetime of the
    // statement.
    if (FExtra) FStatement.exchange(soci::use(*FExtra));
    FStatement.define_and_bind();
  }
  // Deletes all rows under the key that meet the condition; when there are none, nothing happens.
  // The prepared statement can run any number of times.
  void Delete(const std::string& key) {
    FKey = key;
    FStatement.execute(true);
  }

 private:
  std::string FKey;
  std::optional<std::string> FExtra;
  // Declared last so that it is destroyed first, before the strings it is bound to.
  soci::statement FStatement;
};

/// A table written by key: the keys and dates of its rows read once, each
/// object's row inserted when missing or replaced when the rule says so.
class TKeyedTable {
 public:
  // The members are built in the order of their declaration, and each one uses those before it:
  // table, columns, insert, delete. Reordering the fields would hand unbuilt objects to the
  // statements.
  TKeyedTable(TProjectDatabase& db, TDbTable table, const std::string& key)
      : FTable(std::move(table)), FColumns(FTable), FInsert(db, FColumns), FDelete(db, FTable.Name, key) {
    // `key` must be a column of the table, since the result of IndexOf is used without a test.
    const TDbField& keyField = FTable.Fields[*FTable.IndexOf(key)];
    // A table without LastChange is read by key alone. Its existing rows then count as undated, so
    // Wanted answers true for each object.
    const std::optional<std::size_t> change = FTable.IndexOf("LastChange");
    std::string sql = "SELECT " + TextColumn(db.Dialect(), keyField);
    if (change) sql += ", " + TextColumn(db.Dialect(), FTable.Fields[*change]);
    sql += " FROM " + QuoteIdentifier(FTable.Name);
    TTextQuery query(db, sql, change ? 2 : 1);
    while (query.Next()) {
      std::optional<std::string> date = change ? query.Get(1) : std::nullopt;
      // Should the table hold a key twice, the row read last decides the date.
      FRows[query.Text(0)] = date ? IsoToDate(*date) : std::nullopt;
    }
  }
  const TDbColumns& Columns() const { return FColumns; }
  const std::string& Name() const { return FTable.Name; }

  /// Whether the object with `key` and last change `changed` gets its row written.
  bool Wanted(const std::string& key, double changed, bool replaceSameDate) const {
    // The lookup compares texts exactly, so the caller must pass a key in the form KastelKey
    // gives, upper case included.
    const auto found = FRows.find(key);
    if (found == FRows.end()) return true;
    // A row without a date is older than any change.
    return !found->second || KastelRowOutdated(changed, *found->second, replaceSameDate);
  }
  /// Writes the row under `key`, replacing the row there.
  void Put(const std::string& key, const TDbRow& row) {
    // Replacing is a delete followed by an insert. It relies on FRows knowing the rows that exist,
    // so rows must not be added to the table past this object.
    if (FRows.count(key)) FDelete.Delete(key);
    FInsert.Write(row);
    // The new row is kept without a date, so a second object with the same key in this run counts
    // as wanted and takes the row over.
    FRows[key] = std::nullopt;
  }

 private:
  TDbTable FTable;
  TDbColumns FColumns;
  TRowWriter FInsert;
  TKeyDelete FDelete;
  // A missing key means there is no row; a key without a value means there is a row whose date is
  // unknown.
  std::unordered_map<std::string, std::optional<double>> FRows;
};

/// The tables of a process: its row, reference links and link rows.
class TProcessWriter {
 public:
  // Prepares the statements once for all processes to come. The null GUID's key is bound as ":p2"
  // of the output delete: a code 1 row given by the process is its own only when nobody receives
  // it, as with a co-product without credited process. Any other code 1 row is an input of the
  // process it goes to.
  TProcessWriter(TProjectDatabase& db, const TKastelOptions& options, TDateTime now)
      : FOptions(options),
        FNow(now),
        FProcess(db, ProcessTable(), "ProcessId"),
        FRefTable(RefLinkTable()),
        FRefColumns(FRefTable),
        FRefInsert(db, FRefColumns),
        FLinkTable(LinksTable()),
        FLinkColumns(FLinkTable),
        FLinkInsert(db, FLinkColumns),
        FRefDelete(db, "RefLinkProcess", "iProcess"),
        // A process's rows: the flows it receives (its inputs, their
        // transports, resources) and those it gives (output, credits,
        // emissions, co-products without credited process). Rows where it is
        // the supplier of another process belong to that process.
        FLinkDelete(db, "ProcessLinks", "iProcessDestination", "\"iExchange\" IN (1, 2, 8, 18)"),
        FOutputDelete(db, "ProcessLinks", "iProcessSource",
                      "\"iExchange\" IN (3, 4, 5, 6, 7, 19, 20, 21) OR "
                      "(\"iExchange\" = 1 AND \"iProcessDestination\" = :p2)",
                      KastelKey(TGUID{})),
        FAttributeDelete(db, "ProcessAttributes", "iProcess"),
        FAttributeTable(AttributesTable()),
        FAttributeColumns(FAttributeTable),
        FAttributeInsert(db, FAttributeColumns) {}

  /// Writes the process when its row is missing or outdated (`always`:
  /// whatever its dates say); true when it did. `attributes`: its
  /// attribute rows too.
  bool Write(TProzess& process, bool always, bool attributes, TExportResult& result);

 private:
  void ProcessRow(TProzess& process);
  void ReferenceRows(TProzess& process);
  void LinkRows(TProzess& process);
  void AttributeRows(TProzess& process);
  void LinkRow(const TGUID& source, const TGUID& destination, const TGUID& product, double factor,
               const std::string& unit, std::int64_t exchange, std::int64_t kind, bool aggregated = false,
               double result = 0);
  void EmissionRow(const TGUID& product, const TGUID& process, double factor, double result, std::int64_t exchange,
                   bool aggregated);
  void EmissionFactorRows(TProzess& process, bool withResults);
  void EmissionProductRows(TProzess& process);
  void ResourceRows(TProzess& process);
  void InputRows(TTransportLink* link, double demand, const TGUID& process, std::int64_t kind);
  void SupplierRow(const TProzess* supplier, double amount, const TGUID& process);
  void InputLinkRows(TProzess& process);
  void VehicleFuelRows(const TVerkehrsmittel& vehicle);
  void TreatmentRows(const TVerbrennung& plant);

  // Only a reference is kept, so the options must outlive the writer.
  const TKastelOptions& FOptions;
  TDateTime FNow;
  TKeyedTable FProcess;
  TDbTable FRefTable;
  TDbColumns FRefColumns;
  TRowWriter FRefInsert;
  TDbTable FLinkTable;
  TDbColumns FLinkColumns;
  TRowWriter FLinkInsert;
  TKeyDelete FRefDelete;
  TKeyDelete FLinkDelete;
  TKeyDelete FOutputDelete;
  TKeyDelete FAttributeDelete;
  TDbTable FAttributeTable;
  TDbColumns FAttributeColumns;
  TRowWriter FAttributeInsert;
  // The three counters cover one process: Write sets them to 0, the row functions raise them, and
  // Write adds them to the result at the end.
  long long FLinks = 0;
  long long FRefs = 0;
  long long FAttributes = 0;
};

// Keeps one entry per table, in the order in which the tables were first written. A project's 100
// products followed by 84 internal ones thus show as "Product" with 184. A count of 0 leaves no
// entry.
void AddWritten(TExportResult& result, const std::string& table, long long rows) {
  if (rows == 0) return;
  for (auto& [name, count] : result.Written)
    if (name == table) {
      count += rows;
      return;
    }
  result.Written.emplace_back(table, rows);
}

// A process whose row is current is left alone completely, links and references included, because
// the date of its Process row speaks for all its rows.
bool TProcessWriter::Write(TProzess& process, bool always, bool attributes, TExportResult& result) {
  const std::string key = KastelKey(process.GetGUID());
  if (!always && !FProcess.Wanted(key, process.GetLastModified(), FOptions.ReplaceSameDate)) return false;
  FLinks = FRefs = FAttributes = 0;
  ProcessRow(process);
  // Old rows of the process go first; the process is the destination of
  // its inputs and the source of its outputs and credits.
  FLinkDelete.Delete(key);
  FOutputDelete.Delete(key);
  FAttributeDelete.Delete(key);
  ReferenceRows(process);
  LinkRows(process);
  if (attributes) AttributeRows(process);
  AddWritten(result, "Process", 1);
  AddWritten(result, "RefLinkProcess", FRefs);
  AddWritten(result, "ProcessLinks", FLinks);
  AddWritten(result, "ProcessAttributes", FAttributes);
  return true;
}

void TProcessWriter::AttributeRows(TProzess& process) {
  TDbRow row(FAttributeColumns);
  const std::string key = KastelKey(process.GetGUID());
  for (const TKastelAttribute& attribute : KastelAttributes(process)) {
    // A text leaves Value and Unit unset and a number leaves Attribute unset. Without clearing,
    // those columns would keep what the row before had in them.
    row.Clear();
    row.Set("iProcess", key);
    row.Set("Name", attribute.Name);
    if (attribute.Attribute) row.Set("Attribute", *attribute.Attribute);
    if (attribute.Value) row.Set("Value", *attribute.Value);
    if (attribute.Unit) row.Set("Unit", *attribute.Unit);
    FAttributeInsert.Write(row);
    ++FAttributes;
  }
}

void TProcessWriter::ProcessRow(TProzess& process) {
  TDbRow row(FProcess.Columns());
  const std::string key = KastelKey(process.GetGUID());
  row.Set("ProcessId", key);
  row.Set("Name", process.GetName());
  // The row gets the time of the export, and Wanted later compares the process's own change with
  // it. A process changed at 10:00 and exported at 11:00 is skipped until it changes after 11:00.
  row.Set("LastChange", TDbDate{FNow});
  if (TLirvoObject* source = process.GetSource()) row.Set("Organization", source->GetName());
  row.Set("EngName", process.EngName());
  row.Set("Language", std::int64_t{process.Locale()});
  if (const TQ6Owner* owner = process.GetOwner()) row.Set("Author", owner->GetName());
  row.Set("AllowWeb", true);
  row.Set("IsDummy", false);
  row.Set("iSpecificum", std::string(kSpecificum));
  // The row describes one unit of output, which is also why LinkRows gives the output flow the
  // factor 1.
  row.Set("FuncUnit", 1.0);
  row.Set("Unit", process.ErzeugnisEinheit().Name());
  // Left empty for a process without output product.
  if (const TGUID product = KastelProduct(process); !product.IsNull()) row.Set("iProduct", KastelKey(product));
  const TGUID location = process.GetLocation().GetGUID();
  // A process without location gets an empty text here, while a missing product leaves its column
  // unset.
  row.Set("iLocation", location == TGUID{} ? std::string{} : KastelKey(location));
  if (const TQ6Owner* reviewer = process.GetReviewer()) {
    // The column takes the name of the reviewer's parent, not that of the reviewer. A reviewer
    // without parent leaves it empty.
    if (const TQ6Owner* organisation = reviewer->Parent()) row.Set("Reviewer", organisation->GetName());
  }
  row.Set("ReviewState", static_cast<std::int64_t>(process.ReviewStatus()));
  row.Set("Description", RichTextToPlain(process.Comment()));
  row.Set("iNace", std::int64_t{NaceCodeToInt(process.GetNaceCode())});
  // Leaves the column empty when the year is missing, so that the marker value does not appear as
  // a year.
  if (process.GetTimeRef() != kTimeRefMissing) row.Set("ValidFrom", std::to_string(process.GetTimeRef()));
  FProcess.Put(key, row);
}

void TProcessWriter::ReferenceRows(TProzess& process) {
  const std::string key = KastelKey(process.GetGUID());
  FRefDelete.Delete(key);
  // Holds the references written so far and doubles as the counter for iNumber. A reference must
  // be pushed before `add` runs, which makes the numbers start at 1.
  std::vector<TGUID> seen;
  TDbRow row(FRefColumns);
  // Sets all three columns on each call, so the shared row needs no clearing.
  auto add = [&](const TGUID& reference) {
    row.Set("iProcess", key);
    row.Set("iNumber", static_cast<std::int64_t>(seen.size()));
    row.Set("iReference", KastelKey(reference));
    FRefInsert.Write(row);
    ++FRefs;
  };
  for (int i = 0; i < process.CountReference(); ++i) {
    const TReferenceLink* link = process.ReferenceLink(i);
    if (!link) continue;
    const TGUID reference = link->StoredGUID();
    // A reference linked twice is written once, and the numbers stay without gaps: links to A, A,
    // B give A the number 1 and B the number 2.
    if (std::find(seen.begin(), seen.end(), reference) != seen.end()) continue;
    seen.push_back(reference);
    add(reference);
  }
  // The process stands as its own reference, under its own GUID. TKastelExporter::References
  // writes the matching Reference row under the same key when the same option is set.
  if (FOptions.WebReference) {
    seen.push_back(process.GetGUID());
    add(process.GetGUID());
  }
}

// Writes one flow from `source` to `destination`; the null GUID takes the place of a missing side.
// Callers pass amounts unchecked, since zeros and missing figures are sorted out here.
void TProcessWriter::LinkRow(const TGUID& source, const TGUID& destination, const TGUID& product, double factor,
                             const std::string& unit, std::int64_t exchange, std::int64_t kind, bool aggregated,
                             double result) {
  // A flow is written when its factor is a number other than 0, or when it
  // carries a result other than 0.
  const bool hasFactor = !std::isnan(factor) && factor != 0;
  // A NaN factor with a result of 5 gives a row with an empty Factor and Result 5, provided
  // `aggregated` is set. A factor of 0 without results gives no row.
  if (!hasFactor && !(aggregated && !std::isnan(result) && result != 0)) return;
  TDbRow row(FLinkColumns);
  row.Set("iProcessSource", KastelKey(source));
  row.Set("iProcessDestination", KastelKey(destination));
  row.Set("iProduct", KastelKey(product));
  if (!std::isnan(factor)) row.Set("Factor", factor);
  row.Set("Unit", unit);
  row.Set("iExchange", exchange);
  row.Set("iLinkKind", kind);
  row.Set("aggregated", aggregated);
  // A result passed without `aggregated` is not stored.
  if (aggregated && !std::isnan(result)) row.Set("Result", result);
  FLinkInsert.Write(row);
  ++FLinks;
}

// Writes an emission as a flow from the process to nobody. Unlike LinkRow it keeps a row that is
// zero throughout when `aggregated` is set, so an export with results lists each factor row of the
// process.
void TProcessWriter::EmissionRow(const TGUID& product, const TGUID& process, double factor, double result,
                                 std::int64_t exchange, bool aggregated) {
  auto nothing = [](double x) { return std::isnan(x) || x == 0; };
  if (!aggregated && nothing(factor) && nothing(result)) return;
  TDbRow row(FLinkColumns);
  row.Set("iProcessSource", KastelKey(process));
  row.Set("iProcessDestination", KastelKey(TGUID{}));
  row.Set("iProduct", KastelKey(product));
  if (!std::isnan(factor)) row.Set("Factor", factor);
  row.Set("Unit", UnitMass().Name());
  row.Set("iExchange", exchange);
  row.Set("iLinkKind", std::int64_t{lkOther});
  row.Set("aggregated", aggregated);
  if (aggregated && !std::isnan(result)) row.Set("Result", result);
  FLinkInsert.Write(row);
  ++FLinks;
}

void TProcessWriter::EmissionFactorRows(TProzess& process, bool withResults) {
  // A mixer emits nothing of its own: its rows carry the chain's results
  // alone, without factor, and so are written only with results.
  const bool mixer = dynamic_cast<const TDispatcher*>(&process) != nullptr;
  // Processes that are neither mixer nor real process, such as services, get no emission factor
  // rows.
  if (!mixer && !dynamic_cast<TRealProzess*>(&process)) return;
  // A vehicle's factors are per vehicle km; its row is per unit of what it carries.
  const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(&process);
  const double load = vehicle ? vehicle->GetBeladung() : 1.0;
  for (const int ei : KastelEmissionIndexes()) {
    if (!HasFactorRow(ei)) continue;
    // 0.15 kg per vehicle km at a load of 1.5 persons becomes 0.1 kg per person km. NaN for a
    // mixer makes EmissionRow leave the Factor column empty.
    const double factor = mixer ? std::nan("") : process.GetEF(static_cast<TEI_All>(ei)) / load;
    // Takes no process as argument: it answers for the last computation, so the process must have
    // been computed just before, as LinkRows does. Without results the 0 is neither stored nor
    // enough to cause a row.
    const double result = withResults ? StandardDemandEmission(static_cast<TEI_All>(ei), nullptr) : 0.0;
    EmissionRow(EIToGUID(ei), process.GetGUID(), factor, result, EmissionExchangeCode(ei), withResults);
  }
}

// Adds the emissions that are products of the project rather than fixed kinds. It reads results
// from those products and is therefore called only after the process was computed.
void TProcessWriter::EmissionProductRows(TProzess& process) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return;
  // One entry ties together how a filtered list is counted and read, which factor belongs to it
  // and which exchange code its rows get. The loop below can then treat the four lists alike.
  struct TList {
    int (TProductCollection::*Count)() const;
    TLirvoObject* (TProductCollection::*Get)(int) const;
    double (TProzess::*Factor)(const TLirvoObject*) const;
    std::int64_t Exchange;
  };
  static constexpr TList kLists[] = {
      {&TProductCollection::CountAir, &TProductCollection::GetFilteredAir, &TProzess::GetEFAir, 3},
      {&TProductCollection::CountGHG, &TProductCollection::GetFilteredGHG, &TProzess::GetEFAir, 3},
      {&TProductCollection::CountRes, &TProductCollection::GetFilteredRes, &TProzess::GetEFRes, 4},
      {&TProductCollection::CountSew, &TProductCollection::GetFilteredSew, &TProzess::GetEFSew, 4},
  };
  for (const TList& list : kLists) {
    for (int i = 0; i < (products->*list.Count)(); ++i) {
      const TLirvoObject* product = (products->*list.Get)(i);
      // Only balance products hold results; other entries of the filtered lists are passed over.
      const auto* balance = dynamic_cast<const TBilanzProdukt*>(product);
      if (!balance) continue;
      const double factor = (process.*list.Factor)(product);
      const double result = balance->GetErg(0, TScope::sc_Total, 1);
      // A row is dropped when both result and factor are negligible. EmissionRow would not do
      // this, as it keeps zero rows when `aggregated` is set. A result of 1e-31 with a NaN factor
      // is dropped, while a factor of 0.2 alone is enough to keep the row.
      if (std::abs(result) <= kNegligible && (std::isnan(factor) || std::abs(factor) <= kNegligible)) continue;
      EmissionRow(product->GetGUID(), process.GetGUID(), factor, result, list.Exchange, true);
    }
  }
}

// Writes what the process takes from outside the chain, with the null GUID as source: first the
// six fixed sums, then the single resources. The results come from the computation LinkRows has
// just run.
void TProcessWriter::ResourceRows(TProzess& process) {
  const std::string energy = UnitEnergy().Name();
  const std::string mass = UnitMass().Name();
  const TGUID self = process.GetGUID();
  const TStandardResources resources = StandardDemandResources();
  // Passing null as resource asks for the factor of the whole kind rather than of one resource.
  for (const TCumulativeProduct& sum : kCumulativeProducts)
    LinkRow(TGUID{}, self, StringToGUID(sum.Guid), process.DirectKeaFactor(nullptr, sum.Kind), energy, keCumulative,
            lkOther, true, resources.Of(sum.Sum, sum.Kind));
  const TProductCollection* products = ProjectProducts();
  // The test of `products` in the loop condition lets a missing collection pass as an empty one;
  // the six sums above are written either way.
  for (int i = 0; products && i < products->Count(); ++i) {
    const auto* resource = dynamic_cast<const TRessource*>(products->Object(i));
    if (!resource) continue;
    // Each resource can give two rows, one in energy and one in mass, under its two GUIDs.
    // Products writes a product row for each of them.
    LinkRow(TGUID{}, self, resource->EnergyGUID(), process.DirectKeaFactor(resource, resource->Kind()), energy,
            keResource, lkOther, true, resource->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_KEV, 0, 1));
    LinkRow(TGUID{}, self, resource->MaterialGUID(), process.DirectKsaFactor(resource, resource->Kind()), mass,
            keResource, lkOther, true, resource->GetUmsatz(TScope::sc_Total, TRessourceUmsatz::tru_Material, 0, 1));
  }
}

// Writes the flow from the supplier and, where the link has a transport, the service of that
// transport. `demand` is the need per output unit, which is multiplied by the value of the link.
// An empty link or one without supplier gives no rows, so callers can pass their slots as they
// are.
void TProcessWriter::InputRows(TTransportLink* link, double demand, const TGUID& process, std::int64_t kind) {
  if (!link) return;
  ILinkedProcess* linked = link->Supplier();
  auto* supplier = linked ? dynamic_cast<TProzess*>(linked->ModelObject()) : nullptr;
  if (!supplier) return;
  const double amount = demand * link->Value();
  TLirvoObject* product = link->GetProduct();
  // The product named on the link has precedence; without one the supplier's output product is
  // used.
  const TGUID productGuid = product ? product->GetGUID() : supplier->GetErzeugnisGUID();
  LinkRow(supplier->GetGUID(), process, productGuid, amount, supplier->ErzeugnisEinheit().Name(), keInput, kind);
  auto* transport = dynamic_cast<TProzess*>(link->GetTransportSystem());
  const ILinkedProduct* carried = product ? product->AsLinkedProduct() : nullptr;
  // Without a product there is no specific weight, and so no transport row. With 1000 kg per unit,
  // an amount of 0.5 and 200 km, the factor is 1000 * 0.5 * 0.001 * 200 = 100 t km.
  if (!transport || !carried) return;
  // The transport carries the input's mass over the link's distance, in t km.
  LinkRow(transport->GetGUID(), process, productGuid, carried->GetSpecWeight() * amount * 0.001 * link->TransLength(),
          transport->ErzeugnisEinheit().Name(), keTransport, kind);
}

// For flows that have no transport link, such as a motor's work or a sorbent. The product is the
// supplier's output, and no transport row follows. Without a supplier nothing is written.
void TProcessWriter::SupplierRow(const TProzess* supplier, double amount, const TGUID& process) {
  if (!supplier) return;
  LinkRow(supplier->GetGUID(), process, supplier->GetErzeugnisGUID(), amount, supplier->ErzeugnisEinheit().Name(),
          keInput, lkOther);
}

void TProcessWriter::VehicleFuelRows(const TVerkehrsmittel& vehicle) {
  const TGUID self = vehicle.GetGUID();
  // The consumption is per vehicle km, the vehicle's rows per person or
  // tonne km: each fuel's share divided by the load.
  const double load = vehicle.GetBeladung();
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    // Unused slots are skipped one by one, so a later fuel is still written when an earlier slot
    // is free.
    if (!vehicle.FuelInUse(nf)) continue;
    // With a consumption of 2,000,000, a share of 0.5 and a load of 2, the demand is 2,000,000 *
    // 1e-6 * 0.5 / 2 = 0.5.
    const double demand = vehicle.GetSpezVerbrauch(0, nf) * 1e-6 * vehicle.GetFuelShare(nf) / load;
    // The first fuel hangs on the vehicle's input link, which brings its own supplier, product and
    // transport. The further fuels have no such link, so their rows are put together below from
    // the fuel getters.
    if (nf == 1) {
      InputRows(vehicle.InputLink(), demand, self, lkOther);
      continue;
    }
    const TLirvoObject* fuel = vehicle.GetFuel(nf);
    if (const TProzess* supplier = vehicle.GetFuelSource(nf))
      LinkRow(supplier->GetGUID(), self, fuel ? fuel->GetGUID() : supplier->GetErzeugnisGUID(), demand,
              supplier->ErzeugnisEinheit().Name(), keInput, lkOther);
    // `carried` can be set only when `fuel` is, so the test of `carried` below also covers the use
    // of `fuel` in the transport row.
    const ILinkedProduct* carried = fuel ? fuel->AsLinkedProduct() : nullptr;
    if (const TProzess* transport = vehicle.GetFuelTransport(nf); transport && carried)
      LinkRow(transport->GetGUID(), self, fuel->GetGUID(),
              carried->GetSpecWeight() * demand * 0.001 * vehicle.GetFuelTransportLength(nf),
              transport->ErzeugnisEinheit().Name(), keTransport, lkOther);
  }
}

// The treatments themselves are skipped by Processes and refused by ExportProcessToKastel. What
// they consume would be lost if it were not booked on the plant here.
void TProcessWriter::TreatmentRows(const TVerbrennung& plant) {
  // Kastel keeps no flue-gas treatments: the plant's own rows carry what its
  // stages take, each stage's sorbent and the energy all stages use.
  const TGUID self = plant.GetGUID();
  // Stages count from 1, and a stage without filter is passed over. Each stage has its own sorbent
  // and so its own row.
  for (int stage = 1; stage <= nFilter; ++stage)
    if (const TFilter* filter = plant.GetFilter(stage))
      SupplierRow(filter->SorbensSource(), plant.SorbensConsum(stage), self);
  // The energy of all stages makes a single row. The supplier is looked up by the kind of energy,
  // so without any kind set there is nothing to look up.
  if (plant.FilterEnergy() != 0) SupplierRow(plant.GetAESource(plant.FilterEnergy()), plant.StageEnergyPerOutput(), self);
}

// Writes the flows a process receives, apart from construction materials, which LinkRows adds with
// their own link kind. The branches choose the main input by the kind of process; the blocks after
// them add what several kinds have in common.
void TProcessWriter::InputLinkRows(TProzess& process) {
  const TGUID self = process.GetGUID();
  if (auto* mixer = dynamic_cast<TDispatcher*>(&process)) {
    // A basis of 0 ends the loop before the division is reached, so the mixer gets no input rows.
    // With a basis of 100, an input of 25 gives 25 / 100 = 0.25 per unit of output.
    for (int i = 0; mixer->Bezug() != 0 && i < mixer->AnzahlEingaenge(); ++i)
      InputRows(mixer->GetTransportLink(i), 1.0 / mixer->Bezug(), self, lkOther);
    return;
  }
  auto* real = dynamic_cast<TRealProzess*>(&process);
  if (!real) return;
  // Each row carries the demand its line books per output unit in the balance.
  double auxPerUnit = 1.0;
  // A vehicle takes its main input by fuel slot, so it must not also run into the branches that
  // use the main input of a conversion or a transport.
  if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(real)) {
    VehicleFuelRows(*vehicle);
    // Auxiliary products are given per 1000 vehicle km.
    auxPerUnit = 1.0 / (kVehicleAuxBasis * vehicle->GetBeladung());
  } else if (dynamic_cast<TEUmwandlung*>(real) || dynamic_cast<TPUmwandlung*>(real)) {
    InputRows(real->InputLink(), real->MainInputPerOutput(), self, lkOther);
  } else if (auto* transport = dynamic_cast<TTransport*>(real)) {
    // The supplier delivers what arrives and what is lost on the way.
    InputRows(transport->InputLink(), transport->MainInputPerOutput(), self, lkOther);
    // The freight on a material transport's vehicle, the energy of a pipeline's compressor.
    if (auto* carrier = dynamic_cast<TMatTransport*>(transport); carrier && carrier->GetErzeugnis())
      SupplierRow(carrier->GetMotor(), carrier->MotorDemandPerUnit(), self);
    else if (auto* pipeline = dynamic_cast<TPipeline*>(transport); pipeline && pipeline->GetErzeugnis())
      SupplierRow(pipeline->GetMotor(), pipeline->MotorDemandPerUnit(), self);
  }
  // Stands apart from the chain above, because a conversion has auxiliary energy in addition to
  // its main input.
  if (auto* conversion = dynamic_cast<TUmwandlung*>(real))
    for (const auto& link : conversion->AuxEnergySlots()) InputRows(link.get(), 1.0, self, lkOther);
  if (auto* plant = dynamic_cast<TVerbrennung*>(real)) TreatmentRows(*plant);
  // A vehicle with a load of 2 uses 1 / (1000 * 2) = 0.0005 of each listed amount per unit of
  // output. For other processes the amount on the link counts as it is.
  for (const auto& link : real->AuxProducts().Slots()) InputRows(link.get(), auxPerUnit, self, lkOther);
  // The treated residue a handler takes comes from outside the chain.
  if (dynamic_cast<TResidualHandler*>(real))
    LinkRow(TGUID{}, self, TreatedResidueGUID(), 1.0, UnitMass().Name(), keInput, lkOther);
}

// Writes all link rows of a process whose old rows Write has already deleted. The computation must
// come first, because the functions that write results read them from the model.
void TProcessWriter::LinkRows(TProzess& process) {
  const TGUID self = process.GetGUID();
  if (FOptions.WithResults) {
    // The chain's results per unit of output: the process is computed alone.
    const TUnitResults computed = ComputeForOneUnit(process);
    // A process that cannot be computed raises an error, which ends a project export and rolls it
    // back.
    if (!computed.Computed) throw EQ6Error(computed.Fault);
    EmissionFactorRows(process, true);
    EmissionProductRows(process);
    ResourceRows(process);
  } else {
    // Without results only the direct factors are written; the emission products, the resources
    // and the sums are left out.
    EmissionFactorRows(process, false);
  }
  InputLinkRows(process);
  if (auto* real = dynamic_cast<TRealProzess*>(&process)) {
    // Construction materials are the only material inputs.
    for (int i = 0; i < real->CountMaterial(); ++i)
      InputRows(real->GetMaterialLink(i), real->ScalingValue(), self, lkMaterial);
    // A co-product is written with the process as source, whether or not another process is
    // credited for it.
    for (int i = 0; i < real->CountCredit(); ++i) {
      const TLirvoObject* product = real->GetCreditProduct(i);
      if (!product) continue;
      const TProzess* credited = real->GetCreditProcess(i);
      // The amount is in the co-product's own unit.
      const auto* coProduct = dynamic_cast<const TProdukt*>(product);
      // The unit comes from the co-product where it has one, then from the credited process, and
      // is empty when neither can tell.
      const std::string unit = coProduct ? coProduct->GetEinheit().Name()
                               : credited ? credited->ErzeugnisEinheitName()
                                          : std::string{};
      // An unknown amount becomes NaN, and LinkRow then writes no row for it.
      const double amount = real->CoProductPerOutput(i).value_or(std::numeric_limits<double>::quiet_NaN());
      // Without a credited process the row has code 1 and the null GUID as destination. This is
      // the combination that the output delete of TProcessWriter clears through ":p2".
      LinkRow(self, credited ? credited->GetGUID() : TGUID{}, product->GetGUID(), amount, unit,
              credited ? keCredit : keInput, lkOther);
    }
  }
  // A residual handler's output is the treated residue it took in: no output row.
  if (!dynamic_cast<TResidualHandler*>(&process))
    LinkRow(self, TGUID{}, KastelProduct(process), 1.0, process.ErzeugnisEinheit().Name(), keOutput, lkOther);
}

/// Runs the steps of a whole export.
class TKastelExporter {
 public:
  // Project, database, options and result are held by reference and must outlive the object.
  // `progress` may be null; the export then runs without display and cannot be cancelled.
  TKastelExporter(TProject& project, TProjectDatabase& db, const TKastelOptions& options, TDateTime now,
                  IProgress* progress, TExportResult& result)
      : FProject(project), FDb(db), FOptions(options), FNow(now), FProgress(progress), FResult(result) {}

  // The steps expect an open transaction and leave the commit to the caller. Each one adds the
  // rows it wrote to FResult.
  void Languages();
  void Locations();
  void Nace();
  void References();
  void Products();
  void Processes();

 private:
  /// Writes the fixed internal products; answers the rows written.
  long long WriteInternalProducts(TKeyedTable& rows, TDbRow& row);
  // Looks for a cancel before the step starts, even when the step has no items to count.
  void Step(const std::string& message, int items) {
    CheckCancel();
    if (!FProgress) return;
    FProgress->SetMessage(message, true);
    FProgress->SetMaxCounter(items);
  }
  void Item(int i) {
    if (FProgress) FProgress->SetItem(i);
  }
  // Pending messages are handled first so that a click on Cancel can arrive at all. The type
  // thrown is no std::exception, so a handler for export errors does not mistake it for a failure.
  void CheckCancel() const {
    Q6().UI().ProcessMessages();
    if (FProgress && FProgress->Cancelled()) throw TKastelCancelled{};
  }
  // An address given with the options goes before the one from the settings.
  std::string DocumentationAddress() const {
    return FOptions.DocumentationAddress.empty() ? DocumentationAddressSetting() : FOptions.DocumentationAddress;
  }
  void RequireTable(const std::string& name) {
    if (!FDb.TableExists(name)) throw EQ6Error("Kastel database: the table " + name + " is missing");
  }

  TProject& FProject;
  TProjectDatabase& FDb;
  const TKastelOptions& FOptions;
  TDateTime FNow;
  IProgress* FProgress;
  TExportResult& FResult;
};

void TKastelExporter::Languages() {
  RequireTable("Z_Languages");
  Step("Z_Languages", 0);
  // The table is emptied and filled again on each export, so languages no longer present
  // disappear. Nothing is compared by date here.
  FDb.ClearTable("Z_Languages");
  const TDbTable table = LanguagesTable();
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  TDbRow row(columns);
  long long count = 0;
  for (const TLCID locale : SystemLocales()) {
    row.Set("LangId", std::int64_t{locale});
    row.Set("LangName", GetLocaleString(locale, LOCALE_SLANGUAGE));
    row.Set("LangNameLocal", GetLocaleString(locale, LOCALE_SNATIVELANGNAME));
    row.Set("LangNameEnglish", GetLocaleString(locale, LOCALE_SENGLANGUAGE));
    insert.Write(row);
    ++count;
  }
  AddWritten(FResult, "Z_Languages", count);
}

void TKastelExporter::Locations() {
  // Without a location tree the table is neither created nor touched.
  if (!FProject.LocationTree()) return;
  Step("Ortsbezüge", 0);
  TDbTable table = LocationTable();
  // Must come before TKeyedTable, whose constructor reads the rows of the table.
  FDb.EnsureTable(table);
  TKeyedTable rows(FDb, table, "LocationId");
  TDbRow row(rows.Columns());
  long long count = 0;
  const TQ6Location& root = *FProject.LocationTree();
  // Every node has a row, the world root and the regions included.
  root.ForEach([&](const TQ6HierachicObject& node) {
    const std::string key = KastelKey(node.GetGUID());
    // Leaves only this node; the walk goes on, so a changed child under an unchanged parent is
    // still written.
    if (!rows.Wanted(key, node.GetLastModified(), FOptions.ReplaceSameDate)) return;
    row.Clear();
    row.Set("LocationId", key);
    row.Set("Name", node.GetName());
    // Stores the node's own change date, not the time of the export. On the next export the
    // difference is about 0, and the node is skipped unless same dates are to be replaced.
    row.Set("LastChange", TDbDate{node.GetLastModified()});
    if (const TQ6Owner* owner = node.GetOwner()) row.Set("iAuthor", owner->GetName());
    // The root has no parent and keeps an empty iParent.
    if (node.Parent()) row.Set("iParent", KastelKey(node.Parent()->GetGUID()));
    row.Set("iProcessState", std::int64_t{0});
    rows.Put(key, row);
    ++count;
  });
  AddWritten(FResult, "Y_Location", count);
}

void TKastelExporter::Nace() {
  if (!HasNaceTree()) return;
  Step("Nace Codes", 0);
  TDbTable table = NaceTable();
  FDb.EnsureTable(table);
  FDb.ClearTable(table.Name);
  const TDbColumns columns(table);
  TRowWriter insert(FDb, columns);
  // Every node has a row, the root included; a node whose id an earlier
  // node has already takes that row over.
  std::vector<TDbRow> rows;
  // Maps an id to its place in `rows`. Positions are stored rather than pointers because the
  // vector moves its rows when it grows.
  std::unordered_map<std::int32_t, std::size_t> byId;
  NaceTree().ForEach([&](const TQ6HierachicObject& node) {
    const auto* nace = dynamic_cast<const TQ6Nace*>(&node);
    if (!nace) return;
    // rows.size() is taken before the new row is added and is therefore the index that row will
    // get. With the ids 10, 20, 10 two rows result, and the first ends up with the values of the
    // third node.
    const auto [at, added] = byId.try_emplace(nace->FullId(), rows.size());
    if (added) rows.emplace_back(columns);
    TDbRow& row = rows[at->second];
    row.Set("id", std::int64_t{nace->FullId()});
    row.Set("Name", nace->GetName());
    row.Set("id1", nace->cl1());
    row.Set("id2", nace->cl2());
    row.Set("id3", nace->GetCodeText());
    row.Set("nlevel", std::int64_t{nace->Level()});
  });
  // Written only after the whole tree was walked, because until then a later node may still
  // overwrite a collected row.
  for (const TDbRow& row : rows) insert.Write(row);
  const auto count = static_cast<long long>(rows.size());
  AddWritten(FResult, table.Name, count);
}

void TKastelExporter::References() {
  RequireTable("Reference");
  TLirvoCollection* references = FProject.Collection(TCollectionSlot::References);
  TProcessCollection* processes = FProject.Processes();
  // Counts both loops below, which share the running number `item`, so the progress runs through
  // once.
  const int items = (references ? references->Count() : 0) + (FOptions.WebReference && processes ? processes->Count() : 0);
  Step(references ? references->Bezeichnung() : "Reference", items);
  TKeyedTable rows(FDb, ReferenceTable(), "ReferenceId");
  TDbRow row(rows.Columns());
  long long count = 0;
  int item = 0;
  for (int i = 0; references && i < references->Count(); ++i) {
    Item(++item);
    TLirvoObject* reference = references->Object(i);
    if (!reference) continue;
    const std::string key = KastelKey(reference->GetGUID());
    // A skipped reference has already been counted as an item, so the display does not fall
    // behind.
    if (!rows.Wanted(key, reference->GetLastModified(), FOptions.ReplaceSameDate)) continue;
    row.Clear();
    row.Set("ReferenceId", key);
    row.Set("Name", reference->GetName());
    row.Set("LastChange", TDbDate{FNow});
    row.Set("iKind", ReferenceKind(*reference));
    row.Set("Description", RichTextToPlain(reference->Comment()));
    rows.Put(key, row);
    ++count;
    CheckCancel();
  }
  // These rows are written without asking Wanted, so a changed process name or documentation
  // address reaches the table even when the process has kept its date.
  for (int i = 0; FOptions.WebReference && processes && i < processes->Count(); ++i) {
    Item(++item);
    TProzess* process = processes->Process(i);
    if (!process) continue;
    const std::string key = KastelKey(process->GetGUID());
    row.Clear();
    row.Set("ReferenceId", key);
    row.Set("Name", "Originaldokumentation von '" + process->GetName() + "'");
    row.Set("LastChange", TDbDate{FNow});
    row.Set("iKind", std::int64_t{6});
    // The key follows the address directly, braces included, so the address must end where the key
    // is to begin.
    row.Set("Description", DocumentationAddress() + key);
    rows.Put(key, row);
    ++count;
    CheckCancel();
  }
  AddWritten(FResult, "Reference", count);
}

void TKastelExporter::Products() {
  RequireTable("Product");
  TLirvoCollection* products = FProject.Collection(TCollectionSlot::Products);
  Step(products ? products->Bezeichnung() : "Product", products ? products->Count() : 0);
  TKeyedTable rows(FDb, ProductTable(), "ProductId");
  TDbRow row(rows.Columns());
  long long count = 0;
  // Takes the GUID apart from the product because a resource is written twice, under two keys but
  // with the same data and the same change date.
  auto put = [&](const TGUID& guid, const TLirvoObject& product) {
    const std::string key = KastelKey(guid);
    if (!rows.Wanted(key, product.GetLastModified(), FOptions.ReplaceSameDate)) return;
    row.Clear();
    row.Set("ProductId", key);
    row.Set("Name", product.GetName());
    row.Set("LastChange", TDbDate{FNow});
    row.Set("EngName", product.EngName());
    row.Set("ChemName", product.GetName());
    row.Set("Language", std::int64_t{product.Locale()});
    rows.Put(key, row);
    ++count;
  };
  for (int i = 0; products && i < products->Count(); ++i) {
    Item(i + 1);
    TLirvoObject* product = products->Object(i);
    if (!product) continue;
    // A resource is entered under the GUIDs that ResourceRows uses in its mass and energy rows,
    // not through the general branch.
    if (const auto* resource = dynamic_cast<const TRessource*>(product)) {
      // A resource counted in energy appears under its second identity too.
      put(resource->MaterialGUID(), *product);
      put(resource->EnergyGUID(), *product);
    } else {
      put(product->GetGUID(), *product);
    }
    CheckCancel();
  }
  AddWritten(FResult, "Product", count);
  Step("Lirvo Interna", 0);
  // A failure among the fixed internal products costs only those rows: the
  // user is told and the export goes on with the processes.
  FDb.Execute("SAVEPOINT lirvo_internal");
  try {
    // The count is added only after the function has returned, so rows undone by the savepoint are
    // not reported.
    AddWritten(FResult, "Product", WriteInternalProducts(rows, row));
    FDb.Execute("RELEASE SAVEPOINT lirvo_internal");
  } catch (const std::exception& e) {
    // Undoes the table rows but not the key map inside `rows`, so `rows` must not be used after
    // this block. The savepoint outlives the rollback and is released separately.
    FDb.Execute("ROLLBACK TO SAVEPOINT lirvo_internal");
    FDb.Execute("RELEASE SAVEPOINT lirvo_internal");
    ShowIgnoredException("Export", e);
  }
}

// Returns 84 when all goes well: 48 emission kinds, 15 fixed products and 21 contents. Errors are
// left to the caller, which holds the savepoint.
long long TKastelExporter::WriteInternalProducts(TKeyedTable& rows, TDbRow& row) {
  long long count = 0;
  // The fixed internal products are rewritten in every export: first every
  // emission kind the link rows name, then the services and sums.
  auto putInternal = [&](const std::string& key, const std::string& name) {
    row.Clear();
    row.Set("ProductId", key);
    row.Set("Name", name);
    row.Set("LastChange", TDbDate{FNow});
    row.Set("EngName", name);
    row.Set("ChemName", name);
    row.Set("Language", std::int64_t{1031});
    rows.Put(key, row);
    ++count;
  };
  // Includes the two kinds that HasFactorRow leaves out, since they have a product even though no
  // factor row names them.
  for (const int ei : KastelEmissionIndexes()) putInternal(KastelKey(EIToGUID(ei)), GetEmissionName(ei));
  for (const TInternalProduct& internal : InternalProducts()) {
    std::string name;
    for (const char* text : internal.Texts) name += Tr(text);
    const std::string key = internal.Guid;
    row.Clear();
    row.Set("ProductId", key);
    row.Set("Name", name);
    row.Set("LastChange", TDbDate{FNow});
    row.Set("EngName", name);
    row.Set("ChemName", name);
    row.Set("Language", std::int64_t{1031});
    rows.Put(key, row);
    ++count;
  }
  // The contents of fuels and gases are named only.
  for (const auto& [guid, text] : ContentProducts()) {
    // Clearing matters here: the row still holds the date, language and further names of the
    // product before, which must not reach these rows.
    row.Clear();
    row.Set("ProductId", std::string(guid));
    row.Set("Name", Tr(text));
    rows.Put(guid, row);
    ++count;
  }
  return count;
}

void TKastelExporter::Processes() {
  // All four tables are checked before the first write, so a missing one is reported by name
  // instead of failing halfway through a process.
  for (const char* table : {"Process", "RefLinkProcess", "ProcessLinks", "ProcessAttributes"}) RequireTable(table);
  TProcessCollection* processes = FProject.Processes();
  if (!processes) return;
  Step(processes->Bezeichnung(), processes->Count());
  // One writer serves all processes, so the existing keys are read once and the statements are
  // prepared once.
  TProcessWriter writer(FDb, FOptions, FNow);
  for (int i = 0; i < processes->Count(); ++i) {
    Item(i + 1);
    TProzess* process = processes->Process(i);
    // Kastel keeps no flue-gas treatments: they are part of their plants there.
    if (!process || dynamic_cast<const TFilter*>(process)) continue;
    try {
      // Unchanged processes are skipped by date, and attribute rows are written along with the
      // others.
      writer.Write(*process, false, true, FResult);
    } catch (const std::exception& e) {
      // A process that cannot be written ends the export: what was written
      // before it is rolled back with the rest.
      throw EQ6Error("Exportproblems with '" + process->GetName() + "'" + e.what());
    }
    // Stands outside the try block and between two processes, so a cancel falls after a process is
    // complete.
    CheckCancel();
  }
}

/// Rolls the transaction back unless it was committed.
class TKastelTransaction {
 public:
  // The transaction starts with the object. If Begin throws, the destructor does not run, and
  // there is nothing to roll back.
  explicit TKastelTransaction(TProjectDatabase& db) : FDb(db) { FDb.Begin(); }
  ~TKastelTransaction() {
    if (!FOpen) return;
    // The destructor may run while another exception is passing through, and a second one leaving
    // it would end the program.
    try {
      FDb.Rollback();
    } catch (const std::exception&) {
      // The connection is gone: the server rolls back by itself.
    }
  }
  // A copy would be a second owner and could roll back what the first has committed.
  TKastelTransaction(const TKastelTransaction&) = delete;
  TKastelTransaction& operator=(const TKastelTransaction&) = delete;
  void Commit() {
    FDb.Commit();
    // Set only after the commit has succeeded. If Commit throws, the transaction still counts as
    // open and the destructor rolls it back.
    FOpen = false;
  }

 private:
  TProjectDatabase& FDb;
  bool FOpen = true;
};

}  // namespace

const std::string& DefaultDocumentationAddress() {
  static const std::string address = "https://www.sarnwerk.de/lirvo/doc?id=";
  return address;
}

// Reads the setting on each call and falls back to the default where none is stored.
std::string DocumentationAddressSetting() {
  return Q6().Settings().ReadString("kastel", "documentation", DefaultDocumentationAddress());
}

// Gives the one spelling of a GUID used throughout the tables. FRows compares keys as texts, and
// the fixed GUIDs in this file are in upper case, so a lower-case key would count as a different
// row.
std::string KastelKey(const TGUID& guid) {
  std::string text = GUIDToString(guid);
  // The cast to unsigned char is required because toupper is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool KastelRowOutdated(double objectChange, double rowChange, bool replaceSameDate) {
  // Dates count in days, so the margin is about 0.0000231. A change 1 second after the row's date,
  // about 0.0000116, leaves the row as it is; a change 3 seconds after it, about 0.0000347,
  // replaces it. With replaceSameDate the dates do not matter, even when the row is the newer one.
  return replaceSameDate || objectChange - rowChange > kSameDateMargin;
}

// Failures and a cancel inside the try block are reported in the result, not thrown. Committed
// tells whether the database was changed.
TExportResult ExportProjectToKastel(TProject& project, TProjectDatabase& db, const TKastelOptions& options,
                                    const IClock& clock, IProgress* progress) {
  TExportResult result;
  if (TProcessCollection* processes = project.Processes()) {
    // Must run before Check. Both happen ahead of the transaction, so a project with faulty
    // processes leaves the database untouched.
    PrepareMixersForCheck(*processes);
    if (const TProcessCheck check = processes->Check(false); check.Process) {
      result.Failure =
          Tr("Fehler in Prozess:") + " " + check.Process->GetName() + "\r\n" + CheckErrorsText(check.Flags, false);
      return result;
    }
  }
  // The clock is read once, so all rows stamped with the time of the export carry the same date.
  TKastelExporter exporter(project, db, options, clock.Now(), progress, result);
  try {
    // Declared inside the try block so that its destructor has already rolled back by the time a
    // handler below runs.
    TKastelTransaction transaction(db);
    exporter.Languages();
    exporter.Locations();
    exporter.Nace();
    exporter.References();
    exporter.Products();
    exporter.Processes();
    transaction.Commit();
    result.Committed = true;
    // Runs after the commit, so an error here can no longer undo the export.
    ListCuts(db, "Kastel", result);
  } catch (const TKastelCancelled&) {
    result.Cancelled = true;
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
  // The counts describe rows that were rolled back, so they are not reported.
  if (!result.Committed) result.Written.clear();
  return result;
}

// Writes the process into its own tables only. The products, references, locations and suppliers
// it names by key are not written along, so they have to come from a project export.
TExportResult ExportProcessToKastel(TProzess& process, TProjectDatabase& db, const TKastelOptions& options,
                                    const IClock& clock) {
  // A treatment is refused by an exception, unlike the failures further down, which are returned
  // in the result.
  if (dynamic_cast<const TFilter*>(&process))
    throw EQ6Error("Kastel keeps no flue-gas treatment: " + process.GetName());
  TExportResult result;
  try {
    TKastelTransaction transaction(db);
    TProcessWriter writer(db, options, clock.Now());
    // Passes `always`, so the process is written whatever its dates say, and leaves out the
    // attribute rows.
    writer.Write(process, true, false, result);
    transaction.Commit();
    result.Committed = true;
    ListCuts(db, process.GetName(), result);
  } catch (const std::exception& e) {
    result.Failure = e.what();
  }
  if (!result.Committed) result.Written.clear();
  return result;
}

}  // namespace lirvo
