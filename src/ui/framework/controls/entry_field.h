/// The numeric entry fields of editors and dialogs: the field with a base
/// unit and a display unit (TQ6CustomEntryField) and the plain number field
/// (TQ6SimpleField), on a common line edit that refuses what is no number.
#ifndef UI_FRAMEWORK_CONTROLS_ENTRY_FIELD_H
#define UI_FRAMEWORK_CONTROLS_ENTRY_FIELD_H

#include "ui/framework/controls/number_text.h"
#include "ui/framework/controls/unit_broadcast.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QValidator>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QAction;
class QGridLayout;
class QLabel;

namespace lirvo {

class TEinheit;
class TSimpleUnit;
class TQ6UnitLabel;

/// A line edit for one number. Typing a valid number in range takes it at
/// once and emits OnChange. A text that is no number, or a number out of
/// range, is refused: the value from before the entry comes back (the value
/// shown by the program or confirmed by leaving the field or Return, never a
/// part of the refused text such as "2000" of "20000"), and the field is
/// marked (property "refused", a red frame and a tool tip that says why, names
/// the limits and which value stays) until the next valid input or until a
/// value is shown. A text that more typing may complete ("-", "2E") is
/// marked only when the user leaves the field or presses Return. Leaving the
/// field or pressing Return with refused input tells the user in a message;
/// Return then stays in the field.
///
/// Showing a value from the program (ShowNumber) never emits OnChange, so a
/// window filling its fields does not write back into the model.
class TQ6NumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TQ6NumberEdit(QWidget* parent, TFieldFormat format);

  bool Scientific() const { return FFormat.Scientific; }
  /// Engineering notation, or fixed-point with the field's decimal places;
  /// the value is shown again.
  void SetScientific(bool scientific);
  /// True while refused input is in the field.
  bool Refused() const { return FRefused; }
  /// Tells the user in a message why the input is refused and which value
  /// stays (after the caption of the field's label, when it has one); false
  /// when nothing is refused.
  bool TellRefusal();
  /// The number the field shows, in its own (display) terms.
  double ShownNumber() const { return FShown; }
  /// Whether 0 is taken besides the limits (a value not entered yet, where
  /// the limits exclude 0); the limits' sentence then names it too.
  bool ZeroTaken() const { return FZeroTaken; }
  void SetZeroTaken(bool taken) { FZeroTaken = taken; }

  QSize sizeHint() const override;

 signals:
  /// The user typed a valid number in range; it is taken.
  void OnChange();
  /// The user left the field and its text is valid.
  void OnExit();

 protected:
  /// Shows `number` (display terms) and clears a refusal mark.
  void ShowNumber(double number);
  /// Shows the field's value again, after its format changed.
  virtual void ShowAgain() { ShowNumber(FShown); }
  /// The text the field shows for `number`.
  QString TextOf(double number) const;
  /// Why `number` is refused (empty when it is in range); display terms.
  QString RangeProblem(double number) const;
  /// The sentence that names the limits (empty without any); display terms.
  QString RangeText() const;
  /// A limit as the limits' sentence writes it, a text the field holds and
  /// takes when typed: the limit with the decimals it needs ("0,0001" in a
  /// field of two decimals), or where no such text is the limit, the nearest
  /// one inside the range (`low`: the limit is the low one).
  QString LimitText(double limit, bool low) const;
  /// The limits in display terms.
  virtual double ShownLow() const = 0;
  virtual double ShownHigh() const = 0;
  /// Decimal places of the fixed-point form.
  virtual int FixedDecimals() const = 0;
  /// Takes a valid typed number (display terms).
  virtual void TakeNumber(double number) = 0;
  /// The background that marks the field's values (nothing: the normal one).
  virtual std::optional<QColor> Highlight() const { return std::nullopt; }
  /// Renews frame and background from the refusal mark and Highlight.
  void UpdateLook();

  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Edited(const QString& text);
  /// Marks the field when its text is not acceptable; true when it is.
  bool CheckFinished();
  /// Why `text` is refused; empty when it is acceptable.
  QString ProblemOf(const QString& text) const;
  void Refuse(const QString& why);
  /// Goes back to the value from before the entry.
  void Withdraw();
  void ClearRefusal();
  /// The caption of the label whose buddy the field is, without its colon.
  QString Caption() const;

