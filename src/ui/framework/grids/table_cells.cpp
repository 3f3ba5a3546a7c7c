/*
 * Converts a table cell into a variant or into text, builds text and number cells, and compares
 * two cells. The conversions and the comparison switch on ct, so a value left over in a field of
 * another type has no effect there. A new cell type needs a case in each of these switches.
 */
#include "ui/framework/grids/table_cells.h"

#include "core/number_format.h"
#include "ui/framework/base/ui_text.h"

namespace lirvo {

QVariant TQ6CellInfo::AsVariant() const {
  switch (ct) {
    case TColType::ct_Fix:
    case TColType::ct_Double: return ciFloat;
    case TColType::ct_Long:
    case TColType::ct_Index: return ciLong;
    case TColType::ct_CheckBox: return ciChecked;
    case TColType::ct_Wide: return ciWide;
    case TColType::ct_String:
    case TColType::ct_ComboBox: return ciName;
  }
  // Reached only when ct holds none of the enumerators; the variant is then invalid.
  return {};
}

QString TQ6CellInfo::GetCellString() const {
  switch (ct) {
    case TColType::ct_String:
    case TColType::ct_ComboBox: return ciName;
    case TColType::ct_Fix:
    case TColType::ct_Double: return QString::fromStdString(FloatToEng(12, TEngStyle::Plain, ciFloat));
    case TColType::ct_Long: return QString::number(ciLong);
    case TColType::ct_CheckBox: return ciChecked ? _("ja") : _("nein");
    case TColType::ct_Wide: return ciWide;
    case TColType::ct_Index: return {};
  }
  return {};
}

TQ6CellInfo TQ6CellInfo::String(const QString& text) {
  TQ6CellInfo cell;
  // ct keeps its default ct_String, which makes ciName the field that counts.
  cell.ciName = text;
  return cell;
}

TQ6CellInfo TQ6CellInfo::Number(double value, TColType ct) {
  TQ6CellInfo cell;
  cell.ct = ct;
  cell.ciFloat = value;
  return cell;
}

bool operator==(const TQ6CellInfo& a, const TQ6CellInfo& b) {
  // Types come before values: ct_Fix 2.5 and ct_Double 2.5 are unequal.
  if (a.ct != b.ct) return false;
  switch (a.ct) {
    case TColType::ct_Fix:
    case TColType::ct_Double: return a.ciFloat == b.ciFloat;
    case TColType::ct_Long:
    case TColType::ct_Index: return a.ciLong == b.ciLong;
    case TColType::ct_CheckBox: return a.ciChecked == b.ciChecked;
    case TColType::ct_Wide: return a.ciWide == b.ciWide;
    case TColType::ct_String: return a.ciName == b.ciName;
    case TColType::ct_ComboBox: return a.ciName == b.ciName && a.ciLong == b.ciLong;
  }
  return false;
}

}  // namespace lirvo
