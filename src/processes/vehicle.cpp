/// Vehicles: fuels, driving modes, the demand push in vehicle kilometres,
/// emission factors per vehicle kilometre, checks and the record.
#include "processes/vehicle.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/push_program.h"
#include "core/html_writer.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/mixer.h"
#include "processes/process_collection.h"
#include "refdata/energy_carriers.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include <cmath>
#include <limits>
#include <string>

namespace lirvo {

namespace {

/// 13 July 2007: vehicles last changed after this day carry, in files older
/// than the current version, the rest of an empty main-input record.
constexpr double kEmptyInputRecordDate = 39276.0;
// Greenhouse gas tables start at slot 0, so index 12 is stored in slot 0 and index 13 in slot 1.
constexpr int kFirstGhg = 12;

/// The indexes a fuel-driven vehicle takes from its fuels.
bool IsFuelDerived(int ei) { return ei == 1 || ei == 3 || ei == 4 || ei == 12; }
/// The indexes a fuel-driven vehicle refuses to be given.
bool IsFuelOwned(int ei) { return IsFuelDerived(ei) || ei == 10; }

// A negative argument would turn into a huge index, so callers check their ranges before they
// convert.
std::size_t Ix(int i) { return static_cast<std::size_t>(i); }

// Answers nullptr both for an empty slot and for a product that is no TBrennstoff, so callers need
// only one test.
const TBrennstoff* AsFuel(const TLirvoObject* product) { return dynamic_cast<const TBrennstoff*>(product); }

}  // namespace

// ---- TVerkehrsmittel -------------------------------------------------------------------------

TVerkehrsmittel::TVerkehrsmittel() = default;

TVerkehrsmittel::~TVerkehrsmittel() = default;

bool TVerkehrsmittel::IsVehicle() const { return true; }

// Auxiliary products are stated per 1000 vehicle kilometres. The push divides by this basis: 5000
// km book 5 times the amount of each line.
double TVerkehrsmittel::AuxProductBasis() const { return 1000; }

void TVerkehrsmittel::InitValues() {
  TRealProzess::InitValues();
  for (auto& link : FLTreibstoff) link.reset();
  for (auto& link : FLFuelSource) link.reset();
  FSpezVerbrauch = {};
  FFahrLeistung = {};
  FEFDMFix = {};
  FEFDMGHG = {};
  // An object being read from a file gets its fuel from the record, so the default fuel is given
  // only to newly made vehicles.
  if (!Loading()) {
    if (TBrennstoff* fuel = FirstLiquidFuel()) SetFuel(1, fuel);
  }
  FFahrLeistung[1][1] = 10000;
  FBeladung = 1;
  FFuelCost = 0;
  FFuelEscalation = 0;
  FCountModes = 1;
  FUpdateNeededDM = true;
  FUpdateNeededEF = true;
}

// Both caches are marked stale before the base class is told, so an average asked for during that
// call is computed from the new data.
void TVerkehrsmittel::ObjectChanged() {
  FUpdateNeededDM = true;
  FUpdateNeededEF = true;
  TRealProzess::ObjectChanged();
}

// ---- Fuels ---------------------------------------------------------------------------------

void TVerkehrsmittel::CheckFuelSlot(int nf, const char* routine) {
  if (nf < 1 || nf > nFuelVehicle) throw ERangeError(routine);
}

// Only for fuels 2 and 3, which use slots 0 and 1. Fuel 1 is supplied through the main input link
// and must be branched off before this call, because nf = 1 would index in front of the array.
TTransportLink* TVerkehrsmittel::SupplyLink(int nf) const { return FLFuelSource[Ix(nf - 2)].get(); }

// Used by the setters, which make the line on first use. Readers go through SupplyLink instead, so
// that a mere question does not create an empty line.
TTransportLink& TVerkehrsmittel::NeedSupplyLink(int nf) {
  auto& link = FLFuelSource[Ix(nf - 2)];
  if (!link) link = std::make_unique<TTransportLink>();
  return *link;
}

TLirvoObject* TVerkehrsmittel::GetFuel(int nf) const {
  CheckFuelSlot(nf, "TVerkehrsmittel.GetFuel");
  TProductLink* link = FLTreibstoff[Ix(nf - 1)].get();
  return link ? link->GetLinkObject() : nullptr;
}

void TVerkehrsmittel::SetFuel(int nf, TLirvoObject* product) {
  CheckFuelSlot(nf, "TVerkehrsmittel.SetFuel");
  auto& link = FLTreibstoff[Ix(nf - 1)];
  if (!link) link = std::make_unique<TProductLink>();
  link->SetLinkObject(product);
  ObjectChanged();
}

std::string TVerkehrsmittel::GetFuelName(int nf) const {
  const TLirvoObject* fuel = GetFuel(nf);
  return fuel ? fuel->GetName() : std::string();
}

// Fuel 1 has no line of its own: its supplier, transport and distance are those of the process's
// main input. The four accessor pairs for source, transport and length branch on this, and
// anything new that is kept per fuel has to do the same.
TProzess* TVerkehrsmittel::GetFuelSource(int nf) const {
  CheckFuelSlot(nf, "TVerkehrsmittel.GetFuelSource");
  if (nf == 1) return GetInputProcess();
  TTransportLink* link = SupplyLink(nf);
  return link ? AsProzess(link->GetLinkObject()) : nullptr;
}

void TVerkehrsmittel::SetFuelSource(int nf, TProzess* process) {
  CheckFuelSlot(nf, "TVerkehrsmittel.SetFuelSource");
  if (nf == 1) {
    SetInputProcess(process);
    ObjectChanged();
    return;
  }
  NeedSupplyLink(nf).SetLinkObject(process);
  ObjectChanged();
}

TProzess* TVerkehrsmittel::GetFuelTransport(int nf) const {
  CheckFuelSlot(nf, "TVerkehrsmittel.GetFuelTransport");
  if (nf == 1) return GetInputTransportSystem();
  TTransportLink* link = SupplyLink(nf);
  return link ? AsProzess(link->GetTransportSystem()) : nullptr;
}

void TVerkehrsmittel::SetFuelTransport(int nf, TProzess* process) {
  CheckFuelSlot(nf, "TVerkehrsmittel.SetFuelTransport");
  if (nf == 1)
    SetInputTransportSystem(process);
  else
    NeedSupplyLink(nf).SetTransportSystem(process);
  ObjectChanged();
}

// Without a supply line the distance is 0, the same answer as for a line whose distance was set to
// 0.
double TVerkehrsmittel::GetFuelTransportLength(int nf) const {
  CheckFuelSlot(nf, "TVerkehrsmittel.GetFuelTransportLength");
  if (nf == 1) return GetInputTransportLength();
  const TTransportLink* link = SupplyLink(nf);
  return link ? link->TransLength() : 0;
}

void TVerkehrsmittel::SetFuelTransportLength(int nf, double km) {
  CheckFuelSlot(nf, "TVerkehrsmittel.SetFuelTransportLength");
  if (nf == 1)
    SetInputTransportLength(km);
  else
    NeedSupplyLink(nf).SetTransLength(km);
  ObjectChanged();
}

// Fuel 1 counts as in use even when no product is set, so a vehicle without fuels still has a
// mileage. The range is tested before GetFuel, which would otherwise raise ERangeError for a slot
// outside 1 to 3.
bool TVerkehrsmittel::FuelInUse(int nf) const { return nf == 1 || (nf >= 2 && nf <= 3 && GetFuel(nf)); }

// Answers at least 1, in line with FuelInUse, which treats slot 1 as used even when it is empty.
int TVerkehrsmittel::FuelCount() const {
  int n = 0;
  for (int nf = 1; nf <= nFuelVehicle; ++nf)
    if (GetFuel(nf)) ++n;
  return n > 0 ? n : 1;
}

// One TBrennstoff in any slot is enough. From then on the indexes of IsFuelDerived are computed
// from the fuels for the whole vehicle, and the values in the factor tables are ignored for them.
bool TVerkehrsmittel::FuelDriven() const {
  for (int nf = 1; nf <= nFuelVehicle; ++nf)
    if (AsFuel(GetFuel(nf))) return true;
  return false;
}

bool TVerkehrsmittel::IsLiquidFuel(int nf) const {
  const auto* fuel = dynamic_cast<const TFBrennstoff*>(GetFuel(nf));
  return fuel && fuel->IsLiquid();
}

bool TVerkehrsmittel::HasLiquidFuel() const {
  for (int nf = 1; nf <= nFuelVehicle; ++nf)
    if (IsLiquidFuel(nf)) return true;
  return false;
}

// Asks once per fuel slot. Cancelling one choice leaves that slot alone and goes on to the next,
// so slots confirmed earlier keep their new values.
void TVerkehrsmittel::SelectInput() {
  Q6().UI().ShowMessage(Tr("Anzahl der einzutragenden Inputprozesse = ") + std::to_string(nFuelVehicle));
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    TProcessChoice choice;
    choice.Kind = TSupplierKind::Energy;
    choice.Process = GetFuelSource(nf);
    if (!choice.Process) {
      const TProcessCollection* processes = ProjectProcesses();
      // Without a supplier the dialogue is prefilled with the first source of the slot's fuel, if
      // the project has one.
      choice.Process = processes && GetFuel(nf) ? processes->FirstSourceFor(GetFuel(nf)) : nullptr;
    }
    choice.Product = GetFuel(nf);
    choice.Transport = GetFuelTransport(nf);
    choice.WithProduct = true;
    choice.WithTransport = true;
    if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) continue;
    TProzess* supplier = AsProzess(choice.Process);
    if (!supplier) continue;  // nothing chosen: the slot stays as it was
    SetFuelSource(nf, supplier);
    // A supplier chosen without a product brings its own output as the fuel.
    SetFuel(nf, choice.Product ? choice.Product : supplier->GetErzeugnis());
    SetFuelTransport(nf, AsProzess(choice.Transport));
  }
}

