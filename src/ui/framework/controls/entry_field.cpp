#include "ui/framework/controls/entry_field.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "core/ui_services.h"
#include "core/units.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/controls/unit_label.h"
#include "ui/framework/base/shell_state.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

/// Limits at or beyond this size stand for "no limit" and are not named.
constexpr double kNoLimit = 1e99;

/// True when `number` lies within [low, high], allowing for the last digit
/// lost when a limit was scaled into display terms.
bool Within(double number, double low, double high) {
  const auto slack = [](double limit) { return std::fabs(limit) * 1e-12; };
  return number >= low - slack(low) && number <= high + slack(high);
}

/// The installed runner of a unit field's menu.
struct TInstalledUnitMenuRunner {
  TUnitMenuRunner Runner;
};

TUnitMenuRunner& InstalledRunner() { return ShellState<TInstalledUnitMenuRunner>().Runner; }

}  // namespace

// ---- TQ6NumberEdit ------------------------------------------------------------------------

TQ6NumberEdit::TQ6NumberEdit(QWidget* parent, TFieldFormat format) : QLineEdit(parent), FFormat(format) {
  setMaxLength(FFormat.MaxLength);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new TNumberValidator(*this));
  setProperty("refused", false);
  connect(this, &QLineEdit::textEdited, this, &TQ6NumberEdit::Edited);
}

void TQ6NumberEdit::SetScientific(bool scientific) {
  FFormat.Scientific = scientific;
  ShowAgain();
}

QSize TQ6NumberEdit::sizeHint() const { return {94, QLineEdit::sizeHint().height()}; }

QString TQ6NumberEdit::TextOf(double number) const {
  TFieldFormat format = FFormat;
  if (!format.Scientific) format.Decimals = FixedDecimals();
  return FieldText(number, format);
}

void TQ6NumberEdit::ShowNumber(double number) {
  FShown = number;
  FCommitted = number;
  setText(TextOf(number));
  ClearRefusal();
}

QString TQ6NumberEdit::LimitText(double limit, bool low) const {
  // The texts the field holds, its own notation first, then ever more decimals.
  std::vector<TFieldFormat> formats;
  if (!FFormat.Scientific)
    for (int decimals = FixedDecimals(); decimals <= 15; ++decimals)
      formats.push_back(TFieldFormat{false, decimals, FFormat.MaxLength});
  formats.push_back(TFieldFormat{true, FFormat.Decimals, FFormat.MaxLength});
  for (const TFieldFormat& format : formats) {
    const QString text = FieldText(limit, format);
    const std::optional<double> read = ParseFieldText(text);
    if (read && Within(*read, limit, limit)) return text;
  }
  // No text the field holds is the limit: the nearest one inside the range,
  // found by moving the limit inwards until its text lies inside too.
  const double inwards = low ? 1 : -1;
  for (int digits = 15; digits >= 7; --digits) {
    const double moved = limit + inwards * std::fabs(limit) * std::pow(10.0, -digits);
    for (const TFieldFormat& format : formats) {
      const QString text = FieldText(moved, format);
      const std::optional<double> read = ParseFieldText(text);
      if (read && (*read - limit) * inwards >= 0 && std::fabs(*read - limit) <= std::fabs(limit) * 1e-6) return text;
    }
  }
  return TextOf(limit);
}

QString TQ6NumberEdit::RangeText() const {
  const double low = ShownLow();
  const double high = ShownHigh();
  const bool hasLow = low > -kNoLimit;
  const bool hasHigh = high < kNoLimit;
  const QString lowText = hasLow ? LimitText(low, true) : QString();
  const QString highText = hasHigh ? LimitText(high, false) : QString();
  if (FZeroTaken && low > 0 && hasHigh)
    return _("Der Wert muss 0 sein oder zwischen %1 und %2 liegen.").arg(lowText, highText);
  if (hasLow && hasHigh) return _("Der Wert muss zwischen %1 und %2 liegen.").arg(lowText, highText);
  if (hasLow) return _("Der Wert darf nicht kleiner als %1 sein.").arg(lowText);
  if (hasHigh) return _("Der Wert darf nicht größer als %1 sein.").arg(highText);
  return {};
}

QString TQ6NumberEdit::RangeProblem(double number) const {
  if (Within(number, ShownLow(), ShownHigh()) || (FZeroTaken && number == 0)) return {};
  return RangeText();
}

