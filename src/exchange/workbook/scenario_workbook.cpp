/*
 * Scenarios go out to an Excel workbook and come back from it through one shared cell layout:
 * identity data on the first sheet, names, kind and GUID on the second, and one sheet for each
 * option after those. The export writes the sheets in that order, because the import treats
 * everything from the third sheet on as options. The import works in two stages: the whole
 * workbook is first read and checked into a plan, and only a complete plan is written through the
 * setters of an existing or newly created scenario. Processes are found again by the GUID text in
 * column B, while owners, reviewer, source and review state come from link formulas into the data
 * raster.
 */
#include "exchange/workbook/scenario_workbook.h"

#include "core/context.h"
#include "core/enum_texts.h"
#include "core/errors.h"
#include "core/guid.h"
#include "core/links.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "core/value_checks.h"
#include "core/class_registry.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/xlsx_writer.h"
#include "core/utilities.h"
#include "processes/conversion.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "project/em_scenario.h"
#include "project/generic_scenario.h"
#include "project/scenario.h"
#include "project/scenario_collection.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace lirvo {

namespace {

// ---- Cells ------------------------------------------------------------------------

/// First sheet ("ID"), column B.
constexpr int kRowOwner = 3;
// The organisation rows are filled from the owner's and the reviewer's parent for the person
// reading the sheet; the import does not read them back.
constexpr int kRowOwnerParent = 4;
constexpr int kRowReviewer = 6;
constexpr int kRowReviewerParent = 7;
constexpr int kRowLastChange = 9;
// ReadReviewLink takes the formula from B10 without using this constant, so moving the row here
// alone would separate export and import.
constexpr int kRowReviewStatus = 10;
constexpr int kRowSource = 12;
constexpr int kRowExportedFrom = 14;
/// Second sheet ("meta"), column B.
constexpr int kRowDomName = 1;
constexpr int kRowEngName = 2;
constexpr int kRowLanguage = 3;
// The message for an unknown kind names cell B5 in its text, so it has to change together with
// this row.
constexpr int kRowKind = 5;
constexpr int kRowGUID = 6;
constexpr int kRowFirstReference = 9;
constexpr int kEmptiedReferences = 11;  ///< B9..B19 hold exactly the references when there are at most 10
/// "meta": the energy-system scenario's series.
constexpr int kRowTimeTable = 21;
// This cell also works as a switch on import: when it is blank, none of the four series values is
// read.
constexpr int kRowStartYear = 22;
constexpr int kRowNumberOfYear = 23;
constexpr int kRowStepYear = 24;
/// Option sheets: names in B1 and B2, entries from row 5.
constexpr int kRowOptionDomName = 1;
constexpr int kRowOptionEngName = 2;
constexpr int kRowFirstDemand = 5;
/// Energy-system option sheets: the four demands, the two grids, then the
/// transport slots and, after them, the plant slots.
constexpr int kRowEMDemands = 5;
constexpr int kRowGridEl = 10;
constexpr int kRowGridTh = 11;
constexpr int kRowTDHeader = 13;
constexpr int kRowFirstTD = 14;
// The transport slots take rows 14 to 13 + nTD, one row stays blank, and then comes the header.
// Were nTD 10, the slots would end at row 23, the header would stand in row 25 and the first plant
// in row 26.
constexpr int kRowPPHeader = kRowFirstTD + nTD + 1;
constexpr int kRowFirstPP = kRowPPHeader + 1;


constexpr int kColA = 1;
constexpr int kColB = 2;
constexpr int kColC = 3;
constexpr int kColD = 4;
constexpr int kColE = 5;
constexpr int kColF = 6;

/// The review states and the rows of the data raster's sheet "meta0" that name them.
constexpr const char* kReviewSheet = "meta0";
constexpr int kFirstReviewRow = 28;

// The shortest decimal text of a double that reads back to the same value needs at most 24
// characters, so the buffer of 32 suffices. The text has a decimal point whatever the locale.
std::string NumberText(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

// The whole text must be a number: "12 MW" leaves a rest and "1,5" stops at the comma, so both
// give nullopt. Texts such as "inf" and "nan" do parse here, which is why the callers test with
// std::isfinite.
std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over by
  // hand.
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

// The characters are taken as unsigned char because std::tolower is undefined for negative values,
// which the bytes of UTF-8 umlauts would be where char is signed.
bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// For a text of blanks only, the first erase already empties it and the second has nothing left to
// remove. base() turns the reverse iterator into the position just behind the last character kept.
std::string Trimmed(std::string text) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  return text;
}

// This is the test that ends the lists of the option sheets: a row counts as an entry as long as
// its GUID cell starts with a brace. A damaged GUID that still starts with one is therefore
// reported by CellProcess and does not silently end the list.
bool BeginsWithBrace(const std::string& text) { return !text.empty() && text.front() == '{'; }

// ---- Object links -----------------------------------------------------------------
//
// A cell that names an object holds a formula to the object's row of the data
// raster (its name with its GUID as the note when the raster lacks it).

void WriteLink(TWorksheet& sheet, int row, int column, const TLirvoRootObject* object) {
  // The helpers here take row before column, WriteObjectLink takes column before row; the swap
  // belongs here. A nullptr object empties the cell.
  WriteObjectLink(sheet, object, column, row);
}

/// The object a link cell names; nullptr for an empty link.
TLirvoRootObject* ReadLink(const TWorksheet& sheet, int row, int column) {
  if (RasterCellFormula(sheet, row, column).empty()) return nullptr;
  // Year 0 selects GUID slot 1, and class tag 0 switches off the lookup by name.
  return ReadLinkToObject(sheet, column, row, 0, 0);
}

void WriteReviewLink(TWorksheet& sheet, int row, int column, TReviewStatus status) {
  // The states 0 to 3 lie in rows 28 to 31 of the raster sheet, so state 2 links to A30.
  // ReadReviewLink turns the link back into the state on import.
  const int statusRow = kFirstReviewRow + static_cast<int>(status);
  sheet.SetFormula(row, column, RasterLinkFormula(kReviewSheet, "A" + std::to_string(statusRow)),
                   ReviewStatusText(status));
}

// ---- Amounts and units ------------------------------------------------------------

/// The factor that turns an amount in the entry `name` of `unit` into base
/// units; nullopt for a name the unit does not have.
std::optional<double> EntryFactor(const TSimpleUnit& unit, const std::string& name) {
  // A blank unit cell means that the amount is already in base units.
  if (name.empty()) return 1.0;
  // The entries count from 1, and their values say how many of the entry make one base unit, hence
  // the reciprocal: an entry with the value 1000 has the factor 0.001.
  for (int n = 1; n <= unit.Count(); ++n)
    if (unit.GetNthName(n) == name) return 1.0 / unit.GetNthValue(n);
  return std::nullopt;
}

/// `value` (base units) in the display entry of `unit`, chosen so that the
/// import's amount × factor gives `value` back exactly; the base entry when
/// no amount in the display entry does.
std::pair<double, std::string> DisplayAmount(const TSimpleUnit& unit, double value) {
  const std::string name = unit.Name();
  if (const std::optional<double> factor = EntryFactor(unit, name); factor && *factor != 0) {
    // Division and multiplication both round, so amount × factor may miss the value by a last
    // digit. With the factor 0.001, a value of 5 becomes an amount of about 5000, which the loop
    // then adjusts.
    double amount = value / *factor;
    // Each step first tries the two neighbouring doubles and otherwise moves one of them closer to
    // the value. Four steps bound the search, since some values have no exact counterpart in the
    // display entry.
    for (int step = 0; step < 4 && amount * *factor != value; ++step) {
      const double up = std::nextafter(amount, HUGE_VAL);
      const double down = std::nextafter(amount, -HUGE_VAL);
      if (up * *factor == value) amount = up;
      else if (down * *factor == value) amount = down;
      else amount = (amount * *factor < value) ? up : down;
    }
    if (amount * *factor == value) return {amount, name};
  }
  // The base entry is the fallback because its amount is the value itself, so nothing can be lost
  // by rounding.
  return {value, unit.GetNthName(1)};
}

/// The number in a cell; EQ6Error naming the cell when it holds none.
double CellNumber(const TWorksheet& sheet, int row, int column) {
  // Both a numeric cell and a text that reads as a number are accepted, so amounts typed into
  // cells formatted as text still import. A boolean is no number here.
  const TCellValue value = sheet.Cell(row, column).Value;
  if (const auto* number = std::get_if<double>(&value); number && std::isfinite(*number)) return *number;
  if (const auto* text = std::get_if<std::string>(&value))
    if (const std::optional<double> parsed = ParseNumber(Trimmed(*text)); parsed && std::isfinite(*parsed))
      return *parsed;
  throw EQ6Error(SheetCellName(sheet, row, column) + ": " +
                 TrFormat("'%s' ist keine Zahl", CellValueText(sheet, row, column)));
}

/// CellNumber within the largest quantity the model takes.
double CellQuantity(const TWorksheet& sheet, int row, int column) {
  // The test uses the absolute value, so negative quantities pass as long as they keep within the
  // same limit.
  const double value = CellNumber(sheet, row, column);
  if (std::abs(value) > kMaxQuantity)
    throw EQ6Error(SheetCellName(sheet, row, column) + ": " +
                   TrFormat("'%s' ist keine Zahl", CellValueText(sheet, row, column)));
  return value;
}

// Raising an error here rather than returning nullptr lets CellProcess go on without a test;
// during the reading stage ImportScenario catches it and shows its text.
TLirvoCollection& ProcessCollection() {
  TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (!processes) throw EQ6Error(Tr("Kein Projekt geladen"));
  return *processes;
}

/// The process a GUID cell names; EQ6Error naming the cell when the text is
/// no GUID or the project has no such process.
TProzess& CellProcess(const TWorksheet& sheet, int row, int column) {
  // The GUID text is what identifies the process on import; the link in column A is not consulted,
  // so a row is found even when its process has no raster row.
  const std::string text = Trimmed(CellValueText(sheet, row, column));
  const std::optional<TGUID> guid = TryStringToGUID(text);
  if (!guid) throw EQ6Error(SheetCellName(sheet, row, column) + ": " + TrFormat("'%s' ist keine GUID", text));
  // The cast gives nullptr both when the GUID is unknown and when it belongs to an object that is
  // not a process, so one test covers both cases.
  auto* process = dynamic_cast<TProzess*>(ProcessCollection().GetLirvoObjectByGUID(*guid));
  if (!process) throw EQ6Error(SheetCellName(sheet, row, column) + ": Missing Process: " + text);
  return *process;
}

// A blank cell is a valid answer here, where CellProcess would refuse it: WriteSlotLink leaves the
// GUID cell blank for an option without a grid. Any other text must name a process.
TProzess* OptionalCellProcess(const TWorksheet& sheet, int row, int column) {
  if (Trimmed(CellValueText(sheet, row, column)).empty()) return nullptr;
  return &CellProcess(sheet, row, column);
}

// ---- Export -----------------------------------------------------------------------

std::string OptionSheetName(int n) { return "Option " + std::to_string(n); }

/// The sheet of option `n`: searched from the second sheet on, else added.
TWorksheet& OptionSheet(TWorkbook& book, int n) {
  // The search skips the first sheet and ignores case, so a sheet renamed to "option 2" is used
  // again and no second one is added beside it.
  const std::string name = OptionSheetName(n);
  const std::vector<std::string> names = book.SheetNames();
  for (std::size_t i = 1; i < names.size(); ++i)
    if (SameTextIgnoringCase(names[i], name)) return *book.FindSheet(names[i]);
  return book.AddSheet(name);
}

void WriteOptionHeader(TWorksheet& sheet, const TScenarioOption& option) {
  // The clearing covers all 1048576 rows an xlsx sheet can have. Without it, an option that shrank
  // from five demands to three would keep its old rows 8 and 9, and the next import would read
  // them as demands.
  sheet.ClearRange(1, 1, 1048576, 16);
  sheet.SetText(kRowOptionDomName, kColA, Tr("Optionsname"));
  sheet.SetText(kRowOptionDomName, kColB, option.DomName());
  sheet.SetText(kRowOptionEngName, kColA, "Option Name");
  sheet.SetText(kRowOptionEngName, kColB, option.EngName());
}

// Demands go out group by group in the order of kAllDemandGroups, one row each and without gaps,
// because ReadGenericSheet stops at the first row that has no GUID.
void WriteGenericOption(TWorksheet& sheet, const TLirvoScenarioOption& option) {
  WriteOptionHeader(sheet, option);
  sheet.SetText(kRowFirstDemand - 1, kColA, Tr("Nachfragen"));
  int row = kRowFirstDemand;
  for (const TLirvoDemand group : kAllDemandGroups)
    for (int i = 0; i < option.GetCountDemands(group); ++i) {
      TIOLink* link = option.GetDemandInput(group, i);
      const double value = option.GetDemand(group, i);
      auto* process = link ? dynamic_cast<TProzess*>(link->GetLinkObject()) : nullptr;
      // A skipped demand does not advance the row counter, which keeps the list closed.
      if (value == 0 || !process) continue;
      WriteLink(sheet, row, kColA, process);
      sheet.SetText(row, kColB, GUIDToString(process->GetGUID()));
      // The value is held in base units; the sheet shows it in the unit of the process's product,
      // chosen so that multiplying on import restores it exactly.
      const auto [amount, unit] = DisplayAmount(process->ErzeugnisEinheit(), value);
      sheet.SetNumber(row, kColC, amount);
      sheet.SetText(row, kColD, unit);
      sheet.SetText(row, kColE, process->ErzeugnisName());
      // The group keeps a demand where it stood, also where the process would fit another.
      sheet.SetNumber(row, kColF, static_cast<double>(group) + 1);
      ++row;
    }
}

/// A slot of an energy-system option: the link in column A, the process's GUID in B.
void WriteSlotLink(TWorksheet& sheet, int row, const TProzess* process) {
  WriteLink(sheet, row, kColA, process);
  // An empty slot gets an empty text rather than an untouched cell, so that the readers see no
  // GUID there.
  sheet.SetText(row, kColB, process ? GUIDToString(process->GetGUID()) : std::string());
}

void WriteEMOption(TWorksheet& sheet, const TEMScenarioOption& option) {
  WriteOptionHeader(sheet, option);
  sheet.SetText(kRowEMDemands - 1, kColA, Tr("Bedarf"));
  // The labels belong to kAllDemandTyps by position, so both must keep the same order. The import
  // goes by the row alone and never reads the labels.
  static constexpr std::array<const char*, kDemandTypCount> kDemandLabels{"MW el", "TJ el", "MW th", "TJ th"};
  for (int k = 0; k < kDemandTypCount; ++k) {
    sheet.SetText(kRowEMDemands + k, kColA, kDemandLabels[static_cast<std::size_t>(k)]);
    sheet.SetNumber(kRowEMDemands + k, kColB, option.GetDemand(kAllDemandTyps[static_cast<std::size_t>(k)]));
  }
  WriteSlotLink(sheet, kRowGridEl, option.GridEl());
  WriteSlotLink(sheet, kRowGridTh, option.GridTh());
  sheet.SetText(kRowTDHeader, kColA, Tr("Transport und Verteilung"));
  sheet.SetText(kRowTDHeader, kColC, Tr("Länge"));
  sheet.SetText(kRowTDHeader, kColD, Tr("Anteil"));
  for (int i = 1; i <= option.AnzahlTD(); ++i) {
    const TTDDefinition* link = option.GetTDDefinition(i);
    // Slots count from 1, so slot 1 lands in the first transport row, row 14.
    const int row = kRowFirstTD + i - 1;
    WriteSlotLink(sheet, row, option.GetTDProcess(i));
    sheet.SetNumber(row, kColC, link ? link->Length() : 0.0);
    sheet.SetNumber(row, kColD, link ? link->Share() : 0.0);
  }
  sheet.SetText(kRowPPHeader, kColA, Tr("Erzeugung"));
  sheet.SetText(kRowPPHeader, kColC, Tr("Anzahl"));
  sheet.SetText(kRowPPHeader, kColD, Tr("Volllaststunden"));
  for (int i = 1; i <= option.AnzahlPP(); ++i) {
    const TPPDefinition* link = option.GetPPDefinition(i);
    // The plants follow the same pattern as the transport slots, but columns C and D hold the
    // number of units and the full-load hours.
    const int row = kRowFirstPP + i - 1;
    WriteSlotLink(sheet, row, option.GetPPObject(i));
    sheet.SetNumber(row, kColC, link ? link->No() : 0);
    sheet.SetNumber(row, kColD, link ? link->h() : 0.0);
  }
}

// Of these cells the import reads back only the owner, the reviewer, the review state and the
// source. The parents, the date and the export note are there for information.
void WriteIdSheet(const TScenario& scenario, TWorksheet& sheet) {
  const TQ6Owner* owner = scenario.GetOwner();
  const TQ6Owner* reviewer = scenario.GetReviewer();
  WriteLink(sheet, kRowOwner, kColB, owner);
  WriteLink(sheet, kRowOwnerParent, kColB, owner ? owner->Parent() : nullptr);
  WriteLink(sheet, kRowReviewer, kColB, reviewer);
  WriteLink(sheet, kRowReviewerParent, kColB, reviewer ? reviewer->Parent() : nullptr);
  sheet.SetDateTime(kRowLastChange, kColB, scenario.GetLastModified());
  WriteReviewLink(sheet, kRowReviewStatus, kColB, scenario.ReviewStatus());
  WriteLink(sheet, kRowSource, kColB, const_cast<TScenario&>(scenario).GetSource());
  sheet.SetText(kRowExportedFrom, kColB, Tr("Exportiert aus LIRVO"));
}

void WriteMetaSheet(const TScenario& scenario, TWorksheet& sheet) {
  sheet.SetText(kRowDomName, kColB, scenario.DomName());
  sheet.SetText(kRowEngName, kColB, scenario.EngName());
  // The setting asked for is the abbreviated country name, of which two letters are kept: "DEU"
  // becomes "DE". The import does not read this cell but sets the locale of the current user.
  sheet.SetText(kRowLanguage, kColB, GetLocaleString(scenario.Locale(), LOCALE_SABBREVCTRYNAME).substr(0, 2));
  // ScenarioKindNumber subtracts 21068 from the RegID, so 21178 gives 110 and 21189 gives 121, the
  // two kinds the import accepts.
  sheet.SetNumber(kRowKind, kColB, ScenarioKindNumber(scenario));
  sheet.SetText(kRowGUID, kColB, GUIDToString(scenario.GetGUID()));
  const int references = scenario.CountReference();
  for (int k = 0; k < references; ++k)
    WriteLink(sheet, kRowFirstReference + k, kColB, scenario.GetReference(k));
  // The workbook may be an existing file with links from an earlier export. With three references,
  // rows 9 to 11 are written and rows 12 to 19 emptied; with eleven or more the loop does nothing.
  for (int k = references; k < kEmptiedReferences; ++k) WriteLink(sheet, kRowFirstReference + k, kColB, nullptr);
  // The labels of the series are written here and not by ScenarioTemplate, so the workbook of a
  // generic scenario does not show them.
  if (const auto* em = dynamic_cast<const TEMScenario*>(&scenario)) {
    sheet.SetText(kRowTimeTable, kColA, Tr("Zeitreihe"));
    sheet.SetBoolean(kRowTimeTable, kColB, em->TimeTable());
    sheet.SetText(kRowStartYear, kColA, Tr("Startjahr"));
    sheet.SetNumber(kRowStartYear, kColB, em->StartYear());
    sheet.SetText(kRowNumberOfYear, kColA, Tr("Anzahl der Jahre"));
    sheet.SetNumber(kRowNumberOfYear, kColB, em->NumberOfYear());
    sheet.SetText(kRowStepYear, kColA, Tr("Schrittweite in Jahren"));
    sheet.SetNumber(kRowStepYear, kColB, em->StepYear());
  }
}

// An existing sheet is taken by its position whatever it is called; the name matters only when a
// sheet has to be added.
TWorksheet& SheetAt(TWorkbook& book, std::size_t index, const char* name) {
  const std::vector<std::string> names = book.SheetNames();
  if (index < names.size()) return *book.FindSheet(names[index]);
  return book.AddSheet(name);
}

// ---- Import: read and check everything first ---------------------------------------

struct TGenericRow {
  TProzess* Process = nullptr;
  // The value is already in base units, the sheet's amount having been multiplied by its unit
  // factor.
  double Value = 0;
  // Empty when column F is blank; the option's AddDemand then places the demand without being
  // given a group.
  std::optional<TLirvoDemand> Group;
};

struct TEMSlot {
  TProzess* Process = nullptr;
  // For plants ReadEMSlots has checked this as a whole number from 0 to 32767, so the later cast
  // to int loses nothing.
  double Number = 0;  ///< length or units
  double Value = 0;   ///< share or hours
};

// What one option sheet holds, for either kind of scenario. Only the members of the plan's kind
// are filled; the others keep their empty defaults and are not looked at when the option is
// filled.
struct TOptionPlan {
  std::string DomName;
  std::string EngName;
  std::vector<TGenericRow> Demands;  ///< generic option
  std::array<double, kDemandTypCount> EMDemand{};
  TProzess* GridEl = nullptr;
  TProzess* GridTh = nullptr;
  std::vector<TEMSlot> TD;
  std::vector<TEMSlot> PP;
};

// Everything the import needs, gathered before the scenario is touched, so that a fault on the
// last sheet leaves it unchanged. The pointers refer to objects of the project and own nothing.
struct TImportPlan {
  TScenario* Existing = nullptr;
  int Kind = 0;
  TGUID GUID;
  TQ6Owner* User = nullptr;
  std::optional<TQ6Owner*> Owner;
  // An optional that holds nullptr is still applied: a blank reviewer cell passes nullptr to
  // SetReviewer instead of keeping the previous reviewer.
  std::optional<TQ6Owner*> Reviewer;
  std::optional<TReviewStatus> Status;
  // Here nullptr means that the scenario keeps its source, unlike the owner and the reviewer.
  TLirvoObject* Source = nullptr;
  std::string DomName;
  std::string EngName;
  std::vector<TOptionPlan> Options;
  // The four series values are set together or not at all. ApplyPlan tests StartYear alone and
  // then dereferences all four, so a reader that sets one must set the others.
  std::optional<bool> TimeTable;
  std::optional<int> StartYear;
  std::optional<int> NumberOfYear;
  std::optional<int> StepYear;
};

/// A fault of the workbook, with the cell it is in; the import ends without change.
class EBadCell : public EQ6Error {
 public:
  using EQ6Error::EQ6Error;
};

// EBadCell derives from EQ6Error, so a missing sheet ends in the same handler of ImportScenario as
// a faulty cell.
const TWorksheet& RequiredSheet(const TWorkbook& book, const char* name) {
  if (const TWorksheet* sheet = book.FindSheet(name)) return *sheet;
  throw EBadCell(TrFormat("Das Arbeitsblatt '%s' fehlt", name));
}

/// The owner a link cell names; nullptr for an empty link or one to no owner.
TQ6Owner* LinkedOwner(const TWorksheet& sheet, int row, int column) {
  // ReadLink may return an object of another class; the cast turns that into nullptr.
  return dynamic_cast<TQ6Owner*>(ReadLink(sheet, row, column));
}

// Both limits are included, and a fraction such as 2.5 is refused rather than rounded. The range
// check comes before the cast to int, which would be undefined for a double too large for it.
int WholeNumber(const TWorksheet& sheet, int row, int column, int low, int high) {
  const double value = CellNumber(sheet, row, column);
  if (value != std::floor(value) || value < low || value > high)
    throw EBadCell(SheetCellName(sheet, row, column) + ": " +
                   TrFormatArgs("%s liegt nicht zwischen %s und %s",
                                {NumberText(value), std::to_string(low), std::to_string(high)}));
  return static_cast<int>(value);
}

TOptionPlan ReadGenericSheet(const TWorksheet& sheet) {
  TOptionPlan plan;
  plan.DomName = CellValueText(sheet, kRowOptionDomName, kColB);
  plan.EngName = CellValueText(sheet, kRowOptionEngName, kColB);
  // The list has no stored length; it ends at the first row whose column B does not start with a
  // brace.
  for (int row = kRowFirstDemand; BeginsWithBrace(Trimmed(CellValueText(sheet, row, kColB))); ++row) {
    TProzess& process = CellProcess(sheet, row, kColB);
    // CellNumber is used without the quantity limit because the amount is still in the unit of the
    // sheet; the limit is tested below on the value in base units.
    const double amount = CellNumber(sheet, row, kColC);
    const std::string unit = Trimmed(CellValueText(sheet, row, kColD));
    const std::optional<double> factor = EntryFactor(process.ErzeugnisEinheit(), unit);
    if (!factor)
      throw EBadCell(SheetCellName(sheet, row, kColD) + ": " +
                     TrFormatArgs("Die Einheit '%s' passt nicht zu %s",
                                  {unit, process.ErzeugnisEinheit().GetNthName(1)}));
    TGenericRow entry;
    entry.Process = &process;
    // This reverses DisplayAmount: 5000 of an entry with the factor 0.001 gives 5 base units.
    entry.Value = amount * *factor;
    // The sheet counts the groups from 1, the enumeration from 0, so a 1 in the cell selects the
    // first group.
    if (!Trimmed(CellValueText(sheet, row, kColF)).empty())
      entry.Group = static_cast<TLirvoDemand>(WholeNumber(sheet, row, kColF, 1, kDemandGroupCount) - 1);
    // A large amount may pass on its own and exceed the limit, or overflow, only after the
    // conversion. The message names the amount cell, as that is the one to correct.
    if (!std::isfinite(entry.Value) || std::abs(entry.Value) > kMaxQuantity)
      throw EBadCell(SheetCellName(sheet, row, kColC) + ": " +
                     TrFormat("'%s' ist keine Zahl", CellValueText(sheet, row, kColC)));
    plan.Demands.push_back(entry);
  }
  return plan;
}

// The count keeps the reading within the block even when all its slots are filled. With
// wholeUnits, column C holds a number of plants and must be whole; otherwise it is a length and
// may have a fraction.
std::vector<TEMSlot> ReadEMSlots(const TWorksheet& sheet, int firstRow, int count, bool wholeUnits) {
  std::vector<TEMSlot> slots;
  for (int row = firstRow; row < firstRow + count && BeginsWithBrace(Trimmed(CellValueText(sheet, row, kColB)));
       ++row) {
    TEMSlot slot;
    slot.Process = &CellProcess(sheet, row, kColB);
    slot.Number = wholeUnits ? WholeNumber(sheet, row, kColC, 0, 32767) : CellQuantity(sheet, row, kColC);
    slot.Value = CellQuantity(sheet, row, kColD);
    slots.push_back(slot);
  }
  return slots;
}

TOptionPlan ReadEMSheet(const TWorksheet& sheet) {
  TOptionPlan plan;
  plan.DomName = CellValueText(sheet, kRowOptionDomName, kColB);
  plan.EngName = CellValueText(sheet, kRowOptionEngName, kColB);
  // Unlike the grids, the four demands are required: a cell without a number ends the import, and
  // a demand of none has to be entered as 0.
  for (int k = 0; k < kDemandTypCount; ++k)
    plan.EMDemand[static_cast<std::size_t>(k)] = CellQuantity(sheet, kRowEMDemands + k, kColB);
  plan.GridEl = OptionalCellProcess(sheet, kRowGridEl, kColB);
  plan.GridTh = OptionalCellProcess(sheet, kRowGridTh, kColB);
  plan.TD = ReadEMSlots(sheet, kRowFirstTD, nTD, false);
  plan.PP = ReadEMSlots(sheet, kRowFirstPP, nPP, true);
  return plan;
}

/// The option sheets to import: all when there are at most 20, else those
/// the user ticks (at most 20 are read); nullopt on Cancel.
std::optional<std::vector<const TWorksheet*>> ChosenOptionSheets(const TWorkbook& book) {
  std::vector<const TWorksheet*> sheets;
  const std::vector<std::string> names = book.SheetNames();
  // The first two sheets are the identity and meta sheets. Each sheet after them counts as an
  // option, whatever its name.
  for (std::size_t i = 2; i < names.size(); ++i) sheets.push_back(book.FindSheet(names[i]));
  if (sheets.size() <= static_cast<std::size_t>(kMaxImportedOptions)) return sheets;
  // More than 20 option sheets were found at this point, so the list of names is certainly longer
  // than the two entries skipped.
  const std::vector<std::string> offered(names.begin() + 2, names.end());
  const std::optional<std::vector<bool>> ticked = Q6().UI().SelectFromList(
      TrFormat("Wähle zu importierende Optionen (Maximal %d)", std::to_string(kMaxImportedOptions)), offered);
  if (!ticked) return std::nullopt;
  std::vector<const TWorksheet*> chosen;
  // The answer is matched to the sheets by position, with both lengths checked. Ticks beyond the
  // twentieth are passed over, so the first twenty in sheet order are taken.
  for (std::size_t i = 0; i < sheets.size() && i < ticked->size(); ++i)
    if ((*ticked)[i] && chosen.size() < static_cast<std::size_t>(kMaxImportedOptions)) chosen.push_back(sheets[i]);
  return chosen;
}

/// Reads the workbook into a plan. nullopt after a message that ends the
/// import as the workbook asks (unknown user, unknown kind); EBadCell for a
/// fault that names its cell.
std::optional<TImportPlan> ReadImportPlan(TScenarioCollection& scenarios, const TWorkbook& book) {
  const TWorksheet& idSheet = RequiredSheet(book, kScenarioIdSheet);
  const TWorksheet& metaSheet = RequiredSheet(book, kScenarioMetaSheet);
  const std::vector<std::string> names = book.SheetNames();
  // The two required sheets were found above, so the book has at least two names and both
  // positions exist.
  const TWorksheet& first = *book.FindSheet(names[0]);
  const TWorksheet& second = *book.FindSheet(names[1]);

  TImportPlan plan;
  const std::optional<TGUID> user = FindOwnerLinkGUID(RasterCellFormula(idSheet, kRowOwner, kColB));
  TQ6Ownerlist* owners = OwnerList();
  plan.User = (user && owners) ? owners->FindOwner(*user) : nullptr;
  // Beyond this test the optional user is known to hold a GUID, since plan.User can only be set
  // from one; the dereference below relies on it.
  if (!plan.User) {
    Q6().UI().ShowMessage("Unknown user or cell not linked to dataraster", TMsgKind::Error);
    return std::nullopt;
  }
  // A workbook carries the identity of its user's scenario; only that user
  // (or the maker) may bring it back into a project.
  if (*user != Q6().Settings().UserId() && !Q6().MakerMode) {
    Q6().UI().ShowMessage(
        TrFormat("Die Arbeitsmappe gehört dem Benutzer '%s'; sie wird nur von ihm selbst importiert.",
                 plan.User->GetName()),
        TMsgKind::Error);
    return std::nullopt;
  }
  const std::string guidText = Trimmed(CellValueText(metaSheet, kRowGUID, kColB));
  // A blank GUID cell asks for a new scenario: the fresh GUID matches nothing in the collection,
  // so the kind is then taken from the sheet.
  if (guidText.empty()) {
    plan.GUID = Q6().NewGUID();
  } else if (const std::optional<TGUID> guid = TryStringToGUID(guidText)) {
    plan.GUID = *guid;
  } else {
    throw EBadCell(SheetCellName(metaSheet, kRowGUID, kColB) + ": " + TrFormat("'%s' ist keine GUID", guidText));
  }
  plan.Existing = dynamic_cast<TScenario*>(scenarios.GetLirvoObjectByGUID(plan.GUID));
  if (plan.Existing) {
    // The kind of a scenario already in the project counts, and the kind cell is not even read, so
    // a workbook cannot turn one kind into the other.
    plan.Kind = ScenarioKindNumber(*plan.Existing);
  } else {
    const std::string kind = Trimmed(CellValueText(metaSheet, kRowKind, kColB));
    // The comparison is made on text, so anything but exactly 110 or 121 becomes 0 and is refused.
    plan.Kind = kind == "110" ? 110 : kind == "121" ? 121 : 0;
    if (plan.Kind == 0) {
      Q6().UI().ShowMessage("Excel Import: Unknown Scenario Type\nCheck Excel Cell B5 on sheet meta", TMsgKind::Error);
      return std::nullopt;
    }
  }
  plan.Owner = LinkedOwner(first, kRowOwner, kColB);
  plan.Reviewer = LinkedOwner(first, kRowReviewer, kColB);
  // A bad review link is shown and leaves the status as it was.
  try {
    plan.Status = static_cast<TReviewStatus>(ReadReviewLink(first));
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
  }
  plan.Source = dynamic_cast<TLirvoObject*>(ReadLink(first, kRowSource, kColB));
  plan.DomName = CellValueText(second, kRowDomName, kColB);
  plan.EngName = CellValueText(second, kRowEngName, kColB);
  // Without a start year the plan leaves the series empty, and an existing scenario keeps the
  // values it has.
  if (plan.Kind == 110 && !Trimmed(CellValueText(metaSheet, kRowStartYear, kColB)).empty()) {
    const TCellValue flag = metaSheet.Cell(kRowTimeTable, kColB).Value;
    // The flag may be a true boolean, as the export writes it, or a number, where anything but 0
    // means true.
    plan.TimeTable = std::holds_alternative<bool>(flag) ? std::get<bool>(flag)
                                                        : CellNumber(metaSheet, kRowTimeTable, kColB) != 0;
    plan.StartYear = WholeNumber(metaSheet, kRowStartYear, kColB, -32768, 32767);
    plan.NumberOfYear = WholeNumber(metaSheet, kRowNumberOfYear, kColB, -32768, 32767);
    plan.StepYear = WholeNumber(metaSheet, kRowStepYear, kColB, -32768, 32767);
  }
  // Cancel in the choice of the option sheets ends the import.
  const std::optional<std::vector<const TWorksheet*>> sheets = ChosenOptionSheets(book);
  if (!sheets) return std::nullopt;
  for (const TWorksheet* sheet : *sheets)
    plan.Options.push_back(plan.Kind == 110 ? ReadEMSheet(*sheet) : ReadGenericSheet(*sheet));
  return plan;
}

// ---- Import: write through the setters ---------------------------------------------

void FillGenericOption(TLirvoScenarioOption& option, const TOptionPlan& plan) {
  // Zero demands are left out, as in the export.
  for (const TGenericRow& row : plan.Demands) {
    if (row.Value == 0) continue;
    if (!row.Group) {
      option.AddDemand(row.Process, row.Value);
      continue;
    }
    auto link = std::make_unique<TIOLink>();
    link->SetLinkObject(row.Process);
    link->SetValue(row.Value);
    // Inserting at the current count appends to the group, so demands keep the order of the sheet.
    // The option takes over the link.
    option.InsertDemand(*row.Group, option.GetCountDemands(*row.Group), std::move(link));
  }
}

// Slots count from 1 and the plan from 0. A slot's process is inserted first, because length,
// share, units and hours are set on the definition which that slot then returns.
void FillEMOption(TEMScenarioOption& option, const TOptionPlan& plan) {
  option.SetGridEl(plan.GridEl);
  option.SetGridTh(plan.GridTh);
  for (std::size_t i = 0; i < plan.TD.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    option.InsertTD(slot, plan.TD[i].Process);
    if (TTDDefinition* link = option.GetTDDefinition(slot)) {
      link->SetLength(plan.TD[i].Number);
      link->SetShare(plan.TD[i].Value);
    }
  }
  for (std::size_t i = 0; i < plan.PP.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    option.InsertPP(slot, plan.PP[i].Process);
    if (TPPDefinition* link = option.GetPPDefinition(slot)) {
      link->SetNo(static_cast<int>(plan.PP[i].Number));
      link->SethDirect(plan.PP[i].Value);
    }
  }
  for (int k = 0; k < kDemandTypCount; ++k)
    option.SetDemand(kAllDemandTyps[static_cast<std::size_t>(k)], plan.EMDemand[static_cast<std::size_t>(k)]);
}

// The caller owns the scenario until it is added to the collection. Owner and GUID are set after
// FinishCreation so that the plan's values are the ones that remain; the GUID lets a later import
// of the same workbook find this scenario again.
std::unique_ptr<TScenario> NewScenario(const TImportPlan& plan) {
  const std::int16_t tag = plan.Kind == 110 ? kTagTEMScenario : kTagTLirvoScenario;
  std::unique_ptr<TScenario> scenario = CreateObjectAs<TScenario>(tag);
  if (!scenario) throw EQ6InternalError("ImportScenarioWorkbook: no scenario class under tag " + std::to_string(tag));
  scenario->FinishCreation();
  scenario->SetOwner(plan.User);
  scenario->SetGUID(plan.GUID);
  return scenario;
}

void ApplyPlan(TScenario& scenario, const TImportPlan& plan) {
  // For a new scenario this replaces the owner NewScenario has set with the one read through the
  // link cell.
  if (plan.Owner) scenario.SetOwner(*plan.Owner);
  if (plan.Reviewer) scenario.SetReviewer(*plan.Reviewer);
  if (plan.Status)
    scenario.SetReviewStatus(*plan.Status);
  if (plan.Source) scenario.SetSource(plan.Source);
  scenario.SetDomName(plan.DomName);
  scenario.SetEngName(plan.EngName);
  if (auto* em = dynamic_cast<TEMScenario*>(&scenario); em && plan.StartYear) {
    em->SetTimeTable(*plan.TimeTable);
    em->SetStartYear(*plan.StartYear);
    em->SetNumberOfYear(*plan.NumberOfYear);
    em->SetStepYear(*plan.StepYear);
  }
  // The window may be missing, as the test in the loop allows; the import then runs without
  // showing progress.
  std::unique_ptr<IProgress> progress =
      Q6().UI().CreateProgressWindow(Tr("Import der Excel-Daten"), static_cast<int>(plan.Options.size()), false);
  int k = 0;
  for (const TOptionPlan& optionPlan : plan.Options) {
    Q6().UI().ProcessMessages();
    if (progress) progress->IncPosition();
    // Options count from 1, hence the increment before the call. When the scenario gives no
    // further option, the remaining sheets of the plan are dropped.
    TScenarioOption* option = scenario.InsertOption(++k);
    if (!option) break;
    option->SetDomName(optionPlan.DomName);
    option->SetEngName(optionPlan.EngName);
    if (auto* generic = dynamic_cast<TLirvoScenarioOption*>(option)) FillGenericOption(*generic, optionPlan);
    if (auto* em = dynamic_cast<TEMScenarioOption*>(option)) FillEMOption(*em, optionPlan);
  }
}

}  // namespace

