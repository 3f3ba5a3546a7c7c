/// The mixers: inputs, demand, costs, checks and records of the base, and
/// the four kinds.
#include "processes/mixer.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/class_registry.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/push_program.h"
#include "core/lirvo_collection.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/mixed_fuels.h"
#include "processes/real_process.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/balance_products.h"
#include "refdata/locations.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/solid_liquid_fuels.h"

#include <cmath>
#include <set>
#include <vector>

namespace lirvo {

namespace {

/// The process choice of `kind` preset with `supplier`; the chosen process
/// on OK, nullptr otherwise.
TProzess* AskSupplier(TSupplierKind kind, TProzess* supplier = nullptr) {
  return AsProzess(AskProcess(Q6().UI(), kind, supplier));
}

/// Asks for a supplier of `kind`; the answer only when the mixer has an
/// output product (asked after the dialog, as a reminder also after Cancel).
TProzess* AskSupplierForOutput(const TDispatcher& mixer, TSupplierKind kind) {
  TProzess* chosen = AskSupplier(kind);
  return mixer.CheckOutputChosen() ? chosen : nullptr;
}

/// The products of the project that are of class T, with `selected` chosen.
template <class T>
TMixerOutputList OfferProducts(TLirvoObject* selected) {
  TMixerOutputList list;
  // Without a loaded project the list stays empty, yet the current output is still handed over as
  // `Selected`. The order is that of the products collection.
  if (const TProductCollection* products = ProjectProducts())
    for (int i = 0; i < products->Count(); ++i)
      if (auto* product = dynamic_cast<T*>(products->GetObject(i))) list.Products.push_back(product);
  list.Selected = selected;
  return list;
}

/// One fixed entry `name`, not to be changed.
TMixerOutputList FixedOutput(std::string name) {
  TMixerOutputList list;
  list.FixedEntry = std::move(name);
  list.Enabled = false;
  return list;
}

/// Whether `object` is of the class registered under `tag` (or one derived
/// from it); a class not registered counts by its own tag.
bool IsKindOf(const TLirvoObject& object, std::int16_t tag) {
  if (const TObjectClass* registered = FindObjectClass(tag)) return registered->IsInstance(object);
  return object.RegID() == tag;
}

bool IsVehicle(const TLirvoObject& object) {
  return IsKindOf(object, kTagTVerkehrsmittel) || IsKindOf(object, kTagTPersonenVerkehr) ||
         IsKindOf(object, kTagTGueterVerkehr);
}

/// A NACE code of a mixer record; the marker must say "set" or "not set".
TNaceCode ReadMixerNace(TQ6BinaryReader& reader, const std::string& name) {
  TNaceCode code;
  code.Read(reader);
  if (code.Marker != 0 && code.Marker != 255)
    throw EQ6Error(ReaderSourceName(reader) + ", mixer '" + name + "': NACE marker " +
                   std::to_string(code.Marker) + " is neither 0 nor 255");
  return code;
}

// "Empty" means equal to a default-built code. PrepareCheck uses this to decide whether the mixer
// still has to take over its first supplier's code.
bool NaceCodeEmpty(const TNaceCode& code) { return code == TNaceCode{}; }

/// The kind of fuel a product is for an energy mixer.
TEnergyMix FuelKindOf(const TLirvoObject* product) {
  // The order of the tests matters: a product must first be a TMateriellerET, so a gas or solid
  // fuel class outside that family counts as emOther. A null product fails the cast too, which is
  // how an input without a product makes the whole mix emOther.
  if (!dynamic_cast<const TMateriellerET*>(product)) return TEnergyMix::emOther;
  if (dynamic_cast<const TGas*>(product)) return TEnergyMix::emGas;
  if (dynamic_cast<const TFBrennstoff*>(product)) return TEnergyMix::emSolid;
  return TEnergyMix::emOther;
}

// The two transport GUIDs differ in the last byte of their first group only, E0 here and FD below,
// so take care when comparing or copying them.
constexpr TGUID kGoodsTransportGUID{0xD52283E0, 0x1482, 0x11D4, {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};
constexpr TGUID kPassengerTransportGUID{0xD52283FD, 0x1482, 0x11D4,
                                        {0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A}};

}  // namespace

TGUID GoodsTransportGUID() { return kGoodsTransportGUID; }
TGUID PassengerTransportGUID() { return kPassengerTransportGUID; }

// ---- Walk guard ---------------------------------------------------------------------------------

TDispatcher::TWalkGuard::TWalkGuard(const TDispatcher& mixer, TMixerWalk walk)
    : FMixer(mixer), FBit(static_cast<std::size_t>(walk)), FReentered(mixer.FWalking.test(FBit)) {
  // FReentered has already read the bit by the time it is set here. The initializers run in
  // declaration order, and FReentered reads FBit, so the class must keep declaring FBit before
  // FReentered. FWalking is mutable so that const queries can mark themselves.
  FMixer.FWalking.set(FBit);
}

TDispatcher::TWalkGuard::~TWalkGuard() {
  // Only the outermost guard clears the bit. If a re-entered guard cleared it, the outer walk
  // would lose its mark after the first trip round a circle, and the next supplier leading back
  // here would start the walk again.
  if (!FReentered) FMixer.FWalking.reset(FBit);
}

// ---- Life cycle ---------------------------------------------------------------------------------

TDispatcher::TDispatcher() = default;

TDispatcher::~TDispatcher() = default;

// The basis is reset together with the list it was summed from; a basis left over from a dropped
// list would give wrong weights for the next one.
void TDispatcher::InitValues() {
  TProzess::InitValues();
  FEingaenge.reset();
  FBezug = 0;
  FProzentBezug = true;
  FWalking.reset();
}

// Load must read these fields in exactly this order. FBezug is not written because Load recomputes
// it from the values of the links.
void TDispatcher::Store(TQ6BinaryWriter& writer) const {
  TProzess::Store(writer);
  WriteTransLinkCollection(FEingaenge.get(), writer);
  writer.WriteBoolean(FProzentBezug);
  GetNaceCode().Write(writer);
}

void TDispatcher::Load(TQ6BinaryReader& reader) {
  TProzess::Load(reader);
  ReadTransLinkCollection(FEingaenge, reader);
  FProzentBezug = reader.ReadBoolean();
  if (reader.Version() >= 233) {
    SetNaceCode(ReadMixerNace(reader, GetName()));
  } else {
    // Mixers of older files had no NACE code and so no known activity; their
    // location says so: the unknown country.
    SetLocation(*LocationTree().FindOrCreateCountry(kUnknownCountryCode));
  }
  // UpdateSum is virtual, so for an energy mixer this call reaches TEDispatcher::UpdateSum before
  // that class has read its own fields. UpdateFuelMix returns early while the mixer is loading, so
  // no output is derived from a half-read record.
  UpdateSum();
}

std::string TDispatcher::GetClassCode() const { return "A15"; }

// ---- Inputs -------------------------------------------------------------------------------------

TTransLinkCollection& TDispatcher::EnsureInputs() {
  if (!FEingaenge) FEingaenge = std::make_unique<TTransLinkCollection>();
  return *FEingaenge;
}

TTransportLink* TDispatcher::GetTransportLink(int No) const {
  // The getters for single inputs all come through here, so a negative number raises in each of
  // them, while a missing list gives nullptr and from there their neutral answers.
  if (No < 0) throw EQ6InternalError("TDispatcher.GetTransportLink1");
  return FEingaenge ? FEingaenge->GetTransportLink(No) : nullptr;
}

TProzess* TDispatcher::GetNthInputProcess(int No) const {
  TTransportLink* link = GetTransportLink(No);
  return link ? AsProzess(link->GetLinkObject()) : nullptr;
}

TLirvoObject* TDispatcher::GetNthInputProduct(int No) const {
  TTransportLink* link = GetTransportLink(No);
  return link ? link->GetProduct() : nullptr;
}

double TDispatcher::GetInputValue(int No) const {
  const TTransportLink* link = GetTransportLink(No);
  return link ? link->Value() : 0;
}

double TDispatcher::GetTransportLength(int No) const {
  const TTransportLink* link = GetTransportLink(No);
  return link ? link->TransLength() : 0;
}

TProzess* TDispatcher::GetTransportSystem(int No) const {
  TTransportLink* link = GetTransportLink(No);
  return link ? AsProzess(link->GetTransportSystem()) : nullptr;
}

void TDispatcher::SetInputValue(int No, double r) {
  // Runs before the link is looked up and before anything changes, so the value is examined for an
  // absent input as well.
  CheckQuantity(r, "Input share", *this);
  TTransportLink* link = GetTransportLink(No);
  if (!link) return;
  link->SetValue(r);
  // The basis is refreshed before the change is announced, so whoever reacts to ObjectChanged
  // reads weights that fit the new value. In an energy mixer the same call also brings the mixed
  // fuel up to date.
  UpdateSum();
  ObjectChanged();
}

void TDispatcher::SetNthInputProcess(int No, TProzess* aProc) {
  // A negative No raises in this lookup, so the -1 that AddEingang takes as "append" cannot be
  // passed through this method. To append here, pass the current count.
  TTransportLink* link = GetTransportLink(No);
  if (!link) {
    AddEingang(aProc, nullptr, 0, No);
    return;
  }
  if (aProc != this) link->SetLinkObject(aProc);  // a mixer never supplies itself
  // The input keeps its value when its supplier is replaced, so FBezug still holds and is not
  // summed again.
  ObjectChanged();
}

void TDispatcher::SetTransportLength(int No, double r) {
  TTransportLink* link = GetTransportLink(No);
  if (!link) return;
  link->SetTransLength(r);
  ObjectChanged();
}

void TDispatcher::SetTransportSystem(int No, TProzess* aProc) {
  TTransportLink* link = GetTransportLink(No);
  if (!link) return;
  link->SetTransportSystem(aProc);
  ObjectChanged();
}

// Weight divides by FBezug under both settings, so switching changes no demand or cost in this
// class. What it changes is the test Check applies to the sum and whether ConvertToLHV converts at
// all.
void TDispatcher::SetProzentBezug(bool value) {
  FProzentBezug = value;
  ObjectChanged();
}

// Not a plain getter: UpdateSum is virtual, and for an energy mixer that follows its inputs it may
// replace or recompute the output product.
double TDispatcher::Sum() {
  UpdateSum();
  return FBezug;
}

double TDispatcher::Weight(int No) const {
  // Guards the division below. Values 3 and 1 give the basis 4 and the weights 0.75 and 0.25.
  // Shares that miss one are scaled in the same way: 0.5 and 0.3 give 0.8 and so 0.625 and 0.375.
  // The result relies on FBezug having been updated since the values last changed.
  if (FBezug == 0) return 0;
  return GetInputValue(No) / FBezug;
}

void TDispatcher::AddEingang(TProzess* aProc, TProzess* aTrans, double aValue, int Pos) {
  const int count = AnzahlEingaenge();
  // With two inputs, positions 0 and 1 insert before an existing input, 2 and -1 both append, and
  // 3 raises. The test comes before the link is built, so a refused position leaves the mixer
  // untouched.
  if (Pos > count || Pos < -1)
    throw ERangeError("TDispatcher.AddEingang: position " + std::to_string(Pos) + " outside 0.." +
                      std::to_string(count));
  auto link = std::make_unique<TTransportLink>();
  link->SetLinkObject(aProc);
  link->SetTransportSystem(aTrans);
  link->SetValue(aValue);
  // Ownership of the finished link passes to the list here. The order of the next two calls
  // matters too: the basis must include the new value before the change is announced.
  EnsureInputs().InsertInput(std::move(link), Pos == -1 ? count : Pos);
  UpdateSum();
  ObjectChanged();
}

void TDispatcher::DeleteEingang(int No) {
  if (!GetTransportLink(No)) return;
  FEingaenge->Delete(No);
  ObjectChanged();
}

void TDispatcher::MoveUpEingang(int No) {
  // The first input has nothing above it to swap with. Numbers out of range, negative ones
  // included, return quietly here because GetTransportLink, which raises, is not involved. The
  // values stay in the list, so the basis needs no update.
  if (No <= 0 || No >= AnzahlEingaenge()) return;
  FEingaenge->Exchange(No, No - 1);
  ObjectChanged();
}

bool TDispatcher::CheckOutputChosen() const {
  if (GetErzeugnis()) return true;
  Q6().UI().ShowMessage(Tr("Bitte zunächst ein Erzeugnis wählen"));
  return false;
}

// ---- What the kinds answer ------------------------------------------------------------------------

TPhysEinheit& TDispatcher::EingangEinheit() const { return UnitEnergy(); }

TProzess* TDispatcher::SelectNewInput() { return nullptr; }

void TDispatcher::EditEingang(int No) {
  if (!GetTransportLink(No)) return;
  TProcessChoice choice;
  // Unit families are compared by address, so this works only as long as UnitEnergy() answers the
  // same object each time. `choice` goes in preset with the current input and comes back carrying
  // the user's answer.
  choice.Kind = &ErzeugnisEinheit() == &UnitEnergy() ? TSupplierKind::Energy : TSupplierKind::Material;
  choice.Process = GetNthInputProcess(No);
  choice.Transport = GetTransportSystem(No);
  choice.WithTransport = true;
  if (Q6().UI().SelectProcess(choice) != TChoiceResult::OK) return;
  // The two answers are treated differently: a choice without a process keeps the present
  // supplier, while a choice without a transport process goes on as nullptr and clears the
  // transport.
  if (TProzess* supplier = AsProzess(choice.Process)) SetNthInputProcess(No, supplier);
  SetTransportSystem(No, AsProzess(choice.Transport));
}

TCheckFlags TDispatcher::CheckOutput() { return GetErzeugnis() ? 0 : AsFlags(TCheckFlag::MissingProduct); }

void TDispatcher::UpdateSum() { FBezug = FEingaenge ? FEingaenge->Sum() : 0; }

TPhysEinheit& TDispatcher::ErzeugnisEinheit() const {
  // Take two mixers that are each other's first supplier. A asks B, B asks A again, and that inner
  // call answers A's EingangEinheit, which B and then A hand back. Only input 0 is consulted: if
  // it has no supplier, the second input is not asked.
  const TWalkGuard guard(*this, TMixerWalk::Unit);
  if (guard.Reentered()) return EingangEinheit();
  if (const TProzess* first = GetNthInputProcess(0)) return first->ErzeugnisEinheit();
  return EingangEinheit();
}

// ---- Demand ---------------------------------------------------------------------------------------

void TDispatcher::AddVorleistung() {
  TProzess::AddVorleistung();
  // A zero basis would make the division below meaningless, so the mixer then passes nothing on.
  if (!FEingaenge || FBezug == 0) return;
  // The links multiply by their own value, so d is the remainder per unit of basis. With a
  // remainder of 100 and values 3 and 1, d is 25 and the suppliers are asked for 75 and 25.
  const double d = RestMenge() / FBezug;
  for (int i = 0; i < FEingaenge->Count(); ++i)
    if (TTransportLink* link = FEingaenge->GetTransportLink(i)) link->AddDemand(d);
}

bool TDispatcher::CompilePush(TPushProgram& program) {
  // The class must match one of the four exactly; a further derived class answers false until it
  // is added here. Add one only if it books nothing beyond its inputs, since the program contains
  // nothing but the input lines.
  const std::type_info& kind = PushKind();
  if (kind != typeid(TEDispatcher) && kind != typeid(TPDispatcher) && kind != typeid(TVDispatcher) &&
      kind != typeid(TFuelMixer))
    return false;
  // Still a success: without inputs the empty program does the same as AddVorleistung, which
  // passes nothing on.
  if (!FEingaenge) return true;
  for (int i = 0; i < FEingaenge->Count(); ++i) CompileInputLine(program, i);
  return true;
}

// Expresses the step of AddVorleistung for one input, the remainder over FBezug, as program steps.
// The two must be changed together, or the compiled and the direct distribution would differ.
// CreateAnalysisOptions uses the same lines for its options.
void TDispatcher::CompileInputLine(TPushProgram& program, int No) {
  if (!FEingaenge || FBezug == 0) return;
  if (TTransportLink* link = FEingaenge->GetTransportLink(No)) link->CompileDemand(program, TPushChain().Over(FBezug));
}

void TDispatcher::IterVorleistung() {
  TProzess::IterVorleistung();
  // Unlike AddVorleistung this does not look at the basis, so the links are iterated even when the
  // values sum to zero.
  if (!FEingaenge) return;
  for (int i = 0; i < FEingaenge->Count(); ++i)
    if (TTransportLink* link = FEingaenge->GetTransportLink(i)) link->Iterate();
}

double TDispatcher::Freight(int No) const {
  TTransportLink* link = GetTransportLink(No);
  // NachfrageBei and FreightCostStep both take the freight from here, so demand and cost drop it
  // together when transports are switched off.
  return link && Q6().IncludeTransport ? TransportPerUnit(*link) : 0;
}

double TDispatcher::NachfrageBei(const TProzess* aProc, int Opt) {
  // The test for null is needed because inputs without supplier or transport answer nullptr and
  // would otherwise match a null `aProc`.
  if (Q6().CalcState() == TCalcState::OutOfDate || !aProc || FBezug == 0) return 0;
  double s = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    // Two separate tests, not alternatives: one process may supply several inputs and carry
    // others, and all of that adds up. With a throughput of 100 and values 3 and 1, the first
    // supplier collects 300, which the final division by 4 turns into 75.
    if (GetNthInputProcess(i) == aProc) s += GetUmsatz(Opt) * GetInputValue(i);
    if (GetTransportSystem(i) == aProc) s += GetUmsatz(Opt) * Freight(i);
  }
  return s / FBezug;
}

void TDispatcher::KeaUmbuchung(double r, int Opt, int ge) { KeaUmbuchungStep(r, Opt, ge).Run(); }

TSupplyStep<void> TDispatcher::KeaUmbuchungStep(double r, int Opt, int ge) {
  // The guard is a local of the coroutine and lives in its frame, so the mark stays set while the
  // suppliers are awaited and a circle is recognised on return.
  const TWalkGuard guard(*this, TMixerWalk::Kea);
  if (guard.Reentered()) co_return;
  // An amount of 8 with weights 0.75 and 0.25 is passed on as 6 and 2. The part of an input
  // without supplier is dropped, not spread over the others.
  for (int i = 0; i < AnzahlEingaenge(); ++i)
    if (TProzess* supplier = GetNthInputProcess(i)) co_await supplier->KeaUmbuchungStep(r * Weight(i), Opt, ge);
}

// ---- Costs and values derived from the suppliers -------------------------------------------------

double TDispatcher::GetErzeugnisKosten() { return ErzeugnisKostenStep().Run(); }

TSupplyStep<double> TDispatcher::FreightCostStep(int No) {
  TProzess* transport = GetTransportSystem(No);
  const double freight = Freight(No);
  // Ending here when there is no freight also spares the walk through the transport process's own
  // cost.
  if (!transport || freight == 0) co_return 0.0;
  co_return freight * co_await transport->ErzeugnisKostenStep();
}

TSupplyStep<double> TDispatcher::LineCostStep(int No) {
  TProzess* supplier = GetNthInputProcess(No);
  if (!supplier) co_return 0.0;
  const double cost = co_await supplier->ErzeugnisKostenStep();
  // Only the supplier's cost is multiplied by the input value, because the freight already
  // contains it. Value 3 at cost 2 with a freight of 5 at cost 0.1 gives 6 + 0.5 = 6.5. An input
  // without supplier has returned above, even if a transport process is set.
  co_return cost * GetInputValue(No) + co_await FreightCostStep(No);
}

TSupplyStep<double> TDispatcher::UnitCostStep() {
  // An input without supplier draws nothing in the push, and costs nothing.
  if (FBezug == 0) co_return 0.0;
  double costs = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i) costs += co_await LineCostStep(i);
  // Line costs of 6.5 and 1.5 over a basis of 4 make 2 per unit of output.
  co_return costs / FBezug;
}

