/*
 * A window that lists one collection of the open project, with the rows on the left and pages for
 * the active object's description, its comments and the filter on the right. The collection keeps
 * the active object, not the window: selecting a row writes it there, and the commands read it
 * back through ActObject(). A changed filter control writes into FFilter and arms a timer that
 * ends in FillList(); a second timer ends in ShowActObject(). The windows for products,
 * references, categories and factor sets add their filter rows and popup entries through hooks
 * called from the base, so Start() has to follow construction. Where a dialog or an action may
 * change the project, GUIDs are carried across it and looked up again.
 */
#include "ui/views/lists/list_window.h"

#include "core/clock.h"
#include "core/context.h"
#include "core/enum_texts.h"
#include "core/errors.h"
#include "core/html_writer.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/owning_cast.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/workbook_exchange.h"
#include "exchange/workbook/data_raster.h"
#include "exchange/clipboard/object_clipboard.h"
#include "processes/mixed_fuels.h"
#include "processes/process.h"
#include "project/project.h"
#include "refdata/categories.h"
#include "refdata/factor_sets.h"
#include "refdata/references.h"
#include "ui/framework/reports/clipboard.h"
#include "ui/framework/base/languages.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/windows/html_viewer.h"
#include "ui/framework/windows/object_info.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/base/project_store.h"
#include "ui/framework/richtext/rtf_document.h"
#include "ui/framework/base/shell_services.h"
#include "ui/framework/base/ui_text.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace lirvo {
namespace {

// The delays before a changed filter runs and before the info page is rebuilt. They are starting
// values: SetDelays() replaces both.
constexpr int kFilterDelayMs = 1000;
constexpr int kShowDelayMs = 500;

QDateTime ToQDateTime(TDateTime value) {
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  // The cast cuts towards zero, so half a millisecond is added away from zero first. Without it a
  // product such as 999.9999 ms would lose a whole millisecond.
  return epoch.addMSecs(static_cast<qint64>(value * 86400000.0 + (value >= 0 ? 0.5 : -0.5)));
}

// The inverse of ToQDateTime(), exact to the millisecond: six hours after the epoch are 21600000
// ms and give 0.25.
TDateTime FromQDateTime(const QDateTime& value) {
  const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
  return static_cast<double>(epoch.msecsTo(value)) / 86400000.0;
}

/// Arms `timer` unless it runs already: later changes within the interval
/// join the pending run instead of putting it off.
void Arm(QTimer& timer) {
  if (!timer.isActive()) timer.start();
}

/// The longest link the info page hands to another program.
constexpr qsizetype kMaxOutsideLink = 511;

// The encoded form of a URL can write '{' as "%7B". The link tests below look for the plain
// characters, so the link is decoded before they see it.
QString LinkText(const QUrl& url) { return QUrl::fromPercentEncoding(url.toEncoded()); }

/// The GUID text of an object link: the 38 characters from its first brace.
std::string LinkGuidText(const QString& link) {
  // A GUID text is 36 characters between two braces, hence 38. In "obj:{...}" the brace is at
  // index 4, and the kind before it is dropped.
  return link.mid(link.indexOf(QLatin1Char('{')), 38).toStdString();
}

/// The object an object link of the info page names: the model's lookup of
/// "<kind>{GUID}" links, else any object of the project with the GUID (as
/// "obj:{GUID}" links name them); nullptr when none or the GUID cannot be read.
TLirvoRootObject* LinkedObject(const QString& link) {
  // The GUID is read first, so a link whose GUID is unreadable ends here and reaches neither
  // lookup.
  const std::optional<TGUID> guid = TryStringToGUID(LinkGuidText(link));
  if (!guid) return nullptr;
  if (TLirvoSimpleObject* found = GetObjectFromLinkText(link.toStdString())) return found;
  return FindObjectByGuid(*guid);
}

/// Makes `object` the user's own: no system data, owned by the user's entry
/// of the owner list (the guest when the list has none).
void MakeUsersOwn(TLirvoObject& object) {
  object.SetProtected(false, 0);
  TQ6Owner* user = nullptr;
  if (const TQ6Ownerlist* owners = OwnerList()) {
    try {
      user = owners->ActUser();
    } catch (const EConvertError&) {
      // An unreadable user id was reported at start-up; it matches nobody.
    }
  }
  // `user` is still nullptr when there is no owner list or when ActUser() threw. The owner is set
  // in those cases too, so the object does not keep the one it was copied with.
  object.SetOwner(user);
}

/// True for the links with which the page shows or hides one of its parts:
/// 't', the part's letter and 'p' (show) or 'm' (hide).
bool IsSwitchLink(const QString& link) {
  return link.size() == 3 && link[0] == QLatin1Char('t') && QStringLiteral("celmpr").contains(link[1]) &&
         (link[2] == QLatin1Char('p') || link[2] == QLatin1Char('m'));
}

}  // namespace