  friend class TNumberValidator;

  TFieldFormat FFormat;
  bool FZeroTaken = false;
  double FShown = 0;
  double FCommitted = 0;  ///< the value from before the entry being typed
  bool FRefused = false;
  QString FRefusal;
  QString FToldText;  ///< the refused text the user was last told about
  QString FOwnToolTip;
};

/// The dialog's OK test for its number fields: the first enabled field of
/// `container` that holds refused input gets the focus and tells the user
/// why; false then. True when no field holds refused input.
bool NumberFieldsAccepted(QWidget& container);

/// Tells a line edit which texts are acceptable numbers of its field. It
/// never answers Invalid: the field shows why a text is refused instead of
/// swallowing the keys.
class TNumberValidator : public QValidator {
  Q_OBJECT

 public:
  explicit TNumberValidator(TQ6NumberEdit& field);
  State validate(QString& input, int& pos) const override;

 private:
  TQ6NumberEdit& FField;
};

/// Runs the unit menu of a field at a screen position and answers the chosen
/// action (nullptr: none). Tests install one in place of the popup.
using TUnitMenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;

/// A number held in the base unit of its quantity and shown in the display
/// unit the user chose: shown = stored × unit factor / SizingValue, and a typed
/// number is stored as typed × SizingValue / unit factor. A unit label beside
/// the field names the unit; a right click lists the unit's alternatives with
/// the value in each, and choosing one switches the display unit program-wide.
///
/// The field refers to its unit, never owns it. When a display unit changes,
/// the window or dialog holding the field tells it through
/// IUnitDisplayControl (see unit_broadcast.h); the field does not listen for
/// unit changes itself.
class TQ6CustomEntryField : public TQ6NumberEdit, public IUnitDisplayControl {
  Q_OBJECT

 public:
  explicit TQ6CustomEntryField(QWidget* parent = nullptr);
  /// Frees the unit label the field made itself.
  ~TQ6CustomEntryField() override;

  /// The value in the base unit.
  double UValue() const { return FStoredVal; }
  /// Holds `value` (base unit) and shows it in the display unit.
  void SetUValue(double value);

  /// The unit (borrowed); nullptr: the value is shown as stored.
  TSimpleUnit* Einheit() const { return FEinheit; }
  /// Takes the unit (borrowed, must outlive its use here), renews the label
  /// and shows the value in it. A unit whose factor is not 1 lets negative
  /// values in (unless a low limit was set) and, with a high limit above
  /// 1e5 in display units, switches to engineering notation.
  void SetEinheit(TSimpleUnit* unit);

  const QString& Extension() const { return FExtension; }
  /// Text after the unit's name in the label.
  void SetExtension(const QString& extension);

  /// Whether the field makes its own unit label (default true).
  bool HasLabel() const { return FHasLabel; }
  void SetHasLabel(bool hasLabel);

  /// Divisor between the stored and the shown value (1: none). Any other
  /// value paints the field in the heating-value colour of the settings.
  double SizingValue() const { return FSizingValue; }
  /// Raises EQ6InternalError for 0 or a value that is not finite.
  void SetSizingValue(double sizing);

  /// Input limits in the base unit; shown and checked in the display unit.
  /// The low limit is 0 until it is set or a unit with a factor other than 1
  /// lets negative values in.
  double LowRange() const;
  double HighRange() const { return FOrigRangeHi; }
  void SetLowRange(double value);
  /// A limit above 1e5 in display units switches to engineering notation.
  void SetHighRange(double value);

