/*
 * Feeds two grids by turning a row into an emission index and asking the edited object for the
 * number on each call; no cell value is kept here. The object handle is resolved anew every time,
 * so a vanished object shrinks its grid to the header row and edits are refused. In the flue-gas
 * table the selected fuel slot steers reading and editing alike: FillCell chooses the built-in or
 * the user-defined source, Derived works out the columns that follow from a factor or rate, and
 * StoreEdit accepts only what EditRight opens, undoes the display scaling and refreshes the table.
 */
#include "ui/editors/models/flue_gas_models.h"

#include "core/unit_table.h"
#include "core/units.h"
#include "processes/combustion.h"
#include "processes/filter.h"
#include "refdata/emission_catalogue.h"
#include "refdata/products.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/framework/controls/object_glyph.h"
#include "ui/framework/base/ui_text.h"

namespace lirvo {

// ---- TFilterFactorsModel ----

TFilterFactorsModel::TFilterFactorsModel(TLirvoRootObject& filter, QObject* parent)
    : TOneColGridModel(parent), FFilter(filter) {
  SetHeaderLeft(_("Abscheidefaktor"));
  SetEinheit(UnitPercent());
  Reset();
}

TFilter* TFilterFactorsModel::Filter() const { return AsFilter(FFilter.Get()); }

// The extra row is the header, row 0; pollutant rows start at 1.
TGridModel::TGridShape TFilterFactorsModel::WantedShape() const { return {2, Filter() ? kRows + 1 : 1, false}; }

// Compares identity, not content. The address of a reference is never null, so once the treatment
// is gone no object matches.
bool TFilterFactorsModel::Shows(const TLirvoRootObject& object) const { return &object == FFilter.Get(); }

QString TFilterFactorsModel::Name(int row) const { return ToQString(GetEmissionName(AirEmissionIndex(row))); }

// Passes the number on as the treatment returns it, and SetValue stores it the same way. Scaling
// one of the two by 100 would break the round trip.
double TFilterFactorsModel::Value(int row) const {
  const TFilter* filter = Filter();
  return filter ? filter->GetFilterAF(AirEmissionIndex(row)) : 0;
}

bool TFilterFactorsModel::SetValue(int row, double value) {
  TFilter* filter = Filter();
  if (!filter) return false;
  filter->SetFilterAF(AirEmissionIndex(row), value);
  return true;
}

// ---- TFluegasModel ----

namespace {

// The order matters beyond the numbering: ColType and ColWidth treat everything up to colPpm as
// narrow fixed-point columns and everything after it as wide floating-point ones, so a new column
// has to go on the right side of colPpm.
enum TFluegasCol {
  colName = 0,
  colRawGas = 1,
  colCapture = 2,
  colRemoval = 3,
  colCleanGas = 4,
  colPpm = 5,
  colFactorOut = 6,
  colFactorIn = 7,
  colRateHour = 8,
  colRateYear = 9,
  colImmissionMean = 10,
  colImmissionPeak = 11,
};

/// Indexes whose raw gas the fuels give: never entered.
bool FuelDerived(int ei) { return ei == 1 || ei == 3 || ei == 4 || ei == 10 || ei == 12; }

/// "Emissionsfaktor %s %s" with the unit of the emission-factor family and the direction.
QString FactorHeading(const char* direction) {
  QString heading = _("Emissionsfaktor %s %s");
  const QString unit = ToQString(UnitEmissionFactor().Name());
  const qsizetype first = heading.indexOf(QLatin1String("%s"));
  // A translation without a placeholder is used as it stands.
  if (first < 0) return heading;
  heading.replace(first, 2, unit);
  // The search resumes behind the inserted unit, so the direction can only land in the heading's
  // own second placeholder. The direction arrives untranslated, marked with N_ by the caller, and
  // is translated on insertion.
  const qsizetype second = heading.indexOf(QLatin1String("%s"), first + unit.size());
  if (second >= 0) heading.replace(second, 2, _(direction));
  return heading;
}

/// The factor the per-fuel-input column shows the factors of fuel slot `nf`
/// with (0: all fuels, on their share-weighted ratio). An empty slot burns
/// nothing: its factors are 0 and stay so on either basis. A ratio that
/// does not exist gives NaN, shown as not available rather than as 0.
double FuelInputShowFactor(const TVerbrennung& plant, int nf) {
  if (nf != 0 && plant.GetFuel(nf) == nullptr) return 1;
  return HeatingValueShowFactor(plant.GetLHVHHV(nf));
}

}  // namespace

TFluegasModel::TFluegasModel(TLirvoRootObject& plant, QObject* parent) : TTypedGridModel(parent), FPlant(plant) {
  // Has to come after FPlant is set: the overrides of this class that describe the grid read the
  // plant through it.
  Reset();
}

TVerbrennung* TFluegasModel::Plant() const { return dynamic_cast<TVerbrennung*>(FPlant.Get()); }

// Besides the figures this switches editing: any slot other than 0 makes the visible cells
// read-only.
void TFluegasModel::SetActFuel(int fuel) {
  FActFuel = fuel;
  Refresh();
}

int TFluegasModel::EmissionIndex(int row) {
  if (row >= 1 && row <= 4) return row;
  if (row == 5) return 10;
  if (row == 6) return 11;
  if (row >= 7 && row <= 10) return row - 1;
  if (row >= 11 && row <= kBuiltInRows) return row + 1;
  return 0;
}

// With two user-defined emissions the grid has 33 + 1 + 2 = 36 rows, the last two being rows 34
// and 35.
TGridModel::TGridShape TFluegasModel::WantedShape() const {
  const TVerbrennung* plant = Plant();
  return {kCols, plant ? kBuiltInRows + 1 + plant->CountAir() : 1, false};
}

bool TFluegasModel::Shows(const TLirvoRootObject& object) const { return &object == FPlant.Get(); }

TColType TFluegasModel::ColType(int col) const {
  if (col == colName) return TColType::ct_String;
  return col <= colPpm ? TColType::ct_Fix : TColType::ct_Double;
}

QString TFluegasModel::ColName(int col) const {
  const QString mass = ToQString(UnitMass().Name());
  switch (col) {
    case colName: return _("Emission in Luft");
    case colRawGas: return _("Rohgas [mg/m³]");
    case colCapture: return _("interne Reduktion");
    case colRemoval: return _("Abscheidung % (kalk.)");
    case colCleanGas: return _("Reingas [mg/m³}");
    case colPpm: return _("ppm");
    case colFactorOut: return FactorHeading(N_("Out"));
    case colFactorIn: return FactorHeading(N_("In"));
    case colRateHour: return _("Emission %s/h").replace(QLatin1String("%s"), mass);
    case colRateYear: return _("Emission %s/a").replace(QLatin1String("%s"), mass);
    case colImmissionMean: return _("mittl. Im- mission µg/m³");
    case colImmissionPeak: return _("max. Im- mission µg/m³");
    default: return {};
  }
}

QString TFluegasModel::RowName(int row) const {
  if (const int ei = EmissionIndex(row); ei > 0) return ToQString(GetEmissionName(ei));
  const TVerbrennung* plant = Plant();
  return plant ? ToQString(plant->GetNameAir(row - kBuiltInRows - 1)) : QString();
}

TCanEdit TFluegasModel::EditRight(int col, int row) const {
  if (row <= 0) return TCanEdit::ce_ReadOnly;
  const int ei = EmissionIndex(row);
  // The hidden cases are tested before the fuel slot, so cells without a meaning stay hidden in
  // every fuel view instead of turning read-only. Row 13 (index 14) still has a capture cell, row
  // 14 (index 15) has none.
  if (ei > 0 && col == colCapture && ei > 14) return TCanEdit::ce_Hidden;
  if (ei == 0 && (col == colCapture || col == colRemoval || col == colPpm)) return TCanEdit::ce_Hidden;
  if (col == colName || FActFuel != 0) return TCanEdit::ce_ReadOnly;
  if (ei > 0) {
    // In rows the closed raw-gas cells are 1, 3, 4, 5 and 11, because FuelDerived works on indexes
    // and rows 5 and 11 stand for 10 and 12.
    if (col == colRawGas && !FuelDerived(ei)) return TCanEdit::ce_ReadWrite;
    if (col == colCapture) return TCanEdit::ce_ReadWrite;
    return TCanEdit::ce_ReadOnly;
  }
  return col == colFactorOut ? TCanEdit::ce_ReadWrite : TCanEdit::ce_ReadOnly;
}

std::optional<QColor> TFluegasModel::Background(int col, int row, TCanEdit edit) const {
  if (col == colFactorIn && row > 0 && ShownOnUpperHeatingValue()) return HhvColour();
  return TTypedGridModel::Background(col, row, edit);
}

void TFluegasModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TVerbrennung* plant = Plant();
  if (!plant || col == colName) return;
  const int ei = EmissionIndex(row);
  // User-defined emissions count from 0: row 34 is 34 - 33 - 1 = 0.
  const double value = ei > 0 ? BuiltInValue(*plant, col, ei) : UserValue(*plant, col, row - kBuiltInRows - 1);
  if (cell.ct == TColType::ct_Fix || cell.ct == TColType::ct_Double) cell.ciFloat = value;
}

