/// The editor window of an emission standard (its regulations, each with its
/// power range, categories and rules) and the dialog that edits one rule.
#ifndef UI_EDITORS_REFDATA_STANDARD_WINDOW_H
#define UI_EDITORS_REFDATA_STANDARD_WINDOW_H

#include "ui/framework/windows/object_editor.h"

#include <QDialog>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QListView;
class QMenu;
class QPushButton;
class QTableView;

namespace lirvo {

class TQ6CustomComboBox;
class TQ6CustomEntryField;
class TRegulation;
class TRegulationListModel;
class TRule;
class TRuleTableModel;
class TStandard;

/// The rule dialog: kind, emission, limit and, by kind, the reference oxygen
/// content or the basis of the limit. Every change goes into the rule at
/// once; the only button is OK. The rule is found again by the standard's
/// GUID and its place in the standard on every change.
class TDlgRule : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgRule(QWidget* parent = nullptr);

  /// Edits rule `rule` of regulation `regulation` of `standard`.
  void SetRuleData(TStandard& standard, int regulation, int rule);
  /// The rule edited; nullptr once it is gone. Borrowed.
  TRule* Rule() const;

  QButtonGroup* rgKind;
  QComboBox* cbEmission;
  TQ6CustomEntryField* efValue;
  QLabel* lblAt;
  TQ6CustomEntryField* efVolO2;
  QGroupBox* rgBase;
  QButtonGroup* rgBaseItems;
  QPushButton* BtnOK;

 private:
  void UpdateKindControls();
  void KindClicked(int index);
  void EmissionChanged(int index);
  void BaseClicked(int index);

  std::unique_ptr<TObjectHandle> FStandard;
  int FRegulation = -1;
  int FRule = -1;
  bool FUpdating = false;
};

/// The editor of an emission standard. A standard without regulations stays
/// usable: the regulation-dependent controls are disabled and empty, and
/// "Neu" adds a regulation.
class TFormStandard : public TFormLirvoObject {
  Q_OBJECT

 public:
  explicit TFormStandard(TLirvoRootObject& object, QWidget* parent = nullptr);
  ~TFormStandard() override;

  /// The standard; nullptr once it is gone. Borrowed.
  TStandard* Standard() const;
  /// The selected regulation; nullptr when there is none. Borrowed.
  TRegulation* ActReg() const;
  int ActRegIndex() const { return FActReg; }
  int ActRuleIndex() const { return FActRule; }

  /// Refills the regulations, selects regulation `n` and shows it.
  void ShowRegulations(int n);
  /// Shows the selected regulation: power range, categories, rules (rule 0).
  void ShowRegulation();
  /// Refills the rules of the selected regulation and selects rule `n`.
  void ShowRules(int n);

  /// Selects regulation `n` as a click on its line does.
  void SelectRegulation(int n);
  /// Selects rule `n` as a click on its line does.
  void SelectRule(int n);

  // The commands of the two popup menus.
  void NewRegulation();
  void DeleteRegulation();
  void RenameRegulation();
  /// "Edititeren": the rule dialog on the selected rule; nothing when the
  /// regulation has no rule there.
  void EditRule();
  void NewRule();
  void DeleteRule();

  TRegulationListModel& RegulationModel() const { return *FRegulationModel; }
  TRuleTableModel& RuleModel() const { return *FRuleModel; }

  QListView* lbRegulation;
  QMenu* MnuRegulation;
  QGroupBox* gbRules;
  QTableView* lbRules;
  QMenu* MnuRules;
  QGroupBox* gbCategory;
  TQ6CustomComboBox* cbCatFuel;
  TQ6CustomComboBox* cbCatTechnology;
  QGroupBox* gbPower;
  TQ6CustomEntryField* efPowerFrom;
  TQ6CustomEntryField* efPowerTo;

 protected:
  void SetupData() override;
  void UpdateDataControls() override;

 private:
  QWidget* BuildRegulationPage();
  void CategoryChanged(bool fuel);
  void PowerExit(bool from);

  std::unique_ptr<TRegulationListModel> FRegulationModel;
  std::unique_ptr<TRuleTableModel> FRuleModel;
  int FActReg = 0;
  int FActRule = 0;
};

}  // namespace lirvo

#endif
