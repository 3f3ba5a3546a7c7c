/*
 * Shows and edits a vehicle's emission factors in a grid with fuels and driving modes across and
 * emissions down. FuelAndMode turns a column into a fuel slot and mode, and AirEmissionIndex turns
 * a row into an emission index, 0 being treated as no built-in row; reading and storing both use
 * this pair and so address the same value. Values are multiplied by DisplayFactor for display and
 * divided by it when stored.
 */
#include "ui/editors/models/vehicle_emission_model.h"

#include "core/units.h"
#include "processes/vehicle.h"
#include "refdata/emission_catalogue.h"
#include "ui/editors/models/process_line_models.h"
#include "ui/framework/base/ui_text.h"

namespace lirvo {
namespace {

/// The emission indexes that follow from the fuels of a fuel-driven vehicle.
bool FollowsFromFuel(int ei) { return ei == 1 || ei == 3 || ei == 4 || ei == 12; }

}  // namespace

TVehicleEmissionModel::TVehicleEmissionModel(TLirvoRootObject& vehicle, QObject* parent)
    : TTypedGridModel(parent), FVehicle(vehicle) {
  Reset();
}

TVerkehrsmittel* TVehicleEmissionModel::Vehicle() const { return dynamic_cast<TVerkehrsmittel*>(FVehicle.Get()); }

std::pair<int, int> TVehicleEmissionModel::FuelAndMode(int col) const {
  const TVerkehrsmittel* vehicle = Vehicle();
  if (!vehicle || col < 2) return {0, 0};
  const int modes = vehicle->CountModes();
  // With 3 modes and fuels in slots 1 and 3, column 6 gives nth = 4 / 3 + 1 = 2 and mode = 4 % 3 +
  // 1 = 2; the walk passes over the empty slot 2 and returns {3, 2}.
  const int nth = (col - 2) / modes + 1;  // the nth fuel in use
  const int mode = (col - 2) % modes + 1;
  // Slot 1 counts as in use even without a fuel; the other slots count only when GetFuel finds
  // one.
  for (int nf = 1, seen = 0; nf <= nFuelVehicle; ++nf)
    if ((nf == 1 || vehicle->GetFuel(nf)) && ++seen == nth) return {nf, mode};
  return {0, 0};
}

double TVehicleEmissionModel::DisplayFactor() const {
  const TVerkehrsmittel* vehicle = Vehicle();
  return vehicle ? vehicle->ErzeugnisEFaktor().w() : 1;
}

TGridModel::TGridShape TVehicleEmissionModel::WantedShape() const {
  const TVerkehrsmittel* vehicle = Vehicle();
  if (!vehicle) return {2, 1, false};
  // Two fuels with 3 modes make 2 * 3 + 2 = 8 columns, the extra two being names and averages. The
  // extra row is the heading.
  return {vehicle->FuelCount() * vehicle->CountModes() + 2, vehicle->CountAir() + kBuiltInRows + 1, false};
}

bool TVehicleEmissionModel::Shows(const TLirvoRootObject& object) const { return &object == FVehicle.Get(); }

QString TVehicleEmissionModel::ColName(int col) const {
  const TVerkehrsmittel* vehicle = Vehicle();
  if (!vehicle) return {};
  if (col == 0) return ToQString(vehicle->ErzeugnisEFaktor().BracketName());
  if (col == 1) return _("Durchschnitt");
  const auto [nf, mode] = FuelAndMode(col);
  if (nf == 0) return {};
  return ToQString(vehicle->HeaderDrivingMode(mode)) + QLatin1Char('\n') + ToQString(vehicle->GetFuelName(nf));
}

QString TVehicleEmissionModel::RowName(int row) const {
  if (const int ei = AirEmissionIndex(row); ei > 0) return ToQString(GetEmissionName(ei));
  const TVerkehrsmittel* vehicle = Vehicle();
  // User-defined emissions count from 0 and follow the built-in rows: with 32 of those, row 33 is
  // emission 0.
  const int user = row - kBuiltInRows - 1;
  return vehicle && user >= 0 && user < vehicle->CountAir() ? ToQString(vehicle->GetNameAir(user)) : QString();
}

TCanEdit TVehicleEmissionModel::EditRight(int col, int row) const {
  const TVerkehrsmittel* vehicle = Vehicle();
  if (!vehicle) return TCanEdit::ce_Hidden;
  if (row <= 0 || col <= 0) return TCanEdit::ce_ReadOnly;
  const int ei = AirEmissionIndex(row);
  // A user-defined emission has one value for the whole vehicle, kept in column 1, so its mode
  // columns are hidden. Built-in rows are the reverse: column 1 is derived and the mode columns
  // take input, unless the fuel fixes the row.
  if (ei == 0) return col == 1 ? TCanEdit::ce_ReadWrite : TCanEdit::ce_Hidden;
  if (vehicle->FuelDriven() && FollowsFromFuel(ei)) return TCanEdit::ce_ReadOnly;
  return col >= 2 ? TCanEdit::ce_ReadWrite : TCanEdit::ce_ReadOnly;
}

void TVehicleEmissionModel::FillCell(int col, int row, TQ6CellInfo& cell) const {
  const TVerkehrsmittel* vehicle = Vehicle();
  if (!vehicle || col < 1) return;
  const int ei = AirEmissionIndex(row);
  if (ei == 0) {
    const int user = row - kBuiltInRows - 1;
    if (user >= 0 && user < vehicle->CountAir()) cell.ciFloat = vehicle->GetUDEAir(user) * DisplayFactor();
    return;
  }
  // Mode 0 asks GetEFDM for the average; driving modes start at 1.
  const auto [nf, mode] = col == 1 ? std::pair{1, 0} : FuelAndMode(col);
  if (nf == 0) return;
  cell.ciFloat = vehicle->GetEFDM(static_cast<TEI_All>(ei), mode, nf) * DisplayFactor();
}

bool TVehicleEmissionModel::StoreEdit(int col, int row, const TQ6CellInfo& cell) {
  TVerkehrsmittel* vehicle = Vehicle();
  // Asking EditRight again keeps derived and fuel-bound cells from being written. It also means
  // that the branch for user-defined emissions below is reached from column 1 alone.
  if (!vehicle || !cell.IsNumber() || EditRight(col, row) != TCanEdit::ce_ReadWrite) return false;
  const double stored = cell.ciFloat / DisplayFactor();
  if (const int ei = AirEmissionIndex(row); ei > 0) {
    const auto [nf, mode] = FuelAndMode(col);
    if (nf == 0) return false;
    vehicle->SetEFDM(static_cast<TEI_All>(ei), mode, nf, stored);
  } else {
    vehicle->SetUDEAir(row - kBuiltInRows - 1, stored);
  }
  RepaintCol(1, row, row);  // the average follows the mode values
  return true;
}

int TVehicleEmissionModel::ColWidth(int col) const { return col == 0 ? 150 : 80; }

TFieldFormat TVehicleEmissionModel::NumberFormat(int col, TColType ct) const {
  TFieldFormat format = TTypedGridModel::NumberFormat(col, ct);
  format.Scientific = true;
  format.MaxLength = 9;  // "1.2345E-3" fits a column of 80 pixels
  return format;
}

}  // namespace lirvo