// The factor comes in already scaled to its display unit, the rate unscaled, so only the rate
// columns multiply by a unit weight. With a factor of 100, a net efficiency of 0.4 and a
// heating-value factor of 0.9 the per-input column shows 36. A NaN in hhv carries through to that
// column alone.
double TFluegasModel::Derived(const TVerbrennung& plant, int col, double factorShown, double rate, double hhv) const {
  switch (col) {
    case colFactorIn: return factorShown * plant.NetEta() * hhv;
    case colRateHour: return rate * UnitMass().w();
    case colRateYear: return rate * plant.GetFuelHours(FActFuel) * UnitMass().w();
    case colImmissionMean:
      return rate * plant.Dilution(TDilution::Dil_LongRange, FActFuel) * UnitAmbientConcentration().w();
    case colImmissionPeak:
      return rate * plant.Dilution(TDilution::Dil_ShortRange, FActFuel) * UnitAmbientConcentration().w();
    default: return 0;
  }
}

double TFluegasModel::BuiltInValue(const TVerbrennung& plant, int col, int ei) const {
  const int nf = FActFuel;
  switch (col) {
    case colRawGas: return plant.GetRGFuel(ei, nf);
    // Capture and removal are held as fractions, so 0.9 is shown as 90.
    case colCapture: return plant.GetIC(ei) * 100;
    case colRemoval: return plant.GetAF(ei) * 100;
    case colCleanGas: return plant.GetAKFuel(ei, nf);
    case colPpm: return plant.GetPpm(ei, nf);
    case colFactorOut: return plant.GetEFFuel(ei, nf) * UnitEmissionFactor().w();
    default: break;
  }
  const double hhv = FuelInputShowFactor(plant, nf);
  return Derived(plant, col, plant.GetEFFuel(ei, nf) * UnitEmissionFactor().w(), plant.GetER(ei, nf), hhv);
}

