// The sheets of a vehicle: its mean consumption on "in- out", its own "data"
// sheet, and the factors of "emi1" and "emi2" spread over its driving modes and fuels.
#include "core/translate.h"
#include "exchange/workbook/object_sheets_internal.h"
#include "processes/real_process.h"
#include "processes/transport.h"
#include "processes/vehicle.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lirvo::object_sheets {

namespace {

/// A vehicle's "data" sheet: its mileage (B4, from the real process), its
/// load, lifetime, mean consumption and land use per vehicle. The real
/// process's hours and area cells mean nothing for a vehicle and are cleared.
void WriteVehicleData(const TVerkehrsmittel& vehicle, TWorksheet& data) {
  // The load: persons of a passenger vehicle, the tonnage shown of a freight vehicle.
  if (dynamic_cast<const TGueterVerkehr*>(&vehicle) != nullptr) {
    const TPhysEinheit& tonnage = UnitTable().Family(TUnitFamily::Tonnage);
    data.SetNumber(5, 2, Shown(vehicle.GetBeladung(), tonnage));
    data.SetText(5, 3, tonnage.Name());
  } else {
    data.SetNumber(5, 2, vehicle.GetBeladung());
    data.SetText(5, 3, "Personen");
  }
  data.SetNumber(6, 2, vehicle.Lebensdauer());
  const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
  data.SetNumber(7, 2, Shown(vehicle.GetSpezVerbrauch(0, 0), consumption));
  data.SetText(7, 3, consumption.Name());
  data.SetNumber(10, 2, ShownPer(vehicle.Flaeche(), AreaUnit(), vehicle.ScalingUnit()));
  data.SetText(10, 3, UnitText(AreaUnit(), vehicle.ScalingUnit()));
  data.ClearRange(15, 2, 15, 3);
}

/// A vehicle's "data" sheet: load, lifetime and land use, then its mileage and
/// mean consumption. An unreadable cell is logged and ends the sheet's reading.
void ReadVehicleData(const TVerkehrsmittel& vehicle, const TWorksheet& data, TProcessValues& v,
                     std::vector<std::string>& log) {
  TProcessValues::TVehicleValues& read = *v.Vehicle;
  try {
    double load = RequiredNumber(data, 5, 2);
    if (dynamic_cast<const TGueterVerkehr*>(&vehicle) != nullptr)
      load = Stored(load, UnitTable().Family(TUnitFamily::Tonnage), Trim(CellValueText(data, 5, 3)));
    if (load > 0)
      v.Load = load;
    else
      log.emplace_back("Wrong Load");
    if (const double years = RequiredNumber(data, 6, 2); years > 0 && years < 1000)
      v.Lebensdauer = years;
    else
      log.emplace_back("Wrong Lifetime");
    const double area = StoredPer(RequiredNumber(data, 10, 2), CellValueText(data, 10, 3), AreaUnit(),
                                  vehicle.ScalingUnit());
    if (area < 0) throw EQ6Error("Negative area in cell " + SheetCellName(data, 10, 2));
    v.Flaeche = area;
    const double mileage = RequiredNumber(data, 4, 2) *
                           vehicle.LeistungEinheit().GetScalingFactor(Trim(CellValueText(data, 4, 3)));
    if (mileage > 0)
      read.Mileage = mileage;
    else
      log.emplace_back("Missing Power Data");
    const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
    const double mean = Stored(RequiredNumber(data, 7, 2), consumption, Trim(CellValueText(data, 7, 3)));
    if (mean < 0) throw EQ6Error("Negative consumption in cell " + SheetCellName(data, 7, 2));
    read.Consumption = mean;
  } catch (const EQ6Error& e) {
    log.emplace_back(e.what());
  }
}

/// The rows of "emi1" a vehicle takes back: its fuels give SO2, HCl, HF and CO2.
constexpr std::array<int, 9> kVehicleEmi1Rows{5, 6, 7, 10, 11, 12, 14, 15, 16};

/// A factor in kg per vehicle km from a value and the unit text beside it:
/// the mass unit before the "/", the vehicle's unit of length after it;
/// nullopt for a cell without a number.
std::optional<double> VehicleFactor(const TWorksheet& sheet, int row, const TVerkehrsmittel& vehicle) {
  const auto number = CellNumber(sheet, row, 2);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  const std::string unit = Trim(CellValueText(sheet, row, 3));
  if (unit.empty()) return *number;
  return StoredPer(*number, unit, MassUnit(), vehicle.Umsatzeinheit());
}

void ReadVehicleEmi1(const TVerkehrsmittel& vehicle, const TWorksheet& emi1, TProcessValues::TVehicleValues& read,
                     std::vector<std::string>& log) {
  for (int row : kVehicleEmi1Rows) {
    const TEI_All index = kEmi1Indexes[static_cast<std::size_t>(row - kEmi1FirstRow)];
    if (const auto factor = VehicleFactor(emi1, row, vehicle))
      read.Factors.emplace_back(index, *factor);
    else
      log.push_back("Cannot read Emission Factor for " + GetEmissionName(index));
  }
}

bool EmptyCell(const TWorksheet& sheet, int row, int column) {
  return Trim(CellValueText(sheet, row, column)).empty();
}

/// "emi2": user-defined air emissions, water pollutants 40..45 and residues
/// 35..39 with their transport. An empty value cell leaves its factor as it
/// is; a text that is no number is logged and its row left.
void ReadVehicleEmi2(const TVerkehrsmittel& vehicle, const TWorksheet& emi2, TProcessValues::TVehicleValues& read,
                     std::vector<std::string>& log) {
  const auto factorOf = [&](int row, const std::string& name) -> std::optional<double> {
    if (EmptyCell(emi2, row, 2) || Trim(CellValueText(emi2, row, 2)) == Tr("nb")) return std::nullopt;
    const auto factor = VehicleFactor(emi2, row, vehicle);
    if (!factor) log.push_back("Cannot read Emission Factor for " + name);
    return factor;
  };
  for (std::size_t i = 0; i < kEmi2AirGuids.size(); ++i)
    if (TLirvoObject* product = Emi2AirProduct(i))
      if (const auto factor = factorOf(kEmi2AirFirstRow + static_cast<int>(i), product->GetName()))
        read.AirEmissions.emplace_back(product, *factor);
  for (TEI_All index = kFirstWaterIndex; index <= kLastWaterIndex; ++index)
    if (const auto factor = factorOf(WaterRow(index), GetEmissionName(index))) read.Factors.emplace_back(index, *factor);
  for (TEI_All index = kFirstResidueRowIndex; index <= kLastResidueRowIndex; ++index) {
    const int row = ResidueRow(index);
    TProcessValues::TResidueRow residue;
    residue.Index = index;
    residue.Transport = ReadLink<TProzess>(emi2, row, 5, kTagTProcessCollection, kTimeRefMissing);
    if (!EmptyCell(emi2, row, 6)) {
      residue.Length = RequiredNumber(emi2, row, 6);
      if (*residue.Length < 0) throw EQ6Error("Negative distance in cell " + SheetCellName(emi2, row, 6));
    }
    residue.Factor = factorOf(row, GetEmissionName(index));
    if (residue.Factor || residue.Transport != nullptr || residue.Length) read.Residues.push_back(residue);
  }
}

/// Calls `visit`(mode, fuel) for every driving mode in use and every fuel on the walk.
template <typename Visit>
void ForEachModeAndFuel(const TVerkehrsmittel& vehicle, Visit&& visit) {
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!vehicle.FuelInUse(nf)) continue;
    for (int dm = 1; dm <= vehicle.CountModes(); ++dm) visit(dm, nf);
  }
}

