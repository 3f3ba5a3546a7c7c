/// The editor windows of mixers: the common editor with the basis switch
/// ("%" or the output unit) and the input table's commands, the editor of
/// energy, material and fuel mixers with their output choice and a table of
/// suppliers, products and transports, the editor of vehicle mixers with a
/// one-column table, and the question which transport a new vehicle mixer
/// shall mix.
#ifndef UI_EDITORS_PROCESS_MIXER_WINDOWS_H
#define UI_EDITORS_PROCESS_MIXER_WINDOWS_H

#include "processes/mixer.h"
#include "ui/editors/process/process_window.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QRadioButton;

namespace lirvo {

class TMixerInputModel;
class TQ6OneColTable;

/// The common editor of mixers. On the data page the panel `PnlData` with
/// the basis switch `rgBase` "Bezugsgröße" ("%" or the output unit; only
/// while the mixer has fewer than two inputs), below it the input table;
/// row r of the table is input r - 1, the row after the last the sum row.
class TFormCustomMixer : public TFormProcess {
  Q_OBJECT

 public:
  explicit TFormCustomMixer(TLirvoRootObject& object, QWidget* parent = nullptr);

  /// The edited mixer; nullptr once it is gone. Borrowed.
  TDispatcher* Mixer() const;
  /// The grid of the inputs.
  virtual TQ6BasicTable& GetInputTable() const = 0;

  /// The basis switch: entry 0 shares in per cent, 1 absolute amounts.
  void rgBaseClick(int index);
  /// "Neu": asks for a supplier and inserts it at the active row.
  void EditNew() override;
  /// "Löschen": deletes the input of the active row while another remains;
  /// with the focus outside the input table the comment edits take it.
  void EditDelete() override;
  /// "Löschen" on the input of the active row.
  void DeleteInput();
  /// "Nach oben": the input of the active row swaps with the one above.
  void MoveInputUp();
  /// "Justieren": in per cent, the input of the active row takes the rest to 100 %.
  void AdjustInput();
  /// "Bearbeiten": the mixer lets the user change the input of the active row.
  void EditInput();
  /// Enables the popup's items for the active row, as they apply to it.
  void UpdateMixerMenu();
  /// The table after a change of the inputs, then the dependent controls.
  void RefreshInputs();
  /// The input the active row stands for (0-based); -1 without an active row.
  int ActiveInput() const;

  QWidget* PnlData;
  QGroupBox* rgBase;
  QButtonGroup* rgBaseButtons;
  QRadioButton* rbPercent;
  QRadioButton* rbUnit;
  QAction* MnuInsert;
  QAction* MnuDelete;
  QAction* MnuUp;
  QAction* MnuAdjust;
  QAction* MnuEdit;

 protected:
  void SetSimpleData() override;
  void UpdateDataControls() override;
  void ShowUnitData() override;
  /// Binds the input table to its unit: "%" for shares, else the output unit.
  virtual void SetInputUnit() = 0;
  /// Adds the popup of `table` and puts the table below the panel; "Bearbeiten"
  /// gets `editHint`.
  void InstallInputTable(TQ6BasicTable& table, const QString& editHint);
  /// Adds `supplier` carried by `transport` as a new input at the active
  /// row (at the end from the sum row or without an active row).
  void InsertInput(TProzess& supplier, TProzess* transport);
  /// The unit of the input values: per cent for shares, else the output unit.
  const TSimpleUnit& InputUnit() const;
};

/// The editor of energy, material and fuel mixers: the output product
/// `cbOutput` (fixed for a fuel mixer), for energy mixers whether it is
/// chosen or follows the inputs (`cbOutputSelectable`), and the inputs with
/// supplier, product, amount, transport and distance.
class TFormMixer : public TFormCustomMixer {
  Q_OBJECT

 public:
  explicit TFormMixer(TLirvoRootObject& object, QWidget* parent = nullptr);

  TQ6BasicTable& GetInputTable() const override;
  TMixerInputModel& InputModel() const;
  /// Entry `index` of the output list becomes the mixer's output.
  void cbOutputChange(int index);
  /// "Erzeugnis auswählen": the output is chosen or follows the inputs.
  void cbOutputSelectableClick(bool checked);
  void EditNew() override;

  QLabel* LblOutput;
  QComboBox* cbOutput;
  QCheckBox* cbOutputSelectable;
  TQ6BasicTable* tblInputs;

 protected:
  void SetupData() override;
  void FillProductLists() override;
  void UpdateDataControls() override;
  void SetInputUnit() override;

 private:
  void ShowOutputChoice();
  TMixerOutputList FOutputs;
};

/// The editor of vehicle mixers: the vehicles with their values.
class TFormTSMixer : public TFormCustomMixer {
  Q_OBJECT

 public:
  explicit TFormTSMixer(TLirvoRootObject& object, QWidget* parent = nullptr);

  TQ6BasicTable& GetInputTable() const override;
  /// A first input asks which transport the mixer mixes (TDlgAskDispatcher);
  /// later ones follow the kind of the first.
  void EditNew() override;

  TQ6OneColTable* tblInputs;

 protected:
  void SetInputUnit() override;
};

/// "Frage": which transport a new vehicle mixer shall mix. OK is enabled
/// once an item is chosen.
class TDlgAskDispatcher : public QDialog {
  Q_OBJECT

 public:
  explicit TDlgAskDispatcher(QWidget* parent = nullptr);
  /// The chosen item: 0 passenger, 1 goods transport; -1 none.
  int Choice() const;

  QGroupBox* rgQuestion;
  QButtonGroup* rgQuestionButtons;
  QPushButton* OKBtn;
};

}  // namespace lirvo

#endif
