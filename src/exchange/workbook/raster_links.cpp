/*
 * Writes links from worksheet cells to rows of the raster workbook and reads such cells back into
 * the program's objects. Both directions rest on the link tables in DataRaster(), where a row
 * pairs a sheet and cell with GUIDs or a code. Writing finds the row by GUID or code and stores a
 * formula with a cached name; an object without a row gets its name as text and its GUID as a
 * note. Reading takes the formula apart into sheet and cell, finds the row, then the object, and
 * ReadLinkToObject falls back on the note of a constant cell or on the shown name. The tables must
 * be filled before either direction can find anything.
 */
#include "exchange/workbook/raster_links.h"

#include "exchange/workbook/workbook_refs.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/safe_file.h"
#include "core/sources.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "core/utilities.h"
#include "core/workbook_exchange.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/workbook.h"
#include "processes/filter.h"
#include "processes/process.h"
#include "project/project.h"
#include "refdata/categories.h"
#include "refdata/locations.h"
#include "refdata/products.h"
#include "refdata/references.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lirvo {
namespace {

/// The object with `guid` in the current project's collection of `slot`; nullptr when none.
TLirvoRootObject* InCollection(TCollectionSlot slot, const TGUID& guid) {
  const TProject* project = FindCurrentProject();
  const TLirvoCollection* collection = project ? project->Collection(slot) : nullptr;
  return collection ? collection->GetLirvoObjectByGUID(guid) : nullptr;
}

TLirvoRootObject* InOwners(const TGUID& guid) {
  const TQ6Ownerlist* owners = OwnerList();
  return owners ? owners->FindOwner(guid) : nullptr;
}

TQ6Location* LocationOf(const TGUID& guid) {
  return HasLocationTree() ? LocationTree().GetLocationByGUID(guid) : nullptr;
}

/// A link table and where the objects of its rows are looked up.
struct TLinkTarget {
  // A pointer to member, so the table is picked from whichever raster state the reader holds at
  // the time of the lookup.
  TExcelLinks TDataRasterState::*Table;
  TLirvoRootObject* (*Find)(const TGUID& guid);
  // True where the GUID to use depends on the year, as GUIDSlotOfYear maps it; otherwise the first
  // GUID of the row counts.
  bool YearSlots;
};

// Binds the slot at compile time, which gives a plain function that fits TLinkTarget::Find next to
// InOwners.
template <TCollectionSlot Slot>
TLirvoRootObject* FindIn(const TGUID& guid) {
  return InCollection(Slot, guid);
}

/// The tables a link formula is looked up in, in this order.
const TLinkTarget kLinkTargets[] = {
    {&TDataRasterState::ProcessLinks, &FindIn<TCollectionSlot::Processes>, true},
    {&TDataRasterState::ProductLinks, &FindIn<TCollectionSlot::Products>, true},
    {&TDataRasterState::ReferenceLinks, &FindIn<TCollectionSlot::References>, false},
    {&TDataRasterState::OwnerLinks, &InOwners, false},
    {&TDataRasterState::SourceLinks, &FindIn<TCollectionSlot::Sources>, false},
    {&TDataRasterState::CategoryLinks, &FindIn<TCollectionSlot::Categories>, false},
};

// Matches on sheet and cell alone, case-sensitively; the folder and file name in the formula play
// no part. "=+prod!$A$12" finds the row with Sheet "prod" and Cell "A12". The result points into
// the table, so it holds only as long as the table is unchanged.
const TExcelLink* RowOfFormula(const TExcelLinks& table, const std::string& formula) {
  const std::string cell = LinkCellAddress(formula);
  const std::string sheet = LinkSheetName(formula);
  const auto it = std::find_if(table.begin(), table.end(),
                               [&](const TExcelLink& link) { return link.Cell == cell && link.Sheet == sheet; });
  return it == table.end() ? nullptr : &*it;
}

// With anySlot, a GUID in whichever year slot identifies the row; without it only the first slot
// is compared, so a GUID found further back does not count.
const TExcelLink* RowOfGuid(const TExcelLinks& table, const TGUID& guid, bool anySlot) {
  const auto it = std::find_if(table.begin(), table.end(), [&](const TExcelLink& link) {
    if (!anySlot) return link.aGUID[0] == guid;
    return std::find(link.aGUID.begin(), link.aGUID.end(), guid) != link.aGUID.end();
  });
  return it == table.end() ? nullptr : &*it;
}

/// The raster row that lists `object`; nullptr when none does.
const TExcelLink* RowOfObject(const TLirvoRootObject& object) {
  const TDataRasterState& raster = DataRaster();
  const TGUID guid = object.GetGUID();
  if (dynamic_cast<const TProzess*>(&object)) {
    const TExcelLink* row = RowOfGuid(raster.ProcessLinks, guid, true);
    // A filter is also a process, so it is looked for among the processes first and among the
    // technologies only when that fails. This test must stay inside the process branch, which
    // returns before the later type checks.
    if (!row && dynamic_cast<const TFilter*>(&object)) row = RowOfGuid(raster.TechnologyLinks, guid, false);
    return row;
  }
  if (dynamic_cast<const TProdukt*>(&object)) return RowOfGuid(raster.ProductLinks, guid, true);
  if (dynamic_cast<const TQ6Owner*>(&object)) return RowOfGuid(raster.OwnerLinks, guid, false);
  if (dynamic_cast<const TReference*>(&object)) return RowOfGuid(raster.ReferenceLinks, guid, false);
  if (dynamic_cast<const TQ6Source*>(&object)) return RowOfGuid(raster.SourceLinks, guid, false);
  if (dynamic_cast<const TQ6Location*>(&object)) return RowOfGuid(raster.LocationLinks, guid, false);
  if (dynamic_cast<const TCategory*>(&object)) return RowOfGuid(raster.CategoryLinks, guid, false);
  return nullptr;
}

// The helpers here take column before row, while the worksheet's own methods take row before
// column; swapping them compiles without complaint.
void EmptyCell(TWorksheet& sheet, int column, int row) {
  sheet.ClearRange(row, column, row, column);
  sheet.RemoveComment(row, column);
}

/// A formula to a row of the raster, showing the row's name until recomputed.
void SetRasterFormula(TWorksheet& sheet, int column, int row, const std::string& formula, const std::string& name) {
  // A GUID note left from an earlier text link would contradict the new formula: ReadLocationLink
  // still consults the note when the formula matches no row.
  sheet.RemoveComment(row, column);
  sheet.SetFormula(row, column, formula, name);
}

/// The object of the collection of `classTag` named `name`.
TLirvoRootObject* ByName(std::int16_t classTag, const std::string& name) {
  struct TNamed {
    std::int16_t Tag;
    TCollectionSlot Slot;
  };
  static constexpr TNamed kNamed[] = {
      {kTagTProductCollection, TCollectionSlot::Products},
      {kTagTProcessCollection, TCollectionSlot::Processes},
      {kTagTCategoryCollection, TCollectionSlot::Categories},
      {kTagTReferenceCollection, TCollectionSlot::References},
      {kTagTSourceCollection, TCollectionSlot::Sources},
  };
  // Tag 0 means the caller wants no search by name. Owners are handled apart because they live in
  // the owner list, not in a collection of the project.
  if (classTag == 0) return nullptr;
  if (classTag == kTagTQ6Ownerlist) {
    const TQ6Ownerlist* owners = OwnerList();
    return owners ? owners->GetLirvoObjectByName(name) : nullptr;
  }
  for (const TNamed& named : kNamed)
    if (named.Tag == classTag) {
      const TProject* project = FindCurrentProject();
      const TLirvoCollection* collection = project ? project->Collection(named.Slot) : nullptr;
      return collection ? collection->GetLirvoObjectByName(name) : nullptr;
    }
  // Reached only for a tag that is neither 0, the owner list nor in the table above; a missing
  // project or an unknown name gives nullptr instead.
  throw EQ6InternalError("Q6EReadLinkToObject");
}

/// The object whose GUID a cell's note holds (a note not starting with "{" names none).
TLirvoRootObject* ByNote(const TWorksheet& sheet, int column, int row) {
  const std::string note{TrimText(sheet.Comment(row, column))};
  if (note.empty() || note.front() != '{') return nullptr;
  const std::optional<TGUID> guid = TryStringToGUID(note);
  if (!guid) return nullptr;
  // The note does not tell the kind of object, so the collections are tried in table order and the
  // first hit wins. Locations are not among them; ReadLocationLink reads its notes itself.
  for (const TLinkTarget& target : kLinkTargets)
    if (TLirvoRootObject* found = target.Find(*guid)) return found;
  return nullptr;
}

bool StartsWithEquals(const std::string& formula) { return !formula.empty() && formula.front() == '='; }

}  // namespace

