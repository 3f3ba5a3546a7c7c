/// The location tree "Ortsbezüge": the world, its regions, the countries and
/// the user's sublocations as a tree, with deleting and renaming of
/// sublocations and the replacement of every reference to a location.
#ifndef UI_VIEWS_LISTS_LOCATION_TREE_H
#define UI_VIEWS_LISTS_LOCATION_TREE_H

#include "ui/framework/windows/child_window.h"

#include <QAbstractItemModel>

class QLabel;
class QMenu;
class QTreeView;

namespace lirvo {

class TQ6HierachicObject;
class TQ6Location;

/// The program-wide location tree as an item model, read live: the root is
/// the one top-level row, each node's children follow its child chain.
/// Nothing can be edited in place. Rebuild() after the tree changed shape.
class TLocationTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  using QAbstractItemModel::QAbstractItemModel;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  /// The location of `index`; nullptr for an invalid one. Borrowed.
  TQ6Location* LocationAt(const QModelIndex& index) const;
  /// The index of `location`; invalid when it is not in the tree.
  QModelIndex IndexOf(const TQ6Location* location) const;
  /// The model forgets every row and reads the tree anew.
  void Rebuild();

 private:
  /// The node at position `row` of the chain that starts at `first`; nullptr past the end.
  static TQ6HierachicObject* NthOfChain(TQ6HierachicObject* first, int row);
  /// The position of `node` in its chain.
  static int RowOf(const TQ6HierachicObject& node);
};

/// The window. It exists at most once.
class TFormLocations : public TQ6Window {
  Q_OBJECT

 public:
  explicit TFormLocations(QWidget* parent = nullptr);

  /// The location of the selected node; nullptr without a selection. Borrowed.
  TQ6Location* ActLocation() const;
  /// Selects the node of `location` (nothing for none).
  void SelectLocation(const TQ6Location* location);
  TLocationTreeModel& Model() const { return *FModel; }
  /// The popup as it opens now (rebuilt on every call). Owned by the window.
  QMenu* PopupMenu();

  /// "Löschen": after a Yes the location leaves the tree, its children go to
  /// its parent, and the tree is built anew.
  void DeleteNode();
  /// "Umbenennen": the rename dialog; after OK the location's names.
  void RenameNode();
  /// "Wechseln": every reference to the location goes to one chosen in its tree.
  void ReplaceNode();
  /// Builds the tree view anew: nothing selected, the root one level open.
  void BuildTree();

  void ProjectReplaced() override { BuildTree(); }
  /// A location that changed repaints its row.
  void UpdateObj(const TLirvoRootObject& object) override;
  std::string PositionName() const override { return "FormLocations"; }

  QTreeView* tvLocations;
  QLabel* LblNode;

 private:
  TLocationTreeModel* FModel;
  QMenu* FPopup = nullptr;
};

}  // namespace lirvo

#endif