// ---- Interface ---------------------------------------------------------------------

int ScenarioKindNumber(const TScenario& scenario) { return scenario.RegID() - 21068; }

// Holds only the labels of column A; the values come from WriteScenarioWorkbook. The identity
// sheet must be added before the meta sheet, because the export addresses both by position.
TWorkbook ScenarioTemplate() {
  TWorkbook book;
  TWorksheet& id = book.AddSheet(kScenarioIdSheet);
  id.SetText(kRowOwner, kColA, Tr("Besitzer:"));
  id.SetText(kRowOwnerParent, kColA, Tr("Organisation"));
  id.SetText(kRowReviewer, kColA, Tr("Reviewer"));
  id.SetText(kRowReviewerParent, kColA, Tr("Organisation"));
  id.SetText(kRowLastChange, kColA, Tr("Letzte Änderung"));
  id.SetText(kRowReviewStatus, kColA, Tr("Reviewstatus"));
  id.SetText(kRowSource, kColA, Tr("Quelle"));
  TWorksheet& meta = book.AddSheet(kScenarioMetaSheet);
  meta.SetText(kRowDomName, kColA, Tr("Name"));
  meta.SetText(kRowEngName, kColA, Tr("Englischer Name"));
  meta.SetText(kRowLanguage, kColA, Tr("Sprache"));
  meta.SetText(kRowKind, kColA, Tr("Szenarioart"));
  meta.SetText(kRowGUID, kColA, "GUID");
  meta.SetText(kRowFirstReference, kColA, Tr("Referenzen"));
  return book;
}

