/*
 * Turns the master-data workbook into in-memory link tables and keeps them in one state per
 * context, reached through DataRaster(). The path overload of LoadDataRaster opens only the sheets
 * needed and passes the workbook to the other overload, which runs the load steps in order on a
 * TRasterReader. Sheets of object rows are read by one routine driven by layout constants, while
 * locations and the two code sheets have readers of their own. Everything gathers in a local state
 * that replaces the shared one as the last act, so an exception on the way leaves the old tables
 * in use.
 */
#include "exchange/workbook/data_raster.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/utilities.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/workbook.h"
#include "refdata/locations.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace lirvo {
namespace {

// The constructor names the raster by language, so a file name exists before a load or update has
// set one.
struct TDataRasterPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  TDataRasterPart() { State.RasterFileName = InitDataRasterName(); }
  TDataRasterState State;
};

/// Column numbers by letter.
constexpr int A = 1, B = 2, C = 3, D = 4, E = 5, F = 6, G = 7;

/// How a sheet of object rows is read: the row is taken when every column of
/// `Needed` holds something, reading stops at the first row where all of them
/// are empty (for the material products only after `ReadAtLeastTo`).
struct TObjectSheet {
  const char* Sheet;
  int FirstRow;
  int NameColumn;
  // The lists refer to arrays that live as long as the layout they initialise, so layouts belong
  // at namespace scope; a copy of one would not own its columns.
  std::initializer_list<int> Needed;
  // At most four columns, the size of aGUID. The first is also in `Needed` in each layout below,
  // so a row that is taken gives at least one GUID.
  std::initializer_list<int> GuidColumns;  ///< slot 1, then the year slots
  // A pointer to member, so the layout names a table without being tied to one state; several
  // layouts may fill the same table.
  TExcelLinks TDataRasterState::*Table;
  int ReadAtLeastTo = 0;
};

const TObjectSheet kEnergySuppliers{"en", 6, A, {A, B, C}, {C, D, E, F}, &TDataRasterState::ProcessLinks};
// Column D is left out of the GUIDs because it holds the product's GUID, which kMaterialProducts
// reads from the same rows.
const TObjectSheet kMaterialSuppliers{"mat", 7, A, {A, B, C}, {C, E, F, G}, &TDataRasterState::ProcessLinks};
const TObjectSheet kTransports{"trans", 6, A, {A, B}, {B, C, D, E}, &TDataRasterState::ProcessLinks};
const TObjectSheet kResidues{"ent", 6, A, {A, B}, {B}, &TDataRasterState::ProcessLinks};
const TObjectSheet kOrganisations{"org", 4, A, {A, B}, {B}, &TDataRasterState::OwnerLinks};
const TObjectSheet kUsers{"nam", 4, A, {A, B}, {B}, &TDataRasterState::OwnerLinks};
const TObjectSheet kSources{"source", 4, A, {A, B}, {B}, &TDataRasterState::SourceLinks};
const TObjectSheet kProducts{"prod", 6, A, {A, B}, {B, C, D, E}, &TDataRasterState::ProductLinks};
// Second use of "mat", this time for the products. Rows with B and D both empty are passed over up
// to row 158; from row 159 on the first such row ends the reading.
const TObjectSheet kMaterialProducts{"mat", 7, B, {B, D}, {D}, &TDataRasterState::ProductLinks, 158};
const TObjectSheet kReferences{"lit0", 6, A, {A, C}, {C}, &TDataRasterState::ReferenceLinks};
const TObjectSheet kCategories{"tech", 4, A, {A, B}, {B}, &TDataRasterState::CategoryLinks};
const TObjectSheet kTechnologies{"em", 6, A, {A, B}, {B}, &TDataRasterState::TechnologyLinks};

/// Reads the raster into a state of its own; the caller takes it over when
/// the whole raster was read.
class TRasterReader {
 public:
  // The workbook and the target state are held by reference and must outlive the reader.
  TRasterReader(const TWorkbook& book, std::string label, TDataRasterState& into)
      : FBook(book), FLabel(std::move(label)), FInto(into) {}

