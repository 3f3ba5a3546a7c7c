#include "exchange/workbook/raster_cells.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/utilities.h"
#include "exchange/workbook/workbook.h"
#include "exchange/workbook/xlsx_writer.h"

#include <charconv>
#include <map>
#include <tuple>

namespace lirvo {
namespace {

/// Notes kept in memory while the workbook layer has none of its own; a
/// sheet is known by its address and its name, so that a later sheet at the
/// same address does not inherit them.
class TMemoryNotes {
 public:
  std::string Note(const TWorksheet& sheet, int row, int column) const {
    const auto it = FNotes.find({&sheet, sheet.Name(), row, column});
    return it == FNotes.end() ? std::string() : it->second;
  }
  void SetNote(TWorksheet& sheet, int row, int column, const std::string& text) {
    if (text.empty())
      FNotes.erase({&sheet, sheet.Name(), row, column});
    else
      FNotes[{&sheet, sheet.Name(), row, column}] = text;
  }

 private:
  std::map<std::tuple<const TWorksheet*, std::string, int, int>, std::string> FNotes;
};

struct TRasterCellPart final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  TRasterCellPart() {
    Hooks.Note = [this](const TWorksheet& sheet, int row, int column) { return Notes.Note(sheet, row, column); };
    Hooks.SetNote = [this](TWorksheet& sheet, int row, int column, const std::string& text) {
      Notes.SetNote(sheet, row, column, text);
    };
    Hooks.SetRedFont = [](TWorksheet&, int, int) {};
  }
  TMemoryNotes Notes;
  TRasterCellHooks Hooks;
};

std::string ShownText(const TCellValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return std::string(TrimText(*text));
  if (const auto* number = std::get_if<double>(&value)) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *number);
    if (error != std::errc()) throw EQ6InternalError("RasterCellText");
    return {buffer, end};
  }
  if (const auto* flag = std::get_if<bool>(&value)) return *flag ? "TRUE" : "FALSE";
  return {};
}

}  // namespace

std::string RasterCellAddress(int row, int column) { return ExcelColumnName(column) + std::to_string(row); }

std::string RasterCellText(const TWorksheet& sheet, int row, int column) {
  const auto it = sheet.Cells().find({row, column});
  return it == sheet.Cells().end() ? std::string() : ShownText(it->second.Value);
}

std::string RasterCellFormula(const TWorksheet& sheet, int row, int column) {
  const auto it = sheet.Cells().find({row, column});
  if (it == sheet.Cells().end()) return {};
  if (it->second.Formula.empty()) return ShownText(it->second.Value);
  return "=" + std::string(TrimText(it->second.Formula));
}

int LastUsedRow(const TWorksheet& sheet) {
  return sheet.Cells().empty() ? 0 : sheet.Cells().rbegin()->first.first;
}

TRasterCellHooks& RasterCellHooks() { return Q6().Part<TRasterCellPart>().Hooks; }

}  // namespace lirvo