/// Sets a value kept per driving mode and fuel so that its mileage-weighted
/// whole becomes `wanted`: the entries are scaled, which keeps the profile
/// over modes and fuels; entries that are all 0 each get `wanted` (`spread`:
/// a share of it, for a total).
void SetPerModeWhole(const TVerkehrsmittel& vehicle, double current, double wanted, bool spread,
                     const std::function<double(int, int)>& get, const std::function<void(int, int, double)>& set) {
  int entries = 0;
  double sum = 0;
  ForEachModeAndFuel(vehicle, [&](int dm, int nf) {
    ++entries;
    sum += get(dm, nf);
  });
  if (entries == 0) return;
  if (current != 0 && sum != 0) {
    ForEachModeAndFuel(vehicle, [&](int dm, int nf) { set(dm, nf, get(dm, nf) * wanted / current); });
  } else {
    const double each = spread ? wanted / entries : wanted;
    ForEachModeAndFuel(vehicle, [&](int dm, int nf) { set(dm, nf, each); });
  }
}

}  // namespace

/// A vehicle's mean consumption beside its main input and its service as output.
void WriteVehicleInOut(const TVerkehrsmittel& vehicle, TWorksheet& io) {
  const TPhysEinheit& consumption = UnitTable().Family(TUnitFamily::TransportConsumption);
  io.SetNumber(4, 4, Shown(vehicle.GetSpezVerbrauch(0, 0), consumption));
  io.SetText(4, 5, consumption.Name());
  io.SetText(40, 3, vehicle.ErzeugnisName());
  io.SetText(40, 5, vehicle.ErzeugnisEinheitName());
}

