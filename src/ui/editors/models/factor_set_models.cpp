/*
 * Supplies the names and numbers of one-column tables over a cost, greenhouse-gas or externality
 * set and writes typed values back. A table row is first turned into the index the set uses: the
 * NACE division is the row itself, while emissions go through GHGTableEmission or
 * ExternalityTableEmission, which throw ERangeError for a row outside the table. Name, Value and
 * SetValue share that mapping, so a row's label and number belong together. The set is fetched and
 * cast on each access; when that fails, Value gives 0 and SetValue returns false.
 */
#include "ui/editors/models/factor_set_models.h"

#include "core/errors.h"
#include "refdata/emission_catalogue.h"
#include "refdata/factor_sets.h"
#include "refdata/nace.h"
#include "refdata/name_library.h"
#include "ui/framework/base/ui_text.h"

#include <string>

namespace lirvo {

namespace {

// Rows up to this one equal their emission index. The next row continues at kFirstGasAfterCO2, so
// indices 10..12 have no row.
constexpr int kGHGAirRows = 9;
constexpr int kFirstGasAfterCO2 = 13;

// `routine` names the caller in the message, as in "GHGTableEmission: row 32 outside 1..31".
void CheckRow(int row, int rows, const char* routine) {
  if (row < 1 || row > rows)
    throw ERangeError(std::string(routine) + ": row " + std::to_string(row) + " outside 1.." + std::to_string(rows));
}

QString EmissionRowName(int ei) { return ToQString(GetEmissionName(ei)); }

}  // namespace

int GHGTableEmission(int row) {
  CheckRow(row, TGHGFactorModel::kRows, "GHGTableEmission");
  // Row 9 stays 9, row 10 becomes 10 - 9 - 1 + 13 = 13, and the last row, 31, becomes 34.
  return row <= kGHGAirRows ? row : row - kGHGAirRows - 1 + kFirstGasAfterCO2;
}

int ExternalityTableRows(TExternalityTable table) {
  switch (table) {
    case TExternalityTable::Air: return 9;
    case TExternalityTable::Liquid: return 6;
    case TExternalityTable::Residual: return 5;
  }
  // Reached only for a value outside the enumeration. With 0 rows CheckRow then refuses every row.
  return 0;
}

// Water rows 1..6 become 40..45 and residue rows 1..5 become 35..39, so the two blocks adjoin
// without overlapping.
int ExternalityTableEmission(TExternalityTable table, int row) {
  CheckRow(row, ExternalityTableRows(table), "ExternalityTableEmission");
  switch (table) {
    case TExternalityTable::Air: return row;
    case TExternalityTable::Liquid: return row + 39;
    case TExternalityTable::Residual: return row + 34;
  }
  return row;
}

QString EmploymentRowName(int division) {
  const TNaceDivisionSet& valid = ValidNaceDivisions();
  // The size is compared before test is called, so the set is not asked for a position it lacks.
  // The limit of 103 also keeps the cast to uint8_t below from cutting off the number.
  if (division < 1 || division > 103 || static_cast<std::size_t>(division) >= valid.size() ||
      !valid.test(static_cast<std::size_t>(division)))
    return QStringLiteral("-");
  return QString::number(division) + QLatin1Char(' ') +
         ToQString(NaceName(NaceRecordBits(0, static_cast<std::uint8_t>(division), 0, 0)));
}

// ---- TFactorSetTableModel ---------------------------------------------------------

TFactorSetTableModel::TFactorSetTableModel(TLirvoRootObject& set, int rows, QObject* parent)
    : TOneColGridModel(parent), FSet(set) {
  SetActiveLines(rows);
}

// Compares identity, not content. Once the set is gone Get gives nullptr, which equals no object's
// address, so nothing matches any more.
bool TFactorSetTableModel::Shows(const TLirvoRootObject& object) const { return &object == FSet.Get(); }

// ---- TEmploymentFactorModel -------------------------------------------------------

TEmploymentFactorModel::TEmploymentFactorModel(TLirvoRootObject& set, QObject* parent)
    : TFactorSetTableModel(set, kRows, parent) {
  SetHeaderLeft(_("Beschäftigungseffekt"));
}

// Null both when the set is gone and when it is of another class; the callers test for it before
// each use.
TCostFactor* TEmploymentFactorModel::CostFactor() const { return dynamic_cast<TCostFactor*>(Set()); }

// The row is the division number, so divisions that are not valid keep their row, named "-",
// instead of closing the gap.
QString TEmploymentFactorModel::Name(int row) const { return EmploymentRowName(row); }

double TEmploymentFactorModel::Value(int row) const {
  const TCostFactor* set = CostFactor();
  return set ? set->GetEmploymentFactor(row) : 0;
}

int TEmploymentFactorModel::ColWidth(int col) const { return col == 1 ? 130 : TFactorSetTableModel::ColWidth(col); }

// The row goes to the set unchanged as the division. False tells the caller that nothing was
// stored.
bool TEmploymentFactorModel::SetValue(int row, double value) {
  TCostFactor* set = CostFactor();
  if (!set) return false;
  set->SetEmploymentFactor(row, value);
  return true;
}

// ---- TGHGFactorModel --------------------------------------------------------------

TGHGFactorModel::TGHGFactorModel(TLirvoRootObject& set, QObject* parent) : TFactorSetTableModel(set, kRows, parent) {
  SetHeaderLeft(_("CO2-Äquivalent"));
}

TGHGFactor* TGHGFactorModel::Factor() const { return dynamic_cast<TGHGFactor*>(Set()); }

QString TGHGFactorModel::Name(int row) const { return EmissionRowName(GHGTableEmission(row)); }

double TGHGFactorModel::Value(int row) const {
  const TGHGFactor* set = Factor();
  return set ? set->GetFactor(GHGTableEmission(row)) : 0;
}

// Maps the row as Value does, so a number typed in row 10 is stored for emission 13, the one shown
// there.
bool TGHGFactorModel::SetValue(int row, double value) {
  TGHGFactor* set = Factor();
  if (!set) return false;
  set->SetFactor(GHGTableEmission(row), value);
  return true;
}

// ---- TExternalityModel ------------------------------------------------------------

TExternalityModel::TExternalityModel(TLirvoRootObject& set, TExternalityTable table, QObject* parent)
    : TFactorSetTableModel(set, ExternalityTableRows(table), parent), FTable(table) {
  // Only the residue table switches to scientific notation. The row count was already settled from
  // `table` in the base constructor call, before FTable is set.
  switch (table) {
    case TExternalityTable::Air: SetHeaderLeft(_("Luftschadstoffe")); break;
    case TExternalityTable::Liquid: SetHeaderLeft(_("Emissionen in Wasser")); break;
    case TExternalityTable::Residual:
      SetHeaderLeft(_("nicht behandelte Reststoffe"));
      SetScientific(true);
      break;
  }
}

TExternalities* TExternalityModel::Externalities() const { return dynamic_cast<TExternalities*>(Set()); }

QString TExternalityModel::Name(int row) const { return EmissionRowName(ExternalityTableEmission(FTable, row)); }

double TExternalityModel::Value(int row) const {
  const TExternalities* set = Externalities();
  if (!set) return 0;
  // The set takes the emission index, not the row: water row 1 asks GetSewFactor for 40, residue
  // row 1 asks GetResFactor for 35.
  const int ei = ExternalityTableEmission(FTable, row);
  switch (FTable) {
    case TExternalityTable::Air: return set->GetFixFactor(ei);
    case TExternalityTable::Liquid: return set->GetSewFactor(ei);
    case TExternalityTable::Residual: return set->GetResFactor(ei);
  }
  return 0;
}

// Must choose the setter that matches the getter in Value, as each table has its own pair in the
// set.
bool TExternalityModel::SetValue(int row, double value) {
  TExternalities* set = Externalities();
  if (!set) return false;
  const int ei = ExternalityTableEmission(FTable, row);
  switch (FTable) {
    case TExternalityTable::Air: set->SetFixFactor(ei, value); break;
    case TExternalityTable::Liquid: set->SetSewFactor(ei, value); break;
    case TExternalityTable::Residual: set->SetResFactor(ei, value); break;
  }
  return true;
}

}  // namespace lirvo