// ---- The import log --------------------------------------------------------------------

TImportLog::TImportLog(const std::filesystem::path& file) : FFile(std::make_unique<TAppendFile>(file)) {
  // The file is appended to, so a blank line sets this run apart from the text already there.
  if (!FFile->WasEmpty()) FFile->Write("\r\n");
}

void TImportLog::Line(const std::string& text) {
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Kept in memory as well as written out. Trailing line breaks are stripped first, so a text
  // ending in "\n" does not leave an empty line in the file; breaks inside the text stay.
  FLines.push_back(line);
  if (FFile) FFile->Write(line + "\r\n");
}

std::filesystem::path ImportLogFileName(const std::filesystem::path& workbook) {
  return WorkbookSideFile(workbook, "_import_log.txt");
}

// ---- Link formulas ---------------------------------------------------------------------

namespace {

/// "'<folder>[<RasterFileName>]<sheet>'!<cell>".
std::string RasterCellReference(const std::string& folder, const std::string& sheet, const std::string& cell) {
  // The folder is put straight before the bracket, so it must bring its own trailing separator. An
  // empty folder gives a reference such as '[r.xlsx]prod'!A12.
  return "'" + folder + "[" + DataRaster().RasterFileName + "]" + sheet + "'!" + cell;
}

}  // namespace