  void ObjectSheet(const TObjectSheet& layout);
  void Locations();
  void NaceCodes();
  void SnapCodes();

 private:
  const TWorksheet& Sheet(const char* name) const;
  // Being noreturn, it lets Guid and CodePart use their result after the check without another
  // branch.
  [[noreturn]] void Fail(const TWorksheet& sheet, int row, int column, const std::string& why) const;
  TGUID Guid(const TWorksheet& sheet, int row, int column, const std::string& text) const;
  int CodePart(const TWorksheet& sheet, int row, std::string_view digits) const;
  /// The rows of a code sheet from row 4: code in A, name in B, up to the
  /// first row without either; `id` turns a row's code into its link's id.
  template <typename TLink, typename Id>
  void CodeRows(const char* sheetName, std::vector<TLink>& links, Id id) const;

  const TWorkbook& FBook;
  std::string FLabel;
  TDataRasterState& FInto;
};

const TWorksheet& TRasterReader::Sheet(const char* name) const {
  const TWorksheet* sheet = FBook.FindSheet(name);
  if (!sheet) throw EQ6Error(FLabel + ": " + TrFormat("Das Datenraster hat kein Blatt \"%s\".", name));
  return *sheet;
}

// Builds messages of the form "label: prod!B7: reason", so that the user can go straight to the
// cell.
void TRasterReader::Fail(const TWorksheet& sheet, int row, int column, const std::string& why) const {
  throw EQ6Error(FLabel + ": " + sheet.Name() + "!" + RasterCellAddress(row, column) + ": " + why);
}

TGUID TRasterReader::Guid(const TWorksheet& sheet, int row, int column, const std::string& text) const {
  const std::optional<TGUID> guid = TryStringToGUID(text);
  if (!guid) Fail(sheet, row, column, TrFormat("'%s' ist keine gültige GUID.", text));
  return *guid;
}

void TRasterReader::ObjectSheet(const TObjectSheet& layout) {
  const TWorksheet& sheet = Sheet(layout.Sheet);
  TExcelLinks& table = FInto.*layout.Table;
  const int lastRow = LastUsedRow(sheet);
  for (int row = layout.FirstRow; row <= lastRow; ++row) {
    // Both start true and are refuted column by column. A partly filled row ends with both false:
    // it is skipped but does not stop the reading.
    bool all = true, none = true;
    for (int column : layout.Needed) {
      const bool empty = RasterCellText(sheet, row, column).empty();
      all = all && !empty;
      none = none && empty;
    }
    // Must come before the test of `all`: an empty row fails that one too and would be skipped
    // instead of ending the loop.
    if (none && row > layout.ReadAtLeastTo) break;
    if (!all) continue;
    TExcelLink link;
    link.Name = RasterCellText(sheet, row, layout.NameColumn);
    link.Sheet = layout.Sheet;
    link.Cell = RasterCellAddress(row, layout.NameColumn);
    // The default of 1 is reset because the count also serves as the index of the next free slot.
    link.CountGUID = 0;
    for (int column : layout.GuidColumns) {
      const std::string text = RasterCellText(sheet, row, column);
      // The first gap ends the row's GUIDs, so the filled slots stay contiguous. With C and E
      // filled but D empty on "en", only C is taken and the count is 1.
      if (text.empty()) break;
      link.aGUID[static_cast<std::size_t>(link.CountGUID++)] = Guid(sheet, row, column, text);
    }
    table.push_back(std::move(link));
  }
}

