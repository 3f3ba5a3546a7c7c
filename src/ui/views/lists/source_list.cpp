/*
 * Shows the project's source collection as a single-selection list and keeps the collection's
 * active object and the current row in step. A row change runs from the view through ActivateRow
 * into the collection. Commands go the other way: they change the collection first and then call
 * FillList, which sorts, refills the model and selects the active row again. The collection is
 * fetched anew for each operation, and the commands that change it return early when there is
 * none.
 */
#include "ui/views/lists/source_list.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "core/owning_cast.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "exchange/clipboard/object_clipboard.h"
#include "ui/framework/controls/object_list_model.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/richtext/format_bar.h"
#include "ui/framework/base/ui_text.h"
#include "ui/views/lists/list_commands.h"

#include <QCoreApplication>
#include <QListView>
#include <QMenu>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include <optional>

namespace lirvo {
namespace {

// Used for the list's fixed width and, with 8 added, for the window: the 8 are the left and right
// layout margins of 4 each.
constexpr int kListWidth = TQ6ObjectItemDelegate::kItemWidth;

/// Runs the list command `name` (a shared table entry) on `selection`.
void RunListCommand(const char* name, const TListSelection& selection) {
  const TListCommand* command = FindListCommand(name);
  // An unknown name is a programming error and throws, whereas an entry without a Run function is
  // passed over silently.
  if (command == nullptr) throw EQ6InternalError("TFormSourceList.RunListCommand");
  if (command->Run) command->Run(selection);
}

}  // namespace

TFormSourceList::TFormSourceList(QWidget* parent) : TQ6Window(parent), FModel(new TQ6ObjectListModel(this)) {
  setObjectName(QStringLiteral("FormSourceList"));
  setWindowTitle(_("Quellen"));
  resize(kListWidth + 8, 262);
  clbSources = new QListView(this);
  clbSources->setObjectName(QStringLiteral("clbSources"));
  // Must precede the connection to selectionModel() below: setModel gives the view a new selection
  // model, and a connection made earlier would stay with the old one.
  clbSources->setModel(FModel);
  // The delegate gets a callback instead of a number, so it reads the model's current value
  // whenever it asks.
  clbSources->setItemDelegate(
      new TQ6ObjectItemDelegate([this] { return FModel->NumberBitmaps(); }, clbSources));
  clbSources->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without this policy the view would not emit customContextMenuRequested, and the popup would
  // never open.
  clbSources->setContextMenuPolicy(Qt::CustomContextMenu);
  clbSources->setFixedWidth(kListWidth);
  clbSources->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(clbSources);
  // The window never grows wider than its list: there is nothing beside it.
  setMaximumWidth(kListWidth + 8);

  connect(clbSources->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { ActivateRow(index); });
  // The position arrives in viewport coordinates, so the viewport does the mapping. popup()
  // returns at once; the menu lives on in FPopup until the next request.
  connect(clbSources, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu()->popup(clbSources->viewport()->mapToGlobal(at)); });
  // Comes after the connections, so row changes caused by this first fill already reach
  // ActivateRow.
  FillList();
}

TLirvoCollection* TFormSourceList::Collection() const { return ProjectCollection(TCollectionSlot::Sources); }

TLirvoObject* TFormSourceList::ActObject() const {
  const TLirvoCollection* sources = Collection();
  return sources ? sources->ActObject() : nullptr;
}

// Sorting comes before filling so that the rows take the sorted order, and selecting comes last
// because the row is looked up in the filled model. Without a collection the list is just emptied.
void TFormSourceList::FillList() {
  TLirvoCollection* sources = Collection();
  if (sources == nullptr) {
    FModel->Clear();
    return;
  }
  sources->ReSort();
  FModel->FillFromList(sources);
  SelectRow(sources->ActObject());
}

void TFormSourceList::SelectRow(const TLirvoObject* source) { SelectObjectRow(*clbSources, *FModel, source); }

void TFormSourceList::SetActObject(TLirvoObject* source) {
  TLirvoCollection* sources = Collection();
  if (sources == nullptr || source == nullptr) return;
  // The collection is set before the row, so if selecting the row triggers ActivateRow, that sets
  // the same object once more and changes nothing.
  sources->SetActObject(source);
  SelectRow(source);
}

