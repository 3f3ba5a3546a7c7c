/// The conversion: data, defaults, auxiliary energies and co-product
/// allocation.
#include "processes/conversion.h"

#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/value_checks.h"
#include "processes/energy_conversion.h"
#include "refdata/products.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

using TAuxSlots = std::vector<std::unique_ptr<TTransportLink>>;


// ---- How the allocation rules weigh the products -----------------------------------------

/// One rule that splits the burdens by weights: the main output weighs
/// Weight(P), credit i weighs v_i × Weight(P_i).
struct TWeighting {
  TAllocation Rule;
  /// The weight of one unit of a product; nullptr: every unit weighs 1 (the
  /// co-product amounts are energy in the unit of the main output).
  double (*Weight)(const TProdukt&);
  /// Whether a missing output product weighs 0 (else the rule lacks it).
  bool MainWeighsZeroWithout;
};

constexpr std::array<TWeighting, 4> kWeightings{{
    {TAllocation::allocMass, [](const TProdukt& p) { return p.GetSpecWeight(); }, false},
    {TAllocation::allocEnergy, nullptr, true},
    {TAllocation::allocEnergyContent, [](const TProdukt& p) { return p.GetEnergeticValue(); }, true},
    {TAllocation::allocMoney, [](const TProdukt& p) { return p.VarKosten(); }, false},
}};

const TWeighting* FindWeighting(TAllocation rule) {
  for (const TWeighting& w : kWeightings)
    if (w.Rule == rule) return &w;
  return nullptr;
}

/// The weight of one unit of `product`; none when the rule needs a product
/// that is missing.
std::optional<double> WeightOf(const TWeighting& w, const TLirvoObject* product, bool main) {
  if (!w.Weight) return 1.0;
  if (const TProdukt* p = AsProdukt(product)) return w.Weight(*p);
  if (main && w.MainWeighsZeroWithout) return 0.0;
  return std::nullopt;
}

}  // namespace

TSetAllocation AllAllocationsButDefault() {
  TSetAllocation set;
  set.set();
  set.reset(static_cast<std::size_t>(TAllocation::allocDefault));
  return set;
}

struct TUmwandlung::TAllocationWeights {
  double Main = 0;
  std::vector<double> Credits;  ///< v_i × weight of co-product i
};

// ---- Life cycle -------------------------------------------------------------------------------

TUmwandlung::TUmwandlung() { InitConversionValues(); }

TUmwandlung::~TUmwandlung() = default;

void TUmwandlung::InitConversionValues() {
  FEta = 1;
  FNetEta = 1;
  FPossibleAllocations = AllAllocationsButDefault();
  FAllocation = DefaultAllocation();
  FBenutzungVon = 0.01;
  FBenutzungBis = 8760;
  FFuelCost = 0;
  FFuelEscalation = 0;
  FLeistungVon = 1e-6;
  FLeistungBis = 1e9;
  FFirmShare = 1;
  TAuxSlots().swap(FLAuxEnergy);
  FAllowAllocationOverride = false;
  FAllocationIsOverridden = false;
  // The main output carries everything until the factors are first worked
  // out: a demand is never silently dropped.
  FAllocationFactor = 1;
}

void TUmwandlung::InitValues() {
  TRealProzess::InitValues();
  InitConversionValues();
}

void TUmwandlung::Update() {
  TRealProzess::Update();
  FNetEta = FEta;
  UpdatePossibleAllocations();
  UpdateAllocationFactor();
}

// ---- Efficiency and ranges --------------------------------------------------------------

void TUmwandlung::SetEta(double value) {
  // 0 stands for an efficiency not entered yet: Check flags it and every
  // balance stops at it naming the process. Any other value outside the
  // range would be carried into the results.
  if (value != 0) CheckEfficiency(value, "Efficiency", *this);
  FEta = value;
  FNetEta = value;
  ObjectChanged();
}

double TUmwandlung::NetEtaAt(double eta) const { return eta; }

void TUmwandlung::SetNetEta(double value) {
  CheckEfficiency(value, "Net efficiency", *this);
  // A client writing back what it read changes nothing, even where the
  // stored net efficiency waits for the next update.
  if (value == GetNetEta()) return;
  // Every kind's net efficiency is a straight line in the efficiency: two
  // points give it, and the line gives the efficiency for `value`.
  const double at1 = NetEtaAt(1);
  const double slope = NetEtaAt(2) - at1;
  const double eta = (value - (at1 - slope)) / slope;
  if (!(slope > 0) || !std::isfinite(eta) || !(eta > 0) || !(std::abs(NetEtaAt(eta) - value) <= 1e-9 * value))
    throw EInvalidValue("Net efficiency of '" + GetName() + "': " + NumberText(value) +
                        " follows from no efficiency (it stays " + NumberText(GetNetEta()) + ")");
  // The limits are those of the net efficiency given: the efficiency behind
  // it may lie a little beyond them (the stages of a combustion take their
  // energy off the output), a positive finite number the balance carries.
  FEta = eta;
  FNetEta = eta;
  ObjectChanged();
  SetNetEtaValue(NetEtaAt(eta));
}

