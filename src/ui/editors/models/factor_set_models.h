/// The value tables of the factor set windows: the employment factor per
/// NACE division of a cost set, the warming potentials of a greenhouse-gas
/// set, and the damage costs of an externality set for air pollutants,
/// water pollutants and untreated residues.
#ifndef UI_EDITORS_MODELS_FACTOR_SET_MODELS_H
#define UI_EDITORS_MODELS_FACTOR_SET_MODELS_H

#include "ui/framework/grids/grid_kinds.h"
#include "ui/framework/windows/object_window.h"

namespace lirvo {

class TCostFactor;
class TExternalities;
class TGHGFactor;

/// The emission index of row `row` (1..31) of the greenhouse-gas table: rows
/// 1..9 are the air pollutants 1..9, rows 10..31 the greenhouse gases after
/// CO2 (13..34); CO2 and the two dusts have no row. ERangeError for another row.
int GHGTableEmission(int row);

/// The three tables of an externality set.
enum class TExternalityTable { Air, Liquid, Residual };
/// The number of rows of a table: 9, 6, 5.
int ExternalityTableRows(TExternalityTable table);
/// The emission index of row `row` of a table: the row itself for the air
/// pollutants, row + 39 for water pollutants, row + 34 for residues.
/// ERangeError for a row outside the table.
int ExternalityTableEmission(TExternalityTable table, int row);

/// The name of employment row `division`: the number, a blank and the NACE
/// division's name when the division is one the NACE tree was built from (at
/// most 103); "-" otherwise.
QString EmploymentRowName(int division);

/// The base of the tables: one value column over one factor set, held by its
/// GUID, that repaints when the set changes.
class TFactorSetTableModel : public TOneColGridModel {
  Q_OBJECT

 public:
  /// A table of `rows` data rows over `set`.
  TFactorSetTableModel(TLirvoRootObject& set, int rows, QObject* parent = nullptr);

  /// The set; nullptr once it is gone. Borrowed.
  TLirvoRootObject* Set() const { return FSet.Get(); }

 protected:
  bool Shows(const TLirvoRootObject& object) const override;

 private:
  TObjectHandle FSet;
};

/// A row per NACE division 1..100 with the cost set's employment factor
/// (persons per million of the base currency).
class TEmploymentFactorModel : public TFactorSetTableModel {
  Q_OBJECT

 public:
  static constexpr int kRows = 100;
  explicit TEmploymentFactorModel(TLirvoRootObject& set, QObject* parent = nullptr);

 protected:
  QString Name(int row) const override;
  /// 0 while the set is gone.
  double Value(int row) const override;
  bool SetValue(int row, double value) override;
  int NameWidth() const override { return 320; }
  /// The value column wide enough for its unit, persons per million.
  int ColWidth(int col) const override;

 private:
  TCostFactor* CostFactor() const;
};

/// A row per air pollutant and greenhouse gas other than CO2 and dust, with
/// its CO2 equivalent in the set.
class TGHGFactorModel : public TFactorSetTableModel {
  Q_OBJECT

 public:
  static constexpr int kRows = 31;
  explicit TGHGFactorModel(TLirvoRootObject& set, QObject* parent = nullptr);

 protected:
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;

 private:
  TGHGFactor* Factor() const;
};

/// One of the three damage-cost tables of an externality set.
class TExternalityModel : public TFactorSetTableModel {
  Q_OBJECT

 public:
  TExternalityModel(TLirvoRootObject& set, TExternalityTable table, QObject* parent = nullptr);

  TExternalityTable Table() const { return FTable; }

 protected:
  QString Name(int row) const override;
  double Value(int row) const override;
  bool SetValue(int row, double value) override;

 private:
  TExternalities* Externalities() const;

  TExternalityTable FTable;
};

}  // namespace lirvo

#endif
