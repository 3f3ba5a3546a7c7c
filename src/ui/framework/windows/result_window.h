/// The base of the windows that show results of the balance: a window that is
/// opened again fills itself afresh, or shows that what it shows is no longer
/// current.
#ifndef UI_FRAMEWORK_WINDOWS_RESULT_WINDOW_H
#define UI_FRAMEWORK_WINDOWS_RESULT_WINDOW_H

#include "ui/framework/windows/child_window.h"

#include <QString>

namespace lirvo {

/// A result window. Its opener calls Refresh when the window exists already
/// (another scenario was chosen or the balance ran again); a drop of the
/// calculation state below what the window needs marks it out of date.
/// Out of date shows in the caption ("… – nicht aktuell").
class TResultWindow : public TQ6Window {
  Q_OBJECT

 public:
  using TQ6Window::TQ6Window;

  /// Fills the window for the current scenario and results; when it cannot,
  /// the window marks itself out of date. Answers whether it is current.
  bool Refresh();
  bool IsOutOfDate() const { return FOutOfDate; }
  /// Shows (or clears) the out-of-date mark.
  void MarkOutOfDate(bool outOfDate);
  /// Marks the window out of date when the state fell below NeededCalcState.
  void CalcStateChanged(TCalcState state) override;

 protected:
  /// Refills the window from the results now current; false when it cannot
  /// (the base cannot).
  virtual bool RefreshForCurrentScenario();
  /// The calculation state the shown values stem from (results computed in the base).
  virtual TCalcState NeededCalcState() const;

 private:
  bool FOutOfDate = false;
  QString FMark;  ///< the mark as it was added (the language may change)
};

}  // namespace lirvo

#endif