std::string RasterLinkFormula(const std::string& sheet, const std::string& cell) {
  return "=+" + RasterCellReference("", sheet, cell);
}

std::string RasterRowReference(const TExcelLink& link, const std::string& folder) {
  return RasterCellReference(folder, link.Sheet, link.Cell);
}

std::string LinkSheetName(const std::string& formula) {
  // References to another workbook are tried first, because the plain parsing below would return
  // the folder and the bracketed file name as part of the sheet name.
  if (const auto refs = FindBookRefs(formula); !refs.empty()) return refs.front().Sheet;
  // A sheet of this workbook: "=+prod!A12", "='in- out'!B4".
  const std::size_t bang = formula.find('!');
  if (bang == std::string::npos) return {};
  std::string_view text(formula.data(), bang);
  if (text.starts_with('=')) text.remove_prefix(1);
  if (text.starts_with('+') || text.starts_with('-')) text.remove_prefix(1);
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
    std::string name;
    // Runs from the second character to the last but one, leaving out the enclosing quotes. For
    // 'it''s' it copies i, t and one quote, skips the second quote and copies s, giving it's.
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
      name += text[i];
      if (text[i] == '\'' && text[i + 1] == '\'') ++i;  // a doubled quote stands for one
    }
    return name;
  }
  return std::string(text);
}

std::string LinkCellAddress(const std::string& formula) {
  const std::size_t bang = formula.find('!');
  // Without a "!" the whole text counts as the address. Dropping the "$" signs makes $A$12 equal
  // to the A12 held in the link tables.
  std::string address = bang == std::string::npos ? formula : formula.substr(bang + 1, 99);
  std::erase(address, '$');
  return address;
}

int LinkCellRow(const std::string& formula) {
  std::string address = LinkCellAddress(formula);
  for (char& c : address) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Skips the column letters but leaves at least one character for the number parser, so "A12"
  // gives 12, and "AB" stops at "B" and fails below instead of parsing an empty range.
  std::size_t i = 0;
  while (i + 1 < address.size() && address[i] >= 'A' && address[i] <= 'Z') ++i;
  int row = 0;
  const char* first = address.data() + i;
  const char* last = address.data() + address.size();
  const auto [end, error] = std::from_chars(first, last, row);
  // The rest must be a number to its very end: "A12:B14" stops at the colon and throws, as does
  // "A-5". The message shows the address in upper case and without "$".
  if (address.empty() || error != std::errc() || end != last || row < 0)
    throw EConvertError("'" + address + "' is not a valid cell address");
  return row;
}

// Slots count from 1, so callers subtract 1 to index aGUID: 2020 gives slot 3, which is aGUID[2].
// Any year not listed shares slot 1.
int GUIDSlotOfYear(int year) {
  switch (year) {
    case 2010: return 2;
    case 2020: return 3;
    case 2030: return 4;
    default: return 1;
  }
}

// ---- Writing links ---------------------------------------------------------------------

