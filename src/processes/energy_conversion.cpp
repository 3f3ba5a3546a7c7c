/// The energy conversion and the product conversion: their input product
/// links, records, checks and the demand on their main supplier.
#include "processes/energy_conversion.h"

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/collection_reader.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/push_program.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "refdata/products.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace lirvo {

namespace {

/// The product of `link` when it exists and resolves to a product; nullptr otherwise.
TLirvoObject* LinkedProduct(TProductLink* link) { return link ? AsProdukt(link->GetLinkObject()) : nullptr; }

/// Links `product` through `link`, creating the link on first use.
void LinkProduct(std::unique_ptr<TProductLink>& link, TLirvoObject* product) {
  // A later call reuses the same link object and only changes its target.
  if (!link) link = std::make_unique<TProductLink>();
  link->SetLinkObject(product);
}

/// Whether a process yields a material or a fuel.
bool IsMaterialOrFuelProcess(const TProzess& process) {
  const TLirvoObject* output = process.GetErzeugnis();
  return IsProductOf(output, TProductClass::Material) || IsProductOf(output, TProductClass::Brennstoff);
}

}  // namespace

// ---- Energy conversion ------------------------------------------------------------------------

TEUmwandlung::TEUmwandlung() = default;

TEUmwandlung::~TEUmwandlung() = default;

std::string TEUmwandlung::GetClassCode() const { return "A6"; }

void TEUmwandlung::InitValues() {
  TUmwandlung::InitValues();
  // Without the link, GetInputProduct falls back to the base class's answer.
  FLEnergieInput.reset();
  SetLeistungBisValue(1e6);
}

TLirvoObject* TEUmwandlung::GetInputProduct() const {
  // A link that exists but resolves to no product counts as none, so the fallback covers both
  // cases.
  if (TLirvoObject* product = LinkedProduct(FLEnergieInput.get())) return product;
  return TUmwandlung::GetInputProduct();
}

void TEUmwandlung::SetInputProduct(TLirvoObject* Value) {
  // The link is set before the notice, so anything ObjectChanged runs already sees the new
  // product.
  LinkProduct(FLEnergieInput, Value);
  ObjectChanged();
}

TLirvoObject* TEUmwandlung::FirstSelectableOutput() const { return FirstEnergyCarrier(); }

bool TEUmwandlung::CanCalcInputBased() const { return true; }

double TEUmwandlung::DemandToOutputUnits(bool UseInput, double x) const {
  const double output = TUmwandlung::DemandToOutputUnits(UseInput, x);
  if (!UseInput) return output;
  // x units of main input, as the push counts them, yield x over what one
  // unit of output takes; this may bring the process up to date first.
  return const_cast<TEUmwandlung*>(this)->OutputForMainInput(output);
}

TCheckFlags TEUmwandlung::CheckInputProduct() {
  // The two tests are independent, so both flags can come back together.
  TCheckFlags flags = 0;
  TLirvoObject* product = GetInputProduct();
  if (!product) flags |= TCheckFlag::MissingProduct;
  if (!ProcessYieldsProduct(GetInputProcess(), this, product)) flags |= TCheckFlag::InputDiffersFromSupplier;
  return flags;
}

TCheckFlags TEUmwandlung::Check() {
  TCheckFlags flags = TUmwandlung::Check();
  if (!GetInputProcess()) flags |= TCheckFlag::MissingProcess;
  flags |= CheckInputProduct();
  // The same state makes RecoveredFuelWeight throw during a push; here it is only flagged.
  if (Verwertung() && !IsProductOf(GetErzeugnis(), TProductClass::Brennstoff)) flags |= TCheckFlag::FaultyOutput;
  return flags;
}

double TEUmwandlung::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TUmwandlung::NachfrageBei(aProc, Opt);
  const double umsatz = GetUmsatz(Opt);
  // The main input comes on top of the base answer, so demand counted there is kept. With a
  // throughput of 0, MainInputFor is not run at all.
  if (umsatz != 0 && SameObject(GetInputProcess(), aProc)) s += MainInputFor(umsatz);
  return s;
}

// The one place where demand is turned into main input: the push, its compiled program and the
// re-booking all apply this chain, so a change here reaches all three alike. At a net efficiency
// of 0.4 a demand of 10 gives 10 / 0.4 = 25; with recovery and a specific weight of 2 it gives 10
// × 2 / 0.4 = 50. The fuel is looked up first, so a recovery without fuel is reported before a bad
// efficiency.
TPushChain TEUmwandlung::MainInputChain() const {
  TPushChain chain;
  if (Verwertung()) chain = chain.Times(RecoveredFuelWeight());
  return chain.Over(CheckedDivisor(GetNetEtaValue()));
}

void TEUmwandlung::AddVorleistung() {
  TUmwandlung::AddVorleistung();
  TTransportLink* input = InputLink();
  // Leaving before the chain is built means that a process without an input link raises no error
  // here for its efficiency.
  if (!input) return;
  input->AddDemand(MainInputChain().Apply(RestMenge()));
}