// Differs from the object sheets in that a row needs a name and either a code or a GUID. A GUID in
// the sheet wins; only without one is a two-letter code looked up as a country.
void TRasterReader::Locations() {
  const TWorksheet& sheet = Sheet("loc");
  const int lastRow = LastUsedRow(sheet);
  for (int row = 4; row <= lastRow; ++row) {
    const std::string code = RasterCellText(sheet, row, A);
    const std::string name = RasterCellText(sheet, row, B);
    if (code.empty() && name.empty()) break;
    const std::string guid = RasterCellText(sheet, row, C);
    if (name.empty() || (code.empty() && guid.empty())) continue;
    TExcelLink link;
    link.Name = name;
    link.Sheet = "loc";
    link.Cell = RasterCellAddress(row, B);
    if (!guid.empty()) {
      link.aGUID[0] = Guid(sheet, row, C, guid);
    } else if (code.size() == 2) {
      // The casts matter because isalpha is undefined for negative values, which the bytes of an
      // umlaut can be where char is signed.
      if (!std::isalpha(static_cast<unsigned char>(code[0])) || !std::isalpha(static_cast<unsigned char>(code[1])))
        Fail(sheet, row, A, TrFormat("'%s' ist kein Ländercode.", code));
      const TCountryCode country = LettersToCountryCode(code);
      // Without a location tree, or for a country it lacks, the link is still added and keeps its
      // initial GUID. The same holds for codes of other lengths.
      if (HasLocationTree())
        if (const TQ6Location* found = LocationTree().GetCountry(country)) link.aGUID[0] = found->GetGUID();
    }
    FInto.LocationLinks.push_back(std::move(link));
  }
}

// Takes the digits only if from_chars consumes all of them, so "1a" and an empty part fail. The
// limit of 255 keeps each part within one byte, as both kinds of code store it; "-1" parses and is
// caught by the range test.
int TRasterReader::CodePart(const TWorksheet& sheet, int row, std::string_view digits) const {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 255)
    Fail(sheet, row, A, TrFormat("'%s' ist kein gültiger Teil eines Codes.", std::string(digits)));
  return value;
}

// A row with only a code or only a name is skipped, while one with neither ends the sheet. `id`
// may throw through Fail, which ends the whole load.
template <typename TLink, typename Id>
void TRasterReader::CodeRows(const char* sheetName, std::vector<TLink>& links, Id id) const {
  const TWorksheet& sheet = Sheet(sheetName);
  const int lastRow = LastUsedRow(sheet);
  for (int row = 4; row <= lastRow; ++row) {
    const std::string code = RasterCellText(sheet, row, A);
    const std::string name = RasterCellText(sheet, row, B);
    if (code.empty() && name.empty()) break;
    if (code.empty() || name.empty()) continue;
    TLink link;
    link.Name = name;
    link.Cell = RasterCellAddress(row, B);
    link.id = id(sheet, row, code);
    links.push_back(std::move(link));
  }
}

// Picks the parts by position: "01.11" gives division 1, group 1 and class 1, and the character at
// the third place is not looked at. A three-character code is read whole as the division, and a
// single character leaves the code at its defaults.
void TRasterReader::NaceCodes() {
  CodeRows("nace", FInto.NaceLinks, [this](const TWorksheet& sheet, int row, std::string_view text) {
    TNaceCode id;
    if (text.size() >= 2) id.Division = static_cast<std::uint8_t>(CodePart(sheet, row, text.substr(0, 2)));
    if (text.size() == 3) id.Division = static_cast<std::uint8_t>(CodePart(sheet, row, text));
    if (text.size() >= 4) id.Group = static_cast<std::uint8_t>(CodePart(sheet, row, text.substr(3, 1)));
    if (text.size() >= 5) id.Class = static_cast<std::uint8_t>(CodePart(sheet, row, text.substr(4, 1)));
    return id;
  });
}

void TRasterReader::SnapCodes() {
  CodeRows("snap", FInto.SnapLinks, [this](const TWorksheet& sheet, int row, const std::string& code) {
    // Short codes are filled with zeros on the right and longer ones cut to six: "0101" becomes
    // "010100", which gives 1 * 65536 + 1 * 256 + 0 = 65792. The string must stay a named local
    // because the view below points into it.
    const std::string padded = (code + "000000").substr(0, 6);
    const std::string_view text = padded;
    return CodePart(sheet, row, text.substr(0, 2)) * 65536 + CodePart(sheet, row, text.substr(2, 2)) * 256 +
           CodePart(sheet, row, text.substr(4, 2));
  });
}

