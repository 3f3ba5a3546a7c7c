/*
 * Balances an energy system option: demands for electricity and heat, each as power in MW and as
 * yearly work in TJ, are met by plants and grids and carried by lines that lose a part. Plants and
 * lines sit in fixed slots filled from the front, and the first slot without a target ends the
 * used run. Most edits end in CalcSum, which goes from losses to generation, grid exchange and the
 * four verdicts, in that order, and then report the change. Check and WhyNotMet recompute before
 * they judge. The scenario class above the options adds the year series and can keep every option
 * on the demands of option 1.
 */
#include "project/em_scenario.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/check_flags.h"
#include "core/class_registry.h"
#include "core/collection_reader.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/value_checks.h"
#include "processes/combustion.h"
#include "processes/conversion.h"
#include "processes/pipeline.h"
#include "processes/process.h"
#include "processes/transport.h"
#include "refdata/energy_carriers.h"

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cmath>
#include <string>
#include <utility>

namespace lirvo {

namespace {

/// The integer count of lines for x; x at or beyond the int range gives its
/// largest value, x below 0 (a negative demand) no line.
int LineCountOf(double x) {
  // NaN has to go first: it fails every comparison below, and converting it to int is undefined.
  if (std::isnan(x)) return 0;
  if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
  // Rounds up by truncating x + 1: 2.3 gives 3, but an exact 2 would give 3 as well, which is why
  // CalcLineCount takes a small epsilon off before the call.
  const double count = std::trunc(x + 1);
  return count <= 0 ? 0 : static_cast<int>(count);
}

bool IsElectricLine(const TLirvoObject* process) { return dynamic_cast<const TImmatTransport*>(process) != nullptr; }
bool IsPipeline(const TLirvoObject* process) { return dynamic_cast<const TPipeline*>(process) != nullptr; }

// The two electric kinds; the callers treat the other two as heat.
bool IsElectricKind(TDemandTyp dt) { return dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtTJEl; }

/// Moves the used links of `slots` from `i` on one slot down and puts the
/// cleared link of slot `i` after the last used one.
template <typename TSlots>
void RemoveSlot(TSlots& slots, int i, int used) {
  // Needs 1 <= i <= used. With three used slots and i = 1, the links of slots 2 and 3 move to 1
  // and 2 and the emptied one goes to slot 3, where CountUsed now stops.
  auto cleared = std::move(slots[static_cast<std::size_t>(i - 1)]);
  for (int k = i; k < used; ++k) slots[static_cast<std::size_t>(k - 1)] = std::move(slots[static_cast<std::size_t>(k)]);
  if (cleared) cleared->Clear();
  slots[static_cast<std::size_t>(used - 1)] = std::move(cleared);
}

/// Inserts `link` at position `i` of the `used` leading slots; the link left
/// in the slot after them (one without target) is freed.
template <typename TSlots, typename TLink>
void InsertSlot(TSlots& slots, int i, int used, std::unique_ptr<TLink> link) {
  const int count = static_cast<int>(slots.size());
  // The slot after the used ones must exist, so callers return beforehand when all slots are
  // taken. Clamping to used + 1 keeps the run free of gaps: with two used slots, position 5
  // becomes 3. Shifting starts at the back so that no link is overwritten before it has moved.
  i = std::clamp(i, 1, std::min(used + 1, count));
  slots[static_cast<std::size_t>(used)].reset();
  for (int k = used; k >= i; --k) slots[static_cast<std::size_t>(k)] = std::move(slots[static_cast<std::size_t>(k - 1)]);
  slots[static_cast<std::size_t>(i - 1)] = std::move(link);
}

/// The number of leading slots whose link has a target.
template <typename TSlots>
int CountUsed(const TSlots& slots) {
  // Stops at the first slot without a target. A link behind such a gap is neither counted nor
  // visited by the loops that run up to this number, so inserting and deleting must keep the run
  // closed.
  int n = 0;
  for (const auto& link : slots) {
    if (!link || !link->ResolveQuietly()) break;
    ++n;
  }
  return n;
}

/// Asks for a process of `kind` in place of `current` in an option's slot:
/// the one chosen when it is another process of class T; nullptr for none,
/// the same one, or one of another class (refused with a message).
template <class T>
TProzess* AskOtherSlotProcess(TSupplierKind kind, TProzess* current) {
  // A null result tells the caller to leave the slot and its sums alone. Only the wrong class is
  // reported to the user; cancelling or choosing the same process passes silently.
  auto* process = dynamic_cast<TProzess*>(AskProcess(Q6().UI(), kind, current));
  if (process == nullptr || process == current) return nullptr;
  if (dynamic_cast<T*>(process) == nullptr) {
    Q6().UI().ShowMessage(TrFormat("%s kann (hier) nicht eingefügt werden.", process->GetName()));
    return nullptr;
  }
  return process;
}

}  // namespace

// A null product gives false and would therefore pass for heat. Callers for whom a missing product
// must not count test for it first, as the co-product loop of GetCapacity does.
bool IsElectricProduct(const TLirvoObject* product) {
  return dynamic_cast<const TImmateriellerET*>(product) != nullptr;
}

// ---- TTDDefinition ----------------------------------------------------------------------

TTransport* TTDDefinition::Transport() const { return dynamic_cast<TTransport*>(ResolveQuietly()); }

// The loss is a percentage per unit of length on the share the line carries: share 0.5, demand
// 200, length 3 and Verlust 2 give 0.5 × 200 × 3 × 2 / 100 = 6. A line answers only for its own
// kind, electric lines for electricity and pipelines for heat; any other pairing gives 0, so
// adding over all kinds does not mix them.
double TTDDefinition::GetLoss(double demand, bool electric) const {
  const TTransport* target = Transport();
  if (!target || (electric ? !IsElectricLine(target) : !IsPipeline(target))) return 0;
  return FShare * demand * FLength * target->Verlust() / 100;
}

// Without a target the count and the flag stay as they were.
void TTDDefinition::CalcLineCount(double demand) {
  TTransport* target = Transport();
  if (!target) return;
  FCapacityMissing = false;
  // The test below is written as a negation so that a NaN capacity is caught together with 0 and
  // negative ones.
  const double capacity = target->GetLeistung();
  // A line without capacity carries nothing: dividing by it would give no count.
  if (!(capacity > 0) || !std::isfinite(capacity)) {
    // The flag tells a count of 0 for want of capacity from one for want of demand; Check and
    // WhyNotMet read it.
    FCapacityMissing = true;
    FNo = 0;
    return;
  }
  // Demand 250 on capacity 100 gives 2.5 and so 3 lines. Demand 200 gives just under 2 after the
  // epsilon and stays at 2, and demand 0 falls just below 0 and needs no line.
  FNo = LineCountOf(FShare * demand / capacity - Q6().CalcEps);
}

void TTDDefinition::ClearValues() {
  FLength = 100;
  FShare = 1;
  FNo = 0;
  FCapacityMissing = false;
}

void TTDDefinition::Clear() {
  TProcessLink::Clear();
  ClearValues();
}

// The number of lines is not part of the record; it stays 0 until the option's CalcSum counts
// them.
void TTDDefinition::Load(TQ6BinaryReader& reader) {
  TProcessLink::Load(reader);
  FLength = reader.ReadDouble();
  FShare = reader.ReadDouble();
  FNo = 0;
}

void TTDDefinition::Store(TQ6BinaryWriter& writer) const {
  TProcessLink::Store(writer);
  writer.WriteDouble(FLength);
  writer.WriteDouble(FShare);
}

// ---- TPPDefinition ----------------------------------------------------------------------

TUmwandlung* TPPDefinition::Conversion() const { return dynamic_cast<TUmwandlung*>(ResolveQuietly()); }

// Bends the hours to the plant's range, or to 0 up to a full year without a plant. For a range of
// 2000 to 7000, 8000 becomes 7000 and 1000 becomes 2000. The lower limit is applied after the
// upper one, so it wins should the two be crossed.
void TPPDefinition::Seth(double hours) {
  double low = 0;
  double high = kHoursOfAYear;
  if (const TUmwandlung* target = Conversion()) {
    low = target->BenutzungVon();
    high = target->BenutzungBis();
  }
  // A plant's range from an older file may reach past the year; the hours
  // kept never do.
  Fh = std::clamp(std::max(std::min(hours, high), low), 0.0, kHoursOfAYear);
}

double TPPDefinition::OutputPower() const {
  const TUmwandlung* target = Conversion();
  if (!target) return 0;
  // A CHP's capacity is its electricity at capacity whichever product is
  // main; its main output at capacity is what its fuel then yields of it.
  if (const auto* combustion = dynamic_cast<const TVerbrennung*>(target)) return combustion->OutputPower();
  return target->GetLeistung();
}

// The factor f collects how much of the wanted kind, electric or not, the plant gives per unit of
// main output. With an electric main product, 2 units of 100 MW and 0.5 of heat as co-product, the
// electric capacity is 200 and the thermal one 100. The firm variant scales the result by the
// plant's FirmShare.
double TPPDefinition::GetCapacity(bool electric, bool firm) const {
  const TUmwandlung* target = Conversion();
  if (!target) return 0;
  double f = 0;
  if (IsElectricProduct(target->GetErzeugnis()) == electric) f += 1;
  // A negative auxiliary consumption is an output: -0.2 of a matching product adds 0.2 to f.
  // Positive consumption is not deducted here.
  for (int i = 1; i <= nAuxEnergy; ++i) {
    const TProzess* source = target->GetAESource(i);
    const double v = target->GetAEVerbrauch(i);
    if (source && v < 0 && IsElectricProduct(source->GetErzeugnis()) == electric) f -= v;
  }
  for (int i = 0; i < target->CountCredit(); ++i) {
    const TLirvoObject* coProduct = target->GetCreditProduct(i);
    // A CHP's co-product per unit of main output follows from its plant
    // data, not from the amount its link holds.
    if (coProduct && IsElectricProduct(coProduct) == electric) f += target->CoProductPerOutput(i).value_or(0);
  }
  const double capacity = OutputPower() * FNo * f;
  return firm ? capacity * target->FirmShare() : capacity;
}

// Main output only, without co-products: 2 units of 100 MW over 5000 h are 1,000,000 MWh, or 3600
// TJ at 0.0036 TJ per MWh.
double TPPDefinition::AnnualOutput() const { return FNo * OutputPower() * Fh * kTJPerMWh; }

bool TPPDefinition::CountsCoProduct(int i) const {
  const TUmwandlung* target = Conversion();
  return target && target->GetCreditProduct(i) != nullptr;
}

// Starts from the whole and takes off the allocation factor of each credit that has no product.
// With factors 0.3 for a credit with a product and 0.1 for one without, 0.9 is left. Without a
// conversion nothing is taken off.
double TPPDefinition::CountedShare() const {
  const TUmwandlung* target = Conversion();
  if (!target) return 1;
  double share = 1;
  for (int i = 0; i < target->CountCredit(); ++i)
    if (!CountsCoProduct(i)) share -= target->Credits().GetAllocationFactor(i);
  return share;
}

void TPPDefinition::ClearValues() {
  FNo = 1;
  Fh = 5000;
}

void TPPDefinition::Clear() {
  TProcessLink::Clear();
  ClearValues();
}

// The two fields grew at different versions: the hours became a double after 208, the count 32
// bits wide after 210. Versions 209 and 210 therefore pair a 16-bit count with double hours. Store
// writes the wide form of both, and the order of the reads must match it.
void TPPDefinition::Load(TQ6BinaryReader& reader) {
  TProcessLink::Load(reader);
  const int version = reader.Version();
  FNo = version > 210 ? reader.ReadInt32() : reader.ReadInt16();
  Fh = version > 208 ? reader.ReadDouble() : reader.ReadInt16();
}

void TPPDefinition::Store(TQ6BinaryWriter& writer) const {
  TProcessLink::Store(writer);
  writer.WriteInt32(FNo);
  writer.WriteDouble(Fh);
}

// ---- TEMScenarioOption: slots -----------------------------------------------------------

TEMScenarioOption::TEMScenarioOption() = default;

TEMScenarioOption::~TEMScenarioOption() = default;

void TEMScenarioOption::CheckTD(int i, const char* routine) {
  if (i < 1 || i > nTD) throw ERangeError(std::string(routine) + ": slot " + std::to_string(i));
}

void TEMScenarioOption::CheckPP(int i, const char* routine) {
  if (i < 1 || i > nPP) throw ERangeError(std::string(routine) + ": slot " + std::to_string(i));
}

// Creates the link on first use and does not check the range, so i must already lie in 1..nTD. A
// link created this way has no target and does not lengthen the used run.
TTDDefinition& TEMScenarioOption::TDSlot(int i) {
  auto& slot = FTD[static_cast<std::size_t>(i - 1)];
  if (!slot) slot = std::make_unique<TTDDefinition>();
  return *slot;
}

TPPDefinition& TEMScenarioOption::PPSlot(int i) {
  auto& slot = FPP[static_cast<std::size_t>(i - 1)];
  if (!slot) slot = std::make_unique<TPPDefinition>();
  return *slot;
}

// Counted anew by resolving the links on each call; loops that might change a target should take
// the number once beforehand.
int TEMScenarioOption::AnzahlTD() const { return CountUsed(FTD); }
int TEMScenarioOption::AnzahlPP() const { return CountUsed(FPP); }

// Answers nullptr for a slot out of range as well as for one that never held a link, which lets
// the getters below return 0 or an empty name instead of throwing.
TTDDefinition* TEMScenarioOption::GetTDDefinition(int i) const {
  return i < 1 || i > nTD ? nullptr : FTD[static_cast<std::size_t>(i - 1)].get();
}

TTransport* TEMScenarioOption::GetTDProcess(int i) const {
  const TTDDefinition* link = GetTDDefinition(i);
  return link ? link->Transport() : nullptr;
}

std::string TEMScenarioOption::GetTDName(int i) const {
  const TTransport* process = GetTDProcess(i);
  return process ? process->GetName() : std::string();
}

// A cleared link still holds its default length of 100; asking for the target first makes an empty
// slot read as 0.
double TEMScenarioOption::GetTDLength(int i) const {
  const TTDDefinition* link = GetTDDefinition(i);
  return link && link->ResolveQuietly() ? link->Length() : 0;
}

double TEMScenarioOption::GetTDShare(int i) const {
  const TTDDefinition* link = GetTDDefinition(i);
  return link && link->ResolveQuietly() ? link->Share() : 0;
}

int TEMScenarioOption::GetTDCount(int i) const {
  const TTDDefinition* link = GetTDDefinition(i);
  return link && link->ResolveQuietly() ? link->No() : 0;
}

// The sums are renewed before ObjectChanged, so whatever reacts to the change reads figures that
// fit the new length. The other setters keep the same order.
void TEMScenarioOption::SetTDLength(int i, double r) {
  CheckTD(i, "TEMScenarioOption.SetTDLength");
  TDSlot(i).SetLength(r);
  CalcSum();
  ObjectChanged();
}

void TEMScenarioOption::SetTDShare(int i, double r) {
  CheckTD(i, "TEMScenarioOption.SetTDShare");
  TDSlot(i).SetShare(r);
  CalcSum();
  ObjectChanged();
}

// Only points the link at another process. The caller has to follow with CalcSum and
// ObjectChanged, as EditTD does.
void TEMScenarioOption::SetTDObject(int i, TProzess* process) {
  CheckTD(i, "TEMScenarioOption.SetTDObject");
  TDSlot(i).SetLinkObject(process);
}

// Without a process, or with all slots taken, nothing happens and nothing is reported. A transport
// brings its own distance as the length, and the share starts at 1, so each added line is taken to
// carry the whole demand until its share is set.
void TEMScenarioOption::InsertTD(int i, TProzess* process) {
  const int used = AnzahlTD();
  if (!process || used >= nTD) return;
  auto link = std::make_unique<TTDDefinition>();
  link->SetLinkObject(process);
  if (const auto* transport = dynamic_cast<const TTransport*>(process)) link->SetLength(transport->Entfernung());
  link->SetShare(1.0);
  InsertSlot(FTD, i, used, std::move(link));
  CalcSum();
  ObjectChanged();
}

// A number outside 1..nTD throws, while a valid slot behind the used ones is ignored.
void TEMScenarioOption::DeleteTD(int i) {
  CheckTD(i, "TEMScenarioOption.DeleteTD");
  const int used = AnzahlTD();
  if (i > used) return;
  RemoveSlot(FTD, i, used);
  CalcSum();
  ObjectChanged();
}

// The loss is taken on the option's net demand of the same kind, so power demand gives a loss in
// MW and work a loss in TJ.
double TEMScenarioOption::TDLoss(int i, TDemandTyp dt) const {
  const TTDDefinition* link = GetTDDefinition(i);
  return link ? link->GetLoss(FDemand[Index(dt)], IsElectricKind(dt)) : 0;
}

TPPDefinition* TEMScenarioOption::GetPPDefinition(int i) const {
  return i < 1 || i > nPP ? nullptr : FPP[static_cast<std::size_t>(i - 1)].get();
}

// Null also when the target is a process but no TUmwandlung; GetPPName still names such a target.
TUmwandlung* TEMScenarioOption::GetPPObject(int i) const {
  const TPPDefinition* link = GetPPDefinition(i);
  return link ? link->Conversion() : nullptr;
}

std::string TEMScenarioOption::GetPPName(int i) const {
  const TPPDefinition* link = GetPPDefinition(i);
  const TLirvoObject* target = link ? link->ResolveQuietly() : nullptr;
  return target ? target->GetName() : std::string();
}

int TEMScenarioOption::GetPPCount(int i) const {
  const TPPDefinition* link = GetPPDefinition(i);
  return link && link->ResolveQuietly() ? link->No() : 0;
}

double TEMScenarioOption::GetPPHours(int i) const {
  const TPPDefinition* link = GetPPDefinition(i);
  return link && link->ResolveQuietly() ? link->h() : 0;
}

// The power cases read MWEl and MWTh, whereas CalcSum adds up FirmEl and FirmTh, so the plants'
// figures may differ from the option's total.
double TEMScenarioOption::GetPPGeneration(TDemandTyp dt, int i) const {
  const TPPDefinition* link = GetPPDefinition(i);
  if (!link) return 0;
  switch (dt) {
    case TDemandTyp::dtMWEl: return link->MWEl();
    case TDemandTyp::dtTJEl: return link->TJEl();
    case TDemandTyp::dtMWTh: return link->MWTh();
    case TDemandTyp::dtTJTh: return link->TJTh();
  }
  return 0;
}

void TEMScenarioOption::CheckPlantValue(int i) const {
  // A slot past the plants would be a plant without process, which every
  // balance refuses.
  CheckCountIn(i, 1, AnzahlPP(), "Plant slot", *this);
}

// A count of 0 is accepted: the plant keeps its slot and hours but contributes no capacity and no
// work.
void TEMScenarioOption::SetPPCount(int i, int count) {
  CheckPP(i, "TEMScenarioOption.SetPPCount");
  CheckPlantValue(i);
  CheckCountIn(count, 0, kMaxPlantUnits, "Number of units", *this);
  PPSlot(i).SetNo(count);
  CalcSum();
  ObjectChanged();
}

void TEMScenarioOption::SetPPHours(int i, double r) {
  CheckPP(i, "TEMScenarioOption.SetPPHours");
  CheckPlantValue(i);
  // Hours the plant does not run are refused, not bent to its range: the
  // caller hears that the value it gave is not the one kept.
  CheckYearHours(r, "Full-load hours", *this);
  // The plant's range can only be tested when the slot's target is a conversion; otherwise the
  // check against the year is the only limit.
  if (const TUmwandlung* plant = PPSlot(i).Conversion())
    CheckQuantityIn(r, plant->BenutzungVon(), plant->BenutzungBis(), "Full-load hours of '" + plant->GetName() + "' in",
                    *this);
  PPSlot(i).Seth(r);
  CalcSum();
  ObjectChanged();
}

// False means that nothing changed: the slot is not in use, or the user chose no other suitable
// process. Length and share are not asked for again.
bool TEMScenarioOption::EditTD(int i) {
  if (i < 1 || i > AnzahlTD()) return false;
  TProzess* process = AskOtherSlotProcess<TTransport>(TSupplierKind::EnergyTransport, GetTDProcess(i));
  if (process == nullptr) return false;
  SetTDObject(i, process);
  CalcSum();
  ObjectChanged();
  return true;
}

bool TEMScenarioOption::EditPP(int i) {
  if (i < 1 || i > AnzahlPP()) return false;
  TProzess* process = AskOtherSlotProcess<TUmwandlung>(TSupplierKind::Energy, GetPPObject(i));
  if (process == nullptr) return false;
  SetPPObject(i, process);
  CalcSum();
  ObjectChanged();
  return true;
}

// Changes the hours of one plant so that the yearly work of its main product covers demand and
// losses. The answer is 0 when this cannot be done, 1 when it already balances, 2 after lowering
// and 3 after raising the hours, 4 when the plant is at its lower limit and 5 at its upper one.
// After 4 or 5 a difference may remain for another plant to take up.
int TEMScenarioOption::AdjustHours(int row) {
  if (row < 1 || row > AnzahlPP()) return 0;
  TUmwandlung* plant = GetPPObject(row);
  const TLirvoObject* product = plant ? plant->GetErzeugnis() : nullptr;
  const bool electric = dynamic_cast<const TImmateriellerET*>(product) != nullptr;
  if (!electric && dynamic_cast<const TNichtBrennstoff*>(product) == nullptr) return 0;
  const TDemandTyp dt = electric ? TDemandTyp::dtTJEl : TDemandTyp::dtTJTh;
  const double demand = GetDemand(dt);
  // The next test divides by the demand.
  if (demand == 0) return 0;
  // What the grids exchange is left out, so the aim is a balance the plants reach on their own.
  const double surplus = GetGeneration(dt) - demand - GetSumLoss(dt);
  if (std::abs(surplus / demand) < 1e-7) return 1;
  // The row lies within the used slots, so the link exists.
  const TPPDefinition& link = *GetPPDefinition(row);
  // A plant without yearly output is turned away here, before its units and power become a
  // divisor.
  if ((electric ? link.TJEl() : link.TJTh()) == 0) return 0;
  // MW running one hour give 0.0036 TJ.
  const double change = surplus / (link.No() * link.OutputPower()) / kTJPerMWh;
  // A surplus of 36 TJ on 2 units of 100 MW gives 36 / 200 / 0.0036 = 50 hours: 5000 become 4950.
  // A shortage of 36 TJ gives -50, and subtracting it leads to 5050.
  const double hours = link.h();
  const double low = plant->BenutzungVon();
  const double high = plant->BenutzungBis();
  if (surplus > 0) {
    if (hours <= low) return 4;
    // With a lower limit of 4980 only 20 of the 50 hours can go, so the plant stops at the limit.
    if (change >= hours - low) {
      SetPPHours(row, low);
      return 4;
    }
    SetPPHours(row, hours - change);
    return 2;
  }
  if (hours >= high) return 5;
  // Both sides are negative here: with an upper limit of 5020, -50 <= -20 holds and the hours end
  // at 5020.
  if (change <= hours - high) {
    SetPPHours(row, high);
    return 5;
  }
  SetPPHours(row, hours - change);
  return 3;
}

// Like SetTDObject, leaves the sums and the change notice to the caller.
void TEMScenarioOption::SetPPObject(int i, TProzess* process) {
  CheckPP(i, "TEMScenarioOption.SetPPObject");
  PPSlot(i).SetLinkObject(process);
}

// The target is set before the hours because Seth clamps to the range of the plant it finds. A
// process that is no TRealProzess keeps the hours a new link starts with.
void TEMScenarioOption::InsertPP(int i, TProzess* process) {
  const int used = AnzahlPP();
  if (!process || used >= nPP) return;
  auto link = std::make_unique<TPPDefinition>();
  link->SetLinkObject(process);
  link->SetNo(1);
  if (const auto* real = dynamic_cast<const TRealProzess*>(process)) link->Seth(real->Benutzung());
  InsertSlot(FPP, i, used, std::move(link));
  CalcSum();
  ObjectChanged();
}

void TEMScenarioOption::DeletePP(int i) {
  CheckPP(i, "TEMScenarioOption.DeletePP");
  const int used = AnzahlPP();
  if (i > used) return;
  RemoveSlot(FPP, i, used);
  CalcSum();
  ObjectChanged();
}

// ---- TEMScenarioOption: demand, grids, balance -------------------------------------------

void TEMScenarioOption::SetDemand(TDemandTyp dt, double r) {
  // A negative demand leaves the plants nothing to cover: the balance would
  // refuse it, as it would a demand too small to tell from the rounding of
  // the generation or too large for the chain's products.
  if (r != 0) CheckQuantityIn(r, kMinSystemDemand, kMaxSystemDemand, "Demand", *this);
  // A demand of 0 skips the range check above and stands for no demand of this kind; CalcSum then
  // counts yearly work of that kind as met.
  FDemand[Index(dt)] = r;
  CalcSum();
  ObjectChanged();
}

TProzess* TEMScenarioOption::GridEl() const { return FLGridEl ? AsProzess(FLGridEl->ResolveQuietly()) : nullptr; }
TProzess* TEMScenarioOption::GridTh() const { return FLGridTh ? AsProzess(FLGridTh->ResolveQuietly()) : nullptr; }

// Serves both grids; the link comes by reference because the first use creates it. The sums must
// follow, since the exchange exists only for a grid that is set.
void TEMScenarioOption::SetGrid(std::unique_ptr<TProcessLink>& link, TProzess* process) {
  if (!link) link = std::make_unique<TProcessLink>();
  link->SetLinkObject(process);
  CalcSum();
  ObjectChanged();
}

void TEMScenarioOption::SetGridEl(TProzess* process) { SetGrid(FLGridEl, process); }
void TEMScenarioOption::SetGridTh(TProzess* process) { SetGrid(FLGridTh, process); }

// Renews the losses of all four kinds and the number of parallel lines. Lines are sized by power,
// not by yearly work, and by the net demand, so the losses do not raise the count.
void TEMScenarioOption::CalcLosses() {
  FLoss.fill(0);
  const int used = AnzahlTD();
  for (int i = 1; i <= used; ++i) {
    for (TDemandTyp dt : kAllDemandTyps) FLoss[Index(dt)] += TDLoss(i, dt);
    TTDDefinition& link = TDSlot(i);
    const TTransport* target = link.Transport();
    // Stays 0 for a target that is neither an electric line, a TMatTransport nor a pipeline, which
    // then needs no line.
    double demand = 0;
    if (IsElectricLine(target))
      demand = FDemand[Index(TDemandTyp::dtMWEl)];
    else if (dynamic_cast<const TMatTransport*>(target) || IsPipeline(target))
      demand = FDemand[Index(TDemandTyp::dtMWTh)];
    link.CalcLineCount(demand);
  }
}

// Recomputes everything derived from demands, lines, plants and grids. The steps build on each
// other: the exchange needs losses and generation, and the verdicts need the exchange. It only
// fills the derived fields and sends no change notice, so Check, FixUp and Load can call it
// freely.
void TEMScenarioOption::CalcSum() {
  CalcLosses();
  FGeneration.fill(0);
  FOK.fill(false);
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i) {
    const TPPDefinition& link = PPSlot(i);
    // Power counts only as far as it is firm, while the yearly work counts in full.
    FGeneration[Index(TDemandTyp::dtMWEl)] += link.FirmEl();
    FGeneration[Index(TDemandTyp::dtTJEl)] += link.TJEl();
    FGeneration[Index(TDemandTyp::dtMWTh)] += link.FirmTh();
    FGeneration[Index(TDemandTyp::dtTJTh)] += link.TJTh();
  }
  // What the plants leave open: positive when the grid has to deliver, negative when it takes a
  // surplus.
  auto exchange = [this](TDemandTyp dt) { return GetFullDemand(dt) - FGeneration[Index(dt)]; };
  FGridEx.fill(0);
  if (TProzess* grid = GridEl()) {
    double mw = exchange(TDemandTyp::dtMWEl);
    double tj = exchange(TDemandTyp::dtTJEl);
    // A grid with a plant of its own delivers no more than that plant can.
    if (const auto* real = dynamic_cast<const TRealProzess*>(grid)) {
      // A grid plant of 50 MW running 4000 h is limited to 50 MW and 4000 × 50 × 0.0036 = 720 TJ
      // in either direction, so a gap of 80 MW is filled by 50 only. The absolute values keep the
      // lower bound of the clamp below the upper one.
      const double c = real->GetLeistung();
      const double e = real->Benutzung() * c * kTJPerMWh;
      mw = std::clamp(mw, -std::abs(c), std::abs(c));
      tj = std::clamp(tj, -std::abs(e), std::abs(e));
    }
    FGridEx[Index(TDemandTyp::dtMWEl)] = mw;
    FGridEx[Index(TDemandTyp::dtTJEl)] = tj;
  }
  // The heat grid has no such limit: once set, it takes up the whole difference.
  if (GridTh()) {
    FGridEx[Index(TDemandTyp::dtMWTh)] = exchange(TDemandTyp::dtMWTh);
    FGridEx[Index(TDemandTyp::dtTJTh)] = exchange(TDemandTyp::dtTJTh);
  }
  const double eps = Q6().CalcEps;
  // Power is met from 99 % of the full demand on, so 990 MW suffice for 1000; more than needed is
  // fine as well.
  for (TDemandTyp mw : {TDemandTyp::dtMWEl, TDemandTyp::dtMWTh})
    FOK[Index(mw)] = FGeneration[Index(mw)] + FGridEx[Index(mw)] >= 0.99 * GetFullDemand(mw);
  // Yearly work has to match in both directions within a relative tolerance: a surplus no grid
  // takes fails just like a shortage.
  for (TDemandTyp tj : {TDemandTyp::dtTJEl, TDemandTyp::dtTJTh}) {
    const double full = GetFullDemand(tj);
    FOK[Index(tj)] = FDemand[Index(tj)] == 0 ||
                     std::abs(FGeneration[Index(tj)] + FGridEx[Index(tj)] - full) <= full * eps;
  }
  // Infinite or NaN sums are reported to the user but not thrown, so the caller goes on with them.
  const bool finite = std::all_of(FGeneration.begin(), FGeneration.end(), [](double v) { return std::isfinite(v); }) &&
                      std::all_of(FGridEx.begin(), FGridEx.end(), [](double v) { return std::isfinite(v); });
  if (!finite) Q6().UI().ShowMessage(Tr("Fehler bei der Berechnung der Szenariooption"), TMsgKind::Error);
}