QString TQ6NumberEdit::ProblemOf(const QString& text) const {
  const std::optional<double> number = ParseFieldText(text);
  if (!number) {
    // Say what would be taken, so that the user need not guess.
    const QString range = RangeText();
    return range.isEmpty() ? _("Keine gültige Zahl.") : _("Keine gültige Zahl.") + QLatin1Char(' ') + range;
  }
  return RangeProblem(*number);
}

void TQ6NumberEdit::Edited(const QString& text) {
  const QString problem = ProblemOf(text);
  if (problem.isEmpty()) {
    const double number = *ParseFieldText(text);
    ClearRefusal();
    TakeNumber(number);
    FShown = number;
    emit OnChange();
    return;
  }
  // Half a number ("-", "2E") is not yet wrong: the user is still typing. A
  // complete one that does not convert ("1E400") will not get better.
  const QString trimmed = text.trimmed();
  const bool awaitsMore = trimmed.isEmpty() || !trimmed.back().isDigit();
  if (!ParseFieldText(text) && IsNumberPrefix(text) && awaitsMore) return;
  Refuse(problem);
}

bool TQ6NumberEdit::CheckFinished() {
  const QString problem = ProblemOf(text());
  if (problem.isEmpty()) {
    // The entry is complete: it is what a later refusal falls back to.
    FCommitted = FShown;
    return true;
  }
  Refuse(problem);
  return false;
}

void TQ6NumberEdit::Withdraw() {
  // The digits typed on the way to a refused text ("2000" of "20000") were
  // taken one by one; none of them was meant, so the value from before the
  // entry comes back, and whoever followed the changes hears of it.
  if (FShown == FCommitted) return;
  FShown = FCommitted;
  TakeNumber(FCommitted);
  emit OnChange();
}

void TQ6NumberEdit::Refuse(const QString& why) {
  Withdraw();
  if (!FRefused) FOwnToolTip = toolTip();
  FRefused = true;
  setProperty("refused", true);
  FRefusal = why + QLatin1Char('\n') + _("Die Eingabe wurde nicht übernommen; es gilt weiter %1.").arg(TextOf(FShown));
  setToolTip(FRefusal);
  UpdateLook();
}

void TQ6NumberEdit::ClearRefusal() {
  if (!FRefused) return;
  FRefused = false;
  FToldText.clear();
  setProperty("refused", false);
  setToolTip(FOwnToolTip);
  UpdateLook();
}

QString TQ6NumberEdit::Caption() const {
  if (!parentWidget()) return {};
  for (const QLabel* label : parentWidget()->findChildren<QLabel*>()) {
    if (label->buddy() != this) continue;
    QString caption = label->text().remove(QLatin1Char('&')).trimmed();
    if (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
    return caption;
  }
  return {};
}

bool TQ6NumberEdit::TellRefusal() {
  if (!FRefused) return false;
  FToldText = text();
  const QString caption = Caption();
  const QString message = caption.isEmpty() ? FRefusal : caption + QStringLiteral(": ") + FRefusal;
  Q6().UI().ShowMessage(message.toStdString(), TMsgKind::Warning);
  return true;
}

void TQ6NumberEdit::UpdateLook() {
  if (FRefused) {
    setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c00000; background: #ffe4e4; }"));
    return;
  }
  if (const std::optional<QColor> colour = Highlight()) {
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(colour->name()));
    return;
  }
  setStyleSheet({});
}

void TQ6NumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // Our own popups (the unit menu, the edit menu) take the focus only for a moment.
  if (event->reason() == Qt::PopupFocusReason) return;
  if (CheckFinished()) {
    emit OnExit();
    return;
  }
  // Switching to another program is no answer to give a message for.
  if (event->reason() == Qt::ActiveWindowFocusReason) return;
  // The message waits until the focus has moved: a box opened in the middle
  // of a click would swallow the click. When the click was on a dialog's OK,
  // the dialog has told the user already.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (FRefused && isVisible() && text() != FToldText) TellRefusal();
      },
      Qt::QueuedConnection);
}