double TUmwandlung::GetNetEta() {
  if (Q6().CalcState() < TCalcState::ProductListsFiltered) Update();
  return FNetEta;
}

void TUmwandlung::SetBenutzungVon(double value) {
  CheckQuantityIn(value, 0, kHoursOfAYear, "Operating hours from", *this);
  FBenutzungVon = value;
  ObjectChanged();
}

void TUmwandlung::SetBenutzungBis(double value) {
  CheckQuantityIn(value, 0, kHoursOfAYear, "Operating hours to", *this);
  FBenutzungBis = value;
  ObjectChanged();
}

void TUmwandlung::SetLeistungVon(double value) {
  CheckQuantity(value, "Capacity from", *this);
  FLeistungVon = value;
  ObjectChanged();
}

void TUmwandlung::SetLeistungBis(double value) {
  CheckQuantity(value, "Capacity to", *this);
  FLeistungBis = value;
  ObjectChanged();
}

void TUmwandlung::SetFirmShare(double value) {
  FFirmShare = value;
  ObjectChanged();
}

void TUmwandlung::SetFuelEscalation(double value) {
  FFuelEscalation = value;
  ObjectChanged();
}

double TUmwandlung::CheckedDivisor(double eta) const {
  if (eta != 0 && std::isfinite(eta)) return eta;
  throw EQ6Error(
      TrFormat("Der Nutzungsgrad von '%s' ist 0 oder keine Zahl; damit kann nicht gerechnet werden.", GetName()));
}

double TUmwandlung::NetEtaDivisor() { return CheckedDivisor(GetNetEta()); }

double TUmwandlung::EtaDivisor() const { return CheckedDivisor(FEta); }

// ---- Allocation -------------------------------------------------------------------------------

TAllocation TUmwandlung::DefaultAllocation() const { return TAllocation::allocNone; }

bool TUmwandlung::AcceptsAllocation(TAllocation rule) const { return rule != TAllocation::allocFW309; }

TAllocation TUmwandlung::GetAllocation() const {
  if (!FAllowAllocationOverride) return FAllocation;
  // The setting 0 (allocDefault) is never admitted: every process keeps its own rule.
  const TAllocation setting = Q6().Settings().Allocation();
  if (FPossibleAllocations.test(static_cast<std::size_t>(setting)) && AcceptsAllocation(setting)) return setting;
  return FAllocation;
}

void TUmwandlung::SetAllocation(TAllocation Value) {
  if (!AcceptsAllocation(Value)) throw EQ6InternalError("TUmwandlung.SetAllocation");
  FAllocation = Value;
  UpdateAllocationFactor();
  ObjectChanged();
}

void TUmwandlung::SetAllowAllocationOverride(bool value) {
  FAllowAllocationOverride = value;
  UpdateAllocationFactor();
  ObjectChanged();
}

void TUmwandlung::UpdatePossibleAllocations() {
  if (Loading()) return;
  TSetAllocation set;
  set.set(static_cast<std::size_t>(TAllocation::allocNone));
  if (CountCredit() == 0) {
    FPossibleAllocations = set;
    return;
  }
  bool credit = true, mass = true, energy = true, content = true, money = true;
  const auto examine = [&](const TLirvoObject* product) {
    if (!product) {
      energy = content = mass = money = false;
      return;
    }
    if (IsProductOf(product, TProductClass::ImmateriellerET)) mass = false;
    if (IsProductOf(product, TProductClass::Material)) energy = content = false;
  };
  examine(GetErzeugnis());
  for (int i = 0; i < CountCredit(); ++i) examine(GetCreditProduct(i));
  for (int i = 0; i < CountCredit(); ++i)
    if (!GetCreditProcess(i)) credit = false;
  const auto admit = [&set](TAllocation rule, bool allowed) {
    if (allowed) set.set(static_cast<std::size_t>(rule));
  };
  admit(TAllocation::allocCredit, credit);
  admit(TAllocation::allocMass, mass);
  admit(TAllocation::allocEnergy, energy);
  admit(TAllocation::allocEnergyContent, content);
  admit(TAllocation::allocMoney, money);
  FPossibleAllocations = set;
}

std::optional<TUmwandlung::TAllocationWeights> TUmwandlung::WeightsOf(TAllocation rule) const {
  const TWeighting* w = FindWeighting(rule);
  if (!w) return std::nullopt;
  const std::optional<double> main = WeightOf(*w, GetErzeugnis(), true);
  if (!main) return std::nullopt;
  TAllocationWeights weights;
  weights.Main = *main;
  for (int i = 0; i < CountCredit(); ++i) {
    const std::optional<double> weight = WeightOf(*w, GetCreditProduct(i), false);
    if (!weight) return std::nullopt;
    weights.Credits.push_back(GetCreditValue(i) * *weight);
  }
  return weights;
}