double TFluegasModel::UserValue(const TVerbrennung& plant, int col, int i) const {
  switch (col) {
    // One stored concentration serves both gas columns, as a user-defined emission has no capture
    // or removal of its own in this table.
    case colRawGas:
    case colCleanGas: return plant.GetUDERG(i);
    case colFactorOut: return plant.GetUDEAir(i) * UnitEmissionFactor().w();
    case colCapture:
    case colRemoval:
    case colPpm: return 0;
    default: break;
  }
  return Derived(plant, col, plant.GetUDEAir(i) * UnitEmissionFactor().w(), plant.GetUDEER(i), 1);
}

bool TFluegasModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TVerbrennung* plant = Plant();
  // The right is checked again here, so a value for a hidden or read-only cell is refused even if
  // the caller did not ask first. It also means FActFuel is 0 in all branches below.
  if (!plant || !cell.IsNumber() || EditRight(col, row) != TCanEdit::ce_ReadWrite) return false;
  const int ei = EmissionIndex(row);
  if (ei > 0 && col == colRawGas) {
    plant->SetRGFuel(ei, FActFuel, cell.ciFloat);
  } else if (ei > 0 && col == colCapture) {
    plant->SetIC(ei, cell.ciFloat / 100);
  } else if (ei == 0 && col == colFactorOut) {
    // The inverse of the scaling in UserValue; both must use the same unit or an unchanged entry
    // would alter the stored factor.
    plant->SetUDEAir(row - kBuiltInRows - 1, cell.ciFloat / UnitEmissionFactor().w());
  } else {
    return false;
  }
  Refresh();  // every derived column of the plant follows
  return true;
}

int TFluegasModel::ColWidth(int col) const {
  if (col == colName) return 150;
  // Factors, rates and immissions are full-precision numbers: wide enough to read them whole.
  return col <= colPpm ? 72 : 112;
}

}  // namespace lirvo