TSupplyStep<double> TDispatcher::ErzeugnisKostenStep() {
  // Mixers supplying each other: the inner one adds nothing.
  if (FInputCostIteration >= 1) co_return 0.0;
  // Has to be a named local declared before the co_await: it keeps the raised counter in the
  // coroutine frame until UnitCostStep has finished with the suppliers, and then puts the old
  // value back.
  const TRestoreOnExit counting(FInputCostIteration, FInputCostIteration + 1);
  co_return co_await UnitCostStep();
}

TSupplyStep<double> TDispatcher::CarriedFreightCostStep() {
  // Mixers supplying each other: the inner one adds nothing.
  const TWalkGuard guard(*this, TMixerWalk::Freight);
  if (guard.Reentered() || FBezug == 0) co_return 0.0;
  double freight = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    // This input's own freight is already scaled by its value, whereas the supplier's answer is
    // per unit and is multiplied by it below. With value and basis 2, own freight costing 0.5 and
    // a supplier carrying 0.2 per unit, the result is (0.5 + 2 × 0.2) / 2 = 0.45.
    freight += co_await FreightCostStep(i);
    // A mixer among the suppliers has its own inputs carried: the push books
    // that freight too, on every unit this input draws.
    if (TProzess* supplier = GetNthInputProcess(i))
      freight += GetInputValue(i) * co_await supplier->CarriedFreightCostStep();
  }
  co_return freight / FBezug;
}

