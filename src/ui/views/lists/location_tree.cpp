/*
 * Shows the project's location tree in a tree view and lets the user delete, rename or replace the
 * selected node. The model keeps no copy of the tree: an index carries a pointer to its node, and
 * rows are counted along the sibling chain at each request. A change in the tree's structure must
 * therefore be followed by a model reset, which the window does through BuildTree. The commands
 * take their target from ActLocation, so they act on the selected node, while a changed name or
 * description needs just a repaint of its row through UpdateObj.
 */
#include "ui/views/lists/location_tree.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "refdata/locations.h"
#include "ui/framework/dialogs/generic_dialogs.h"
#include "ui/framework/base/ui_text.h"

#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace lirvo {

// ---- The model -------------------------------------------------------------------------------

TQ6HierachicObject* TLocationTreeModel::NthOfChain(TQ6HierachicObject* first, int row) {
  // Walks `row` steps to the right: in a chain A, B, C row 2 gives C, while row 3 runs off the end
  // and gives nullptr, which index() turns into an invalid index.
  TQ6HierachicObject* node = first;
  for (int i = 0; node != nullptr && i < row; ++i) node = node->RightSib();
  return node;
}

// The inverse of NthOfChain: counts the siblings before `node`, so C in the chain A, B, C gets 2.
// The cost grows with the number of siblings.
int TLocationTreeModel::RowOf(const TQ6HierachicObject& node) {
  const TQ6HierachicObject* parent = node.Parent();
  if (parent == nullptr) return 0;  // the root is the only top-level row
  int row = 0;
  for (const TQ6HierachicObject* sibling = parent->Child(); sibling && sibling != &node; sibling = sibling->RightSib())
    ++row;
  return row;
}

QModelIndex TLocationTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column != 0) return {};
  TQ6HierachicObject* node = nullptr;
  if (!parent.isValid()) {
    // The invisible parent has one child, the root; without a tree nothing is listed.
    if (row == 0 && HasLocationTree()) node = &LocationTree();
  } else if (const TQ6Location* owner = LocationAt(parent)) {
    node = NthOfChain(owner->Child(), row);
  }
  return node ? createIndex(row, 0, node) : QModelIndex();
}

QModelIndex TLocationTreeModel::parent(const QModelIndex& child) const {
  const TQ6Location* location = LocationAt(child);
  // The root answers with an invalid index, which is how Qt recognises a top-level row.
  if (location == nullptr || location->Parent() == nullptr) return {};
  TQ6HierachicObject* up = location->Parent();
  return createIndex(RowOf(*up), 0, up);
}

int TLocationTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return HasLocationTree() ? 1 : 0;
  // By Qt's convention only cells of column 0 have children.
  if (parent.column() != 0) return 0;
  const TQ6Location* location = LocationAt(parent);
  int count = 0;
  for (const TQ6HierachicObject* node = location ? location->Child() : nullptr; node; node = node->RightSib()) ++count;
  return count;
}

int TLocationTreeModel::columnCount(const QModelIndex& /*parent*/) const { return 1; }

QVariant TLocationTreeModel::data(const QModelIndex& index, int role) const {
  const TQ6Location* location = LocationAt(index);
  if (location == nullptr) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQString(location->GetName());
    case Qt::ToolTipRole: return ToQString(location->Description());
    default: return {};
  }
}

Qt::ItemFlags TLocationTreeModel::flags(const QModelIndex& index) const {
  // A node's text is never edited in place.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

TQ6Location* TLocationTreeModel::LocationAt(const QModelIndex& index) const {
  // The internal pointer of another model's index would not be a location, so such an index is
  // refused before the cast.
  if (!index.isValid() || index.model() != this) return nullptr;
  return static_cast<TQ6Location*>(static_cast<TQ6HierachicObject*>(index.internalPointer()));
}

QModelIndex TLocationTreeModel::IndexOf(const TQ6Location* location) const {
  // HasLocationTree is asked before LocationTree is used. A location whose root is not the
  // displayed one gets no index, since its row would mean nothing in this view.
  if (location == nullptr || !HasLocationTree() || &location->TreeRoot() != &LocationTree()) return {};
  return createIndex(RowOf(*location), 0, const_cast<TQ6Location*>(location));
}

void TLocationTreeModel::Rebuild() {
  // There is nothing to reload between the two calls; the reset alone makes attached views drop
  // their indexes, with the node pointers in them, and ask for the rows again.
  beginResetModel();
  endResetModel();
}

// ---- The window ------------------------------------------------------------------------------

TFormLocations::TFormLocations(QWidget* parent)
    : TQ6Window(parent), tvLocations(new QTreeView(this)), LblNode(new QLabel(this)),
      FModel(new TLocationTreeModel(this)) {
  setObjectName(QStringLiteral("FormLocations"));
  setWindowTitle(_("Ortsbezüge"));
  resize(372, 269);
  tvLocations->setObjectName(QStringLiteral("tvLocations"));
  tvLocations->setModel(FModel);
  tvLocations->setHeaderHidden(true);
  tvLocations->setFrameShape(QFrame::NoFrame);
  tvLocations->setIndentation(19);
  tvLocations->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvLocations->setSelectionMode(QAbstractItemView::SingleSelection);
  tvLocations->setContextMenuPolicy(Qt::CustomContextMenu);
  LblNode->setObjectName(QStringLiteral("LblNode"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tvLocations, 1);
  layout->addWidget(LblNode);
  // Connected after setModel, because that call gives the view the selection model used here.
  connect(tvLocations->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    const TQ6Location* location = FModel->LocationAt(index);
    LblNode->setText(location ? ToQString(location->Description()) : _("Zweig"));
  });
  connect(tvLocations, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu()->popup(tvLocations->viewport()->mapToGlobal(at)); });
  // Comes last, as it needs the model set and the label in place.
  BuildTree();
}