void TFormSourceList::ActivateRow(const QModelIndex& index) {
  TLirvoCollection* sources = Collection();
  // An invalid index means that no row is current; the collection then keeps its active object.
  // The same holds below for a row whose entry is not a TLirvoObject.
  if (sources == nullptr || !index.isValid()) return;
  auto* source = dynamic_cast<TLirvoObject*>(FModel->ObjectAt(index.row()));
  if (source == nullptr) return;
  sources->SetActObject(source);
  // The GUID goes to the status line, where it can be read off while
  // sources are compared with other projects.
  QStatusTipEvent tip(ToQString(source->GUIDString()));
  // sendEvent delivers before it returns, so an event on the stack is enough here; postEvent would
  // need one from the heap.
  QCoreApplication::sendEvent(window(), &tip);
}

// Snapshot handed to the shared list commands. Rows that stand for no object are left out of
// Visible, and Active keeps its default when no source is active.
TListSelection TFormSourceList::Selection() {
  TListSelection selection;
  selection.List = Collection();
  selection.Window = this;
  for (int row = 0; row < FModel->rowCount(); ++row)
    if (FModel->IsObjectRow(row)) selection.Visible.push_back(FModel->GuidAt(row));
  if (const TLirvoObject* active = ActObject()) selection.Active = active->GetGUID();
  return selection;
}

bool TFormSourceList::GetCanDelete() const {
  const TLirvoObject* source = ActObject();
  // Maker mode answers true even without an active source; EditDelete therefore checks for null
  // itself.
  if (Q6().MakerMode) return true;
  return source != nullptr && source->CanEdit() && source->GetCanDelete();
}

bool TFormSourceList::GetCanRename() const {
  const TLirvoObject* source = ActObject();
  // The null check must stay first, since the following tests read the source. An open editor for
  // the same GUID blocks renaming.
  return source != nullptr && Q6().UI().FindEditor(source->GetGUID()) == nullptr && source->CanEdit();
}

QMenu* TFormSourceList::PopupMenu() {
  // The previous menu goes with all its actions, so a pointer from an earlier call is invalid
  // after this one. On the first call FPopup is null and delete does nothing.
  delete FPopup;
  FPopup = new QMenu(this);
  // Enabled states are fixed while the menu is built; a later change of the active source shows
  // only in the next menu.
  const bool active = ActObject() != nullptr;
  QAction* add = FPopup->addAction(_("Neu"), this, [this] { EditNew(); });
  add->setObjectName(QStringLiteral("ActNew"));
  add->setStatusTip(_("Neue Datenquelle einfügen"));
  QAction* remove = FPopup->addAction(_("Löschen"), this, [this] { EditDelete(); });
  remove->setObjectName(QStringLiteral("ActDelete"));
  remove->setStatusTip(_("Datenquelle löschen"));
  remove->setEnabled(CanDelete());
  QAction* rename = FPopup->addAction(_("Umbenennen"), this, [this] { EditRename(); });
  rename->setObjectName(QStringLiteral("ActRename"));
  rename->setStatusTip(_("Datenquelle umbenennen"));
  rename->setEnabled(CanRename());
  FPopup->addSeparator();
  QAction* links =
      FPopup->addAction(_("Zeige Verknüpfungen"), this, [this] { RunListCommand("ActShowLinks", Selection()); });
  links->setObjectName(QStringLiteral("ActShowLinks"));
  links->setStatusTip(_("Zeige alle Verknüpfungen auf das aktuelle Objekt"));
  links->setEnabled(active);
  if (!Q6().MakerMode) return FPopup;
  QMenu* admin = FPopup->addMenu(_("Administration"));
  QAction* replace =
      admin->addAction(_("Ersetze Verknüpfungen"), this, [this] { RunListCommand("ActReplaceLinks", Selection()); });
  replace->setObjectName(QStringLiteral("ActReplaceLinks"));
  replace->setStatusTip(_("Ersetze alle Verknüpfungen auf das aktuelle Objekt"));
  replace->setEnabled(active);
  QAction* owner = admin->addAction(_("Besitzer setzen"), this, [this] { SetOwnerAndColour(); });
  owner->setObjectName(QStringLiteral("ActSetOwner"));
  return FPopup;
}