// Builds the controls and connects them, but fills no rows and leaves the filter page empty.
// Virtual calls made here would not reach a descendant, so that part waits for Start().
TFormList::TFormList(TCollectionSlot slot, TListFilterKind kind, QWidget* parent)
    : TQ6Window(parent), FSlot(slot), FFilter(kind), FModel(new TQ6ObjectListModel(this)) {
  // The collection's class name is the section under which the filter is loaded and saved, and it
  // is part of PositionName(). Without a collection it stays empty, and the destructor then saves
  // nothing.
  if (const TLirvoCollection* list = Collection()) FSection = std::string(list->ClassName());
  setWindowTitle(_("Liste"));
  resize(865, 403);

  auto* left = new QWidget(this);
  // The list panel is as wide as the user set it (the setting "listwidth"),
  // plus the glyph slots of the collection's rows.
  const TLirvoCollection* listed = Collection();
  const int glyphs = listed ? listed->NumberBitmaps() : 0;
  const int listWidth = Q6().HasSettings() ? Q6().Settings().ListWidth() : 372;
  FListPanel = left;
  // The limits apply to the setting alone and the glyphs are added afterwards: 372 with two glyphs
  // gives 372 + 48 = 420. This is the width wanted; resizeEvent() works out the real one from it
  // and may go below it.
  FListPanelWidth = std::clamp(listWidth, 120, 2000) + 24 * glyphs;
  left->setFixedWidth(FListPanelWidth);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  lblListheader = new QLabel(left);
  lblListheader->setStyleSheet("font-weight: bold");
  // A long heading gives way to the count, which stays whole.
  lblListheader->setMinimumWidth(1);
  LblCount = new QLabel(_("Anzahl"), left);
  header->addWidget(lblListheader, 1);
  header->addWidget(LblCount, 0, Qt::AlignRight);
  leftLayout->addLayout(header);
  lbObjects = new QListView(left);
  lbObjects->setObjectName("lbObjects");
  lbObjects->setModel(FModel);
  // The delegate gets a function instead of a number, so it can ask the model for its present
  // glyph count whenever it needs it.
  lbObjects->setItemDelegate(new TQ6ObjectItemDelegate([this] { return FModel->NumberBitmaps(); }, lbObjects));
  lbObjects->setSelectionMode(QAbstractItemView::SingleSelection);
  // Objects are dragged from the list onto the main window, editors and scenarios.
  lbObjects->setDragEnabled(true);
  lbObjects->setDragDropMode(QAbstractItemView::DragOnly);
  lbObjects->setDefaultDropAction(Qt::CopyAction);
  lbObjects->setContextMenuPolicy(Qt::CustomContextMenu);
  leftLayout->addWidget(lbObjects);

  PageControl = new QTabWidget(this);
  hvInfo = new TQ6WindowBrowser(*this, PageControl);
  hvInfo->setObjectName("hvInfo");
  // With this off the browser does not load a clicked link itself. It reports the click through
  // anchorClicked, and FollowInfoLink() decides what happens.
  hvInfo->setOpenLinks(false);
  PageControl->addTab(hvInfo, _("Info"));

  auto* comments = new QSplitter(Qt::Vertical, PageControl);
  // Each pane: a heading with a copy button at its right above the comment.
  auto addCommentPane = [comments](QLabel*& label, QToolButton*& copy, QTextEdit*& edit, const QString& hint) {
    auto* pane = new QWidget(comments);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QHBoxLayout;
    label = new QLabel(pane);
    copy = new QToolButton(pane);
    copy->setIcon(pane->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    copy->setToolTip(hint);
    caption->addWidget(label, 1);
    caption->addWidget(copy);
    layout->addLayout(caption);
    edit = new QTextEdit(pane);
    edit->setReadOnly(true);
    layout->addWidget(edit, 1);
  };
  addCommentPane(lblCommentFor, btnCopyCommentFor, reDom, _("Kopiere Kommentar in Zwischenablage"));
  addCommentPane(lblCommentEng, btnCopyCommentEng, reEng, _("Kopiere englischen Kommentar in Zwischenablage"));
  lblCommentEng->setText(_("Englisch"));
  btnCopyCommentFor->setObjectName(QStringLiteral("btnCopyCommentFor"));
  btnCopyCommentEng->setObjectName(QStringLiteral("btnCopyCommentEng"));
  connect(btnCopyCommentFor, &QToolButton::clicked, this, [this] { CopyComment(false); });
  connect(btnCopyCommentEng, &QToolButton::clicked, this, [this] { CopyComment(true); });
  PageControl->addTab(comments, _("Kommentar"));

  // Its controls come in Start, once the descendant can add its own.
  FFilterPage = new QWidget(PageControl);
  PageControl->addTab(FFilterPage, _("Filter"));

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(left);
  layout->addWidget(PageControl, 1);

  // Single shot, so that one run follows a group of changes. The handlers start the timer again
  // themselves when they have to wait.
  FFilterTimer.setSingleShot(true);
  FFilterTimer.setInterval(kFilterDelayMs);
  FShowTimer.setSingleShot(true);
  FShowTimer.setInterval(kShowDelayMs);
  // A busy program is not interrupted: the run waits for the next interval.
  connect(&FFilterTimer, &QTimer::timeout, this, [this] {
    if (ProgramBusy()) return FFilterTimer.start();
    FillList();
  });
  connect(&FShowTimer, &QTimer::timeout, this, [this] {
    if (ProgramBusy()) return FShowTimer.start();
    ShowActObject();
  });
  // The selection model exists only since setModel() above, so this connection cannot come
  // earlier. Another setModel() would bring a new selection model and lose it.
  connect(lbObjects->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { ActivateRow(index); });
  // The rows follow objects that join or leave the collection anywhere; the
  // count follows the rows, a removal's once the object has left.
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] { UpdateCount(); });
  connect(FModel, &QAbstractItemModel::rowsRemoved, this,
          [this] { QTimer::singleShot(0, this, [this] { UpdateCount(); }); });
  connect(lbObjects, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    // A row that is current already raises no currentChanged, so it is activated here before the
    // default item asks for the active object.
    ActivateRow(index);
    RunDefaultItem();
  });
  // The position is given in coordinates of the viewport, not of the list view, and is mapped from
  // there.
  connect(lbObjects, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu()->popup(lbObjects->viewport()->mapToGlobal(at)); });
  connect(hvInfo, &QTextBrowser::anchorClicked, this, &TFormList::FollowInfoLink);
  connect(hvInfo, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
          [this](const QUrl& url) { setToolTip(url.isEmpty() ? QString() : InfoLinkHint(url)); });
  // Mouse and wheel events of a scrolling view arrive at its viewport, so eventFilter() has to
  // watch the viewports and not the views themselves.
  hvInfo->viewport()->installEventFilter(this);
  lbObjects->viewport()->installEventFilter(this);
  // The popup's own keys, which the main window's menus do not carry.
  auto* editKey = new QAction(this);
  editKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  // Works while the focus is anywhere inside this window. The keys for Enter and the popup further
  // down are bound to the list alone, so that they do not act in the filter's fields.
  editKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(editKey, &QAction::triggered, this, [this] { EditActObject(); });
  auto* duplicateKey = new QAction(this);
  duplicateKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  duplicateKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(duplicateKey, &QAction::triggered, this, [this] { DuplicateActObject(); });
  addActions({editKey, duplicateKey});
  // Enter on the list edits the active object; Alt+F10 (or the menu key)
  // opens the popup beside the list at the selected row.
  auto* enterKey = new QAction(lbObjects);
  enterKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  enterKey->setShortcutContext(Qt::WidgetShortcut);
  connect(enterKey, &QAction::triggered, this, [this] { EditActObject(); });
  auto* popupKey = new QAction(lbObjects);
  popupKey->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
  popupKey->setShortcutContext(Qt::WidgetShortcut);
  connect(popupKey, &QAction::triggered, this, [this] { PopupMenu()->popup(PopupPlace()); });
  lbObjects->addActions({enterKey, popupKey});
}

// The point just right of the list, level with the current row. Without a current row the
// rectangle is invalid and the popup opens level with the top of the list.
QPoint TFormList::PopupPlace() const {
  const QRect row = lbObjects->visualRect(lbObjects->currentIndex());
  const int y = row.isValid() ? row.top() : 0;
  return lbObjects->viewport()->mapToGlobal(QPoint(lbObjects->viewport()->width() + 4, y));
}

// Saves the filter when the window goes. An exception that left a destructor would end the
// program, so a failed save becomes a message.
TFormList::~TFormList() {
  if (FSection.empty()) return;
  try {
    FFilter.SaveOnClose(ProjectStore(), FSection);
  } catch (const std::exception& error) {
    Q6().UI().ShowMessage(Tr("Cannot save filter criteria") + "\r\n" + error.what());
  }
}

// Called once, from Start(). The signals are connected after the controls are filled, because the
// first item added to a combo box changes its current index and would otherwise count as a choice.
void TFormList::BuildFilterPage(QWidget& page) {
  auto* outer = new QVBoxLayout(&page);
  auto* dateBox = new QGroupBox(_("Datum der letzten Änderung"), &page);
  auto* dateLayout = new QHBoxLayout(dateBox);
  rgDate = new QButtonGroup(this);
  const char* dateTexts[] = {N_("ohne Einfluss"), N_("Vor dem"), N_("Nach dem")};
  for (int tag = 0; tag < 3; ++tag) {
    auto* button = new QRadioButton(_(dateTexts[tag]), dateBox);
    // The button's id is the value of TUseDate it stands for. The click handler casts the id back
    // and ShowFilter() finds the button by it, so the order of the texts must follow the
    // enumeration.
    rgDate->addButton(button, tag);
    dateLayout->addWidget(button);
  }
  rgDate->button(0)->setChecked(true);
  dtpDate = new QDateTimeEdit(dateBox);
  dtpDate->setCalendarPopup(true);
  // As the interface's language writes dates, to the minute.
  dtpDate->setDisplayFormat(ToQString(DateTimePattern()).remove(QStringLiteral(":ss")));
  dateLayout->addWidget(dtpDate);
  outer->addWidget(dateBox);

  auto* form = new QFormLayout;
  edtSearch = new QLineEdit(&page);
  edtSearch->setToolTip(_("Worte zum suchen in der Liste (alle Worte müssen im Namen vorhanden sein)"));
  form->addRow(_("Suchworte:"), edtSearch);
  cbSource = new QComboBox(&page);
  cbSource->setToolTip(_("Wähle Datenquelle"));
  form->addRow(_("Quelle:"), cbSource);
  cbOwner = new QComboBox(&page);
  cbOwner->setToolTip(_("Durch wen erfolgte die Eingabe des Datensatzes"));
  form->addRow(_("Dateneingabe durch:"), cbOwner);
  cbDataQuality = new QComboBox(&page);
  cbDataQuality->addItem(_("Alle"));
  // Entry 0 means no restriction, so the quality with value q stands in entry q + 1. The filter
  // stores the entry's index: choosing the quality of value 2 stores 3.
  for (int q = 0; q <= static_cast<int>(TDataQuality::dqRoughEstimate); ++q)
    cbDataQuality->addItem(ToQString(DataQualityText(static_cast<TDataQuality>(q))));
  form->addRow(_("Datenqualität:"), cbDataQuality);
  // Rows added by a descendant come below the data quality and above the check box that inverts
  // the selection.
  AddFilterControls(*form);
  outer->addLayout(form);
  chkInvers = new QCheckBox(_("Auswahl umkehren"), &page);
  chkInvers->setToolTip(_("Alle Prozesse anzeigen, für die die folgende Auswahl nicht gilt"));
  outer->addWidget(chkInvers);
  auto* reset = new QPushButton(_("Filter zurücksetzen"), &page);
  reset->setObjectName("btnResetFilter");
  outer->addWidget(reset, 0, Qt::AlignLeft);
  outer->addStretch(1);

  connect(edtSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
    // ShowFilter() also sets this text. The handler then puts back the words that were just read,
    // and FilterChanged() returns without arming the timer.
    FFilter.SetSearchWords(text.toStdString());
    FilterChanged();
  });
  connect(cbSource, &QComboBox::currentIndexChanged, this, [this] {
    // The guard keeps values that ShowFilter() is putting into the controls from being taken for
    // choices of the user.
    if (Showing()) return;
    FFilter.Source = ChosenInCombo(*cbSource);
    FilterChanged();
  });
  connect(cbOwner, &QComboBox::currentIndexChanged, this, [this] {
    if (Showing()) return;
    FFilter.Owner = ChosenInCombo(*cbOwner);
    FilterChanged();
  });
  connect(cbDataQuality, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    // A combo box without a current entry reports -1, which is stored as 0, no restriction.
    FFilter.DataQuality = std::max(index, 0);
    FilterChanged();
  });
  connect(chkInvers, &QCheckBox::toggled, this, [this](bool on) {
    FFilter.Inverted = on;
    FilterChanged();
  });
  // A click raises idClicked while setChecked() does not, so ShowFilter() cannot set this off. The
  // date is stored together with the choice, so that the comparison uses the date the user sees.
  connect(rgDate, &QButtonGroup::idClicked, this, [this](int id) {
    FFilter.UseDate = static_cast<TUseDate>(id);
    FFilter.CheckDate = FromQDateTime(dtpDate->dateTime());
    FilterChanged();
  });
  connect(dtpDate, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& value) {
    if (Showing()) return;
    FFilter.CheckDate = FromQDateTime(value);
    FilterChanged();
  });
  connect(reset, &QPushButton::clicked, this, [this] { ResetFilterFromButton(); });
}