  /// The unit label; nullptr while there is none.
  TQ6UnitLabel* ULabel() const;
  /// Gives the field a label placed by the window (borrowed). Raises
  /// EQ6InternalError "TQ6CustomEntryField: Label already assigned" when
  /// the field has one.
  void SetULabel(TQ6UnitLabel* label);
  /// The label's text: empty without a unit; the unit's name, a blank and the
  /// extension when there is one.
  QString UnitText() const;

  /// The menu of the unit's alternatives: per alternative the value in it
  /// and its name, the current one checked; the action's data is the
  /// alternative's number (from 1). nullptr when the field has no unit or
  /// the unit has a single alternative.
  std::unique_ptr<QMenu> MakeUnitMenu();
  /// Makes alternative `n` (from 1) the unit's display choice, which the
  /// model announces to every window, and shows the value in it.
  void ChooseUnitAlternative(int n);
  /// Installs `runner` in place of the popup (an empty one restores it);
  /// answers the one installed before.
  static TUnitMenuRunner SetUnitMenuRunner(TUnitMenuRunner runner);

  /// Showing or hiding the field shows or hides its label.
  void setVisible(bool visible) override;

  /// RefreshUnit with `unit`.
  void UpDateUnit(const TEinheit& unit) override { RefreshUnit(&unit); }

 public slots:
  /// Renews the label and shows the stored value in the current unit.
  void UpdateEntryField();
  /// Shows the stored value again.
  void ShowValue();
  /// A display unit changed (nullptr: any): renews the field when it is its
  /// unit or when its unit's name or factor moved with it.
  void RefreshUnit(const lirvo::TEinheit* changed);

 protected:
  double ShownLow() const override;
  double ShownHigh() const override;
  int FixedDecimals() const override;
  void TakeNumber(double number) override;
  std::optional<QColor> Highlight() const override;
  void ShowAgain() override { ShowValue(); }

  void contextMenuEvent(QContextMenuEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double Factor() const;
  void EnsureLabel();
  void RenewLabel();
  void PlaceOwnLabel();

  TSimpleUnit* FEinheit = nullptr;
  QPointer<TQ6UnitLabel> FUnitLabel;
  bool FOwnsLabel = false;
  QString FExtension;
  bool FHasLabel = true;
  double FStoredVal = 0;
  double FSizingValue = 1;
  double FOrigRangeLo = -1e100;
  double FOrigRangeHi = 1e100;
  bool FLowIsZero = true;  ///< negative input refused until a unit or a low limit lets it in
  // What the field showed last, to tell whether a unit change concerns it.
  QString FShownUnitName;
  double FShownFactor = 1;
};

/// A number field without unit: fixed-point with 5 decimal places (or
/// engineering notation), at most 10 characters, limits 0 to 1e100 unless set.
class TQ6SimpleField : public TQ6NumberEdit {
  Q_OBJECT

 public:
  explicit TQ6SimpleField(QWidget* parent = nullptr);

  double Value() const { return FValue; }
  /// Holds and shows `value`.
  void SetValue(double value);
  double RangeLo() const { return FRangeLo; }
  double RangeHi() const { return FRangeHi; }
  void SetRangeLo(double value) { FRangeLo = value; }
  void SetRangeHi(double value) { FRangeHi = value; }

 protected:
  double ShownLow() const override { return FRangeLo; }
  double ShownHigh() const override { return FRangeHi; }
  int FixedDecimals() const override { return 5; }
  void TakeNumber(double number) override { FValue = number; }

 private:
  double FValue = 0;
  double FRangeLo = 0;
  double FRangeHi = 1e100;
};

/// A form row from column `column` of `grid`: `label` (whose buddy the field
/// becomes), an entry field named `name` with the range `low`..`high` in
/// `unit` (may be null), then the field's unit label. `scientific` is set
/// last, so it holds whatever the range would have switched on.
TQ6CustomEntryField* AddEntryFieldRow(QGridLayout& grid, int row, QLabel& label, const char* name, TSimpleUnit* unit,
                                      double low, double high, bool scientific, int column = 0);

}  // namespace lirvo

#endif
