/*
 * Shows messages, questions, progress and reports through Qt, and lets a long operation run in the
 * GUI thread without the user disturbing it. A progress handle raises a shared busy depth for as
 * long as it lives; the first level sets the wait cursor and installs an application-wide input
 * filter, and the last one to leave undoes both. While the operation reports its progress, events
 * are pumped at intervals, so windows repaint and a click on Cancel arrives. That click sets a
 * flag which the operation has to poll. The filter lets input through to progress windows and to
 * the open modal dialog, so questions can be answered in between.
 */
#include "ui/framework/shell/qt_user_interface.h"

#include "ui/framework/reports/clipboard.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/base/ui_text.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

// Shortest pause between two pumps, counted from the end of the earlier one: after a pump ending
// at 1000, a call at 1049 returns at once and one at 1050 pumps.
constexpr std::int64_t kPumpIntervalMs = 50;

/// True for the events by which a user acts on a window.
bool IsUserInput(QEvent::Type type) {
  // Paint and timer events are not listed, so windows keep redrawing while busy. Close is listed,
  // so that a window can't be closed under the running operation.
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Drop:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

/// True when `widget` lies in a progress window or in the modal dialog that is
/// open now (a question asked in the middle of an operation).
bool MayTakeInputWhileBusy(const QWidget* widget) {
  const QWidget* modal = QApplication::activeModalWidget();
  // parentWidget() also leads from a window to its owner, so a window opened by the modal dialog
  // may take input too.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<const TFormProgress*>(w)) return true;
    if (modal && w == modal) return true;
  }
  return false;
}

