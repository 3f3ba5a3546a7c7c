/// What the sheets of the object workbooks share (internal to the workbook
/// library): the cell helpers, the conversions between stored values and the
/// values a sheet shows, the values of a process workbook, read and checked
/// before anything changes, and the writers, readers and appliers of each
/// process kind's sheets.
#ifndef EXCHANGE_WORKBOOK_OBJECT_SHEETS_INTERNAL_H
#define EXCHANGE_WORKBOOK_OBJECT_SHEETS_INTERNAL_H

#include "core/enums.h"
#include "core/errors.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "core/value_checks.h"
#include "exchange/workbook/raster_cells.h"
#include "exchange/workbook/raster_links.h"
#include "exchange/workbook/workbook.h"
#include "processes/process.h"
#include "refdata/emission_catalogue.h"
#include "refdata/nace.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace lirvo {

class TDispatcher;
class TFilter;
class TLirvoObject;
class TQ6Location;
class TQ6Owner;
class TRealProzess;
class TVerbrennung;
class TVerkehrsmittel;

namespace object_sheets {

// ---- Cells -------------------------------------------------------------------------

inline TWorksheet& Sheet(TWorkbook& book, const std::string& name) {
  TWorksheet* sheet = book.FindSheet(name);
  if (sheet == nullptr) throw EQ6Error("Sheet \"" + name + "\" missing in the workbook");
  return *sheet;
}

inline const TWorksheet& Sheet(const TWorkbook& book, const std::string& name) {
  const TWorksheet* sheet = book.FindSheet(name);
  if (sheet == nullptr) throw EQ6Error("Sheet \"" + name + "\" missing in the workbook");
  return *sheet;
}

inline std::string Trim(std::string text) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
  text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
  return text;
}

/// A number cell; an empty cell is 0; a text that is no number ("inf" and
/// "nan" included): nullopt. A number beyond any quantity the model takes
/// (CheckQuantity) refuses the import before anything changed, naming the
/// cell.
inline std::optional<double> CellNumber(const TWorksheet& sheet, int row, int column) {
  const TCellValue value = sheet.Cell(row, column).Value;
  double number = 0;
  if (const auto* stored = std::get_if<double>(&value)) {
    number = *stored;
  } else if (const auto* flag = std::get_if<bool>(&value)) {
    number = *flag ? 1.0 : 0.0;
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    const std::string trimmed = Trim(*text);
    const auto end = trimmed.data() + trimmed.size();
    if (!trimmed.empty()) {
      const auto result = std::from_chars(trimmed.data(), end, number);
      if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    }
  }
  if (!std::isfinite(number)) return std::nullopt;
  if (std::abs(number) > kMaxQuantity) CheckQuantity(number, "Cell " + SheetCellName(sheet, row, column));
  return number;
}

