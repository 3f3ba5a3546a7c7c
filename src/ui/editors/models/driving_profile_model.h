/// The driving profile of a vehicle as its design-data dialog edits it: the
/// share of the annual mileage and the specific consumption per driving mode
/// and fuel, the total mileage, and the table model that shows it.
#ifndef UI_EDITORS_MODELS_DRIVING_PROFILE_MODEL_H
#define UI_EDITORS_MODELS_DRIVING_PROFILE_MODEL_H

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <optional>

namespace lirvo {

class TVerkehrsmittel;

/// The dialog's working copy of a vehicle's driving profile (modes 1..9,
/// fuels 1..3, as in the vehicle). Nothing reaches the vehicle before Write.
struct TDrivingProfile {
  static constexpr int kModes = 9;
  static constexpr int kFuels = 3;
  using TCells = std::array<std::array<double, kFuels + 1>, kModes + 1>;  ///< [mode][fuel], from 1

  int Modes = 1;      ///< driving modes shown: 1, 3 or 9
  int FuelCount = 1;  ///< 1..3
  /// Per fuel (from 1): name, heating value in MJ/kg (1 for what is no
  /// fuel), heating-value sizing, density in kg/l (0 for what is no solid or
  /// liquid fuel), whether it is a fuel at all.
  std::array<QString, kFuels + 1> FuelName{};
  std::array<double, kFuels + 1> HeatingValue{1, 1, 1, 1};
  std::array<double, kFuels + 1> Sizing{1, 1, 1, 1};
  std::array<double, kFuels + 1> Density{};
  std::array<bool, kFuels + 1> IsFuel{};
  std::array<bool, kFuels + 1> SolidOrLiquid{};
  /// Rows shown: 3 (an electric drive), 4 (gas or a fuel not marked
  /// liquid), else 5.
  int VisibleRows = 5;
  /// Factor and name of the chosen display entry of the consumption family.
  double ConsumptionFactor = 1;
  QString ConsumptionUnit;

  TCells Consumption{};  ///< in the chosen consumption entry
  TCells Share{};        ///< per cent of the annual mileage
  double Distance = 0;   ///< total annual mileage, km/a
  double SumConsumption = 0;

  /// Reads the vehicle's profile.
  void Read(const TVerkehrsmittel& vehicle);
  /// Writes modes, every consumption and mileage (all 27 cells).
  void Write(TVerkehrsmittel& vehicle) const;
  /// Whether the vehicle takes every consumption and mileage Write gives:
  /// finite and no larger than the largest quantity.
  bool Writable() const;
  /// The first share becomes the remainder to 100 %; the average follows.
  void RecalcShares();
  /// kg/100 km for a consumption `c` (chosen entry) of fuel `f`; nothing
  /// when the fuel has no heating value to divide by.
  std::optional<double> MassPer100Km(double c, int f) const;
  /// l/100 km likewise; nothing without density.
  std::optional<double> VolumePer100Km(double c, int f) const;
};

/// The driving-profile table: column 0 names the rows ("Anteil",
/// "Fahrleistung", "spez. Verbrauch", "=", "="), then per fuel a block of one
/// column per driving mode, the average column "Durchschnitt" and the unit
/// column "Einheit". With one mode and one fuel the average column is the
/// only data column. The first share is the remainder and cannot be typed.
class TDrivingProfileModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  /// The number as a double, for tests and copying.
  static constexpr int RawValueRole = Qt::UserRole + 1;

  explicit TDrivingProfileModel(TDrivingProfile& profile, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  /// Reads the vehicle's profile anew.
  void ReadFrom(const TVerkehrsmittel& vehicle);
  /// The number of driving modes shown changed (1, 3 or 9): new columns.
  void SetModes(int modes);
  /// The column of mode `m` of fuel `f`; the average column for one mode and fuel.
  int DataColumn(int m, int f) const;
  int AverageColumn() const;
  int UnitColumn() const { return columnCount() - 1; }

 private:
  bool OnlyAverage() const { return FProfile.Modes == 1 && FProfile.FuelCount == 1; }
  /// Mode and fuel of a data column; nothing for the other columns.
  std::optional<std::pair<int, int>> ModeFuel(int column) const;
  /// The number in a cell; nothing for texts and cells without a number.
  std::optional<double> Number(int row, int column) const;
  bool Editable(int row, int column) const;

  TDrivingProfile& FProfile;
};

/// The caption of driving mode `m` of `modes` ("innerorts", "außerorts",
/// "Autobahn", with nine modes followed by the load).
QString DrivingModeCaption(int m, int modes);

}  // namespace lirvo

#endif