void TFormSourceList::EditCopy() {
  TLirvoObject* source = ActObject();
  if (source == nullptr) return;
  CopyObjectToClipboard(source, source->RegID(), true);
}

void TFormSourceList::EditNew() {
  TLirvoCollection* sources = Collection();
  if (sources == nullptr) return;
  std::unique_ptr<TLirvoObject> made = OwningCastOrNull<TLirvoObject>(sources->MakeNewLirvoObject(0));
  if (made == nullptr) return;
  // Ownership moves into the collection and `made` is empty afterwards, so the returned reference
  // is what the next step uses.
  TLirvoObject& added = sources->AddAsChange(std::move(made));
  // Set before FillList, which selects whatever source is active.
  sources->SetActObject(&added);
  FillList();
}

void TFormSourceList::EditDelete() {
  TLirvoCollection* sources = Collection();
  TLirvoObject* source = ActObject();
  if (sources == nullptr || source == nullptr) return;
  if (!ConfirmDelete(*source, [source] { return !source->GetCanDelete(); })) return;
  // DeleteObject hands the source back, and the reset destroys it at once; `source` must not be
  // used from here on.
  std::unique_ptr<TLirvoObject> removed = sources->DeleteObject(source);
  removed.reset();
  sources->ReSort();
  // After the sort, so the first source in list order becomes active. Deleting one of three leaves
  // two and activates Object(0); deleting the last one leaves none active.
  sources->SetActObject(sources->Count() > 0 ? sources->Object(0) : nullptr);
  FillList();
}

void TFormSourceList::EditRename() {
  TLirvoCollection* sources = Collection();
  TLirvoObject* source = ActObject();
  if (sources == nullptr || source == nullptr) return;
  // The menu action is disabled in this case, so only a direct call can get here.
  if (!source->CanEdit()) throw EQ6InternalError("TFormList.EditRename");
  if (!RenameFromDialog(*source)) return;
  // Refilled because a new name can change the sort position.
  FillList();
}

// Asks everything before changing anything: leaving the owner or colour dialog ends the command
// with all sources untouched. An answer other than No or All leaves `targets` empty, so the loop
// has nothing to do.
void TFormSourceList::SetOwnerAndColour() {
  TLirvoCollection* sources = Collection();
  TQ6Ownerlist* owners = OwnerList();
  if (sources == nullptr || owners == nullptr) return;
  TLirvoRootObject* chosen = nullptr;
  if (!SelectObject(*owners, {}, _("Dateneingabe durch"), chosen)) return;
  // May be null when the choice is no TQ6Owner; then the owners stay as they are and only the
  // colour is applied.
  auto* owner = dynamic_cast<TQ6Owner*>(chosen);
  const std::optional<TColor> colour = SelectColor(0);
  if (!colour) return;
  std::vector<TLirvoObject*> targets;
  switch (Q6().UI().Ask(Tr("Sollen bei allen sichtbaren Objekten die Besitzer und die Farbe geändert werden?"),
                        TMsgButtons::NoCancelAll)) {
    case TMsgResult::No:
      if (TLirvoObject* active = ActObject()) targets.push_back(active);
      break;
    case TMsgResult::All:
      for (int i = 0; i < sources->Count(); ++i)
        if (TLirvoObject* source = sources->Object(i)) targets.push_back(source);
      break;
    default: break;
  }
  for (TLirvoObject* source : targets) {
    if (owner != nullptr) source->SetOwner(owner);
    // The colour also decides the protection: 0 gives SetProtected(false, 0), while 255 gives
    // SetProtected(true, 255).
    source->SetProtected(*colour != 0, *colour);
  }
  FillList();
}

// Only repaints; the rows keep their order until the next FillList.
void TFormSourceList::UpdateObj(const TLirvoRootObject& /*object*/) { clbSources->viewport()->update(); }

void TFormSourceList::ProjectReplaced() {
  // With no sources collection there is nothing to list, so the window closes itself.
  if (Collection() == nullptr) return CloseWithoutAsking();
  FillList();
}

}  // namespace lirvo
