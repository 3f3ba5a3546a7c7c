/// The item model behind the object selection controls: the objects of one
/// program-wide collection, narrowed by a filter predicate or a class, with an
/// optional filler entry in front. Rows hold GUIDs and re-resolve them on every
/// access, so a replaced project never leaves a dangling pointer behind.
#ifndef UI_FRAMEWORK_CONTROLS_OBJECT_LIST_MODEL_H
#define UI_FRAMEWORK_CONTROLS_OBJECT_LIST_MODEL_H

#include "core/guid.h"
#include "core/hierarchic_object.h"
#include "ui/framework/controls/object_predicates.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAbstractItemView;

namespace lirvo {

class TLirvoList;
class TLirvoRootObject;

/// The program-wide collection a control lists.
enum class TListTyp : std::uint8_t {
  lt_Products,
  lt_Processes,
  lt_Scenarios,
  lt_Categories,
  lt_Standards,
  lt_Sources,
  lt_Owners,
  lt_References,
};

/// Which objects of a given collection a list offers; every object when empty.
using TObjectFilter = std::function<bool(const TLirvoRootObject&)>;

/// The collection of `type` in the current context (the owner list for
/// lt_Owners); nullptr while it is not loaded or for a value outside the
/// enumeration. Borrowed: look it up again rather than keep it.
TLirvoList* ListCollection(TListTyp type);

/// The objects of one collection as list rows: a program-wide collection
/// named by ListTyp, or one given directly (FillFromList).
///
/// The rows are set when the list is filled (Fill, AddObject, SetFixedText)
/// and follow the model's notices from then on: an object that joins the
/// listed collection and passes the filter gets a row at its place in the
/// collection's order, an object that leaves loses its row (a row added one
/// by one too). Names, colours and glyphs are read from the objects whenever
/// a view asks. A replaced project is listed anew by Refresh; until then a
/// row whose object has gone answers no object and an empty name.
class TQ6ObjectListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  enum TRole {
    /// The row's GUID as text; empty for the filler and a fixed text.
    GuidRole = Qt::UserRole + 1,
    /// True for a row that stands for an object (even one that has gone).
    IsObjectRole,
    /// The colour of the name while the row is selected (the object's colour inverted).
    SelectedColorRole,
    /// The second picture beside the glyph (a process's badge, a cost set's
    /// flag); none for objects without one.
    AdditionalGlyphRole,
  };

  explicit TQ6ObjectListModel(QObject* parent = nullptr);

  TListTyp ListTyp() const { return FListTyp; }
  /// Stores the collection kind; the rows stay until the next fill.
  void SetListTyp(TListTyp type);
  /// The collection of ListTyp now; nullptr while none is loaded. Borrowed.
  TLirvoList* Collection() const { return ListCollection(FListTyp); }
  /// The collection the rows come from: the one given to FillFromList while
  /// the list is filled from it, else Collection(). Borrowed.
  const TLirvoList* ListedCollection() const;
  /// How many glyph slots a row of the collection shows (0 without collection).
  int NumberBitmaps() const;

  /// The entry in front of the objects that stands for "no object": none, a
  /// blank, "Alle" or "Keine".
  TFillCombo Filler() const { return FFiller; }
  /// Changes the filler; the filler row appears or goes at once.
  void SetFiller(TFillCombo filler);
  bool HasFiller() const { return FFiller != TFillCombo::fc_Nothing; }

  TTestObject Filter() const { return FFilter; }
  std::int16_t RefClass() const { return FRefClass; }
  /// Empties the list and fills it with the filler and every object of the
  /// collection `filter` admits (all for nullptr). Later refreshes use it.
  void FillByFilter(TTestObject filter);
  /// The same with the objects of the class registered under `classTag` or
  /// derived from it (all for 0).
  void FillByClass(std::int16_t classTag);
  /// Lists the filler and the objects of `list` that `admit` passes (all
  /// when empty), for a collection no ListTyp names (an object's own). The
  /// list is borrowed and must outlive the model's use of it; nullptr
  /// empties the list. Later refreshes use it until another fill.
  void FillFromList(const TLirvoList* list, TObjectFilter admit = {});
  /// Fills again by whichever of filter, class or given collection was set
  /// last; nothing when the list was never filled from a collection.
  void Fill();
  /// Appends `object` (which may live in another collection) as a row.
  void AddObject(const TLirvoRootObject& object);
  /// Forgets filter and class and shows only `text`, a row without object.
  void SetFixedText(const QString& text);
  /// Empties the list (no filler row either).
  void Clear();