bool TEMScenarioOption::OKAll() {
  CalcSum();
  return std::all_of(FOK.begin(), FOK.end(), [](bool ok) { return ok; });
}

// Gives the first unmet demand in the order of kAllDemandTyps, and only if all four are met the
// first line without capacity. That second look is needed because Check also refuses an option for
// such a line, although its demands balance. Empty when neither applies.
std::string TEMScenarioOption::WhyNotMet() {
  CalcSum();
  // The names of the four demands as the option's window shows them.
  static constexpr std::array<const char*, kDemandTypCount> kNames = {
      N_("elektrische Leistung"), N_("elektrische Arbeit"), N_("thermische Leistung"), N_("thermische Arbeit")};
  const auto amount = [](double value, TDemandTyp dt) {
    // Six significant digits are kept, so 12345.678 reads 12345.7; the length passed to snprintf
    // bounds the text.
    char text[48];
    std::snprintf(text, sizeof text, "%.6g %s", value,
                  dt == TDemandTyp::dtMWEl || dt == TDemandTyp::dtMWTh ? "MW" : "TJ");
    return std::string(text);
  };
  for (TDemandTyp dt : kAllDemandTyps)
    if (!FOK[Index(dt)])
      return TrFormatArgs("%s: Kraftwerke %s, Netz %s, Bedarf mit Verlusten %s",
                          {Tr(kNames[Index(dt)]), amount(FGeneration[Index(dt)], dt), amount(FGridEx[Index(dt)], dt),
                           amount(GetFullDemand(dt), dt)});
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i)
    if (TDSlot(i).CapacityMissing()) return TrFormat("Leitung '%s' ohne Kapazität", GetTDName(i));
  return {};
}

