/// The content of one table cell (its type and value), the edit rights of a
/// cell, and the spreadsheet names of columns.
#ifndef UI_FRAMEWORK_GRIDS_TABLE_CELLS_H
#define UI_FRAMEWORK_GRIDS_TABLE_CELLS_H

#include <QString>
#include <QVariant>

#include <cstdint>

namespace lirvo {

/// The kind of a cell; the numbers are those the table clipboard carries.
enum class TColType : std::uint8_t {
  ct_String = 0,
  ct_Fix = 1,
  ct_Double = 2,
  ct_Long = 3,
  ct_ComboBox = 4,
  ct_CheckBox = 5,
  ct_Index = 6,
  ct_Wide = 7,
};
inline constexpr int kLastColType = 7;

/// Whether the user may change a cell, only see it, or not even see it.
enum class TCanEdit : std::uint8_t { ce_ReadWrite, ce_ReadOnly, ce_Hidden };

/// The type and value of one cell. Only the field of its type counts;
/// combo-box cells carry the shown text in ciName and the item index in
/// ciLong.
struct TQ6CellInfo {
  TColType ct = TColType::ct_String;
  double ciFloat = 0;
  QString ciName;
  std::int32_t ciLong = 0;
  bool ciChecked = false;
  QString ciWide;

  bool IsNumber() const { return ct == TColType::ct_Fix || ct == TColType::ct_Double; }
  bool IsText() const { return ct == TColType::ct_String || ct == TColType::ct_ComboBox; }

  /// The value as a variant: a double for ct_Fix and ct_Double, an int for
  /// ct_Long and ct_Index, a bool for ct_CheckBox, the text otherwise.
  QVariant AsVariant() const;
  /// The value as text, as a copied table carries it: numbers in engineering
  /// notation of 12 characters with the user's decimal separator, integers in
  /// decimal, check boxes "ja" or "nein" (translated), ct_Index no text.
  QString GetCellString() const;

  /// A text cell.
  static TQ6CellInfo String(const QString& text);
  /// A number cell of kind `ct` (ct_Double unless told).
  static TQ6CellInfo Number(double value, TColType ct = TColType::ct_Double);
};

bool operator==(const TQ6CellInfo& a, const TQ6CellInfo& b);

}  // namespace lirvo

#endif
