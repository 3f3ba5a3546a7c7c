/// The scenario list: the hub of scenario work. It lists the project's
/// scenarios (choosing one makes it the scenario the balance computes), opens
/// the result tables after bringing the balance up to date, and holds the
/// selection boxes of the analyses.
#ifndef UI_VIEWS_LISTS_SCENARIO_LIST_H
#define UI_VIEWS_LISTS_SCENARIO_LIST_H

#include "ui/framework/windows/window_manager.h"
#include "ui/views/lists/list_window.h"

#include <array>
#include <filesystem>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lirvo {

class TResultComboBinding;
class TScenario;

/// The scenario list window. Besides the list's own pages it has the result
/// buttons ("Ergebnisse") and four analysis pages; each page binds the two
/// result evaluators to its selection boxes while it is shown.
class TFormScenarioList : public TFormList {
  Q_OBJECT

 public:
  /// The pages beyond the list's three, by index.
  enum TPage : int {
    kPageInfo = 0,
    kPageComment = 1,
    kPageFilter = 2,
    kPageResults = 3,
    kPageGraph = 4,
    kPageComparison = 5,
    kPageContribution = 6,
    kPageTradeOff = 7,
  };
  /// The number of result buttons on the page "Ergebnisse".
  static constexpr int kResultButtons = 10;

  explicit TFormScenarioList(QWidget* parent = nullptr);
  ~TFormScenarioList() override;

  /// Turns to `page` and binds the boxes of the page.
  void ShowPage(int page) override;
  /// Binds the result evaluators to the boxes of the page shown now and
  /// fills its option boxes from the active scenario.
  void UpdatePageControls();
  /// The road of a result button: a window that does not exist yet says so;
  /// otherwise the balance is brought up to date and, only when that
  /// succeeded, the window of `kind` opens (or refreshes).
  void ShowResult(TWindowKind kind);
  /// The active scenario; nullptr when none. Borrowed.
  TScenario* ActScenario() const;

  TResultComboBinding& Binding(int ge) const { return *FBindings.at(static_cast<std::size_t>(ge - 1)); }
  /// The result button that opens the window of `kind`; nullptr when none.
  QPushButton* ResultButton(TWindowKind kind) const;
  /// The buttons of the page shown now (the whole window on a page without
  /// any): the windows they open leave them free.
  QRect OpenerControls() const override;

  QComboBox* cbReference = nullptr;
  QComboBox* cbTableLocation;
  QComboBox* cbTableNace;
  QComboBox *cbGrafik1, *cbGrafik2, *cbGrafikLocation, *cbGrafikNace;
  QLineEdit* edTitle;
  QComboBox *cbCp1, *cbCp2, *cbCompareLocation, *cbCompareNace, *cbOption1, *cbOption2;
  QComboBox* cbOptionComp;
  QComboBox *cbCt1, *cbCt2, *cbContributionLocation1, *cbContributionNace1;
  QComboBox *cbCt5, *cbCt6, *cbContributionLocation2, *cbContributionNace2;
  QComboBox* cbTO9;
  QComboBox *cbTO1, *cbTO2, *cbTradeOffLocation1, *cbTradeOffNace1;
  QComboBox *cbTO5, *cbTO6, *cbTradeOffLocation2, *cbTradeOffNace2;

 protected:
  /// The workbook commands, after "HTML schreiben".
  void AddTrailingPopupItems(QMenu& menu) override { AddWorkbookItems(menu); }
  /// Every scenario has a workbook.
  bool CanExportActObject() const override;
  /// The scenario's own workbook, written whole.
  bool WriteActObjectWorkbook(TLirvoObject& object, const std::filesystem::path& file) override;
  void AddFilterControls(QFormLayout& form) override;
  void ShowFilter() override;
  /// A letter typed into a location box selects the next location that begins with it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildResultsPage();
  QWidget* BuildGraphPage();
  QWidget* BuildComparisonPage();
  QWidget* BuildContributionPage();
  QWidget* BuildTradeOffPage();
  /// A list click: choosing a scenario, even the one chosen already, makes
  /// the results of the current scenario out of date; results computed for
  /// a scenario stay that scenario's.
  void ScenarioChosen();
  /// An option box of an analysis changed: the compared option `tag` (1..2)
  /// of the active scenario becomes the chosen one.
  void OptionChosen(int tag, int index);
  void ConnectOptionCombo(QComboBox& combo, int tag);
  /// The location boxes of every page.
  std::vector<QComboBox*> LocationCombos() const;

  std::array<TResultComboBinding*, 2> FBindings{};
  std::array<QPushButton*, kResultButtons> FResultButtons{};
  bool FFillingOptions = false;
};

}  // namespace lirvo

#endif