QMessageBox::Icon IconOf(TMsgKind kind) {
  switch (kind) {
    case TMsgKind::Information: return QMessageBox::Information;
    case TMsgKind::Warning: return QMessageBox::Warning;
    case TMsgKind::Error: return QMessageBox::Critical;
    case TMsgKind::Confirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// One button of a box: what Qt calls it, the answer it stands for, and its caption, marked here
// with N_ and translated when the box is built.
struct TButton {
  QMessageBox::StandardButton Button;
  TMsgResult Result;
  const char* Caption;
};

// The buttons for each choice, in an order that matters: RunMessageBox makes the first one the
// default, so Enter means No for NoCancelAll. Within a set no Qt button may occur twice, because
// the answer is found again by it.
std::vector<TButton> ButtonsOf(TMsgButtons buttons) {
  const TButton ok{QMessageBox::Ok, TMsgResult::OK, N_("OK")};
  const TButton cancel{QMessageBox::Cancel, TMsgResult::Cancel, N_("Abbrechen")};
  const TButton yes{QMessageBox::Yes, TMsgResult::Yes, N_("&Ja")};
  const TButton no{QMessageBox::No, TMsgResult::No, N_("&Nein")};
  switch (buttons) {
    case TMsgButtons::OK: return {ok};
    case TMsgButtons::OKCancel: return {ok, cancel};
    case TMsgButtons::YesNo: return {yes, no};
    case TMsgButtons::YesNoCancel: return {yes, no, cancel};
    case TMsgButtons::OKIgnore: return {ok, {QMessageBox::Ignore, TMsgResult::Ignore, N_("&Ignorieren")}};
    case TMsgButtons::OKAbortAll:
      return {ok,
              {QMessageBox::Abort, TMsgResult::Abort, N_("Abbruch")},
              {QMessageBox::YesToAll, TMsgResult::All, N_("&Alle")}};
    case TMsgButtons::NoCancelAll: return {no, cancel, {QMessageBox::YesToAll, TMsgResult::All, N_("&Alle")}};
    case TMsgButtons::YesNoAll: return {yes, no, {QMessageBox::YesToAll, TMsgResult::All, N_("&Alle")}};
  }
  // Reached by a value outside the enumeration; the list must never be empty, as the caller uses
  // its front().
  return {ok};
}

/// A message box over the active window; the arrow cursor shows over it even
/// while the program is busy.
TMsgResult RunMessageBox(const std::string& text, TMsgKind kind, TMsgButtons buttons) {
  QMessageBox box(IconOf(kind), QStringLiteral("LIRVO"), ToQString(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  const std::vector<TButton> choices = ButtonsOf(buttons);
  const TMsgResult safe = SafeAnswer(buttons);
  for (const TButton& choice : choices) {
    QPushButton* button = box.addButton(choice.Button);
    button->setText(_(choice.Caption));
    // Escape and the box's close button then give the safe answer.
    if (choice.Result == safe) box.setEscapeButton(button);
  }
  box.setDefaultButton(choices.front().Button);
  // Override cursors form a stack: the arrow lies over a wait cursor until the restore below
  // brings that one back.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  box.exec();
  QApplication::restoreOverrideCursor();
  const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
  for (const TButton& choice : choices)
    if (choice.Button == chosen) return choice.Result;
  // No listed button was clicked, so the safe answer stands in.
  return safe;
}

}  // namespace

/// Holds back the user's input while the program is busy, except for the
/// Cancel buttons of progress windows and questions asked meanwhile.
class TBusyInputFilter : public QObject {
 public:
  // Returning true swallows the event before its receiver sees it; it is dropped, not kept for
  // later.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsUserInput(event->type())) return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget) return false;  // windows of the platform see the event again on their widget
    return !MayTakeInputWhileBusy(widget);
  }
};

// ---- The progress window -------------------------------------------------------------

TFormProgress::TFormProgress(const QString& caption, int steps, bool cancellable, QWidget* parent)
    : QDialog(parent), FMessage(new QLabel(this)), FSteps(new QProgressBar(this)), FItems(new QProgressBar(this)),
      FCounter(new QLabel(this)) {
  setObjectName(QStringLiteral("FormProgress"));
  FSteps->setObjectName(QStringLiteral("ProgressBar1"));
  FItems->setObjectName(QStringLiteral("ProgressBar2"));
  FMessage->setObjectName(QStringLiteral("LblMessage"));
  FMessage->setTextFormat(Qt::PlainText);
  FCounter->setObjectName(QStringLiteral("LblItem"));
  FCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Room for counts up to a million, so that growing numbers don't move the bar.
  FCounter->setMinimumWidth(FCounter->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  setWindowTitle(caption);
  setWindowModality(Qt::ApplicationModal);
  // Qt shows a range of 0 to 0 as an endless busy bar, so without steps the range is 0 to 1.
  FSteps->setRange(0, steps > 0 ? steps : 1);
  FSteps->setValue(0);
  FItems->setRange(0, 1);
  FItems->setValue(0);
  FItems->setTextVisible(false);
  FMessage->setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FMessage);
  layout->addWidget(FSteps);
  auto* itemRow = new QHBoxLayout;
  itemRow->addWidget(FItems, 1);
  itemRow->addWidget(FCounter);
  layout->addLayout(itemRow);
  if (cancellable) {
    FCancel = new QPushButton(_("Abbrechen"), this);
    FCancel->setObjectName(QStringLiteral("BtnCancel"));
    // The click stops nothing by itself; the window stays until its owner destroys it.
    connect(FCancel, &QPushButton::clicked, this, [this] { FCancelled = true; });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);
  }
}

// A new message begins a new step: the item bar and its label are cleared, while the maximum and
// FCount stay.
void TFormProgress::SetMessage(const QString& text, bool advance) {
  FMessage->setText(text);
  if (advance) IncPosition();
  SetItem(0);
}

void TFormProgress::SetMaxCounter(int n) {
  FItems->setRange(0, n > 0 ? n : 1);
  ResetCounter();
}

// Shows `i` without touching FCount: after three IncCounter calls and SetItem(8), the next
// IncCounter shows 4. With a maximum of 10, SetItem(12) fills the bar and the label reads 12; 0
// leaves the label blank.
void TFormProgress::SetItem(int i) {
  // A count beyond the maximum keeps the bar full; the label still counts on.
  FItems->setValue(std::clamp(i, 0, FItems->maximum()));
  FCounter->setText(i != 0 ? QString::number(i) : QString());
}

void TFormProgress::IncCounter() { SetItem(++FCount); }

void TFormProgress::ResetCounter() {
  FCount = 0;
  SetItem(0);
}

void TFormProgress::IncPosition() { FSteps->setValue(std::min(FSteps->value() + 1, FSteps->maximum())); }

void TFormProgress::ResetPosition() { FSteps->setValue(0); }

// Escape and the title bar's close button end up here. QDialog::reject is deliberately not called,
// so the window stays open: a cancellable one notes the wish, any other ignores it.
void TFormProgress::reject() {
  if (FCancel) FCancelled = true;
}

/// IProgress over a progress window; the window closes with it.
class TQtProgress : public IProgress {
 public:
  // Busy comes first, so input is already held back when the window appears; the pump then gives
  // it a chance to be painted.
  TQtProgress(TQtUserInterface& ui, const std::string& caption, int steps, bool cancellable)
      : FUI(ui), FForm(std::make_unique<TFormProgress>(ToQString(caption), steps, cancellable)) {
    FUI.EnterBusy();
    FForm->show();
    FUI.ProcessMessages();
  }
  ~TQtProgress() override {
    // The window goes while input is still held back; left to the member's own destruction, it
    // would outlive the busy level.
    FForm.reset();
    FUI.LeaveBusy();
  }
  TQtProgress(const TQtProgress&) = delete;
  TQtProgress& operator=(const TQtProgress&) = delete;

  void SetMessage(const std::string& text, bool advance) override {
    FForm->SetMessage(ToQString(text), advance);
    FUI.ProcessMessages();
  }
  void SetMaxCounter(int n) override {
    FForm->SetMaxCounter(n);
  }
  void SetItem(int i) override {
    FForm->SetItem(i);
    FUI.ProcessMessages();
  }
  void IncCounter() override {
    FForm->IncCounter();
    FUI.ProcessMessages();
  }
  void IncPosition() override {
    FForm->IncPosition();
    FUI.ProcessMessages();
  }
  void ResetPosition() override {
    FForm->ResetPosition();
  }
  bool Cancelled() const override { return FForm->Cancelled(); }

 private:
  // Used again in the destructor, so the user interface must outlive the handle.
  TQtUserInterface& FUI;
  std::unique_ptr<TFormProgress> FForm;
};

// ---- The user interface --------------------------------------------------------------

TQtUserInterface::TQtUserInterface()
    : FPumpClock(&SteadyMilliseconds), FInputFilter(std::make_unique<TBusyInputFilter>()) {}

// Gives back levels still open, so that no wait cursor remains on the application.
TQtUserInterface::~TQtUserInterface() {
  while (FBusyDepth > 0) LeaveBusy();
}

void TQtUserInterface::ShowMessage(const std::string& text, TMsgKind kind) {
  RunMessageBox(text, kind, TMsgButtons::OK);
}

TMsgResult TQtUserInterface::Ask(const std::string& text, TMsgButtons buttons, TMsgKind kind) {
  return RunMessageBox(text, kind, buttons);
}

std::unique_ptr<IProgress> TQtUserInterface::CreateProgressWindow(const std::string& caption, int steps,
                                                                  bool cancellable) {
  // The caller owns the handle, and destroying it closes the window and ends its busy level.
  return std::make_unique<TQtProgress>(*this, caption, steps, cancellable);
}

void TQtUserInterface::ProcessMessages() {
  const std::int64_t now = FPumpClock();
  // The first call has no earlier pump and goes through.
  if (FLastPump && now - *FLastPump < kPumpIntervalMs) return;
  QCoreApplication::processEvents();
  // The clock is read again because handlers take time: a pump running from 1000 to 1080 allows
  // the next at 1130, leaving the operation its 50 ms in between.
  FLastPump = FPumpClock();
}

void TQtUserInterface::SetPumpClock(TMillisecondClock clock) {
  FPumpClock = clock ? std::move(clock) : TMillisecondClock(&SteadyMilliseconds);
  // Times of two clocks can't be compared, so the next call pumps whatever the new clock says.
  FLastPump.reset();
}

// Calls nest and share their depth with the progress windows, so each true needs exactly one
// false. A surplus false at depth 0 does nothing.
void TQtUserInterface::SetBusy(bool busy) {
  if (busy)
    EnterBusy();
  else if (FBusyDepth > 0)
    LeaveBusy();
}

bool TQtUserInterface::IsBusy() const { return FBusyDepth > 0; }

void TQtUserInterface::EnterBusy() {
  // Only the step from 0 to 1 goes on; a second cursor or filter would need its own removal.
  if (FBusyDepth++ > 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(FInputFilter.get());
}

void TQtUserInterface::LeaveBusy() {
  // Needs a depth above 0, which the callers ensure. From depth 2 it just counts down to 1; from 1
  // it frees input and cursor.
  if (--FBusyDepth > 0) return;
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(FInputFilter.get());
  QApplication::restoreOverrideCursor();
}

void TQtUserInterface::SetClipboardHtml(const std::string& html, const std::string& plain) {
  PutHtmlOnClipboard(html, plain);
}

void TQtUserInterface::ShowHtmlReport(const std::string& title, const std::string& html) {
  // The document brings its own headline; the title goes to the caption only.
  TFormHtmlViewer* window = ShowResultWindow({}, THtmlStyle::hstNone);
  // Without a title the caption set by ShowResultWindow stays.
  if (!title.empty()) window->setWindowTitle(ReportCaption(ToQString(title)));
  window->Writer().WriteMarkup(html);
  window->MakeWindow();
}

// Empty when the clipboard holds no text; otherwise UTF-8.
std::string TQtUserInterface::ClipboardText() const { return QGuiApplication::clipboard()->text().toStdString(); }

bool TQtUserInterface::PutClipboardBlocks(const TClipboardBlocks& blocks, bool clearFirst) {
  return PutBlocksOnClipboard(blocks, clearFirst);
}

std::optional<std::string> TQtUserInterface::ClipboardBlock(const std::string& name) const {
  return OwnClipboardBlock(name);
}

void TQtUserInterface::ClearClipboardIfHolding(const std::vector<std::string>& names) {
  ClearClipboardHolding(names);
}

}  // namespace lirvo
