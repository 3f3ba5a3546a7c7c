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
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/workbook_templates.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/extraction.h"
#include "processes/filter.h"
#include "processes/mixer.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "processes/services.h"
#include "processes/transport.h"
#include "processes/vehicle.h"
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
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>

namespace lirvo {

namespace {

// ---- Cells -------------------------------------------------------------------------

TWorksheet& Sheet(TWorkbook& book, const std::string& name) {
  TWorksheet* sheet = book.FindSheet(name);
  if (sheet == nullptr) throw EQ6Error("Sheet \"" + name + "\" missing in the workbook");
  return *sheet;
}

const TWorksheet& Sheet(const TWorkbook& book, const std::string& name) {
  const TWorksheet* sheet = book.FindSheet(name);
  if (sheet == nullptr) throw EQ6Error("Sheet \"" + name + "\" missing in the workbook");
  return *sheet;
}

std::string Trim(std::string text) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

/// A number cell; an empty cell is 0; a text that is no number: nullopt.
std::optional<double> CellNumber(const TWorksheet& sheet, int row, int column) {
  const TCellValue value = sheet.Cell(row, column).Value;
  if (std::holds_alternative<std::monostate>(value)) return 0.0;
  if (const auto* number = std::get_if<double>(&value)) return *number;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? 1.0 : 0.0;
  const std::string text = Trim(std::get<std::string>(value));
  if (text.empty()) return 0.0;
  double parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return parsed;
}

/// A number the import must have: EQ6Error naming the cell otherwise.
double RequiredNumber(const TWorksheet& sheet, int row, int column) {
  const auto number = CellNumber(sheet, row, column);
  if (!number || !std::isfinite(*number))
    throw EQ6Error("No number in cell " + SheetCellName(sheet, row, column) + ": \"" +
                   CellValueText(sheet, row, column) + "\"");
  return *number;
}

/// The object of the collection `classTag` names that a cell links to: by its
/// raster row (the GUID slot of `year` for processes and products), the GUID
/// of its note or its text; nullptr for an empty cell or an unknown object.
template <typename T>
T* ReadLink(const TWorksheet& sheet, int row, int column, std::int16_t classTag, int year = 0) {
  return dynamic_cast<T*>(ReadLinkToObject(sheet, column, row, year, classTag));
}

/// A fixed choice: a formula into a sheet of the data raster, showing
/// `shown` until the spreadsheet reads the raster.
void WriteChoiceLink(TWorksheet& sheet, int row, int column, const std::string& rasterSheet, const std::string& cell,
                     const std::string& shown) {
  sheet.SetFormula(row, column, RasterLinkFormula(rasterSheet, cell), shown);
}

struct TChoiceTarget {
  std::string Sheet;
  std::string Cell;
};

/// Where a fixed-choice formula points; nullopt for a cell without one.
std::optional<TChoiceTarget> ReadChoiceLink(const TWorksheet& sheet, int row, int column) {
  const std::string formula = RasterCellFormula(sheet, row, column);
  if (formula.empty() || formula.front() != '=') return std::nullopt;
  std::string target = LinkSheetName(formula);
  if (target.empty()) return std::nullopt;
  return TChoiceTarget{std::move(target), LinkCellAddress(formula)};
}

template <typename E, std::size_t N>
std::optional<E> ChoiceByCell(const std::array<std::pair<E, std::string_view>, N>& table, const std::string& cell) {
  for (const auto& [value, address] : table)
    if (address == cell) return value;
  return std::nullopt;
}

template <typename E, std::size_t N>
std::string CellOfChoice(const std::array<std::pair<E, std::string_view>, N>& table, E value,
                         std::string_view fallback) {
  for (const auto& [v, address] : table)
    if (v == value) return std::string(address);
  return std::string(fallback);
}

constexpr std::array kReviewCells{
    std::pair{TReviewStatus::rsNotReviewed, std::string_view("A28")},
    std::pair{TReviewStatus::rsInProgress, std::string_view("A29")},
    std::pair{TReviewStatus::rsFinished, std::string_view("A30")},
    std::pair{TReviewStatus::rsRevoked, std::string_view("A31")},
};
constexpr std::array kQualityCells{
    std::pair{TDataQuality::dqProvisional, std::string_view("B17")},
    std::pair{TDataQuality::dqRoughEstimate, std::string_view("B18")},
    std::pair{TDataQuality::dqModerate, std::string_view("B19")},
    std::pair{TDataQuality::dqGood, std::string_view("B20")},
    std::pair{TDataQuality::dqVeryGood, std::string_view("B21")},
};
constexpr std::array kTimeRefCells{
    std::pair{TTimeRef{2010}, std::string_view("A12")}, std::pair{TTimeRef{2020}, std::string_view("A13")},
    std::pair{TTimeRef{2030}, std::string_view("A14")}, std::pair{TTimeRef{2050}, std::string_view("A15")},
};
constexpr std::array kTecStatusCells{
    std::pair{TTecStatus::tsOld, std::string_view("A23")}, std::pair{TTecStatus::tsStock, std::string_view("A24")},
    std::pair{TTecStatus::tsNew, std::string_view("A25")}, std::pair{TTecStatus::tsBat, std::string_view("A26")},
};
constexpr std::array kOldTecStatusCells{
    std::pair{TTecStatus::tsOld, std::string_view("A4")}, std::pair{TTecStatus::tsStock, std::string_view("A5")},
    std::pair{TTecStatus::tsNew, std::string_view("A6")}, std::pair{TTecStatus::tsBat, std::string_view("A7")},
};
constexpr std::array kLanguageCells{
    std::pair{5, std::string_view("A16")}, std::pair{7, std::string_view("A12")},
    std::pair{9, std::string_view("A13")}, std::pair{10, std::string_view("A15")},
    std::pair{12, std::string_view("A14")},
};
/// Rows of "emi1": the emission index of each row from 4 on.
constexpr std::array<TEI_All, 13> kEmi1Indexes{1, 2, 5, 6, 3, 4, 8, 9, 7, 12, 13, 14, 27};
constexpr int kEmi1FirstRow = 4;

/// The process kind by the row of the raster's process-kind sheet.
constexpr std::array kKindRows{
    std::pair{5, kTagTVerbrennung},     std::pair{6, kTagTEUmwandlung},      std::pair{7, kTagTPUmwandlung},
    std::pair{8, kTagTPEGewinnung},     std::pair{9, kTagTPPGewinnung},      std::pair{10, kTagTImmatTransport},
    std::pair{11, kTagTPipeline},       std::pair{12, kTagTGueterVerkehr},   std::pair{13, kTagTPersonenVerkehr},
};

std::string SideFileName(const std::filesystem::path& file, const std::string& suffix) {
  return WorkbookSideFile(file, suffix).filename().string();
}

/// A value in the display entry of a unit family and its name.
double Shown(double stored, const TPhysEinheit& unit) { return stored * unit.w(); }
double Stored(double shown, const TPhysEinheit& unit, const std::string& unitName) {
  return shown * unit.GetScalingFactor(unitName);
}

std::string LanguageCode() {
  const std::string& code = DataLanguageCode();
  return code.empty() ? std::string("EN") : code;
}

// ---- Common sheets -----------------------------------------------------------------

void WriteIdSheet(const TLirvoObject& object, TWorksheet& id) {
  const TQ6Owner* owner = object.GetOwner();
  const TQ6Owner* reviewer = object.GetReviewer();
  WriteObjectLink(id, owner, 2, 3);
  WriteObjectLink(id, owner != nullptr ? owner->Parent() : nullptr, 2, 4);
  WriteObjectLink(id, reviewer, 2, 6);
  WriteObjectLink(id, reviewer != nullptr ? reviewer->Parent() : nullptr, 2, 7);
  id.SetDateTime(9, 2, object.GetLastModified());
  WriteChoiceLink(id, 10, 2, "meta0", CellOfChoice(kReviewCells, object.ReviewStatus(), "A28"),
                  ReviewStatusText(object.ReviewStatus()));
  id.SetText(12, 2, Tr("Exportiert aus LIRVO"));
}

void WriteMetaNames(const TLirvoObject& object, TWorksheet& meta, int maxReferences) {
  meta.SetText(1, 2, object.DomName());
  meta.SetText(2, 2, object.EngName());
  meta.SetText(1, 3, object.GUIDString());
  for (int i = 0; i < std::min(maxReferences, object.CountReference()); ++i)
    WriteObjectLink(meta, object.GetReference(i), 2, 5 + i);
}

void WriteCommentSheet(const TLirvoObject& object, TWorksheet& comment, const std::filesystem::path& file,
                       bool withLanguage) {
  if (withLanguage)
    WriteChoiceLink(comment, 3, 2, "stat", CellOfChoice(kLanguageCells, static_cast<int>(object.Locale() & 0xFF), "A12"),
                    std::to_string(object.Locale()));
  comment.SetText(6, 2, Tr("Siehe Datei: ") + SideFileName(file, "_cd.rtf"));
  comment.SetText(9, 2, Tr("Siehe Datei: ") + SideFileName(file, "_ce.rtf"));
}

/// What the common sheets say about the object, read before anything changes.
struct TCommonValues {
  std::string DomName;
  std::string EngName;
  std::optional<TReviewStatus> Review;
  TQ6Owner* Reviewer = nullptr;
  bool ReviewerGiven = false;
  /// Each reference cell: the reference it names, or the row of sheet "lit"
  /// it links to (a reference that may still have to be made).
  std::vector<std::pair<TLirvoObject*, int>> References;
  std::optional<TLirvoObject*> Category;
  std::optional<TLirvoObject*> Source;
  std::optional<TDataQuality> Quality;
  std::optional<std::string> CommentDomCell;
  std::optional<std::string> CommentEngCell;
};

void ReadCommonValues(const TWorkbook& book, int categoryRow, TCommonValues& v, std::vector<std::string>& log) {
  const TWorksheet& id = Sheet(book, "ID");
  const TWorksheet& meta = Sheet(book, "meta");
  v.DomName = CellValueText(meta, 1, 2);
  v.EngName = CellValueText(meta, 2, 2);
  if (Trim(v.DomName).empty()) throw EQ6Error("No name in cell meta!B1");
  v.ReviewerGiven = !Trim(CellValueText(id, 6, 2)).empty();
  v.Reviewer = ReadLink<TQ6Owner>(id, 6, 2, kTagTQ6Ownerlist);
  try {
    v.Review = static_cast<TReviewStatus>(ReadReviewLink(id));
  } catch (const EQ6Error& e) {
    // A review cell that links elsewhere leaves the review state as it is.
    log.emplace_back(e.what());
  }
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
  if (const auto target = ReadChoiceLink(meta, 12, 2); target && target->Sheet == "meta0") {
    v.Quality = ChoiceByCell(kQualityCells, target->Cell);
    if (!v.Quality) log.emplace_back("Missing Data Quality");
  }
  if (const TWorksheet* comment = book.FindSheet("comment")) {
    v.CommentDomCell = CellValueText(*comment, 6, 2);
    v.CommentEngCell = CellValueText(*comment, 9, 2);
  }
}

/// The references the workbook names; a link into sheet "lit" finds or makes
/// the reference of that row (its GUID written back sets `bookChanged`).
std::vector<TLirvoObject*> ResolveReferences(const TCommonValues& v, TWorksheet* lit, bool& bookChanged,
                                             std::vector<std::string>& log) {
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

void ApplyCommonValues(TLirvoObject& object, const TCommonValues& v, const std::vector<TLirvoObject*>& references) {
  if (object.DomName() != v.DomName) object.SetDomName(v.DomName);
  if (object.EngName() != v.EngName) object.SetEngName(v.EngName);
  if (v.ReviewerGiven && v.Reviewer != nullptr && v.Reviewer->GetGUID() != object.ReviewerGUID())
    object.SetReviewerGUID(v.Reviewer->GetGUID());
  if (v.Review && *v.Review != object.ReviewStatus()) object.SetReviewStatus(*v.Review);
  bool sameReferences = static_cast<int>(references.size()) == std::min(5, object.CountReference());
  for (std::size_t i = 0; sameReferences && i < references.size(); ++i)
    sameReferences = object.GetReference(static_cast<int>(i)) == references[i];
  if (!sameReferences) {
    // Only the first five references travel in the workbook; later ones stay.
    std::vector<TLirvoObject*> keep;
    for (int i = 5; i < object.CountReference(); ++i) keep.push_back(object.GetReference(i));
    object.ClearReferences();
    for (TLirvoObject* ref : references) object.AddRef(ref);
    for (TLirvoObject* ref : keep) object.AddRef(ref);
  }
  if (v.Category && *v.Category != object.GetCategory()) object.SetCategory(*v.Category);
  if (v.Source && *v.Source != object.GetSource()) object.SetSource(*v.Source);
  if (v.Quality && *v.Quality != object.DataQuality()) object.SetDataQuality(*v.Quality);
}

void ApplyComments(TLirvoObject& object, const std::filesystem::path& file, const TCommonValues& v) {
  // A cell that only names the comment file does not replace the comment.
  const std::string see = Tr("Siehe Datei: ");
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

/// Whether a value read back differs from the stored one by more than the
/// rounding of the conversions on the way.
bool Differs(double stored, double read) {
  if (std::isnan(stored) || std::isnan(read)) return std::isnan(stored) != std::isnan(read);
  return std::fabs(stored - read) > 1e-12 * std::max({1.0, std::fabs(stored), std::fabs(read)});
}

double Fraction(const TWorksheet& sheet, int row) {
  const double value = RequiredNumber(sheet, row, 2);
  if (value < 0 || value > 1) throw EQ6Error("Value outside 0..1 in cell " + SheetCellName(sheet, row, 2));
  return value;
}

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
  WriteObjectLink(meta, product.GetCategory(), 2, 14);
  WriteCommentSheet(product, Sheet(book, "comment"), file, false);
  WriteProductData(product, book);
}

namespace {

/// The product's values of a workbook, read and checked before any change.
struct TProductValues {
  TCommonValues Common;
  double VarKosten = 0;
  std::vector<std::pair<TContentGas, double>> Gas;
  std::vector<std::pair<TContentSolidFuel, double>> Fuel;
  std::optional<double> Biogen;
  std::optional<double> Hu;
};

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
    if (sum > 100 + 1e-9) throw EQ6Error("The fuel contents of sheet data add up to more than 1");
    v.Biogen = Fraction(data, 15);
    const TPhysEinheit& hv = UnitTable().Family(TUnitFamily::HeatingValueSolidFuel);
    const double hu = Stored(RequiredNumber(data, 16, 2), hv, Trim(CellValueText(data, 16, 3)));
    if (!(hu > 0)) throw EQ6Error("No heating value in cell data!B16");
    v.Hu = hu;
  }
  return v;
}

void ApplyProductValues(TProdukt& product, const TProductValues& v) {
  bool bookChanged = false;
  std::vector<std::string> log;
  ApplyCommonValues(product, v.Common, ResolveReferences(v.Common, nullptr, bookChanged, log));
  if (Differs(product.VarKosten(), v.VarKosten)) product.SetVarKosten(v.VarKosten);
  if (auto* gas = dynamic_cast<TGas*>(&product)) {
    // Shares that fall first, so the sum never passes 100 on the way.
    auto order = v.Gas;
    std::ranges::stable_sort(order, [&](const auto& a, const auto& b) {
      return a.second - gas->GetGasContent(a.first) < b.second - gas->GetGasContent(b.first);
    });
    for (const auto& [component, share] : order)
      if (Differs(gas->GetGasContent(component), share)) gas->SetGasContent(component, share);
  }
  if (auto* fuel = dynamic_cast<TFBrennstoff*>(&product)) {
    auto order = v.Fuel;
    std::ranges::stable_sort(order, [&](const auto& a, const auto& b) {
      return a.second - fuel->GetSfGehalt(a.first) < b.second - fuel->GetSfGehalt(b.first);
    });
    for (const auto& [component, content] : order)
      if (Differs(fuel->GetSfGehalt(component), content)) fuel->SetSfContent(component, content);
    if (v.Hu && Differs(fuel->GetHu(), *v.Hu)) fuel->SetHu(*v.Hu);
  }
  if (auto* carrier = dynamic_cast<TEnergietraeger*>(&product); carrier != nullptr && v.Biogen)
    if (Differs(carrier->BiogenShare(), *v.Biogen)) carrier->SetBiogenShare(*v.Biogen);
}

}  // namespace

void ReadProductSheets(TProdukt& product, const TWorkbook& book) {
  std::vector<std::string> log;
  const TProductValues values = ReadProductValues(product, book, log);
  ApplyProductValues(product, values);
}

// ---- Processes ---------------------------------------------------------------------

namespace {

/// A value per unit of something else as shown, and its unit text.
double ShownPer(double stored, const TSimpleUnit& num, const TSimpleUnit& den) {
  return stored * num.w() / den.w();
}
std::string UnitText(const TSimpleUnit& num, const TSimpleUnit& den) { return num.Name() + "/" + den.Name(); }

/// A value back from its unit text: the names before and after the first "/".
double StoredPer(double shown, const std::string& unitText, const TSimpleUnit& num, const TSimpleUnit& den) {
  const std::string text = Trim(unitText);
  const auto slash = text.find('/');
  const std::string numName = Trim(text.substr(0, slash));
  const std::string denName = slash == std::string::npos ? std::string() : Trim(text.substr(slash + 1));
  return shown * num.GetScalingFactor(numName) / den.GetScalingFactor(denName);
}

/// The display entry of the currency, as a unit family.
const TPhysEinheit& CurrencyUnit() { return UnitTable().Currency(); }
const TPhysEinheit& MassUnit() { return UnitTable().Family(TUnitFamily::Mass); }
const TPhysEinheit& AreaUnit() { return UnitTable().Family(TUnitFamily::Area); }

/// The rows of "in- out" the lines of a real process take. A conversion's
/// co-products have rows of their own from row 41, so its auxiliary inputs
/// end above them and neither area reads the other's rows.
constexpr int kAuxFirstRow = 6;
constexpr int kAuxEndRow = 106;
constexpr int kCoProductFirstRow = 41;
constexpr int kCoProductEndRow = 106;
constexpr int kMaterialFirstRow = 108;
constexpr int kMaterialEndRow = 128;
constexpr int kNegativeFirstRow = 131;
/// At most 50 auxiliary energies and 50 auxiliary products are outputs.
constexpr int kNegativeEndRow = kNegativeFirstRow + 100;

int AuxEndRow(const TRealProzess& process) {
  return dynamic_cast<const TUmwandlung*>(&process) != nullptr ? kCoProductFirstRow : kAuxEndRow;
}

void WriteAuxRow(TWorksheet& sheet, int row, const TProzess* supplier, double value, const TRealProzess& process,
                 const TProzess* transport, double length) {
  WriteObjectLink(sheet, supplier, 2, row);
  WriteObjectLink(sheet, supplier != nullptr ? supplier->GetErzeugnis() : nullptr, 3, row);
  const TPhysEinheit& supplierUnit = supplier->ErzeugnisEinheit();
  sheet.SetNumber(row, 4, ShownPer(value, supplierUnit, process.ErzeugnisEinheit()));
  sheet.SetText(row, 5, UnitText(supplierUnit, process.ErzeugnisEinheit()));
  WriteObjectLink(sheet, transport, 6, row);
  if (length != 0) sheet.SetNumber(row, 7, length);
}

void WriteInOut(const TRealProzess& process, TWorksheet& io) {
  WriteObjectLink(io, process.GetInputProcess(), 2, 4);
  WriteObjectLink(io, process.GetInputTransportSystem(), 6, 4);
  WriteObjectLink(io, process.GetInputProduct(), 3, 4);
  WriteObjectLink(io, process.GetErzeugnis(), 3, 130);
  if (process.GetInputTransportLength() != 0) io.SetNumber(4, 7, process.GetInputTransportLength());
  io.SetNumber(130, 4, 1);
  io.SetText(130, 5, process.ErzeugnisEinheitName());
  int row = 6;
  int outRow = 131;
  for (int i = 1; i <= process.AESlots(); ++i) {
    const TProzess* source = process.GetAESource(i);
    const double use = process.GetAEVerbrauch(i);
    if (source == nullptr || use == 0) continue;
    if (use > 0 && row < AuxEndRow(process))
      WriteAuxRow(io, row++, source, use, process, process.GetAETransportSystem(i), process.GetAELength(i));
    else if (use < 0)
      WriteAuxRow(io, outRow++, source, use, process, process.GetAETransportSystem(i), process.GetAELength(i));
  }
  for (int i = 1; i <= 50; ++i) {
    const TProzess* source = process.GetAPSource(i);
    const double use = process.GetAPVerbrauch(i);
    if (source == nullptr || use == 0) continue;
    if (use > 0 && row < AuxEndRow(process))
      WriteAuxRow(io, row++, source, use, process, process.GetAPTransportSystem(i), process.GetAPLength(i));
    else if (use < 0)
      WriteAuxRow(io, outRow++, source, use, process, process.GetAPTransportSystem(i), process.GetAPLength(i));
  }
}

void WriteCost(const TRealProzess& process, TWorksheet& cost) {
  const TPhysEinheit& cur = CurrencyUnit();
  const TSimpleUnit& scaling = process.ScalingUnit();
  cost.SetNumber(4, 2, ShownPer(process.GetInvestSum(), cur, scaling));
  cost.SetNumber(5, 2, ShownPer(process.FixKosten(), cur, scaling));
  const TProzess* supplier = process.GetInputProcess();
  if (supplier != nullptr && !process.UseInputCost())
    cost.SetNumber(6, 2, ShownPer(const_cast<TRealProzess&>(process).GetInputCost(), cur, supplier->ErzeugnisEinheit()));
  cost.SetNumber(7, 2, ShownPer(process.VarKosten(), cur, process.ErzeugnisEinheit()));
  cost.SetText(4, 3, UnitText(cur, scaling));
  cost.SetText(5, 3, UnitText(cur, scaling) + ".a");
  if (supplier != nullptr) cost.SetText(6, 3, cur.Name() + "/" + supplier->ErzeugnisEinheitName() + " (in)");
  cost.SetText(7, 3, cur.Name() + "/" + process.ErzeugnisEinheitName() + " (out)");
  cost.SetNumber(9, 2, process.GetEmployees(1));
}

void WriteData(const TRealProzess& process, TWorksheet& data) {
  const TPhysEinheit& power = process.LeistungEinheit();
  data.SetNumber(4, 2, Shown(process.GetLeistung(), power));
  data.SetText(4, 3, power.Name());
  data.SetNumber(7, 2, process.Benutzung());
  data.SetNumber(10, 2, process.Lebensdauer());
  data.SetNumber(15, 2, ShownPer(process.Flaeche(), AreaUnit(), process.ScalingUnit()));
  data.SetText(15, 3, UnitText(AreaUnit(), process.ScalingUnit()));
  if (const auto* conversion = dynamic_cast<const TUmwandlung*>(&process)) {
    data.SetNumber(5, 2, Shown(conversion->LeistungVon(), power));
    data.SetText(5, 3, power.Name());
    data.SetNumber(6, 2, Shown(conversion->LeistungBis(), power));
    data.SetText(6, 3, power.Name());
    data.SetNumber(8, 2, conversion->BenutzungVon());
    data.SetNumber(9, 2, conversion->BenutzungBis());
    data.SetNumber(11, 2, conversion->Eta());
    data.SetNumber(12, 2, conversion->FirmShare());
  }
}

/// The unit an emission factor is per: a unit of output, for a vehicle a
/// driven kilometre whatever its service.
const TPhysEinheit& FactorUnit(const TRealProzess& process) {
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(&process)) return vehicle->Umsatzeinheit();
  return process.ErzeugnisEinheit();
}

/// A factor in the mass unit per FactorUnit, with its unit text; an unknown
/// factor (NaN) is the text "nb".
void WriteFactorCells(TWorksheet& sheet, int row, double factor, const TRealProzess& process) {
  const TPhysEinheit& per = FactorUnit(process);
  if (std::isnan(factor))
    sheet.SetText(row, 2, Tr("nb"));
  else
    sheet.SetNumber(row, 2, ShownPer(factor, MassUnit(), per));
  sheet.SetText(row, 3, UnitText(MassUnit(), per));
}

void WriteEmissions(const TRealProzess& process, TWorksheet& emi1) {
  for (std::size_t i = 0; i < kEmi1Indexes.size(); ++i)
    WriteFactorCells(emi1, kEmi1FirstRow + static_cast<int>(i), process.GetEF(kEmi1Indexes[i]), process);
}

/// The rows of "emi0" from 4 on: the emission index of each.
constexpr std::array<int, 14> kEmi0Indexes{1, 2, 10, 11, 6, 3, 4, 8, 9, 7, 12, 13, 14, 27};
constexpr int kEmi0FirstRow = 4;
/// The rows whose raw gas the user gives (the others come from the fuels).
constexpr std::array<int, 9> kEmi0UserRows{5, 7, 8, 11, 12, 13, 15, 16, 17};

void WriteCombustion(const TVerbrennung& combustion, TWorksheet& emi0) {
  // The rows carry their pollutant's name, so that the sheet reads without the program.
  for (std::size_t i = 0; i < kEmi0Indexes.size(); ++i)
    emi0.SetText(kEmi0FirstRow + static_cast<int>(i), 1, GetEmissionName(kEmi0Indexes[i]));
  for (std::size_t i = 0; i < kEmi0Indexes.size(); ++i)
    emi0.SetNumber(kEmi0FirstRow + static_cast<int>(i), 2, combustion.GetRGFuel(kEmi0Indexes[i], 0));
  for (std::size_t i = 0; i < kEmi0Indexes.size(); ++i)
    emi0.SetNumber(kEmi0FirstRow + static_cast<int>(i), 3, combustion.GetAKFuel(kEmi0Indexes[i], 0));
  for (std::size_t i = 0; i + 1 < kEmi0Indexes.size(); ++i)
    emi0.SetNumber(kEmi0FirstRow + static_cast<int>(i), 5, combustion.GetIC(kEmi0Indexes[i]));
  emi0.SetNumber(21, 2, combustion.BezO2());
  double flueGas = 0;
  for (int slot = 1; slot <= nFuel; ++slot) flueGas += combustion.SpAgO2LHV(slot);
  emi0.SetNumber(22, 2, flueGas);
  emi0.SetNumber(23, 2, combustion.StackHeight());
  for (int stage = 1; stage <= 3; ++stage) WriteObjectLink(emi0, combustion.GetFilter(stage), 2, 25 + stage);
}

/// A vehicle's mean consumption beside its main input and its service as output.
void WriteVehicleInOut(const TVerkehrsmittel& vehicle, TWorksheet& io) {
  const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
  io.SetNumber(4, 4, Shown(vehicle.GetSpezVerbrauch(0, 0), consumption));
  io.SetText(4, 5, consumption.Name());
  io.SetText(40, 3, vehicle.ErzeugnisName());
  io.SetText(40, 5, vehicle.ErzeugnisEinheitName());
}

/// A vehicle's "data" sheet: its mileage (B4, from the real process), its
/// load, lifetime, mean consumption and land use per vehicle. The real
/// process's hours and area cells mean nothing for a vehicle and are cleared.
void WriteVehicleData(const TVerkehrsmittel& vehicle, TWorksheet& data) {
  // The load: persons of a passenger vehicle, the tonnage shown of a freight vehicle.
  if (dynamic_cast<const TGueterVerkehr*>(&vehicle) != nullptr) {
    const TPhysEinheit& tonnage = UnitTable().Family(TUnitFamily::Tonnage);
    data.SetNumber(5, 2, Shown(vehicle.GetBeladung(), tonnage));
    data.SetText(5, 3, tonnage.Name());
  } else {
    data.SetNumber(5, 2, vehicle.GetBeladung());
    data.SetText(5, 3, "Personen");
  }
  data.SetNumber(6, 2, vehicle.Lebensdauer());
  const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
  data.SetNumber(7, 2, Shown(vehicle.GetSpezVerbrauch(0, 0), consumption));
  data.SetText(7, 3, consumption.Name());
  data.SetNumber(10, 2, ShownPer(vehicle.Flaeche(), AreaUnit(), vehicle.ScalingUnit()));
  data.SetText(10, 3, UnitText(AreaUnit(), vehicle.ScalingUnit()));
  data.ClearRange(15, 2, 15, 3);
}

void WriteVehicleSheets(const TVerkehrsmittel& vehicle, TWorkbook& book) {
  WriteVehicleData(vehicle, Sheet(book, "data"));
}

/// The row of a mixer's first input on "in- out" and the row of its output.
constexpr int kMixerFirstRow = 4;
constexpr int kMixerLastRow = 100;
constexpr int kMixerOutputRow = 56;

void WriteMixerInOut(const TDispatcher& mixer, TWorksheet& io) {
  const TPhysEinheit& out = mixer.ErzeugnisEinheit();
  // The output row caps the inputs the sheet can show.
  for (int no = 0; no < mixer.AnzahlEingaenge() && kMixerFirstRow + no < kMixerOutputRow; ++no) {
    const int row = kMixerFirstRow + no;
    WriteObjectLink(io, mixer.GetNthInputProcess(no), 1, row);
    WriteObjectLink(io, mixer.GetNthInputProduct(no), 2, row);
    if (mixer.ProzentBezug()) {
      io.SetNumber(row, 3, mixer.GetInputValue(no));
      io.SetNumberFormat(row, 3, "0.0000%");
    } else {
      io.SetNumber(row, 3, Shown(mixer.GetInputValue(no), out));
      io.SetText(row, 4, UnitText(out, out));
    }
    const double length = mixer.GetTransportLength(no);
    if (length != 0) {
      WriteObjectLink(io, mixer.GetTransportSystem(no), 5, row);
      io.SetNumber(row, 6, length);
    }
  }
  WriteObjectLink(io, mixer.GetErzeugnis(), 2, kMixerOutputRow);
}

// ---- The lines of real processes: construction materials, co-products, "emi2", "data2" ----

/// The eight air emissions of "emi2" rows 4..11, by the GUID of their product.
constexpr std::array<std::string_view, 8> kEmi2AirGuids{
    "{78AF0A8F-2489-499F-9399-89D24983DC26}", "{AE99C0BD-5E42-421C-9568-2D0096D710EB}",
    "{919CE788-2AC8-4F72-8ED3-1FBE09778789}", "{097D01DB-665F-11D4-9E81-D0BA0634D810}",
    "{6A245641-3965-49FC-A7EA-55728B0473C0}", "{38ABE550-27D9-4C7E-947A-F96F941F52F3}",
    "{A3CA8111-F5A8-4C29-9AA6-48038B965EF7}", "{FE41F3D1-A009-4818-B941-4224BC9D9303}"};
constexpr int kEmi2AirFirstRow = 4;
constexpr TEI_All kFirstWaterIndex = 40, kLastWaterIndex = 45;
constexpr TEI_All kFirstResidueRowIndex = 35, kLastResidueRowIndex = 39;
int WaterRow(TEI_All ei) { return ei - 27; }
int ResidueRow(TEI_All ei) { return ei - 15; }

/// The product of an "emi2" air row; nullptr when the project lacks it.
TLirvoObject* Emi2AirProduct(std::size_t i) {
  auto* products = ProjectCollection(TCollectionSlot::Products);
  const auto guid = TryStringToGUID(kEmi2AirGuids[i]);
  if (products == nullptr || !guid) return nullptr;
  return dynamic_cast<TLirvoObject*>(products->GetLirvoObjectByGUID(*guid));
}

/// Which process kinds bring sheets of their own in place of these lines.
bool HasOwnLineSheets(const TRealProzess& process) {
  return dynamic_cast<const TVerkehrsmittel*>(&process) != nullptr;
}

/// The rows the lines take, emptied: a workbook written again over an older
/// export keeps no row of a line the process no longer has.
void ClearLineRows(TWorksheet& io) {
  const auto clear = [&io](int first, int end) {
    io.ClearRange(first, 2, end - 1, 7);
    std::vector<std::pair<int, int>> notes;
    for (const auto& [at, text] : io.Comments())
      if (at.first >= first && at.first < end && at.second >= 2 && at.second <= 7) notes.push_back(at);
    for (const auto& [row, column] : notes) io.RemoveComment(row, column);
  };
  clear(kAuxFirstRow, kAuxEndRow);
  clear(kMaterialFirstRow, kMaterialEndRow);
  clear(kNegativeFirstRow, kNegativeEndRow);
}

/// A process whose lines do not fit their rows is not written: the import
/// would take the missing rows for lines deleted in the spreadsheet.
void CheckLineRoom(const TRealProzess& process) {
  int positive = 0;
  for (int i = 1; i <= process.AESlots(); ++i)
    if (process.GetAESource(i) != nullptr && process.GetAEVerbrauch(i) > 0) ++positive;
  for (int i = 1; i <= 50; ++i)
    if (process.GetAPSource(i) != nullptr && process.GetAPVerbrauch(i) > 0) ++positive;
  const int auxRoom = AuxEndRow(process) - kAuxFirstRow;
  if (positive > auxRoom)
    throw EQ6Error("The process " + process.GetName() + " has " + std::to_string(positive) +
                   " auxiliary inputs; its workbook has rows for " + std::to_string(auxRoom));
  int materials = 0;
  for (int i = 0; i < process.CountMaterial(); ++i)
    if (process.GetBMSource(i) != nullptr && process.GetBMBedarf(i) > 0) ++materials;
  if (materials > kMaterialEndRow - kMaterialFirstRow)
    throw EQ6Error("The process " + process.GetName() + " has " + std::to_string(materials) +
                   " construction materials; its workbook has rows for " +
                   std::to_string(kMaterialEndRow - kMaterialFirstRow));
  if (dynamic_cast<const TUmwandlung*>(&process) != nullptr &&
      process.CountCredit() > kCoProductEndRow - kCoProductFirstRow)
    throw EQ6Error("The process " + process.GetName() + " has " + std::to_string(process.CountCredit()) +
                   " co-products; its workbook has rows for " +
                   std::to_string(kCoProductEndRow - kCoProductFirstRow));
}

void WriteMaterialRows(const TRealProzess& process, TWorksheet& io) {
  const TPhysEinheit& power = process.LeistungEinheit();
  int row = kMaterialFirstRow;
  for (int i = 0; i < process.CountMaterial() && row < kMaterialEndRow; ++i) {
    const TProzess* supplier = process.GetBMSource(i);
    const double demand = process.GetBMBedarf(i);
    if (supplier == nullptr || !(demand > 0)) continue;
    WriteObjectLink(io, supplier, 2, row);
    WriteObjectLink(io, supplier->GetErzeugnis(), 3, row);
    io.SetNumber(row, 4, ShownPer(demand, supplier->ErzeugnisEinheit(), power));
    io.SetText(row, 5, UnitText(supplier->ErzeugnisEinheit(), power));
    WriteObjectLink(io, process.GetBMTransportSystem(i), 6, row);
    io.SetNumber(row, 7, process.GetBMLength(i));
    ++row;
  }
}

void WriteCoProductRows(const TRealProzess& process, TWorksheet& io) {
  const TPhysEinheit& out = process.ErzeugnisEinheit();
  for (int i = 0; i < process.CountCredit(); ++i) {
    const int row = kCoProductFirstRow + i;
    TLirvoObject* coProduct = process.GetCreditProduct(i);
    WriteObjectLink(io, process.GetCreditProcess(i), 2, row);
    WriteObjectLink(io, coProduct, 3, row);
    if (const auto* product = dynamic_cast<const TProdukt*>(coProduct)) {
      io.SetNumber(row, 4, ShownPer(process.GetCreditValue(i), product->GetEinheit(), out));
      io.SetText(row, 5, UnitText(product->GetEinheit(), out));
    } else {
      io.SetNumber(row, 4, process.GetCreditValue(i));
    }
  }
}

/// One emission factor and its unit; an unknown factor is written "nb".
void WriteEmi2(const TRealProzess& process, TWorksheet& emi2) {
  // The rows carry their pollutant's name, so that the sheet reads without the program.
  for (std::size_t i = 0; i < kEmi2AirGuids.size(); ++i)
    if (const TLirvoObject* product = Emi2AirProduct(i)) {
      const int row = kEmi2AirFirstRow + static_cast<int>(i);
      emi2.SetText(row, 1, product->GetName());
      WriteFactorCells(emi2, row, process.GetEFAir(product), process);
    }
  for (TEI_All ei = kFirstWaterIndex; ei <= kLastWaterIndex; ++ei) {
    emi2.SetText(WaterRow(ei), 1, GetEmissionName(ei));
    WriteFactorCells(emi2, WaterRow(ei), process.GetEF(ei), process);
  }
  for (TEI_All ei = kFirstResidueRowIndex; ei <= kLastResidueRowIndex; ++ei) {
    const int row = ResidueRow(ei);
    emi2.SetText(row, 1, GetEmissionName(ei));
    TResidualLink& line = process.GetResidualLink(ei);
    WriteObjectLink(emi2, line.GetLinkObject(), 4, row);
    WriteObjectLink(emi2, line.GetTransportSystem(), 5, row);
    if (line.TransLength() != 0) emi2.SetNumber(row, 6, line.TransLength());
    WriteFactorCells(emi2, row, process.GetEF(ei), process);
  }
}

/// The area of an area-based extraction is given in hectares.
double HectareFactor() { return AreaUnit().GetScalingFactor("ha"); }

/// The yearly amount at full load of an extraction, as its output is booked.
double YearlyAmountShown(const TGewinnung& extraction) {
  double yearly = extraction.JahresMenge(8760);
  if (!Q6().Settings().CalcLHV())
    if (const auto* output = dynamic_cast<const TProdukt*>(extraction.GetErzeugnis())) yearly /= output->LHVHHVFactor();
  return Shown(yearly, extraction.ErzeugnisEinheit());
}

void WriteAreaData(const TGewinnung& extraction, TWorksheet& data2) {
  data2.SetNumber(4, 2, extraction.GetLeistung() * extraction.Flaeche() / HectareFactor());
  data2.SetText(4, 3, "ha");
  data2.SetNumber(5, 2, YearlyAmountShown(extraction));
  data2.SetText(5, 3, extraction.ErzeugnisEinheitName() + "/a");
  data2.SetNumber(6, 2, extraction.Lebensdauer());
}

/// The lines of a real process the common writer leaves to this one.
void WriteRealLines(const TRealProzess& process, TWorkbook& book) {
  WriteEmi2(process, Sheet(book, "emi2"));
  if (HasOwnLineSheets(process)) return;
  TWorksheet& io = Sheet(book, "in- out");
  WriteMaterialRows(process, io);
  if (dynamic_cast<const TUmwandlung*>(&process) != nullptr) WriteCoProductRows(process, io);
  if (const auto* extraction = dynamic_cast<const TGewinnung*>(&process)) {
    // A yield left from an earlier export would make the import area-based.
    if (extraction->IsAreaBased())
      WriteAreaData(*extraction, Sheet(book, "data2"));
    else
      Sheet(book, "data2").ClearRange(4, 2, 6, 3);
  }
}

}  // namespace

