/*
 * Fills the sheets of a product's or process's workbook on export and reads an edited workbook
 * back into the project on import. Export opens the workbook already lying at the given path,
 * lifts the sheet protection, writes IDs, names, links and figures, protects the sheets again and
 * saves to the same path. Import first settles whose workbook it is, which object its GUID means
 * and how old the stored data are. It then reads the cells into value structs and applies those to
 * the object in a second step, so that a bad cell stops the import while the object is still as it
 * was. Fixed choices travel as formulas into the data raster, and the cell tables below translate
 * between such a cell and a model value. Writer and reader therefore have to agree on every row,
 * column and table entry.
 */
#include "exchange/workbook/object_workbooks.h"

#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/context.h"
#include "core/enum_texts.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/owners.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "core/workbook_exchange.h"
#include "exchange/workbook/object_sheets_internal.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/reference_workbook.h"
#include "exchange/workbook/scenario_workbook.h"
#include "exchange/workbook/workbook_templates.h"
#include "processes/combustion.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/process_factory.h"
#include "processes/real_process.h"
#include "processes/vehicle.h"
#include "project/scenario.h"
#include "refdata/balance_products.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/products.h"
#include "refdata/references.h"
#include "refdata/solid_liquid_fuels.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <optional>

namespace lirvo {

// The cell helpers and the sheets of each process kind this file drives.
using namespace object_sheets;

namespace {

/// A fixed choice: a formula into a sheet of the data raster, showing
/// `shown` until the spreadsheet reads the raster.
void WriteChoiceLink(TWorksheet& sheet, int row, int column, const std::string& rasterSheet, const std::string& cell,
                     const std::string& shown) {
  sheet.SetFormula(row, column, RasterLinkFormula(rasterSheet, cell), shown);
}

// Sheet and cell are kept apart because callers check the sheet first and then look the cell up in
// the table that belongs to that sheet.
struct TChoiceTarget {
  std::string Sheet;
  std::string Cell;
};

/// Where a fixed-choice formula points; nullopt for a cell without one.
std::optional<TChoiceTarget> ReadChoiceLink(const TWorksheet& sheet, int row, int column) {
  // An empty formula, or content that does not start with '=', such as a value typed over the
  // link, counts as no choice.
  const std::string formula = RasterCellFormula(sheet, row, column);
  if (formula.empty() || formula.front() != '=') return std::nullopt;
  std::string target = LinkSheetName(formula);
  if (target.empty()) return std::nullopt;
  return TChoiceTarget{std::move(target), LinkCellAddress(formula)};
}

// The address is compared as plain text, so it has to arrive in the form the tables use: "A28"
// matches, "$A$28" would not. An address missing from the table gives nullopt, and the caller
// decides what that means.
template <typename E, std::size_t N>
std::optional<E> ChoiceByCell(const std::array<std::pair<E, std::string_view>, N>& table, const std::string& cell) {
  for (const auto& [value, address] : table)
    if (address == cell) return value;
  return std::nullopt;
}

// The way back from ChoiceByCell. A value the table does not list gets the fallback cell: with
// kTimeRefCells and the fallback "A11", 2030 gives "A14" and 2015 gives "A11".
template <typename E, std::size_t N>
std::string CellOfChoice(const std::array<std::pair<E, std::string_view>, N>& table, E value,
                         std::string_view fallback) {
  for (const auto& [v, address] : table)
    if (v == value) return std::string(address);
  return std::string(fallback);
}

// Cells of sheet "meta0". This table serves the writer; the reader goes through ReadReviewLink, so
// a changed address has to be matched there.
constexpr std::array kReviewCells{
    std::pair{TReviewStatus::rsNotReviewed, std::string_view("A28")},
    std::pair{TReviewStatus::rsInProgress, std::string_view("A29")},
    std::pair{TReviewStatus::rsFinished, std::string_view("A30")},
    std::pair{TReviewStatus::rsRevoked, std::string_view("A31")},
};
// Cells of sheet "meta0", used for writing and for reading. Moving an address also changes how
// workbooks already exported are understood.
constexpr std::array kQualityCells{
    std::pair{TDataQuality::dqProvisional, std::string_view("B17")},
    std::pair{TDataQuality::dqRoughEstimate, std::string_view("B18")},
    std::pair{TDataQuality::dqModerate, std::string_view("B19")},
    std::pair{TDataQuality::dqGood, std::string_view("B20")},
    std::pair{TDataQuality::dqVeryGood, std::string_view("B21")},
};
// Cells of sheet "meta0". The year 2000 has no entry: the writer links it, like any other unlisted
// year, to "A11", and the reader takes a "meta0" cell not listed here as 2000.
constexpr std::array kTimeRefCells{
    std::pair{TTimeRef{2010}, std::string_view("A12")}, std::pair{TTimeRef{2020}, std::string_view("A13")},
    std::pair{TTimeRef{2030}, std::string_view("A14")}, std::pair{TTimeRef{2050}, std::string_view("A15")},
};
// Cells of sheet "meta0", the ones the export links to.
constexpr std::array kTecStatusCells{
    std::pair{TTecStatus::tsOld, std::string_view("A23")}, std::pair{TTecStatus::tsStock, std::string_view("A24")},
    std::pair{TTecStatus::tsNew, std::string_view("A25")}, std::pair{TTecStatus::tsBat, std::string_view("A26")},
};
// The same states as cells of sheet "stat". They are used for reading alone, so that workbooks
// with links into that sheet are still understood: "stat" A6 and "meta0" A25 both mean tsNew.
constexpr std::array kOldTecStatusCells{
    std::pair{TTecStatus::tsOld, std::string_view("A4")}, std::pair{TTecStatus::tsStock, std::string_view("A5")},
    std::pair{TTecStatus::tsNew, std::string_view("A6")}, std::pair{TTecStatus::tsBat, std::string_view("A7")},
};
// Cells of sheet "stat" by the low byte of the object's locale. Locale 1031 is 0x0407, its low
// byte is 7, and so the link goes to A12.
constexpr std::array kLanguageCells{
    std::pair{5, std::string_view("A16")}, std::pair{7, std::string_view("A12")},
    std::pair{9, std::string_view("A13")}, std::pair{10, std::string_view("A15")},
    std::pair{12, std::string_view("A14")},
};

/// The process kind by the row of the raster's process-kind sheet.
constexpr std::array kKindRows{
    std::pair{5, kTagTVerbrennung},     std::pair{6, kTagTEUmwandlung},      std::pair{7, kTagTPUmwandlung},
    std::pair{8, kTagTPEGewinnung},     std::pair{9, kTagTPPGewinnung},      std::pair{10, kTagTImmatTransport},
    std::pair{11, kTagTPipeline},       std::pair{12, kTagTGueterVerkehr},   std::pair{13, kTagTPersonenVerkehr},
};

// Just the file name goes into the cell, without its folder, so the text still fits after workbook
// and comment files have been moved together.
std::string SideFileName(const std::filesystem::path& file, const std::string& suffix) {
  return WorkbookSideFile(file, suffix).filename().string();
}

// Template lookup needs some language, so English stands in while no data language is set.
std::string LanguageCode() {
  const std::string& code = DataLanguageCode();
  return code.empty() ? std::string("EN") : code;
}

// ---- Common sheets -----------------------------------------------------------------

void WriteIdSheet(const TLirvoObject& object, TWorksheet& id) {
  // WriteObjectLink takes the column before the row, unlike SetText and SetDateTime: "2, 3" is
  // cell B3, which the import reads as row 3, column 2. It is also handed null when there is no
  // owner, reviewer or parent, so it has to accept that.
  const TQ6Owner* owner = object.GetOwner();
  const TQ6Owner* reviewer = object.GetReviewer();
  WriteObjectLink(id, owner, 2, 3);
  WriteObjectLink(id, owner != nullptr ? owner->Parent() : nullptr, 2, 4);
  WriteObjectLink(id, reviewer, 2, 6);
  WriteObjectLink(id, reviewer != nullptr ? reviewer->Parent() : nullptr, 2, 7);
  // ImportDate later compares this date in B9 with the stored object's own date to find out which
  // of the two is newer.
  id.SetDateTime(9, 2, object.GetLastModified());
  WriteChoiceLink(id, 10, 2, "meta0", CellOfChoice(kReviewCells, object.ReviewStatus(), "A28"),
                  ReviewStatusText(object.ReviewStatus()));
  id.SetText(12, 2, Tr("Exportiert aus LIRVO"));
}

// The GUID in C1 is what the import finds the object by. References start in row 5: products pass
// 6 and fill up to row 10, processes pass 5 and fill up to row 9. Fewer references leave the
// remaining rows as the template has them.
void WriteMetaNames(const TLirvoObject& object, TWorksheet& meta, int maxReferences) {
  meta.SetText(1, 2, object.DomName());
  meta.SetText(2, 2, object.EngName());
  meta.SetText(1, 3, object.GUIDString());
  for (int i = 0; i < std::min(maxReferences, object.CountReference()); ++i)
    WriteObjectLink(meta, object.GetReference(i), 2, 5 + i);
}

// The comments themselves are not written to the cells; B6 and B9 name the files that hold them.
// Both texts start with the prefix by which ApplyComments recognises a cell nobody has replaced.
// The language cell is written for processes and left out for products.
void WriteCommentSheet(const TLirvoObject& object, TWorksheet& comment, const std::filesystem::path& file,
                       bool withLanguage) {
  if (withLanguage)
    WriteChoiceLink(comment, 3, 2, "stat", CellOfChoice(kLanguageCells, static_cast<int>(object.Locale() & 0xFF), "A12"),
                    std::to_string(object.Locale()));
  comment.SetText(6, 2, Tr("Siehe Datei: ") + SideFileName(file, "_cd.rtf"));
  comment.SetText(9, 2, Tr("Siehe Datei: ") + SideFileName(file, "_ce.rtf"));
}

// Collects the values products and processes share and changes nothing but `v` and `log`. A choice
// or link that cannot be understood leaves its field unset, mostly with a line in the log, and an
// unset field later keeps the object's present value. The category's row differs by template: 14
// for products, 17 for processes.
void ReadCommonValues(const TWorkbook& book, int categoryRow, TCommonValues& v, std::vector<std::string>& log) {
  const TWorksheet& id = Sheet(book, "ID");
  const TWorksheet& meta = Sheet(book, "meta");
  v.DomName = CellValueText(meta, 1, 2);
  v.EngName = CellValueText(meta, 2, 2);
  // A blank name stops the import here, before any change. An empty EngName is let through and
  // replaces the one the object has.
  if (Trim(v.DomName).empty()) throw EQ6Error("No name in cell meta!B1");
  // Whether the cell has text and whether its link resolves are kept separately. ApplyCommonValues
  // asks for both, so neither an emptied cell nor an unknown reviewer removes the present one.
  v.ReviewerGiven = !Trim(CellValueText(id, 6, 2)).empty();
  v.Reviewer = ReadLink<TQ6Owner>(id, 6, 2, kTagTQ6Ownerlist);
  try {
    v.Review = static_cast<TReviewStatus>(ReadReviewLink(id));
  } catch (const EQ6Error& e) {
    // A review cell that links elsewhere leaves the review state as it is.
    log.emplace_back(e.what());
  }
  // Rows 5 to 9 are the five references that make the round trip. A link to a known reference is
  // stored as its pointer. A link into "lit" is stored as null plus the row, so one to row 12
  // becomes {nullptr, 12} and waits for ResolveReferences. Empty cells and plain text are passed
  // over without a log line, links to other sheets with one.
  for (int row = 5; row <= 9; ++row) {
    if (auto* ref = ReadLink<TLirvoObject>(meta, row, 2, kTagTReferenceCollection)) {
      v.References.emplace_back(ref, 0);
      continue;
    }
    const std::string formula = RasterCellFormula(meta, row, 2);
    if (formula.empty() || formula.front() != '=') continue;
    if (LinkSheetName(formula) != "lit") {
      log.emplace_back("Reference Import: Link to wrong Excel Sheet");
      continue;
    }
    // A link without a readable row costs this one reference, not the whole import.
    try {
      v.References.emplace_back(nullptr, LinkCellRow(formula));
    } catch (const EConvertError&) {
      log.emplace_back("Reference Import: Cannot create link to new Reference");
    }
  }
  if (auto* category = ReadLink<TLirvoObject>(meta, categoryRow, 2, kTagTCategoryCollection))
    v.Category = category;
  else
    log.emplace_back("Missing Category");
  if (auto* source = ReadLink<TLirvoObject>(meta, 11, 2, kTagTSourceCollection))
    v.Source = source;
  else
    log.emplace_back("Source not found");
  // A cell that holds no link into "meta0" is passed over and the quality stays as it is. A link
  // to a cell of that sheet outside the table is logged as well.
  if (const auto target = ReadChoiceLink(meta, 12, 2); target && target->Sheet == "meta0") {
    v.Quality = ChoiceByCell(kQualityCells, target->Cell);
    if (!v.Quality) log.emplace_back("Missing Data Quality");
  }
  // This sheet is optional. Without it both comment texts stay unset, which is different from
  // being empty.
  if (const TWorksheet* comment = book.FindSheet("comment")) {
    v.CommentDomCell = CellValueText(*comment, 6, 2);
    v.CommentEngCell = CellValueText(*comment, 9, 2);
  }
}

/// The references the workbook names; a link into sheet "lit" finds or makes
/// the reference of that row (its GUID written back sets `bookChanged`).
std::vector<TLirvoObject*> ResolveReferences(const TCommonValues& v, TWorksheet* lit, bool& bookChanged,
                                             std::vector<std::string>& log) {
  // The order of the rows is kept, since ApplyCommonValues compares the references position by
  // position. Without a "lit" sheet, entries that carry just a row number cannot be resolved and
  // end in the log.
  std::vector<TLirvoObject*> references;
  for (const auto& [ref, litRow] : v.References) {
    TLirvoObject* found = ref;
    if (found == nullptr && lit != nullptr) found = ImportReferenceRow(*lit, litRow, bookChanged);
    if (found != nullptr)
      references.push_back(found);
    else
      log.emplace_back("Reference Import: Cannot create link to new Reference");
  }
  return references;
}

// Setters are called for values that differ, so an unedited cell causes no assignment. Unset
// optionals and null links leave the object's value alone.
void ApplyCommonValues(TLirvoObject& object, const TCommonValues& v, const std::vector<TLirvoObject*>& references) {
  if (object.DomName() != v.DomName) object.SetDomName(v.DomName);
  if (object.EngName() != v.EngName) object.SetEngName(v.EngName);
  if (v.ReviewerGiven && v.Reviewer != nullptr && v.Reviewer->GetGUID() != object.ReviewerGUID())
    object.SetReviewerGUID(v.Reviewer->GetGUID());
  if (v.Review && *v.Review != object.ReviewStatus()) object.SetReviewStatus(*v.Review);
  // Compares the workbook's list with the object's first five, in order. An object with 7
  // references and a workbook naming the same 5 passes, as 5 equals min(5, 7). If the workbook
  // names just 4, the counts differ and the list is rebuilt as those 4 plus the 2 later ones, 6 in
  // all.
  bool sameReferences = static_cast<int>(references.size()) == std::min(5, object.CountReference());
  for (std::size_t i = 0; sameReferences && i < references.size(); ++i)
    sameReferences = object.GetReference(static_cast<int>(i)) == references[i];
  if (!sameReferences) {
    // Only the first five references travel in the workbook; later ones stay.
    std::vector<TLirvoObject*> keep;
    for (int i = 5; i < object.CountReference(); ++i) keep.push_back(object.GetReference(i));
    // The later references have to be collected before this call, because afterwards the object
    // can no longer name them. Adding the workbook's references first and the kept ones behind
    // them preserves the order.
    object.ClearReferences();
    for (TLirvoObject* ref : references) object.AddRef(ref);
    for (TLirvoObject* ref : keep) object.AddRef(ref);
  }
  if (v.Category && *v.Category != object.GetCategory()) object.SetCategory(*v.Category);
  if (v.Source && *v.Source != object.GetSource()) object.SetSource(*v.Source);
  if (v.Quality && *v.Quality != object.DataQuality()) object.SetDataQuality(*v.Quality);
}

// Hands ImportComment the workbook's path and, for either language, the cell text or null when the
// cell has nothing new to say. The pointers refer to strings inside `v`, which therefore has to
// live until the call returns.
void ApplyComments(TLirvoObject& object, const std::filesystem::path& file, const TCommonValues& v) {
  // A cell that only names the comment file does not replace the comment.
  const std::string see = Tr("Siehe Datei: ");
  // Null for an unset, a blank or a file-naming cell, so clearing the cell does not pass on an
  // empty comment.
  const auto cell = [&](const std::optional<std::string>& text) -> const std::string* {
    return text && text->rfind(see, 0) != 0 && !Trim(*text).empty() ? &*text : nullptr;
  };
  const std::string oldDom = object.CommentDom();
  const std::string oldEng = object.CommentEng();
  const auto* dom = cell(v.CommentDomCell);
  const auto* eng = cell(v.CommentEngCell);
  // ImportComment notifies each assignment; an unchanged comment is not touched.
  std::string domFile, engFile;
  object.ImportComment(file, dom != nullptr && *dom != oldDom ? dom : nullptr,
                       eng != nullptr && *eng != oldEng ? eng : nullptr);
}

// ---- Products ----------------------------------------------------------------------

/// The gas shares of "data" from row 5 on (methane is the remainder).
constexpr std::array kGasRows{TContentGas::gcC2H6, TContentGas::gcC2H4, TContentGas::gcC2H2, TContentGas::gcC3H8,
                              TContentGas::gcC3H6, TContentGas::gcC4Hn, TContentGas::gcC4Hi, TContentGas::gcC4H8,
                              TContentGas::gcCO,   TContentGas::gcCO2,  TContentGas::gcN2,   TContentGas::gcH2S,
                              TContentGas::gcH2};
/// The fuel contents of "data" from row 5 on (carbon is the remainder).
constexpr std::array kFuelRows{TContentSolidFuel::sCH, TContentSolidFuel::sCS,  TContentSolidFuel::sCO,
                               TContentSolidFuel::sCN, TContentSolidFuel::sCCl, TContentSolidFuel::sCF,
                               TContentSolidFuel::sCA, TContentSolidFuel::sCW};

// The sheets hold shares as fractions while the model holds percent, so callers multiply the
// result by 100: a cell with 0.25 becomes 25. The cell's name goes into the error so that the user
// can find it.
double Fraction(const TWorksheet& sheet, int row) {
  const double value = RequiredNumber(sheet, row, 2);
  if (value < 0 || value > 1) throw EQ6Error("Value outside 0..1 in cell " + SheetCellName(sheet, row, 2));
  return value;
}

// The figures that depend on the product's kind. Rows follow the position in the tables above: the
// 13 gases fill rows 5 to 17 and the 8 fuel contents rows 5 to 12, so inserting an entry shifts
// the ones behind it, and the reader with them. The remainders, methane and carbon, are not
// written.
void WriteProductData(const TProdukt& product, TWorkbook& book) {
  Sheet(book, "cost").SetNumber(4, 2, product.VarKosten());
  if (const auto* gas = dynamic_cast<const TGas*>(&product)) {
    TWorksheet& data = Sheet(book, "data");
    for (std::size_t i = 0; i < kGasRows.size(); ++i)
      data.SetNumber(5 + static_cast<int>(i), 2, gas->GetGasContent(kGasRows[i]) / 100);
    data.SetNumber(20, 2, gas->BiogenShare());
  }
  if (const auto* fuel = dynamic_cast<const TFBrennstoff*>(&product)) {
    TWorksheet& data = Sheet(book, "data");
    for (std::size_t i = 0; i < kFuelRows.size(); ++i)
      data.SetNumber(5 + static_cast<int>(i), 2, fuel->GetSfGehalt(kFuelRows[i]) / 100);
    data.SetNumber(15, 2, fuel->BiogenShare());
    const TPhysEinheit& hv = UnitTable().Family(TUnitFamily::HeatingValueSolidFuel);
    // The heating value is written in the unit shown to the user, with the unit's name beside it.
    // ReadProductValues needs that name to convert the number back.
    data.SetNumber(16, 2, Shown(fuel->GetHu(), hv));
    data.SetText(16, 3, hv.Name());
  }
}

}  // namespace

void WriteProductSheets(const TProdukt& product, TWorkbook& book, const std::filesystem::path& file) {
  WriteIdSheet(product, Sheet(book, "ID"));
  TWorksheet& meta = Sheet(book, "meta");
  WriteMetaNames(product, meta, 6);
  WriteObjectLink(meta, const_cast<TProdukt&>(product).GetSource(), 2, 11);
  WriteChoiceLink(meta, 12, 2, "meta0", CellOfChoice(kQualityCells, product.DataQuality(), "B17"),
                  DataQualityText(product.DataQuality()));
  WriteChoiceLink(meta, 13, 2, "prd", product.GetClassCode(), std::string(product.ClassName()));
  // Row 14 has to stay the row ReadProductValues passes to ReadCommonValues for the category.
  WriteObjectLink(meta, product.GetCategory(), 2, 14);
  WriteCommentSheet(product, Sheet(book, "comment"), file, false);
  WriteProductData(product, book);
}

namespace {

/// The product's values of a workbook, read and checked before any change.
struct TProductValues {
  TCommonValues Common;
  // Required in the workbook: ReadProductValues fills it from cost!B4 through RequiredNumber.
  double VarKosten = 0;
  // Shares in percent, in the order of kGasRows; empty unless the product is a TGas.
  std::vector<std::pair<TContentGas, double>> Gas;
  // Contents in percent, in the order of kFuelRows; empty unless the product is a TFBrennstoff.
  std::vector<std::pair<TContentSolidFuel, double>> Fuel;
  // A fraction from 0 to 1, not a percentage; unset for products that are neither gas nor solid or
  // liquid fuel.
  std::optional<double> Biogen;
  // Already converted from the sheet's unit to the stored one.
  std::optional<double> Hu;
};

// The product is asked for its kind alone, which decides the rows to read; its values are neither
// used nor changed. Errors are thrown from here, before ApplyProductValues starts.
TProductValues ReadProductValues(const TProdukt& product, const TWorkbook& book, std::vector<std::string>& log) {
  TProductValues v;
  ReadCommonValues(book, 14, v.Common, log);
  v.VarKosten = RequiredNumber(Sheet(book, "cost"), 4, 2);
  if (dynamic_cast<const TGas*>(&product) != nullptr) {
    const TWorksheet& data = Sheet(book, "data");
    double sum = 0;
    for (std::size_t i = 0; i < kGasRows.size(); ++i) {
      const double share = Fraction(data, 5 + static_cast<int>(i)) * 100;
      sum += share;
      v.Gas.emplace_back(kGasRows[i], share);
    }
    // The listed gases may stay below 100, as methane takes the rest: 0.6 and 0.3 add up to 90 and
    // leave 10. 0.7 and 0.4 add up to 110 and are refused. The small margin lets a full 100 pass
    // despite rounding in the additions.
    if (sum > 100 + 1e-9) throw EQ6Error("The gas shares of sheet data add up to more than 1");
    v.Biogen = Fraction(data, 20);
  }
  if (dynamic_cast<const TFBrennstoff*>(&product) != nullptr) {
    const TWorksheet& data = Sheet(book, "data");
    double sum = 0;
    for (std::size_t i = 0; i < kFuelRows.size(); ++i) {
      const double content = Fraction(data, 5 + static_cast<int>(i)) * 100;
      sum += content;
      v.Fuel.emplace_back(kFuelRows[i], content);
    }
    // The same limit as for gases, with carbon as the remainder.
    if (sum > 100 + 1e-9) throw EQ6Error("The fuel contents of sheet data add up to more than 1");
    v.Biogen = Fraction(data, 15);
    const TPhysEinheit& hv = UnitTable().Family(TUnitFamily::HeatingValueSolidFuel);
    const double hu = Stored(RequiredNumber(data, 16, 2), hv, Trim(CellValueText(data, 16, 3)));
    // Written as a negation so that a result that is not a number is refused along with zero and
    // negative values.
    if (!(hu > 0)) throw EQ6Error("No heating value in cell data!B16");
    v.Hu = hu;
  }
  return v;
}

// Second half of the import: puts checked values into the product. No "lit" sheet is passed on, so
// a product gets the references that were found by link and no new ones are made.
void ApplyProductValues(TProdukt& product, const TProductValues& v) {
  bool bookChanged = false;
  std::vector<std::string> log;
  ApplyCommonValues(product, v.Common, ResolveReferences(v.Common, nullptr, bookChanged, log));
  if (Differs(product.VarKosten(), v.VarKosten)) product.SetVarKosten(v.VarKosten);
  if (auto* gas = dynamic_cast<TGas*>(&product)) {
    // Shares that fall first, so the sum never passes 100 on the way.
    auto order = v.Gas;
    // Sorts by the change, new minus old. If C2H6 goes from 60 to 20 and CO2 from 30 to 70, the
    // changes are -40 and +40. Setting CO2 first would make 60 + 70 = 130 on the way; setting C2H6
    // first gives 50 and then 90. The order is settled before the loop below changes any share.
    std::ranges::stable_sort(order, [&](const auto& a, const auto& b) {
      return a.second - gas->GetGasContent(a.first) < b.second - gas->GetGasContent(b.first);
    });
    for (const auto& [component, share] : order)
      if (Differs(gas->GetGasContent(component), share)) gas->SetGasContent(component, share);
  }
  if (auto* fuel = dynamic_cast<TFBrennstoff*>(&product)) {
    // Contents are ordered by their change as well, for the same reason as the gas shares.
    auto order = v.Fuel;
    std::ranges::stable_sort(order, [&](const auto& a, const auto& b) {
      return a.second - fuel->GetSfGehalt(a.first) < b.second - fuel->GetSfGehalt(b.first);
    });
    for (const auto& [component, content] : order)
      if (Differs(fuel->GetSfGehalt(component), content)) fuel->SetSfContent(component, content);
    // Compared and set after the contents, so the workbook's heating value stands even if setting
    // a content has altered it.
    if (v.Hu && Differs(fuel->GetHu(), *v.Hu)) fuel->SetHu(*v.Hu);
  }
  // Gas and fuel both keep this share in their common base TEnergietraeger, so one place serves
  // the two kinds.
  if (auto* carrier = dynamic_cast<TEnergietraeger*>(&product); carrier != nullptr && v.Biogen)
    if (Differs(carrier->BiogenShare(), *v.Biogen)) carrier->SetBiogenShare(*v.Biogen);
}

}  // namespace

// Reading and applying are separate steps: an exception from ReadProductValues leaves the product
// unchanged.
void ReadProductSheets(TProdukt& product, const TWorkbook& book) {
  std::vector<std::string> log;
  const TProductValues values = ReadProductValues(product, book, log);
  ApplyProductValues(product, values);
}

// ---- Processes ---------------------------------------------------------------------

namespace {

/// The name of a process's kind as the new-process choice shows it; the
/// class name for a kind the choice does not list.
std::string ProcessKindText(const TProzess& process) {
  for (int kind = kFirstNewProcessKind; kind <= kLastNewProcessKind; ++kind)
    if (NewProcessKindClassName(kind) == process.ClassName()) return Tr(std::string(NewProcessKindText(kind)));
  return std::string(process.ClassName());
}

/// meta!B16, the process kind: a link to the kind's row of the raster's
/// process-kind sheet. The sheet has no row for a material transport, a
/// flue-gas treatment or a service, and a link without a cell is no formula
/// a spreadsheet accepts (it shows an error and saves one), so those kinds
/// are written as their name. Such a workbook still comes back into its
/// process, which the import finds by its GUID.
void WriteKindCell(TWorksheet& meta, const TProzess& process) {
  // The class code serves as the cell address in sheet "proz"; an empty one means the kind has no
  // row there.
  const std::string code = process.GetClassCode();
  if (code.empty())
    meta.SetText(16, 2, ProcessKindText(process));
  else
    WriteChoiceLink(meta, 16, 2, "proz", code, std::string(process.ClassName()));
}

}  // namespace

// Fills the sheets that apply to this kind of process. `book` has to be unprotected and to hold
// the sheets of the matching template. Identity and meta data are common to all kinds, a
// TDispatcher then gets its in- and outputs, and a TRealProzess gets figures, emissions and lines.
void WriteProcessSheets(const TProzess& process, TWorkbook& book, const std::filesystem::path& file) {
  WriteIdSheet(process, Sheet(book, "ID"));
  TWorksheet& meta = Sheet(book, "meta");
  WriteMetaNames(process, meta, 5);
  WriteObjectLink(meta, const_cast<TProzess&>(process).GetSource(), 2, 11);
  WriteChoiceLink(meta, 12, 2, "meta0", CellOfChoice(kQualityCells, process.DataQuality(), "B17"),
                  DataQualityText(process.DataQuality()));
  WriteObjectLink(meta, &process.GetLocation(), 2, 13);
  // Years without a cell of their own link to A11. A process for 2015 thus gets a link to A11 in
  // B14 and the number 2015 in C14, and ReadMetaValues prefers the number.
  WriteChoiceLink(meta, 14, 2, "meta0", CellOfChoice(kTimeRefCells, process.GetTimeRef(), "A11"),
                  std::to_string(process.GetTimeRef()));
  // The reference year itself beside its choice, so that any year comes back.
  meta.SetNumber(14, 3, process.GetTimeRef());
  WriteChoiceLink(meta, 15, 2, "meta0", CellOfChoice(kTecStatusCells, process.GetTecStatus(), "A25"),
                  TecStatusToString(process.GetTecStatus()));
  WriteKindCell(meta, process);
  // Row 17 is the categoryRow that ReadProcessSheets hands to ReadCommonValues.
  WriteObjectLink(meta, process.GetCategory(), 2, 17);
  // A process without a sector or source code leaves its code cells empty.
  if (const TNaceCode nace = process.GetNaceCode(); nace.Division != 0) WriteNaceLink(meta, nace, 2, 18);
  if (const std::int32_t snap = process.GetSnapCode(); snap != 0) WriteSnapLink(meta, snap, 2, 19);
  WriteCommentSheet(process, Sheet(book, "comment"), file, true);
  if (const auto* mixer = dynamic_cast<const TDispatcher*>(&process)) WriteMixerInOut(*mixer, Sheet(book, "in- out"));
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process)) {
    // Room is checked before rows are cleared, and rows are cleared before WriteInOut and
    // WriteVehicleInOut fill the same sheet. Clearing later could wipe what they have written.
    if (!HasOwnLineSheets(*real)) {
      CheckLineRoom(*real);
      ClearLineRows(Sheet(book, "in- out"));
    }
    WriteInOut(*real, Sheet(book, "in- out"));
    if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(real)) WriteVehicleInOut(*vehicle, Sheet(book, "in- out"));
    WriteCost(*real, Sheet(book, "cost"));
    WriteData(*real, Sheet(book, "data"));
    // A combustion derives its emission factors from the flue-gas data of "emi0".
    if (const auto* combustion = dynamic_cast<const TVerbrennung*>(real))
      WriteCombustion(*combustion, Sheet(book, "emi0"));
    else
      WriteEmissions(*real, Sheet(book, "emi1"));
    WriteRealLines(*real, book);
    if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(real)) WriteVehicleSheets(*vehicle, book);
  }
}