TSupplyStep<std::unique_ptr<TCost>> TDispatcher::CostDataStep(double ActBenutzung, double ActScaling) {
  std::unique_ptr<TCost> r = co_await TProzess::CostDataStep(ActBenutzung, ActScaling);
  // Added to what the base record holds, not assigned, so the base step has to be awaited first.
  r->ProcessVar += co_await UnitCostStep();
  co_return r;
}

double TDispatcher::GetNetEta() {
  const TWalkGuard guard(*this, TMixerWalk::NetEta);
  if (guard.Reentered()) return 0;
  double s = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i)
    if (TProzess* supplier = GetNthInputProcess(i)) s += Weight(i) * supplier->GetNetEta();
  return s;
}

double TDispatcher::GetProcessCostNoInput() {
  const TWalkGuard guard(*this, TMixerWalk::CostNoInput);
  if (guard.Reentered()) return 0;
  double s = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i)
    if (TProzess* supplier = GetNthInputProcess(i)) s += Weight(i) * supplier->GetProcessCostNoInput();
  return s;
}

// ---- Queries over the suppliers ------------------------------------------------------------------

bool TDispatcher::CheckInputCategory(const TLirvoObject* aCat) const {
  const TWalkGuard guard(*this, TMixerWalk::Category);
  if (guard.Reentered()) return false;
  for (int i = 0; i < AnzahlEingaenge(); ++i)
    if (const TProzess* supplier = GetNthInputProcess(i); supplier && supplier->CheckOutputCategory(aCat))
      return true;
  return false;
}