bool TFormList::GetCanRename() const {
  const TLirvoObject* object = ActObject();
  // Renaming under an open editor would leave it showing the old names.
  return object != nullptr && Q6().UI().FindEditor(object->GetGUID()) == nullptr && object->CanEdit();
}

void TFormList::EditRename() {
  TLirvoObject* object = ActObject();
  TLirvoCollection* list = Collection();
  if (object == nullptr || list == nullptr) return;
  // The caller has to ask CanRename() first. Reaching this with an object the user may not edit is
  // an error in the program, not in the input.
  if (!object->CanEdit()) throw EQ6InternalError("TFormList.EditRename");
  if (!RenameFromDialog(*object)) return;
  // A new name can move the object to another place in the order or out of the filter. The rows
  // are therefore rebuilt before the object is selected again.
  list->ReSort();
  FillList();
  SelectObject(object);
  ShowActObject();
}

// Asks for the names before it copies anything, so Cancel leaves nothing to undo. The copy is made
// the user's own and joins the collection as a change.
void TFormList::DuplicateActObject() {
  TLirvoObject* original = ActObject();
  if (original == nullptr) return;
  const std::optional<std::pair<std::string, std::string>> names =
      AskDuplicate(original->GetName(), original->DomName(), original->EngName());
  if (!names) return;
  std::unique_ptr<TLirvoObject> copy = original->Duplicate();
  if (copy == nullptr) return;
  MakeUsersOwn(*copy);
  copy->SetDomName(names->first);
  copy->SetEngName(names->second);
  // The copy goes into the collection the original belongs to. The collection of this window is
  // used when the original names none.
  auto* owning = dynamic_cast<TLirvoCollection*>(original->OwnCollection());
  if (owning == nullptr) owning = Collection();
  if (owning == nullptr) return;
  // Asked while the copy is still owned here: an exception from it leaves the collection as it was
  // and frees the copy.
  owning->CheckRoomForAnother();
  TLirvoObject& added = owning->AddAsChange(std::move(copy));
  owning->SetActObject(&added);
  // The model follows additions by itself, so the rows are rebuilt only when the new object has
  // none yet. The filter may still hide it after that.
  if (FModel->RowOf(added.GetGUID()) < 0) FillList();
  SelectObject(&added);
  TriggerShow();
}

void TFormList::RunDefaultItem() { EditActObject(); }

void TFormList::EditActObject() {
  TLirvoObject* object = ActObject();
  if (!object) return;
  // Edit() has three outcomes: a temporary copy the caller must keep, a copy that joined the
  // collection, or neither, in which case the rows stay as they are.
  TEditResult made = object->Edit();
  if (made.TemporaryCopy) {
    // The result owns the temporary copy and would destroy it at the end of this method. Moving it
    // into the member keeps it alive beyond the call.
    FTemporaryCopies.push_back(std::move(made.TemporaryCopy));
    return;
  }
  if (!made.Copy) return;
  // The copy joined the collection and became its active object.
  FillList();
  SelectObject(made.Copy);
  ShowActObject();
}

// Looked up at each call and not stored, so the window sees the new collection once the project is
// replaced. May be nullptr.
TLirvoCollection* TFormList::Collection() const { return ProjectCollection(FSlot); }

// An object name given to the window wins. Otherwise a section "X" gives "FormListX", and a window
// without a section has an empty name.
std::string TFormList::PositionName() const {
  if (!objectName().isEmpty()) return objectName().toStdString();
  return FSection.empty() ? std::string() : "FormList" + FSection;
}

// The active object of the collection, which need not have a row here: the filter may hide it.
TLirvoObject* TFormList::ActObject() const {
  const TLirvoCollection* list = Collection();
  return list ? list->ActObject() : nullptr;
}

// Finishes the window after construction. It must run once, since it builds the controls of the
// filter page, and it needs the collection to be there.
void TFormList::Start() {
  BuildFilterPage(*FFilterPage);
  try {
    FFilter.Load(ProjectStore(), FSection);
  } catch (const std::exception&) {
    // Criteria that cannot be read do not stop the window from opening: it starts with the
    // filter's reset state.
    FFilter.Reset();
  }
  ShowFilter();
  // A stored choice counts as chosen: it stays when the window closes.
  FFilter.ShowAll = !ProjectStore().SectionExists(FSection);
  // A run armed while the controls were being set up is dropped, as the rows are filled directly
  // below.
  FFilterTimer.stop();
  TLirvoCollection* list = Collection();
  lblListheader->setText(ToQString(list->Bezeichnung()));
  setWindowTitle(ToQString(list->Bezeichnung()));
  FillList();
  list->CheckActObject(true);
  if (TLirvoObject* active = list->ActObject()) {
    SelectObject(active);
    TriggerShow();
  }
}

// Copies FFilter into the controls. FShowing is set meanwhile, so the handlers neither write back
// half-shown values nor start a run.
void TFormList::ShowFilter() {
  FShowing = true;
  // The choices are rebuilt too, because sources and owners can have changed since the controls
  // were last shown.
  FillObjectCombo(*cbSource, ProjectCollection(TCollectionSlot::Sources), _("Alle"));
  const bool maker = Q6().MakerMode;
  // In maker mode every owner entry can be chosen; otherwise only those for which IsOwner() holds.
  FillObjectCombo(*cbOwner, OwnerList(), _("Alle"), [maker](const TLirvoRootObject& entry) {
    const auto* owner = dynamic_cast<const TQ6Owner*>(&entry);
    return maker || (owner != nullptr && owner->IsOwner());
  });
  SelectInCombo(*cbSource, FFilter.Source);
  SelectInCombo(*cbOwner, FFilter.Owner);
  cbDataQuality->setCurrentIndex(FFilter.DataQuality);
  edtSearch->setText(ToQString(FFilter.GetSearchWords()));
  chkInvers->setChecked(FFilter.Inverted);
  rgDate->button(static_cast<int>(FFilter.UseDate))->setChecked(true);
  dtpDate->setDateTime(ToQDateTime(FFilter.CheckDate));
  FShowing = false;
}