void WriteProcessSheets(const TProzess& process, TWorkbook& book, const std::filesystem::path& file) {
  WriteIdSheet(process, Sheet(book, "ID"));
  TWorksheet& meta = Sheet(book, "meta");
  WriteMetaNames(process, meta, 5);
  WriteObjectLink(meta, const_cast<TProzess&>(process).GetSource(), 2, 11);
  WriteChoiceLink(meta, 12, 2, "meta0", CellOfChoice(kQualityCells, process.DataQuality(), "B17"),
                  DataQualityText(process.DataQuality()));
  WriteObjectLink(meta, &process.GetLocation(), 2, 13);
  WriteChoiceLink(meta, 14, 2, "meta0", CellOfChoice(kTimeRefCells, process.GetTimeRef(), "A11"),
                  std::to_string(process.GetTimeRef()));
  // The reference year itself beside its choice, so that any year comes back.
  meta.SetNumber(14, 3, process.GetTimeRef());
  WriteChoiceLink(meta, 15, 2, "meta0", CellOfChoice(kTecStatusCells, process.GetTecStatus(), "A25"),
                  TecStatusToString(process.GetTecStatus()));
  WriteChoiceLink(meta, 16, 2, "proz", process.GetClassCode(), std::string(process.ClassName()));
  WriteObjectLink(meta, process.GetCategory(), 2, 17);
  // A process without a sector or source code leaves its code cells empty.
  if (const TNaceCode nace = process.GetNaceCode(); nace.Division != 0) WriteNaceLink(meta, nace, 2, 18);
  if (const std::int32_t snap = process.GetSnapCode(); snap != 0) WriteSnapLink(meta, snap, 2, 19);
  WriteCommentSheet(process, Sheet(book, "comment"), file, true);
  if (const auto* mixer = dynamic_cast<const TDispatcher*>(&process)) WriteMixerInOut(*mixer, Sheet(book, "in- out"));
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process)) {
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

/// One row of an input list of "in- out" as read: supplier, amount in stored
/// units, transport and distance.
struct TLineRow {
  int Row = 0;
  TProzess* Supplier = nullptr;
  double Value = 0;
  TProzess* Transport = nullptr;
  double Length = 0;
};

/// Where an auxiliary row goes: an existing slot of its supplier, or a new
/// one of the kind its supplier's product asks for.
struct TAuxPlacement {
  TLineRow Line;
  bool Energy = false;
  int Slot = 0;  ///< 0: a new slot
};

struct TResidueRow {
  TEI_All Index = 0;
  double Factor = 0;
  TProzess* Destination = nullptr;
  TProzess* Transport = nullptr;
  double Length = 0;
};

/// The yields of an area-based extraction, turned into plant data.
struct TAreaValues {
  double Leistung = 0, Flaeche = 0, Lebensdauer = 0;
};

/// The lines of a real process a workbook gives, with the slots they go to
/// and the slots no row lists any more.
struct TRealLines {
  bool Read = false;
  std::vector<TAuxPlacement> Aux;
  std::vector<int> DroppedEnergySlots, DroppedProductSlots;
  std::vector<std::pair<int, TLineRow>> Materials;  ///< existing index (-1: new) and row
  std::vector<int> DroppedMaterials;
  bool CoProducts = false;
  struct TCoProduct {
    TProzess* Process = nullptr;
    TLirvoObject* Product = nullptr;
    double Value = 0;
  };
  std::vector<TCoProduct> CoProductRows;
  bool Emi2 = false;
  std::vector<std::pair<TLirvoObject*, double>> AirFactors;
  std::vector<std::pair<TEI_All, double>> WaterFactors;
  std::vector<TResidueRow> Residues;
  std::optional<bool> AreaBased;
  std::optional<TAreaValues> Area;
};

/// The process's values of a workbook, read and checked before any change.
struct TProcessValues {
  TCommonValues Common;
  std::optional<TTimeRef> TimeRef;
  std::optional<TTecStatus> TecStatus;
  TQ6Location* Location = nullptr;
  std::optional<TNaceCode> Nace;  ///< none: the cell holds no link and the code stays
  std::optional<std::int32_t> Snap;
  // Real processes.
  bool Real = false;
  TProzess* InputProcess = nullptr;
  TLirvoObject* InputProduct = nullptr;
  TProzess* InputTransport = nullptr;
  std::optional<double> InputLength;
  TLirvoObject* Output = nullptr;
  double Invest = 0, FixKosten = 0, VarKosten = 0, Employees = 0;
  std::optional<double> InputCost;  ///< none: the input cost comes from the supplier
  std::optional<double> Leistung, Benutzung, Lebensdauer;
  std::optional<double> Load;  ///< vehicles: persons or tonnes per vehicle
  double Flaeche = 0;
  std::vector<std::pair<TEI_All, double>> Factors;
  // Conversions.
  bool Conversion = false;
  double LeistungVon = 0, LeistungBis = 0;
  std::optional<double> BenutzungVon, BenutzungBis, Eta;
  double FirmShare = 1;
  // Combustions.
  bool Combustion = false;
  double BezO2 = 0, StackHeight = 0;
  std::vector<std::pair<int, double>> UserRawGas;
  std::vector<std::pair<int, double>> Capture;
  std::array<TFilter*, 3> Stages{};
  // Mixers: one entry per process row; a row naming no process has no supplier.
  struct TMixerRow {
    TProzess* Supplier = nullptr;
    double Value = 0;
    TProzess* Transport = nullptr;
    double Length = 0;
  };
  bool Mixer = false;
  std::vector<TMixerRow> MixerRows;
  TLirvoObject* MixerOutput = nullptr;
  // Vehicles: what their "data", "emi1" and "emi2" sheets gave; none is left as it is.
  struct TResidueRow {
    TEI_All Index = 0;
    std::optional<double> Factor;
    TProzess* Transport = nullptr;
    std::optional<double> Length;
  };
  struct TVehicleValues {
    std::optional<double> Mileage, Consumption, LandUse;
    std::vector<std::pair<TEI_All, double>> Factors;
    std::vector<std::pair<TLirvoObject*, double>> AirEmissions;
    std::vector<TResidueRow> Residues;
  };
  std::optional<TVehicleValues> Vehicle;
  // Lines of real processes: auxiliary inputs, materials, co-products, "emi2", "data2".
  TRealLines Lines;
};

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
  const auto status = ReadChoiceLink(meta, 15, 2);
  if (status && (status->Sheet == "meta0" || status->Sheet == "stat")) {
    v.TecStatus = status->Sheet == "meta0" ? ChoiceByCell(kTecStatusCells, status->Cell)
                                           : ChoiceByCell(kOldTecStatusCells, status->Cell);
    if (!v.TecStatus) log.emplace_back("Missing Technical Status");
  } else {
    log.emplace_back("Wrong Technical Status Link");
  }
  v.Location = ReadLocationLink(meta, 2, 13);
  // The codes come back only from links; a cell without one keeps the code.
  TImportLog codeLog;
  if (!RasterCellFormula(meta, 18, 2).empty()) v.Nace = ReadNaceLink(meta, 2, 18, codeLog);
  if (!RasterCellFormula(meta, 19, 2).empty()) v.Snap = ReadSnapLink(meta, 2, 19, codeLog);
  log.insert(log.end(), codeLog.Lines().begin(), codeLog.Lines().end());
}

