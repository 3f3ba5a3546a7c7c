/*
 * Keeps a flat vector of rows in step with a borrowed collection and paints them. A fill records
 * which rule picked the rows, swaps in a new vector under one model reset and notes a fingerprint
 * of the collection (address, stamp, count). After that, added and removed notices patch single
 * rows and move the fingerprint along, while Refresh compares it with the collection and rebuilds
 * when something was missed. Reads go from a row's GUID through Resolve to the live object, and
 * the delegate sees objects only through the model's roles.
 */
#include "ui/framework/controls/object_list_model.h"

#include "core/context.h"
#include "core/lirvo_collection.h"
#include "core/lirvo_object.h"
#include "core/owners.h"
#include "project/project.h"
#include "ui/framework/controls/drag_object.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/model_notices.h"
#include "ui/framework/base/ui_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <iterator>
#include <utility>

namespace lirvo {

TLirvoList* ListCollection(TListTyp type) {
  switch (type) {
    case TListTyp::lt_Products: return ProjectCollection(TCollectionSlot::Products);
    case TListTyp::lt_Processes: return ProjectCollection(TCollectionSlot::Processes);
    case TListTyp::lt_Scenarios: return ProjectCollection(TCollectionSlot::Scenarios);
    case TListTyp::lt_Categories: return ProjectCollection(TCollectionSlot::Categories);
    case TListTyp::lt_Standards: return ProjectCollection(TCollectionSlot::Standards);
    case TListTyp::lt_Sources: return ProjectCollection(TCollectionSlot::Sources);
    case TListTyp::lt_Owners: return OwnerList();
    case TListTyp::lt_References: return ProjectCollection(TCollectionSlot::References);
  }
  return nullptr;
}

TQ6ObjectListModel::TQ6ObjectListModel(QObject* parent) : QAbstractListModel(parent) { ListenToNotices(); }

void TQ6ObjectListModel::ListenToNotices() {
  TModelNotices& notices = ModelNotices();
  // Passing this as the context object ties each connection to the model's lifetime, so the
  // lambdas cannot run on a destroyed model.
  connect(&notices, &TModelNotices::ObjectAdded, this,
          [this](const TLirvoList* list, const TLirvoRootObject* object) { ObjectAdded(list, object); });
  connect(&notices, &TModelNotices::ObjectRemoved, this,
          [this](const TLirvoList* list, const TLirvoRootObject* object) { ObjectRemoved(list, object); });
}

// ListedCollection switches at once unless the rows come from a given list, while FRows still hold
// the old collection. Until the next fill the fingerprint names the former list, so a Refresh in
// between rebuilds the rows if the two lists differ.
void TQ6ObjectListModel::SetListTyp(TListTyp type) { FListTyp = type; }

// FGivenList is read only while the last fill was by given list. A pointer left from an earlier
// FillFromList stays stored after another kind of fill but is no longer touched.
const TLirvoList* TQ6ObjectListModel::ListedCollection() const {
  return FFillBy == TFillBy::Given ? FGivenList : Collection();
}

int TQ6ObjectListModel::NumberBitmaps() const {
  const TLirvoList* list = ListedCollection();
  return list ? list->NumberBitmaps() : 0;
}

void TQ6ObjectListModel::SetFiller(TFillCombo filler) {
  if (filler == FFiller) return;
  // Taken before FFiller changes, because HasFiller reads FFiller and the branches below depend on
  // the transition from old to new.
  const bool had = HasFiller();
  FFiller = filler;
  if (had && !HasFiller() && !FRows.empty() && FRows.front().Kind == TRowKind::Filler) {
    // The front row was checked to be a filler because after Clear the list can lack one although
    // a filler is set. The begin and end calls must enclose the vector change, or views keep wrong
    // indexes.
    beginRemoveRows({}, 0, 0);
    FRows.erase(FRows.begin());
    endRemoveRows();
  } else if (!had && HasFiller() && !FFixedText) {
    // A fixed text stays the sole row, so no filler is put in front of it; the new filler shows up
    // with the next fill.
    beginInsertRows({}, 0, 0);
    FRows.insert(FRows.begin(), TRow{TRowKind::Filler, {}});
    endInsertRows();
  } else if (HasFiller() && !FRows.empty()) {
    // One filler replaced another: the row stays and only its text has to be read again.
    emit dataChanged(index(0), index(0), {Qt::DisplayRole});
  }
}

void TQ6ObjectListModel::FillByFilter(TTestObject filter) {
  FFilter = filter;
  FFillBy = TFillBy::Filter;
  Fill();
}

void TQ6ObjectListModel::FillByClass(std::int16_t classTag) {
  FRefClass = classTag;
  FFillBy = TFillBy::Class;
  Fill();
}

void TQ6ObjectListModel::FillFromList(const TLirvoList* list, TObjectFilter admit) {
  FGivenList = list;
  FAdmit = std::move(admit);
  FFillBy = TFillBy::Given;
  Fill();
}

void TQ6ObjectListModel::Fill() {
  // After SetFixedText there is no rule to fill by, so the fixed row stays as it is.
  if (FFillBy == TFillBy::Nothing) return;
  FFixedText.reset();
  ReplaceRows(RowsOfCollection());
}

// The filler goes in even when no collection is loaded, so the result can be a single filler row.
// Items keep the collection's order, which InsertRow relies on later.
std::vector<TQ6ObjectListModel::TRow> TQ6ObjectListModel::RowsOfCollection() const {
  std::vector<TRow> rows;
  if (HasFiller()) rows.push_back({TRowKind::Filler, {}});
  const TLirvoList* list = ListedCollection();
  if (!list) return rows;
  for (const auto& item : list->Items())
    if (Admits(*item)) rows.push_back({TRowKind::Object, item->GetGUID()});
  return rows;
}

// Only the rule of the last fill decides. A filter or class tag from an earlier fill may still be
// stored, but FFillBy keeps it out of the answer.
bool TQ6ObjectListModel::Admits(const TLirvoRootObject& object) const {
  switch (FFillBy) {
    // Tag 0 must be caught here, since IsInstanceOfTag answers false for it and the list would
    // come out empty instead of complete.
    case TFillBy::Class: return FRefClass == 0 || IsInstanceOfTag(&object, FRefClass);
    case TFillBy::Given: return !FAdmit || FAdmit(object);
    case TFillBy::Filter:
    case TFillBy::Nothing: break;
  }
  return !FFilter || FFilter(&object, nullptr);
}

// The fingerprint is taken before endResetModel announces the new rows, so a listener that calls
// Refresh from that signal finds the model in step and starts no second reset.
void TQ6ObjectListModel::ReplaceRows(std::vector<TRow> rows) {
  beginResetModel();
  FRows = std::move(rows);
  Followed();
  endResetModel();
}

// Neither the filter nor RowOf is asked, so the caller decides what is appended. The Added mark
// lets Refresh carry the row over a rebuild and keeps InsertRow from taking it for part of the
// collection's order.
void TQ6ObjectListModel::AddObject(const TLirvoRootObject& object) {
  const int row = static_cast<int>(FRows.size());
  beginInsertRows({}, row, row);
  FRows.push_back({TRowKind::Object, object.GetGUID(), true});
  endInsertRows();
}

void TQ6ObjectListModel::SetFixedText(const QString& text) {
  FFilter = nullptr;
  FRefClass = 0;
  FFillBy = TFillBy::Nothing;
  // Set before the reset, because views read the text as soon as the reset ends.
  FFixedText = text;
  ReplaceRows({TRow{TRowKind::Fixed, {}}});
}

// The fill rule survives, unlike in SetFixedText: a later Fill brings the objects back, and an
// object that joins the collection still gets a row.
void TQ6ObjectListModel::Clear() {
  FFixedText.reset();
  ReplaceRows({});
}

TQ6ObjectListModel::TFingerprint TQ6ObjectListModel::CurrentFingerprint() const {
  const TLirvoList* list = ListedCollection();
  return list ? TFingerprint{list, list->CacheStamp(), list->Count()} : TFingerprint{};
}

// While a stamp is pending only address and count are compared. Example: a removal from a list of
// 5 leaves FFollowed.Count at 4, and a list that now counts 4 is in step whatever its stamp.
bool TQ6ObjectListModel::InStep(const TFingerprint& now) const {
  if (!FStampPending) return now == FFollowed;
  return now.List == FFollowed.List && now.Count == FFollowed.Count;
}

void TQ6ObjectListModel::Followed() {
  FFollowed = CurrentFingerprint();
  FStampPending = false;
}

bool TQ6ObjectListModel::Refresh() {
  if (InStep(CurrentFingerprint())) {
    // Nothing to rebuild, but this stores the stamp that a followed removal left open, so later
    // comparisons are exact again.
    Followed();
    return false;
  }
  std::vector<TRow> rows;
  // Without a fill rule there is no collection to read from, so the rows not added one by one
  // (such as a fixed text) are kept as they are.
  if (FFillBy == TFillBy::Nothing)
    std::copy_if(FRows.begin(), FRows.end(), std::back_inserter(rows), [](const TRow& r) { return !r.Added; });
  else
    rows = RowsOfCollection();
  // Rows added one by one move behind the rebuilt ones in their old order; those whose object can
  // no longer be found are dropped.
  for (const TRow& row : FRows)
    if (row.Added && Resolve(row.Guid)) rows.push_back(row);
  ReplaceRows(std::move(rows));
  return true;
}

void TQ6ObjectListModel::ObjectAdded(const TLirvoList* list, const TLirvoRootObject* object) {
  if (!list || !object || FFillBy == TFillBy::Nothing || FFixedText || list != ListedCollection()) return;
  // The object is in the list already.
  TFingerprint before = CurrentFingerprint();
  // Example: the rows followed a list of 4, which now counts 5. Taken back to 4, the fingerprint
  // matches if no other change slipped by. If it does not match, FFollowed stays old and the next
  // Refresh rebuilds.
  --before.Count;
  const bool inStep = InStep(before);
  // An object that AddObject already listed keeps its one row.
  if (RowOf(object->GetGUID()) < 0 && Admits(*object)) {
    const int row = InsertRow(*list, *object);
    beginInsertRows({}, row, row);
    FRows.insert(FRows.begin() + row, TRow{TRowKind::Object, object->GetGUID()});
    endInsertRows();
  }
  // An object the filter turned away counts as followed too, since having no row is its correct
  // state.
  if (inStep) Followed();
}

int TQ6ObjectListModel::InsertRow(const TLirvoList& list, const TLirvoRootObject& object) const {
  // The rows of a fill follow the list's order: walk both together.
  const int count = static_cast<int>(FRows.size());
  // Starts behind a filler. With the list A, B, C, D and the rows filler, A, D, adding C starts at
  // 1, passes A to reach 2, finds no row for B, and stops at C. The result 2 puts C before D.
  int row = 0;
  while (row < count && FRows[static_cast<std::size_t>(row)].Kind != TRowKind::Object) ++row;
  for (const auto& item : list.Items()) {
    if (item.get() == &object) break;
    if (row >= count) break;
    const TRow& next = FRows[static_cast<std::size_t>(row)];
    // An added row is not matched, so the walk halts there and the new row lands in front of those
    // appended one by one.
    if (!next.Added && next.Guid == item->GetGUID()) ++row;
  }
  return row;
}

// A fill row of the listed collection goes on a GUID match alone. Any other row goes only if its
// GUID still resolves to this very object, so a namesake by GUID in another collection does not
// cost it its row.
void TQ6ObjectListModel::ObjectRemoved(const TLirvoList* list, const TLirvoRootObject* object) {
  if (!object || object->GetGUID() == NullGUID) return;
  const bool listed = list && list == ListedCollection() && FFillBy != TFillBy::Nothing;
  // Measured against the full count, because the object is still in the list during the notice.
  const bool inStep = listed && InStep(CurrentFingerprint());
  // Runs backwards so that an erase does not shift rows still to be visited, and does not stop at
  // the first hit because an object can have several rows.
  for (int i = static_cast<int>(FRows.size()) - 1; i >= 0; --i) {
    const TRow& row = FRows[static_cast<std::size_t>(i)];
    if (row.Kind != TRowKind::Object || row.Guid != object->GetGUID()) continue;
    // A row added one by one may stand for an object of another collection.
    if (!(listed && !row.Added) && Resolve(row.Guid) != object) continue;
    beginRemoveRows({}, i, i);
    FRows.erase(FRows.begin() + i);
    endRemoveRows();
  }
  // The object leaves the list after this notice: the rows follow the list
  // as it will be once the removal is done.
  if (inStep) {
    // Example: a list of 5 is recorded as 4. A second removal then finds count 4 and is in step as
    // well, which leaves 3.
    FFollowed.Count = list->Count() - 1;
    FStampPending = true;
  }
}

TLirvoRootObject* TQ6ObjectListModel::Resolve(const TGUID& guid) const {
  if (guid == NullGUID) {
    // Only the owner list's guest entry carries the null GUID (the GUID
    // index leaves it out): it is found by a walk over the listed entries.
    const TLirvoList* list = ListedCollection();
    for (int i = 0; list != nullptr && i < list->Count(); ++i)
      if (TLirvoRootObject* object = list->GetObject(i); object != nullptr && object->GetGUID() == NullGUID) return object;
    return nullptr;
  }
  if (const TLirvoList* list = ListedCollection())
    if (TLirvoRootObject* object = list->GetLirvoObjectByGUID(guid)) return object;
  return FindObjectByGuid(guid);
}

TLirvoRootObject* TQ6ObjectListModel::ObjectAt(int row) const {
  if (!IsObjectRow(row)) return nullptr;
  return Resolve(FRows[static_cast<std::size_t>(row)].Guid);
}

// The range test comes before the vector access; ObjectAt and GuidAt rely on it for their own
// indexing.
bool TQ6ObjectListModel::IsObjectRow(int row) const {
  return row >= 0 && row < rowCount() && FRows[static_cast<std::size_t>(row)].Kind == TRowKind::Object;
}

TGUID TQ6ObjectListModel::GuidAt(int row) const {
  return IsObjectRow(row) ? FRows[static_cast<std::size_t>(row)].Guid : NullGUID;
}

// Filler and fixed rows carry a null GUID, so it cannot identify a row. With duplicates the first
// row wins.
int TQ6ObjectListModel::RowOf(const TGUID& guid) const {
  if (guid == NullGUID) return -1;
  for (std::size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].Kind == TRowKind::Object && FRows[i].Guid == guid) return static_cast<int>(i);
  return -1;
}