namespace {

// Reads the meta cells that processes have and products lack. The year is tried in three places:
// the number in C14, the link in B14, then a plain number in B14. With 2015.5 in C14 the number is
// refused as not whole, and a link to meta0!A13 gives 2020. If none fits, the process keeps its
// year and the log says so.
void ReadMetaValues(const TWorkbook& book, TProcessValues& v, std::vector<std::string>& log) {
  const TWorksheet& meta = Sheet(book, "meta");
  // The year beside the choice wins; the choice alone names the years it has.
  // 1899 stands for a year not known, which a process keeps as such.
  if (const auto year = CellNumber(meta, 14, 3);
      year && (*year == kTimeRefMissing || (*year >= 1900 && *year <= 2100 && *year == std::floor(*year))))
    v.TimeRef = static_cast<TTimeRef>(*year);
  else if (const auto target = ReadChoiceLink(meta, 14, 2); target && target->Sheet == "meta0")
    v.TimeRef = ChoiceByCell(kTimeRefCells, target->Cell).value_or(TTimeRef{2000});
  else if (const auto number = CellNumber(meta, 14, 2); !number)
    log.emplace_back("Wrong Time Reference");
  else if (*number == 2000 || *number == 2010 || *number == 2020 || *number == 2030 || *number == 2050)
    v.TimeRef = static_cast<TTimeRef>(*number);
  else
    log.emplace_back("Missing Time Reference");
  // Two sheets are accepted for this link, and the sheet decides which table applies, because
  // their addresses differ. An unset result leaves the process's status as it is.
  const auto status = ReadChoiceLink(meta, 15, 2);
  if (status && (status->Sheet == "meta0" || status->Sheet == "stat")) {
    v.TecStatus = status->Sheet == "meta0" ? ChoiceByCell(kTecStatusCells, status->Cell)
                                           : ChoiceByCell(kOldTecStatusCells, status->Cell);
    if (!v.TecStatus) log.emplace_back("Missing Technical Status");
  } else {
    log.emplace_back("Wrong Technical Status Link");
  }
  // Column before row, as in the writer: cell B13. A null result keeps the present location.
  v.Location = ReadLocationLink(meta, 2, 13);
  // The codes come back only from links; a cell without one keeps the code.
  TImportLog codeLog;
  if (!RasterCellFormula(meta, 18, 2).empty()) v.Nace = ReadNaceLink(meta, 2, 18, codeLog);
  if (!RasterCellFormula(meta, 19, 2).empty()) v.Snap = ReadSnapLink(meta, 2, 19, codeLog);
  // The code readers report to a TImportLog; its lines are copied over so that they reach the
  // workbook's log along with the rest.
  log.insert(log.end(), codeLog.Lines().begin(), codeLog.Lines().end());
}

// The marker counts too, so a code that differs in nothing else is still applied.
bool SameNace(const TNaceCode& a, const TNaceCode& b) {
  return a.Marker == b.Marker && a.Division == b.Division && a.Group == b.Group && a.Class == b.Class;
}

// Common values go in first, then the meta data, then the part for the kind. That last part runs
// just when the readers have filled v.Mixer or v.Real.
void ApplyProcessValues(TProzess& process, const TProcessValues& v, const std::vector<TLirvoObject*>& references) {
  ApplyCommonValues(process, v.Common, references);
  if (v.TimeRef && *v.TimeRef != process.GetTimeRef()) process.SetTimeRef(*v.TimeRef);
  if (v.TecStatus && *v.TecStatus != process.GetTecStatus()) process.SetTecStatus(*v.TecStatus);
  if (v.Location != nullptr && v.Location != &process.GetLocation()) process.SetLocation(*v.Location);
  if (v.Nace && !SameNace(*v.Nace, process.GetNaceCode())) process.SetNaceCode(*v.Nace);
  if (v.Snap && *v.Snap != process.GetSnapCode()) process.SetSnapCode(*v.Snap);
  if (auto* mixer = dynamic_cast<TDispatcher*>(&process); mixer != nullptr && v.Mixer) ApplyMixerValues(*mixer, v);
  auto* real = dynamic_cast<TRealProzess*>(&process);
  if (real == nullptr || !v.Real) return;
  ApplyRealValues(*real, v);
}

}  // namespace