// The share is one of kilometres, not of energy: 6000 of 10000 km give 0.6. Slot 0 stands for all
// fuels together and answers 1, and an unused slot answers 0 before its outdated total can be
// read.
double TVerkehrsmittel::GetFuelShare(int nf) const {
  CheckFuelSlot(nf == 0 ? 1 : nf, "TVerkehrsmittel.GetFuelShare");
  if (nf == 0) return 1;
  if (!FuelInUse(nf)) return 0;
  UpdateDM();
  return FFahrLeistung[0][Ix(nf)] / FFahrLeistung[0][0];
}

// ---- Driving modes ------------------------------------------------------------------------

void TVerkehrsmittel::SetCountModes(int n) {
  if (n < 1 || n > nDrivingModes) throw ERangeError("TVerkehrsmittel.SetCountModes");
  FCountModes = n;
  ObjectChanged();
}

// Index 0 selects an average: mode 0 over the modes, fuel 0 over the fuels. These cells are filled
// by UpdateDM, so they are accepted for reading here and refused by SetSpezVerbrauch.
double TVerkehrsmittel::GetSpezVerbrauch(int dm, int nf) const {
  if (dm < 0 || dm > nDrivingModes || nf < 0 || nf > nFuelVehicle) throw ERangeError("TVerkehrsmittel.GetSpezVerbrauch");
  UpdateDM();
  return FSpezVerbrauch[Ix(dm)][Ix(nf)];
}

void TVerkehrsmittel::SetSpezVerbrauch(int dm, int nf, double value) {
  CheckQuantity(value, "Specific consumption", *this);
  if (dm < 1 || dm > nDrivingModes || nf < 1 || nf > nFuelVehicle) throw ERangeError("TVerkehrsmittel.SetSpezVerbrauch");
  FSpezVerbrauch[Ix(dm)][Ix(nf)] = value;
  ObjectChanged();
}

double TVerkehrsmittel::GetFahrLeistung(int dm, int nf) const {
  if (dm < 0 || dm > nDrivingModes || nf < 0 || nf > nFuelVehicle) throw ERangeError("TVerkehrsmittel.GetFahrLeistung");
  UpdateDM();
  return FFahrLeistung[Ix(dm)][Ix(nf)];
}

void TVerkehrsmittel::SetFahrLeistung(int dm, int nf, double value) {
  CheckQuantity(value, "Mileage", *this);
  if (dm < 1 || dm > nDrivingModes || nf < 1 || nf > nFuelVehicle)
    throw ERangeError("Range Error nDrivingMode1 or nFuelVehicle1");
  FFahrLeistung[Ix(dm)][Ix(nf)] = value;
  ObjectChanged();
}

