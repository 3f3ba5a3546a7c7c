/*
 * Shows the positions of a category as a checkable list and writes a changed check straight back
 * to the category. FRows is the row count the views have been told, while LiveRows asks the
 * category for the present one. Change notices arrive in Follow, which repaints the rows when both
 * counts agree and resets the list when they differ.
 */
#include "ui/editors/models/category_models.h"

#include "refdata/categories.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/base/ui_text.h"

namespace lirvo {

TSelectableListModel::TSelectableListModel(TLirvoRootObject& category, QObject* parent)
    : QAbstractListModel(parent), FCategory(category) {
  FRows = LiveRows();
  TModelNotices& notices = ModelNotices();
  connect(&notices, &TModelNotices::ObjectChanged, this, &TSelectableListModel::Follow);
  connect(&notices, &TModelNotices::ProjectReplaced, this, &TSelectableListModel::Refresh);
}

TCategory* TSelectableListModel::Category() const { return dynamic_cast<TCategory*>(FCategory.Get()); }

int TSelectableListModel::LiveRows() const {
  const TCategory* category = Category();
  return category ? category->MaxSelectable() : 0;
}

int TSelectableListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

QVariant TSelectableListModel::data(const QModelIndex& index, int role) const {
  if ((!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))) return {};
  const TCategory* category = Category();
  const int position = index.row() + 1;
  // The category can shrink before its notice updates FRows, so an index valid for the list may
  // still lie beyond the last position.
  if (!category || position > category->MaxSelectable()) return {};
  switch (role) {
    case Qt::DisplayRole: return ToQString(category->GetSelectableString(position));
    case Qt::CheckStateRole: return static_cast<int>(category->GetSelectable(position) ? Qt::Checked : Qt::Unchecked);
    default: return {};
  }
}

Qt::ItemFlags TSelectableListModel::flags(const QModelIndex& index) const {
  if ((!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool TSelectableListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))) return false;
  TCategory* category = Category();
  const int position = index.row() + 1;
  if (!category || position > category->MaxSelectable()) return false;
  // The category's notice repaints the rows (Follow).
  category->SetSelectable(position, value.toInt() == Qt::Checked);
  return true;
}

// FRows changes between the begin and end calls because views may not meet a new row count outside
// a reset.
void TSelectableListModel::Refresh() {
  beginResetModel();
  FRows = LiveRows();
  endResetModel();
}

void TSelectableListModel::Follow(const TLirvoRootObject* object) {
  // Notices about other objects are ignored, and a category that is gone matches none.
  if (!object || object != FCategory.Get()) return;
  if (LiveRows() != FRows) {
    Refresh();
    return;
  }
  // An empty list has no last row, so index(FRows - 1) would be invalid.
  if (FRows > 0) emit dataChanged(index(0), index(FRows - 1), {Qt::DisplayRole, Qt::CheckStateRole});
}

}  // namespace lirvo