bool TUmwandlung::AllocationLacksProducts() const {
  const TAllocation rule = GetAllocation();
  return FindWeighting(rule) != nullptr && !WeightsOf(rule);
}

bool TUmwandlung::UpdateAllocationFactor() {
  const TAllocation rule = GetAllocation();
  if (rule == TAllocation::allocFW309) throw EQ6InternalError("TUmwandlung.UpdateAllocationFactor");
  double mainFactor = 1;
  std::vector<double> creditFactors(static_cast<std::size_t>(CountCredit()), 0.0);
  if (const std::optional<TAllocationWeights> weights = WeightsOf(rule)) {
    double sum = weights->Main;
    for (double w : weights->Credits) sum += w;
    // Weights summing to exactly 0 say nothing: the main output carries all.
    if (sum != 0) {
      mainFactor = weights->Main / sum;
      for (std::size_t i = 0; i < creditFactors.size(); ++i) creditFactors[i] = weights->Credits[i] / sum;
    }
  }
  FAllocationFactor = mainFactor;
  for (std::size_t i = 0; i < creditFactors.size(); ++i)
    Credits().SetAllocationFactor(static_cast<int>(i), creditFactors[i]);
  FAllocationIsOverridden = FAllocation != rule;
  return FAllocationIsOverridden;
}

bool TUmwandlung::CheckAllocation() {
  if (CountCredit() == 0) {
    if (GetAllocation() != TAllocation::allocNone) SetAllocation(TAllocation::allocNone);
    return true;
  }
  if (IsProductOf(GetErzeugnis(), TProductClass::Material) && FAllocation == TAllocation::allocEnergy) {
    SetAllocation(TAllocation::allocMass);
    Q6().UI().ShowMessage(TrFormat("Allocation of Process '%s' set to 'Allocation using Mass'", GetName()));
    return true;
  }
  bool anyCredited = false;
  for (int i = 0; i < CountCredit(); ++i)
    if (GetCreditProcess(i)) anyCredited = true;
  if (!anyCredited && FAllocation == TAllocation::allocCredit) {
    SetAllocation(TAllocation::allocNone);
    Q6().UI().ShowMessage(TrFormat("Allocation of Process '%s' set to 'no Allocation'", GetName()));
  }
  return true;
}

// ---- Auxiliary energies -----------------------------------------------------------------------

void TUmwandlung::CheckSlot(int i, const char* routine) {
  if (i < 1 || i > nAuxEnergy)
    throw ERangeError(std::string(routine) + ": slot " + std::to_string(i) + " out of range 1..50");
}

int TUmwandlung::AESlots() const { return static_cast<int>(FLAuxEnergy.size()); }

TProzess* TUmwandlung::GetAESource(int i) const { return LineSource(AuxEnergyLink(i)); }

TProzess* TUmwandlung::GetAETransportSystem(int i) const { return LineTransportSystem(AuxEnergyLink(i)); }

double TUmwandlung::GetAEVerbrauch(int i) const { return LineConsumption(AuxEnergyLink(i)); }

double TUmwandlung::GetAELength(int i) const { return LineLength(AuxEnergyLink(i)); }

std::string TUmwandlung::GetAESourceName(int i) const { return LineSourceName(AuxEnergyLink(i)); }

std::string TUmwandlung::GetAEProductName(int i) const { return LineProductName(AuxEnergyLink(i)); }

namespace {

/// Makes slots 1..n exist (n ≤ 50), taking no more room than that: lines
/// are added one by one.
void Reach(TAuxSlots& slots, std::size_t n) {
  if (slots.size() >= n) return;
  slots.reserve(n);
  slots.resize(n);
}

TTransportLink& NeedSlot(TAuxSlots& slots, int i) {
  Reach(slots, static_cast<std::size_t>(i));
  std::unique_ptr<TTransportLink>& slot = slots[static_cast<std::size_t>(i - 1)];
  if (!slot) slot = std::make_unique<TTransportLink>();
  return *slot;
}

}  // namespace

void TUmwandlung::SetAESource(int i, TProzess* aProc) {
  CheckSlot(i, "TUmwandlung.SetAESource");
  NeedSlot(FLAuxEnergy, i).SetLinkObject(aProc);
  ObjectChanged();
}

void TUmwandlung::SetAEVerbrauch(int i, double r) {
  CheckQuantity(r, "Auxiliary energy demand", *this);
  CheckSlot(i, "TUmwandlung.SetAEVerbrauch");
  NeedSlot(FLAuxEnergy, i).SetValue(r);
  ObjectChanged();
}