void ReadCombustionValues(const TWorkbook& book, TProcessValues& v, std::vector<std::string>& log) {
  const TWorksheet* emi0 = book.FindSheet("emi0");
  if (emi0 == nullptr) {
    const char* missing = N_(
        "Sheet \"emi0\" is missing. Please copy sheet from file \"process_combustion_extra\"\r\nInput data for "
        "O2-Content in flue gas and stack height.");
    log.emplace_back(missing);
    Q6().UI().ShowMessage(Tr(missing));
    return;
  }
  v.Combustion = true;
  v.BezO2 = RequiredNumber(*emi0, 21, 2);
  v.StackHeight = RequiredNumber(*emi0, 23, 2);
  if (v.BezO2 < 0 || v.BezO2 >= 21) throw EQ6Error("Reference O2 content outside 0..21 in cell emi0!B21");
  if (v.StackHeight < 0) throw EQ6Error("Negative stack height in cell emi0!B23");
  for (int row : kEmi0UserRows) {
    const double value = RequiredNumber(*emi0, row, 2);
    if (value < 0) throw EQ6Error("Negative raw gas in cell " + SheetCellName(*emi0, row, 2));
    v.UserRawGas.emplace_back(kEmi0Indexes[static_cast<std::size_t>(row - kEmi0FirstRow)], value);
  }
  for (std::size_t i = 0; i + 1 < kEmi0Indexes.size(); ++i) {
    const int row = kEmi0FirstRow + static_cast<int>(i);
    const double capture = RequiredNumber(*emi0, row, 5);
    if (capture < 0) throw EQ6Error("Negative capture in cell " + SheetCellName(*emi0, row, 5));
    v.Capture.emplace_back(kEmi0Indexes[i], capture);
  }
  for (int stage = 1; stage <= 3; ++stage)
    v.Stages[static_cast<std::size_t>(stage - 1)] =
        ReadLink<TFilter>(*emi0, 25 + stage, 2, kTagTProcessCollection);
}

