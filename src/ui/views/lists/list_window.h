/// The list window over one project collection: the filtered list of its
/// objects on the left; on the right the info page of the active object, its
/// two comments and the filter page. The filter is kept per collection class
/// in the project's view-state store.
#ifndef UI_VIEWS_LISTS_LIST_WINDOW_H
#define UI_VIEWS_LISTS_LIST_WINDOW_H

#include "core/project_slots.h"
#include "ui/framework/controls/list_filter.h"
#include "ui/framework/windows/child_window.h"
#include "ui/framework/windows/window_browser.h"
#include "ui/views/lists/list_commands.h"

#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QUrl;

namespace lirvo {

class TLirvoCollection;
class TLirvoObject;
class TQ6ObjectListModel;

/// The list window. The collection is named by its project slot and looked
/// up whenever it is needed, so a replaced project is simply listed anew.
/// Objects that join or leave the collection anywhere gain or lose their row
/// as the model tells of them (the list model follows the notices).
/// Made through MakeListWindow, which runs Start once the window is built.
class TFormList : public TQ6Window {
  Q_OBJECT

 public:
  TFormList(TCollectionSlot slot, TListFilterKind kind, QWidget* parent = nullptr);
  ~TFormList() override;

  /// The collection shown; nullptr while the project has none. Borrowed.
  TLirvoCollection* Collection() const;
  /// The store section of the filter: the collection's class name.
  std::string Section() const { return FSection; }
  TListFilter& Filter() { return FFilter; }
  const TListFilter& Filter() const { return FFilter; }
  TQ6ObjectListModel& Model() const { return *FModel; }

  /// Loads the filter (an unreadable one counts as none), shows it, fills the
  /// list and selects the collection's active object.
  void Start();
  /// Refills the list from the collection by the filter, keeping the selection.
  void FillList();
  /// Runs FillList a second after the first of a series of filter changes.
  void TriggerFilter();
  /// Rebuilds the info page half a second later.
  void TriggerShow();
  bool FilterPending() const { return FFilterTimer.isActive(); }
  bool ShowPending() const { return FShowTimer.isActive(); }
  /// The waits before a changed filter is applied (1000 ms) and before the
  /// chosen object is shown (500 ms); tests shorten them.
  void SetDelays(int filterMs, int showMs);
  /// Fills the info and comment pages from the active object.
  void ShowActObject();
  /// Puts the active object's domestic or English comment on the clipboard.
  void CopyComment(bool english);
  /// Makes `object` active and selects it, clearing the filter first when
  /// the filter hides it.
  void SetActObject(TLirvoObject* object);
  /// The mouse wheel over the list or the window: a notch (`angle` 120)
  /// moves the selection one row up (down for a negative angle), twelve rows
  /// with Shift held, held between the first and the last row; the row's
  /// object becomes active and the info page follows. Nothing moves in a
  /// list of fewer than two rows.
  void StepSelectionByWheel(int angle, bool shift);
  /// The active object of the collection; nullptr when none. Borrowed.
  TLirvoObject* ActObject() const;
  /// Calls `action` with the object of every row, in row order.
  void ForEachVisibleObject(const std::function<void(TLirvoObject&)>& action);
  /// What the popup's commands act on.
  TListSelection Selection();
  /// "Duplikat erstellen": a copy of the active object under the names the
  /// duplicate dialog asks for, the user's own and no system data, added to
  /// the collection that owns the original (marked modified), made active and
  /// selected there. Nothing without an active object or on Cancel.
  void DuplicateActObject();
  /// "Bearbeiten": opens the active object's editor. When the user chose to
  /// edit a copy of an object that is not theirs, the list follows the copy
  /// at once: refilled (the count with it), the copy selected and shown. A
  /// temporary copy lives as long as the window.
  void EditActObject();
  /// Back to "show everything": the controls show it and the list refills.
  void ResetFilterFromButton();
  /// The popup menu as it would open now (rebuilt on every call). Owned by the window.
  /// Prints the info page after asking for the printer and the pages.
  void PrintObject() override;
  /// Writes the visible objects into a collection file ("Schreiben").
  void WriteFile() override;
  QMenu* PopupMenu();
  /// "Export in Excel Datei ...": with the data raster loaded, the save
  /// dialog names the workbook the active object goes into.
  void SaveActObjectAsWorkbook();
  /// The active object into the workbook `file`: an existing file is
  /// replaced after one question. False when nothing was written (no raster,
  /// No, a failure shown); a workbook left half-written is removed.
  bool ExportActObjectToExcel(const std::filesystem::path& file);
  /// "Importieren aus Excel Datei...": each workbook, in the order given,
  /// through the collection's import (needs the data raster); a workbook
  /// that fails is reported and the next one is read. Then the list refilters.
  void ImportWorkbooks(const std::vector<std::filesystem::path>& files);
  /// Where the keyboard opens the popup: beside the list, at the selected row (global).
  QPoint PopupPlace() const;

