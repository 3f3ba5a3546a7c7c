/*
 * Lets the user pick one object of a collection, from a combo box or a list box. Each widget owns
 * a TQ6ObjectListModel and translates between row, object and GUID through it. Setting a new
 * filter or class refills the model and goes to the first row, while a replaced project refreshes
 * the rows and finds the selected object again by GUID, as its row number may have changed. The
 * combo box must allow for a filler in row 0; the list box has to keep Qt's current row and its
 * selection in step.
 */
#include "ui/framework/controls/object_combo.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_list.h"
#include "core/root_object.h"
#include "core/ui_services.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/model_notices.h"
#include "ui/framework/base/ui_text.h"

#include <QWheelEvent>

#include <algorithm>

namespace lirvo {

namespace {

/// A delegate that asks `model` for its glyph slots whenever it draws.
TQ6ObjectItemDelegate* MakeDelegate(const TQ6ObjectListModel* model, QObject* parent) {
  // The lambda holds a bare pointer, so the model must live as long as the delegate draws; both
  // callers parent the two to the same widget.
  return new TQ6ObjectItemDelegate([model] { return model->NumberBitmaps(); }, parent);
}

}  // namespace

// ---- Combo box -------------------------------------------------------------------------

TQ6CustomComboBox::TQ6CustomComboBox(QWidget* parent)
    : QComboBox(parent), FModel(new TQ6ObjectListModel(this)) {
  setModel(FModel);
  setItemDelegate(MakeDelegate(FModel, this));
  setEditable(false);
  setMinimumContentsLength(20);
  setIconSize({kGlyphSize, kGlyphSize});
  // With `this` as context, Qt drops the connection when the widget is destroyed.
  connect(&ModelNotices(), &TModelNotices::ProjectReplaced, this, [this] { ProjectReplaced(); });
}

void TQ6CustomComboBox::SetFilter(TTestObject filter) {
  if (filter == FModel->Filter()) return;
  FModel->FillByFilter(filter);
  setCurrentIndex(count() > 0 ? 0 : -1);
}

void TQ6CustomComboBox::SetRefClass(std::int16_t classTag) {
  if (classTag == FModel->RefClass()) return;
  FModel->FillByClass(classTag);
  setCurrentIndex(count() > 0 ? 0 : -1);
}

void TQ6CustomComboBox::KeepSelection(const std::function<bool()>& refill) {
  // Row, GUID and filler state are read before `refill`, because afterwards the old row number may
  // belong to another object.
  const int before = currentIndex();
  const TGUID selected = FModel->GuidAt(before);
  const bool fillerSelected = FModel->HasFiller() && before == 0;
  if (!refill()) return;
  if (fillerSelected)
    setCurrentIndex(0);
  else if (selected != NullGUID)
    SetActGUID(selected);
  else
    setCurrentIndex(before < count() ? before : -1);
}

void TQ6CustomComboBox::UpdateList() {
  KeepSelection([this] {
    FModel->Fill();
    // Always true, so the selection is restored after every Fill; Refresh reports for itself
    // whether that is needed.
    return true;
  });
}

void TQ6CustomComboBox::SetNonEditEntry(const QString& text) {
  FModel->SetFixedText(text);
  setCurrentIndex(0);
}

void TQ6CustomComboBox::AddQ6Object(const TLirvoRootObject& object) { FModel->AddObject(object); }

TLirvoRootObject* TQ6CustomComboBox::ActObject() const {
  const int row = currentIndex();
  if (!FModel->ListedCollection() || row < 0) return nullptr;
  if (FModel->HasFiller() && row == 0) return nullptr;
  if (!FModel->IsObjectRow(row)) return nullptr;  // the fixed display chooses nothing
  TLirvoRootObject* object = FModel->ObjectAt(row);
  if (!object)
    Q6().UI().ShowMessage(_("Internal error: TQ6CustomComboBox.GetObject").toStdString(), TMsgKind::Error);
  return object;
}

void TQ6CustomComboBox::SelectNone() { setCurrentIndex(FModel->HasFiller() && count() > 0 ? 0 : -1); }

void TQ6CustomComboBox::SetActObject(const TLirvoRootObject* object) {
  if (!object) {
    SelectNone();
    return;
  }
  setCurrentIndex(FModel->RowOf(object->GetGUID()));
}

// Goes through ActObject, so a row whose object cannot be found brings up the error message here
// too.
TGUID TQ6CustomComboBox::ActGUID() const {
  const TLirvoRootObject* object = ActObject();
  return object ? object->GetGUID() : NullGUID;
}

void TQ6CustomComboBox::SetActGUID(const TGUID& guid) {
  if (guid == NullGUID) {
    SelectNone();
    return;
  }
  // Only an object of the collection counts, as the collection would find it.
  const TLirvoList* list = Collection();
  // A GUID the collection does not know ends at the filler, if there is one; a known one goes to
  // whatever row RowOf gives.
  const TLirvoRootObject* object = list ? list->GetLirvoObjectByGUID(guid) : nullptr;
  if (!object) {
    SelectNone();
    return;
  }
  setCurrentIndex(FModel->RowOf(guid));
}

void TQ6CustomComboBox::ProjectReplaced() {
  KeepSelection([this] { return FModel->Refresh(); });
}

void TQ6CustomComboBox::showPopup() {
  // Objects may have joined or left the collection while notices were off.
  KeepSelection([this] { return FModel->Refresh(); });
  QComboBox::showPopup();
}

// ---- List box --------------------------------------------------------------------------

TQ6CustomListbox::TQ6CustomListbox(QWidget* parent)
    : QListView(parent), FModel(new TQ6ObjectListModel(this)) {
  setModel(FModel);
  setItemDelegate(MakeDelegate(FModel, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(true);
  connect(&ModelNotices(), &TModelNotices::ProjectReplaced, this, [this] { ProjectReplaced(); });
}

void TQ6CustomListbox::SetFilter(TTestObject filter) {
  if (filter == FModel->Filter()) return;
  FModel->FillByFilter(filter);
  SetCurrentRow(0);
}

void TQ6CustomListbox::SetRefClass(std::int16_t classTag) {
  if (classTag == FModel->RefClass()) return;
  FModel->FillByClass(classTag);
  SetCurrentRow(0);
}

TLirvoList* TQ6CustomListbox::Collection() const {
  if (FModel->ListTyp() > TListTyp::lt_References) throw EQ6InternalError("TQ6CustomListbox.GetCollection");
  return FModel->Collection();
}

void TQ6CustomListbox::UpdateList() { FModel->FillByFilter(FModel->Filter()); }

void TQ6CustomListbox::AddQ6Object(const TLirvoRootObject& object) { FModel->AddObject(object); }

int TQ6CustomListbox::CurrentRow() const {
  const QModelIndex index = currentIndex();
  // Qt keeps the current index apart from the selection, so a valid index counts only when it is
  // also selected.
  return index.isValid() && selectionModel()->isSelected(index) ? index.row() : -1;
}

void TQ6CustomListbox::SetCurrentRow(int row) {
  if (row < 0 || row >= FModel->rowCount()) {
    selectionModel()->clearSelection();
    setCurrentIndex({});
    return;
  }
  setCurrentIndex(FModel->index(row));
  // Selects explicitly, since CurrentRow needs the row both current and selected.
  selectionModel()->select(FModel->index(row), QItemSelectionModel::ClearAndSelect);
}

TLirvoRootObject* TQ6CustomListbox::ActObject() const {
  if (!FModel->ListedCollection()) return nullptr;
  return FModel->ObjectAt(CurrentRow());
}

void TQ6CustomListbox::SetActObject(const TLirvoRootObject* object) {
  SetCurrentRow(object ? FModel->RowOf(object->GetGUID()) : -1);
}

void TQ6CustomListbox::ProjectReplaced() {
  const TGUID selected = FModel->GuidAt(CurrentRow());
  if (!FModel->Refresh()) return;
  SetCurrentRow(FModel->RowOf(selected));
}

void TQ6CustomListbox::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int count = FModel->rowCount();
  // Also protects the clamp below, whose upper bound would be -1 for an empty list.
  if (count == 0) return;
  const QPoint angle = event->angleDelta();
  const int delta = angle.y() != 0 ? angle.y() : angle.x();
  const int divisor = event->modifiers() & Qt::ShiftModifier ? 10 : 120;
  const int current = currentIndex().isValid() ? currentIndex().row() : -1;
  // From row 5 a delta of 120 leads to row 4, and with Shift to 5 - 12 = -7, held at 0. The
  // division drops fractions, so 60 without Shift moves no row; with no current row (-1) it
  // selects the first.
  SetCurrentRow(std::clamp(current - delta / divisor, 0, count - 1));
}

}  // namespace lirvo