// Empties both grids and all slots; the values in FDemand stay. The derived sums follow with the
// next CalcSum, for instance through OKAll.
void TEMScenarioOption::DeleteDemands() {
  FLGridEl.reset();
  FLGridTh.reset();
  for (auto& slot : FTD) slot.reset();
  for (auto& slot : FPP) slot.reset();
  ObjectChanged();
}

// ---- TEMScenarioOption: model object -------------------------------------------------------

TCheckFlags TEMScenarioOption::Check() {
  TCheckFlags flags = TScenarioOption::Check();
  // Has to come before the loop over the lines: OKAll runs CalcSum, which renews the
  // CapacityMissing flags read there.
  if (!OKAll()) flags |= TCheckFlag::WrongOption;
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i)
    if (TDSlot(i).CapacityMissing()) flags |= TCheckFlag::WrongOption;
  // Lines without a plant have nothing to carry. An option with neither is not flagged here.
  if (lines > 0 && AnzahlPP() == 0) flags |= TCheckFlag::MissingProduction;
  return flags;
}

// Replaces each use of oldObject by newObject and returns the number of links changed, those of
// the base class included. A new object that is no TLirvoObject, or none at all, becomes a null
// replacement.
int TEMScenarioOption::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = TScenarioOption::Change(oldObject, newObject);
  // Without this return a null oldObject would match every link that has no target.
  if (!oldObject) return count;
  auto* replacement = dynamic_cast<TLirvoObject*>(newObject);
  int repointed = 0;
  auto repoint = [&](TLirvoLink& link) {
    if (link.ResolveQuietly() != oldObject) return;
    link.SetLinkObject(replacement);
    ++repointed;
  };
  // The number is taken once before the loop. A link repointed to nothing would end the used run,
  // and the plants behind it must still be reached.
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i) repoint(PPSlot(i));
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i) repoint(TDSlot(i));
  count += repointed;
  // One recalculation serves all plants and lines repointed above.
  if (repointed > 0) {
    // Another plant or line gives another balance.
    CalcSum();
    ObjectChanged();
  }
  // The grids go through their setters, which recompute and report by themselves, so they are
  // counted apart from the slots.
  if (FLGridEl && FLGridEl->ResolveQuietly() == oldObject) {
    SetGridEl(AsProzess(replacement));
    ++count;
  }
  if (FLGridTh && FLGridTh->ResolveQuietly() == oldObject) {
    SetGridTh(AsProzess(replacement));
    ++count;
  }
  return count;
}