  /// A click on a link of the info page: an object link ("<kind>{GUID}")
  /// shows that object, a switch link ("trp", "tmm" …) shows or hides that
  /// part of the page for every info page and builds the page again soon,
  /// any other link leaves the program (FollowOutsideLink); a link longer
  /// than 511 characters, an object that is gone or a link that could not
  /// be opened only beeps.
  virtual void FollowInfoLink(const QUrl& url);
  /// The hint for the link under the mouse: the object's name (the reason
  /// when the link's GUID cannot be read), "Ein-/ausblenden" for a switch,
  /// else the link itself.
  QString InfoLinkHint(const QUrl& url) const;
  /// A right click on the link `link`: when its fourth character is ':'
  /// ("obj:{GUID}") the name of its object is shown in a message box and the
  /// answer is true; false for any other link.
  bool ShowInfoLinkName(const QString& link);

  int GetMinHeight() const override { return 290; }
  int GetMinWidth() const override { return 800; }
  /// The window's name where it has one of its own ("FormProcessList"),
  /// else "FormList" followed by the collection's class name: each list
  /// keeps its own position.
  std::string PositionName() const override;
  /// Adds `object` (a new one) to the collection, makes it active, marks the
  /// collection modified and lists it again; says so when the filter hides
  /// the object, else selects it. Answers the object, now the collection's.
  TLirvoObject& AddNewObject(std::unique_ptr<TLirvoObject> object);
  /// Text selected on the info page goes to the clipboard as it is;
  /// otherwise the active object, under the collection's class tag.
  void EditCopy() override;
  /// Adds the object on the clipboard, under the names the user gives it:
  /// only when it was copied from a list of this collection, as the user's
  /// own data, under a new GUID when its GUID is in use. A damaged clipboard
  /// is reported and changes nothing.
  void EditPaste() override;
  void EditDelete() override;
  void EditNew() override;
  /// Renames the active object through the rename dialog; an object the user
  /// may not edit is an internal error (the command is disabled for it).
  void EditRename() override;
  void UpdateObj(const TLirvoRootObject& object) override;
  void UpDateUnit(const TEinheit& unit) override;
  void ProjectReplaced() override;

  QLabel* lblListheader;
  QLabel* LblCount;
  QListView* lbObjects;
  QTabWidget* PageControl;
  TQ6WindowBrowser* hvInfo;
  QTextEdit* reDom;
  QTextEdit* reEng;
  /// Headings of the comment panes: the native name of the active object's
  /// language, "Englisch".
  QLabel* lblCommentFor;
  QLabel* lblCommentEng;
  QToolButton* btnCopyCommentFor;
  QToolButton* btnCopyCommentEng;
  QLineEdit* edtSearch;
  QComboBox* cbSource;
  QComboBox* cbOwner;
  QComboBox* cbDataQuality;
  QCheckBox* chkInvers;
  QButtonGroup* rgDate;
  QDateTimeEdit* dtpDate;