void ReadMixerValues(const TDispatcher& mixer, const TWorkbook& book, TProcessValues& v,
                     std::vector<std::string>& log) {
  v.Mixer = true;
  const TWorksheet& io = Sheet(book, "in- out");
  const int year = v.TimeRef.value_or(mixer.GetTimeRef());
  const TPhysEinheit& out = mixer.ErzeugnisEinheit();
  for (int row = kMixerFirstRow; row <= kMixerLastRow; ++row) {
    TLirvoRootObject* object = ReadLinkToObject(io, 1, row, year, kTagTProcessCollection);
    if (object == nullptr) break;
    TProcessValues::TMixerRow entry;
    entry.Supplier = dynamic_cast<TProzess*>(object);
    if (entry.Supplier != nullptr) {
      entry.Value = RequiredNumber(io, row, 3);
      // Absolute amounts are shown in the output unit's display entry.
      if (!mixer.ProzentBezug()) {
        const std::string unit = Trim(CellValueText(io, row, 4));
        entry.Value = Stored(entry.Value, out, Trim(unit.substr(0, unit.find('/'))));
      }
      entry.Transport = ReadLink<TMatTransport>(io, row, 5, kTagTProcessCollection, kTimeRefMissing);
      if (entry.Transport != nullptr) {
        entry.Length = RequiredNumber(io, row, 6);
        if (entry.Length < 0) throw EQ6Error("Negative distance in cell " + SheetCellName(io, row, 6));
      }
    }
    v.MixerRows.push_back(entry);
  }
  v.MixerOutput = ReadLink<TProdukt>(io, kMixerOutputRow, 2, kTagTProductCollection, year);
  if (v.MixerOutput == nullptr) log.emplace_back("Missing Output Product");
}

