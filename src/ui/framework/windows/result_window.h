/// The base of the windows that show results of the balance: a window that is
/// opened again fills itself afresh, or shows that what it shows is no longer
/// current.
#ifndef UI_FRAMEWORK_WINDOWS_RESULT_WINDOW_H
#define UI_FRAMEWORK_WINDOWS_RESULT_WINDOW_H

#include "ui/framework/windows/child_window.h"

#include <QString>

class QPushButton;

namespace lirvo {

/// The caption of a window that shows results of `scenario`: `title`, then
/// " – Szenario '…'" naming it; `title` alone without a scenario.
QString CaptionWithScenario(const QString& title, const TLirvoRootObject* scenario);

/// A result window. Its opener calls Refresh when the window exists already
/// (another scenario was chosen or the balance ran again): the window then
/// shows the current scenario. Otherwise it stays with its own scenario,
/// whatever becomes current later; a drop of the calculation state below
/// what the window needs marks it out of date.
/// The caption is the window's title and the scenario its results belong to
/// ("… – Szenario '…'"); out of date shows in the caption ("… – nicht
/// aktuell") and in a bar above the window's contents whose "Berechnen"
/// computes the results of the window's own scenario and fills the window
/// again (Recalculate).
class TResultWindow : public TQ6Window {
  Q_OBJECT

 public:
  using TQ6Window::TQ6Window;

  /// Fills the window for the current scenario and results; when it cannot,
  /// the window marks itself out of date. Answers whether it is current.
  bool Refresh();
  /// The out-of-date bar's "Berechnen": computes the results of the window's
  /// own scenario and fills the window from them; when it cannot, the window
  /// stays out of date. Answers whether it is current.
  bool Recalculate();
  bool IsOutOfDate() const { return FOutOfDate; }
  /// Shows (or clears) the out-of-date mark.
  void MarkOutOfDate(bool outOfDate);
  /// Marks the window out of date when the state fell below NeededCalcState.
  void CalcStateChanged(TCalcState state) override;
  /// A renamed scenario of the window is named anew in the caption.
  void UpdateObj(const TLirvoRootObject& object) override;
  /// The bar shown while out of date, with its compute button; nullptr until
  /// the window was first out of date.
  QWidget* OutOfDateBar() const { return FOutOfDateBar; }
  QPushButton* ComputeButton() const { return FComputeButton; }

 protected:
  /// Refills the window from the results now current; false when it cannot
  /// (the base cannot).
  virtual bool RefreshForCurrentScenario();
  /// Brings the results of the window's own scenario up to date and refills
  /// the window from them; false when it cannot. The base knows no scenario
  /// of its own and refills for the current one.
  virtual bool RefreshForOwnScenario();
  /// The calculation state the shown values stem from (results computed in the base).
  virtual TCalcState NeededCalcState() const;
  /// The scenario the window's results belong to: the current one in the
  /// base (without asking for a first one); nullptr for none. Borrowed.
  virtual const TLirvoRootObject* ShownScenario() const;
  /// Sets the title the caption starts with, and renews the caption.
  void SetTitle(const QString& title);
  /// The caption from the title, the scenario and the out-of-date mark; a
  /// caption the window set itself since becomes the title.
  void RenewCaption();

 private:
  void ComposeCaption();
  void ShowOutOfDateBar(bool show);
  /// Marks the window after a refill that answered `current`, and names its scenario anew.
  bool Refilled(bool current);

  bool FOutOfDate = false;
  QString FTitle;
  QString FComposed;  ///< the caption as last composed here
  QWidget* FOutOfDateBar = nullptr;
  QPushButton* FComputeButton = nullptr;
};

}  // namespace lirvo

#endif