void TFormLocations::BuildTree() {
  FModel->Rebuild();
  tvLocations->setCurrentIndex({});
  tvLocations->clearSelection();
  // A model reset clears the selection without emitting currentChanged, so the label is put back
  // here rather than left to the handler.
  LblNode->setText(_("Zweig"));
  tvLocations->collapseAll();
  // Opens the root to show its children; without a tree the index is invalid and the view ignores
  // it.
  tvLocations->expand(FModel->index(0, 0));
}

TQ6Location* TFormLocations::ActLocation() const {
  const QModelIndex current = tvLocations->currentIndex();
  // The current item can be unselected, for instance after a Ctrl+click on it; the commands then
  // have no target.
  if (!tvLocations->selectionModel()->isSelected(current)) return nullptr;
  return FModel->LocationAt(current);
}

void TFormLocations::SelectLocation(const TQ6Location* location) {
  const QModelIndex index = FModel->IndexOf(location);
  if (!index.isValid()) return;
  // scrollTo also expands the collapsed ancestors, so a deeply nested node becomes visible. An
  // unknown location has already returned and leaves the selection as it was.
  tvLocations->scrollTo(index);
  tvLocations->setCurrentIndex(index);
}

QMenu* TFormLocations::PopupMenu() {
  // The menu is built anew so that its enabled states match the present selection; a pointer from
  // an earlier call is dead from here on.
  delete FPopup;
  FPopup = new QMenu(this);
  const TQ6Location* location = ActLocation();
  QAction* remove = FPopup->addAction(_("Löschen"), this, &TFormLocations::DeleteNode);
  remove->setObjectName(QStringLiteral("miDelete"));
  remove->setShortcut(QKeySequence(Qt::Key_Delete));
  remove->setStatusTip(_("Löschen den Knoten"));
  remove->setEnabled(location != nullptr && !location->IsReadOnly());
  QAction* rename = FPopup->addAction(_("Umbenennen"), this, &TFormLocations::RenameNode);
  rename->setObjectName(QStringLiteral("miRename"));
  rename->setStatusTip(_("Umbenennen des Knotens"));
  rename->setEnabled(location != nullptr && location->CanRename());
  QAction* replace = FPopup->addAction(_("Wechseln"), this, &TFormLocations::ReplaceNode);
  replace->setObjectName(QStringLiteral("miReplace"));
  replace->setStatusTip(_("Wechsele alle Bezüge auf diesen Eintrag"));
  return FPopup;
}

void TFormLocations::DeleteNode() {
  TQ6Location* location = ActLocation();
  // Regions, countries and sublocations in use stay, whoever calls.
  if (location == nullptr || location->IsReadOnly() || location->Parent() == nullptr) return;
  const std::string question = TrFormat("Soll der Knoten '%s' gelöscht werden?", location->GetName());
  if (Q6().UI().Ask(question, TMsgButtons::YesNo) != TMsgResult::Yes) return;
  location->Remove();  // its children join its parent
  // The removal shifts rows and moves children, so the indexes held by the view no longer fit.
  // Afterwards nothing is selected and only the root is open.
  BuildTree();
}

void TFormLocations::RenameNode() {
  TQ6Location* location = ActLocation();
  if (location == nullptr || !location->CanRename()) return;
  const std::optional<TNewNameAnswer> names =
      AskRename(location->DomName(), location->EngName(), location->Locale());
  // The selection is read again after the dialog instead of reusing the earlier pointer; the names
  // are dropped on Cancel or when nothing is selected any more.
  if (!names || (location = ActLocation()) == nullptr) return;
  location->SetNames(names->DomName, names->EngName, names->Language);
}

void TFormLocations::UpdateObj(const TLirvoRootObject& object) {
  // An object that is not a location becomes nullptr in the cast, and IndexOf answers that with an
  // invalid index. For a shown one dataChanged refreshes its row and, unlike a reset, keeps the
  // expansion and selection.
  const QModelIndex shown = FModel->IndexOf(dynamic_cast<const TQ6Location*>(&object));
  if (shown.isValid()) emit FModel->dataChanged(shown, shown);
}

void TFormLocations::ReplaceNode() {
  TQ6Location* location = ActLocation();
  if (location == nullptr) return;
  TQ6HierachicObject* chosen = AskReplaceHierarchyLink(*location);
  // Nothing happens without a choice, when the selection has gone after the dialog, or when the
  // node would be replaced by itself.
  if (chosen == nullptr || (location = ActLocation()) == nullptr || chosen == location) return;
  location->ReplaceWith(*chosen);
}

}  // namespace lirvo