void WriteObjectLink(TWorksheet& sheet, const TLirvoRootObject* object, int column, int row) {
  if (!object) {
    EmptyCell(sheet, column, row);
    return;
  }
  const TDataRasterState& raster = DataRaster();
  // The formula names the row, not the year slot the object was found in. A process held in
  // aGUID[2] therefore comes back from ReadLinkToObject only when that is called with the year
  // 2020.
  if (const TExcelLink* link = RowOfObject(*object)) {
    // An owner's name may be a text of the program (the guest's), which the
    // cell shows in the language of the moment, whatever the raster holds.
    const std::string shown = dynamic_cast<const TQ6Owner*>(object) ? object->GetName() : link->Name;
    SetRasterFormula(sheet, column, row, "=+" + RasterRowReference(*link, raster.RasterFolder), shown);
  } else {
    // This pair is the counterpart of ByNote: the text is for the reader of the sheet and for the
    // search by name, the GUID note identifies the object exactly.
    sheet.SetText(row, column, object->GetName());
    sheet.SetComment(row, column, GUIDToString(object->GetGUID()));
  }
  // Lets the user interface handle pending messages between cells. It comes last, when the pointer
  // into the link table is no longer used.
  Q6().UI().ProcessMessages();
}

void WriteNaceLink(TWorksheet& sheet, const TNaceCode& code, int column, int row) {
  const TDataRasterState& raster = DataRaster();
  // Packs the three parts into one number for comparison: 1.2.3 becomes 65536 + 512 + 3 = 66051.
  // Keys stay distinct as long as Group and Class are below 256.
  const auto key = [](const TNaceCode& c) { return c.Division * 65536 + c.Group * 256 + c.Class; };
  const auto it = std::find_if(raster.NaceLinks.begin(), raster.NaceLinks.end(),
                               [&](const TNaceLink& link) { return key(link.id) == key(code); });
  if (it == raster.NaceLinks.end()) {
    Q6().UI().ShowMessage("Unknown NACE Code " + std::to_string(code.Division) + "." + std::to_string(code.Group) +
                              "." + std::to_string(code.Class),
                          TMsgKind::Warning);
    return;
  }
  SetRasterFormula(sheet, column, row, "=+" + RasterCellReference(raster.RasterFolder, "nace", it->Cell), it->Name);
}

void WriteSnapLink(TWorksheet& sheet, std::int32_t code, int column, int row) {
  const TDataRasterState& raster = DataRaster();
  const auto it = std::find_if(raster.SnapLinks.begin(), raster.SnapLinks.end(),
                               [&](const TSnapLink& link) { return link.id == code; });
  // Unlike an unknown NACE code, an unknown code here passes without a message. In both cases the
  // cell keeps what it held.
  if (it == raster.SnapLinks.end()) return;
  SetRasterFormula(sheet, column, row, "=+" + RasterCellReference(raster.RasterFolder, "snap", it->Cell), it->Name);
}

// ---- Reading links ---------------------------------------------------------------------

TLirvoRootObject* ReadLinkToObject(const TWorksheet& sheet, int column, int row, int year, std::int16_t classTag) {
  const std::string formula = RasterCellFormula(sheet, row, column);
  const std::string value = RasterCellText(sheet, row, column);
  if (formula.empty() && value.empty()) return nullptr;
  TLirvoRootObject* found = nullptr;
  if (StartsWithEquals(formula)) {
    TDataRasterState& raster = DataRaster();
    // The first table that lists the cell decides, even if its object no longer exists; later
    // tables are then not tried, and the search by name below takes over.
    for (const TLinkTarget& target : kLinkTargets) {
      const TExcelLink* link = RowOfFormula(raster.*target.Table, formula);
      if (!link) continue;
      // For the year 2030 a process row yields aGUID[3], but a reference or owner row yields
      // aGUID[0] whatever the year.
      const int slot = target.YearSlots ? GUIDSlotOfYear(year) : 1;
      found = target.Find(link->aGUID[static_cast<std::size_t>(slot - 1)]);
      break;
    }
  } else {
    found = ByNote(sheet, column, row);
  }
  // The value of a formula cell is its cached name, so a link whose row is not in the tables can
  // still be resolved by it. The tag matters only here: with 0 there is no search by name, and a
  // non-empty value leads to the warning.
  if (!found) found = ByName(classTag, value);
  if (!found && !value.empty())
    Q6().UI().ShowMessage(TrFormat("Link auf Objekt '%s' nicht gefunden.", value), TMsgKind::Warning);
  return found;
}