double TEUmwandlung::RecoveredFuelWeight() const {
  // Recovered input is counted in mass: the output fuel's mass per energy.
  const TProdukt* fuel = AsProdukt(GetErzeugnis());
  if (!fuel || !fuel->IsA(TProductClass::Brennstoff))
    throw EQ6Error(TrFormat("Der Prozess '%s' verwertet seinen Input, erzeugt aber keinen Brennstoff.", GetName()));
  return fuel->GetSpecWeight();
}

bool TEUmwandlung::CompilePush(TPushProgram& program) {
  // Compares the exact kind: a derived class may book differently, so it must compile its own
  // program and gets false here.
  return PushKind() == typeid(TEUmwandlung) && CompileEnergyConversionPushes(program);
}

bool TEUmwandlung::CompileEnergyConversionPushes(TPushProgram& program) {
  // The base bookings come first, in the order AddVorleistung makes them. They have already been
  // compiled when the catch below returns false, so false does not mean that the program was left
  // untouched.
  if (!CompileConversionPushes(program)) return false;
  TTransportLink* input = InputLink();
  // Without an input link the base bookings are the whole push, so the program is complete.
  if (!input) return true;
  try {
    // The scope object has to live until CompileDemand is done, so that the demand is compiled
    // under the main input's line.
    const TPushProgram::TLineScope main(program, TPushLine::MainInput);
    input->CompileDemand(program, MainInputChain());
  } catch (const EQ6Error&) {
    return false;  // the push itself reports the efficiency or the recovery without fuel
  }
  return true;
}

// Runs the step to its end for callers that do not await. It is final, so derived classes change
// the behaviour through KeaUmbuchungStep.
void TEUmwandlung::KeaUmbuchung(double r, int Opt, int ge) { KeaUmbuchungStep(r, Opt, ge).Run(); }

TSupplyStep<void> TEUmwandlung::KeaUmbuchungStep(double r, int Opt, int ge) {
  TProzess* input = GetInputProcess();
  if (!input) co_return;
  // Every demand on a conversion is scaled by its main output's share
  // (AddNachfrage), so the supplier delivered only that share of r.
  co_await PassKeaOn(*input, MainInputChain().Apply(r * AllocationFactor()), Opt, ge);
}

// A capacity of 1000 gives 3.6. Zero and negative capacities become 1e-30, which keeps the result
// usable as a divisor; a NaN capacity stays NaN.
double TEUmwandlung::CapacityPerHour() const { return std::max(GetLeistung() * 3600 * 1e-6, 1e-30); }

// The base record comes first and the link reference after it; Load reads in the same order, so
// both must change together.
void TEUmwandlung::Store(TQ6BinaryWriter& writer) const {
  TUmwandlung::Store(writer);
  WriteLinkRef(FLEnergieInput.get(), writer);
}

void TEUmwandlung::Load(TQ6BinaryReader& reader) {
  TUmwandlung::Load(reader);
  ReadProductLink(FLEnergieInput, reader);
}

// ---- Product conversion ------------------------------------------------------------------------

TPUmwandlung::TPUmwandlung() = default;

TPUmwandlung::~TPUmwandlung() = default;

std::string TPUmwandlung::GetClassCode() const { return "A7"; }

void TPUmwandlung::InitValues() {
  TUmwandlung::InitValues();
  // Factor 1 and no energy use are the neutral state, which stays until UpdateEnergyFactor finds
  // an input product.
  FEnergyFactor = 1;
  FLRohProdukt.reset();
  FUsesEnergy = false;
}

void TPUmwandlung::Update() {
  TUmwandlung::Update();
  UpdateEnergyFactor();
}

TLirvoObject* TPUmwandlung::GetInputProduct() const {
  if (TLirvoObject* product = LinkedProduct(FLRohProdukt.get())) return product;
  return TUmwandlung::GetInputProduct();
}

void TPUmwandlung::SetInputProduct(TLirvoObject* Value) {
  LinkProduct(FLRohProdukt, Value);
  ObjectChanged();
}

TLirvoObject* TPUmwandlung::FirstSelectableOutput() const { return FirstMaterialProduct(); }

TPhysEinheit& TPUmwandlung::ErzeugnisEinheit() const { return UnitMass(); }

TPhysEinheit& TPUmwandlung::LeistungEinheit() const { return UnitMassPower(); }

TPhysEinheit& TPUmwandlung::ScalingUnit() const { return UnitMassPower(); }

// While loading, or without an input product, the former values stay. Otherwise a specific weight
// of 0.05 gives a factor of 20. A weight of 0 gives infinity, which is stored as it is:
// InputFactor refuses it when calculating and Check flags it.
void TPUmwandlung::UpdateEnergyFactor() {
  if (Loading()) return;
  const TProdukt* input = AsProdukt(GetInputProduct());
  if (!input) return;
  FUsesEnergy = input->IsA(TProductClass::MateriellerET);
  FEnergyFactor = FUsesEnergy ? 1 / input->GetSpecWeight() : 1;
}

// Must agree with KeaUmbuchungStep, which throws when an input process exists but no energy is
// used.
bool TPUmwandlung::RebooksKea() const { return FUsesEnergy; }