// Reads the entire workbook into `values` before the process is touched. The workbook is not
// const, because converting an old emission sheet and importing a reference may both write to it;
// `bookChanged` tells the caller to save it then.
void ReadProcessSheets(TProzess& process, TWorkbook& book, std::vector<std::string>& log, bool& bookChanged) {
  TProcessValues values;
  ReadCommonValues(book, 17, values.Common, log);
  TWorksheet& lit = Sheet(book, "lit");
  ReadMetaValues(book, values, log);
  // Has to come before the reading below, so that the readers meet the sheet in its converted
  // form.
  if (const auto* combustion = dynamic_cast<const TVerbrennung*>(&process))
    ConvertOldEmi0Sheet(*combustion, book, bookChanged);
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process)) ReadRealValues(*real, book, values, log);
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process)) ReadRealLines(*real, book, values, log);
  if (const auto* mixer = dynamic_cast<const TDispatcher*>(&process)) ReadMixerValues(*mixer, book, values, log);
  // References are resolved as the last step before the process changes. An error in one of the
  // readers above thus comes before any new reference is made from sheet "lit".
  ApplyProcessValues(process, values, ResolveReferences(values.Common, &lit, bookChanged, log));
}

// ---- The import of one process workbook ----------------------------------------------

namespace {

// Local time as, for example, "2024-01-31 08:05:00". That is 19 characters and the closing zero,
// so the buffer of 32 has room.
std::string LogTimestamp() {
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
  return buffer;
}

/// Appends a block to the import log beside the workbook (UTF-8, CR LF).
void AppendImportLog(const std::filesystem::path& workbook, const std::vector<std::string>& lines) {
  // Called with no lines after a product import without errors, which still leaves the date as a
  // trace of the import.
  TImportLog log(ImportLogFileName(workbook));
  log.Line("Importdate: " + LogTimestamp());
  for (const std::string& line : lines) log.Line(line);
}

/// A process of the kind the workbook names, for a GUID the project lacks.
std::unique_ptr<TProzess> NewProcessOfKind(const TWorksheet& meta) {
  // Row 0 stands for no kind. It matches no entry of kKindRows, whose rows run from 5 to 13, so a
  // missing or unreadable link ends in the nullptr at the bottom. A link to row 8 creates a
  // kTagTPEGewinnung.
  int row = 0;
  try {
    row = LinkCellRow(RasterCellFormula(meta, 16, 2));
  } catch (const EConvertError&) {
    // No kind link: no kind.
  }
  for (const auto& [kindRow, tag] : kKindRows)
    if (kindRow == row) {
      // May be null when the factory makes nothing for the tag. GUID, owner and date are left for
      // the caller to set.
      auto process = CreateObjectAs<TProzess>(tag);
      if (process) process->FinishCreation();
      return process;
    }
  return nullptr;
}

void NoImport() { Q6().UI().ShowMessage(Tr("Kein Import durchgeführt")); }

}  // namespace

