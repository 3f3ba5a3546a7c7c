/// The process browser: the list window over the processes, with the
/// process filter, a page for the chain of the active process and a page for
/// its single-process calculation.
#ifndef UI_VIEWS_BROWSER_PROCESS_BROWSER_H
#define UI_VIEWS_BROWSER_PROCESS_BROWSER_H

#include "ui/framework/reports/framed_print.h"
#include "ui/views/lists/list_window.h"

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace lirvo {

class TChainView;
class TQ6CustomEntryField;
class TSizeRangeFields;
class TFormHtmlViewer;
class TLirvoScenario;

/// The current date and time as the names of new scenarios carry it.
std::string ScenarioTimeText();

/// The properties "Eigenschaften setzen" sets on every shown process.
enum class TProcessProperty { Allocation, Category, Location, Statistics, Snap, TecStatus, TimeRef, DataQuality };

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
  /// "Ergebnisse": the single-process calculation of the active process in a
  /// report window of its own, read with the results page's two switches;
  /// like "Berechnen" it leaves the balance's results out of date. Answers
  /// the window (owned by the MDI area); nullptr without an active process.
  TFormHtmlViewer* ShowProcessResults();
  /// "Vergleich der Prozesse": a new generic scenario with one option per
  /// shown process, the first 20 rows in list order, each demanding one
  /// display unit of the process's output; added to the scenario collection
  /// and made active there. A process that fits no demand group gets no
  /// option; one message names all such ("%s kann (hier) nicht eingefügt
  /// werden."). Answers the scenario (borrowed); nullptr without a scenario
  /// collection or when no row fits.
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
  /// "Prozesskettenanalyse": a new generic scenario whose option 1 demands
  /// the standard demand of the settings (in display units of the output)
  /// from the active process and whose further options are the process's
  /// contribution analysis for that amount. Answers it (borrowed); nullptr
  /// without an active process or scenario collection.
  TLirvoObject* CreateChainAnalysisScenario();
  /// "Eigenschaften setzen": asks for a value of `property` and gives it to
  /// every shown process that can take it; then the list is filtered again
  /// (not after the allocation, which no filter reads). Answers the number
  /// of processes changed; 0 on Cancel.
  int SetPropertyOfShown(TProcessProperty property);
  /// "Ho->Hu Umstellung": asks whether to convert the active process (Yes),
  /// every shown one (All) or none (No) to the lower heating value and
  /// reports the count. Answers the number converted.
  int ConvertShownToLHV();
  /// "Prozessspezifiche Kosten suchen": a report naming the shown
  /// conversions (no extractions or services) that keep an input price of
  /// their own instead of the supplier's. Answers their names, in row order.
  std::vector<std::string> ReportOwnInputCosts();
  /// The popup of the chain page, as it would open now (rebuilt on every
  /// call): edit, write the picture, show the object's information, show
  /// its chain. Owned by the window.
  QMenu* ChainPopupMenu();
  /// On the results page: the selected text of the report, or the whole
  /// report when nothing is selected; elsewhere the list's own copy.
  void EditCopy() override;
  /// On the results page: the report with a header naming the active
  /// process and a footer with today's date and the page number on every
  /// page; elsewhere the list's own print.
  void PrintObject() override;
  /// The header and footer of the printed results page.
  TPageFrame ResultsPageFrame() const;
  /// On the chain page: writes the chain of the active process to a picture
  /// file the user chooses; elsewhere the list's own write.
  void WriteFile() override;
  /// The size class of the current type choice.
  int TypeFilterSizeClass() const;
  /// The chain graphic of the active process. Owned by the window.
  TChainView* ChainPage() const { return FChainPage; }

  QComboBox* cbProcType = nullptr;
  /// The size range, shared in kind with the process selection dialog.
  TSizeRangeFields* SizeRange = nullptr;
  TQ6CustomEntryField* sfPowerFrom = nullptr;
  TQ6CustomEntryField* sfPowerTo = nullptr;
  /// The display unit of the size fields (the size class's unit family).
  QLabel* lblSizeUnit = nullptr;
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
  void AddTrailingPopupItems(QMenu& menu) override;
  std::vector<const std::vector<TListCommand>*> CommandTables() const override;
  bool GetCanWrite() const override { return true; }
  /// Pictures of the pages: an object link ("prd:{GUID}", "loc:{GUID}")
  /// gives a location's flag or another object's own small picture (none
  /// when it has none); other names as in every window.
  QImage GetHtmlImage(const QString& name) const override;
  /// The size fields follow a changed display unit at once.
  void UpDateUnit(const TEinheit& unit) override;

 private:
  void ShowSizeRange();
  /// The pages of the active process are built again when an object it
  /// links to changes (its product, location, owner, supplier …); the
  /// model's change notices tell of every change.
  void LinkedObjectChanged(const TLirvoRootObject& object);
  void SizeEdited(bool lower, double value);

  /// Adds `scenario` to the scenario collection, makes it active there and
  /// in an open scenario list. Answers it (borrowed).
  TLirvoObject* AddScenario(std::unique_ptr<TLirvoScenario> scenario);

  TChainView* FChainPage = nullptr;
  QMenu* FChainPopup = nullptr;
  QWidget* FResultsPage = nullptr;
};

}  // namespace lirvo

#endif
