/// The process browser: the list window over the processes, with the
/// process filter, a page for the chain of the active process and a page for
/// its single-process calculation.
#ifndef UI_VIEWS_PROCESS_BROWSER_H
#define UI_VIEWS_PROCESS_BROWSER_H

#include "ui/views/list_window.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace lirvo {

class TChainView;

/// The process list. The chain page shows the chain of the active process;
/// a click on one of its objects shows that object.
class TFormProcessList : public TFormReviewedList {
  Q_OBJECT

 public:
  explicit TFormProcessList(QWidget* parent = nullptr);

  /// "Berechnen": the single-process calculation of the active process into
  /// the results page. It replaces the computed values of products and
  /// processes, so afterwards the balance's results count as out of date.
  void CalculateActProcess();
  /// "Vergleich der Prozesse": a new generic scenario with one option per
  /// shown process, the first 20 rows in list order, each demanding one
  /// display unit of the process's output; added to the scenario collection
  /// and made active there. Answers it (borrowed); nullptr without a
  /// scenario collection.
  TLirvoObject* CreateComparisonScenario();
  /// "Alle löschen": after a confirmation, deletes the shown processes the
  /// user may edit, unless a process the list does not show or a scenario
  /// uses one of them (then the first such user is named and nothing goes).
  /// Refused for an unfiltered list. Answers the number deleted.
  int DeleteAllShown();
  /// "Duplikat mit geänderter Gutschrift": a duplicate of the active
  /// conversion that delivers its one co-product as main product (the same
  /// plant, SwapCredit), named through the dialog, the user's own, added and
  /// selected. A conversion without exactly one usable credit is refused by
  /// message. Answers the duplicate (borrowed); nullptr when none was made.
  TLirvoObject* DuplicateWithSwappedCredit();
  /// The size class of the current type choice.
  int TypeFilterSizeClass() const;
  /// The chain graphic of the active process. Owned by the window.
  TChainView* ChainPage() const { return FChainPage; }

  QComboBox* cbProcType = nullptr;
  QLineEdit* sfPowerFrom = nullptr;
  QLineEdit* sfPowerTo = nullptr;
  QComboBox* cbInputCat = nullptr;
  QComboBox* cbOutputCat = nullptr;
  QComboBox* cbTechnologyCat = nullptr;
  /// "Alle", then the location, NACE and SNAP trees; the NACE entries 0 and
  /// 1 both stand for every code.
  QComboBox* cbLocation = nullptr;
  QComboBox* cbNace = nullptr;
  QComboBox* cbSnap = nullptr;
  QComboBox* cbStandards = nullptr;
  QComboBox* cbTecStatus = nullptr;
  QComboBox* cbTimeRef = nullptr;
  QComboBox* cbAllocation = nullptr;
  QPushButton* btnCalc = nullptr;
  QCheckBox* chkExp = nullptr;
  QCheckBox* chkEnergyInput = nullptr;
  QTextBrowser* hvResults = nullptr;

 protected:
  void AddFilterControls(QFormLayout& form) override;
  void ShowFilter() override;
  void ResetFilter() override;
  void AddPopupItems(QMenu& menu) override;
  void ActObjectShown(TLirvoObject* object) override;

 private:
  void ShowSizeRange();
  void SizeEdited(bool lower);

  TChainView* FChainPage = nullptr;
};

}  // namespace lirvo

#endif