// Fills row and column 0 of both tables: mileages are summed, consumptions averaged with the
// kilometres as weights. With one mode, 6000 km at 2 on fuel 1 and 4000 km at 3 on fuel 2 give
// 10000 km and (12000 + 12000) / 10000 = 2.4. Totals of an unused fuel slot are not refreshed, so
// check FuelInUse before reading them.
void TVerkehrsmittel::UpdateDM() const {
  if (!FUpdateNeededDM) return;
  FUpdateNeededDM = false;
  auto& f = FFahrLeistung;
  auto& c = FSpezVerbrauch;
  const auto modes = Ix(FCountModes);
  f[0][0] = 0;
  for (std::size_t m = 1; m <= modes; ++m) f[m][0] = 0;
  for (int n = 1; n <= nFuelVehicle; ++n) {
    if (!FuelInUse(n)) continue;
    const auto nf = Ix(n);
    f[0][nf] = 0;
    for (std::size_t m = 1; m <= modes; ++m) {
      f[0][0] += f[m][nf];
      f[0][nf] += f[m][nf];
      f[m][0] += f[m][nf];
    }
  }
  // Replaced totals keep every later division by a mileage finite.
  if (f[0][0] == 0) f[0][0] = 10000;
  for (std::size_t m = 1; m <= modes; ++m)
    if (f[m][0] == 0) f[m][0] = 0.001;
  for (int n = 1; n <= nFuelVehicle; ++n)
    if (FuelInUse(n) && f[0][Ix(n)] == 0) f[0][Ix(n)] = 0.001;

  // This pass must follow the replacement of zero totals, because the sums collected here are
  // divided by them at the end. The single cells stay as entered, so a cell without kilometres
  // adds nothing to an average.
  c[0][0] = 0;
  for (std::size_t m = 1; m <= modes; ++m) c[m][0] = 0;
  for (int n = 1; n <= nFuelVehicle; ++n) {
    if (!FuelInUse(n)) continue;
    const auto nf = Ix(n);
    c[0][nf] = 0;
    for (std::size_t m = 1; m <= modes; ++m) {
      const double w = f[m][nf] * c[m][nf];
      c[0][0] += w;
      c[0][nf] += w;
      c[m][0] += w;
    }
  }
  c[0][0] /= f[0][0];
  for (std::size_t m = 1; m <= modes; ++m) c[m][0] /= f[m][0];
  for (int n = 1; n <= nFuelVehicle; ++n)
    if (FuelInUse(n)) c[0][Ix(n)] /= f[0][Ix(n)];
}

// Averages the factor tables over modes and fuels by kilometres: 0.2 on 6000 km and 0.4 on 4000 km
// give 0.28. UpdateDM has to run first, since it supplies the divisor. The factor tables count
// modes and fuels from 0, the mileage table from 1, hence the shifted indexes.
void TVerkehrsmittel::UpdateEF() const {
  if (!FUpdateNeededEF) return;
  UpdateDM();
  FUpdateNeededEF = false;
  const auto weighted = [this](const auto& table) {
    double s = 0;
    for (int n = 1; n <= nFuelVehicle; ++n) {
      if (!FuelInUse(n)) continue;
      for (int m = 1; m <= FCountModes; ++m) s += table[Ix(m - 1)][Ix(n - 1)] * FFahrLeistung[Ix(m)][Ix(n)];
    }
    return s / FFahrLeistung[0][0];
  };
  for (std::size_t i = 0; i < FEFDMFix.size(); ++i) FEFFixCache[i] = weighted(FEFDMFix[i]);
  for (std::size_t j = 0; j < FEFDMGHG.size(); ++j) FEFGHGCache[j] = weighted(FEFDMGHG[j]);
}

// Answers the factor per unit of fuel energy, or 0 for a product that is no TBrennstoff, which
// then adds nothing to the sum in GetEF. For index 12 only the fossil part counts: a factor of 100
// with a fossil share of 0.9 gives 90.
double TVerkehrsmittel::FuelFactor(int nf, TEI_All ei) const {
  const TBrennstoff* fuel = AsFuel(GetFuel(nf));
  if (!fuel) return 0;
  switch (ei) {
    case 1: return fuel->BrEFSO2LHV();
    case 3: return fuel->BrEFHClLHV();
    case 4: return fuel->BrEFHFLHV();
    case 12: return fuel->BrEFCO2LHV() * fuel->FossilShare();
    default: return 0;
  }
}

// For fuel-derived indexes each cell's consumption in MJ per km is turned into TJ by 1e-6,
// multiplied by the fuel's factor and weighted by its kilometres. A consumption of 3 and a factor
// of 70000 give 0.21 per km. Unused slots need no test here because FuelFactor answers 0 for them.
double TVerkehrsmittel::GetEF(TEI_All ei) const {
  UpdateEF();
  if (FuelDriven() && IsFuelDerived(ei)) {
    double s = 0;
    for (int n = 1; n <= nFuelVehicle; ++n)
      for (int m = 1; m <= FCountModes; ++m)
        s += FSpezVerbrauch[Ix(m)][Ix(n)] * FuelFactor(n, ei) * 1e-6 * FFahrLeistung[Ix(m)][Ix(n)];
    // GetLeistung cannot answer 0 here, since UpdateDM puts 10000 in place of an empty total.
    return s / GetLeistung();
  }
  if (IsFixIndex(ei)) return FEFFixCache[Ix(ei - 1)];
  if (IsGhgIndex(ei)) return FEFGHGCache[Ix(ei - kFirstGhg)];
  return TRealProzess::GetEF(ei);
}

// Mode 0 and indexes from 35 on have no value per mode and get the vehicle's overall factor,
// whatever nf is. Otherwise the derived indexes follow the same formula as in GetEF, without the
// weighting by kilometres.
double TVerkehrsmittel::GetEFDM(TEI_All ei, int dm, int nf) const {
  if (dm == 0 || ei >= 35) return GetEF(ei);
  if (dm < 1 || dm > nDrivingModes || nf < 1 || nf > nFuelVehicle) throw ERangeError("TVerkehrsmittel.GetEFDM");
  if (FuelDriven() && IsFuelDerived(ei)) return GetSpezVerbrauch(dm, nf) * FuelFactor(nf, ei) * 1e-6;
  if (IsFixIndex(ei)) return FEFDMFix[Ix(ei - 1)][Ix(dm - 1)][Ix(nf - 1)];
  if (IsGhgIndex(ei)) return FEFDMGHG[Ix(ei - kFirstGhg)][Ix(dm - 1)][Ix(nf - 1)];
  throw ERangeError("TVerkehrsmittel.GetEFDM");
}