void TUmwandlung::SetAELength(int i, double r) {
  CheckSlot(i, "TUmwandlung.SetAELength");
  NeedSlot(FLAuxEnergy, i).SetTransLength(r);
  ObjectChanged();
}

void TUmwandlung::SetAETransportSystem(int i, TProzess* aProc) {
  CheckSlot(i, "TUmwandlung.SetAETransportSystem");
  NeedSlot(FLAuxEnergy, i).SetTransportSystem(aProc);
  ObjectChanged();
}

int TUmwandlung::GetMaxHE() const { return HighestUsedLink(FLAuxEnergy); }

int TUmwandlung::CountAuxEnergies() const {
  return static_cast<int>(std::count_if(FLAuxEnergy.begin(), FLAuxEnergy.end(), [](const auto& s) { return s != nullptr; }));
}

bool TUmwandlung::InsertAuxEnergy(int i, TProzess* aProc, TProzess* aGT) {
  CheckSlot(i, "TUmwandlung.InsertAuxEnergy");
  const std::size_t index = static_cast<std::size_t>(i - 1);
  const bool shift = GetAESource(i) != nullptr;
  // Shifting the lines down would push the line of slot 50 out; a line the
  // user entered is never dropped.
  if (shift && AuxEnergyLink(nAuxEnergy)) {
    Q6().UI().ShowMessage(
        TrFormat("Es können höchstens %s Hilfsenergien eingetragen werden; die Zeile wurde nicht eingefügt.",
                 std::to_string(nAuxEnergy)),
        TMsgKind::Warning);
    return false;
  }
  ChangeMany(*this, [&] {
    if (shift) {
      // Slot 50 is empty here, so the last line that moves down stays inside.
      Reach(FLAuxEnergy, std::min<std::size_t>(FLAuxEnergy.size() + 1, nAuxEnergy));
      for (std::size_t k = FLAuxEnergy.size() - 1; k > index; --k) FLAuxEnergy[k] = std::move(FLAuxEnergy[k - 1]);
    } else {
      Reach(FLAuxEnergy, index + 1);
    }
    std::unique_ptr<TTransportLink>& slot = FLAuxEnergy[index];
    if (!slot) slot = std::make_unique<TTransportLink>();
    slot->Clear();
    slot->SetLinkObject(aProc);
    slot->SetTransportSystem(aGT);
    UpdatePossibleAllocations();
    UpdateAllocationFactor();
  });
  return true;
}

void TUmwandlung::DeleteAE(int i) {
  CheckSlot(i, "TUmwandlung.DeleteAE");
  ChangeMany(*this, [&] {
    // The later lines move up; slot 50 becomes empty.
    const std::size_t index = static_cast<std::size_t>(i - 1);
    if (index < FLAuxEnergy.size()) FLAuxEnergy.erase(FLAuxEnergy.begin() + static_cast<std::ptrdiff_t>(index));
  });
}

void TUmwandlung::ExChangeAuxEnergy(int i, int j) {
  CheckSlot(i, "TUmwandlung.ExChangeAuxEnergy");
  CheckSlot(j, "TUmwandlung.ExChangeAuxEnergy");
  ChangeMany(*this, [&] {
    if (AuxEnergyLink(i) || AuxEnergyLink(j)) {
      Reach(FLAuxEnergy, static_cast<std::size_t>(std::max(i, j)));
      std::swap(FLAuxEnergy[static_cast<std::size_t>(i - 1)], FLAuxEnergy[static_cast<std::size_t>(j - 1)]);
    }
  });
}

// ---- References -------------------------------------------------------------------------------

bool TUmwandlung::HasLinkTo(const TLirvoRootObject* item) const {
  if (TRealProzess::HasLinkTo(item)) return true;
  if (!item) return false;
  for (int i = 1; i <= nAuxEnergy; ++i)
    if (SameObject(GetAESource(i), item) || SameObject(GetAETransportSystem(i), item)) return true;
  return false;
}

int TUmwandlung::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int n = TRealProzess::Change(oldObject, newObject);
  TProzess* newProcess = AsProzess(newObject);
  if (!oldObject || !newProcess) return n;
  for (int i = 1; i <= nAuxEnergy; ++i) {
    if (SameObject(GetAESource(i), oldObject)) {
      SetAESource(i, newProcess);
      ++n;
    }
    if (SameObject(GetAETransportSystem(i), oldObject)) {
      SetAETransportSystem(i, newProcess);
      ++n;
    }
  }
  return n;
}

// ---- Registration ---------------------------------------------------------------------------

void RegisterConversionClasses() {
  RegisterObjectClass<TUmwandlung>();
  RegisterObjectClass<TEUmwandlung>();
  RegisterObjectClass<TPUmwandlung>();
}

}  // namespace lirvo
