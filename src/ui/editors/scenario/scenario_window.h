/// The editor windows of scenarios: the base that lists a scenario's options
/// and keeps one of them current, and the window of the generic scenario,
/// whose options each hold six lists of demands on supplying processes.
#ifndef UI_EDITORS_SCENARIO_SCENARIO_WINDOW_H
#define UI_EDITORS_SCENARIO_SCENARIO_WINDOW_H

#include "project/generic_scenario.h"
#include "ui/framework/windows/object_editor.h"

#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMimeData;
class QToolButton;

namespace lirvo {

class TDemandGridModel;
class TQ6BasicTable;
class TQ6OneColTable;
class TScenario;
class TScenarioOptionsModel;
class TScenarioOption;

/// The editor of a scenario, never shown by itself: the page "Optionen" with
/// the table of the options and their commands, and on the page "Daten" the
/// choice of the current option, whose data the descendants edit there.
/// The scenario and its options are looked up through the window's object
/// on every use; the window holds none of them.
class TFormScenarioBasic : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormScenarioBasic(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormScenarioBasic() override;

  /// The edited scenario; nullptr once it is gone. Borrowed.
  TScenario* Scenario() const;
  /// The number of the current option (1..20).
  int ActOpt() const { return FActOptNo; }
  /// The current option; nullptr when ActOpt exceeds the option count. Borrowed.
  TScenarioOption* ActOption() const;
  /// Makes option `n` current: the label names it and the previous and next
  /// buttons allow only steps inside 1..option count.
  virtual void SetActOpt(int n);
  /// Gives the options table a row per option and repaints it.
  virtual void UpdateOptionTable();

  // The option commands; the options table's active row is where they act.
  /// Asks the names of a new option and inserts it at the active row; a
  /// scenario that holds the most options refuses with a message.
  void NewOption();
  /// Deletes the option of the active row (never the only one).
  void DeleteOption();
  /// Swaps the option of the active row with the one above.
  void MoveOptionUp();
  /// Renames the current option through the rename dialog.
  void RenameOption();
  void PreviousOption();
  void NextOption();
  /// Puts the option of the active row on the clipboard, for scenarios of
  /// this scenario's class only.
  void CopyOption();
  /// Copies the option of the active row, then deletes it (never the only one).
  void CutOption();
  /// Inserts the option on the clipboard, under an identity of its own, at
  /// the active row; refused when the scenario is full or the clipboard holds
  /// no option of its kind.
  void PasteOption();
  /// Whether PasteOption would insert an option.
  bool CanPasteOption() const;

  QWidget* TabSheetOptions;
  QWidget* PanelOptions;
  TQ6BasicTable* tblOptions;
  QWidget* PanelData;
  QToolButton* BtnPrevOption;
  QToolButton* BtnNextOption;
  QLabel* LabelActOption;
  QAction* MnuNew;
  QAction* MnuPaste;
  QAction* MnuCut;
  QAction* MnuDelete;
  QAction* MnuCopy;
  QAction* MnuUp;
  QAction* MnuRename;

 protected:
  void SetupData() override;
  /// The model of the options table.
  TScenarioOptionsModel& OptionsModel() const;
  /// Shows `model` in the options table from now on.
  void ChooseOptionsModel(std::unique_ptr<TScenarioOptionsModel> model);
  /// The options table's active row when it names an option; else ActOpt.
  int ActiveOptionRow() const;
  /// Puts the options table's current cell on row `row`, quietly.
  void SelectOptionRow(int row);
  /// Enables the option commands for the scenario and row as they are now.
  void UpdateOptionCommands();
  /// After `object` changed in another window: when it is this window's
  /// scenario or one of its options, the chosen option stays within the
  /// options there are now.
  void KeepActOptInRange(const TLirvoRootObject& object);

 private:
  /// Makes the option of the options table's current row the current one.
  void WatchOptionSelection();

  int FActOptNo = 1;
};

/// The editor of a generic scenario: the options table shows each option's
/// demand sums; the page "Daten" shows the six demand lists of the current
/// option, whose amounts the user types. Every change goes through the
/// option's setters, which mark the scenarios modified and the results out
/// of date.
class TFormScenarioLirvo : public TFormScenarioBasic {
  Q_OBJECT