void TFormList::ResetFilterFromButton() {
  ResetFilter();
  // The date editor then starts from the present moment when the user next chooses a comparison.
  FFilter.CheckDate = Q6().Clock().Now();
  ShowFilter();
  // The opposite of what FilterChanged() does for a choice: after the button the filter counts as
  // not chosen.
  FFilter.ShowAll = true;
  TriggerFilter();
}

// With `chosen` false the list is filtered as usual, but ShowAll keeps its value.
void TFormList::FilterChanged(bool chosen) {
  if (FShowing) return;
  if (chosen) FFilter.ShowAll = false;
  TriggerFilter();
}

void TFormList::SetDelays(int filterMs, int showMs) {
  FFilterTimer.setInterval(filterMs);
  FShowTimer.setInterval(showMs);
}

void TFormList::TriggerFilter() { Arm(FFilterTimer); }
void TFormList::TriggerShow() { Arm(FShowTimer); }

// Rebuilds the rows from the collection and the filter at once, keeping the current row on the
// same object where it is still visible.
void TFormList::FillList() {
  // This run covers a pending one, which would only repeat the work.
  FFilterTimer.stop();
  const TLirvoObject* remembered = nullptr;
  const QModelIndex current = lbObjects->currentIndex();
  if (current.isValid()) remembered = dynamic_cast<const TLirvoObject*>(FModel->ObjectAt(current.row()));
  // The object is remembered by GUID because its row number can be another one after sorting and
  // filtering.
  const TGUID keep = remembered ? remembered->GetGUID() : TGUID{};
  TLirvoCollection* list = Collection();
  if (list == nullptr) {
    FModel->Clear();
    UpdateCount();
    return;
  }
  list->ReSort();
  FModel->FillFromList(list, [this](const TLirvoRootObject& object) {
    return FFilter.Shows(const_cast<TLirvoRootObject&>(object));
  });
  const int row = FModel->RowOf(keep);
  if (row >= 0) {
    // The current object has not changed, so the selection is put back silently. Otherwise
    // ActivateRow() would run and build the info page again after each filling.
    QSignalBlocker quiet(lbObjects->selectionModel());
    lbObjects->setCurrentIndex(FModel->index(row));
  }
  UpdateCount();
}

void TFormList::UpdateCount() {
  const TLirvoCollection* list = Collection();
  // Visible rows and objects in the collection, for instance "(12/340)" under a filter.
  LblCount->setText(QString("(%1/%2)").arg(FModel->rowCount()).arg(list ? list->Count() : 0));
}

void TFormList::SelectObject(const TLirvoRootObject* object) { SelectObjectRow(*lbObjects, *FModel, object); }

void TFormList::ActivateRow(const QModelIndex& index) {
  TLirvoCollection* list = Collection();
  if (list == nullptr || !index.isValid()) return;
  // A row that holds no TLirvoObject leaves the active object as it was; the page is still
  // refreshed.
  if (auto* object = dynamic_cast<TLirvoObject*>(FModel->ObjectAt(index.row()))) list->SetActObject(object);
  ShowActObject();
}

// Makes an object active that was chosen outside the list and ensures that the filter does not
// hide it.
void TFormList::SetActObject(TLirvoObject* object) {
  TLirvoCollection* list = Collection();
  if (object == nullptr || list == nullptr) return;
  list->SetActObject(object);
  if (!FFilter.Shows(*object)) {
    // The filter is dropped as a whole when it hides the object. The rows are then filled at once,
    // not by the timer, because SelectObject() below needs the object's row.
    ResetFilter();
    FFilter.ShowAll = true;
    ShowFilter();
    FillList();
  }
  SelectObject(object);
  TriggerShow();
}

// Builds the info page and both comments anew for the active object. The panes are emptied first,
// so nothing of the previous object stays when there is none.
void TFormList::ShowActObject() {
  FShowTimer.stop();
  hvInfo->clear();
  reDom->clear();
  reEng->clear();
  TLirvoObject* object = ActObject();
  if (object == nullptr) {
    ActObjectShown(nullptr);
    return;
  }
  TQ6HtmlMemoryWriter writer;
  try {
    WriteObjectInfoPage(*object, writer);
  } catch (const std::exception& error) {
    // The part of the page written before the failure is discarded, and the page shows the error
    // in its place.
    writer.Clear();
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, Tr("Ignoriere schweren Ausnahmefehler"));
    writer.WriteTextHtmlCr(THtmlStyle::hstNone, error.what());
  }
  hvInfo->setHtml(ToQString(writer.GetText()));
  LoadComment(*reDom->document(), object->CommentDom());
  LoadComment(*reEng->document(), object->CommentEng());
  // The low ten bits of a Windows language id hold the primary language, the higher ones the
  // regional variant. German as 0x0407 and Austrian German as 0x0C07 both give 0x07 and so the
  // same heading.
  const int primary = static_cast<int>(object->Locale() & 0x3FF);
  lblCommentFor->setText(ToQString(NativeLanguageName(LanguageItemOfPrimaryLanguage(primary))));
  // The hook runs for an empty page as well, with nullptr, so a descendant can clear what it
  // shows.
  ActObjectShown(object);
}

void TFormList::CopyComment(bool english) {
  const TLirvoObject* object = ActObject();
  if (object == nullptr) return;
  // The formatted comment comes from the object, the plain text from the pane that displays it.
  PutCommentOnClipboard(english ? object->CommentEng() : object->CommentDom(),
                        (english ? reEng : reDom)->toPlainText());
}

// Sorts a clicked link into three kinds. The brace is tested first, since it marks a link to an
// object whatever stands before it; then come the page's own switches, and what is left goes to
// another program.
void TFormList::FollowInfoLink(const QUrl& url) {
  const QString link = LinkText(url);
  if (link.isEmpty()) return;
  if (link.contains(QLatin1Char('{'))) {
    // Looked up now: the page may be older than the last change of the project.
    if (TLirvoRootObject* object = LinkedObject(link))
      object->ShowIt();
    else
      QApplication::beep();
    return;
  }
  if (IsSwitchLink(link)) {
    if (Q6().HasSettings()) Q6().Settings().Toggle(link.toStdString());
    // The switch changes a setting, and the page takes it up when it is next built. The timer lets
    // several quick clicks share one rebuild.
    TriggerShow();
    return;
  }
  // The length is tested first: a link of 512 characters beeps without being handed on.
  if (link.size() > kMaxOutsideLink || !FollowOutsideLink(url)) QApplication::beep();
}

QString TFormList::InfoLinkHint(const QUrl& url) const {
  const QString link = LinkText(url);
  if (link.contains(QLatin1Char('{'))) {
    try {
      (void)StringToGUID(LinkGuidText(link));
    } catch (const std::exception& error) {
      return QString::fromStdString(error.what());
    }
    const TLirvoRootObject* object = LinkedObject(link);
    return object ? ToQString(object->GetName()) : QString();
  }
  if (IsSwitchLink(link)) return _("Ein-/ausblenden");
  return link;
}

// Takes links with a colon after three characters, such as "obj:{GUID}". For others it answers
// false, and the right click goes on to the browser as usual.
bool TFormList::ShowInfoLinkName(const QString& link) {
  if (link.size() < 4 || link[3] != QLatin1Char(':')) return false;
  if (const TLirvoRootObject* object = LinkedObject(link))
    Q6().UI().ShowMessage(object->GetName());
  else
    setToolTip(InfoLinkHint(QUrl(link)));
  return true;
}

// Narrows the list panel in a small window so that the pages keep some room, and gives it back its
// wanted width when the window grows.
void TFormList::resizeEvent(QResizeEvent* event) {
  TQ6Window::resizeEvent(event);
  if (!FListPanel) return;
  constexpr int kPagesLeast = 300;
  const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
  const int spacing = layout() ? std::max(layout()->spacing(), 0) : 0;
  const int room = width() - margins.left() - margins.right() - spacing;
  // The pages keep 300 pixels until that would push the list below half the room, which happens
  // under 600. With 372 wanted, a room of 840 allows 540 and the list gets 372; a room of 500
  // allows max(200, 250) and the list gets 250.
  const int panel = std::min(FListPanelWidth, std::max(room - kPagesLeast, room / 2));
  FListPanel->setFixedWidth(std::max(panel, 1));
}