// The mixer's own NACE code plays no part: only the suppliers are asked, even after PrepareCheck
// has given the mixer a code.
bool TDispatcher::MatchesNaceCode(const TNaceCode& aNaceCode) const {
  const TWalkGuard guard(*this, TMixerWalk::Nace);
  if (guard.Reentered()) return false;
  for (int i = 0; i < AnzahlEingaenge(); ++i)
    if (const TProzess* supplier = GetNthInputProcess(i); supplier && supplier->MatchesNaceCode(aNaceCode))
      return true;
  return false;
}

bool TDispatcher::MatchesSnap(std::int32_t aSnap) const {
  const TWalkGuard guard(*this, TMixerWalk::Snap);
  if (guard.Reentered()) return false;
  for (int i = 0; i < AnzahlEingaenge(); ++i)
    if (const TProzess* supplier = GetNthInputProcess(i); supplier && supplier->MatchesSnap(aSnap)) return true;
  return false;
}

void TDispatcher::CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) {
  TProzess::CreateAnalysisOptions(aScen, FirstOption, Level, Menge);
  for (int No = 0; No < AnzahlEingaenge(); ++No) {
    // The option is inserted before the supplier is looked at, so an input without one still takes
    // its number and option FirstOption + No keeps belonging to input No.
    IAnalysisOption& option = aScen.InsertOption(FirstOption + No);
    TProzess* supplier = GetNthInputProcess(No);
    if (!supplier) continue;
    option.SetNames(supplier->DomName(), supplier->EngName());
    // What the push sends on this line: the supplier's share and, while
    // transports count, its freight.
    TPushProgram line;
    CompileInputLine(line, No);
    // `line` holds this one input and starts empty for each. For Menge 100, value 3 and basis 4
    // the supplier's booking is 75; with a zero basis the program is empty and the option keeps
    // its names without demand.
    VisitBookings(line, Menge, [&](TProzess& target, TPushLine, double amount) { option.AddDemand(&target, amount); });
  }
}