 protected:
  bool GetCanCopy() const override { return true; }
  bool GetCanNew() const override { return true; }
  bool GetCanWrite() const override { return true; }
  bool GetCanSearch() const override { return true; }
  bool GetCanDelete() const override;
  /// The clipboard holds an object copied from a list of this collection.
  bool GetCanPaste() const override;
  /// An active object the user may edit and whose editor is not open.
  bool GetCanRename() const override;

  /// Descendants add their own filter rows here.
  virtual void AddFilterControls(QFormLayout& /*form*/) {}
  /// Shows the filter in the controls; descendants show their own fields after the base.
  virtual void ShowFilter();
  /// The filter of "Filter zurücksetzen".
  virtual void ResetFilter() { FFilter.Reset(); }
  /// Entries for the popup after the edit commands.
  virtual void AddPopupItems(QMenu& /*menu*/) {}
  /// Entries for the end of the popup, after the command tables.
  virtual void AddTrailingPopupItems(QMenu& /*menu*/) {}
  /// Puts "Importieren aus Excel Datei..." and, with `withExport`, "Export in
  /// Excel Datei ..." right after "HTML schreiben" (at the end when it is missing).
  void AddWorkbookItems(QMenu& menu, bool withExport = true);
  /// Whether the export is offered: an active object whose class has a workbook template.
  virtual bool CanExportActObject() const;
  /// Writes `object` into `file` (gone or new): a copy of its template with
  /// the comment files beside it. False when nothing was written.
  virtual bool WriteActObjectWorkbook(TLirvoObject& object, const std::filesystem::path& file);
  /// Runs after the pages show `object` (nullptr: none is active).
  virtual void ActObjectShown(TLirvoObject* /*object*/) {}
  /// What a double click on a row runs: the popup's default item, the editor
  /// of the active object here.
  virtual void RunDefaultItem();
  /// The command tables the popup shows, in order; maker-only commands of
  /// every table share one "Administration" submenu.
  virtual std::vector<const std::vector<TListCommand>*> CommandTables() const { return {&ListCommands()}; }
  /// Fills `combo` with a first entry for "any" and the objects of `list` that `admit` passes.
  static void FillObjectCombo(QComboBox& combo, const TLirvoList* list, const QString& anyText,
                              const std::function<bool(const TLirvoRootObject&)>& admit = {});
  /// Selects the entry of `guid` in a combo of FillObjectCombo (the "any" entry for the null GUID).
  static void SelectInCombo(QComboBox& combo, const TGUID& guid);
  /// The GUID of the entry chosen in a combo of FillObjectCombo.
  static TGUID ChosenInCombo(const QComboBox& combo);
  /// A filter field changed: the filter counts as chosen when `chosen`, and runs soon.
  void FilterChanged(bool chosen = true);
  /// True while ShowFilter puts the filter into the controls.
  bool Showing() const { return FShowing; }
  /// Right clicks on links of the info page; the wheel over the list.
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// The wheel over a part of the window that does not scroll by itself.
  void wheelEvent(QWheelEvent* event) override;
  /// The list keeps its set width while the pages keep room beside it; in
  /// a narrow window (tiled) list and pages share the width.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildFilterPage(QWidget& page);
  void ActivateRow(const QModelIndex& index);
  void SelectObject(const TLirvoRootObject* object);
  void UpdateCount();

  TCollectionSlot FSlot;
  std::string FSection;
  TListFilter FFilter;
  TQ6ObjectListModel* FModel;
  QMenu* FPopup = nullptr;
  QWidget* FFilterPage = nullptr;
  /// The panel of the list with its heading and count, and the width set for it.
  QWidget* FListPanel = nullptr;
  int FListPanelWidth = 0;
  QTimer FFilterTimer;
  QTimer FShowTimer;
  bool FShowing = false;
  std::vector<std::unique_ptr<TLirvoObject>> FTemporaryCopies;
};

/// The list of a collection whose objects are reviewed: adds the reference,
/// reviewer and review status filters.
class TFormReviewedList : public TFormList {
  Q_OBJECT