// The 1000 turns tonnes into kilograms: 2 t/h over 5000 hours are 10,000,000 kg.
double TPUmwandlung::JahresMenge(double ActBenutzung) const { return GetLeistung() * ActBenutzung * 1000; }

double TPUmwandlung::InputFactor() const {
  // A stored factor matters only while energy is used, so the finite test is skipped otherwise.
  if (!FUsesEnergy) return 1;
  if (std::isfinite(FEnergyFactor)) return FEnergyFactor;
  throw EQ6Error(TrFormat(
      "Das Eingangsprodukt von '%s' hat kein gültiges spezifisches Gewicht; damit kann nicht gerechnet werden.",
      GetName()));
}

double TPUmwandlung::NachfrageBei(const TProzess* aProc, int Opt) {
  double s = TUmwandlung::NachfrageBei(aProc, Opt);
  const double umsatz = GetUmsatz(Opt);
  // Adds to the base answer, and only for an option with throughput.
  if (umsatz != 0 && SameObject(GetInputProcess(), aProc)) s += MainInputFor(umsatz);
  return s;
}

// With a factor of 20 and an efficiency of 0.5, a demand of 10 becomes 10 × 20 / 0.5 = 400;
// without energy use it is 10 / 0.5 = 20. The push and its compiled program both take their
// factors from here.
TPushChain TPUmwandlung::MainInputChain() const { return TPushChain().Times(InputFactor()).Over(EtaDivisor()); }

double TPUmwandlung::SupplierUnitsPerOwnInputUnit() const { return InputFactor(); }

void TPUmwandlung::AddVorleistung() {
  TUmwandlung::AddVorleistung();
  TTransportLink* input = InputLink();
  // Returns before the chain is built, so neither a bad efficiency nor a bad energy factor raises
  // an error here without an input link.
  if (!input) return;
  input->AddDemand(MainInputChain().Apply(RestMenge()));
}

bool TPUmwandlung::CompilePush(TPushProgram& program) {
  // Only the exact kind may use this program; a derived kind has to override CompilePush and can
  // call CompileProductConversionPushes itself.
  return PushKind() == typeid(TPUmwandlung) && CompileProductConversionPushes(program);
}

bool TPUmwandlung::CompileProductConversionPushes(TPushProgram& program) {
  if (!CompileConversionPushes(program)) return false;
  TTransportLink* input = InputLink();
  if (!input) return true;
  // Building the chain can throw for the efficiency or the factor; the exception becomes false
  // here, so compiling does not stop the caller.
  try {
    const TPushProgram::TLineScope main(program, TPushLine::MainInput);
    input->CompileDemand(program, MainInputChain());
  } catch (const EQ6Error&) {
    return false;  // the push itself reports the efficiency or the energy factor
  }
  return true;
}

void TPUmwandlung::KeaUmbuchung(double r, int Opt, int ge) { KeaUmbuchungStep(r, Opt, ge).Run(); }

TSupplyStep<void> TPUmwandlung::KeaUmbuchungStep(double r, int Opt, int ge) {
  TProzess* input = GetInputProcess();
  // The missing supplier is tested before the energy use, so a process without one ends quietly
  // instead of raising the internal error.
  if (!input) co_return;
  // The balance re-books only for product conversions that use energy.
  if (!FUsesEnergy) throw EQ6InternalError("TPUmwandlung.KeaUmbuchung");
  co_await PassKeaOn(*input, MainInputChain().Apply(r), Opt, ge);
}

// Derived classes returning false let Check stop early when there is no input process.
bool TPUmwandlung::NeedsInputProcess() const { return true; }

TCheckFlags TPUmwandlung::Check() {
  TCheckFlags flags = TUmwandlung::Check();
  TProzess* input = GetInputProcess();
  if (input && !IsMaterialOrFuelProcess(*input)) flags |= TCheckFlag::InputDiffersFromSupplier;
  if (!input && !NeedsInputProcess()) return flags;
  // Refreshes the factor first, so that the finite test judges the present raw product and not an
  // earlier one.
  UpdateEnergyFactor();
  if (FUsesEnergy && !std::isfinite(FEnergyFactor)) flags |= TCheckFlag::WrongEfficiency;
  if (GetInputProduct()) return flags;
  if (!input) return flags | TCheckFlag::InputDiffersFromSupplier;
  if (TLirvoObject* output = input->GetErzeugnis()) {
    SetInputProduct(output);
    return flags | TCheckFlag::InputDiffersFromSupplier | TCheckFlag::Repaired;
  }
  return flags | TCheckFlag::InputDiffersFromSupplier;
}

// Neither the energy factor nor the energy flag is written; both are derived from the raw product
// by UpdateEnergyFactor, which does nothing while loading is still under way.
void TPUmwandlung::Store(TQ6BinaryWriter& writer) const {
  TUmwandlung::Store(writer);
  WriteLinkRef(FLRohProdukt.get(), writer);
}

void TPUmwandlung::Load(TQ6BinaryReader& reader) {
  TUmwandlung::Load(reader);
  ReadProductLink(FLRohProdukt, reader);
}

}  // namespace lirvo