bool TFormList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hvInfo->viewport() && event->type() == QEvent::ContextMenu) {
    const QString anchor = hvInfo->anchorAt(static_cast<QContextMenuEvent*>(event)->pos());
    // Answering true ends the event here, so the browser's context menu does not open over the
    // message.
    if (!anchor.isEmpty() && ShowInfoLinkName(QUrl::fromPercentEncoding(anchor.toUtf8()))) return true;
  }
  if (watched == lbObjects->viewport() && event->type() == QEvent::Wheel) {
    // The wheel steps through the objects instead of scrolling the rows.
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return TQ6Window::eventFilter(watched, event);
}

void TFormList::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  // Some systems turn the wheel sideways while Shift is held.
  StepSelectionByWheel(angle.y() != 0 ? angle.y() : angle.x(), event->modifiers().testFlag(Qt::ShiftModifier));
  event->accept();
}

void TFormList::StepSelectionByWheel(int angle, bool shift) {
  // A usual wheel notch is 120 units, so it moves one row, or twelve with Shift. The division
  // drops the remainder: a turn of 60 without Shift moves nothing and is not saved up for the next
  // event.
  const int steps = angle / (shift ? 10 : 120);
  const int rows = FModel->rowCount();
  if (steps == 0 || rows < 2) return;
  const QModelIndex current = lbObjects->currentIndex();
  // A positive angle goes up. From row 5 an angle of -240 makes -2 steps and leads to row 7; the
  // ends of the list stop the movement.
  const int row = std::clamp((current.isValid() ? current.row() : 0) - steps, 0, rows - 1);
  // At the end of the list there is nothing to do. Without a current row the step goes through, so
  // that turning the wheel up selects row 0.
  if (current.isValid() && row == current.row()) return;
  // Making the row current activates its object and shows it (ActivateRow).
  lbObjects->setCurrentIndex(FModel->index(row, 0));
}

// Collects the GUIDs of all rows before the first action runs, so an action that changes the model
// cannot shift the rows under the loop.
void TFormList::ForEachVisibleObject(const std::function<void(TLirvoObject&)>& action) {
  std::vector<TGUID> rows;
  const int count = FModel->rowCount();
  for (int row = 0; row < count; ++row) rows.push_back(FModel->GuidAt(row));
  const TLirvoCollection* list = Collection();
  if (list == nullptr) return;
  for (const TGUID& guid : rows) {
    // Looked up again for every row: an action may have removed objects.
    if (auto* object = dynamic_cast<TLirvoObject*>(list->GetLirvoObjectByGUID(guid))) action(*object);
  }
}

void TFormList::PrintObject() { PrintDocumentWithChoice(*hvInfo->document(), this); }

void TFormList::WriteFile() {
  // The window's "Speichern" writes the visible objects as the list's
  // "Schreiben" does.
  if (const TListCommand* command = FindListCommand("ActWriteFile")) command->Run(Selection());
}

// A snapshot for the list commands. It holds GUIDs, which a command resolves when it runs, so
// objects deleted in between do no harm; List is nullptr when the project has no such collection.
TListSelection TFormList::Selection() {
  TListSelection selection;
  selection.List = Collection();
  selection.Window = this;
  // The model can have rows that are not objects; they are left out.
  for (int row = 0; row < FModel->rowCount(); ++row)
    if (FModel->IsObjectRow(row)) selection.Visible.push_back(FModel->GuidAt(row));
  if (const TLirvoObject* active = ActObject()) selection.Active = active->GetGUID();
  return selection;
}

// Builds the popup anew at each call, because the enabled states are worked out while it is built.
// The menu belongs to the window and is gone at the next call, so callers must not keep the
// pointer.
QMenu* TFormList::PopupMenu() {
  delete FPopup;
  FPopup = new QMenu(this);
  QAction* add = FPopup->addAction(_("Neu ..."), this, [this] { EditNew(); });
  // The object names are more than labels: AddPopupItems() and AddWorkbookItems() find actions by
  // them, so a renamed action is no longer found there.
  add->setObjectName("ActNew");
  add->setStatusTip(_("Neues Element in Liste einfügen"));
  add->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  QAction* copy = FPopup->addAction(_("Kopieren"), this, [this] { EditCopy(); });
  copy->setObjectName("ActCopy");
  copy->setStatusTip(_("Ausgewähltes Element in Zwischenablage kopieren"));
  copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  QAction* paste = FPopup->addAction(_("Einfügen"), this, [this] { EditPaste(); });
  paste->setObjectName("ActPaste");
  paste->setStatusTip(_("Element aus Zwischenablage einfügen"));
  paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  paste->setEnabled(CanPaste());
  QAction* remove = FPopup->addAction(_("Löschen"), this, [this] { EditDelete(); });
  remove->setObjectName("ActDelete");
  remove->setStatusTip(_("Aktuelles Element löschen"));
  remove->setEnabled(CanDelete());
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  QAction* rename = FPopup->addAction(_("Umbenennen"), this, [this] { EditRename(); });
  rename->setObjectName("ActRename");
  rename->setStatusTip(_("Aktuelles Element umbenennen"));
  rename->setEnabled(CanRename());
  rename->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  FPopup->addSeparator();
  QAction* edit = FPopup->addAction(_("Bearbeiten"), this, [this] { EditActObject(); });
  edit->setObjectName("ActEdit");
  edit->setStatusTip(_("Bearbeiten der Daten des aktuellen Elements"));
  edit->setEnabled(ActObject() != nullptr);
  edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  QAction* duplicate = FPopup->addAction(_("Duplikat erstellen"), this, [this] { DuplicateActObject(); });
  duplicate->setObjectName("ActDuplicate");
  duplicate->setStatusTip(_("Erstellt ein Duplikat des gewählten Objektes"));
  duplicate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  duplicate->setEnabled(ActObject() != nullptr);
  // Called when the edit entries exist and before the list commands follow, so a descendant can
  // change the former and add its own below them.
  AddPopupItems(*FPopup);

  const TListSelection selection = Selection();
  QMenu* admin = nullptr;
  for (const std::vector<TListCommand>* table : CommandTables()) {
    for (const TListCommand& command : *table) {
      QMenu* target = FPopup;
      if (command.MakerOnly) {
        if (!Q6().MakerMode) continue;
        // The submenu is made for the first maker command that needs it and shared by those after
        // it, across the tables. Outside maker mode it does not appear at all.
        if (admin == nullptr) admin = FPopup->addMenu(_("Administration"));
        target = admin;
      }
      QAction* action = target->addAction(_(command.Caption));
      action->setObjectName(command.Name);
      if (command.Hint) action->setStatusTip(_(command.Hint));
      action->setEnabled(!command.Enabled || command.Enabled(selection));
      connect(action, &QAction::triggered, this, [this, run = command.Run] {
        // The selection is taken again at the click. The one above served to set the enabled
        // states and may be out of date by now.
        if (run) run(Selection());
      });
    }
  }
  // The second hook runs when the list commands are in the menu, for entries that are placed
  // relative to one of them.
  AddTrailingPopupItems(*FPopup);
  return FPopup;
}

// Puts the workbook entries directly after "ActWriteHtml", so that action has to be in the menu
// already.
void TFormList::AddWorkbookItems(QMenu& menu, bool withExport) {
  const QList<QAction*> actions = menu.actions();
  // Stays nullptr when that action is missing or is the last one. insertAction() then appends, so
  // the entries end up at the bottom.
  QAction* before = nullptr;
  for (qsizetype i = 0; i + 1 < actions.size(); ++i)
    if (actions[i]->objectName() == QLatin1String("ActWriteHtml")) before = actions[i + 1];
  auto* import = new QAction(_("Importieren aus Excel Datei..."), &menu);
  import->setObjectName("MnuImportExcel");
  import->setStatusTip(_("Element(e) aus Excel Datei importieren"));
  connect(import, &QAction::triggered, this, [this] {
    // The raster is asked for before the dialog, not after the files are chosen.
    if (!CheckDataRasterLoaded()) return;
    ImportWorkbooks(ChooseWorkbooksToRead());
  });
  menu.insertAction(before, import);
  if (!withExport) return;
  auto* save = new QAction(_("Export in Excel Datei ..."), &menu);
  save->setObjectName("MnuExportExcel");
  save->setStatusTip(_("Aktives Element in Excel Datei exportieren"));
  save->setEnabled(CanExportActObject());
  connect(save, &QAction::triggered, this, [this] { SaveActObjectAsWorkbook(); });
  // Inserted before the same action as the import entry, and later than it, so the export stands
  // below the import.
  menu.insertAction(before, save);
}