// The refusal comes before the branch for mode 0, so neither a single mode nor the overall value
// of a fuel-owned index can be set while a fuel drives the vehicle.
void TVerkehrsmittel::SetEFDM(TEI_All ei, int dm, int nf, double value) {
  CheckFactor(value, "Emission factor", *this);
  if (FuelDriven() && IsFuelOwned(ei)) throw EQ6InternalError("TVerkehrsmittel.SetEFDM");
  if (dm == 0) {
    SetEF(ei, value);
    return;
  }
  if (IsFixIndex(ei) || IsGhgIndex(ei)) {
    if (dm < 1 || dm > nDrivingModes || nf < 1 || nf > nFuelVehicle) throw ERangeError("TVerkehrsmittel.SetEFDM");
    if (IsFixIndex(ei))
      FEFDMFix[Ix(ei - 1)][Ix(dm - 1)][Ix(nf - 1)] = value;
    else
      FEFDMGHG[Ix(ei - kFirstGhg)][Ix(dm - 1)][Ix(nf - 1)] = value;
  }
  ObjectChanged();
}

// Repeats the refusal of SetEFDM for values that arrive by another way than the table of modes.
void TVerkehrsmittel::StoreEF(TEI_All ei, double r) {
  if (FuelDriven() && IsFuelOwned(ei)) throw EQ6InternalError("TVerkehrsmittel.SetEF");
  TRealProzess::StoreEF(ei, r);
}

// With nine modes the road type changes fastest and the load after every three: mode 5 gives (5 -
// 1) % 3 = 1, "außerorts", and (5 - 1) / 3 = 1, "50% Beladung". With one mode, or a mode outside
// the table, the title is that of the average; counts other than 1, 3 and 9 have no titles.
std::string TVerkehrsmittel::HeaderDrivingMode(int mode) const {
  const auto road = [](int r) {
    switch (r) {
      case 0: return Tr("innerorts");
      case 1: return Tr("außerorts");
      default: return Tr("Autobahn");
    }
  };
  const auto load = [](int l) {
    switch (l) {
      case 0: return Tr(" (keine Beladung)");
      case 1: return Tr(" (50% Beladung)");
      default: return Tr(" (volle Beladung)");
    }
  };
  switch (FCountModes) {
    case 1: return Tr("Durchschnitt");
    case 3: return mode >= 1 && mode <= 3 ? road(mode - 1) : Tr("Durchschnitt");
    case 9: return mode >= 1 && mode <= 9 ? road((mode - 1) % 3) + load((mode - 1) / 3) : Tr("Durchschnitt");
    default: return {};
  }
}

// ---- Load and cost -------------------------------------------------------------------------

void TVerkehrsmittel::SetBeladung(double value) {
  CheckQuantity(value, "Load", *this);
  // Demands are divided by the load, so 0 is refused. The negated comparison also catches NaN,
  // which a test for value <= 0 would let through.
  if (!(value > 0))
    throw EInvalidValue("Vehicle '" + GetName() + "': the load factor must be above 0, not " + NumberText(value));
  FBeladung = value;
  ObjectChanged();
}

void TVerkehrsmittel::SetFuelEscalation(double value) {
  FFuelEscalation = value;
  ObjectChanged();
}

void TVerkehrsmittel::SetInputCost(double r) {
  FFuelCost = r;
  ObjectChanged();
}

// A supply chain that leads back to this vehicle asks for the price while it is still being
// computed. The counter detects this, and the inner question is answered with the stored
// FFuelCost, which ends the recursion.
double TVerkehrsmittel::GetInputCost() const {
  if (!UseInputCost() || FInputCostIteration > 0) return FFuelCost;
  ++FInputCostIteration;
  // A price per TJ of the fuels bought: each fuel's price weighs with the
  // energy it supplies (its consumption on its share of the kilometres),
  // so that the mean consumption times this price is what the fuels cost.
  // A vehicle that burns nothing weighs the prices by kilometres.
  const double perKm = GetSpezVerbrauch(0, 0);
  double s = 0;
  try {
    for (int n = 1; n <= nFuelVehicle; ++n) {
      if (!FuelInUse(n)) continue;
      const double c = DeliveredPriceStep(GetFuel(n), GetFuelSource(n)).Run();
      const double share = GetFuelShare(n);
      // The weight is the fuel's part of the mean consumption. Fuel 1 with 2 MJ/km on 60 % of the
      // way and fuel 2 with 3 MJ/km on 40 % have a mean of 2.4, so the weights are 1.2 / 2.4 = 0.5
      // and 1.2 / 2.4 = 0.5.
      s += c * (perKm != 0 ? GetSpezVerbrauch(0, n) * share / perKm : share);
    }
  } catch (...) {
    // The counter must also be taken back on an error. Otherwise later calls would take themselves
    // for nested ones and answer the stored price.
    --FInputCostIteration;
    throw;
  }
  --FInputCostIteration;
  return s;
}

// The caller's scaling is ignored and 1 passed on, because the costs of a vehicle are given per
// vehicle, as ScalingValue and ScalingUnit say.
TSupplyStep<std::unique_ptr<TCost>> TVerkehrsmittel::CostDataStep(double ActBenutzung, double /*ActScaling*/) {
  std::unique_ptr<TCost> r = co_await TRealProzess::CostDataStep(ActBenutzung, 1);
  // The computed price is stored, so it also becomes the answer GetInputCost falls back on in a
  // supply loop. Without input costs the price that was entered stays.
  if (UseInputCost()) FFuelCost = GetInputCost();
  const double km = JahresMenge(ActBenutzung);
  // Consumption in MJ per km times 1e-6 times the kilometres gives TJ, which the price per TJ
  // turns into money: 2.4 × 10000 km is 0.024 TJ, at 20000 per TJ 480.
  r->SetYearlyFuel(GetSpezVerbrauch(0, 0) * FFuelCost * 1e-6 * km);
  // The fuels' carriage the push books: fuel 1 on the main input line,
  // fuels 2 and 3 on their own lines.
  r->AddTransportCost(co_await MainInputTransportCostStep(km));
  if (Q6().IncludeTransport)
    for (int nf = 2; nf <= nFuelVehicle; ++nf) {
      TTransportLink* link = SupplyLink(nf);
      TProzess* transport = link ? AsProzess(link->GetTransportSystem()) : nullptr;
      if (!FuelInUse(nf) || !transport) continue;
      // The consumption of a fuel is the mean over its own kilometres only, so its share has to
      // scale the total mileage down to them.
      const double fuel = GetSpezVerbrauch(0, nf) * km * 1e-6 * GetFuelShare(nf);
      const TProdukt* product = AsProdukt(link->GetProduct());
      // Fuel amount × specific weight is kilograms; 0.001 makes tonnes and the distance
      // tonne-kilometres. NachfrageBei uses the same formula, and both must change together, or
      // the cost would no longer belong to the freight booked.
      const double tkm = (product ? product->GetSpecWeight() : 0) * fuel * 0.001 * link->TransLength();
      const double cost = co_await transport->ErzeugnisKostenStep();
      r->AddTransportCost(tkm * cost);
    }
  r->SetYearlyTurnover(GetLeistung());
  co_return r;
}

