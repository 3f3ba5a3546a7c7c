/// The cost dialogs of real processes: investments, fixed and variable cost
/// with their economic sectors (TDlgCostProcessBase, for extraction), and
/// besides the cost of the main input (TDlgCostProcess).
#ifndef UI_EDITORS_DIALOGS_COST_DIALOGS_H
#define UI_EDITORS_DIALOGS_COST_DIALOGS_H

#include "ui/editors/dialogs/capacity_dialog_base.h"

#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QRadioButton;
class QToolButton;

namespace lirvo {

class TEinheit;
class TProdukt;
class TQ6ResultLabel;
struct TNaceCode;

/// An OK/Cancel dialog with a third button "Übernehmen" that writes without
/// closing. Cancel closes without writing; what Apply wrote stays.
class TDlgOKCancelApply : public TDlgOKCancel {
  Q_OBJECT

 public:
  explicit TDlgOKCancelApply(QWidget* parent = nullptr);
  QPushButton* BtnApply() const { return FBtnApply; }

 signals:
  void Applied();

 private:
  QPushButton* FBtnApply;
};

/// "Kostendaten": five investment parts, the fixed yearly and the variable
/// cost, each with its economic sector. OK and "Übernehmen" write all values.
class TDlgCostProcessBase : public TDlgOKCancelApply {
  Q_OBJECT

 public:
  explicit TDlgCostProcessBase(TRealProzess& process, QWidget* parent = nullptr);
  ~TDlgCostProcessBase() override;

  void accept() override;
  void UpDateUnit(const TEinheit& unit) override;

  std::array<TQ6CustomEntryField*, 5> efInvest{};
  std::array<QComboBox*, 5> cbNACEI{};
  TQ6ResultLabel* Q6ResultLabel1;
  TQ6CustomEntryField* efFixedCost;
  QComboBox* cbNACEF;
  TQ6CustomEntryField* efVarCost;
  QComboBox* cbNACEV;

 protected:
  TRealProzess* Process() const { return FProc.Get(); }
  /// Shows the process's values.
  virtual void SetProcess();
  /// Writes every value into the process.
  virtual void GetData(TRealProzess& process);
  /// The layout below the base rows, for what descendants add.
  QGridLayout* Grid() const { return FGrid; }
  std::vector<std::unique_ptr<TEinheit>> FUnits;

 private:
  /// Writes and sends one change notice; false when the process is gone.
  bool Apply();
  void ShowInvestSum();

  TProcessHandle FProc;
  QGridLayout* FGrid;
  std::unique_ptr<TEinheit> UPower, UFixed, UVar;
};

/// The cost dialog with the cost of the main input: taken from the input
/// product, or the process's own.
class TDlgCostProcess : public TDlgCostProcessBase {
  Q_OBJECT

 public:
  explicit TDlgCostProcess(TRealProzess& process, QWidget* parent = nullptr);
  ~TDlgCostProcess() override;

  QLabel* LblInputProduct;
  QRadioButton* rbInput;
  QRadioButton* rbCustom;
  TQ6ResultLabel* rlCostInput;
  QLabel* ulCostInput;
  TQ6CustomEntryField* sfCost;
  QToolButton* sbCalc;
  TQ6ResultLabel* rlCostOutput;
  QLabel* ulCostOutput;

 protected:
  void SetProcess() override;
  void GetData(TRealProzess& process) override;

 private:
  void ShowCostControls();
  void UpdateOutputCost();
  void ChooseInputCost(bool useInput);

  bool FUseInputCost = true;
  std::unique_ptr<TEinheit> USpecInput, USpecOutput;
};

}  // namespace lirvo

#endif