void TQ6NumberEdit::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !CheckFinished()) {
    // Return does not pass to the dialog's OK while the entry is refused.
    TellRefusal();
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

bool NumberFieldsAccepted(QWidget& container) {
  for (TQ6NumberEdit* field : container.findChildren<TQ6NumberEdit*>()) {
    if (!field->isEnabled() || !field->Refused()) continue;
    field->setFocus(Qt::OtherFocusReason);
    field->TellRefusal();
    return false;
  }
  return true;
}

TNumberValidator::TNumberValidator(TQ6NumberEdit& field) : QValidator(&field), FField(field) {}

QValidator::State TNumberValidator::validate(QString& input, int& /*pos*/) const {
  return FField.ProblemOf(input).isEmpty() ? Acceptable : Intermediate;
}

// ---- TQ6CustomEntryField ------------------------------------------------------------------

TQ6CustomEntryField::TQ6CustomEntryField(QWidget* parent) : TQ6NumberEdit(parent, TFieldFormat{true, 2, 12}) {
  ShowValue();
}

TQ6CustomEntryField::~TQ6CustomEntryField() {
  // The label sits on the parent, which would otherwise keep it after the field.
  if (FOwnsLabel && FUnitLabel) delete FUnitLabel.data();
}

double TQ6CustomEntryField::Factor() const { return FEinheit ? FEinheit->w() : 1.0; }

void TQ6CustomEntryField::SetUValue(double value) {
  FStoredVal = value;
  ShowValue();
}

void TQ6CustomEntryField::ShowValue() {
  FShownFactor = Factor();
  FShownUnitName = FEinheit ? ToQString(FEinheit->Name()) : QString();
  ShowNumber(FStoredVal * FShownFactor / FSizingValue);
}

void TQ6CustomEntryField::TakeNumber(double number) {
  FStoredVal = number * FSizingValue / Factor();
  // A number typed at a limit may land a rounding step beyond it once turned
  // into the base unit, where whoever set the limit would refuse it.
  const double low = LowRange();
  if (low <= FOrigRangeHi && Within(number, ShownLow(), ShownHigh()))
    FStoredVal = std::clamp(FStoredVal, low, FOrigRangeHi);
}

void TQ6CustomEntryField::SetEinheit(TSimpleUnit* unit) {
  FEinheit = unit;
  if (unit && unit->w() != 1) {
    FLowIsZero = false;
    if (ShownHigh() > 1e5) SetScientific(true);
  }
  UpdateEntryField();
}

void TQ6CustomEntryField::SetExtension(const QString& extension) {
  FExtension = extension;
  RenewLabel();
}

void TQ6CustomEntryField::SetHasLabel(bool hasLabel) {
  FHasLabel = hasLabel;
  if (!hasLabel && FOwnsLabel && FUnitLabel) {
    delete FUnitLabel.data();
    FOwnsLabel = false;
  }
  RenewLabel();
}

void TQ6CustomEntryField::SetSizingValue(double sizing) {
  if (sizing == 0 || !std::isfinite(sizing))
    throw EQ6InternalError("TQ6CustomEntryField.SetSizingValue: " + std::to_string(sizing));
  FSizingValue = sizing;
  UpdateLook();
  ShowValue();
}

double TQ6CustomEntryField::LowRange() const { return FLowIsZero ? 0.0 : FOrigRangeLo; }

void TQ6CustomEntryField::SetLowRange(double value) {
  FOrigRangeLo = value;
  FLowIsZero = false;
}

void TQ6CustomEntryField::SetHighRange(double value) {
  FOrigRangeHi = value;
  if (ShownHigh() > 1e5) SetScientific(true);
}

double TQ6CustomEntryField::ShownLow() const { return LowRange() * Factor() / FSizingValue; }
double TQ6CustomEntryField::ShownHigh() const { return FOrigRangeHi * Factor() / FSizingValue; }

int TQ6CustomEntryField::FixedDecimals() const { return Q6().Settings().NachKomma(); }

std::optional<QColor> TQ6CustomEntryField::Highlight() const {
  if (FSizingValue == 1) return std::nullopt;
  return HhvColour();
}

TQ6UnitLabel* TQ6CustomEntryField::ULabel() const { return FUnitLabel.data(); }

void TQ6CustomEntryField::SetULabel(TQ6UnitLabel* label) {
  if (FUnitLabel) throw EQ6InternalError("TQ6CustomEntryField: Label already assigned");
  FUnitLabel = label;
  FOwnsLabel = false;
  RenewLabel();
}

QString TQ6CustomEntryField::UnitText() const {
  if (!FEinheit) return {};
  QString text = ToQString(FEinheit->Name());
  if (!FExtension.isEmpty()) text += QLatin1Char(' ') + FExtension;
  return text;
}

void TQ6CustomEntryField::EnsureLabel() {
  if (FUnitLabel || !FHasLabel || !FEinheit || !parentWidget()) return;
  FUnitLabel = new TQ6UnitLabel(parentWidget());
  FOwnsLabel = true;
  FUnitLabel->setVisible(isVisibleTo(parentWidget()));
  PlaceOwnLabel();
}

void TQ6CustomEntryField::RenewLabel() {
  EnsureLabel();
  if (FUnitLabel) FUnitLabel->SetCaption(UnitText());
}

void TQ6CustomEntryField::PlaceOwnLabel() {
  if (FOwnsLabel && FUnitLabel) FUnitLabel->move(x() + width() + 4, y() + 4);
}

void TQ6CustomEntryField::UpdateEntryField() {
  RenewLabel();
  ShowValue();
}

void TQ6CustomEntryField::RefreshUnit(const TEinheit* changed) {
  if (!FEinheit) return;
  const bool ours = !changed || static_cast<const TSimpleUnit*>(changed) == FEinheit;
  if (ours || FEinheit->w() != FShownFactor || ToQString(FEinheit->Name()) != FShownUnitName) UpdateEntryField();
}

std::unique_ptr<QMenu> TQ6CustomEntryField::MakeUnitMenu() {
  if (!FEinheit || FEinheit->Count() <= 1) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  menu->setTitle(_("Ändere Einheit"));
  // A popup shows no title: the header names the command and what the entries list.
  menu->addSection(_("Ändere Einheit") + QStringLiteral(": ") + _("Neuer Wert"));
  auto* group = new QActionGroup(menu.get());
  for (int n = 1; n <= FEinheit->Count(); ++n) {
    const std::string value = FloatToEng(14, TEngStyle::Plain, FEinheit->GetNthValue(n) * FStoredVal);
    QAction* action = menu->addAction(ToQString(value + " " + FEinheit->GetNthName(n)));
    action->setCheckable(true);
    action->setChecked(n == FEinheit->No());
    action->setData(n);
    group->addAction(action);
  }
  return menu;
}

void TQ6CustomEntryField::ChooseUnitAlternative(int n) {
  if (!FEinheit) return;
  FEinheit->SetNo(n);
  UpdateEntryField();
}

TUnitMenuRunner TQ6CustomEntryField::SetUnitMenuRunner(TUnitMenuRunner runner) {
  return std::exchange(InstalledRunner(), std::move(runner));
}

void TQ6CustomEntryField::contextMenuEvent(QContextMenuEvent* event) {
  if (!FEinheit) {
    QLineEdit::contextMenuEvent(event);
    return;
  }
  event->accept();
  const std::unique_ptr<QMenu> menu = MakeUnitMenu();
  if (!menu) return;  // a single alternative leaves nothing to choose
  const TUnitMenuRunner& runner = InstalledRunner();
  QAction* chosen = runner ? runner(*menu, event->globalPos()) : menu->exec(event->globalPos());
  if (chosen) ChooseUnitAlternative(chosen->data().toInt());
}

void TQ6CustomEntryField::setVisible(bool visible) {
  TQ6NumberEdit::setVisible(visible);
  if (FUnitLabel) FUnitLabel->setVisible(visible);
}

void TQ6CustomEntryField::moveEvent(QMoveEvent* event) {
  TQ6NumberEdit::moveEvent(event);
  PlaceOwnLabel();
}

void TQ6CustomEntryField::resizeEvent(QResizeEvent* event) {
  TQ6NumberEdit::resizeEvent(event);
  PlaceOwnLabel();
}

// ---- TQ6SimpleField -----------------------------------------------------------------------

TQ6SimpleField::TQ6SimpleField(QWidget* parent) : TQ6NumberEdit(parent, TFieldFormat{false, 5, 10}) { SetValue(0); }

void TQ6SimpleField::SetValue(double value) {
  FValue = value;
  ShowNumber(value);
}

TQ6CustomEntryField* AddEntryFieldRow(QGridLayout& grid, int row, QLabel& label, const char* name, TSimpleUnit* unit,
                                      double low, double high, bool scientific, int column) {
  QWidget* parent = grid.parentWidget();
  auto* field = new TQ6CustomEntryField(parent);
  field->setObjectName(QString::fromLatin1(name));
  label.setBuddy(field);
  auto* unitLabel = new TQ6UnitLabel(parent);
  field->SetULabel(unitLabel);
  field->SetLowRange(low);
  field->SetHighRange(high);
  field->SetEinheit(unit);
  field->SetScientific(scientific);
  grid.addWidget(&label, row, column);
  grid.addWidget(field, row, column + 1);
  grid.addWidget(unitLabel, row, column + 2);
  return field;
}

}  // namespace lirvo
