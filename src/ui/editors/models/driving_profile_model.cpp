/*
 * Holds a vehicle's driving profile as an editable copy and presents it as a table of modes and
 * fuels. Read converts mileages to percentage shares and consumptions to the display unit, and
 * Write converts them back. An edit in the table changes a copy of the profile, recalculates it
 * and checks it before it replaces the current one; the vehicle stays untouched until Write.
 * Modes, fuels and the columns that show them count from 1, and the share of mode 1 with fuel 1 is
 * the remainder to 100.
 */
#include "ui/editors/models/driving_profile_model.h"

#include "core/unit_table.h"
#include "core/value_checks.h"
#include "processes/vehicle.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"
#include "ui/framework/controls/number_text.h"
#include "ui/framework/base/ui_text.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lirvo {
namespace {

/// The row names; rows 4 and 5 are the consumption again in mass and volume.
constexpr const char* kRowNames[] = {N_("Anteil"), N_("Fahrleistung"), N_("spez. Verbrauch"), "=", "="};

constexpr TFieldFormat kCellFormat{false, 2, 14};

}  // namespace

QString DrivingModeCaption(int m, int modes) {
  // N_ only marks the texts for translation; _ translates them at the call, so a static table does
  // not fix the language.
  static const char* const kRoads[] = {N_("innerorts"), N_("außerorts"), N_("Autobahn")};
  static const char* const kLoads[] = {N_(" (keine Beladung)"), N_(" (50% Beladung)"), N_(" (volle Beladung)")};
  if (modes == 1) return _("Durchschnitt");
  QString text = _(kRoads[(m - 1) % 3]);
  // With nine modes the road changes fastest and the load every three modes. Mode 5 gives (5 - 1)
  // % 3 = 1 and (5 - 1) / 3 = 1, the second road with the second load.
  if (modes == 9) text += _(kLoads[(m - 1) / 3]);
  return text;
}

// ---- TDrivingProfile -----------------------------------------------------------------------

void TDrivingProfile::Read(const TVerkehrsmittel& vehicle) {
  Modes = vehicle.CountModes();
  // The clamp keeps fuel indexes inside the fixed arrays and guarantees at least one fuel column.
  FuelCount = std::clamp(vehicle.FuelCount(), 1, kFuels);
  bool electric = false, notLiquid = false;
  for (int f = 1; f <= kFuels; ++f) {
    // Slots are reset before the count is tested, so a slot no longer in use keeps nothing from a
    // vehicle read earlier.
    FuelName[f].clear();
    HeatingValue[f] = 1;
    Sizing[f] = 1;
    Density[f] = 0;
    IsFuel[f] = false;
    SolidOrLiquid[f] = false;
    if (f > FuelCount) continue;
    const TLirvoObject* fuel = vehicle.GetFuel(f);
    FuelName[f] = QString::fromStdString(vehicle.GetFuelName(f));
    Sizing[f] = HeatingValueShowFactor(fuel);
    if (const auto* burnable = dynamic_cast<const TBrennstoff*>(fuel)) {
      IsFuel[f] = true;
      // The heating value has to be on the same basis as Sizing, since MassPer100Km multiplies the
      // two.
      HeatingValue[f] = ShownOnUpperHeatingValue(burnable) ? burnable->GetHo() : burnable->GetHu();
    }
    if (const auto* solid = dynamic_cast<const TFBrennstoff*>(fuel)) {
      Density[f] = solid->Density();
      SolidOrLiquid[f] = true;
      notLiquid = notLiquid || !solid->IsLiquid();
    }
    electric = electric || dynamic_cast<const TImmateriellerET*>(fuel) != nullptr;
    notLiquid = notLiquid || dynamic_cast<const TGas*>(fuel) != nullptr;
  }
  // One fuel decides for the whole table: an electric one hides both mass and volume, and
  // otherwise one that is not liquid hides the volume. A liquid fuel beside a gas therefore leaves
  // 4 rows.
  VisibleRows = electric ? 3 : notLiquid ? 4 : 5;
  const TPhysEinheit& consumption = UnitTransportConsumption();
  ConsumptionFactor = consumption.w();
  ConsumptionUnit = QString::fromStdString(consumption.Name());
  Distance = vehicle.GetLeistung();
  for (int m = 1; m <= kModes; ++m)
    for (int f = 1; f <= kFuels; ++f) {
      Consumption[m][f] = vehicle.GetSpezVerbrauch(m, f) * ConsumptionFactor;
      // A mileage of 3000 out of 10000 becomes a share of 30. Without a distance there is nothing
      // to divide by and the share is 0.
      Share[m][f] = Distance != 0 ? vehicle.GetFahrLeistung(m, f) * 100 / Distance : 0;
    }
  // Has to follow the loop, as the remainder and the average are built from the values just read.
  RecalcShares();
}