// ---- Refused setters -----------------------------------------------------------------------------

void TDispatcher::StoreEF(TEI_All /*ei*/, double /*value*/) { throw EQ6InternalError("TDispatcher.SetEF"); }
void TDispatcher::SetEFAir(TLirvoObject* /*aEmi*/, double /*value*/) {
  throw EQ6InternalError("TDispatcher.SetEFAir");
}
void TDispatcher::SetEFSew(TLirvoObject* /*aSew*/, double /*value*/) {
  throw EQ6InternalError("TDispatcher.SetEFSew");
}
void TDispatcher::SetEFRes(TLirvoObject* /*aRes*/, double /*value*/) {
  throw EQ6InternalError("TDispatcher.SetEFRes");
}
void TDispatcher::SetInputProcess(TProzess* /*aProc*/) { throw EQ6InternalError("TDispatcher.SetInputProcess"); }
void TDispatcher::SetInputProduct(TLirvoObject* /*aProduct*/) {
  throw EQ6InternalError("TDispatcher.SetInputProduct");
}
void TDispatcher::SetSnapCode(std::int32_t /*code*/) { throw EQ6InternalError("TDispatcher.SetSnapCode"); }

// ---- Model object behaviour ------------------------------------------------------------------------

bool TDispatcher::InSupplierCircle() const {
  std::vector<const TDispatcher*> pending{this};
  std::set<const TDispatcher*> seen{this};
  while (!pending.empty()) {
    const TDispatcher* mixer = pending.back();
    pending.pop_back();
    for (int i = 0; i < mixer->AnzahlEingaenge(); ++i) {
      const TProzess* supplier = mixer->GetNthInputProcess(i);
      // Must come before the test against `seen`. This mixer is in that set from the start, so
      // asking the set first would pass over the very hit being looked for.
      if (supplier == this) return true;
      const auto* next = dynamic_cast<const TDispatcher*>(supplier);
      if (next && seen.insert(next).second) pending.push_back(next);
    }
  }
  return false;
}