/// A vehicle's "data" sheet: load, lifetime and land use, then its mileage and
/// mean consumption. An unreadable cell is logged and ends the sheet's reading.
void ReadVehicleData(const TVerkehrsmittel& vehicle, const TWorksheet& data, TProcessValues& v,
                     std::vector<std::string>& log) {
  TProcessValues::TVehicleValues& read = *v.Vehicle;
  try {
    double load = RequiredNumber(data, 5, 2);
    if (dynamic_cast<const TGueterVerkehr*>(&vehicle) != nullptr)
      load = Stored(load, UnitTable().Family(TUnitFamily::Tonnage), Trim(CellValueText(data, 5, 3)));
    if (load > 0)
      v.Load = load;
    else
      log.emplace_back("Wrong Load");
    if (const double years = RequiredNumber(data, 6, 2); years > 0 && years < 1000)
      v.Lebensdauer = years;
    else
      log.emplace_back("Wrong Lifetime");
    const double area = StoredPer(RequiredNumber(data, 10, 2), CellValueText(data, 10, 3), AreaUnit(),
                                  vehicle.ScalingUnit());
    if (area < 0) throw EQ6Error("Negative area in cell " + SheetCellName(data, 10, 2));
    read.LandUse = area;
    const double mileage = RequiredNumber(data, 4, 2) *
                           vehicle.LeistungEinheit().GetScalingFactor(Trim(CellValueText(data, 4, 3)));
    if (mileage > 0)
      read.Mileage = mileage;
    else
      log.emplace_back("Missing Power Data");
    const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
    const double mean = Stored(RequiredNumber(data, 7, 2), consumption, Trim(CellValueText(data, 7, 3)));
    if (mean < 0) throw EQ6Error("Negative consumption in cell " + SheetCellName(data, 7, 2));
    read.Consumption = mean;
  } catch (const EQ6Error& e) {
    log.emplace_back(e.what());
  }
}

/// The rows of "emi1" a vehicle takes back: its fuels give SO2, HCl, HF and CO2.
constexpr std::array<int, 9> kVehicleEmi1Rows{5, 6, 7, 10, 11, 12, 14, 15, 16};

/// A factor in kg per vehicle km from a value and the unit text beside it:
/// the mass unit before the "/", the vehicle's unit of length after it;
/// nullopt for a cell without a number.
std::optional<double> VehicleFactor(const TWorksheet& sheet, int row, const TVerkehrsmittel& vehicle) {
  const auto number = CellNumber(sheet, row, 2);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const std::string unit = Trim(CellValueText(sheet, row, 3));
  if (unit.empty()) return *number;
  return StoredPer(*number, unit, MassUnit(), vehicle.Umsatzeinheit());
}

void ReadVehicleEmi1(const TVerkehrsmittel& vehicle, const TWorksheet& emi1, TProcessValues::TVehicleValues& read,
                     std::vector<std::string>& log) {
  for (int row : kVehicleEmi1Rows) {
    const TEI_All index = kEmi1Indexes[static_cast<std::size_t>(row - kEmi1FirstRow)];
    if (const auto factor = VehicleFactor(emi1, row, vehicle))
      read.Factors.emplace_back(index, *factor);
    else
      log.push_back("Cannot read Emission Factor for " + GetEmissionName(index));
  }
}

bool EmptyCell(const TWorksheet& sheet, int row, int column) {
  return Trim(CellValueText(sheet, row, column)).empty();
}

/// "emi2": user-defined air emissions, water pollutants 40..45 and residues
/// 35..39 with their transport. An empty value cell leaves its factor as it
/// is; a text that is no number is logged and its row left.
void ReadVehicleEmi2(const TVerkehrsmittel& vehicle, const TWorksheet& emi2, TProcessValues::TVehicleValues& read,
                     std::vector<std::string>& log) {
  const auto factorOf = [&](int row, const std::string& name) -> std::optional<double> {
    if (EmptyCell(emi2, row, 2) || Trim(CellValueText(emi2, row, 2)) == Tr("nb")) return std::nullopt;
    const auto factor = VehicleFactor(emi2, row, vehicle);
    if (!factor) log.push_back("Cannot read Emission Factor for " + name);
    return factor;
  };
  for (std::size_t i = 0; i < kEmi2AirGuids.size(); ++i)
    if (TLirvoObject* product = Emi2AirProduct(i))
      if (const auto factor = factorOf(kEmi2AirFirstRow + static_cast<int>(i), product->GetName()))
        read.AirEmissions.emplace_back(product, *factor);
  for (TEI_All index = 40; index <= 45; ++index)
    if (const auto factor = factorOf(index - 27, GetEmissionName(index))) read.Factors.emplace_back(index, *factor);
  for (TEI_All index = 35; index <= 39; ++index) {
    const int row = index - 15;
    TProcessValues::TResidueRow residue;
    residue.Index = index;
    residue.Transport = ReadLink<TProzess>(emi2, row, 5, kTagTProcessCollection, kTimeRefMissing);
    if (!EmptyCell(emi2, row, 6)) {
      residue.Length = RequiredNumber(emi2, row, 6);
      if (*residue.Length < 0) throw EQ6Error("Negative distance in cell " + SheetCellName(emi2, row, 6));
    }
    residue.Factor = factorOf(row, GetEmissionName(index));
    if (residue.Factor || residue.Transport != nullptr || residue.Length) read.Residues.push_back(residue);
  }
}

void ReadVehicleValues(const TVerkehrsmittel& vehicle, const TWorkbook& book, TProcessValues& v,
                       std::vector<std::string>& log) {
  v.Vehicle.emplace();
  // The real process's hours and area cells are not on a vehicle's sheet.
  v.Flaeche = vehicle.Flaeche();
  ReadVehicleData(vehicle, Sheet(book, "data"), v, log);
  ReadVehicleEmi1(vehicle, Sheet(book, "emi1"), *v.Vehicle, log);
  if (const TWorksheet* emi2 = book.FindSheet("emi2")) ReadVehicleEmi2(vehicle, *emi2, *v.Vehicle, log);
}

void ReadRealValues(const TRealProzess& process, const TWorkbook& book, TProcessValues& v,
                    std::vector<std::string>& log) {
  v.Real = true;
  const TWorksheet& io = Sheet(book, "in- out");
  const int year = v.TimeRef.value_or(process.GetTimeRef());
  v.InputProcess = ReadLink<TProzess>(io, 4, 2, kTagTProcessCollection, year);
  v.InputProduct = ReadLink<TLirvoObject>(io, 4, 3, kTagTProductCollection, year);
  v.InputTransport = ReadLink<TProzess>(io, 4, 6, kTagTProcessCollection, year);
  if (const auto length = CellNumber(io, 4, 7); length && *length >= 0) v.InputLength = *length;
  // A service's output is its service; its workbook's output row is not read.
  if (dynamic_cast<const TQ6BasicService*>(&process) == nullptr) {
    v.Output = ReadLink<TLirvoObject>(io, 130, 3, kTagTProductCollection, year);
    if (v.Output == nullptr && process.GetErzeugnis() != nullptr) log.emplace_back("Missing Output Product");
  }

  const TWorksheet& cost = Sheet(book, "cost");
  const TPhysEinheit& cur = CurrencyUnit();
  const auto costUnit = [&](int row) {
    std::string text = Trim(CellValueText(cost, row, 3));
    if (const auto at = text.find(" ("); at != std::string::npos) text.erase(at);
    if (text.size() > 2 && text.ends_with(".a")) text.erase(text.size() - 2);
    return text;
  };
  v.Invest = StoredPer(RequiredNumber(cost, 4, 2), costUnit(4), cur, process.ScalingUnit());
  v.FixKosten = StoredPer(RequiredNumber(cost, 5, 2), costUnit(5), cur, process.ScalingUnit());
  if (!Trim(CellValueText(cost, 6, 2)).empty() && process.GetInputProcess() != nullptr)
    v.InputCost = StoredPer(RequiredNumber(cost, 6, 2), costUnit(6), cur, process.GetInputProcess()->ErzeugnisEinheit());
  v.VarKosten = StoredPer(RequiredNumber(cost, 7, 2), costUnit(7), cur, process.ErzeugnisEinheit());
  v.Employees = RequiredNumber(cost, 9, 2);
  if (v.Employees < 0) throw EQ6Error("Negative number of employees in cell cost!B9");

  const TWorksheet& data = Sheet(book, "data");
  const TPhysEinheit& power = process.LeistungEinheit();
  if (const auto* vehicle = dynamic_cast<const TVerkehrsmittel*>(&process)) {
    ReadVehicleValues(*vehicle, book, v, log);
    return;
  }
  const double leistung = RequiredNumber(data, 4, 2) * power.GetScalingFactor(Trim(CellValueText(data, 4, 3)));
  if (leistung != 0)
    v.Leistung = leistung;
  else
    log.emplace_back("Missing Power Data");
  if (const double hours = RequiredNumber(data, 7, 2); hours > 0 && hours <= 8760)
    v.Benutzung = hours;
  else
    log.emplace_back("Wrong Utilization Data");
  if (const double years = RequiredNumber(data, 10, 2); years > 0 && years < 1000)
    v.Lebensdauer = years;
  else
    log.emplace_back("Wrong Lifetime");
  v.Flaeche = StoredPer(RequiredNumber(data, 15, 2), CellValueText(data, 15, 3), AreaUnit(), process.ScalingUnit());
  if (v.Flaeche < 0) throw EQ6Error("Negative area in cell data!B15");

  if (const auto* conversion = dynamic_cast<const TUmwandlung*>(&process)) {
    v.Conversion = true;
    const double cap = v.Leistung.value_or(process.GetLeistung());
    const double hours = v.Benutzung.value_or(process.Benutzung());
    const double from = RequiredNumber(data, 5, 2) * power.GetScalingFactor(Trim(CellValueText(data, 5, 3)));
    v.LeistungVon = from > 0 && from <= cap ? from : cap / 2;
    const double to = RequiredNumber(data, 6, 2) * power.GetScalingFactor(Trim(CellValueText(data, 6, 3)));
    v.LeistungBis = to >= cap ? to : cap * 2;
    if (const double low = RequiredNumber(data, 8, 2); low >= 0 && low <= hours)
      v.BenutzungVon = low;
    else
      log.emplace_back("Wrong lower limit for utilization");
    if (const double high = RequiredNumber(data, 9, 2); high >= hours && high <= 8760)
      v.BenutzungBis = high;
    else
      log.emplace_back("Wrong upper limit for utilization");
    double eta = RequiredNumber(data, 11, 2);
    if (Trim(CellValueText(data, 11, 3)) == "%") eta /= 100;
    if (eta > 0 && eta < 1000)
      v.Eta = eta;
    else
      log.emplace_back("Wrong Efficiency Data");
    double firm = RequiredNumber(data, 12, 2);
    if (Trim(CellValueText(data, 12, 3)) == "%") firm /= 100;
    // A firm share of exactly 1 is the default the fallback gives as well.
    v.FirmShare = firm > 0 && firm <= 1 ? firm : 1;
    (void)conversion;
  }

  if (dynamic_cast<const TVerbrennung*>(&process) != nullptr) {
    ReadCombustionValues(book, v, log);
    return;
  }
  const TWorksheet& emi1 = Sheet(book, "emi1");
  for (std::size_t i = 0; i < kEmi1Indexes.size(); ++i) {
    const int row = kEmi1FirstRow + static_cast<int>(i);
    const auto number = CellNumber(emi1, row, 2);
    if (!number || !std::isfinite(*number)) {
      // "nb" stands for a factor that is not known.
      if (Trim(CellValueText(emi1, row, 2)) == Tr("nb") || Trim(CellValueText(emi1, row, 2)) == "nb")
        v.Factors.emplace_back(kEmi1Indexes[i], std::nan(""));
      else
        log.push_back("Cannot read Emission Factor for " + GetEmissionName(kEmi1Indexes[i]));
      continue;
    }
    const std::string unit = Trim(CellValueText(emi1, row, 3));
    v.Factors.emplace_back(kEmi1Indexes[i], unit.empty() ? *number
                                                         : StoredPer(*number, unit, MassUnit(), process.ErzeugnisEinheit()));
  }
}

// ---- The lines of real processes, read and placed ---------------------------------------

/// A factor of "emi2": "nb" an unknown factor, an empty cell 0, else the
/// number in the unit beside it; any other text raises EQ6Error naming the cell.
double ReadEmi2Factor(const TWorksheet& sheet, int row, const TRealProzess& process) {
  const std::string text = Trim(CellValueText(sheet, row, 2));
  if (text == "nb" || text == Tr("nb")) return std::nan("");
  const double number = RequiredNumber(sheet, row, 2);
  const std::string unit = Trim(CellValueText(sheet, row, 3));
  return unit.empty() ? number : StoredPer(number, unit, MassUnit(), process.ErzeugnisEinheit());
}