TQ6Location* ReadLocationLink(const TWorksheet& sheet, int column, int row) {
  if (!HasLocationTree()) return nullptr;
  TQ6Location& tree = LocationTree();
  // The world is the default for a blank cell and for content that none of the rules below
  // recognises.
  TQ6Location* world = tree.GetCountry(kWorldCountryCode);
  const std::string formula = RasterCellFormula(sheet, row, column);
  const std::string value = RasterCellText(sheet, row, column);
  if (formula.empty() && value.empty()) return world;
  // A listed row settles the result, so nullptr comes back when the location tree lacks its GUID,
  // not the world. A formula that is not listed goes on to the checks of its cached value.
  if (StartsWithEquals(formula))
    if (const TExcelLink* link = RowOfFormula(DataRaster().LocationLinks, formula)) return LocationOf(link->aGUID[0]);
  if (value == "Deutschland") return tree.GetCountry(1195);
  if (value == "Europa") return tree.GetRegion(41);
  // Two characters are taken as a country's letter code. This comes before the note, so such a
  // text wins over a GUID noted on the same cell.
  if (value.size() == 2) return tree.GetCountry(LettersToCountryCode(value));
  try {
    const std::string note{TrimText(sheet.Comment(row, column))};
    if (!note.empty() && note.front() == '{')
      if (const std::optional<TGUID> guid = TryStringToGUID(note)) return LocationOf(*guid);
  } catch (const std::exception&) {
    // A note that cannot be read names nothing.
  }
  return world;
}

namespace {

/// The code of the code-table row a link cell points at: the id of the
/// raster row on the same row of sheet `table`; `none` when the cell holds no
/// formula, links elsewhere (logged as `wrongLink`) or to no known row.
template <typename TLink>
auto ReadCodeLink(const TWorksheet& sheet, int column, int row, TImportLog& log, const std::vector<TLink>& links,
                  const char* table, const char* wrongLink) -> decltype(TLink{}.id) {
  // For a constant this holds the constant itself, hence the test for "=". The empty result is a
  // value-initialised id, which a caller cannot tell from a real code with that value.
  const std::string formula = RasterCellFormula(sheet, row, column);
  if (!StartsWithEquals(formula)) return {};
  if (LinkSheetName(formula) != table) {
    log.Line(wrongLink);
    return {};
  }
  // Only row numbers are compared, so a link to C12 finds the entry stored for A12. An address
  // without a valid row makes LinkCellRow throw, which is not caught here.
  const int target = LinkCellRow(formula);
  for (const TLink& link : links)
    if (LinkCellRow(link.Cell) == target) return link.id;
  return {};
}

}  // namespace

TNaceCode ReadNaceLink(const TWorksheet& sheet, int column, int row, TImportLog& log) {
  return ReadCodeLink(sheet, column, row, log, DataRaster().NaceLinks, "nace", "Wrong Link to Nace Table");
}

std::int32_t ReadSnapLink(const TWorksheet& sheet, int column, int row, TImportLog& log) {
  return ReadCodeLink(sheet, column, row, log, DataRaster().SnapLinks, "snap", "Wrong Link to Snap Table");
}

// Reads the fixed cell B10. Another sheet than "meta0" throws, whereas an unlisted cell on that
// sheet gives 0, so callers must be ready for both.
int ReadReviewLink(const TWorksheet& sheet) {
  const std::string formula = RasterCellFormula(sheet, 10, 2);
  if (LinkSheetName(formula) != "meta0") throw EQ6Error("Unknown Review Link (" + formula + ")");
  const std::string cell = LinkCellAddress(formula);
  if (cell == "A29") return 1;
  if (cell == "A30") return 2;
  if (cell == "A31") return 3;
  return 0;
}

// Answers from the raster table alone, without checking that the owner exists in the owner list,
// so the GUID may belong to an owner not yet loaded.
std::optional<TGUID> FindOwnerLinkGUID(const std::string& formula) {
  if (const TExcelLink* link = RowOfFormula(DataRaster().OwnerLinks, formula)) return link->aGUID[0];
  return std::nullopt;
}