TCheckFlags TDispatcher::Check() {
  TCheckFlags flags = TProzess::Check();
  // Covers a mixer that never had a list, which has no sum to test. The output is still checked so
  // that both findings are reported at once.
  if (!FEingaenge) return flags | TCheckFlag::FaultyMixer | CheckOutput();
  if (InSupplierCircle()) flags |= TCheckFlag::FaultyMixer;
  // The sum of the inputs as they are now, whether or not the basis was
  // brought up to date.
  const double sum = FEingaenge->Sum();
  // Both comparisons are written negated on purpose: a sum that is not a number fails every
  // comparison, so the negated form flags it where a plain "greater than" would let it pass.
  // Shares of 0.6 and 0.3 miss one by 0.1 and are flagged whenever CalcEps is smaller than that.
  if (FProzentBezug) {
    if (!(std::abs(sum - 1) <= Q6().CalcEps)) flags |= TCheckFlag::FaultyMixer;
  } else if (!(std::abs(sum) >= 3.6e-11)) {
    flags |= TCheckFlag::FaultyMixer;
  }
  return flags | CheckOutput();
}

// Runs ahead of Check, which changes nothing. The basis comes first and the output last, so that
// an output derived in PrepareOutput rests on current values. If input 0 has no supplier, neither
// NACE code nor location is taken over, even if later inputs have one.
void TDispatcher::PrepareCheck() {
  if (FEingaenge) UpdateSum();
  const TProzess* first = GetNthInputProcess(0);
  if (first && NaceCodeEmpty(GetNaceCode())) SetNaceCode(first->GetNaceCode());
  if (first && AnzahlEingaenge() >= 2) {
    const TProzess* second = GetNthInputProcess(1);
    // A mixer of an old file sits in the unknown country until its suppliers tell where it is.
    if (second && &first->GetLocation() == &second->GetLocation() &&
        GetLocation().CountryCode() == kUnknownCountryCode && &GetLocation() != &first->GetLocation())
      SetLocation(first->GetLocation());
  }
  PrepareOutput();
}

void TDispatcher::PrepareOutput() {}

bool TDispatcher::HasLinkTo(const TLirvoRootObject* item) const {
  if (TProzess::HasLinkTo(item)) return true;
  // Without this a null `item` would match each input that lacks a supplier or a transport
  // process.
  if (!item) return false;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    TTransportLink* link = GetTransportLink(i);
    if (link && (link->GetLinkObject() == item || link->GetTransportSystem() == item)) return true;
  }
  return false;
}

int TDispatcher::Change(TLirvoRootObject* oldObject, TLirvoRootObject* newObject) {
  int count = TProzess::Change(oldObject, newObject);
  // A null `oldObject` would match the empty places of all links and fill them with the new
  // object.
  if (!oldObject) return count;
  // If `newObject` is null or no TLirvoObject, the cast gives nullptr and the links are emptied
  // instead of redirected.
  auto* replacement = dynamic_cast<TLirvoObject*>(newObject);
  int own = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    TTransportLink* link = GetTransportLink(i);
    if (!link) continue;
    if (link->GetLinkObject() == oldObject) {
      link->SetLinkObject(replacement);
      ++own;
    }
    // Tested independently of the supplier, so a process that both supplies and carries one input
    // is replaced twice and counts as two.
    if (link->GetTransportSystem() == oldObject) {
      link->SetTransportSystem(replacement);
      ++own;
    }
  }
  if (own > 0) {
    // The values have not changed, but the suppliers' products may have, and through UpdateSum an
    // energy mixer adjusts its output to them. The change is announced once for all links
    // together.
    UpdateSum();
    ObjectChanged();
  }
  return count + own;
}

// ---- Energy mixer ------------------------------------------------------------------------------------

TEDispatcher::TEDispatcher() = default;

TEDispatcher::~TEDispatcher() = default;

void TEDispatcher::InitValues() {
  TDispatcher::InitValues();
  FIsOutputSelectable = true;
  FEnergyMix = TEnergyMix::emOther;
}

void TEDispatcher::Store(TQ6BinaryWriter& writer) const {
  TDispatcher::Store(writer);
  writer.WriteBoolean(FIsOutputSelectable);
  writer.WriteByte(static_cast<std::uint8_t>(FEnergyMix));
}

void TEDispatcher::Load(TQ6BinaryReader& reader) {
  TDispatcher::Load(reader);
  // Older records end with the base part, so both fields keep the values they had before reading.
  if (reader.Version() <= 235) return;
  FIsOutputSelectable = reader.ReadBoolean();
  const std::uint8_t kind = reader.ReadByte();
  // Checked before the cast, since a byte beyond the last enumerator would give a kind no branch
  // expects. The bound names emSolid, so a kind added after it needs this line changed as well.
  if (kind > static_cast<std::uint8_t>(TEnergyMix::emSolid))
    throw EQ6Error(ReaderSourceName(reader) + ", mixer '" + GetName() + "': kind of fuel mix " +
                   std::to_string(kind) + " out of range 0..2");
  FEnergyMix = static_cast<TEnergyMix>(kind);
}

TBrennstoff* TEDispatcher::MixedFuel() const {
  TLirvoObject* output = GetErzeugnis();
  if (!output) return nullptr;
  auto* fuel = dynamic_cast<TBrennstoff*>(output);
  if (!fuel) throw EQ6InternalError("TEDispatcher.MixedFuel: the output of '" + GetName() + "' is no fuel");
  return fuel;
}

// With two or more inputs UpdateFuelMix determines the kind anew, so the stored value lasts only
// where that method returns early, as with a single input or a selectable output.
void TEDispatcher::SetEnergyMix(TEnergyMix value) {
  FEnergyMix = value;
  if (value != TEnergyMix::emOther) FIsOutputSelectable = false;
  UpdateFuelMix();
}

// UpdateFuelMix reads the field directly, so a derived class that overrides this getter changes
// what the editor offers but not whether the output is derived.
bool TEDispatcher::GetIsOutputSelectable() const { return FIsOutputSelectable; }