/// A distance cell: empty is 0; a negative one raises EQ6Error.
double ReadDistance(const TWorksheet& sheet, int row, int column) {
  const double km = RequiredNumber(sheet, row, column);
  if (km < 0) throw EQ6Error("Negative distance in cell " + SheetCellName(sheet, row, column));
  return km;
}

/// The line of a row whose column B names a supplier; none for a row without one.
std::optional<TLineRow> ReadLineRow(const TWorksheet& io, int row, int year, const TPhysEinheit& per) {
  auto* supplier = ReadLink<TProzess>(io, row, 2, kTagTProcessCollection, year);
  if (supplier == nullptr) return std::nullopt;
  TLineRow line;
  line.Row = row;
  line.Supplier = supplier;
  line.Value = StoredPer(RequiredNumber(io, row, 4), CellValueText(io, row, 5), supplier->ErzeugnisEinheit(), per);
  line.Transport = ReadLink<TProzess>(io, row, 6, kTagTProcessCollection, year);
  line.Length = ReadDistance(io, row, 7);
  return line;
}

/// Whether an auxiliary slot holds anything, a supplier not found among them.
bool SlotUsed(const TRealProzess& process, bool energy, int slot) {
  return energy ? process.GetAESource(slot) != nullptr || !process.GetAESourceName(slot).empty()
                : process.GetAPSource(slot) != nullptr || !process.GetAPSourceName(slot).empty();
}

/// Gives each auxiliary row the slot of the same supplier (on the same side
/// of zero when there is one), or a new slot of the kind its supplier
/// delivers; the listed slots no row takes are dropped.
void PlaceAuxRows(const TRealProzess& process, const TWorksheet& io, const std::vector<TLineRow>& rows,
                  TRealLines& lines, std::vector<std::string>& log) {
  struct TListed {
    bool Energy;
    int Slot;
    TProzess* Supplier;
    double Use;
    bool Taken = false;
  };
  std::vector<TListed> listed;
  for (int i = 1; i <= process.AESlots(); ++i)
    if (process.GetAESource(i) != nullptr && process.GetAEVerbrauch(i) != 0)
      listed.push_back({true, i, process.GetAESource(i), process.GetAEVerbrauch(i)});
  for (int i = 1; i <= 50; ++i)
    if (process.GetAPSource(i) != nullptr && process.GetAPVerbrauch(i) != 0)
      listed.push_back({false, i, process.GetAPSource(i), process.GetAPVerbrauch(i)});
  const bool takesEnergy = dynamic_cast<const TUmwandlung*>(&process) != nullptr;
  for (const TLineRow& row : rows) {
    const auto free = [&](const TListed& slot) { return !slot.Taken && slot.Supplier == row.Supplier; };
    auto match = std::ranges::find_if(listed, [&](const TListed& s) { return free(s) && (s.Use > 0) == (row.Value > 0); });
    if (match == listed.end()) match = std::ranges::find_if(listed, free);
    if (match != listed.end()) {
      match->Taken = true;
      lines.Aux.push_back({row, match->Energy, match->Slot});
      continue;
    }
    const TLirvoObject* product = row.Supplier->GetErzeugnis();
    if (dynamic_cast<const TEnergietraeger*>(product) != nullptr) {
      if (!takesEnergy)
        throw EQ6Error("This process kind takes no auxiliary energy: cell " + SheetCellName(io, row.Row, 2));
      lines.Aux.push_back({row, true, 0});
    } else if (dynamic_cast<const TMaterial*>(product) != nullptr) {
      lines.Aux.push_back({row, false, 0});
    } else {
      log.push_back("Unknown Auxliary Link " + row.Supplier->GetName() + "\r\n");
    }
  }
  for (const TListed& slot : listed)
    if (!slot.Taken) (slot.Energy ? lines.DroppedEnergySlots : lines.DroppedProductSlots).push_back(slot.Slot);
  // The new rows must find free slots once the dropped ones are gone.
  for (const bool energy : {true, false}) {
    int used = 0;
    for (int i = 1; i <= 50; ++i) used += SlotUsed(process, energy, i) ? 1 : 0;
    const auto dropped = (energy ? lines.DroppedEnergySlots : lines.DroppedProductSlots).size();
    const auto added = std::ranges::count_if(lines.Aux, [&](const TAuxPlacement& a) { return a.Energy == energy && a.Slot == 0; });
    if (added > 50 - used + static_cast<int>(dropped))
      throw EQ6Error(std::string("More than 50 auxiliary ") + (energy ? "energies" : "products") +
                     " in sheet \"in- out\"");
  }
}

/// The construction materials: the rows keep the lines of their supplier,
/// a new supplier of a material makes a new line.
void PlaceMaterialRows(const TRealProzess& process, const std::vector<TLineRow>& rows, TRealLines& lines,
                       std::vector<std::string>& log) {
  std::vector<int> listed;
  for (int i = 0; i < process.CountMaterial(); ++i)
    if (process.GetBMSource(i) != nullptr && process.GetBMBedarf(i) > 0) listed.push_back(i);
  std::vector<bool> taken(listed.size(), false);
  for (const TLineRow& row : rows) {
    std::size_t k = 0;
    while (k < listed.size() && (taken[k] || process.GetBMSource(listed[k]) != row.Supplier)) ++k;
    if (k < listed.size()) {
      taken[k] = true;
      lines.Materials.emplace_back(listed[k], row);
    } else if (dynamic_cast<const TMaterial*>(row.Supplier->GetErzeugnis()) != nullptr) {
      lines.Materials.emplace_back(-1, row);
    } else {
      log.push_back("Unknown Material Link " + row.Supplier->GetName());
    }
  }
  for (std::size_t k = 0; k < listed.size(); ++k)
    if (!taken[k]) lines.DroppedMaterials.push_back(listed[k]);
}

void ReadCoProductRows(const TRealProzess& process, const TWorksheet& io, int year, TRealLines& lines) {
  lines.CoProducts = true;
  for (int row = kCoProductFirstRow; row < kCoProductEndRow; ++row) {
    TLirvoObject* product = ReadLink<TLirvoObject>(io, row, 3, kTagTProductCollection, year);
    if (product == nullptr) continue;
    TRealLines::TCoProduct entry;
    entry.Product = product;
    entry.Process = ReadLink<TProzess>(io, row, 2, kTagTProcessCollection, year);
    entry.Value = RequiredNumber(io, row, 4);
    const std::string unit = Trim(CellValueText(io, row, 5));
    if (const auto* shown = dynamic_cast<const TProdukt*>(product); shown != nullptr && !unit.empty())
      entry.Value = StoredPer(entry.Value, unit, shown->GetEinheit(), process.ErzeugnisEinheit());
    lines.CoProductRows.push_back(entry);
  }
}

void ReadEmi2(const TRealProzess& process, const TWorkbook& book, int year, TRealLines& lines) {
  const TWorksheet& emi2 = Sheet(book, "emi2");
  lines.Emi2 = true;
  for (std::size_t i = 0; i < kEmi2AirGuids.size(); ++i)
    if (TLirvoObject* product = Emi2AirProduct(i))
      lines.AirFactors.emplace_back(product, ReadEmi2Factor(emi2, kEmi2AirFirstRow + static_cast<int>(i), process));
  for (TEI_All ei = kFirstWaterIndex; ei <= kLastWaterIndex; ++ei)
    lines.WaterFactors.emplace_back(ei, ReadEmi2Factor(emi2, WaterRow(ei), process));
  for (TEI_All ei = kFirstResidueRowIndex; ei <= kLastResidueRowIndex; ++ei) {
    const int row = ResidueRow(ei);
    TResidueRow residue;
    residue.Index = ei;
    residue.Factor = ReadEmi2Factor(emi2, row, process);
    residue.Destination = ReadLink<TProzess>(emi2, row, 4, kTagTProcessCollection, year);
    residue.Transport = ReadLink<TProzess>(emi2, row, 5, kTagTProcessCollection, year);
    residue.Length = ReadDistance(emi2, row, 6);
    lines.Residues.push_back(residue);
  }
}

/// An area-based extraction's plant data from its area, its yearly amount
/// and its lifetime; any text in the yearly amount makes it area-based.
void ReadAreaData(const TGewinnung& extraction, const TWorkbook& book, TProcessValues& v,
                  std::vector<std::string>& log) {
  const TWorksheet& data2 = Sheet(book, "data2");
  const bool areaBased = !Trim(CellValueText(data2, 5, 2)).empty();
  v.Lines.AreaBased = areaBased;
  if (!areaBased) return;
  const double area = RequiredNumber(data2, 4, 2);
  const double shown = RequiredNumber(data2, 5, 2);
  if (area < 0) throw EQ6Error("Negative area in cell data2!B4");
  if (shown < 0) throw EQ6Error("Negative yearly amount in cell data2!B5");
  std::string unit = Trim(CellValueText(data2, 5, 3));
  if (const auto at = unit.find("/a"); at != std::string::npos) unit.erase(at);
  double yearly = shown * extraction.ErzeugnisEinheit().GetScalingFactor(Trim(unit));
  // Written on the basis the output is booked on; the plant runs on its own.
  if (!Q6().Settings().CalcLHV())
    if (const auto* output = dynamic_cast<const TProdukt*>(extraction.GetErzeugnis())) yearly *= output->LHVHHVFactor();
  const bool energy = &extraction.ErzeugnisEinheit() == &UnitEnergy();
  const double capacity = std::max(yearly * (energy ? 1e6 / 8760 / 3600 : 1 / 8760000.0), 1e-30);
  v.Leistung = capacity;
  v.LeistungVon = 0.8 * capacity;
  v.LeistungBis = 1.2 * capacity;
  v.Flaeche = area * HectareFactor() / capacity;
  v.Eta = 1;
  v.FirmShare = 1;
  v.Benutzung = v.BenutzungVon = v.BenutzungBis = 8760;
  if (const double years = RequiredNumber(data2, 6, 2); years > 0 && years < 1000)
    v.Lebensdauer = years;
  else
    log.emplace_back("Wrong Lifetime");
}

/// Reads the lines of a real process the common reader leaves to this one.
void ReadRealLines(const TRealProzess& process, const TWorkbook& book, TProcessValues& v,
                   std::vector<std::string>& log) {
  if (HasOwnLineSheets(process)) return;
  v.Lines.Read = true;
  const TWorksheet& io = Sheet(book, "in- out");
  const int year = v.TimeRef.value_or(process.GetTimeRef());
  std::vector<TLineRow> aux;
  for (int row = kAuxFirstRow; row < AuxEndRow(process); ++row)
    if (auto line = ReadLineRow(io, row, year, process.ErzeugnisEinheit())) aux.push_back(*line);
  for (int row = kNegativeFirstRow; row < kNegativeEndRow; ++row)
    if (auto line = ReadLineRow(io, row, year, process.ErzeugnisEinheit())) aux.push_back(*line);
  PlaceAuxRows(process, io, aux, v.Lines, log);
  std::vector<TLineRow> materials;
  for (int row = kMaterialFirstRow; row < kMaterialEndRow; ++row)
    if (auto line = ReadLineRow(io, row, year, process.LeistungEinheit())) materials.push_back(*line);
  PlaceMaterialRows(process, materials, v.Lines, log);
  if (dynamic_cast<const TUmwandlung*>(&process) != nullptr) ReadCoProductRows(process, io, year, v.Lines);
  ReadEmi2(process, book, year, v.Lines);
  if (const auto* extraction = dynamic_cast<const TGewinnung*>(&process)) {
    // An extraction's input is its resource, which the workbook does not carry.
    v.InputProcess = nullptr;
    v.InputProduct = nullptr;
    v.InputTransport = process.GetInputTransportSystem();
    v.InputLength.reset();
    ReadAreaData(*extraction, book, v, log);
  }
}

void ApplyAreaMode(TRealProzess& real, const TRealLines& lines) {
  if (auto* extraction = dynamic_cast<TGewinnung*>(&real); extraction != nullptr && lines.AreaBased)
    if (*lines.AreaBased != extraction->IsAreaBased()) extraction->SetIsAreaBased(*lines.AreaBased);
}

void SetAuxSlot(TRealProzess& real, bool energy, int slot, const TLineRow& line) {
  if (energy) {
    if (real.GetAESource(slot) != line.Supplier) real.SetAESource(slot, line.Supplier);
    if (Differs(real.GetAEVerbrauch(slot), line.Value)) real.SetAEVerbrauch(slot, line.Value);
    if (real.GetAETransportSystem(slot) != line.Transport) real.SetAETransportSystem(slot, line.Transport);
    if (Differs(real.GetAELength(slot), line.Length)) real.SetAELength(slot, line.Length);
  } else {
    if (real.GetAPSource(slot) != line.Supplier) real.SetAPSource(slot, line.Supplier);
    if (Differs(real.GetAPVerbrauch(slot), line.Value)) real.SetAPVerbrauch(slot, line.Value);
    if (real.GetAPTransportSystem(slot) != line.Transport) real.SetAPTransportSystem(slot, line.Transport);
    if (Differs(real.GetAPLength(slot), line.Length)) real.SetAPLength(slot, line.Length);
  }
}