// The sheet number follows the option number, also past an option that is missing, so option 3 is
// always written to "Option 3".
void WriteOptionsToExcel(const TScenario& scenario, TWorkbook& book) {
  for (int n = 1; n <= scenario.CountOptions(); ++n) {
    const TScenarioOption* option = scenario.GetOption(n);
    if (!option) continue;
    TWorksheet& sheet = OptionSheet(book, n);
    if (const auto* generic = dynamic_cast<const TLirvoScenarioOption*>(option)) WriteGenericOption(sheet, *generic);
    if (const auto* em = dynamic_cast<const TEMScenarioOption*>(option)) WriteEMOption(sheet, *em);
  }
}

// The identity and meta sheets come first so that, in a book without sheets, they take the first
// two places and the option sheets follow them.
void WriteScenarioWorkbook(const TScenario& scenario, TWorkbook& book) {
  WriteIdSheet(scenario, SheetAt(book, 0, kScenarioIdSheet));
  WriteMetaSheet(scenario, SheetAt(book, 1, kScenarioMetaSheet));
  WriteOptionsToExcel(scenario, book);
}

void ExportScenarioWorkbook(const TScenario& scenario, const std::filesystem::path& file) {
  std::error_code error;
  // An existing file is opened and written into, which keeps its other sheets. With the error code
  // the check does not throw; when it fails, the template is used.
  TWorkbook book = std::filesystem::exists(file, error) ? TWorkbook::Open(file) : ScenarioTemplate();
  WriteScenarioWorkbook(scenario, book);
  book.Save(file);
}