// The base class reckons per vehicle kilometre, while buyers count in the output unit, such as
// tonne-kilometres. GetProcessCostNoInput goes through the same conversion, so the two costs can
// be compared.
TSupplyStep<double> TVerkehrsmittel::ErzeugnisKostenStep() {
  const double perKm = co_await TRealProzess::ErzeugnisKostenStep();
  co_return PerOutputUnit(perKm);
}

double TVerkehrsmittel::GetProcessCostNoInput() { return PerOutputUnit(TRealProzess::GetProcessCostNoInput()); }

// ---- The process's answers ------------------------------------------------------------------

double TVerkehrsmittel::GetLeistung() const {
  UpdateDM();
  return FFahrLeistung[0][0];
}

void TVerkehrsmittel::SetLeistung(double) { throw ERangeError("TVerkehrsmittel.SetLeistung"); }

// The use passed in has no effect: the mileage is already an amount per year.
double TVerkehrsmittel::JahresMenge(double) const { return GetLeistung(); }

double TVerkehrsmittel::ScalingValue() const { return 1; }

TEinheit& TVerkehrsmittel::ScalingUnit() const { return UnitVehicle(); }

std::string TVerkehrsmittel::InputProductName() const {
  std::string names = GetFuelName(1);
  for (int nf = 2; nf <= nFuelVehicle; ++nf)
    if (GetFuel(nf)) names += "/" + GetFuelName(nf);
  return names;
}

std::string TVerkehrsmittel::InputProcessName() const {
  std::string names;
  if (const TProzess* supplier = GetFuelSource(1)) names = supplier->GetName();
  for (int nf = 2; nf <= nFuelVehicle; ++nf)
    if (const TProzess* supplier = GetFuelSource(nf)) names += "/" + supplier->GetName();
  return names;
}

TPhysEinheit& TVerkehrsmittel::InputEinheit() const { return UnitEnergy(); }

TPhysEinheit& TVerkehrsmittel::LeistungEinheit() const { return UnitTransportPower(); }

TPhysEinheit& TVerkehrsmittel::ErzeugnisEinheit() const { return UnitLength(); }

TPhysEinheit& TVerkehrsmittel::ErzeugnisEFaktor() const { return UnitTransportEmission(); }

// Stays a length in the passenger and goods vehicles too, although they override ErzeugnisEinheit:
// AddNachfrage divides by the load first, so turnover is counted in vehicle kilometres.
TPhysEinheit& TVerkehrsmittel::Umsatzeinheit() const { return UnitLength(); }

TPhysEinheit& TVerkehrsmittel::SpecEFaktor() const { return UnitTransportEmission(); }

// True although Load removes any product link: the output is a transport service, which the
// derived classes identify by a fixed GUID and a name.
bool TVerkehrsmittel::HasOutputProduct() const { return true; }

// With several fuels one input amount would not determine the mileage, so reckoning from the input
// is offered only for a single fuel.
bool TVerkehrsmittel::CanCalcInputBased() const { return FuelCount() == 1; }

// Without fuel 1 the product of the main supplier serves as the fuel. It is written straight into
// the link, since SetFuel would also run ObjectChanged for what is only a question.
TLirvoObject* TVerkehrsmittel::GetInputProduct() const {
  if (TLirvoObject* fuel = GetFuel(1)) return fuel;
  const TProzess* supplier = GetInputProcess();
  TLirvoObject* product = supplier ? supplier->GetErzeugnis() : nullptr;
  if (product) {
    // Remembered as fuel 1, as an answer that was looked up once.
    auto& link = const_cast<TVerkehrsmittel*>(this)->FLTreibstoff[0];
    if (!link) link = std::make_unique<TProductLink>();
    link->SetLinkObject(product);
  }
  return product;
}

void TVerkehrsmittel::SetInputProduct(TLirvoObject* aProduct) { SetFuel(1, aProduct); }

// Output per TJ of fuel 1, the inverse of MainInputChain times the load: a load of 1.5 with 2
// MJ/km and a share of 1 gives 1.5 × 1e6 / 2 = 750000. Without consumption the answer is 0 instead
// of a division by zero.
double TVerkehrsmittel::GetNetEta() {
  const double c = GetSpezVerbrauch(0, 1);
  if (c == 0) return 0;
  return FBeladung * 1e6 / (GetFuelShare(1) * c);
}

// TJ of fuel 1 per vehicle kilometre. AddVorleistung, CompilePush and the main input line all take
// it from here, so the amount is defined in one place.
TPushChain TVerkehrsmittel::MainInputChain() const {
  return TPushChain().Times(GetSpezVerbrauch(0, 1)).Times(1e-6).Times(GetFuelShare(1));
}

// ---- Demand push ---------------------------------------------------------------------------

void TVerkehrsmittel::AddNachfrage(double Zusaetzlich) {
  if (!Q6().IncludeTransport) return;
  if (!(FBeladung > 0))
    throw EQ6Error("Vehicle '" + GetName() + "': a demand cannot be carried with a load factor of " +
                   std::to_string(FBeladung));
  TProzess::AddNachfrage(Zusaetzlich / FBeladung);
}

double TVerkehrsmittel::OwnBurdenShare() const { return Q6().IncludeTransport ? 1 : 0; }

