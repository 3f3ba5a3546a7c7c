/// The size range of the process browser and of the process selection
/// dialog: "from" and "to" entry fields in the display unit of a size
/// class's family, with the unit beside them.
#ifndef UI_FRAMEWORK_CONTROLS_SIZE_RANGE_FIELDS_H
#define UI_FRAMEWORK_CONTROLS_SIZE_RANGE_FIELDS_H

#include <QWidget>

class QLabel;

namespace lirvo {

class TQ6CustomEntryField;
class TQ6UnitLabel;

/// Two entry fields and a unit label in a row: "<from> bis: <to> <unit>".
/// The fields hold the range in the family's base unit and show it in its
/// display unit; a change of the display unit reaches them through the
/// window's or dialog's walk over its unit controls. A number typed into a
/// field is kept program-wide as the size class's current range
/// (SetSizeFrom, SetSizeTo) and reported by RangeEdited.
class TSizeRangeFields : public QWidget {
  Q_OBJECT

 public:
  /// `fromName`, `toName` and `unitName` name the two fields and the label.
  TSizeRangeFields(const char* fromName, const char* toName, const char* unitName, QWidget* parent = nullptr);

  /// Shows the range `from`..`to` (base units) of `sizeClass`. A class
  /// without unit family (class 0) leaves the fields empty and disabled.
  void ShowRange(int sizeClass, double from, double to);
  /// True when the class shown has a unit family.
  bool Sized() const { return FSized; }
  int SizeClass() const { return FSizeClass; }

  TQ6CustomEntryField* From() const { return FFrom; }
  TQ6CustomEntryField* To() const { return FTo; }
  QLabel* ToLabel() const { return FToLabel; }
  TQ6UnitLabel* UnitLabel() const { return FUnitLabel; }

 signals:
  /// A number was typed into the lower (`lower`) or upper field; `value` is
  /// in the family's base unit and already kept for the size class.
  void RangeEdited(bool lower, double value);

 private:
  void Edited(bool lower);

  TQ6CustomEntryField* FFrom;
  TQ6CustomEntryField* FTo;
  QLabel* FToLabel;
  TQ6UnitLabel* FUnitLabel;
  int FSizeClass = 0;
  bool FSized = false;
};

}  // namespace lirvo

#endif