/// A step of the load: its message in the progress window and what it reads.
struct TLoadStep {
  const char* Message;
  // A plain function pointer, so the lambdas in the table cannot capture and get the reader as
  // their argument.
  void (*Read)(TRasterReader& reader);
  // When false, the message is shown as it stands, without a lookup by Tr.
  bool Translated = true;
};

// The order also fixes the order of links in shared tables: ProcessLinks holds energy suppliers,
// then material suppliers, transports and residues.
constexpr TLoadStep kLoadSteps[] = {
    {N_("Energielieferanten werden geladen"), [](TRasterReader& r) { r.ObjectSheet(kEnergySuppliers); }},
    {N_("Materiallieferanten werden geladen"), [](TRasterReader& r) { r.ObjectSheet(kMaterialSuppliers); }},
    {N_("Transportsysteme werden geladen"), [](TRasterReader& r) { r.ObjectSheet(kTransports); }},
    {N_("Reststoffbehandlungssysteme werden geladen"), [](TRasterReader& r) { r.ObjectSheet(kResidues); }},
    {N_("Liste der Organisationen wird geladen"), [](TRasterReader& r) { r.ObjectSheet(kOrganisations); }},
    {N_("Liste der Bearbeiter wird geladen"), [](TRasterReader& r) { r.ObjectSheet(kUsers); }},
    {N_("Liste der Quellen wird geladen"), [](TRasterReader& r) { r.ObjectSheet(kSources); }},
    {N_("Produktliste wird geladen"),
     [](TRasterReader& r) {
       // Both sheets append to ProductLinks, those of "prod" first.
       r.ObjectSheet(kProducts);
       r.ObjectSheet(kMaterialProducts);
     }},
    {"Referenzliste wird geladen", [](TRasterReader& r) { r.ObjectSheet(kReferences); }, false},
    {N_("Orts-/Länderliste wird geladen"), [](TRasterReader& r) { r.Locations(); }},
    {N_("Liste der Kategorien wird geladen"), [](TRasterReader& r) { r.ObjectSheet(kCategories); }},
    {N_("NACE Codes werden geladen"), [](TRasterReader& r) { r.NaceCodes(); }},
    {N_("SNAP Codes werden geladen"), [](TRasterReader& r) { r.SnapCodes(); }},
    {N_("Emissionsminderungstechnologien werden geladen"), [](TRasterReader& r) { r.ObjectSheet(kTechnologies); }},
};

// The first variable that is set and not empty decides alone: "de_DE.UTF-8" gives "de".
std::string LanguageOfEnvironment() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string text = value;
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) &&
        std::isalpha(static_cast<unsigned char>(text[1])) && text != "C" && text.rfind("POSIX", 0) != 0) {
      std::string letters = text.substr(0, 2);
      for (char& c : letters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return letters;
    }
    // A value without a language, such as "C", "C.UTF-8" or "POSIX", ends the search here; later
    // variables are not asked.
    return "en";
  }
  return "en";
}

}  // namespace

TDataRasterState& DataRaster() { return Q6().Part<TDataRasterPart>().State; }

std::string InitDataRasterName() { return "l-dataraster_" + LanguageOfEnvironment() + ".xlsx"; }

void SetDataRasterPath(const std::filesystem::path& path) {
  TDataRasterState& raster = DataRaster();
  raster.RasterFileName = path.filename().string();
  const std::filesystem::path folder = path.parent_path();
  // Appending an empty component adds the separator, so "/data/r.xlsx" gives the folder "/data/".
  // A bare file name has no parent and leaves the folder empty.
  raster.RasterFolder = folder.empty() ? std::string() : (folder / "").string();
}