void TEDispatcher::SetIsOutputSelectable(bool value) {
  if (CanMixFuel()) {
    FIsOutputSelectable = value;
    UpdateFuelMix();
  } else {
    FIsOutputSelectable = true;
  }
  ObjectChanged();
}

bool TEDispatcher::CanMixFuel() const { return DetermineEnergyMix() != TEnergyMix::emOther; }

TEnergyMix TEDispatcher::DetermineEnergyMix() const {
  const int count = AnzahlEingaenge();
  if (count == 0) return TEnergyMix::emOther;
  const TEnergyMix first = FuelKindOf(GetNthInputProduct(0));
  // The first input sets the kind the others have to match: gas, gas, solid ends as emOther. If
  // the first is already emOther, the rest cannot change the answer.
  if (count == 1 || first == TEnergyMix::emOther) return first;
  for (int i = 1; i < count; ++i)
    if (FuelKindOf(GetNthInputProduct(i)) != first) return TEnergyMix::emOther;
  return first;
}

void TEDispatcher::UpdateFuelMix() {
  if (FIsOutputSelectable || Loading()) return;
  // A single input needs no mixture, so its product becomes the output itself. The comparison
  // avoids setting the same product again on each update. FEnergyMix is left alone on this path,
  // which is why PrepareOutput sets it beforehand.
  if (AnzahlEingaenge() == 1) {
    TLirvoObject* product = GetNthInputProduct(0);
    if (GetErzeugnis() != product) SetErzeugnis(product);
    return;
  }
  const TBatchEdit notify;
  FEnergyMix = DetermineEnergyMix();
  if (FEnergyMix == TEnergyMix::emOther) return;
  TLirvoObject* output = GetErzeugnis();
  // When a second gas joins, the output is still the first input's product; unless that is itself
  // a gas mix, the cast fails and a new mixed fuel is made. No output at all gives the same
  // result.
  const bool sameKind = FEnergyMix == TEnergyMix::emGas ? dynamic_cast<TGasFuelMix*>(output) != nullptr
                                                        : dynamic_cast<TSolidFuelMix*>(output) != nullptr;
  const TEDispatcher* owner = sameKind ? MixedFuelMixer(output) : nullptr;
  if (!sameKind || owner != this) {
    // Another mixer's mixed fuel (this mixer was copied) must not be
    // overwritten: this mixer gets one of its own.
    const bool someoneElses = sameKind && owner != this;
    TLirvoObject* made = MakeMixedFuel(FEnergyMix);
    // No fuel could be added, so the present output stays as it was.
    if (!made) return;
    output = made;
    if (someoneElses && Q6().MakerMode) Q6().UI().ShowMessage(TrFormat("Mixer %s fixed", GetName()));
  }
  if (auto* solid = dynamic_cast<TSolidFuelMix*>(output)) {
    solid->UpdateMix();
    solid->UpdateName();
  } else if (auto* gas = dynamic_cast<TGasFuelMix*>(output)) {
    gas->UpdateMix();
    gas->UpdateName();
  }
}

TLirvoObject* TEDispatcher::MakeMixedFuel(TEnergyMix kind) {
  TLirvoCollection* products = ProjectCollection(TCollectionSlot::Products);
  if (!products) return nullptr;  // no project: nothing could own the fuel
  std::unique_ptr<TLirvoObject> fuel;
  if (kind == TEnergyMix::emGas)
    fuel = std::make_unique<TGasFuelMix>();
  else
    fuel = std::make_unique<TSolidFuelMix>();
  fuel->FinishCreation();
  TLirvoObject* made = nullptr;
  {
    // The mix is updated with notices off, but a new product is news to
    // every list of products.
    const TRestoreOnExit tell(Q6().NotifyWindows, true);
    // The collection takes ownership here; from now on `made` is only borrowed. It stands outside
    // the block so that the notice setting is restored before the fuel is linked to the mixer.
    made = &products->AddObject(std::move(fuel));
  }
  TLirvoObject& added = *made;
  SetErzeugnis(&added);
  // Ties the fuel to this mixer, which is what the owner test in UpdateFuelMix looks for. Without
  // it the next update would take the fuel for another mixer's and make one more.
  if (auto* solid = dynamic_cast<TSolidFuelMix*>(&added)) solid->SetMixer(this);
  if (auto* gas = dynamic_cast<TGasFuelMix*>(&added)) gas->SetMixer(this);
  products->SetModified(true);
  return &added;
}

TPhysEinheit& TEDispatcher::EingangEinheit() const { return UnitEnergy(); }

TProzess* TEDispatcher::SelectNewInput() { return AskSupplierForOutput(*this, TSupplierKind::Energy); }

TMixerOutputList TEDispatcher::FillOutputList() const {
  // Asks the virtual getter, not the field, so a fuel mixer shows the fixed entry whatever its
  // field says.
  if (GetIsOutputSelectable()) return OfferProducts<TEnergietraeger>(GetErzeugnis());
  return FixedOutput(ErzeugnisName());
}

void TEDispatcher::PrepareOutput() {
  // Set here as well because UpdateFuelMix returns before determining the kind when the output is
  // selectable or there is just one input.
  FEnergyMix = DetermineEnergyMix();
  UpdateFuelMix();
}

void TEDispatcher::UpdateSum() {
  // The base call has to come first, so the basis is current by the time the mixed fuel is
  // recomputed. Adding an input or setting its value arrives here through the virtual call.
  TDispatcher::UpdateSum();
  UpdateFuelMix();
}

double TEDispatcher::GetWeightFactor() const { return kEnergyWeightFactor; }