bool TEMScenarioOption::HasLinkTo(const TLirvoRootObject* item) const {
  if (TScenarioOption::HasLinkTo(item)) return true;
  if ((FLGridEl && FLGridEl->LinkInUse(item)) || (FLGridTh && FLGridTh->LinkInUse(item))) return true;
  // The slots within the used run hold a link, so they can be dereferenced without a test.
  const int lines = AnzahlTD();
  for (int i = 1; i <= lines; ++i)
    if (FTD[static_cast<std::size_t>(i - 1)]->LinkInUse(item)) return true;
  const int plants = AnzahlPP();
  for (int i = 1; i <= plants; ++i)
    if (FPP[static_cast<std::size_t>(i - 1)]->LinkInUse(item)) return true;
  return false;
}

// When the base class fails, the links of this option are left untouched.
bool TEMScenarioOption::FixUp() {
  if (!TScenarioOption::FixUp()) return false;
  for (TLirvoLink* grid : {static_cast<TLirvoLink*>(FLGridEl.get()), static_cast<TLirvoLink*>(FLGridTh.get())})
    if (grid) grid->FixUp();
  // Empty slots have nothing to fix; the options after this one still do.
  for (auto& slot : FTD)
    if (slot) slot->FixUp();
  for (auto& slot : FPP)
    if (slot) slot->FixUp();
  // The sums a record carries were computed when it was read, before its
  // plants and lines could be found: computed again now that they can, the
  // option writes what reading it back gives.
  CalcSum();
  return true;
}