namespace {

/// The import of `book`; with `file`, the comments come from the files beside it.
TScenario* ImportScenario(TScenarioCollection& scenarios, const TWorkbook& book, const std::string& label,
                          const std::filesystem::path* file) {
  // Reading is the only stage inside the try block. An error raised later, while the scenario is
  // being changed, goes on to the caller.
  std::optional<TImportPlan> plan;
  try {
    plan = ReadImportPlan(scenarios, book);
    // A new scenario beyond what the collection's file holds is refused
    // before anything changes.
    if (plan && !plan->Existing) scenarios.CheckRoomForAnother();
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(Tr("Die Szenario-Arbeitsmappe wird nicht importiert:") + "\n" + label + "\n" + error.what(),
                          TMsgKind::Error);
    return nullptr;
  }
  // No second message is needed: the reader has already shown one, or the user has cancelled the
  // choice of sheets.
  if (!plan) return nullptr;
  // Only a new scenario is owned here. If the comment import or a setter throws, it is destroyed
  // without ever having been in the collection.
  std::unique_ptr<TScenario> created = plan->Existing ? nullptr : NewScenario(*plan);
  TScenario& scenario = plan->Existing ? *plan->Existing : *created;
  // The workbook has no comment cells: only the files beside it carry
  // comments. They come first, so that a file the comment refuses stops the
  // import before the options change.
  if (file != nullptr) scenario.ImportComment(*file, nullptr, nullptr);
  ApplyPlan(scenario, *plan);
  scenario.SetLocale(GetUserDefaultLCID());
  // The object itself does not move when its ownership passes to the collection, so the reference
  // above still holds for the calls that follow. Adding it only now means the collection receives
  // a finished scenario.
  if (created) scenarios.AddAsChange(std::move(created));
  scenarios.SetActObject(&scenario);
  Q6().UI().ShowMessage(Tr("Excel-Daten erfolgreich importiert"));
  Q6().UI().OpenEditor(scenario);
  return &scenario;
}

}  // namespace

// The label is used only in the error message. Without a file there is no place to look for
// comments, so the scenario's comment stays as it is.
TScenario* ImportScenarioWorkbook(TScenarioCollection& scenarios, const TWorkbook& book, const std::string& label) {
  return ImportScenario(scenarios, book, label, nullptr);
}

TScenario* ImportScenarioWorkbook(TScenarioCollection& scenarios, const std::filesystem::path& file) {
  TWorkbook book;
  try {
    // A file that cannot be opened is reported here and never reaches the reading stage; the
    // caller gets nullptr, as for any refused workbook.
    book = TWorkbook::Open(file);
  } catch (const EQ6Error& error) {
    Q6().UI().ShowMessage(error.what(), TMsgKind::Error);
    return nullptr;
  }
  return ImportScenario(scenarios, book, file.string(), &file);
}

// Hands the import to the scenario side as a callback that takes a file name. The returned
// scenario is dropped, since ImportScenario has already made it active and opened its editor.
void RegisterScenarioWorkbooks() {
  InstallScenarioWorkbookImport([](TScenarioCollection& scenarios, const std::string& fileName) {
    ImportScenarioWorkbook(scenarios, std::filesystem::path(fileName));
  });
}

}  // namespace lirvo