// The unit is expected in the cell to the right of the value. A blank value cell counts as 0, and
// the result is the value times the family's scaling factor for that unit.
double ReadValueWithUnit(const TWorksheet& sheet, int column, int row, TImportLog& log, const TEinheit& family) {
  const std::string unit = RasterCellText(sheet, row, column + 1);
  const TWorkbookCell cell = sheet.Cell(row, column);
  double value = 0;
  if (const auto* number = std::get_if<double>(&cell.Value)) {
    value = *number;
  } else {
    const std::string text = RasterCellText(sheet, row, column);
    if (!text.empty()) {
      // The whole text must be a number with a decimal point: "1.5" passes, while "1,5" stops at
      // the comma and throws. A boolean cell arrives here as "TRUE" or "FALSE" and throws too.
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc() || end != text.data() + text.size())
        throw EQ6Error(sheet.Name() + "!" + RasterCellAddress(row, column) + ": " +
                       TrFormat("'%s' ist keine Zahl.", text));
    }
  }
  bool known = unit.empty() || unit == family.Name();
  // Names count from 1, so the loop includes Count() itself. It is skipped when the unit is blank
  // or is the family's own name.
  for (int n = 1; !known && n <= family.Count(); ++n) known = family.GetNthName(n) == unit;
  if (!known) {
    // An unknown unit does not stop the import: the number is returned unscaled, and the log line
    // is the only sign of it.
    log.Line("Q6 error: Unit \"" + family.Name() + "\" cannot be converted to Unit \"" + unit + "\"");
    return value;
  }
  return value * family.GetScalingFactor(unit);
}

TReference* FindReferenceOfRow(const TWorksheet& sheet, int row, const std::optional<TGUID>& owner) {
  const std::string name = RasterCellText(sheet, row, 1);
  const std::string guidText = RasterCellText(sheet, row, 3);
  TReferenceCollection* references = CurrentProject().References();
  if (!references) throw EQ6InternalError("FindReferenceOfRow");
  // With an owner, only that owner's references are the row's.
  const auto owned = [&owner](TLirvoRootObject* object) {
    auto* reference = dynamic_cast<TReference*>(object);
    return reference != nullptr && (!owner || reference->OwnerGUID() == *owner) ? reference : nullptr;
  };
  TReference* reference = nullptr;
  // The GUID in column 3 goes before the name in column 1. Text that is no GUID, a GUID not in the
  // collection and one belonging to another owner all fall through to the name.
  if (!guidText.empty())
    if (const std::optional<TGUID> guid = TryStringToGUID(guidText))
      reference = owned(references->GetLirvoObjectByGUID(*guid));
  if (!reference && !owner) reference = owned(references->GetLirvoObjectByName(name));
  // With an owner given, the collection's own search by name could stop at another owner's
  // reference of the same name. This loop passes over those and takes the first match that belongs
  // to the owner.
  for (int i = 0; !reference && owner && i < references->Count(); ++i)
    if (TReference* candidate = owned(references->Object(i)); candidate && candidate->GetName() == name)
      reference = candidate;
  return reference;
}

// Finds the row's reference or creates it from the row, then makes sure the sheet carries a GUID.
// An existing reference is returned as it is; its name and comment are not updated from the row.
TReference* ImportReferenceRow(TWorksheet& sheet, int row, bool& changed, const std::optional<TGUID>& owner) {
  const std::string name = RasterCellText(sheet, row, 1);
  const std::string comment = RasterCellText(sheet, row, 2);
  const std::string guidText = RasterCellText(sheet, row, 3);
  TReferenceCollection* references = CurrentProject().References();
  if (!references) throw EQ6InternalError("ImportReferenceRow");
  TReference* reference = FindReferenceOfRow(sheet, row, owner);
  if (!reference) {
    if (name.empty()) return nullptr;
    // Asked before anything is built, so a refusal by exception leaves the collection and the
    // sheet untouched.
    references->CheckRoomForAnother();
    auto made = std::make_unique<TReference>();
    made->FinishCreation();
    made->SetGUID(Q6().NewGUID());
    made->SetDomName(name);
    made->SetEngName(name);
    made->SetCommentDom(comment);
    made->SetCommentEng(comment);
    if (owner) made->SetOwnerGUID(*owner);
    // The plain pointer must be taken before the move, which hands ownership to the collection and
    // leaves made empty.
    reference = made.get();
    references->AddAsChange(std::move(made));
    references->SetActObject(reference);
  }
  // Only a blank cell is filled in, so that the next import finds the reference by GUID even if
  // its name has changed. Text already in column 3 stays, even when the reference was found by
  // name.
  if (guidText.empty()) {
    // The protection comes back as it was, whatever its password.
    const std::optional<std::uint16_t> protection = sheet.ProtectionHash();
    sheet.Unprotect();
    sheet.SetText(row, 3, GUIDToString(reference->GetGUID()));
    sheet.SetProtectionHash(protection);
    // Set to true but not reset, so one flag can gather the result over many rows; the caller must
    // start it at false.
    changed = true;
  }
  return reference;
}

std::string ReadFileToString(const std::filesystem::path& file) { return ReadWholeFile(file); }

}  // namespace lirvo