// Undoes the conversions of Read: a share of 30 with a distance of 10000 is stored as a mileage of
// 3000. All slots are written, including modes and fuels the table does not show.
void TDrivingProfile::Write(TVerkehrsmittel& vehicle) const {
  vehicle.SetCountModes(Modes);
  for (int f = 1; f <= kFuels; ++f)
    for (int m = 1; m <= kModes; ++m) {
      vehicle.SetSpezVerbrauch(m, f, Consumption[m][f] / ConsumptionFactor);
      vehicle.SetFahrLeistung(m, f, Share[m][f] * Distance / 100);
    }
}

// Computes the same quotients and products as Write, so the limit applies to the stored figures
// and not to the displayed ones. Infinite and undefined results count as refused, and the limit
// itself is still accepted.
bool TDrivingProfile::Writable() const {
  const auto takes = [](double value) { return std::isfinite(value) && std::fabs(value) <= kMaxQuantity; };
  for (int f = 1; f <= kFuels; ++f)
    for (int m = 1; m <= kModes; ++m)
      if (!takes(Consumption[m][f] / ConsumptionFactor) || !takes(Share[m][f] * Distance / 100)) return false;
  return true;
}

void TDrivingProfile::RecalcShares() {
  double others = 0;
  for (int f = 1; f <= kFuels; ++f)
    for (int m = 1; m <= Modes; ++m)
      if (m != 1 || f != 1) others += Share[m][f];
  // The first share is derived, never typed, so the shares of the modes in use total 100 after
  // each call. It must be set before the average below, which weights by it.
  Share[1][1] = 100 - others;
  SumConsumption = 0;
  for (int f = 1; f <= kFuels; ++f)
    for (int m = 1; m <= Modes; ++m) SumConsumption += Share[m][f] * Consumption[m][f];
  // The average is weighted by share: 60 % at 2 and 40 % at 3 give (120 + 120) / 100 = 2.4.
  SumConsumption /= 100;
}

std::optional<double> TDrivingProfile::MassPer100Km(double c, int f) const {
  if (!IsFuel[f]) return 0.0;
  // ConsumptionFactor takes the display unit out of c again, and Sizing brings an upper heating
  // value back to the lower one. With a heating value of 40 and both factors 1, a consumption of 2
  // gives 200 / 40 = 5 kg.
  const double divisor = HeatingValue[f] * Sizing[f] * ConsumptionFactor;
  // No heating value or no ratio to convert with: nothing to show.
  if (divisor == 0 || !std::isfinite(divisor)) return std::nullopt;
  return c * 100 / divisor;
}

// Builds on the mass, so a missing mass leaves the volume missing too. A mass of 5 with a density
// of 0.8 gives 6.25 l. Fuels that are neither solid nor liquid yield 0, which is shown as a
// number, not as "n/a".
std::optional<double> TDrivingProfile::VolumePer100Km(double c, int f) const {
  if (!SolidOrLiquid[f]) return 0.0;
  const std::optional<double> mass = MassPer100Km(c, f);
  if (!mass || Density[f] == 0) return std::nullopt;
  return *mass / Density[f];
}

// ---- TDrivingProfileModel ------------------------------------------------------------------

TDrivingProfileModel::TDrivingProfileModel(TDrivingProfile& profile, QObject* parent)
    : QAbstractTableModel(parent), FProfile(profile) {}

int TDrivingProfileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FProfile.VisibleRows;
}

int TDrivingProfileModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // The three extra columns are the row names, the average and the unit. Three modes and two fuels
  // give 9 columns, with the average at 7.
  return OnlyAverage() ? 3 : FProfile.Modes * FProfile.FuelCount + 3;
}

int TDrivingProfileModel::AverageColumn() const { return columnCount() - 2; }

int TDrivingProfileModel::DataColumn(int m, int f) const {
  return OnlyAverage() ? 1 : (f - 1) * FProfile.Modes + m;
}

std::optional<std::pair<int, int>> TDrivingProfileModel::ModeFuel(int column) const {
  if (OnlyAverage()) return column == 1 ? std::optional(std::pair(1, 1)) : std::nullopt;
  if (column < 1 || column >= AverageColumn()) return std::nullopt;
  // Inverse of DataColumn: modes run fastest within a fuel, so with three modes column 5 is mode 2
  // of fuel 2, and DataColumn(2, 2) is 3 + 2 = 5.
  return std::pair((column - 1) % FProfile.Modes + 1, (column - 1) / FProfile.Modes + 1);
}