void FillGUIDSlots(TExcelLinks& table) {
  for (TExcelLink& link : table) {
    // The clamp keeps the index below within the array even for a count of 0. With a count of 2,
    // slots 3 and 4 get the GUID of slot 2; CountGUID itself stays, so it still tells how many the
    // row gave.
    const int count = std::clamp(link.CountGUID, 1, 4);
    for (int slot = count; slot < 4; ++slot) link.aGUID[static_cast<std::size_t>(slot)] = link.aGUID[count - 1];
  }
}

void LoadDataRaster(const TWorkbook& book, const std::string& label) {
  std::unique_ptr<IProgress> progress =
      Q6().UI().CreateProgressWindow(Tr("Datenraster wird geladen"), 16, false);
  progress->SetMessage(Tr("Datenraster wird gelesen"), true);
  // Filled apart from the shared state; if a step throws, it is simply dropped.
  TDataRasterState read;
  TRasterReader reader(book, label, read);
  for (const TLoadStep& step : kLoadSteps) {
    progress->SetMessage(step.Translated ? Tr(step.Message) : std::string(step.Message), true);
    step.Read(reader);
    // Lets the window handle its events between steps, since the load runs without returning to
    // the caller.
    Q6().UI().ProcessMessages();
  }
  for (TExcelLinks* table : read.ObjectTables()) {
    FillGUIDSlots(*table);
    table->shrink_to_fit();
  }
  TDataRasterState& raster = DataRaster();
  // The name and folder are carried over because the assignment below replaces the whole state,
  // and those of `read` are empty.
  read.RasterFileName = raster.RasterFileName;
  read.RasterFolder = raster.RasterFolder;
  read.DataRasterLoaded = true;
  raster = std::move(read);
}

namespace {

/// The sheets the load reads; the raster's other sheets (the tables users
/// look at) are not read at all.
std::vector<std::string> RasterSheetsRead() {
  // "loc" and the code sheets have no layout and are named by hand. A new layout must join the
  // list below as well, as only sheets named here are read; "mat" appears twice because two
  // layouts use it.
  std::vector<std::string> sheets = {"loc", "nace", "snap"};
  for (const TObjectSheet* layout : {&kEnergySuppliers, &kMaterialSuppliers, &kTransports, &kResidues, &kOrganisations,
                                     &kUsers, &kSources, &kProducts, &kMaterialProducts, &kReferences, &kCategories,
                                     &kTechnologies})
    sheets.emplace_back(layout->Sheet);
  return sheets;
}

}  // namespace

void LoadDataRaster(const std::filesystem::path& path) {
  const TWorkbook book = TWorkbook::Open(path, RasterSheetsRead());
  LoadDataRaster(book, path.string());
  // Comes after the load, so that a failed one keeps the previous name and folder together with
  // the previous tables.
  SetDataRasterPath(path);
}

// The file name and folder stay, so the hint can still name the raster.
void ClearDataRasterLinks() {
  TDataRasterState& raster = DataRaster();
  for (TExcelLinks* table : raster.ObjectTables()) table->clear();
  raster.NaceLinks.clear();
  raster.SnapLinks.clear();
  raster.DataRasterLoaded = false;
}

std::string DataRasterLoadHint() {
  std::string menu = Tr("E&xtras");
  // The ampersand marks the menu's shortcut letter and would show up in running text: "E&xtras"
  // becomes "Extras".
  std::erase(menu, '&');
  return TrFormatArgs("Menü %s > %s: \"%s\" lädt einen Datenraster, etwa \"%s\" neben dem mitgelieferten Projekt; "
                      "\"%s\" mit einem neuen Dateinamen schreibt einen Datenraster des offenen Projekts.",
                      {menu, Tr("Datenraster"), Tr("Lade Datenraster"), DataRaster().RasterFileName,
                       Tr("Aktualisieren Datenraster")});
}

// Shows the message itself, so a caller that gets false only has to stop.
bool CheckDataRasterLoaded() {
  if (DataRaster().DataRasterLoaded) return true;
  Q6().UI().ShowMessage(Tr("Bitte zunächst Datenraster laden") + "\n\n" + DataRasterLoadHint(), TMsgKind::Warning);
  return false;
}

}  // namespace lirvo