namespace {

/// Stored data newer than the workbook's date of `id` is only overwritten on
/// request; the date, nullopt when the import is not to be done.
std::optional<double> ImportDate(const TLirvoObject& object, const TWorksheet& id, const std::filesystem::path& file) {
  // Without a date the two versions cannot be compared, so a missing one is an error and not a
  // question to the user. Equal dates also lead to the question; a workbook strictly later than
  // the stored object goes ahead without it.
  const auto date = CellNumber(id, 9, 2);
  if (!date) throw EQ6Error("No date in cell ID!B9 of " + file.string());
  if (!(object.GetLastModified() < *date) &&
      Q6().UI().Ask(Tr("Gespeicherte Daten sind aktueller als Importdaten.") + "\r\n" +
                        Tr("Soll der Import durchgeführt werden?"),
                    TMsgButtons::YesNo) != TMsgResult::Yes) {
    NoImport();
    return std::nullopt;
  }
  return date;
}

/// The comment cells of the "comment" sheet, read before anything changes.
TCommonValues CommentCells(const TWorkbook& book) {
  // With no "comment" sheet both texts stay unset, and ApplyComments then passes null for them.
  TCommonValues comments;
  if (const TWorksheet* comment = book.FindSheet("comment")) {
    comments.CommentDomCell = CellValueText(*comment, 6, 2);
    comments.CommentEngCell = CellValueText(*comment, 9, 2);
  }
  return comments;
}

/// A product's own workbook read back into it, with the owner and age checks
/// of a process workbook; false when nothing was imported.
bool ImportProductWorkbook(TProdukt& product, const TWorkbook& book, const std::filesystem::path& file,
                           const TQ6Owner& owner) {
  // In maker mode another owner's product may be overwritten; otherwise the workbook's owner has
  // to be the product's owner.
  if (product.OwnerGUID() != owner.GetGUID() && !Q6().MakerMode) {
    Q6().UI().ShowMessage("Different users (excel and product)");
    NoImport();
    return false;
  }
  const auto date = ImportDate(product, Sheet(book, "ID"), file);
  if (!date) return false;
  const TCommonValues comments = CommentCells(book);
  try {
    ReadProductSheets(product, book);
  } catch (const std::exception& e) {
    // The error is noted beside the workbook and then passed on, so the caller still learns of it.
    AppendImportLog(file, {e.what()});
    throw;
  }
  ApplyComments(product, file, comments);
  // Set after the other changes, so the object ends up with the workbook's date.
  product.SetLastModified(*date);
  AppendImportLog(file, {});
  return true;
}

// For messages to the user: with no owner list loaded, the GUID itself has to do as the name.
std::string OwnerName(const TGUID& guid) {
  const TQ6Ownerlist* owners = OwnerList();
  return owners != nullptr ? owners->GetOwnerName(guid) : GUIDToString(guid);
}

}  // namespace

