/// The process selection: the modal dialog "Wähle Prozess" in which a user
/// picks the supplier of an input, an auxiliary energy, a transport or a
/// demand, narrowed by the kind of supplier asked for and by criteria that
/// are remembered for the next opening.
#ifndef UI_FRAMEWORK_DIALOGS_PROCESS_SELECTION_H
#define UI_FRAMEWORK_DIALOGS_PROCESS_SELECTION_H

#include "core/guid.h"
#include "core/ui_services.h"
#include "ui/framework/controls/list_filter.h"
#include "ui/framework/controls/size_classes.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lirvo {

class TLirvoRootObject;
class TProdukt;
class TProzess;
class TQ6CustomComboBox;
class TQ6CustomEntryField;
class TSizeRangeFields;
class TQ6CustomListbox;

/// "Wähle Prozess". The processes of the project that fit the kind asked for
/// and the criteria are listed; a click on a row chooses (by mouse or keys),
/// a double click chooses and closes as OK does. Objects are held
/// by GUID and looked up when needed. Every change of a criterion refills
/// the list half a second after the first change of a series.
class TFormSelProcess : public QDialog {
  Q_OBJECT

 public:
  explicit TFormSelProcess(QWidget* parent = nullptr);

  /// Prepares the dialog for one selection: the kind, the process chosen so
  /// far (nullptr: none), whether the output product and the goods transport
  /// are asked for (with their current choices) and whether "Löschen" is
  /// offered. Loads the remembered criteria; when they would hide the
  /// preselected process, every criterion but the size is cleared.
  void Setup(TSelProcess kind, TProzess* process, bool showOutput, TProdukt* product, bool showTransport,
             TProzess* transport, bool showDelete);

  /// The dialog's test of one process: the kind, owner, project, source,
  /// search words, time reference, categories, location, standard and size.
  bool ProcessMatches(const TProzess& process) const;
  /// Lists the processes that pass, in collection order, selecting the chosen one.
  void FillProcessList();
  /// Shows the output group when a process is chosen and the product was
  /// asked for, offering the products of its output's class and category.
  /// A product chosen before that is not among them gives way to the
  /// process's own output.
  void UpdateOutputBox();
  /// Shows the transport group when it was asked for: the freight vehicles
  /// and goods-carrying vehicle mixes, none for an immaterial output.
  void UpdateTransportBox();
  /// Starts the delayed refill unless one is pending.
  void TriggerUpdate();
  bool UpdatePending() const { return FUpdating; }
  /// Runs a pending refill now (what the timer does when it fires).
  void UpdateNow();
  /// Cuts `text` at single blanks into at most five search words.
  void SetSearchWords(const std::string& text) { FSearch.SetSearchWords(text); }
  /// The non-empty search words joined by one blank.
  std::string GetSearchWords() const { return FSearch.GetSearchWords(); }
  /// Clears the search words and every criterion but the size range.
  void ResetSelection();
  /// Shows the criteria in the controls, then TriggerUpdate.
  void ShowSelection();
  /// Keeps the criteria now chosen for the next dialog.
  void RememberSelection() const;

  /// The process chosen by a click, or the one passed in; null GUID for none.
  const TGUID& SelectedProcess() const { return FSelectedProcess; }
  const TGUID& SelectedProduct() const { return FSelectedProduct; }
  /// The goods transport chosen in its combo; nullptr for "Keine". Borrowed.
  TProzess* ChosenTransport() const;
  TSelProcess Kind() const { return FSelProcess; }

  /// OK, refused (with a message, the dialog staying open) while the product
  /// asked for is missing: the chosen process delivers none of the project's
  /// products. The product box is brought up to date first (its refill may
  /// still be pending), so that the answer is the product shown.
  void accept() override;

  QLabel* lblSizeFrom = nullptr;
  QLabel* lblSizeTo = nullptr;
  /// The size range in the display unit of the kind's size class; the
  /// fields and the "bis:" label are its own.
  TSizeRangeFields* SizeRange = nullptr;
  TQ6CustomEntryField* sfSizeFrom = nullptr;
  TQ6CustomEntryField* sfSizeTo = nullptr;
  QLineEdit* edtSearch = nullptr;
  TQ6CustomComboBox* cbInputCat = nullptr;
  TQ6CustomComboBox* cbOutputCat = nullptr;
  TQ6CustomComboBox* cbTechnologyCat = nullptr;
  QComboBox* cbLocation = nullptr;
  TQ6CustomComboBox* cbSource = nullptr;
  TQ6CustomComboBox* cbOwner = nullptr;
  TQ6CustomComboBox* cbProject = nullptr;
  QLabel* lblStandards = nullptr;
  TQ6CustomComboBox* cbStandards = nullptr;
  QComboBox* cbTimeRef = nullptr;
  QPushButton* btnResetFilter = nullptr;
  QGroupBox* gbOutput = nullptr;
  TQ6CustomComboBox* cbOutput = nullptr;
  QGroupBox* gbTransport = nullptr;
  TQ6CustomComboBox* cbTransport = nullptr;
  TQ6CustomListbox* lbProcesses = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnDelete = nullptr;

 private:
  void BuildControls();
  void Connect();
  void InitSizeRange();
  void LoadLastSelection();
  void SizeEdited(bool lower, double value);
  void RowClicked();
  void CriterionChanged(TQ6CustomComboBox* combo, TGUID& field);
  /// True when the product is asked for, a process is chosen and the
  /// product box holds none.
  bool ProductMissing() const;

  TListFilter FSearch;
  TGUID FSelectedProcess;
  TGUID FSelectedProduct;
  TGUID FSelectedGoodsTransport;
  TSelProcess FSelProcess = TSelProcess::spcEnergy;
  TGUID FInputCat;
  TGUID FOutputCat;
  TGUID FTechnologyCat;
  TGUID FLocation;
  TGUID FOwner;
  TGUID FProject;
  TGUID FStandard;
  TGUID FSource;
  bool FShowOutput = false;
  bool FShowTransport = false;
  bool FUpdating = false;
  bool FShowing = false;
  double FSizeFrom = 0;
  double FSizeTo = 1E99;
  QTimer FTimerUpdate;
};

/// Asks for a process of `kind` in the dialog "Wähle Prozess". `process`
/// presets the choice; with OK it receives the process clicked last (or
/// keeps the preset when no row was clicked), with "Löschen" (offered when
/// `showDelete`) none. When `product` is given it receives the chosen output
/// product (an energy mix of gas or solid fuels always answers its own
/// output); when `transport` is given it receives the goods transport
/// chosen (nullptr for "Keine"). True for OK and "Löschen"; Cancel changes
/// nothing and answers false.
bool SelectProcess(TSelProcess kind, TProzess*& process, TProdukt** product = nullptr, bool showDelete = false,
                   TProzess** transport = nullptr);

/// The model's process choice on the dialog "Wähle Prozess": OK fills
/// `choice`; with a "Löschen" answer where none may be chosen, None.
TChoiceResult ChooseProcess(TProcessChoice& choice);

/// Forgets the criteria remembered from earlier dialogs (the program starts without).
void ForgetProcessSelection();

}  // namespace lirvo

#endif