void TEMScenarioOption::InitValues() {
  TScenarioOption::InitValues();
  FLoss.fill(0);
  FOK.fill(false);
  FDemand.fill(0);
  FGridEx.fill(0);
  FGeneration.fill(0);
  FLGridEl.reset();
  FLGridTh.reset();
  for (auto& slot : FTD) slot.reset();
  for (auto& slot : FPP) slot.reset();
  // On the emptied option this sets all four verdicts to true: power because 0 >= 0.99 × 0, yearly
  // work because its demand is 0.
  CalcSum();
}

// The order of the fields is the file format and must stay in step with Load. The losses are not
// written, since CalcSum derives them again.
void TEMScenarioOption::Store(TQ6BinaryWriter& writer) const {
  TScenarioOption::Store(writer);
  writer.WriteBoolean(std::all_of(FOK.begin(), FOK.end(), [](bool ok) { return ok; }));
  for (bool ok : FOK) writer.WriteBoolean(ok);
  for (double v : FDemand) writer.WriteDouble(v);
  for (double v : FGridEx) writer.WriteDouble(v);
  for (double v : FGeneration) writer.WriteDouble(v);
  WriteLinkRef(FLGridEl.get(), writer);
  WriteLinkRef(FLGridTh.get(), writer);
  // Every slot is written in full, an empty one as a cleared link.
  const TPPDefinition emptyPlant;
  for (const auto& slot : FPP) (slot ? *slot : emptyPlant).Store(writer);
  const TTDDefinition emptyLine;
  for (const auto& slot : FTD) (slot ? *slot : emptyLine).Store(writer);
}