// True when the active object's class has a template and the template's file really exists.
bool TFormList::CanExportActObject() const {
  const TLirvoObject* object = ActObject();
  IWorkbookExchange* exchange = WorkbookExchange();
  if (object == nullptr || exchange == nullptr) return false;
  try {
    return std::filesystem::is_regular_file(exchange->TemplateFile(*object));
  } catch (const EQ6Error&) {
    return false;  // no template for this class
  }
}

bool TFormList::WriteActObjectWorkbook(TLirvoObject& object, const std::filesystem::path& file) {
  return object.ExportToExcel(file, true, true, nullptr);
}

void TFormList::SaveActObjectAsWorkbook() {
  const TLirvoObject* object = ActObject();
  if (object == nullptr || !CheckDataRasterLoaded()) return;
  // The GUID is kept instead of the pointer, since the object may be deleted while the dialog is
  // open.
  const TGUID guid = object->GetGUID();
  const auto file = ChooseWorkbookToWrite(this, object->GetName());
  // The dialog let events run: export only the object it was opened for.
  if (!file || ActObject() == nullptr || ActObject()->GetGUID() != guid) return;
  ExportActObjectToExcel(*file);
}

// Writes the active object into a new workbook and answers true only when that succeeded.
// Declining the question or failing to remove the old file ends it before anything is written.
bool TFormList::ExportActObjectToExcel(const std::filesystem::path& file) {
  TLirvoObject* object = ActObject();
  if (object == nullptr || !CheckDataRasterLoaded()) return false;
  std::error_code error;
  if (std::filesystem::exists(file, error)) {
    if (Q6().UI().Ask(Tr("Soll(en) die vorhandene(n) Datei(en) überschrieben werden ?"), TMsgButtons::YesNo) !=
        TMsgResult::Yes)
      return false;
    // The workbook is made anew from the template, not written into what was there.
    if (!std::filesystem::remove(file, error) && error) {
      Q6().UI().ShowMessage(file.string() + ": " + error.message(), TMsgKind::Error);
      return false;
    }
  }
  try {
    if (WriteActObjectWorkbook(*object, file)) return true;
  } catch (const std::exception& failure) {
    Q6().UI().ShowMessage(failure.what(), TMsgKind::Error);
  }
  // A template copy that was never filled must not pass for an export.
  std::filesystem::remove(file, error);
  return false;
}

void TFormList::ImportWorkbooks(const std::vector<std::filesystem::path>& files) {
  if (files.empty() || !CheckDataRasterLoaded()) return;
  for (const std::filesystem::path& file : files) {
    // Looked up for each file; the remaining files are skipped when the collection is gone.
    TLirvoCollection* list = Collection();
    if (list == nullptr) break;
    // Each workbook is read whole before anything changes, so one that fails
    // leaves the project as it was and the next one is still read.
    try {
      list->ImportFromExcel(file.string());
    } catch (const std::exception& failure) {
      Q6().UI().ShowMessage(failure.what(), TMsgKind::Error);
    }
  }
  // The rows are filled through the timer, once for the whole batch, even when some of the files
  // failed.
  TriggerFilter();
}

bool TFormList::GetCanDelete() const {
  const TLirvoCollection* list = Collection();
  const TLirvoObject* active = ActObject();
  if (list == nullptr || active == nullptr) return false;
  // In maker mode an object can be deleted even when others use it or when it is not editable.
  // Other users need the right to edit it and an object that nothing refers to.
  if (Q6().MakerMode) return true;
  return active->CanEdit() && list->WirdGebraucht(active) == nullptr;
}

void TFormList::EditDelete() {
  TLirvoCollection* list = Collection();
  TLirvoObject* active = ActObject();
  if (list == nullptr || active == nullptr) return;
  if (!ConfirmDelete(*active, [list, active] { return list->WirdGebraucht(active) != nullptr; })) return;
  // The row must be read while the object still has one; it decides which object becomes active
  // afterwards.
  const int row = FModel->RowOf(active->GetGUID());
  std::unique_ptr<TLirvoObject> removed = list->DeleteObject(active);
  // Destroyed before the rows are filled and a successor is chosen. `active` points to nothing
  // from here on.
  removed.reset();
  FillList();
  // The row above takes over: after deleting row 3 it is row 2. After deleting row 0 it is the new
  // row 0, and an empty list gives -1 and no successor. An object hidden by the filter had row -1,
  // which leads to the first row.
  const int next = std::min(std::max(row - 1, 0), FModel->rowCount() - 1);
  auto* successor = next >= 0 ? dynamic_cast<TLirvoObject*>(FModel->ObjectAt(next)) : nullptr;
  if (TLirvoCollection* now = Collection()) now->SetActObject(successor);
  SelectObject(successor);
  ShowActObject();
}

void TFormList::EditNew() {
  TLirvoCollection* list = Collection();
  if (list == nullptr) return;
  // The type chosen in the filter is passed on to the making of the new object.
  std::unique_ptr<TLirvoObject> made = OwningCastOrNull<TLirvoObject>(list->MakeNewLirvoObject(FFilter.TypFilter));
  if (made == nullptr) return;
  AddNewObject(std::move(made));
}

// The common end of creating and pasting: takes over the object, adds it, makes it active and
// shows it. The reference returned is borrowed from the collection.
TLirvoObject& TFormList::AddNewObject(std::unique_ptr<TLirvoObject> object) {
  TLirvoCollection* list = Collection();
  if (list == nullptr) throw EQ6InternalError("TFormList.AddNewObject");
  list->CheckRoomForAnother();
  TLirvoObject& added = list->AddAsChange(std::move(object));
  list->SetActObject(&added);
  FillList();
  // The filter is left alone here, unlike in SetActObject(). The user is told why no row appears,
  // and the info page still shows the new object.
  if (FModel->RowOf(added.GetGUID()) < 0)
    Q6().UI().ShowMessage(Tr("Das neue Objekt ist in der gefilterten Liste nicht sichtbar"));
  else
    SelectObject(&added);
  ShowActObject();
  return added;
}

bool TFormList::GetCanPaste() const {
  const TLirvoCollection* list = Collection();
  return list != nullptr && GetClipboardListType() == list->RegID();
}

// Text marked on the info page goes before the object: it is copied as HTML and as plain text, and
// the object is copied only when nothing is marked.
void TFormList::EditCopy() {
  const QTextCursor cursor = hvInfo->textCursor();
  if (cursor.hasSelection()) {
    const QTextDocumentFragment selection = cursor.selection();
    Q6().UI().SetClipboardHtml(selection.toHtml().toStdString(), selection.toPlainText().toStdString());
    return;
  }
  const TLirvoCollection* list = Collection();
  TLirvoObject* active = ActObject();
  if (list == nullptr || active == nullptr) return;
  CopyObjectToClipboard(active, list->RegID(), true);
}