std::optional<double> TDrivingProfileModel::Number(int row, int column) const {
  const TDrivingProfile& p = FProfile;
  const int r = row + 1;
  // With a single value column the average and the only mode share column 1. Its first two rows
  // are then taken as the average, and from row 3 on the mode's own consumption is read, the value
  // that setData changes.
  const bool average = column == AverageColumn() && !(OnlyAverage() && r >= 3);
  if (average) {
    switch (r) {
      case 1: return 100.0;
      case 2: return p.Distance;
      case 3: return p.SumConsumption;
      case 4: return p.MassPer100Km(p.SumConsumption, 1);
      default: return p.VolumePer100Km(p.SumConsumption, 1);
    }
  }
  const auto mf = ModeFuel(column);
  if (!mf) return std::nullopt;
  const auto [m, f] = *mf;
  switch (r) {
    case 1: return p.Share[m][f];
    case 2: return p.Share[m][f] * p.Distance / 100;
    case 3: return p.Consumption[m][f];
    case 4: return p.MassPer100Km(p.Consumption[m][f], f);
    default: return p.VolumePer100Km(p.Consumption[m][f], f);
  }
}

QVariant TDrivingProfileModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), column = index.column();
  if (role == Qt::TextAlignmentRole)
    return column == 0 ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
  // Grey marks value cells that cannot be edited; the name and unit columns stay plain.
  if (role == Qt::BackgroundRole && !Editable(row, column) && column != 0 && column != UnitColumn())
    return QColor(Qt::lightGray).lighter(115);
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != RawValueRole) return {};
  if (column == 0) return role == RawValueRole ? QVariant() : QVariant(_(kRowNames[row]));
  if (column == UnitColumn()) {
    if (role == RawValueRole) return {};
    switch (row) {
      case 0: return QStringLiteral("%");
      case 1: return QStringLiteral("km/a");
      case 2: return FProfile.ConsumptionUnit;
      case 3: return QStringLiteral("kg/100 km");
      default: return QStringLiteral("l/100 km");
    }
  }
  const std::optional<double> number = Number(row, column);
  // The raw role returns the unrounded number, and an empty value where the display says "n/a".
  if (role == RawValueRole) return number ? QVariant(*number) : QVariant();
  if (!number) return _("n/a");
  return FieldText(*number, kCellFormat);
}

QVariant TDrivingProfileModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  if (orientation == Qt::Vertical) return section + 1;
  if (section == 0) return QString();
  if (section == UnitColumn()) return _("Einheit");
  // Tested before ModeFuel because column 1 is both the average and a mode column when there is
  // only one value column.
  if (section == AverageColumn()) return _("Durchschnitt");
  const auto mf = ModeFuel(section);
  if (!mf) return {};
  // With one mode its caption would be the same word as the average column's, so the fuel name
  // tells the columns apart.
  if (FProfile.Modes == 1) return FProfile.FuelName[mf->second];
  QString text = DrivingModeCaption(mf->first, FProfile.Modes);
  if (FProfile.FuelCount > 1) text += QLatin1Char(' ') + FProfile.FuelName[mf->second];
  return text;
}

bool TDrivingProfileModel::Editable(int row, int column) const {
  const int r = row + 1;
  if (OnlyAverage()) return column == 1 && (r == 2 || r == 3);
  if (column == AverageColumn()) return r == 2;
  if (!ModeFuel(column)) return false;
  // The share in column 1 is the remainder and thus locked. Mileages per mode follow from share
  // and distance, so row 2 is open in the average column alone.
  return (r == 1 && column != 1) || r == 3;
}

Qt::ItemFlags TDrivingProfileModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (Editable(index.row(), index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

bool TDrivingProfileModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !Editable(index.row(), index.column())) return false;
  std::optional<double> number;
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int)
    number = value.toDouble();
  else
    number = ParseFieldText(value.toString());
  if (!number) return false;  // not a number: refused, never taken as 0
  const int r = index.row() + 1;
  // Working on a copy leaves the profile as it was when the edit is refused further down.
  TDrivingProfile edited = FProfile;
  // Row 2 always means the total distance. The shares stay, so doubling it from 10000 to 20000
  // moves a 30 % mileage from 3000 to 6000.
  if (r == 2) {
    edited.Distance = *number;
  } else if (const auto mf = ModeFuel(index.column())) {
    (r == 1 ? edited.Share : edited.Consumption)[mf->first][mf->second] = *number;
  }
  // Comes before the check so that the new remainder share is tested as well.
  edited.RecalcShares();
  // What the vehicle would refuse on OK is refused here, as a text that is no number.
  if (!edited.Writable()) return false;
  FProfile = std::move(edited);
  // The remainder share, every mileage and the averages follow an edit.
  emit dataChanged(this->index(0, 1), this->index(rowCount() - 1, UnitColumn() - 1));
  return true;
}

// A full reset is needed because another vehicle can change the number of rows, columns and fuels
// at once.
void TDrivingProfileModel::ReadFrom(const TVerkehrsmittel& vehicle) {
  beginResetModel();
  FProfile.Read(vehicle);
  endResetModel();
}

// The column count depends on Modes, so the change is wrapped in a reset.
void TDrivingProfileModel::SetModes(int modes) {
  beginResetModel();
  FProfile.Modes = modes;
  endResetModel();
}

}  // namespace lirvo