void TEMScenarioOption::Load(TQ6BinaryReader& reader) {
  TScenarioOption::Load(reader);
  SetProtected(false, 0);
  const int version = reader.Version();
  reader.ReadBoolean();  // recomputed below
  // Flags, exchange and generation are read mainly to move the stream on; the CalcSum at the end
  // replaces them. Only the demands are kept as read.
  for (bool& ok : FOK) ok = reader.ReadBoolean();
  for (double& v : FDemand) v = reader.ReadDouble();
  for (double& v : FGridEx) v = reader.ReadDouble();
  for (double& v : FGeneration) v = reader.ReadDouble();
  ReadProcessLink(FLGridEl, reader);
  ReadProcessLink(FLGridTh, reader);
  for (auto& slot : FPP) slot.reset();
  for (auto& slot : FTD) slot.reset();
  // Files up to version 204 held six plants and no transport.
  const int plants = version > 204 ? nPP : 6;
  for (int i = 1; i <= plants; ++i) {
    PPSlot(i).Load(reader);
    CheckNotPastEnd(reader);
  }
  // Versions 205 to 207 already have all the plant slots but no lines yet, so their line slots
  // stay empty.
  if (version >= 208) {
    for (int i = 1; i <= nTD; ++i) {
      TDSlot(i).Load(reader);
      CheckNotPastEnd(reader);
    }
  }
  CalcSum();
}