void ApplyAuxLines(TRealProzess& real, const TRealLines& lines) {
  // Kept slots first, by the numbers read; then the dropped ones from the
  // last up, so that the numbers still to drop hold; new rows take the
  // first free slots.
  for (const TAuxPlacement& a : lines.Aux)
    if (a.Slot != 0) SetAuxSlot(real, a.Energy, a.Slot, a.Line);
  if (auto* conversion = dynamic_cast<TUmwandlung*>(&real))
    for (auto it = lines.DroppedEnergySlots.rbegin(); it != lines.DroppedEnergySlots.rend(); ++it)
      conversion->DeleteAE(*it);
  for (auto it = lines.DroppedProductSlots.rbegin(); it != lines.DroppedProductSlots.rend(); ++it) real.DeleteAP(*it);
  for (const TAuxPlacement& a : lines.Aux) {
    if (a.Slot != 0) continue;
    int slot = 1;
    while (slot < 50 && SlotUsed(real, a.Energy, slot)) ++slot;
    SetAuxSlot(real, a.Energy, slot, a.Line);
  }
}

void ApplyMaterialLines(TRealProzess& real, const TRealLines& lines) {
  for (const auto& [index, line] : lines.Materials) {
    if (index < 0) continue;
    if (real.GetBMSource(index) != line.Supplier) real.SetBMSource(index, line.Supplier);
    if (Differs(real.GetBMBedarf(index), line.Value)) real.SetBMBedarf(index, line.Value);
    if (real.GetBMTransportSystem(index) != line.Transport) real.SetBMTransportSystem(index, line.Transport);
    if (Differs(real.GetBMLength(index), line.Length)) real.SetBMLength(index, line.Length);
  }
  for (auto it = lines.DroppedMaterials.rbegin(); it != lines.DroppedMaterials.rend(); ++it) real.DeleteMaterial(*it);
  for (const auto& [index, line] : lines.Materials) {
    if (index >= 0) continue;
    real.AppendMaterial(line.Supplier, line.Transport);
    const int added = real.CountMaterial() - 1;
    real.SetBMBedarf(added, line.Value);
    if (line.Length != 0) real.SetBMLength(added, line.Length);
  }
}

void ApplyCoProducts(TRealProzess& real, const TRealLines& lines) {
  for (std::size_t k = 0; k < lines.CoProductRows.size(); ++k) {
    const auto& row = lines.CoProductRows[k];
    const int i = static_cast<int>(k);
    if (i >= real.CountCredit() || real.GetCreditProduct(i) != row.Product) real.SetCreditProduct(i, row.Product);
    if (real.GetCreditProcess(i) != row.Process) real.SetCreditProcess(i, row.Process);
    if (Differs(real.GetCreditValue(i), row.Value)) real.SetCreditValue(i, row.Value);
  }
  // A co-product row deleted in the spreadsheet removes its credit.
  for (int i = real.CountCredit() - 1; i >= static_cast<int>(lines.CoProductRows.size()); --i) real.DeleteCredit(i);
}

void ApplyEmi2(TRealProzess& real, const TRealLines& lines) {
  for (const auto& [product, factor] : lines.AirFactors)
    if (Differs(real.GetEFAir(product), factor)) real.SetEFAir(product, factor);
  for (const auto& [index, factor] : lines.WaterFactors)
    if (Differs(real.GetEF(index), factor)) real.SetEF(index, factor);
  for (const TResidueRow& residue : lines.Residues) {
    TResidualLink& line = real.GetResidualLink(residue.Index);
    if (line.GetLinkObject() != residue.Destination || line.GetTransportSystem() != residue.Transport)
      real.SetResidueTreatment(line, residue.Destination, residue.Transport);
    if (Differs(line.TransLength(), residue.Length)) real.SetResidueLength(line, residue.Length);
    if (Differs(real.GetEF(residue.Index), residue.Factor)) real.SetEF(residue.Index, residue.Factor);
  }
}

void ApplyRealLines(TRealProzess& real, const TRealLines& lines) {
  if (!lines.Read) return;
  ApplyAuxLines(real, lines);
  ApplyMaterialLines(real, lines);
  if (lines.CoProducts) ApplyCoProducts(real, lines);
  if (lines.Emi2) ApplyEmi2(real, lines);
}

void ApplyMixerValues(TDispatcher& mixer, const TProcessValues& v) {
  int no = 0;
  for (const TProcessValues::TMixerRow& row : v.MixerRows) {
    if (row.Supplier == nullptr) {
      // A row naming no process empties input `no`; the next process row fills it.
      if (no >= mixer.AnzahlEingaenge() || mixer.GetNthInputProcess(no) != nullptr) mixer.SetNthInputProcess(no, nullptr);
      if (mixer.GetTransportSystem(no) != nullptr) mixer.SetTransportSystem(no, nullptr);
      continue;
    }
    if (no >= mixer.AnzahlEingaenge() || mixer.GetNthInputProcess(no) != row.Supplier)
      mixer.SetNthInputProcess(no, row.Supplier);
    if (Differs(mixer.GetInputValue(no), row.Value)) mixer.SetInputValue(no, row.Value);
    if (mixer.GetTransportSystem(no) != row.Transport) mixer.SetTransportSystem(no, row.Transport);
    if (row.Transport != nullptr && Differs(mixer.GetTransportLength(no), row.Length))
      mixer.SetTransportLength(no, row.Length);
    ++no;
  }
  if (v.MixerOutput != nullptr && v.MixerOutput != mixer.GetErzeugnis()) mixer.SetErzeugnis(v.MixerOutput);
}

/// Calls `visit`(mode, fuel) for every driving mode in use and every fuel on the walk.
template <typename Visit>
void ForEachModeAndFuel(const TVerkehrsmittel& vehicle, Visit&& visit) {
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!vehicle.FuelInUse(nf)) continue;
    for (int dm = 1; dm <= vehicle.CountModes(); ++dm) visit(dm, nf);
  }
}

/// Sets a value kept per driving mode and fuel so that its mileage-weighted
/// whole becomes `wanted`: the entries are scaled, which keeps the profile
/// over modes and fuels; entries that are all 0 each get `wanted` (`spread`:
/// a share of it, for a total).
void SetPerModeWhole(const TVerkehrsmittel& vehicle, double current, double wanted, bool spread,
                     const std::function<double(int, int)>& get, const std::function<void(int, int, double)>& set) {
  int entries = 0;
  double sum = 0;
  ForEachModeAndFuel(vehicle, [&](int dm, int nf) {
    ++entries;
    sum += get(dm, nf);
  });
  if (entries == 0) return;
  if (current != 0 && sum != 0) {
    ForEachModeAndFuel(vehicle, [&](int dm, int nf) { set(dm, nf, get(dm, nf) * wanted / current); });
  } else {
    const double each = spread ? wanted / entries : wanted;
    ForEachModeAndFuel(vehicle, [&](int dm, int nf) { set(dm, nf, each); });
  }
}

/// A vehicle keeps its mileage, consumption and emission factors per driving
/// mode and fuel; what the workbook gives for the whole is spread over them.
void ApplyVehicleValues(TVerkehrsmittel& vehicle, const TProcessValues::TVehicleValues& read) {
  if (read.LandUse && Differs(vehicle.Flaeche(), *read.LandUse)) vehicle.SetFlaeche(*read.LandUse);
  if (read.Mileage && Differs(vehicle.GetLeistung(), *read.Mileage))
    SetPerModeWhole(
        vehicle, vehicle.GetLeistung(), *read.Mileage, true,
        [&](int dm, int nf) { return vehicle.GetFahrLeistung(dm, nf); },
        [&](int dm, int nf, double value) { vehicle.SetFahrLeistung(dm, nf, value); });
  if (read.Consumption && Differs(vehicle.GetSpezVerbrauch(0, 0), *read.Consumption))
    SetPerModeWhole(
        vehicle, vehicle.GetSpezVerbrauch(0, 0), *read.Consumption, false,
        [&](int dm, int nf) { return vehicle.GetSpezVerbrauch(dm, nf); },
        [&](int dm, int nf, double value) { vehicle.SetSpezVerbrauch(dm, nf, value); });
  for (const auto& [ei, factor] : read.Factors) {
    const TEI_All index = ei;  // the lambdas below capture it; some compilers refuse a structured binding there
    const double current = vehicle.GetEF(index);
    if (!Differs(current, factor)) continue;
    if (index >= 35) {
      vehicle.SetEF(index, factor);
      continue;
    }
    SetPerModeWhole(
        vehicle, current, factor, false, [&](int dm, int nf) { return vehicle.GetEFDM(index, dm, nf); },
        [&](int dm, int nf, double value) { vehicle.SetEFDM(index, dm, nf, value); });
  }
  for (const auto& [product, factor] : read.AirEmissions) {
    const double current = vehicle.GetEFAir(product);
    // No emission of the product and a factor of 0 are the same.
    if (std::isnan(current) ? factor != 0 : Differs(current, factor)) vehicle.SetEFAir(product, factor);
  }
  for (const TProcessValues::TResidueRow& residue : read.Residues) {
    TResidualLink& line = vehicle.GetResidualLink(residue.Index);
    if (residue.Transport != nullptr && residue.Transport != line.GetTransportSystem())
      vehicle.SetResidueTreatment(line, dynamic_cast<TProzess*>(line.GetLinkObject()), residue.Transport);
    if (residue.Length && Differs(line.TransLength(), *residue.Length)) vehicle.SetResidueLength(line, *residue.Length);
    if (residue.Factor && Differs(vehicle.GetEF(residue.Index), *residue.Factor))
      vehicle.SetEF(residue.Index, *residue.Factor);
  }
}

bool SameNace(const TNaceCode& a, const TNaceCode& b) {
  return a.Marker == b.Marker && a.Division == b.Division && a.Group == b.Group && a.Class == b.Class;
}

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
  ApplyAreaMode(*real, v.Lines);
  if (v.InputProcess != nullptr && v.InputProcess != real->GetInputProcess()) real->SetInputProcess(v.InputProcess);
  if (v.InputProduct != nullptr && v.InputProduct != real->GetInputProduct()) real->SetInputProduct(v.InputProduct);
  if (real->InputLink() != nullptr) {
    if (v.InputTransport != real->GetInputTransportSystem()) real->SetInputTransportSystem(v.InputTransport);
    if (v.InputLength && Differs(real->GetInputTransportLength(), *v.InputLength))
      real->SetInputTransportLength(*v.InputLength);
  }
  if (v.Output != nullptr && v.Output != real->GetErzeugnis()) real->SetErzeugnis(v.Output);
  // Investment item 0 takes what the sum lacks, so the other items stay.
  if (Differs(real->GetInvestSum(), v.Invest))
    real->SetInvest(0, real->GetInvest(0) + v.Invest - real->GetInvestSum());
  if (Differs(real->FixKosten(), v.FixKosten)) real->SetFixKosten(v.FixKosten);
  if (v.InputCost) {
    if (real->UseInputCost()) real->SetUseInputCost(false);
    if (Differs(real->GetInputCost(), *v.InputCost)) real->SetInputCost(*v.InputCost);
  } else if (!real->UseInputCost() && real->GetInputProcess() != nullptr) {
    real->SetUseInputCost(true);
  }
  if (Differs(real->VarKosten(), v.VarKosten)) real->SetVarKosten(v.VarKosten);
  if (Differs(real->GetEmployees(1), v.Employees)) real->SetEmployees(1, v.Employees);
  if (v.Leistung && Differs(real->GetLeistung(), *v.Leistung)) real->SetLeistung(*v.Leistung);
  if (v.Benutzung && Differs(real->Benutzung(), *v.Benutzung)) real->SetBenutzung(*v.Benutzung);
  if (v.Lebensdauer && Differs(real->Lebensdauer(), *v.Lebensdauer)) real->SetLebensdauer(*v.Lebensdauer);
  if (Differs(real->Flaeche(), v.Flaeche)) real->SetFlaeche(v.Flaeche);
  if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(real); vehicle != nullptr && v.Load)
    if (Differs(vehicle->GetBeladung(), *v.Load)) vehicle->SetBeladung(*v.Load);
  if (auto* conversion = dynamic_cast<TUmwandlung*>(real); conversion != nullptr && v.Conversion) {
    if (Differs(conversion->LeistungVon(), v.LeistungVon)) conversion->SetLeistungVon(v.LeistungVon);
    if (Differs(conversion->LeistungBis(), v.LeistungBis)) conversion->SetLeistungBis(v.LeistungBis);
    if (v.BenutzungVon && Differs(conversion->BenutzungVon(), *v.BenutzungVon))
      conversion->SetBenutzungVon(*v.BenutzungVon);
    if (v.BenutzungBis && Differs(conversion->BenutzungBis(), *v.BenutzungBis))
      conversion->SetBenutzungBis(*v.BenutzungBis);
    if (v.Eta && Differs(conversion->Eta(), *v.Eta)) conversion->SetEta(*v.Eta);
    if (Differs(conversion->FirmShare(), v.FirmShare)) conversion->SetFirmShare(v.FirmShare);
  }
  for (const auto& [index, factor] : v.Factors)
    if (Differs(real->GetEF(index), factor)) real->SetEF(index, factor);
  if (auto* vehicle = dynamic_cast<TVerkehrsmittel*>(real); vehicle != nullptr && v.Vehicle)
    ApplyVehicleValues(*vehicle, *v.Vehicle);
  if (auto* combustion = dynamic_cast<TVerbrennung*>(real); combustion != nullptr && v.Combustion) {
    if (Differs(combustion->BezO2(), v.BezO2)) combustion->SetBezO2(v.BezO2);
    if (Differs(combustion->StackHeight(), v.StackHeight)) combustion->SetStackHeight(v.StackHeight);
    for (const auto& [index, value] : v.UserRawGas)
      if (Differs(combustion->UserRawGasValue(index), value)) combustion->SetRGFuel(index, 0, value);
    for (const auto& [index, capture] : v.Capture)
      if (Differs(combustion->GetIC(index), std::min(capture, 1.0))) combustion->SetIC(index, capture);
    for (int stage = 1; stage <= 3; ++stage)
      if (combustion->GetFilter(stage) != v.Stages[static_cast<std::size_t>(stage - 1)])
        combustion->SetFilter(stage, v.Stages[static_cast<std::size_t>(stage - 1)]);
  }
  ApplyRealLines(*real, v.Lines);
}