// States the behaviour of AddNachfrage as a rule for the compiled push. The cases and their order
// must match that method: dropped without transports, refused without a valid load, otherwise
// divided by the load.
TReceiveRule TVerkehrsmittel::ReceiveRule() const {
  if (!Q6().IncludeTransport) return TReceiveRule::Dropped();
  // The load factor's error is raised by AddNachfrage itself.
  if (!(FBeladung > 0)) return TReceiveRule::Refused();
  return TReceiveRule::Over(FBeladung);
}

// The amount left is read once, after the base class's push, and each line is booked from it:
// fuels 2 and 3, then the main input, then the auxiliary products. CompilePush repeats this order,
// so a change here has to be made there too.
void TVerkehrsmittel::AddVorleistung() {
  TRealProzess::AddVorleistung();
  const double rest = RestMenge();
  for (int nf = 2; nf <= nFuelVehicle; ++nf) {
    TTransportLink* link = SupplyLink(nf);
    if (!FuelInUse(nf) || !link) continue;
    // At one unit per unit of fuel the line passes the amount on unscaled. For 1000 km at 3 MJ/km
    // and a share of 0.4 that is 3 × 1000 × 1e-6 × 0.4 = 0.0012 TJ.
    link->SetValue(1);
    link->AddDemand(GetSpezVerbrauch(0, nf) * rest * 1e-6 * GetFuelShare(nf));
  }
  if (TTransportLink* input = InputLink()) input->AddDemand(MainInputChain().Apply(rest));
  for (const auto& link : AuxProducts().Slots())
    if (link) link->AddDemand(rest / AuxProductBasis());
}

// The kind is compared exactly, so a further derived class gets no program: it might override
// AddVorleistung, and the bookings listed here would not be its own. A false answer means that no
// complete program was built.
bool TVerkehrsmittel::CompilePush(TPushProgram& program) {
  if (PushKind() != typeid(TPersonenVerkehr) && PushKind() != typeid(TGueterVerkehr)) return false;
  if (!CompileRealProcessPushes(program)) return false;
  // An empty chain stands for the amount left to push, which is known only when the program runs.
  // The factors below follow in the order AddVorleistung multiplies them.
  const TPushChain rest;
  {
    // Every fuel is main input: it is what the vehicle runs on.
    const TPushProgram::TLineScope fuels(program, TPushLine::MainInput);
    for (int nf = 2; nf <= nFuelVehicle; ++nf) {
      TTransportLink* link = SupplyLink(nf);
      if (!FuelInUse(nf) || !link) continue;
      // The push holds the supply line at one unit per unit of fuel before
      // booking; the program books through the same line.
      link->SetValue(1);
      link->CompileDemand(program, rest.Times(GetSpezVerbrauch(0, nf)).Times(1e-6).Times(GetFuelShare(nf)));
    }
    if (TTransportLink* input = InputLink()) input->CompileDemand(program, MainInputChain());
  }
  for (const auto& link : AuxProducts().Slots())
    if (link) link->CompileDemand(program, rest.Over(AuxProductBasis()));
  return true;
}

// Covers the suppliers and transports of fuels 2 and 3, which hang on lines the base class does
// not know. Those of fuel 1 belong to the main input and are left to it.
void TVerkehrsmittel::IterVorleistung() {
  TRealProzess::IterVorleistung();
  for (int nf = 2; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    if (TProzess* supplier = GetFuelSource(nf)) supplier->BestimmeVorleistung();
    if (TProzess* transport = GetFuelTransport(nf)) transport->BestimmeVorleistung();
  }
}

// Answers what the push books on aProc, computed from the turnover of option Opt instead of the
// amount left. The parts are added up, because one process may supply several fuels or both supply
// and carry them.
double TVerkehrsmittel::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TRealProzess::NachfrageBei(aProc, Opt);
  if (!aProc) return s;
  const bool transports = Q6().IncludeTransport;
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    const double fuel = GetSpezVerbrauch(0, nf) * 1e-6 * GetUmsatz(Opt) * GetFuelShare(nf);
    if (SameObject(GetFuelSource(nf), aProc)) s += fuel;
    // Fuel 1 travels on the main input line, whose transport the real
    // process answers; fuels 2 and 3 on their own lines, held at one unit
    // of fuel per unit by the push.
    TTransportLink* link = nf > 1 ? SupplyLink(nf) : nullptr;
    if (!link || !transports || !SameObject(link->GetTransportSystem(), aProc)) continue;
    const TProdukt* product = AsProdukt(link->GetProduct());
    // With 0.0012 TJ of a fuel weighing 23000 kg per TJ over 100 km this adds 0.0012 × 23000 ×
    // 0.001 × 100 = 2.76 t km. A line without a product weighs nothing and adds 0.
    s += (product ? product->GetSpecWeight() : 0) * fuel * 0.001 * link->TransLength();
  }
  return s;
}

// ---- Model object behaviour --------------------------------------------------------------

TCheckFlags TVerkehrsmittel::Check() {
  TCheckFlags flags = TRealProzess::Check();
  if (FCountModes == 0) flags |= TCheckFlag::WrongDrivingModeCount;
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    TLirvoObject* fuel = GetFuel(nf);
    if (!fuel || GetFuelSource(nf)) continue;
    flags |= TCheckFlag::UnknownFuelSource;
    const TProcessCollection* processes = ProjectProcesses();
    if (TProzess* source = processes ? processes->FirstSourceFor(fuel) : nullptr) {
      SetFuelSource(nf, source);
      flags |= TCheckFlag::Repaired;
    }
  }
  // Asked after the loop, so a main supplier that was just found for fuel 1 no longer counts as
  // missing.
  if (!GetInputProcess()) flags |= TCheckFlag::MissingProcess;
  if (!(FBeladung > 0)) flags |= TCheckFlag::FaultyOutput;
  return flags;
}

bool TVerkehrsmittel::HasLinkTo(const TLirvoRootObject* item) const {
  if (TRealProzess::HasLinkTo(item)) return true;
  for (int nf = 1; nf <= nFuelVehicle; ++nf)
    if (FuelInUse(nf) && (SameObject(GetFuelSource(nf), item) || SameObject(GetFuel(nf), item))) return true;
  return false;
}