// Checks the clipboard in steps, from its list type to the object read from it. The object is
// owned here until AddNewObject(), so each early return discards it and leaves the project
// unchanged.
void TFormList::EditPaste() {
  TLirvoCollection* list = Collection();
  if (list == nullptr) return;
  IUserInterface& ui = Q6().UI();
  if (GetClipboardListType() != list->RegID()) {
    ui.ShowMessage(Tr("Kann nicht in diese Liste einfügen"));
    return;
  }
  std::unique_ptr<TLirvoObject> object;
  try {
    object = PasteObjectFromClipboard();
  } catch (const EQ6Error& error) {
    ui.ShowMessage(error.what(), TMsgKind::Error);
    return;
  }
  if (object == nullptr) {
    ui.ShowMessage(Tr("Kein Objekt in Zwischenablage"));
    return;
  }
  // The list tag and the record come apart only when another program wrote them.
  if (object->OwnCollection() != list) {
    ui.ShowMessage(Tr("Kann nicht in diese Liste einfügen"));
    return;
  }
  const std::optional<TNewNameAnswer> answer =
      AskRename(object->DomName(), object->EngName(), object->Locale(), _("Einfügen der Zwischenablage"));
  if (!answer) return;
  object->SetNames(answer->DomName, answer->EngName, answer->Language);
  // Pasted into the project it came from, or twice: the copy needs an identity of its own.
  if (FindObjectByGuid(object->GetGUID()) != nullptr) object->CreateGUID();
  MakeUsersOwn(*object);
  TLirvoObject& added = AddNewObject(std::move(object));
  (void)added.Check();
}

void TFormList::UpdateObj(const TLirvoRootObject& object) {
  if (ActObject() == &object) ShowActObject();
  // The rows are repainted in place. This does not sort or filter them again, so a changed object
  // keeps its row until the next filling.
  lbObjects->viewport()->update();
}

void TFormList::UpDateUnit(const TEinheit& unit) {
  TQ6Window::UpDateUnit(unit);
  // Goes through the timer, so that notices for several units in a row lead to one rebuild of the
  // page.
  TriggerShow();
}

void TFormList::ProjectReplaced() {
  // A new project may lack this collection. The window then has nothing to list and closes.
  if (Collection() == nullptr) return CloseWithoutAsking();
  // The combo boxes still hold objects of the old project and are refilled before the rows.
  ShowFilter();
  FillList();
  SelectObject(ActObject());
  TriggerShow();
}

void TFormList::FillObjectCombo(QComboBox& combo, const TLirvoList* list, const QString& anyText,
                                const std::function<bool(const TLirvoRootObject&)>& admit) {
  QSignalBlocker quiet(&combo);
  combo.clear();
  // The first entry stands for "no restriction" and carries an empty text as its data. The others
  // carry the GUID as text, by which SelectInCombo() finds them again.
  combo.addItem(anyText, QString());
  if (list == nullptr) return;
  for (int i = 0; i < list->Count(); ++i) {
    const TLirvoRootObject* object = list->GetObject(i);
    if (object == nullptr || (admit && !admit(*object))) continue;
    combo.addItem(ToQString(object->GetName()), ToQString(GUIDToString(object->GetGUID())));
  }
}

void TFormList::SelectInCombo(QComboBox& combo, const TGUID& guid) {
  QSignalBlocker quiet(&combo);
  const int index = guid.IsNull() ? 0 : combo.findData(ToQString(GUIDToString(guid)));
  // findData() answers -1 for a GUID that is not in the box, and the first entry is shown then.
  combo.setCurrentIndex(std::max(index, 0));
}

TGUID TFormList::ChosenInCombo(const QComboBox& combo) {
  const QString text = combo.currentData().toString();
  // The first entry has no GUID text and becomes the null GUID, the value SelectInCombo() turns
  // back into entry 0.
  if (text.isEmpty()) return {};
  return TryStringToGUID(text.toStdString()).value_or(TGUID{});
}

// The reviewed list.

TFormReviewedList::TFormReviewedList(TCollectionSlot slot, TListFilterKind kind, QWidget* parent)
    : TFormList(slot, kind, parent) {
  // Stands until Start() replaces it with the heading of the collection.
  setWindowTitle("FormReviewedList");
}

void TFormReviewedList::AddFilterControls(QFormLayout& form) {
  // Made without a parent: the box passes to the page when BuildFilterPage() adds the form to its
  // layout.
  cbReference = new QComboBox;
  cbReference->setToolTip(_("Filtern nach Refernz/Projekt"));
  form.addRow(_("Referenz/Projekt:"), cbReference);
  cbReview = new QComboBox;
  cbReview->setToolTip(_("Durch wen erfolgte das Review des Datensatzes"));
  form.addRow(_("Review durch:"), cbReview);
  cbReviewStatus = new QComboBox;
  cbReviewStatus->setToolTip(_("Reviewstatus"));
  cbReviewStatus->addItem(_("Alle"));
  for (int s = 0; s <= static_cast<int>(TReviewStatus::rsRevoked); ++s)
    cbReviewStatus->addItem(ToQString(ReviewStatusText(static_cast<TReviewStatus>(s))));
  form.addRow(_("Review Status:"), cbReviewStatus);
  // These choices run the filter but alone do not keep it when the window closes.
  connect(cbReference, &QComboBox::currentIndexChanged, this, [this] {
    if (Showing()) return;
    Filter().Reference = ChosenInCombo(*cbReference);
    FilterChanged(false);
  });
  connect(cbReview, &QComboBox::currentIndexChanged, this, [this] {
    if (Showing()) return;
    Filter().Reviewer = ChosenInCombo(*cbReview);
    FilterChanged(false);
  });
  connect(cbReviewStatus, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    // Unlike the data quality, the status is stored by its own value, with -1 for no restriction:
    // entry 3 stores status 2. ShowFilter() adds 1 to get back to the entry.
    Filter().ReviewStatus = index <= 0 ? -1 : index - 1;
    FilterChanged(false);
  });
}

void TFormReviewedList::ShowFilter() {
  TFormList::ShowFilter();
  // The base method has cleared FShowing again by now, so Showing() no longer holds back the
  // handlers of these boxes. Blocking their signals does it instead.
  QSignalBlocker a(cbReference), b(cbReview), c(cbReviewStatus);
  FillObjectCombo(*cbReference, ProjectCollection(TCollectionSlot::References), _("Alle"));
  const bool maker = Q6().MakerMode;
  // Outside maker mode only owners for which IsReviewer() holds are offered.
  FillObjectCombo(*cbReview, OwnerList(), QString(), [maker](const TLirvoRootObject& entry) {
    const auto* owner = dynamic_cast<const TQ6Owner*>(&entry);
    return maker || (owner != nullptr && owner->IsReviewer());
  });
  SelectInCombo(*cbReference, Filter().Reference);
  SelectInCombo(*cbReview, Filter().Reviewer);
  cbReviewStatus->setCurrentIndex(Filter().ReviewStatus + 1);
}

// The product list.

TFormProductList::TFormProductList(QWidget* parent)
    : TFormReviewedList(TCollectionSlot::Products, TListFilterKind::Product, parent) {}

void TFormProductList::AddFilterControls(QFormLayout& form) {
  TFormReviewedList::AddFilterControls(form);
  cbType = new QComboBox;
  cbType->setObjectName("cbType");
  // The position in this table is the value stored as TypFilter, with 0 for no restriction, so
  // entries must not be reordered or inserted on their own.
  const char* types[kProductTypeCount] = {N_("Alle"),
                                          N_("Energieträger"),
                                          N_("Festbrennstoffe"),
                                          N_("Flüssigbrennstoffe"),
                                          N_("Gase"),
                                          N_("andere Energieträger"),
                                          N_("Stoffe"),
                                          N_("Ressourcen"),
                                          N_("Emissionen in Luft"),
                                          N_("Reststoffe"),
                                          N_("Emissionen in Abwasser")};
  for (const char* type : types) cbType->addItem(_(type));
  form.addRow(_("Typ"), cbType);
  cbCategorie = new QComboBox;
  cbCategorie->setObjectName("cbCategorie");
  form.addRow(_("Produkt Gruppe"), cbCategorie);
  connect(cbType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    Filter().TypFilter = std::max(index, 0);
    FilterChanged(false);
  });
  connect(cbCategorie, &QComboBox::currentIndexChanged, this, [this] {
    if (Showing()) return;
    Filter().Category = ChosenInCombo(*cbCategorie);
    FilterChanged(false);
  });
}

void TFormProductList::ShowFilter() {
  TFormReviewedList::ShowFilter();
  QSignalBlocker a(cbType), b(cbCategorie);
  FillObjectCombo(*cbCategorie, ProjectCollection(TCollectionSlot::Categories), _("Alle"),
                  [](const TLirvoRootObject& entry) {
                    const auto* category = dynamic_cast<const TCategory*>(&entry);
                    // The collection holds categories of other kinds too; only those for products
                    // are offered here.
                    return category != nullptr && category->GeneralOC() == TCategoryOC::OCProduct;
                  });
  cbType->setCurrentIndex(Filter().TypFilter);
  SelectInCombo(*cbCategorie, Filter().Category);
}