void TEDispatcher::ConvertToLHV() {
  if (!Eingaenge() || ProzentBezug()) return;
  const auto* output = dynamic_cast<const TBrennstoff*>(GetErzeugnis());
  if (!output) return;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    const TProdukt* product = AsProdukt(GetNthInputProduct(i));
    if (!product) continue;
    SetInputValue(i, GetInputValue(i) * product->LHVHHVFactor() / output->LHVHHVFactor());
  }
}

// ---- Material mixer ---------------------------------------------------------------------------------

TPDispatcher::TPDispatcher() = default;

TPhysEinheit& TPDispatcher::EingangEinheit() const { return UnitMass(); }

TProzess* TPDispatcher::SelectNewInput() { return AskSupplierForOutput(*this, TSupplierKind::Material); }

TMixerOutputList TPDispatcher::FillOutputList() const { return OfferProducts<TMaterial>(GetErzeugnis()); }

double TPDispatcher::GetWeightFactor() const { return 1; }

// ---- Vehicle mixer -----------------------------------------------------------------------------------

TVDispatcher::TVDispatcher() = default;

TPhysEinheit& TVDispatcher::EingangEinheit() const { return UnitPersonTransport(); }

TProzess* TVDispatcher::SelectNewInput() { return AskSupplier(TSupplierKind::Goods); }

void TVDispatcher::EditEingang(int No) {
  if (!GetTransportLink(No)) return;
  const TSupplierKind kind = GoodsTransport() ? TSupplierKind::Goods : TSupplierKind::Person;
  // A cancelled choice answers nullptr and leaves the supplier as it is. The kind offered follows
  // the first supplier present, not the input being edited.
  if (TProzess* supplier = AskSupplier(kind, GetNthInputProcess(No))) SetNthInputProcess(No, supplier);
}

TMixerOutputList TVDispatcher::FillOutputList() const { return FixedOutput(ErzeugnisName()); }

double TVDispatcher::GetWeightFactor() const { return 10; }

// True although no product object is linked: the name, unit and GUID below describe the transport
// service instead. For the same reason CheckOutput reports no missing product.
bool TVDispatcher::HasOutputProduct() const { return true; }

TCheckFlags TVDispatcher::CheckOutput() { return 0; }

TPhysEinheit& TVDispatcher::ErzeugnisEinheit() const {
  return GoodsTransport() ? UnitGoodsTransport() : UnitPersonTransport();
}

std::string TVDispatcher::ErzeugnisName() const {
  return GoodsTransport() ? Tr("Gütertransport-Dienstleistung") : Tr("Personentransport-Dienstleistung");
}

TGUID TVDispatcher::GetErzeugnisGUID() const {
  return GoodsTransport() ? kGoodsTransportGUID : kPassengerTransportGUID;
}

double TVDispatcher::GetBeladung() const {
  const TWalkGuard guard(*this, TMixerWalk::Beladung);
  if (guard.Reentered()) return 0;
  double s = 0;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    const TProzess* supplier = GetNthInputProcess(i);
    // Other suppliers are left out of the sum but not out of the basis. A vehicle of load factor 4
    // at weight 0.75 beside a non-vehicle at 0.25 gives 3, not 4.
    if (supplier && (IsVehicle(*supplier) || dynamic_cast<const TVDispatcher*>(supplier)))
      s += Weight(i) * supplier->GetBeladung();
  }
  return s;
}

bool TVDispatcher::GoodsTransport() const {
  const TWalkGuard guard(*this, TMixerWalk::Goods);
  if (guard.Reentered()) return true;
  for (int i = 0; i < AnzahlEingaenge(); ++i) {
    const TProzess* supplier = GetNthInputProcess(i);
    // Skips to the next input, so a gap at the front does not decide the kind: no supplier, then a
    // passenger vehicle, then a freight vehicle makes a passenger mixer. The base's
    // ErzeugnisEinheit, in contrast, looks at input 0 alone.
    if (!supplier) continue;
    if (const auto* mixer = dynamic_cast<const TVDispatcher*>(supplier)) return mixer->GoodsTransport();
    return IsKindOf(*supplier, kTagTGueterVerkehr);
  }
  return true;
}

// ---- Fuel mixer --------------------------------------------------------------------------------------

TFuelMixer::TFuelMixer() = default;

bool TFuelMixer::GetIsOutputSelectable() const { return false; }

bool TFuelMixer::HasOutputProduct() const { return true; }

TCheckFlags TFuelMixer::CheckOutput() { return 0; }

// Keeps PrepareCheck from deriving a mixed fuel in its last step; basis, NACE code and location
// are still brought up to date before it.
void TFuelMixer::PrepareOutput() {}

TProzess* TFuelMixer::SelectNewInput() { return AskSupplier(TSupplierKind::Fuel); }

std::string TFuelMixer::ErzeugnisName() const {
  if (const TLirvoObject* output = GetErzeugnis()) return output->GetName();
  return Tr("Brennstoffmischung") + " " + GetName();
}

// TDispatcher is absent because it is abstract and no object of it can be created. A new mixer
// kind has to be added here for the registry to know its tag.
void RegisterMixerClasses() {
  RegisterObjectClass<TEDispatcher>();
  RegisterObjectClass<TPDispatcher>();
  RegisterObjectClass<TVDispatcher>();
  RegisterObjectClass<TFuelMixer>();
  RegisterObjectClass<TSolidFuelMix>();
  RegisterObjectClass<TGasFuelMix>();
}

std::string TDispatcher::ExcelTemplate() const { return "process_mix_%s"; }

}  // namespace lirvo
