/// The conversion in a balance: the allocated demand, the push into the
/// auxiliary energies and products, what it asks of a supplier, its input
/// price and cost record, credits from negative auxiliary energies, lower
/// heating values, the contribution analysis and its check.
#include "processes/conversion.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/links.h"
#include "core/push_program.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "refdata/products.h"

#include <cmath>
#include <string>
#include <vector>

namespace lirvo {

namespace {

double SpecWeightOf(const TLirvoObject* product) {
  const TProdukt* p = AsProdukt(product);
  return p ? p->GetSpecWeight() : 0;
}

double LhvHhvFactorOf(const TLirvoObject* product) {
  const TProdukt* p = AsProdukt(product);
  return p ? p->LHVHHVFactor() : 1.0;
}

}  // namespace

// ---- Cost -------------------------------------------------------------------------------------

double TUmwandlung::GetInputCost() const { return InputCostStep().Run(); }

TSupplyStep<double> TUmwandlung::InputCostStep() const {
  // A cycle of suppliers that asks this process again gets the stored price.
  if (!UseInputCost() || FInputCostLookup) co_return FFuelCost;
  const TRestoreOnExit lookup(FInputCostLookup, true);
  co_return co_await DeliveredPriceStep(GetInputProduct(), GetInputProcess());
}

void TUmwandlung::SetInputCost(double r) {
  FFuelCost = r;
  ObjectChanged();
}

TSupplyStep<std::unique_ptr<TCost>> TUmwandlung::CostDataStep(double ActBenutzung, double ActScaling) {
  std::unique_ptr<TCost> r = co_await TRealProzess::CostDataStep(ActBenutzung, ActScaling);
  // Input needed per year, counted as the push sends it.
  const double input = MainInputFor(r->YearlyTurnover());
  const double price = co_await InputCostStep();
  r->SetYearlyFuel(price * input);
  r->AddTransportCost(co_await MainInputTransportCostStep(r->YearlyTurnover()));
  co_return r;
}

TPushChain TUmwandlung::MainInputChain() const { return TPushChain().Over(CheckedDivisor(GetNetEtaValue())); }

// ---- Demand -----------------------------------------------------------------------------------

void TUmwandlung::AddNachfrage(double Zusaetzlich) { TProzess::AddNachfrage(Zusaetzlich * FAllocationFactor); }

void TUmwandlung::AddWholeNachfrage(double Zusaetzlich) { TProzess::AddNachfrage(Zusaetzlich); }

TReceiveRule TUmwandlung::ReceiveRule() const { return TReceiveRule::Times(FAllocationFactor); }

void TUmwandlung::AddVorleistung() {
  TRealProzess::AddVorleistung();
  const double rest = RestMenge();
  for (const auto& link : AuxEnergySlots())
    if (link) link->AddDemand(rest);
  for (const auto& link : AuxProducts().Slots())
    if (link) link->AddDemand(rest);
}

void TUmwandlung::PrefetchPushData() const {
  TRealProzess::PrefetchPushData();
  for (const void* line : {static_cast<const void*>(&FAllocation), static_cast<const void*>(&FLAuxEnergy),
                           static_cast<const void*>(&FAllocationFactor)})
    __builtin_prefetch(line);
}

bool TUmwandlung::CompileConversionPushes(TPushProgram& program) {
  if (!CompileRealProcessPushes(program)) return false;
  const TPushChain rest;
  for (const auto& link : AuxEnergySlots())
    if (link && !link->Idle()) link->CompileDemand(program, rest);
  for (const auto& link : AuxProducts().Slots())
    if (link && !link->Idle()) link->CompileDemand(program, rest);
  return true;
}

void TUmwandlung::IterVorleistung() {
  for (const auto& link : AuxEnergySlots())
    if (link && !link->Idle()) link->Iterate();
  TRealProzess::IterVorleistung();
}

TSupplyStep<void> TUmwandlung::PassKeaOn(TProzess& input, double r, int Opt, int ge) {
  // Passing twice is harmless (nothing is booked on the way); by the third
  // time a transport on the loop would have stopped it already.
  const TRestoreOnExit passing(FKeaPasses, FKeaPasses + 1);
  if (FKeaPasses > 2)
    throw EQ6Error(TrFormat(
        "Die Umbuchung des kumulierten Energieaufwands läuft im Kreis über die Umwandlung '%s'.", GetName()));
  co_await input.KeaUmbuchungStep(r, Opt, ge);
}

double TUmwandlung::NachfrageBei(const TProzess* aProc, int Opt) {
  const double umsatz = GetUmsatz(Opt);
  if (umsatz == 0) return 0;
  NetEtaDivisor();  // the main input's share is divided by it
  double s = TRealProzess::NachfrageBei(aProc, Opt);
  if (!aProc) return s;
  for (int i = 1; i <= nAuxEnergy; ++i) {
    TTransportLink* link = AuxEnergyLink(i);
    const double c = link ? link->Value() : 0;
    if (c == 0) continue;
    TProzess* supplier = AsProzess(link->GetLinkObject());
    if (SameObject(supplier, aProc)) s += c * umsatz;
    // The transport is only booked while transports count.
    if (Q6().IncludeTransport && SameObject(link->GetTransportSystem(), aProc))
      s += c * umsatz * link->TransLength() * 0.001 * (supplier ? SpecWeightOf(supplier->GetErzeugnis()) : 0);
  }
  return s;
}

// ---- Data conversions ---------------------------------------------------------------------

int TUmwandlung::UpdateCreditLinks() {
  // A conversion's co-products are booked under its allocation rule.
  int n = TRealProzess::UpdateCreditLinks() + MoveAuxProductsToCredits();
  int j = 1;
  while (j <= nAuxEnergy) {
    if (!MoveLineToCredit(AuxEnergyLink(j))) {
      ++j;
      continue;
    }
    DeleteAE(j);  // the later slots move up: the same index is examined again
    ++n;
  }
  return n;
}

bool TUmwandlung::HasCredit() const {
  if (TRealProzess::HasCredit()) return true;
  for (int i = 1; i <= nAuxEnergy; ++i)
    if (GetAEVerbrauch(i) < 0) return true;
  return false;
}

void TUmwandlung::ConvertToLHV() {
  if (!HasOutputProduct()) return;
  TRealProzess::ConvertToLHV();
  const double own = LhvHhvFactorOf(GetErzeugnis());
  if (const TLirvoObject* input = GetInputProduct()) {
    FEta = FEta * own / LhvHhvFactorOf(input);
    ObjectChanged();
  }
  for (int i = 1; i <= nAuxEnergy; ++i)
    if (const TProzess* supplier = GetAESource(i))
      SetAEVerbrauch(i, GetAEVerbrauch(i) * LhvHhvFactorOf(supplier->GetErzeugnis()) / own);
}

// ---- Contribution analysis ---------------------------------------------------------------

void TUmwandlung::CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) {
  if (FirstOption < 1 || FirstOption > 18)
    throw ERangeError("TUmwandlung.CreateAnalysisOptions: first option " + std::to_string(FirstOption) +
                      " out of range 1..18");
  // An efficiency the push refuses is refused here too.
  GetNetEta();
  CheckedDivisor(GetNetEtaValue());
  TRealProzess::CreateAnalysisOptions(aScen, FirstOption, Level, Menge);
}

// ---- Check ----------------------------------------------------------------------------------

TCheckFlags TUmwandlung::Check() {
  TCheckFlags flags = TRealProzess::Check();
  for (const auto& line : FLAuxEnergy)
    if (IsOwnLine(line.get())) {
      flags |= TCheckFlag::PointsToItself;
      break;
    }
  const double net = GetNetEta();
  if (net == 0 || !std::isfinite(net)) flags |= TCheckFlag::WrongEfficiency;
  CheckAllocation();
  if (AllocationLacksProducts()) flags |= TCheckFlag::WrongAllocationRule;
  return flags;
}

}  // namespace lirvo