 public:
  /// The demand pages in the order of the notebook.
  static constexpr int kDemandPages = 6;

  explicit TFormScenarioLirvo(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormScenarioLirvo() override;

  /// The edited scenario as a generic scenario; nullptr once it is gone. Borrowed.
  TLirvoScenario* LirvoScenario() const;
  /// The current option as a generic option; nullptr when none. Borrowed.
  TLirvoScenarioOption* ActLirvoOption() const;

  void SetActOpt(int n) override;
  void UpdateOptionTable() override;
  void UpdateObj(const TLirvoRootObject& object) override;

  /// The demand table of `group`.
  TQ6OneColTable& DemandTable(TLirvoDemand group) const;
  /// The model of that table.
  TDemandGridModel& DemandModel(TLirvoDemand group) const;
  /// The notebook page that shows `group` (0..5).
  static int PageOf(TLirvoDemand group);
  /// Whether passenger and goods demands are entered as transport performance.
  bool SpecificInput() const { return FSpecInput; }
  /// Switches between transport performance and vehicle-kilometres.
  void SetSpecificInput(bool specific);
  /// Deletes the entry of the active row of `group`'s table (nothing on the sum row).
  void DeleteDemand(TLirvoDemand group);
  /// "Neu": a process chosen in the process choice for `group` gets a demand
  /// of 0 before the entry of the active row (appended from the sum row).
  void NewDemand(TLirvoDemand group);
  /// "Bearbeiten": the entry of the active row gets the process chosen in the
  /// process choice, preset with its supplier; its amount stays.
  void EditDemand(TLirvoDemand group);
  /// On the data page: whether the clipboard holds a process of the project
  /// that fits the demand list whose menu was opened last.
  bool GetCanPaste() const override;
  /// On the data page: a demand of 0 on the copied process, as "Neu" inserts
  /// one; elsewhere the option or comment paste.
  void EditPaste() override;
  /// The process of the project that a drag carries; nullptr for anything
  /// else. Borrowed.
  static TLirvoObject* DraggedProcess(const QMimeData* data);
  /// A process dropped on the page: a demand of 0 on it goes into the list
  /// that fits it, at the active row of that list's table, and the page of
  /// that list comes to the front. A process that fits no list is refused
  /// with a message. Answers whether it was taken.
  bool DropProcess(TLirvoObject& process);

  /// The value shown for entry `i` of `group` in the base unit of its
  /// column (TDemandGridModel::ShownDemand).
  double ShownDemand(TLirvoDemand group, int i) const;
  /// Takes `shown` (as ShownDemand gives it) for entry `i` of `group` and
  /// shows the new sums.
  void EnterDemand(TLirvoDemand group, int i, double shown);

  QCheckBox* cbSpecific;
  QTabWidget* OvcNotebook1;
  TQ6OneColTable* TblEnergy;
  TQ6OneColTable* TblMaterial;
  TQ6OneColTable* TblPerson;
  TQ6OneColTable* TblGoods;
  TQ6OneColTable* TblResiduals;
  TQ6OneColTable* tblMoney;

 protected:
  void SetupData() override;
  void SetSimpleData() override;
  void SetUnitData() override;
  void AfterSetup() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetupOptionColumns();
  void BuildDemandPages();
  void UpdateSpecificVisibility();
  void RedrawDemandTables();
  void InsertDemandAtActiveRow(TLirvoDemand group, TLirvoObject& process);
  bool DataPageShown() const;
  /// The project's process that the clipboard holds a copy of; nullptr when none. Borrowed.
  TLirvoObject* ClipboardProcess() const;
  /// The demand list whose table menu was opened last.
  TLirvoDemand FActDemand = TLirvoDemand::gdEnergy;

  std::array<TQ6OneColTable*, kDemandGroupCount> FTables{};
  bool FSpecInput = true;
};

}  // namespace lirvo

#endif