// A link the base class has already replaced no longer matches oldObject here. Supplier and fuel
// are tested and counted separately, and a new object of an unsuitable type clears the link,
// because the cast answers nullptr.
int TVerkehrsmittel::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TRealProzess::Change(oldObject, newObject);
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    if (!FuelInUse(nf)) continue;
    if (SameObject(GetFuelSource(nf), oldObject)) {
      SetFuelSource(nf, AsProzess(dynamic_cast<TLirvoObject*>(newObject)));
      ++n;
    }
    if (SameObject(GetFuel(nf), oldObject)) {
      SetFuel(nf, dynamic_cast<TLirvoObject*>(newObject));
      ++n;
    }
  }
  return n;
}

bool TVerkehrsmittel::FixUp() {
  bool ok = TRealProzess::FixUp();
  // The link's test stands left of ok, so that each line with a fuel is asked for its object even
  // after an earlier one failed.
  for (int nf = 2; nf <= nFuelVehicle; ++nf)
    if (TTransportLink* link = SupplyLink(nf); link && GetFuel(nf)) ok = link->GetLinkObject() != nullptr && ok;
  return ok;
}

// Each fuel's consumption is scaled by that fuel's own factor. All modes the table can hold are
// converted, not just those counted, so raising the mode count later does not bring back values on
// the old basis. A second call would scale them again.
void TVerkehrsmittel::ConvertToLHV() {
  TRealProzess::ConvertToLHV();
  for (int nf = 1; nf <= nFuelVehicle; ++nf) {
    const TProdukt* fuel = AsProdukt(GetFuel(nf));
    if (!fuel) continue;
    for (int m = 1; m <= nDrivingModes; ++m) FSpezVerbrauch[Ix(m)][Ix(nf)] *= fuel->LHVHHVFactor();
  }
  ObjectChanged();
}

// ---- Record -----------------------------------------------------------------------------------

void TVerkehrsmittel::Store(TQ6BinaryWriter& writer) const {
  UpdateEF();  // the real process's record carries the averaged factors
  TRealProzess::Store(writer);
  for (const auto& link : FLTreibstoff) WriteLinkRef(link.get(), writer);
  for (const auto& link : FLFuelSource) WriteTransportLink(link.get(), writer);
  writer.WriteByte(static_cast<std::uint8_t>(FCountModes));
  for (int nf = 1; nf <= nFuelVehicle; ++nf)
    for (int m = 1; m <= FCountModes; ++m) writer.WriteDouble(FSpezVerbrauch[Ix(m)][Ix(nf)]);
  writer.WriteDouble(FBeladung);
  for (int i = 1; i <= nAux; ++i) WriteTransportLink(AuxProducts().Link(i), writer);
  writer.WriteDouble(FFuelCost);
  writer.WriteDouble(FFuelEscalation);
  for (int m = 1; m <= FCountModes; ++m) {
    for (int nf = 1; nf <= nFuelVehicle; ++nf) writer.WriteDouble(FFahrLeistung[Ix(m)][Ix(nf)]);
    for (const auto& table : FEFDMFix)
      for (double v : table[Ix(m - 1)]) writer.WriteDouble(v);
    for (const auto& table : FEFDMGHG)
      for (double v : table[Ix(m - 1)]) writer.WriteDouble(v);
  }
}

// Skips two Doubles and a GUID, so that the next field is read from its right place. The decision
// depends on the time of the last change, which must therefore have been read before the input
// link.
void TVerkehrsmittel::ReadInputLink(TQ6BinaryReader& reader) {
  TRealProzess::ReadInputLink(reader);
  // The current writer ends an absent main input with its null GUID; older
  // writers left the rest of an empty record behind it.
  if (InputLink() || reader.Version() >= kQ6FileVersion || GetLastModified() <= kEmptyInputRecordDate) return;
  reader.ReadDouble();
  reader.ReadDouble();
  reader.ReadGUID();
}

// Fields are read only from the version on that introduced them. A record of version 238, for
// example, has a mode count but consumption for fuel 1 alone; 239 adds the fuels 2 and 3, and 240
// their supply lines. What a record lacks keeps the value it had before.
void TVerkehrsmittel::Load(TQ6BinaryReader& reader) {
  TRealProzess::Load(reader);
  if (ErzeugnisLink()) SetErzeugnis(nullptr);  // a vehicle has no output product
  const int v = reader.Version();
  ReadProductLink(FLTreibstoff[0], reader);
  if (v >= 239) {
    ReadProductLink(FLTreibstoff[1], reader);
    ReadProductLink(FLTreibstoff[2], reader);
  }
  if (v >= 240)
    for (auto& link : FLFuelSource) ReadTransportLink(link, reader, true);
  if (v >= 238) {
    int count = reader.ReadByte();
    // A stored count of 0 is read as three modes, so the tables that follow are read with that
    // size.
    if (count == 0) count = 3;
    // Tested before the count is used as an index, since the tables have a fixed size.
    if (count > nDrivingModes)
      throw EQ6Error(ReaderSourceName(reader) + ", vehicle '" + GetName() + "': driving mode count " +
                     std::to_string(count) + " > 9");
    FCountModes = count;
    const int fuels = v >= 239 ? nFuelVehicle : 1;
    for (int nf = 1; nf <= fuels; ++nf)
      for (int m = 1; m <= FCountModes; ++m) FSpezVerbrauch[Ix(m)][Ix(nf)] = reader.ReadDouble();
  } else {
    FCountModes = 1;
    FSpezVerbrauch[1][1] = reader.ReadDouble();
  }
  FBeladung = reader.ReadDouble();
  LoadAux(reader);
  if (v >= 215) {
    FFuelCost = reader.ReadDouble();
    FFuelEscalation = reader.ReadDouble();
  }
  LoadModes(reader);
  // The tables were filled directly, without ObjectChanged, and the base class's part may already
  // have asked for averages. Both caches therefore have to be marked stale at the end.
  FUpdateNeededDM = true;
  FUpdateNeededEF = true;
}

