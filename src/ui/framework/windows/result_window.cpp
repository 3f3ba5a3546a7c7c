#include "ui/framework/windows/result_window.h"

#include "core/context.h"
#include "ui/framework/shell/ui_text.h"

namespace lirvo {

namespace {

QString OutOfDateSuffix() { return QStringLiteral(" – ") + _("nicht aktuell"); }

}  // namespace

bool TResultWindow::Refresh() {
  const bool current = RefreshForCurrentScenario();
  MarkOutOfDate(!current);
  return current;
}

void TResultWindow::MarkOutOfDate(bool outOfDate) {
  if (outOfDate == FOutOfDate) return;
  FOutOfDate = outOfDate;
  // Only the mark comes and goes: a caption the window set meanwhile stays.
  QString caption = windowTitle();
  if (outOfDate) {
    FMark = OutOfDateSuffix();
    setWindowTitle(caption + FMark);
  } else {
    if (caption.endsWith(FMark)) caption.chop(FMark.size());
    setWindowTitle(caption);
  }
}

void TResultWindow::CalcStateChanged(TCalcState state) {
  if (static_cast<int>(state) < static_cast<int>(NeededCalcState())) MarkOutOfDate(true);
}

bool TResultWindow::RefreshForCurrentScenario() { return false; }

TCalcState TResultWindow::NeededCalcState() const { return TCalcState::ResultsComputed; }

}  // namespace lirvo
