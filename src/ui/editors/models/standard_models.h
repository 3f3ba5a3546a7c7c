/// The lists of an emission standard's window: its regulations, and the
/// rules of one regulation in three columns (emission, kind, limit).
#ifndef UI_EDITORS_MODELS_STANDARD_MODELS_H
#define UI_EDITORS_MODELS_STANDARD_MODELS_H

#include "ui/framework/windows/object_window.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

namespace lirvo {

class TRegulation;
class TStandard;

/// Whether `object` is `standard`, one of its regulations or one of their rules.
bool BelongsToStandard(const TLirvoRootObject& object, const TStandard& standard);

/// One row per regulation of the standard, in the collection's order, named
/// by GetName. The standard is looked up by GUID on every read; a change of
/// the standard or of its parts repaints, a changed number of regulations
/// resets the list.
class TRegulationListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit TRegulationListModel(TLirvoRootObject& standard, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  /// The standard; nullptr once it is gone. Borrowed.
  TStandard* Standard() const;
  /// Takes the regulations as they are now and shows them anew.
  void Refresh();

 private:
  void Follow(const TLirvoRootObject* object);
  int LiveRows() const;

  TObjectHandle FStandard;
  int FRows = 0;
};

/// The rules of one regulation of the standard: a row per rule, the three
/// tab-separated parts of its short description in three columns.
class TRuleTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumns = 3;

  explicit TRuleTableModel(TLirvoRootObject& standard, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  /// The regulation shown; nullptr when the index is outside the standard's
  /// regulations or the standard is gone. Borrowed.
  TRegulation* Regulation() const;
  int RegulationIndex() const { return FRegulation; }
  /// Shows the rules of regulation `index` (none for an index outside).
  void SetRegulation(int index);
  /// Takes the rules as they are now and shows them anew.
  void Refresh();

 private:
  void Follow(const TLirvoRootObject* object);
  int LiveRows() const;

  TObjectHandle FStandard;
  int FRegulation = -1;
  int FRows = 0;
};

}  // namespace lirvo

#endif
