/*
 * Keeps one computed fuel balance together with its scenario's GUID and option names, and presents
 * it as a read-only grid of fuels by options. Fill and Clear replace all three and then reset the
 * grid. Cells are converted when they are read, so the stored amounts stay independent of the
 * display unit and the heating value chosen.
 */
#include "ui/views/results/fuel_balance_model.h"

#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "project/balance.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"

#include <cmath>

namespace lirvo {
namespace {

/// Short engineering notation: a column from a few kilojoules to petajoules
/// stays legible within its width.
constexpr int kNumberLength = 8;

}  // namespace

TFuelBalanceModel::TFuelBalanceModel(QObject* parent) : TTypedGridModel(parent) { Reset(); }

// Reset comes last because WantedShape takes its size from the new balance. The GUID is kept even
// when a collection is missing and the balance is left empty.
void TFuelBalanceModel::Fill(const TScenario* scenario) {
  const TProductCollection* products = ProjectProducts();
  const TProcessCollection* processes = ProjectProcesses();
  FScenario = scenario ? scenario->GetGUID() : NullGUID;
  FOptionNames.clear();
  if (scenario && products && processes) {
    FBalance = TFuelBalance::Compute(*products, *processes, scenario->CountOptions());
    for (int opt = 1; opt <= FBalance.Options(); ++opt) FOptionNames.push_back(scenario->GetOptionName(opt));
  } else {
    FBalance = TFuelBalance();
  }
  Reset();
}

void TFuelBalanceModel::Clear() {
  FBalance = TFuelBalance();
  FScenario = NullGUID;
  FOptionNames.clear();
  Reset();
}

// One extra column and row hold the headings: 3 options and 5 fuels give 4 columns and 6 rows.
TGridModel::TGridShape TFuelBalanceModel::WantedShape() const {
  return {FBalance.Options() + 1, static_cast<int>(FBalance.Rows().size()) + 1, false};
}

const TFuelBalanceRow* TFuelBalanceModel::RowOf(int row) const {
  if (row < 1 || row > static_cast<int>(FBalance.Rows().size())) return nullptr;
  return &FBalance.Rows()[static_cast<std::size_t>(row - 1)];
}

// Divides by the show factor before scaling to the unit: an amount of 90 with a factor of 0.9 and
// a unit weight of 1 shows as 100.
double TFuelBalanceModel::Shown(const TFuelBalanceRow& fuel, double amount) const {
  return amount / HeatingValueShowFactor(fuel.LHVHHVFactor) * UnitEnergy().w();
}

// The early return for a zero amount also avoids 0 / 0, which would turn an unused fuel with a
// zero factor into "n/a".
double TFuelBalanceModel::CellValue(int col, int row) const {
  const TFuelBalanceRow* fuel = RowOf(row);
  if (!fuel || col < 1 || col > FBalance.Options()) return 0;
  const double amount = fuel->Amount(col);
  // A zero stays zero whatever the heating value.
  return amount == 0 ? 0 : Shown(*fuel, amount);
}

QString TFuelBalanceModel::ColName(int col) const {
  if (col == 0) return _("Brennstoffe");
  // The check against the stored names keeps OptionName's at() from throwing.
  if (col < 1 || col > static_cast<int>(FOptionNames.size())) return {};
  return ToQString(OptionName(col));
}

QString TFuelBalanceModel::RowName(int row) const {
  const TFuelBalanceRow* fuel = RowOf(row);
  return fuel ? ToQString(fuel->FuelName) : QString();
}

TCanEdit TFuelBalanceModel::EditRight(int /*col*/, int /*row*/) const { return TCanEdit::ce_ReadOnly; }

std::optional<QColor> TFuelBalanceModel::Background(int col, int row, TCanEdit edit) const {
  // The fuel column and rows without a fuel keep the base class's background.
  if (col >= 1 && RowOf(row) && ShownOnUpperHeatingValue()) return HhvColour();
  return TTypedGridModel::Background(col, row, edit);
}

TFieldFormat TFuelBalanceModel::NumberFormat(int col, TColType ct) const {
  TFieldFormat format = TTypedGridModel::NumberFormat(col, ct);
  format.Scientific = true;
  format.MaxLength = kNumberLength;
  return format;
}

int TFuelBalanceModel::ColWidth(int col) const { return col == 0 ? 200 : 80; }

// A finite value leaves the cell's type as it came, and only the "n/a" case switches it to text.
void TFuelBalanceModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const double value = CellValue(col, row);
  if (!std::isfinite(value)) {
    // A take without a divisor is no number to show.
    cell.ct = TColType::ct_String;
    cell.ciName = QStringLiteral("n/a");
    return;
  }
  cell.ciFloat = value;
}

}  // namespace lirvo