// ---- TEMScenario --------------------------------------------------------------------------------

TEMScenarioOption* TEMScenario::EMOption(int i) const { return dynamic_cast<TEMScenarioOption*>(GetOption(i)); }

// The option names depend on this switch, since GetOptionName answers with years while it is on,
// hence the SlotsChanged.
void TEMScenario::SetTimeTable(bool value) {
  if (FTimeTable == value) return;
  FTimeTable = value;
  SlotsChanged();
}

// Switching on copies the demands of option 1 to the others at once and overwrites theirs;
// switching off leaves the copied values in place.
void TEMScenario::SetSameDemand(bool value) {
  FSameDemand = value;
  CheckDemand();
}

bool TEMScenario::SetYearField(int& field, int value) {
  // The scenario file keeps the year fields in 16 bits; a value that does not
  // fit would be cut when saving.
  if (value < INT16_MIN || value > INT16_MAX) {
    Q6().UI().ShowMessage(TrFormat("Der Wert %d passt nicht in das Jahresfeld der Zeitreihe (-32768 bis 32767).",
                                   std::to_string(value)),
                          TMsgKind::Error);
    return false;
  }
  // An unchanged value counts as success but triggers no SlotsChanged.
  if (field == value) return true;
  field = value;
  SlotsChanged();
  return true;
}