void WriteVehicleSheets(const TVerkehrsmittel& vehicle, TWorkbook& book) {
  WriteVehicleData(vehicle, Sheet(book, "data"));
}

void ReadVehicleValues(const TVerkehrsmittel& vehicle, const TWorkbook& book, TProcessValues& v,
                       std::vector<std::string>& log) {
  v.Vehicle.emplace();
  // The area stays as it is unless the data sheet's land use is read; the
  // real process's hours and area cells are not on a vehicle's sheet.
  v.Flaeche = vehicle.Flaeche();
  ReadVehicleData(vehicle, Sheet(book, "data"), v, log);
  ReadVehicleEmi1(vehicle, Sheet(book, "emi1"), *v.Vehicle, log);
  if (const TWorksheet* emi2 = book.FindSheet("emi2")) ReadVehicleEmi2(vehicle, *emi2, *v.Vehicle, log);
}

/// A vehicle keeps its mileage, consumption and emission factors per driving
/// mode and fuel; what the workbook gives for the whole is spread over them.
void ApplyVehicleValues(TVerkehrsmittel& vehicle, const TProcessValues::TVehicleValues& read) {
  if (read.Mileage && Differs(vehicle.GetLeistung(), *read.Mileage))
    SetPerModeWhole(
        vehicle, vehicle.GetLeistung(), *read.Mileage, true,
        [&](int dm, int nf) { return vehicle.GetFahrLeistung(dm, nf); },
        [&](int dm, int nf, double value) { vehicle.SetFahrLeistung(dm, nf, value); });
  if (read.Consumption && Differs(vehicle.GetSpezVerbrauch(0, 0), *read.Consumption))
    SetPerModeWhole(
        vehicle, vehicle.GetSpezVerbrauch(0, 0), *read.Consumption, false,
        [&](int dm, int nf) { return vehicle.GetSpezVerbrauch(dm, nf); },
        [&](int dm, int nf, double value) { vehicle.SetSpezVerbrauch(dm, nf, value); });
  for (const auto& [ei, factor] : read.Factors) {
    const TEI_All index = ei;  // the lambdas below capture it; some compilers refuse a structured binding there
    const double current = vehicle.GetEF(index);
    if (!Differs(current, factor)) continue;
    if (index >= 35) {
      vehicle.SetEF(index, factor);
      continue;
    }
    SetPerModeWhole(
        vehicle, current, factor, false, [&](int dm, int nf) { return vehicle.GetEFDM(index, dm, nf); },
        [&](int dm, int nf, double value) { vehicle.SetEFDM(index, dm, nf, value); });
  }
  for (const auto& [product, factor] : read.AirEmissions) {
    const double current = vehicle.GetEFAir(product);
    // No emission of the product and a factor of 0 are the same.
    if (std::isnan(current) ? factor != 0 : Differs(current, factor)) vehicle.SetEFAir(product, factor);
  }
  for (const TProcessValues::TResidueRow& residue : read.Residues) {
    TResidualLink& line = vehicle.GetResidualLink(residue.Index);
    if (residue.Transport != nullptr && residue.Transport != line.GetTransportSystem())
      vehicle.SetResidueTreatment(line, dynamic_cast<TProzess*>(line.GetLinkObject()), residue.Transport);
    if (residue.Length && Differs(line.TransLength(), *residue.Length)) vehicle.SetResidueLength(line, *residue.Length);
    if (residue.Factor && Differs(vehicle.GetEF(residue.Index), *residue.Factor))
      vehicle.SetEF(residue.Index, *residue.Factor);
  }
}

}  // namespace lirvo::object_sheets