 public:
  TFormReviewedList(TCollectionSlot slot, TListFilterKind kind, QWidget* parent = nullptr);

  QComboBox* cbReference = nullptr;
  QComboBox* cbReview = nullptr;
  QComboBox* cbReviewStatus = nullptr;

 protected:
  void AddFilterControls(QFormLayout& form) override;
  void ShowFilter() override;
  /// The workbook commands, after "HTML schreiben".
  void AddTrailingPopupItems(QMenu& menu) override { AddWorkbookItems(menu); }
  std::vector<const std::vector<TListCommand>*> CommandTables() const override {
    return {&ListCommands(), &ReviewedListCommands()};
  }
};

/// The product list: the reviewed filters, the product type and the product category.
class TFormProductList : public TFormReviewedList {
  Q_OBJECT

 public:
  explicit TFormProductList(QWidget* parent = nullptr);

  QComboBox* cbType = nullptr;
  QComboBox* cbCategorie = nullptr;

  /// The processes of the project whose main output is the active product, in collection order.
  std::vector<TGUID> Suppliers() const;
  /// Shows the suppliers of the active product in a modal dialog.
  void ShowSuppliers();

  /// A mixed fuel keeps the name its mixer gives it: never renamed here.
  bool GetCanRename() const override;
  void EditRename() override;

 protected:
  void AddFilterControls(QFormLayout& form) override;
  void ShowFilter() override;
  void AddPopupItems(QMenu& menu) override;
  std::vector<const std::vector<TListCommand>*> CommandTables() const override {
    return {&ListCommands(), &ReviewedListCommands(), &ProductListCommands()};
  }
};

/// The reference list: filters by reference type.
class TFormReferenceList : public TFormList {
  Q_OBJECT

 public:
  explicit TFormReferenceList(QWidget* parent = nullptr);
  QComboBox* cbRefType = nullptr;

  /// A reference's page offers to open or attach its file; neither can be
  /// done from here, so such a link says so ("add_file": "Loading File not
  /// yet implemented", any other: "Not yet implemented"). Object and switch
  /// links and addresses with a scheme (a web page) work as on every list.
  void FollowInfoLink(const QUrl& url) override;

 protected:
  void AddFilterControls(QFormLayout& form) override;
  void ShowFilter() override;
  /// The import of a reference workbook after "HTML schreiben"; references
  /// are not written into workbooks of their own.
  void AddTrailingPopupItems(QMenu& menu) override { AddWorkbookItems(menu, false); }
};

/// The category list: filters by the kind of object a category classifies.
class TFormCategoryList : public TFormList {
  Q_OBJECT

 public:
  explicit TFormCategoryList(QWidget* parent = nullptr);
  QButtonGroup* rgCategoryOC = nullptr;

 protected:
  void AddFilterControls(QFormLayout& form) override;
};

/// The list of one collection of factor sets; "Auswählen" makes the active
/// set the one the calculation uses.
class TFormFactorList : public TFormList {
  Q_OBJECT

 public:
  explicit TFormFactorList(TCollectionSlot slot, QWidget* parent = nullptr);
  /// Makes the active set the selected one of its collection; nothing without one.
  void SelectActiveSet();

 protected:
  void AddPopupItems(QMenu& menu) override;
  /// A set is chosen far more often than edited: the double click selects it.
  void RunDefaultItem() override { SelectActiveSet(); }
};

/// Builds a list window, starts it and answers it; nullptr while the project
/// lacks the collection.
template <typename W, typename... Args>
std::unique_ptr<TQ6Window> MakeListWindow(Args&&... args) {
  auto window = std::make_unique<W>(std::forward<Args>(args)...);
  if (window->Collection() == nullptr) return nullptr;
  window->Start();
  return window;
}

}  // namespace lirvo

#endif