/// The fuel-derived rows of "emi0" an old sheet gets from the fuels: row,
/// emission index, and the row whose clean gas is compared.
struct TFuelRow {
  int Row;
  int Index;
  int CleanGasRow;
};
constexpr std::array<TFuelRow, 5> kEmi0FuelRows{
    TFuelRow{4, 1, 4}, TFuelRow{6, 10, 7}, TFuelRow{9, 3, 9}, TFuelRow{10, 4, 10}, TFuelRow{14, 12, 14}};

/// One fuel-derived row of an old sheet: the raw gas from the fuels in B, and
/// from the clean gas the old sheet held, the capture in E (or a remark).
void ConvertOldEmi0Row(const TVerbrennung& combustion, TWorksheet& emi0, const TFuelRow& fuelRow) {
  const double r = combustion.GetRGFuel(fuelRow.Index, 0);
  emi0.SetNumber(fuelRow.Row, 2, r);
  emi0.RemoveComment(fuelRow.Row, 2);
  emi0.SetComment(fuelRow.Row, 2, "Calculated from fuel");
  const double c = RequiredNumber(emi0, fuelRow.CleanGasRow, 3);
  if (c != 0 && c > r) {
    if (fuelRow.Index == 10) {
      // More dust than fly ash: the rest is other dust.
      emi0.SetFormula(7, 2, "C7 - B6", c - r);
    } else {
      const std::string remark = CellValueText(emi0, fuelRow.Row, 6);
      emi0.SetText(fuelRow.Row, 6, remark + " Wert bitte überprüfen");
    }
  } else if (c != 0) {
    emi0.SetNumber(fuelRow.Row, 5, (r - c) / r);
  } else if (r != 0) {
    double capture = 1;
    if (fuelRow.Index == 12) {
      const TBrennstoff* fuel = combustion.GetFuel(1);
      if (fuel == nullptr || fuel->BiogenShare() <= 0) return;
      capture = fuel->BiogenShare();
    }
    emi0.SetNumber(fuelRow.Row, 5, capture);
    emi0.SetNumberFormat(fuelRow.Row, 5, "0%");
  }
}

/// A sheet "emi0" of the older template holds a placeholder of 1000 for the
/// flue-gas volume, and raw and clean gas where the fuels now give the raw gas:
/// the sheet is brought to the current layout before it is read, and the
/// workbook marked changed so that it is saved so.
void ConvertOldEmi0Sheet(const TVerbrennung& combustion, TWorkbook& book, bool& bookChanged) {
  TWorksheet* emi0 = book.FindSheet("emi0");
  if (emi0 == nullptr) return;
  const auto volume = CellNumber(*emi0, 22, 2);
  if (!volume || *volume < 999.9 || *volume >= 1000.1) return;
  Q6().UI().ShowMessage(Tr(N_("Data for flue gas volume is missing. Calculated value is being inserted into "
                              "worksheet.\r\nPlease check data.")));
  UnprotectWorksheet(*emi0);
  emi0->SetNumber(22, 2, combustion.SpAgO2LHV(1));
  bookChanged = true;
  emi0->SetText(34, 1, "Daten wurden aus Blatt \"emi1\" übertragen.");
  for (const TFuelRow& fuelRow : kEmi0FuelRows) ConvertOldEmi0Row(combustion, *emi0, fuelRow);
  if (TWorksheet* emi1 = book.FindSheet("emi1")) {
    UnprotectWorksheet(*emi1);
    emi1->SetText(20, 1, "Data transferred to \"em1\"");
    ProtectWorksheet(*emi1);
  }
}

}  // namespace

void ReadProcessSheets(TProzess& process, TWorkbook& book, std::vector<std::string>& log, bool& bookChanged) {
  TProcessValues values;
  ReadCommonValues(book, 17, values.Common, log);
  TWorksheet& lit = Sheet(book, "lit");
  ReadMetaValues(book, values, log);
  if (const auto* combustion = dynamic_cast<const TVerbrennung*>(&process))
    ConvertOldEmi0Sheet(*combustion, book, bookChanged);
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process)) ReadRealValues(*real, book, values, log);
  if (const auto* real = dynamic_cast<const TRealProzess*>(&process)) ReadRealLines(*real, book, values, log);
  if (const auto* mixer = dynamic_cast<const TDispatcher*>(&process)) ReadMixerValues(*mixer, book, values, log);
  ApplyProcessValues(process, values, ResolveReferences(values.Common, &lit, bookChanged, log));
}

// ---- The import of one process workbook ----------------------------------------------

namespace {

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
  const auto file = WorkbookSideFile(workbook, "_import_log.txt");
  const bool existed = std::filesystem::exists(file);
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (existed) out << "\r\n";
  out << "Importdate: " << LogTimestamp() << "\r\n";
  for (const std::string& line : lines) {
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    out << text << "\r\n";
  }
  if (!out.flush()) throw EQ6Error("Cannot write the import log " + file.string());
}

/// A process of the kind the workbook names, for a GUID the project lacks.
std::unique_ptr<TProzess> NewProcessOfKind(const TWorksheet& meta) {
  int row = 0;
  try {
    row = LinkCellRow(RasterCellFormula(meta, 16, 2));
  } catch (const EConvertError&) {
    // No kind link: no kind.
  }
  for (const auto& [kindRow, tag] : kKindRows)
    if (kindRow == row) {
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
    AppendImportLog(file, {e.what()});
    throw;
  }
  ApplyComments(product, file, comments);
  product.SetLastModified(*date);
  AppendImportLog(file, {});
  if (auto* products = ProjectCollection(TCollectionSlot::Products)) products->SetModified(true);
  return true;
}

}  // namespace

TLirvoObject* ImportProcessWorkbook(const std::filesystem::path& file, bool& isNew) {
  isNew = false;
  if (file.empty() || !CheckDataRasterLoaded()) return nullptr;
  auto* processes = ProjectCollection(TCollectionSlot::Processes);
  if (processes == nullptr) throw EQ6Error("No project loaded");
  TWorkbook book = TWorkbook::Open(file);
  const TWorksheet& id = Sheet(book, "ID");
  TWorksheet& meta = Sheet(book, "meta");

  // The owner the workbook was made for.
  auto* owner = ReadLink<TQ6Owner>(id, 3, 2, kTagTQ6Ownerlist);
  if (owner == nullptr) {
    Q6().UI().ShowMessage("Unknown User Id");
    return nullptr;
  }
  const bool maker = Q6().MakerMode;
  if (owner->GetGUID() != GetInitFile().UserId() && !maker) {
    Q6().UI().ShowMessage("Wrong User Id");
    NoImport();
    return nullptr;
  }

  // The process by its GUID, or a new one of the kind the workbook names.
  bool guidWritten = false;
  std::string guidText = Trim(CellValueText(meta, 1, 3));
  if (guidText.empty()) {
    guidText = GUIDToString(Q6().NewGUID());
    const auto hash = meta.ProtectionHash();
    meta.Unprotect();
    meta.SetText(1, 3, guidText);
    meta.SetProtectionHash(hash);
    guidWritten = true;
  }
  const auto guid = TryStringToGUID(guidText);
  if (!guid) throw EQ6Error("No GUID in cell meta!C1 of " + file.string() + ": \"" + guidText + "\"");
  if (auto* products = ProjectCollection(TCollectionSlot::Products))
    if (auto* product = dynamic_cast<TProdukt*>(products->GetLirvoObjectByGUID(*guid)))
      return ImportProductWorkbook(*product, book, file, *owner) ? product : nullptr;
  std::unique_ptr<TProzess> created;
  TProzess* process = nullptr;
  if (TLirvoRootObject* found = processes->GetLirvoObjectByGUID(*guid)) {
    process = dynamic_cast<TProzess*>(found);
    if (process == nullptr) throw EQ6Error("The object " + guidText + " of " + file.string() + " is no process");
  } else {
    created = NewProcessOfKind(meta);
    if (!created) {
      Q6().UI().ShowMessage("Excel Import: Unknown Lirvo Type\r\nCheck Excel Cell B16 on sheet meta");
      return nullptr;
    }
    created->SetGUID(*guid);
    created->SetOwnerGUID(owner->GetGUID());
    created->SetLastModified(32874);
    process = created.get();
  }
  if (process->OwnerGUID() != owner->GetGUID() && !maker) {
    Q6().UI().ShowMessage("Different users (excel and process)");
    NoImport();
    return nullptr;
  }

  const auto date = ImportDate(*process, id, file);
  if (!date) return nullptr;

  std::vector<std::string> log;
  bool bookChanged = false;
  const TCommonValues comments = CommentCells(book);
  try {
    ReadProcessSheets(*process, book, log, bookChanged);
  } catch (const std::exception& e) {
    log.emplace_back(e.what());
    AppendImportLog(file, log);
    throw;
  }
  ApplyComments(*process, file, comments);
  process->SetLastModified(*date);
  AppendImportLog(file, log);
  if (created) {
    isNew = true;
    processes->AddObject(std::move(created));
  }
  processes->SetModified(true);
  if (guidWritten || bookChanged) book.Save(file);
  return process;
}

// ---- The seam to the model -----------------------------------------------------------

namespace {

class TObjectWorkbooks final : public IWorkbookExchange {
 public:
  std::filesystem::path TemplateFile(const TLirvoObject& object) override {
    return FindTemplateFile(object.ExcelTemplate(), LanguageCode());
  }

  bool WriteObject(const TLirvoObject& object, const std::filesystem::path& file, IProgress* progress) override {
    const auto* product = dynamic_cast<const TProdukt*>(&object);
    const auto* process = dynamic_cast<const TProzess*>(&object);
    if (product == nullptr && process == nullptr) {
      Q6().UI().ShowMessage("This function is not (jet) implemented: " + std::string(object.ClassName()) +
                            ".ExportToExcel");
      return false;
    }
    if (!CheckDataRasterLoaded()) return false;
    std::unique_ptr<IProgress> own;
    if (progress == nullptr) {
      own = Q6().UI().CreateProgressWindow(Tr("Daten werden exportiert"), 4, false);
      progress = own.get();
    }
    if (progress != nullptr) progress->SetMessage(Tr("Vorlage wird geladen"), true);
    TWorkbook book = TWorkbook::Open(file);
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
      own.reset();
      Q6().UI().ShowMessage(Tr("Export wurde erfolgreich durchgeführt"));
    }
    return true;
  }

  TLirvoObject* ImportProcess(const std::filesystem::path& file, bool& isNew) override {
    return ImportProcessWorkbook(file, isNew);
  }
};

}  // namespace

void InstallObjectWorkbooks() { InstallWorkbookExchange(std::make_unique<TObjectWorkbooks>()); }

}  // namespace lirvo