// Imports a process workbook, or a product's when its GUID belongs to a product. Null means
// nothing was imported, while errors in the workbook are thrown. `isNew` turns true only after a
// new process has been filled and added. The returned object belongs to the project's collections,
// not to the caller.
TLirvoObject* ImportProcessWorkbook(const std::filesystem::path& file, bool& isNew) {
  isNew = false;
  if (file.empty() || !CheckDataRasterLoaded()) return nullptr;
  auto* processes = ProjectCollection(TCollectionSlot::Processes);
  if (processes == nullptr) throw EQ6Error("No project loaded");
  // The log beside the workbook is written at the end: one that cannot be
  // (a link, a FIFO, no regular file) stops the import before anything changed.
  { const TImportLog logWritable(ImportLogFileName(file)); }
  TWorkbook book = TWorkbook::Open(file);
  const TWorksheet& id = Sheet(book, "ID");
  TWorksheet& meta = Sheet(book, "meta");

  // The owner the workbook was made for.
  auto* owner = ReadLink<TQ6Owner>(id, 3, 2, kTagTQ6Ownerlist);
  // The workbook's owner has to be known here even in maker mode, since the checks and a new
  // process further down use it.
  if (owner == nullptr) {
    Q6().UI().ShowMessage(Tr("Unknown User Id"));
    return nullptr;
  }
  const bool maker = Q6().MakerMode;
  if (owner->GetGUID() != GetInitFile().UserId() && !maker) {
    // The short refusal alone leaves an analyst who exported a bundled
    // process guessing: say whose workbook it is and what the import takes.
    Q6().UI().ShowMessage(Tr("Wrong User Id") + "\r\n" +
                          TrFormatArgs("Die Arbeitsmappe gehört '%s', Sie arbeiten als '%s'. Importiert werden nur "
                                       "eigene Arbeitsmappen; von fremden Daten lässt sich eine Kopie erstellen, "
                                       "exportieren und wieder importieren.",
                                       {owner->GetName(), OwnerName(GetInitFile().UserId())}));
    NoImport();
    return nullptr;
  }

  // The process by its GUID, or a new one of the kind the workbook names.
  bool guidWritten = false;
  // An empty C1 means the workbook has not been tied to an object yet. It gets a fresh GUID, which
  // is saved at the end so that the next import finds the same process instead of making another.
  std::string guidText = Trim(CellValueText(meta, 1, 3));
  if (guidText.empty()) {
    guidText = GUIDToString(Q6().NewGUID());
    // The hash is taken before the sheet is unprotected and put back after the write, so the sheet
    // keeps the protection the user knows.
    const auto hash = meta.ProtectionHash();
    meta.Unprotect();
    meta.SetText(1, 3, guidText);
    meta.SetProtectionHash(hash);
    guidWritten = true;
  }
  const auto guid = TryStringToGUID(guidText);
  if (!guid) throw EQ6Error("No GUID in cell meta!C1 of " + file.string() + ": \"" + guidText + "\"");
  // Products are looked up first. A hit ends here with its own import, and the process path below
  // is not entered.
  if (auto* products = ProjectCollection(TCollectionSlot::Products))
    if (auto* product = dynamic_cast<TProdukt*>(products->GetLirvoObjectByGUID(*guid)))
      return ImportProductWorkbook(*product, book, file, *owner) ? product : nullptr;
  // Owns a new process until it is handed to the collection. A return or an exception before that
  // destroys it, so no half-filled process is left in the project.
  std::unique_ptr<TProzess> created;
  TProzess* process = nullptr;
  if (TLirvoRootObject* found = processes->GetLirvoObjectByGUID(*guid)) {
    process = dynamic_cast<TProzess*>(found);
    if (process == nullptr) throw EQ6Error("The object " + guidText + " of " + file.string() + " is no process");
  } else {
    // Asked before anything is created, so a project without room for another process stops the
    // import early.
    processes->CheckRoomForAnother();
    created = NewProcessOfKind(meta);
    if (!created) {
      Q6().UI().ShowMessage("Excel Import: Unknown Lirvo Type\r\nCheck Excel Cell B16 on sheet meta");
      return nullptr;
    }
    created->SetGUID(*guid);
    // The new process takes the workbook's owner, and so it passes the owner comparison below.
    created->SetOwnerGUID(owner->GetGUID());
    // Gives ImportDate something to compare with: a workbook date above this number is imported
    // without a question.
    created->SetLastModified(32874);
    process = created.get();
  }
  // The earlier check compared the workbook with the user; this one compares it with the stored
  // process, which may belong to someone else under the same GUID.
  if (process->OwnerGUID() != owner->GetGUID() && !maker) {
    Q6().UI().ShowMessage(Tr("Different users (excel and process)") + "\r\n" +
                          TrFormatArgs("Die Arbeitsmappe gehört '%s', der Prozess '%s'.",
                                       {owner->GetName(), OwnerName(process->OwnerGUID())}));
    NoImport();
    return nullptr;
  }

  const auto date = ImportDate(*process, id, file);
  if (!date) return nullptr;

  std::vector<std::string> log;
  bool bookChanged = false;
  const TCommonValues comments = CommentCells(book);
  // On failure the notes gathered so far and the error itself go to the log, and the exception is
  // passed on. The workbook is not saved then, so a fresh GUID or a converted sheet is not kept.
  try {
    ReadProcessSheets(*process, book, log, bookChanged);
  } catch (const std::exception& e) {
    log.emplace_back(e.what());
    AppendImportLog(file, log);
    throw;
  }
  ApplyComments(*process, file, comments);
  // Comes after values and comments have been applied, so it is the date the process keeps.
  process->SetLastModified(*date);
  AppendImportLog(file, log);
  // The process joins the project only now that it is complete. Moving `created` hands over
  // ownership; `process` still points to the same object and can be returned.
  if (created) {
    isNew = true;
    processes->AddAsChange(std::move(created));
  }
  // The user's file is rewritten only if the import itself changed it: a new GUID in C1, a
  // converted emission sheet or GUIDs written back to sheet "lit".
  if (guidWritten || bookChanged) book.Save(file);
  return process;
}