  /// Fills again when the collection changed in a way no notice told: it
  /// was replaced (another project), or objects joined or left it while
  /// notices were off (a batch edit). True when it did. Rows added one by
  /// one stay while their objects can still be found.
  bool Refresh();

  /// The object of `row`; nullptr for the filler, a fixed text, a row whose
  /// object has gone, and outside the rows. Borrowed: valid until the model
  /// is next asked to change.
  TLirvoRootObject* ObjectAt(int row) const;
  /// True when `row` stands for an object, found or not.
  bool IsObjectRow(int row) const;
  /// The GUID of `row`; the null GUID for rows without object.
  TGUID GuidAt(int row) const;
  /// The row of the object with `guid`; -1 when it is not listed or for the null GUID.
  int RowOf(const TGUID& guid) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  /// A row that stands for an object can be dragged: the drag carries the
  /// object's GUID and name, which every drop target of the program reads.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

 private:
  enum class TRowKind : std::uint8_t { Filler, Object, Fixed };
  struct TRow {
    TRowKind Kind;
    TGUID Guid;
    /// Added one by one (AddObject) rather than by a fill.
    bool Added = false;
  };
  enum class TFillBy : std::uint8_t { Nothing, Filter, Class, Given };
  /// The collection as the rows last followed it, for Refresh to compare.
  struct TFingerprint {
    const TLirvoList* List = nullptr;
    std::uint64_t Stamp = 0;
    int Count = 0;
    bool operator==(const TFingerprint&) const = default;
  };

  std::vector<TRow> RowsOfCollection() const;
  /// Whether the fill lists `object` of the collection.
  bool Admits(const TLirvoRootObject& object) const;
  void ReplaceRows(std::vector<TRow> rows);
  TFingerprint CurrentFingerprint() const;
  /// Whether the rows followed the collection up to `now`.
  bool InStep(const TFingerprint& now) const;
  /// The rows follow the collection as it is now.
  void Followed();
  void ListenToNotices();
  /// `object` joined `list`: a row when the list is the one listed and the fill admits it.
  void ObjectAdded(const TLirvoList* list, const TLirvoRootObject* object);
  /// `object` is about to leave `list`: its rows go.
  void ObjectRemoved(const TLirvoList* list, const TLirvoRootObject* object);
  /// The row before which `object` of `list` belongs: after the rows of the
  /// objects in front of it in the list's order.
  int InsertRow(const TLirvoList& list, const TLirvoRootObject& object) const;
  QString FillerText() const;
  /// The object with `guid`: in the collection first, else in any collection
  /// of the project (rows added from elsewhere).
  TLirvoRootObject* Resolve(const TGUID& guid) const;

  TListTyp FListTyp = TListTyp::lt_Products;
  TFillCombo FFiller = TFillCombo::fc_Nothing;
  TTestObject FFilter = nullptr;
  std::int16_t FRefClass = 0;
  TFillBy FFillBy = TFillBy::Nothing;
  const TLirvoList* FGivenList = nullptr;
  TObjectFilter FAdmit;
  std::optional<QString> FFixedText;
  std::vector<TRow> FRows;
  TFingerprint FFollowed;
  /// A removal was followed whose new stamp is not known yet: the list
  /// renews it once the object has left, after the notice.
  bool FStampPending = false;
};

/// Makes the row of `object` the current one of `view` over `model` without
/// telling the view's listeners; clears the selection when the object has no
/// row (or is nullptr).
void SelectObjectRow(QAbstractItemView& view, const TQ6ObjectListModel& model, const TLirvoRootObject* object);

/// Draws a row of an object list: the glyph slots at the left, the name in
/// the object's colour (inverted while selected), the filler in black (white
/// while selected); fixed height kGlyphSize and width 328.
class TQ6ObjectItemDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  /// `glyphSlots` gives how many glyph slots a row reserves (the collection's NumberBitmaps).
  explicit TQ6ObjectItemDelegate(std::function<int()> glyphSlots, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  /// The width of a row the controls ask for.
  static constexpr int kItemWidth = 328;

 private:
  std::function<int()> FSlots;
};

}  // namespace lirvo

#endif
