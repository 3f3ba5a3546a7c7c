/*
 * Feeds two views of an emission standard: the list of its regulations and the table of one
 * regulation's rules. Both models hold a handle to the standard and a cached row count, FRows,
 * which is the count the view knows. A change notice is first tested for belonging to the
 * standard; then the model repaints, or resets if the live count differs from FRows. Once a view
 * is attached, FRows may change only between beginResetModel and endResetModel.
 */
#include "ui/editors/models/standard_models.h"

#include "refdata/standards.h"
#include "ui/framework/grids/grid_model.h"
#include "ui/framework/base/ui_text.h"

#include <QStringList>

namespace lirvo {

// Compares addresses from the standard down through regulations and rules, so an object already
// taken out of the standard no longer matches.
bool BelongsToStandard(const TLirvoRootObject& object, const TStandard& standard) {
  if (&object == &standard) return true;
  for (int i = 0; i < standard.CountRegulations(); ++i) {
    const TRegulation* regulation = standard.GetRegulation(i);
    if (!regulation) continue;
    if (&object == regulation) return true;
    for (int r = 0; r < regulation->CountRules(); ++r)
      if (&object == regulation->GetRule(r)) return true;
  }
  return false;
}

// ---- TRegulationListModel ----------------------------------------------------------

TRegulationListModel::TRegulationListModel(TLirvoRootObject& standard, QObject* parent)
    : QAbstractListModel(parent), FStandard(standard) {
  // Set without a reset, since no view can be attached during construction.
  FRows = LiveRows();
  TModelNotices& notices = ModelNotices();
  connect(&notices, &TModelNotices::ObjectChanged, this, &TRegulationListModel::Follow);
  connect(&notices, &TModelNotices::ProjectReplaced, this, &TRegulationListModel::Refresh);
}

TStandard* TRegulationListModel::Standard() const { return dynamic_cast<TStandard*>(FStandard.Get()); }

int TRegulationListModel::LiveRows() const {
  const TStandard* standard = Standard();
  return standard ? standard->CountRegulations() : 0;
}

// Answers from the cached count, because Qt requires row changes to be announced before a view
// sees them. A valid parent has no children in a flat list.
int TRegulationListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

QVariant TRegulationListModel::data(const QModelIndex& index, int role) const {
  if ((!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) || role != Qt::DisplayRole) return {};
  const TStandard* standard = Standard();
  // The index was checked against FRows, but the live collection may already be shorter, so the
  // regulation can be null here.
  const TRegulation* regulation = standard ? standard->GetRegulation(index.row()) : nullptr;
  return regulation ? QVariant(ToQString(regulation->GetName())) : QVariant();
}

void TRegulationListModel::Refresh() {
  beginResetModel();
  FRows = LiveRows();
  endResetModel();
}

void TRegulationListModel::Follow(const TLirvoRootObject* object) {
  const TStandard* standard = Standard();
  if (!object || !standard || !BelongsToStandard(*object, *standard)) return;
  // A repaint keeps the view's selection; only another number of rows resets.
  if (LiveRows() != FRows) {
    Refresh();
    return;
  }
  // An empty list has no first or last index to name, so nothing is emitted.
  if (FRows > 0) emit dataChanged(index(0), index(FRows - 1), {Qt::DisplayRole});
}

// ---- TRuleTableModel ---------------------------------------------------------------

TRuleTableModel::TRuleTableModel(TLirvoRootObject& standard, QObject* parent)
    : QAbstractTableModel(parent), FStandard(standard) {
  // No rows are read here: FRegulation starts at -1, which is no regulation, and the table stays
  // empty until SetRegulation picks one.
  TModelNotices& notices = ModelNotices();
  connect(&notices, &TModelNotices::ObjectChanged, this, &TRuleTableModel::Follow);
  connect(&notices, &TModelNotices::ProjectReplaced, this, &TRuleTableModel::Refresh);
}

TRegulation* TRuleTableModel::Regulation() const {
  const auto* standard = dynamic_cast<const TStandard*>(FStandard.Get());
  return standard ? standard->GetRegulation(FRegulation) : nullptr;
}

int TRuleTableModel::LiveRows() const {
  const TRegulation* regulation = Regulation();
  return regulation ? regulation->CountRules() : 0;
}

int TRuleTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : FRows; }

int TRuleTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TRuleTableModel::data(const QModelIndex& index, int role) const {
  if ((!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) || role != Qt::DisplayRole) return {};
  const TRegulation* regulation = Regulation();
  const TRule* rule = regulation ? regulation->GetRule(index.row()) : nullptr;
  if (!rule) return {};
  const QStringList parts = ToQString(rule->ShortDescription()).split(QLatin1Char('\t'));
  // A description with one tab gives two parts: columns 0 and 1 show them and column 2 is an empty
  // string. Parts beyond the third are not shown.
  return index.column() < parts.size() ? QVariant(parts.at(index.column())) : QVariant(QString());
}

// Resets even for an unchanged index, since Refresh uses this to read the rules again. FRegulation
// has to be set before LiveRows, which counts the rules of that regulation.
void TRuleTableModel::SetRegulation(int index) {
  beginResetModel();
  FRegulation = index;
  FRows = LiveRows();
  endResetModel();
}

void TRuleTableModel::Refresh() { SetRegulation(FRegulation); }

void TRuleTableModel::Follow(const TLirvoRootObject* object) {
  const auto* standard = dynamic_cast<const TStandard*>(FStandard.Get());
  // A change in another regulation of the same standard passes this test too and repaints the
  // table.
  if (!object || !standard || !BelongsToStandard(*object, *standard)) return;
  if (LiveRows() != FRows) {
    Refresh();
    return;
  }
  if (FRows > 0) emit dataChanged(index(0, 0), index(FRows - 1, kColumns - 1), {Qt::DisplayRole});
}

}  // namespace lirvo