// Knows the successive layouts: nothing before version 167, two lines up to 211, ten lines from
// 212 to 236 and nAux from 237 on. Lines are read into temporary links first and copied only when
// present, so empty ones leave no trace in the vehicle.
void TVerkehrsmittel::LoadAux(TQ6BinaryReader& reader) {
  const int v = reader.Version();
  const auto take = [this](int i, std::unique_ptr<TTransportLink>& link) {
    if (!link) return;
    SetAPSource(i, nullptr);  // makes the line
    if (TTransportLink* slot = AuxProducts().Link(i)) CopyStoredLink(*link, *slot);
  };
  if (v >= 167 && v <= 211) {
    std::array<std::unique_ptr<TTransportLink>, 2> links;
    // In this layout both links come first and both amounts afterwards, so the links have to be
    // held until their amounts are known.
    for (auto& link : links) ReadTransportLink(link, reader, false);
    for (auto& link : links) {
      // The amount is stored even for an absent line and must be read in any case to keep the
      // position in the record.
      const double amount = reader.ReadDouble();
      if (link) link->SetValue(amount);
    }
    for (int i = 1; i <= 2; ++i) take(i, links[Ix(i - 1)]);
    return;
  }
  if (v < 212) return;
  const int n = v < 237 ? 10 : nAux;
  for (int i = 1; i <= n; ++i) {
    std::unique_ptr<TTransportLink> link;
    ReadTransportLink(link, reader, true);
    take(i, link);
  }
}

// Relies on FCountModes, which Load sets before the call. Mileages exist for all fuels from
// version 239 on, factors only from 240, hence two separate limits.
void TVerkehrsmittel::LoadModes(TQ6BinaryReader& reader) {
  const int v = reader.Version();
  if (v < 238) {
    // Older records know one average mode, whose values stand in the real process's part. The base
    // class is named explicitly because the vehicle's own GetLeistung and GetEF would answer from
    // the tables that are just being filled.
    FFahrLeistung[1][1] = TRealProzess::GetLeistung();
    for (std::size_t i = 0; i < FEFDMFix.size(); ++i)
      FEFDMFix[i][0][0] = TRealProzess::GetEF(static_cast<TEI_All>(i + 1));
    for (std::size_t j = 0; j < FEFDMGHG.size(); ++j)
      FEFDMGHG[j][0][0] = TRealProzess::GetEF(static_cast<TEI_All>(static_cast<int>(j) + kFirstGhg));
    return;
  }
  const int mileageFuels = v >= 239 ? nFuelVehicle : 1;
  const int factorFuels = v >= 240 ? nFuelVehicle : 1;
  for (int m = 1; m <= FCountModes; ++m) {
    for (int nf = 1; nf <= mileageFuels; ++nf) FFahrLeistung[Ix(m)][Ix(nf)] = reader.ReadDouble();
    for (auto& table : FEFDMFix)
      for (int nf = 1; nf <= factorFuels; ++nf) table[Ix(m - 1)][Ix(nf - 1)] = reader.ReadDouble();
    for (auto& table : FEFDMGHG)
      for (int nf = 1; nf <= factorFuels; ++nf) table[Ix(m - 1)][Ix(nf - 1)] = reader.ReadDouble();
  }
}

// ---- TPersonenVerkehr ------------------------------------------------------------------------

std::string TPersonenVerkehr::GetClassCode() const { return "A13"; }

// A vehicle has no product link, so its service is identified by a fixed GUID. Passenger and goods
// vehicles differ in it, which keeps their outputs apart.
TGUID TPersonenVerkehr::GetErzeugnisGUID() const { return PassengerTransportGUID(); }

std::string TPersonenVerkehr::ErzeugnisName() const { return Tr("Personentransport-Dienstleistung"); }

TPhysEinheit& TPersonenVerkehr::ErzeugnisEinheit() const { return UnitPersonTransport(); }

TPhysEinheit& TPersonenVerkehr::SpecEFaktor() const { return UnitTransportEmissionPerson(); }

void TPersonenVerkehr::EnumCapacity(TQ6HtmlTable& table) const {
  TVerkehrsmittel::EnumCapacity(table);
  table.NewLine();
  table.Field(Tr("Besetzungsgrad"), TQ6Align::xalLeft);
  // For passenger vehicles the load factor is the number of persons carried, the figure by which
  // AddNachfrage divides person kilometres.
  table.Field(GetBeladung(), TQ6Align::xalRight, false, 4);
  table.Field(Tr("Personen"), TQ6Align::xalLeft);
}

// ---- TGueterVerkehr -------------------------------------------------------------------------

void TGueterVerkehr::SetIsDoubleWay(bool value) {
  FIsDoubleWay = value;
  ObjectChanged();
}

std::string TGueterVerkehr::GetClassCode() const { return "A12"; }

TGUID TGueterVerkehr::GetErzeugnisGUID() const { return GoodsTransportGUID(); }

std::string TGueterVerkehr::ErzeugnisName() const { return Tr("Gütertransport-Dienstleistung"); }

TPhysEinheit& TGueterVerkehr::ErzeugnisEinheit() const { return UnitGoodsTransport(); }

TPhysEinheit& TGueterVerkehr::SpecEFaktor() const { return UnitTransportEmissionGoods(); }

void TGueterVerkehr::EnumCapacity(TQ6HtmlTable& table) const {
  TVerkehrsmittel::EnumCapacity(table);
  table.NewLine();
  table.Field(Tr("Tonnage"), TQ6Align::xalLeft);
  table.Fields(GetBeladung(), UnitTonnage(), false, 6);
  table.NewLine();
  // The note runs over the full width of the table, which grows with the number of driving modes.
  table.ColSpan(IsDoubleWay() ? Tr("Bei der Angabe der Aufwendungen wird die Rückfahrt berücksichtigt")
                              : Tr("Bei der Angabe der Aufwendungen wird die Rückfahrt nicht berücksichtigt"),
                CountModes() + 3);
}

void TGueterVerkehr::InitValues() {
  TVerkehrsmittel::InitValues();
  FIsDoubleWay = false;
}

void TGueterVerkehr::Store(TQ6BinaryWriter& writer) const {
  TVerkehrsmittel::Store(writer);
  writer.WriteBoolean(FIsDoubleWay);
}

// The base class must be read first, since the flag follows its part and CountModes is needed for
// older files. Before version 241 a vehicle with one average mode is taken to include the return
// trip; with several modes the flag keeps its value from before, false after InitValues.
void TGueterVerkehr::Load(TQ6BinaryReader& reader) {
  TVerkehrsmittel::Load(reader);
  if (reader.Version() >= 241)
    FIsDoubleWay = reader.ReadBoolean();
  else if (CountModes() == 1)
    FIsDoubleWay = true;
}

void RegisterVehicleClasses() {
  RegisterObjectClass<TVerkehrsmittel>();
  RegisterObjectClass<TPersonenVerkehr>();
  RegisterObjectClass<TGueterVerkehr>();
}

std::string TVerkehrsmittel::ExcelTemplate() const { return "process_trans_%s"; }

}  // namespace lirvo