int TQ6ObjectListModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

QString TQ6ObjectListModel::FillerText() const {
  return FFiller == TFillCombo::fc_Blank ? QStringLiteral(" ") : ToQString(FillComboText(FFiller));
}

Qt::ItemFlags TQ6ObjectListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractListModel::flags(index);
  // Asks for the object itself, not just the row kind, so a row whose object has gone cannot start
  // a drag.
  if (index.isValid() && ObjectAt(index.row()) != nullptr) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

QStringList TQ6ObjectListModel::mimeTypes() const { return {QString::fromLatin1(TQ6DragObject::kMimeType)}; }

// The first index with a live object wins and the rest of a multiple selection is left out. The
// released pointer belongs to the caller, as Qt expects; nullptr means no drag starts.
QMimeData* TQ6ObjectListModel::mimeData(const QModelIndexList& indexes) const {
  // One object a drag: the drop targets take a single object.
  for (const QModelIndex& index : indexes)
    if (const TLirvoRootObject* object = index.isValid() ? ObjectAt(index.row()) : nullptr)
      return TQ6DragObject(object->GetGUID(), object->GetName()).ToMimeData().release();
  return nullptr;
}

QVariant TQ6ObjectListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const TRow& row = FRows[static_cast<std::size_t>(index.row())];
  if (role == IsObjectRole) return row.Kind == TRowKind::Object;
  if (row.Kind == TRowKind::Filler) return role == Qt::DisplayRole ? QVariant(FillerText()) : QVariant();
  if (row.Kind == TRowKind::Fixed)
    return role == Qt::DisplayRole ? QVariant(FFixedText.value_or(QString())) : QVariant();
  // Answered before the object is looked up, so a row whose object has gone still reports its
  // GUID.
  if (role == GuidRole) return ToQString(GUIDToString(row.Guid));
  const TLirvoRootObject* object = Resolve(row.Guid);
  if (!object) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return ToQString(object->GetName());
    case Qt::ForegroundRole: return BgrToQColor(object->GetColor());
    case SelectedColorRole: return BgrToQColor(object->GetColorSelected());
    case Qt::DecorationRole: return ObjectGlyph(*object);
    case AdditionalGlyphRole: {
      const QPixmap additional = AdditionalGlyph(*object);
      // The delegate tests whether the variant converts to a pixmap, which a wrapped null pixmap
      // would pass, so an empty picture is returned as an invalid variant.
      return additional.isNull() ? QVariant() : QVariant(additional);
    }
    default: return {};
  }
}