// Goes through all processes and takes those whose product is the very object that is active,
// compared by pointer. GUIDs are returned so that the answer outlives later changes of the
// project.
std::vector<TGUID> TFormProductList::Suppliers() const {
  std::vector<TGUID> suppliers;
  const TLirvoObject* product = ActObject();
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  if (product == nullptr || processes == nullptr) return suppliers;
  for (int i = 0; i < processes->Count(); ++i) {
    const auto* process = dynamic_cast<const TProzess*>(processes->Object(i));
    if (process != nullptr && process->GetErzeugnis() == product) suppliers.push_back(process->GetGUID());
  }
  return suppliers;
}

void TFormProductList::ShowSuppliers() {
  const TLirvoObject* product = ActObject();
  if (product == nullptr) return;
  QDialog dialog(this);
  dialog.setWindowTitle(_("Lieferanten für '%s'").replace("%s", ToQString(product->GetName())));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setMinimumWidth(TQ6ObjectItemDelegate::kItemWidth);
  const TLirvoCollection* processes = ProjectCollection(TCollectionSlot::Processes);
  for (const TGUID& guid : Suppliers()) {
    // `processes` cannot be nullptr here: Suppliers() is empty in that case and the loop does not
    // run.
    auto* item = new QListWidgetItem(ToQString(processes->GetLirvoObjectByGUID(guid)->GetName()), list);
    item->setData(Qt::UserRole, ToQString(GUIDToString(guid)));
  }
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  TGUID chosen;
  // The handler captures local variables by reference. That holds because exec() keeps this method
  // running until the dialog has closed.
  connect(list, &QListWidget::itemDoubleClicked, &dialog, [&](QListWidgetItem* item) {
    chosen = TryStringToGUID(item->data(Qt::UserRole).toString().toStdString()).value_or(TGUID{});
    dialog.accept();
  });
  dialog.exec();
  if (chosen.IsNull()) return;
  // The process is looked up again after the dialog, as it may have been deleted while the dialog
  // was open.
  if (const TLirvoCollection* now = ProjectCollection(TCollectionSlot::Processes))
    if (auto* process = dynamic_cast<TLirvoObject*>(now->GetLirvoObjectByGUID(chosen))) process->Edit();
}

namespace {

// Accepts nullptr and answers false for it, because a dynamic_cast of a null pointer gives null.
// Callers can pass ActObject() unchecked.
bool IsMixedFuel(const TLirvoObject* product) {
  return dynamic_cast<const TGasFuelMix*>(product) != nullptr || dynamic_cast<const TSolidFuelMix*>(product) != nullptr;
}

}  // namespace

bool TFormProductList::GetCanRename() const { return TFormReviewedList::GetCanRename() && !IsMixedFuel(ActObject()); }

void TFormProductList::EditRename() {
  if (IsMixedFuel(ActObject())) return;
  TFormReviewedList::EditRename();
}

void TFormProductList::AddPopupItems(QMenu& menu) {
  QAction* suppliers = menu.addAction(_("Zeige Lieferanten"), this, [this] { ShowSuppliers(); });
  suppliers->setObjectName("ActShowSuppliers");
  suppliers->setStatusTip(_("Zeige alle Prozesse, die das gewählte Produkt liefern"));
  const TLirvoObject* product = ActObject();
  // Offered for energy carriers and materials; for products of other types the entry is greyed
  // out.
  suppliers->setEnabled(product != nullptr &&
                        (IsOfProductType(*product, kTypeEnergyCarriers) || IsOfProductType(*product, kTypeMaterials)));
  // A mixed fuel is computed from its mixer's inputs: it is changed there.
  if (IsMixedFuel(product))
    for (const char* name : {"ActEdit", "ActDuplicate"})
      if (auto* action = menu.findChild<QAction*>(QLatin1String(name))) action->setEnabled(false);
}

// The reference list.

TFormReferenceList::TFormReferenceList(QWidget* parent)
    : TFormList(TCollectionSlot::References, TListFilterKind::Reference, parent) {}

void TFormReferenceList::AddFilterControls(QFormLayout& form) {
  cbRefType = new QComboBox;
  cbRefType->setObjectName("cbRefType");
  cbRefType->addItem(_("Alle"));
  // The loop starts at 1, so the entry's index equals the value of TRefType and entry 0 stays free
  // for "Alle". The index can be stored as TypFilter without conversion.
  for (int t = 1; t <= static_cast<int>(kLastRefType); ++t)
    cbRefType->addItem(ToQString(RefTypeDescription(static_cast<TRefType>(t))));
  form.addRow(_("Referenztyp:"), cbRefType);
  connect(cbRefType, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (Showing()) return;
    Filter().TypFilter = std::max(index, 0);
    FilterChanged(false);
  });
}

void TFormReferenceList::FollowInfoLink(const QUrl& url) {
  const QString link = LinkText(url);
  // Links to objects, page switches and addresses with a scheme go to the base class. What remains
  // is a bare word such as "add_file", which only the reference pages use as a command.
  if (link.isEmpty() || link.contains(QLatin1Char('{')) || IsSwitchLink(link) || !url.scheme().isEmpty()) {
    TFormList::FollowInfoLink(url);
    return;
  }
  Q6().UI().ShowMessage(
      (link == QLatin1String("add_file") ? _("Loading File not yet implemented") : _("Not yet implemented"))
          .toStdString());
}

void TFormReferenceList::ShowFilter() {
  TFormList::ShowFilter();
  QSignalBlocker quiet(cbRefType);
  cbRefType->setCurrentIndex(Filter().TypFilter);
}

// The category list.

TFormCategoryList::TFormCategoryList(QWidget* parent)
    : TFormList(TCollectionSlot::Categories, TListFilterKind::Category, parent) {}

void TFormCategoryList::AddFilterControls(QFormLayout& form) {
  auto* box = new QGroupBox(_("Art der Kategorie"));
  auto* layout = new QVBoxLayout(box);
  rgCategoryOC = new QButtonGroup(this);
  const char* kinds[] = {N_("Alle"), N_("Produktkategorien"), N_("Prozesskategorien")};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(_(kinds[i]), box);
    rgCategoryOC->addButton(button, i);
    layout->addWidget(button);
  }
  rgCategoryOC->button(0)->setChecked(true);
  // Inserted as row 0, so the box stands above the search words although the base class made its
  // rows first.
  form.insertRow(0, box);
  connect(rgCategoryOC, &QButtonGroup::idClicked, this, [this](int id) {
    Filter().CategoryClass = id;
    FilterChanged(false);
  });
}

// The factor-set list.

TFormFactorList::TFormFactorList(TCollectionSlot slot, QWidget* parent)
    : TFormList(slot, TListFilterKind::Plain, parent) {}

// Makes the active set the one selected for calculations. The others are switched off first, so
// two sets are not selected at once in between.
void TFormFactorList::SelectActiveSet() {
  auto* sets = dynamic_cast<TFactorCollection*>(Collection());
  auto* active = dynamic_cast<TQ6Factor*>(ActObject());
  if (sets == nullptr || active == nullptr) return;
  for (int i = 0; i < sets->Count(); ++i)
    if (auto* set = dynamic_cast<TQ6Factor*>(sets->Object(i)); set != nullptr && set != active) set->SetSelected(false);
  active->SetSelected(true);
  // The collection keeps its own note of the selected set, which has to agree with the flags of
  // the sets.
  sets->SetSelectedObject(active);
  // The change touches no rows, so the list is told to repaint to show it.
  lbObjects->viewport()->update();
}

void TFormFactorList::AddPopupItems(QMenu& menu) {
  QAction* select = menu.addAction(_("Auswählen"), this, [this] { SelectActiveSet(); });
  select->setObjectName("ActSelectSet");
  select->setStatusTip(_("Berechnungen mit diesen Einstellungen durchführen"));
  select->setEnabled(ActObject() != nullptr);
}

}  // namespace lirvo
