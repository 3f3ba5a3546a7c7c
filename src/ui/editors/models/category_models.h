/// The selectable-for list of a category: one checkable row per position of
/// its set, as many as the category's kind uses.
#ifndef UI_EDITORS_MODELS_CATEGORY_MODELS_H
#define UI_EDITORS_MODELS_CATEGORY_MODELS_H

#include "ui/framework/windows/object_window.h"

#include <QAbstractListModel>

namespace lirvo {

class TCategory;

/// Row r is position r + 1 of the category's set: its text
/// (GetSelectableString) and a check that reads and writes the position at
/// once. The category is looked up by GUID on every read; a change of its
/// kind (and so of the number of positions) resets the list.
class TSelectableListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TSelectableListModel(TLirvoRootObject& category, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  /// Takes a check state: sets or clears the row's position, marking the
  /// category modified. Anything else is refused.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  /// The category; nullptr once it is gone. Borrowed.
  TCategory* Category() const;
  /// Takes the positions as they are now and shows them anew.
  void Refresh();

 private:
  void Follow(const TLirvoRootObject* object);
  int LiveRows() const;

  TObjectHandle FCategory;
  int FRows = 0;
};

}  // namespace lirvo

#endif
