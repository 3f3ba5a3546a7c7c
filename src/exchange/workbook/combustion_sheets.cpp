// The sheet "emi0" of a combustion: its flue-gas data, raw gas, capture and
// filter stages, and the conversion of a sheet of the older template.
#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/workbook/object_sheets_internal.h"
#include "processes/combustion.h"
#include "processes/filter.h"
#include "refdata/solid_liquid_fuels.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace lirvo::object_sheets {

namespace {

/// The rows of "emi0" from 4 on: the emission index of each.
constexpr std::array<int, 14> kEmi0Indexes{1, 2, 10, 11, 6, 3, 4, 8, 9, 7, 12, 13, 14, 27};
constexpr int kEmi0FirstRow = 4;
/// The rows whose raw gas the user gives (the others come from the fuels).
constexpr std::array<int, 9> kEmi0UserRows{5, 7, 8, 11, 12, 13, 15, 16, 17};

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

}  // namespace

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

/// The flue-gas data, raw gas, capture and filter stages "emi0" gave.
void ApplyCombustionValues(TVerbrennung& combustion, const TProcessValues& v) {
  if (Differs(combustion.BezO2(), v.BezO2)) combustion.SetBezO2(v.BezO2);
  if (Differs(combustion.StackHeight(), v.StackHeight)) combustion.SetStackHeight(v.StackHeight);
  for (const auto& [index, value] : v.UserRawGas)
    if (Differs(combustion.UserRawGasValue(index), value)) combustion.SetRGFuel(index, 0, value);
  for (const auto& [index, capture] : v.Capture)
    if (Differs(combustion.GetIC(index), std::min(capture, 1.0))) combustion.SetIC(index, capture);
  for (int stage = 1; stage <= 3; ++stage)
    if (combustion.GetFilter(stage) != v.Stages[static_cast<std::size_t>(stage - 1)])
      combustion.SetFilter(stage, v.Stages[static_cast<std::size_t>(stage - 1)]);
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

}  // namespace lirvo::object_sheets