// ---- The seam to the model -----------------------------------------------------------

namespace {

// The model reaches the functions above through this interface. The class holds no data, so a
// single instance serves all calls.
class TObjectWorkbooks final : public IWorkbookExchange {
 public:
  // The template depends on the object's kind and on the data language, with English as the
  // fallback.
  std::filesystem::path TemplateFile(const TLirvoObject& object) override {
    return FindTemplateFile(object.ExcelTemplate(), LanguageCode());
  }

  // `file` has to exist and hold the template's sheets, because it is opened, filled and saved in
  // place. `progress` may be null. False means nothing was written; errors on the way are
  // exceptions.
  bool WriteObject(const TLirvoObject& object, const std::filesystem::path& file, IProgress* progress) override {
    // A scenario's workbook is made whole by its own writer.
    if (const auto* scenario = dynamic_cast<const TScenario*>(&object)) {
      ExportScenarioWorkbook(*scenario, file);
      return true;
    }
    const auto* product = dynamic_cast<const TProdukt*>(&object);
    const auto* process = dynamic_cast<const TProzess*>(&object);
    // Other kinds have no sheets here, so the user is told and the file is left untouched.
    if (product == nullptr && process == nullptr) {
      Q6().UI().ShowMessage("This function is not (jet) implemented: " + std::string(object.ClassName()) +
                            ".ExportToExcel");
      return false;
    }
    if (!CheckDataRasterLoaded()) return false;
    // Without a caller's progress display a window is opened here, and `own` also marks this as a
    // single export that ends with a message. A caller with its own display gets no message. The
    // later checks for null cover the case that no window could be made.
    std::unique_ptr<IProgress> own;
    if (progress == nullptr) {
      own = Q6().UI().CreateProgressWindow(Tr("Daten werden exportiert"), 4, false);
      progress = own.get();
    }
    if (progress != nullptr) progress->SetMessage(Tr("Vorlage wird geladen"), true);
    TWorkbook book = TWorkbook::Open(file);
    // Lifted before the first cell is written and restored by ProtectAllWorksheets after the last,
    // before saving, so the saved file is protected again.
    UnprotectAllWorksheets(book);
    if (progress != nullptr) progress->SetMessage(Tr("Daten werden eingetragen"), true);
    if (product != nullptr)
      WriteProductSheets(*product, book, file);
    else
      WriteProcessSheets(*process, book, file);
    ProtectAllWorksheets(book);
    if (progress != nullptr) progress->SetMessage(Tr("Exportdatei wird geschlossen"), true);
    book.Save(file);
    if (own) {
      // The progress window is closed first, so that it does not stand beside the message.
      own.reset();
      Q6().UI().ShowMessage(Tr("Export wurde erfolgreich durchgeführt"));
    }
    return true;
  }

  TLirvoObject* ImportProcess(const std::filesystem::path& file, bool& isNew) override {
    return ImportProcessWorkbook(file, isNew);
  }

  void ImportReferences(const std::filesystem::path& file) override { ImportReferenceWorkbook(file); }
};

}  // namespace

// Has to run before the model asks for a workbook export or import through IWorkbookExchange;
// ownership of the instance passes to the registry.
void InstallObjectWorkbooks() { InstallWorkbookExchange(std::make_unique<TObjectWorkbooks>()); }

}  // namespace lirvo