bool TEMScenario::SetStartYear(int year) { return SetYearField(FStartYear, year); }
bool TEMScenario::SetNumberOfYear(int count) { return SetYearField(FNumberOfYear, count); }
bool TEMScenario::SetStepYear(int step) { return SetYearField(FStepYear, step); }

// Options count from 1: start 2000 and step 5 put option 3 in 2010. The product is formed in long
// long so that a large option number is noticed as an overflow instead of wrapping.
int TEMScenario::YearOfOption(int n) const {
  const long long year = static_cast<long long>(FStartYear) + static_cast<long long>(n - 1) * FStepYear;
  if (year < INT_MIN || year > INT_MAX)
    throw EIntOverflow("TEMScenario.YearOfOption: option " + std::to_string(n));
  return static_cast<int>(year);
}

// Option 1 is the model for the others. Each copy goes through SetDemand, so every option renews
// its sums and reports its change. With fewer than two options, or the switch off, nothing
// happens.
void TEMScenario::CheckDemand() {
  if (!FSameDemand || CountOptions() < 2) return;
  const TEMScenarioOption* first = EMOption(1);
  if (!first) return;
  for (int o = 2; o <= CountOptions(); ++o) {
    TEMScenarioOption* option = EMOption(o);
    if (!option) continue;
    for (TDemandTyp dt : kAllDemandTyps) option->SetDemand(dt, first->GetDemand(dt));
  }
}

// Compares exactly, which suits values that were copied and not calculated. Fewer than two options
// answer false, as there is nothing to be equal to.
bool TEMScenario::DemandsEqualOptionOne() const {
  const TEMScenarioOption* first = EMOption(1);
  if (!first || CountOptions() < 2) return false;
  for (int o = 2; o <= CountOptions(); ++o) {
    const TEMScenarioOption* option = EMOption(o);
    if (!option) continue;
    for (TDemandTyp dt : kAllDemandTyps)
      if (option->GetDemand(dt) != first->GetDemand(dt)) return false;
  }
  return true;
}

std::string TEMScenario::GetOptionName(int optNo) const {
  if (!FTimeTable) return TScenario::GetOptionName(optNo);
  return TrFormat("Jahr %d", std::to_string(YearOfOption(optNo)));
}

TScenarioOption* TEMScenario::InsertOption(int opt, std::unique_ptr<TScenarioOption> newOpt) {
  TScenarioOption* inserted = TScenario::InsertOption(opt, std::move(newOpt));
  // Has to follow the insertion: the new option then takes the demands of option 1, or, if it has
  // become option 1 itself, passes its own on to the others.
  CheckDemand();
  return inserted;
}

std::unique_ptr<TScenarioOption> TEMScenario::CreateOption() const { return std::make_unique<TEMScenarioOption>(); }

bool TEMScenario::OptionFits(const TScenarioOption& option) const {
  return dynamic_cast<const TEMScenarioOption*>(&option) != nullptr;
}

// The findings of all options are merged into one set, so the result does not tell which option
// caused them.
TCheckFlags TEMScenario::Check() {
  TCheckFlags flags = TScenario::Check();
  for (int o = 1; o <= CountOptions(); ++o)
    if (TScenarioOption* option = GetOption(o)) flags |= option->Check();
  return flags;
}

void TEMScenario::InitValues() {
  TScenario::InitValues();
  FTimeTable = false;
  FSameDemand = false;
  FStartYear = 2000;
  FNumberOfYear = 20;
  FStepYear = 1;
}

void TEMScenario::Store(TQ6BinaryWriter& writer) const {
  // Checked before the first byte is written, so that a year the casts below would cut stops the
  // storing without leaving half a record.
  for (int field : {FStartYear, FNumberOfYear, FStepYear})
    if (field < INT16_MIN || field > INT16_MAX)
      throw ERangeError("TEMScenario.Store: year field " + std::to_string(field) + " of '" + GetName() + "'");
  TScenario::Store(writer);
  writer.WriteInt16(static_cast<std::int16_t>(CountOptions()));
  writer.WriteInt16(static_cast<std::int16_t>(FStartYear));
  writer.WriteInt16(static_cast<std::int16_t>(FNumberOfYear));
  writer.WriteInt16(static_cast<std::int16_t>(FStepYear));
  // Holds the place of a field that Load reads and drops.
  writer.WriteInt16(0);
  writer.WriteBoolean(FTimeTable);
  StoreOptions(writer);
}

void TEMScenario::Load(TQ6BinaryReader& reader) {
  TScenario::Load(reader);
  reader.ReadInt16();  // the options carry their count
  FStartYear = reader.ReadInt16();
  FNumberOfYear = reader.ReadInt16();
  FStepYear = reader.ReadInt16();
  reader.ReadInt16();
  FTimeTable = reader.ReadBoolean();
  CheckNotPastEnd(reader);
  LoadOptions(reader);
  // The file has no field for this switch, so it is inferred from the demands and can only be set
  // once the options are loaded. Options that merely happen to have equal demands turn it on as
  // well.
  FSameDemand = DemandsEqualOptionOne();
  (void)Check();
}

void RegisterEMScenarioClasses() {
  RegisterObjectClass<TEMScenarioOption>();
  RegisterObjectClass<TEMScenario>();
}

}  // namespace lirvo