// ---- Drawing ---------------------------------------------------------------------------

TQ6ObjectItemDelegate::TQ6ObjectItemDelegate(std::function<int()> glyphSlots, QObject* parent)
    : QStyledItemDelegate(parent), FSlots(std::move(glyphSlots)) {}

QSize TQ6ObjectItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {kItemWidth, kGlyphSize};
}

void TQ6ObjectItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->save();
  painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
  // Asked at each paint, so a switch to a collection with another slot count takes effect without
  // a new delegate. An empty function reserves no slots.
  const int glyphSlots = FSlots ? FSlots() : 0;
  const QRect rect = option.rect;
  // With two slots the text starts at left + 2 * kGlyphSize + 4, with none at left + 4.
  const int textLeft = rect.left() + kGlyphSize * glyphSlots + 4;
  const bool isObject = index.data(TQ6ObjectListModel::IsObjectRole).toBool();
  QColor textColour = selected ? QColor(Qt::white) : QColor(Qt::black);
  if (isObject) {
    const QVariant glyph = index.data(Qt::DecorationRole);
    // An object row without a picture, such as one whose object has gone, gets an empty frame
    // across its reserved slots instead.
    if (glyphSlots > 0 && glyph.canConvert<QPixmap>())
      painter->drawPixmap(rect.left() + 2, rect.top(), glyph.value<QPixmap>());
    else if (glyphSlots > 0)
      painter->drawRect(rect.left() + 1, rect.top() + 1, kGlyphSize * glyphSlots - 1, kGlyphSize - 1);
    // A collection with a second picture per row lets the object draw it
    // beside the first.
    if (glyphSlots > 1)
      if (const QVariant additional = index.data(TQ6ObjectListModel::AdditionalGlyphRole);
          additional.canConvert<QPixmap>())
        painter->drawPixmap(rect.left() + kGlyphSize + 2, rect.top(), additional.value<QPixmap>());
    // A row whose object has gone yields no colour and keeps the black or white chosen above.
    const QVariant colour = index.data(selected ? int(TQ6ObjectListModel::SelectedColorRole) : int(Qt::ForegroundRole));
    if (colour.canConvert<QColor>()) textColour = colour.value<QColor>();
  }
  painter->setPen(textColour);
  painter->setFont(option.font);
  const QRect textRect(textLeft, rect.top(), rect.right() - textLeft, kGlyphSize);
  painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
  painter->restore();
}

// The view must already have a selection model and show `model`, because the row number is used as
// an index into it.
void SelectObjectRow(QAbstractItemView& view, const TQ6ObjectListModel& model, const TLirvoRootObject* object) {
  const int row = object ? model.RowOf(object->GetGUID()) : -1;
  // Must stand before both the clear and the change of the current row, since either would
  // otherwise reach the listeners.
  QSignalBlocker quiet(view.selectionModel());
  if (row < 0) {
    view.selectionModel()->clear();
    return;
  }
  view.setCurrentIndex(model.index(row));
  // The view scrolls to a new current row only through the selection model's
  // signals, which are held back here.
  view.scrollTo(model.index(row));
}

}  // namespace lirvo