/// A number the import must have: EQ6Error naming the cell otherwise.
inline double RequiredNumber(const TWorksheet& sheet, int row, int column) {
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

/// A value in the display entry of a unit family and its name.
inline double Shown(double stored, const TPhysEinheit& unit) { return stored * unit.w(); }
inline double Stored(double shown, const TPhysEinheit& unit, const std::string& unitName) {
  return shown * unit.GetScalingFactor(unitName);
}

/// A value per unit of something else as shown, and its unit text.
inline double ShownPer(double stored, const TSimpleUnit& num, const TSimpleUnit& den) {
  return stored * num.w() / den.w();
}
inline std::string UnitText(const TSimpleUnit& num, const TSimpleUnit& den) { return num.Name() + "/" + den.Name(); }

/// A value back from its unit text: the names before and after the first "/".
inline double StoredPer(double shown, const std::string& unitText, const TSimpleUnit& num, const TSimpleUnit& den) {
  const std::string text = Trim(unitText);
  const auto slash = text.find('/');
  const std::string numName = Trim(text.substr(0, slash));
  const std::string denName = slash == std::string::npos ? std::string() : Trim(text.substr(slash + 1));
  return shown * num.GetScalingFactor(numName) / den.GetScalingFactor(denName);
}

/// The display entry of the currency, as a unit family.
inline const TPhysEinheit& CurrencyUnit() { return UnitTable().Currency(); }
inline const TPhysEinheit& MassUnit() { return UnitTable().Family(TUnitFamily::Mass); }
inline const TPhysEinheit& AreaUnit() { return UnitTable().Family(TUnitFamily::Area); }

/// Whether a value read back differs from the stored one by more than the
/// rounding of the conversions on the way.
inline bool Differs(double stored, double read) {
  if (std::isnan(stored) || std::isnan(read)) return std::isnan(stored) != std::isnan(read);
  return std::fabs(stored - read) > 1e-12 * std::max({1.0, std::fabs(stored), std::fabs(read)});
}

// ---- Rows shared by the process kinds ---------------------------------------------

/// Rows of "emi1": the emission index of each row from 4 on.
inline constexpr std::array<TEI_All, 13> kEmi1Indexes{1, 2, 5, 6, 3, 4, 8, 9, 7, 12, 13, 14, 27};
inline constexpr int kEmi1FirstRow = 4;

/// The eight air emissions of "emi2" rows 4..11, by the GUID of their product.
inline constexpr std::array<std::string_view, 8> kEmi2AirGuids{
    "{78AF0A8F-2489-499F-9399-89D24983DC26}", "{AE99C0BD-5E42-421C-9568-2D0096D710EB}",
    "{919CE788-2AC8-4F72-8ED3-1FBE09778789}", "{097D01DB-665F-11D4-9E81-D0BA0634D810}",
    "{6A245641-3965-49FC-A7EA-55728B0473C0}", "{38ABE550-27D9-4C7E-947A-F96F941F52F3}",
    "{A3CA8111-F5A8-4C29-9AA6-48038B965EF7}", "{FE41F3D1-A009-4818-B941-4224BC9D9303}"};
inline constexpr int kEmi2AirFirstRow = 4;
/// The water pollutants of "emi2" and their rows, then the residues and theirs.
inline constexpr TEI_All kFirstWaterIndex = 40, kLastWaterIndex = 45;
inline constexpr TEI_All kFirstResidueRowIndex = 35, kLastResidueRowIndex = 39;
constexpr int WaterRow(TEI_All ei) { return ei - 27; }
constexpr int ResidueRow(TEI_All ei) { return ei - 15; }

// ---- The values of a workbook, read and checked before anything changes ------------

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
/// An area-based extraction's area sheet: the area (m²), its yearly yield
/// (output base units, on the plant's heating-value basis) and the lifetime.
struct TAreaYield {
  double Area = 0, Yearly = 0, Lifetime = 0;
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
  std::optional<TAreaYield> Area;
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
  std::optional<double> InputFactor;  ///< none: in- out!D4 is empty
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
    std::optional<double> Mileage, Consumption;
    std::vector<std::pair<TEI_All, double>> Factors;
    std::vector<std::pair<TLirvoObject*, double>> AirEmissions;
    std::vector<TResidueRow> Residues;
  };
  std::optional<TVehicleValues> Vehicle;
  // Lines of real processes: auxiliary inputs, materials, co-products, "emi2", "data2".
  TRealLines Lines;
};

/// The product of an "emi2" air row; nullptr when the project lacks it.
TLirvoObject* Emi2AirProduct(std::size_t i);

// ---- Real processes: "in- out", "cost", "data", "emi1" and their lines -------------

void WriteInOut(const TRealProzess& process, TWorksheet& io);
void WriteCost(const TRealProzess& process, TWorksheet& cost);
void WriteData(const TRealProzess& process, TWorksheet& data);
void WriteEmissions(const TRealProzess& process, TWorksheet& emi1);
bool HasOwnLineSheets(const TRealProzess& process);
void ClearLineRows(TWorksheet& io);
void CheckLineRoom(const TRealProzess& process);
void WriteRealLines(const TRealProzess& process, TWorkbook& book);
void ReadRealValues(const TRealProzess& process, const TWorkbook& book, TProcessValues& v,
                    std::vector<std::string>& log);
void ReadRealLines(const TRealProzess& process, const TWorkbook& book, TProcessValues& v,
                   std::vector<std::string>& log);
void ApplyRealValues(TRealProzess& real, const TProcessValues& v);

// ---- Vehicles ------------------------------------------------------------------------

void WriteVehicleInOut(const TVerkehrsmittel& vehicle, TWorksheet& io);
void WriteVehicleSheets(const TVerkehrsmittel& vehicle, TWorkbook& book);
void ReadVehicleValues(const TVerkehrsmittel& vehicle, const TWorkbook& book, TProcessValues& v,
                       std::vector<std::string>& log);
void ApplyVehicleValues(TVerkehrsmittel& vehicle, const TProcessValues::TVehicleValues& read);

// ---- Combustions ---------------------------------------------------------------------

void WriteCombustion(const TVerbrennung& combustion, TWorksheet& emi0);
void ReadCombustionValues(const TWorkbook& book, TProcessValues& v, std::vector<std::string>& log);
void ApplyCombustionValues(TVerbrennung& combustion, const TProcessValues& v);
void ConvertOldEmi0Sheet(const TVerbrennung& combustion, TWorkbook& book, bool& bookChanged);

// ---- Mixers --------------------------------------------------------------------------

void WriteMixerInOut(const TDispatcher& mixer, TWorksheet& io);
void ReadMixerValues(const TDispatcher& mixer, const TWorkbook& book, TProcessValues& v,
                     std::vector<std::string>& log);
void ApplyMixerValues(TDispatcher& mixer, const TProcessValues& v);

}  // namespace object_sheets
}  // namespace lirvo

#endif
