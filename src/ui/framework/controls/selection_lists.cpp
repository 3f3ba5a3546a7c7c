/*
 * Feeds combo boxes from project data through two list models, one for emission kinds and one for
 * scenario options. Both cache only their row count, because Qt has to be told when it changes,
 * and read the texts live at each request. After the project data change, Refresh must be called
 * to bring the count up to date; until then rows that have lost their object show an empty text.
 * The Fill functions create a model, hand it to the combo and then select an entry.
 */
#include "ui/framework/controls/selection_lists.h"

#include "core/lirvo_collection.h"
#include "project/scenario.h"
#include "refdata/product_collection.h"
#include "ui/framework/base/ui_text.h"

#include <QComboBox>

namespace lirvo {

namespace {

// Looked up at each use and not kept, so the models hold no pointer into a project; nullptr when
// there is no product collection.
TProductCollection* Products() {
  return dynamic_cast<TProductCollection*>(ProjectCollection(TCollectionSlot::Products));
}

/// Replaces the model of `combo` by `model`, which the combo then owns (a
/// combo box deletes the model it replaces when it is the model's parent).
void InstallModel(QComboBox& combo, QAbstractItemModel* model) {
  // The parent makes the combo the owner, so the model is deleted with it or when the next one is
  // installed.
  model->setParent(&combo);
  combo.setModel(model);
}

}  // namespace

// ---- Emission lists --------------------------------------------------------------------

TEmissionListModel::TEmissionListModel(TEmissionList list, QObject* parent)
    : QAbstractListModel(parent), FList(list), FProductRows(LiveProductCount()) {}

int TEmissionListModel::FixedCount() const { return static_cast<int>(FixedEmissionListIndexes(FList).size()); }

int TEmissionListModel::LiveProductCount() const {
  const TProductCollection* products = Products();
  if (!products) return 0;
  switch (FList) {
    case TEmissionList::Air: return products->CountAir();
    case TEmissionList::Ghg: return products->CountGHG();
    case TEmissionList::Residue: return products->CountRes();
    case TEmissionList::Sewage: return products->CountSew();
  }
  return 0;
}

// The count may change only between the two reset calls, which make attached views drop their old
// indexes.
void TEmissionListModel::Refresh() {
  beginResetModel();
  FProductRows = LiveProductCount();
  endResetModel();
}

TLirvoObject* TEmissionListModel::ProductAt(int row) const {
  // Product rows follow the fixed kinds: with 5 fixed kinds, row 7 is product 2 of the filtered
  // list, counted from 0. A fixed row gives a negative number and is refused below.
  const int i = row - FixedCount();
  const TProductCollection* products = Products();
  if (i < 0 || i >= FProductRows || !products) return nullptr;
  switch (FList) {
    case TEmissionList::Air: return products->GetFilteredAir(i);
    case TEmissionList::Ghg: return products->GetFilteredGHG(i);
    case TEmissionList::Residue: return products->GetFilteredRes(i);
    case TEmissionList::Sewage: return products->GetFilteredSew(i);
  }
  return nullptr;
}

// A flat list: a valid parent is one of the rows, and rows have no children.
int TEmissionListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FixedCount() + FProductRows;
}

QVariant TEmissionListModel::data(const QModelIndex& index, int role) const {
  // Refuses invalid indexes, those of another model and those outside the current rows, so the row
  // can be used as a subscript below.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const int row = index.row();
  if (row < FixedCount()) {
    const TEI_All kind = FixedEmissionListIndexes(FList)[static_cast<std::size_t>(row)];
    if (role == Qt::DisplayRole) return ToQString(GetEmissionName(kind));
    if (role == EmissionIndexRole) return static_cast<int>(kind);
    return {};
  }
  const TLirvoObject* product = ProductAt(row);
  // The filtered list can shrink before Refresh is called; such a row shows an empty text and has
  // no GUID.
  if (!product) return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
  if (role == Qt::DisplayRole) return ToQString(product->GetName());
  if (role == GuidRole) return ToQString(GUIDToString(product->GetGUID()));
  return {};
}

void FillEmissionCombo(QComboBox& combo, TEmissionList list, int position) {
  InstallModel(combo, new TEmissionListModel(list));
  // Positions count from 1 and combo indexes from 0: position 3 selects index 2. Position 0, or
  // one beyond the last entry, leaves nothing selected.
  combo.setCurrentIndex(position - 1 < combo.count() ? position - 1 : -1);
}

// ---- Scenario options ------------------------------------------------------------------

TScenarioOptionModel::TScenarioOptionModel(QObject* parent) : QAbstractListModel(parent) {}

void TScenarioOptionModel::SetScenario(const TScenario* scenario) {
  beginResetModel();
  // Only the GUID is kept, so the model holds no pointer to a scenario that may be deleted later.
  FScenario = scenario ? scenario->GetGUID() : NullGUID;
  FRows = scenario ? scenario->CountOptions() : 0;
  endResetModel();
}

TScenario* TScenarioOptionModel::Scenario() const {
  if (FScenario == NullGUID) return nullptr;
  const TLirvoCollection* scenarios = ProjectCollection(TCollectionSlot::Scenarios);
  return scenarios ? dynamic_cast<TScenario*>(scenarios->GetLirvoObjectByGUID(FScenario)) : nullptr;
}

void TScenarioOptionModel::Refresh() {
  beginResetModel();
  const TScenario* scenario = Scenario();
  // A scenario that is no longer in the collection leaves the list empty.
  FRows = scenario ? scenario->CountOptions() : 0;
  endResetModel();
}

int TScenarioOptionModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

QVariant TScenarioOptionModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role != Qt::DisplayRole) return {};
  const TScenario* scenario = Scenario();
  // A scenario that lost options since the last Refresh shows empty rows.
  if (!scenario || index.row() >= scenario->CountOptions()) return QString();
  // Option slots count from 1, so row 0 shows option 1.
  return ToQString(scenario->GetOptionName(index.row() + 1));
}

void FillOptionCombo(QComboBox& combo, const TScenario& scenario, int newIndex) {
  auto* model = new TScenarioOptionModel;
  // The rows are counted before the model is installed, so that combo.count() is already right for
  // the selection.
  model->SetScenario(&scenario);
  InstallModel(combo, model);
  combo.setCurrentIndex(newIndex - 1 < combo.count() ? newIndex - 1 : -1);
}

}  // namespace lirvo
