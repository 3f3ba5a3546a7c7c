/// The real process in a balance: yearly output, emission factors, the demand
/// it passes upstream and what it asks of a supplier, the bookings of direct
/// emissions, land use, costs and employment, external costs, the cost
/// record, and the data conversions and contribution analysis.
#include "processes/real_process.h"

#include "core/class_cast.h"
#include "core/context.h"
#include "core/demand_errors.h"
#include "core/errors.h"
#include "core/value_checks.h"
#include "core/links.h"
#include "core/number_format.h"
#include "core/push_program.h"
#include "core/restore_on_exit.h"
#include "core/translate.h"
#include "core/ui_services.h"
#include "core/unit_table.h"
#include "processes/booking_scope.h"
#include "processes/emission_results.h"
#include "refdata/balance_products.h"
#include "refdata/factor_sets.h"
#include "refdata/products.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace lirvo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// The product of a line or output; nullptr for none or another object. Asked
/// for every line of every process a cost walk passes: one look per class.
const TProdukt* AsProdukt(const TLirvoObject* object) {
  return lirvo::AsProdukt(static_cast<const TLirvoRootObject*>(object));
}


double SpecWeightOf(const TLirvoObject* product) {
  const TProdukt* p = AsProdukt(product);
  return p ? p->GetSpecWeight() : 0;
}

double LhvHhvFactorOf(const TLirvoObject* product) {
  const TProdukt* p = AsProdukt(product);
  return p ? p->LHVHHVFactor() : 1.0;
}

}  // namespace

/// What a transport link books on its transport process per unit of demand
/// passed to it, as its own push books it (so every reader counts the
/// freight the balance books): 0 without transport process or while
/// transports are switched off.
double TransportPerUnit(TTransportLink& link) {
  if (!link.GetTransportSystem()) return 0;
  // Asked for every line a push or a reader passes: one program per thread
  // keeps its memory.
  thread_local TPushProgram bookings;
  bookings.Clear();
  link.CompileDemand(bookings, TPushChain());
  double t = 0;
  for (std::size_t i = 0; i < bookings.Size(); ++i)
    if (bookings.Line(i) == TPushLine::Transport) t += bookings.Chain(i).Apply(1.0);
  return t;
}

TSupplyStep<double> DeliveredPriceStep(const TLirvoObject* product, TProzess* supplier, TUnpricedLine unpriced) {
  const TProdukt* priced = AsProdukt(product);
  if (!priced && unpriced == TUnpricedLine::PriceAlone) co_return kNaN;
  const double price = priced ? priced->VarKosten() : 0;
  if (!supplier) co_return price;
  if (price == 0) {
    // Not a conditional expression around the co_await: GCC 12 runs the
    // await of either arm, and a line priced alone would walk the whole
    // supply chain of its supplier for nothing.
    if (unpriced == TUnpricedLine::PriceAlone) co_return 0.0;
    co_return co_await supplier->ErzeugnisKostenStep();
  }
  co_return price + co_await supplier->CarriedFreightCostStep();
}

namespace {

/// TransportPerUnit while transports are switched on, else 0.
double BookedTransportPerUnit(TTransportLink& link) { return Q6().IncludeTransport ? TransportPerUnit(link) : 0; }

/// The employment factor of a sector (persons per million money units) in
/// the selected economic factor set; a sector not set counts as the default.
double EmploymentFactor(const TNaceCode& sector) {
  return ProjectActEmploymentFactor(sector.IsInvalid() ? 0 : sector.Division);
}

}  // namespace

// ---- Output and plant size -------------------------------------------------------------

double TRealProzess::JahresMenge(double ActBenutzung) const { return GetLeistung() * ActBenutzung * 0.0036; }

double TRealProzess::MengeProJahr() const {
  const double menge = JahresMenge(FBenutzung);
  if (menge != 0) return menge;
  Q6().UI().ShowMessage(TrFormat("Fehler bei Leistungsangaben\r\nProzess: %s", GetName()), TMsgKind::Error);
  return 1;
}

double TRealProzess::MengeLebensdauer() const { return MengeProJahr() * FLebensdauer; }

// ---- Emission factors ---------------------------------------------------------------------

double TRealProzess::GetEF(TEI_All ei) const {
  if (IsFixIndex(ei)) return FEFFix[static_cast<std::size_t>(ei - kEIFixFirst)];
  if (IsAirIndex(ei)) return 0;  // fly ash and other dust have no factor of their own
  if (IsGhgIndex(ei)) return FEFGHG[static_cast<std::size_t>(ei - kEIGhgFirst)];
  if (IsResidueIndex(ei)) {
    const TResidualLink* line = ResidueLine(ei).get();
    return line ? line->Value() : 0;
  }
  if (IsSewageIndex(ei)) return FEFSew[static_cast<std::size_t>(ei - kEISewFirst)];
  double ef = TProzess::GetEF(ei);
  if (!IsEquivalentIndex(ei) || !FAir) return ef;
  for (int i = 0; i < FAir->Count(); ++i) {
    TValuedLink& link = *FAir->GetValuedLink(i);
    const auto* emission = dynamic_cast<const TAirEmission*>(link.GetLinkObject());
    if (!emission) continue;
    const double weight = ei == eiTOPP ? emission->OPP() : ei == eiSO2Equ ? emission->Acd() : emission->Equ();
    ef += weight * link.Value();
  }
  return ef;
}

namespace {

/// The sum of the values of the links of `list` whose target is `product`;
/// NaN when none names it.
double SumOfLinksTo(TValuedLinkList* list, const TLirvoObject* product) {
  if (!list || !product) return kNaN;
  double sum = 0;
  bool found = false;
  for (int i = 0; i < list->Count(); ++i) {
    TValuedLink& link = *list->GetValuedLink(i);
    if (!SameObject(link.GetLinkObject(), product)) continue;
    sum += link.Value();
    found = true;
  }
  return found ? sum : kNaN;
}

}  // namespace

double TRealProzess::GetEFAir(const TLirvoObject* aEmi) const { return SumOfLinksTo(FAir.get(), aEmi); }

double TRealProzess::GetEFSew(const TLirvoObject* aSew) const { return SumOfLinksTo(FSewages.get(), aSew); }

double TRealProzess::GetEFRes(const TLirvoObject* aRes) const {
  if (!FResiduals || !aRes) return kNaN;
  double sum = 0;
  bool found = false;
  for (int i = 0; i < FResiduals->Count(); ++i) {
    TResidualLink& link = *FResiduals->GetResidualLink(i);
    if (!SameObject(link.Residual(), aRes)) continue;
    sum += link.Value();
    found = true;
  }
  return found ? sum : kNaN;
}

// ---- Cost ------------------------------------------------------------------------------------

TSupplyStep<std::unique_ptr<TCost>> TRealProzess::CostDataStep(double ActBenutzung, double ActScaling) {
  std::unique_ptr<TCost> r = EmptyCostRecord(ActScaling);
  r->SetProjectTime(FLebensdauer);
  const double turnover = ActScaling * JahresMenge(ActBenutzung) / ScalingValue();
  r->SetYearlyTurnover(turnover);
  FillInvest(*r);
  r->ProcessFixed = FFixKosten;
  r->ProcessVar = FVarKosten;
  r->SetYearlyFuel(0);

  const bool transports = Q6().IncludeTransport;
  const double auxTurnover = turnover / AuxProductBasis();
  // Only the slots that may hold a line: the rest are empty.
  for (const std::unique_ptr<TTransportLink>& slot : FLAuxProduct.Slots()) {
    TTransportLink* link = slot.get();
    if (!link) continue;
    // The line pays what its supplier delivers at: the product's price and
    // the freight the supplier carries it with.
    if (ILinkedProcess* supplier = link->Supplier()) {
      const double price = co_await DeliveredPriceStep(supplier->GetErzeugnis(),
                                                       LinkedProzess(supplier), TUnpricedLine::PriceAlone);
      r->AddAuxCost(link->Value() * auxTurnover * price);
    }
    if (TProzess* transport = AsProzess(link->GetTransportSystem()); transport && transports) {
      const double cost = co_await transport->ErzeugnisKostenStep();
      r->AddTransportCost(auxTurnover * TransportPerUnit(*link) * cost);
    }
  }
  // Slots past the kept ones hold no line and cost nothing.
  const int energies = std::min(nAux, AESlots());
  for (int i = 1; i <= energies; ++i) {
    TProzess* supplier = GetAESource(i);
    const double consumption = GetAEVerbrauch(i);
    if (supplier) {
      const double price = co_await DeliveredPriceStep(supplier->GetErzeugnis(), supplier, TUnpricedLine::PriceAlone);
      r->AddAuxCost(consumption * turnover * price);
    }
    if (TProzess* transport = GetAETransportSystem(i); transport && transports) {
      const double weight = supplier ? SpecWeightOf(supplier->GetErzeugnis()) : 0;
      const double cost = co_await transport->ErzeugnisKostenStep();
      r->AddTransportCost(consumption * turnover * GetAELength(i) * weight * cost * 0.001);
    }
  }
  // The record allocates nothing: a co-product with a credited process is
  // credited under every rule, not only where the push credits it.
  for (int i = 0; i < FCredits.Count(); ++i)
    if (TProzess* credited = GetCreditProcess(i)) {
      const double cost = co_await credited->ErzeugnisKostenStep();
      r->AddCredit(GetCreditValue(i) * turnover * cost);
    }
  co_return r;
}

void TRealProzess::FillInvest(TCost& r) const {
  r.ProcessInvest = GetInvestSum();
  r.FilterInvest = InvestCarriedPerSize(r.InterestRate());
}

double TRealProzess::InvestCarriedPerSize(double /*interestRate*/) const { return 0; }

double TRealProzess::PlantInvest(double Size) const {
  const std::unique_ptr<TCost> r = EmptyCostRecord(Size == 0 ? ScalingValue() : Size);
  FillInvest(*r);
  return r->SumInvest();
}

double TRealProzess::InvestFor(double amount) const {
  // The amount multiplies the investment before the lifetime's output
  // divides it, as the options have always booked it: a plant's figures
  // keep their last bit; a vehicle's are then put per person or tonne km.
  return PerOutputUnit(PlantInvest(0) * amount / MengeLebensdauer());
}

double TRealProzess::GetErzeugnisKosten() { return ErzeugnisKostenStep().Run(); }

TSupplyStep<double> TRealProzess::ErzeugnisKostenStep() {
  const TProdukt* product = AsProdukt(GetErzeugnis());
  const double price = product ? product->VarKosten() : 0;
  if (price != 0) return SupplyValue(price);
  return PlantCostStep(TKindOfCost::c_Sum);  // handed on, not awaited: one step less per process of a chain
}

double TRealProzess::GetProcessCostNoInput() {
  const auto step = [this]() -> TSupplyStep<double> {
    const double annuity = co_await PlantCostStep(TKindOfCost::c_Annuity);
    const double fixed = co_await PlantCostStep(TKindOfCost::c_Fixed);
    const double variable = co_await PlantCostStep(TKindOfCost::c_Var);
    co_return annuity + fixed + variable;
  };
  return step().Run();
}

TSupplyStep<double> TRealProzess::PlantCostStep(TKindOfCost kind) {
  // Costs of suppliers, transports and credited processes may lead back to
  // this process; such a circle has no defined cost.
  const TRestoreOnExit inProgress(FCostInProgress, true);
  if (inProgress.Saved()) co_return kNaN;
  const std::unique_ptr<TCost> r = co_await CostDataStep(FBenutzung, GetLeistung());
  co_return r->GetSpec(kind);
}

std::unique_ptr<TCost> TRealProzess::BookableCostData(double Size, double Hours) {
  if (Size == 0) Size = ScalingValue();
  if (Hours == 0) Hours = FBenutzung;
  std::unique_ptr<TCost> r = GetCostData(Hours, Size);
  const double turnover = r->YearlyTurnover();
  if (!(turnover != 0 && std::isfinite(turnover)) || !(FLebensdauer > 0 && std::isfinite(FLebensdauer))) {
    Q6().UI().ShowMessage(
        TrFormat("Die Kosten von '%s' werden nicht gebucht: Jahresproduktion oder Lebensdauer ist 0.", GetName()),
        TMsgKind::Warning);
    return nullptr;
  }
  return r;
}

void TRealProzess::AddKosten(int OptNo, int No, double Size, double Hours) {
  if (No == 0) return;
  const std::unique_ptr<TCost> r = BookableCostData(Size, Hours);
  if (!r) return;
  for (TKindOfCost kind : {TKindOfCost::c_Annuity, TKindOfCost::c_Fixed, TKindOfCost::c_Var, TKindOfCost::c_Fuel})
    AddCost(OptNo, kind, r->GetYearly(kind) * No);
  AddCost(OptNo, TKindOfCost::c_Invest, No * r->SumInvest());
}

void TRealProzess::AddLineKosten(int OptNo, int No, double Size, double Carried) {
  if (No == 0) return;
  const std::unique_ptr<TCost> r = BookableCostData(Size, 0);
  if (!r) return;
  for (TKindOfCost kind : {TKindOfCost::c_Annuity, TKindOfCost::c_Fixed}) AddCost(OptNo, kind, r->GetYearly(kind) * No);
  // The variable cost follows the energy the lines carry, not their rating;
  // that energy's own cost (the record's input cost) is the suppliers'.
  AddCost(OptNo, TKindOfCost::c_Var, r->GetSpec(TKindOfCost::c_Var) * Carried);
  AddCost(OptNo, TKindOfCost::c_Invest, No * r->SumInvest());
}

double TRealProzess::ExterneKosten(double Menge) {
  const bool excludeTreated = Q6().ExcludeTreatedResiduals;
  long double s = static_cast<long double>(GetEF(eiCO2Equ)) * ProjectActExt(12);
  for (int ei = kEIFixFirst; ei <= kEIFixLast; ++ei) s += GetEF(static_cast<TEI_All>(ei)) * ProjectActExt(ei);
  for (int ei = kEIResFirst; ei <= kEIResLast; ++ei) {
    if (excludeTreated && GetIsHandled(static_cast<TEI_All>(ei))) continue;
    s += GetEF(static_cast<TEI_All>(ei)) * ProjectActExt(ei);
  }
  for (int ei = kEISewFirst; ei <= kEISewLast; ++ei) s += GetEF(static_cast<TEI_All>(ei)) * ProjectActExt(ei);
  for (int i = 0; i < CountResidual(); ++i) {
    TResidualLink& link = *FResiduals->GetResidualLink(i);
    if (excludeTreated && link.GetLinkObject()) continue;
    if (const TProdukt* residue = AsProdukt(link.Residual())) s += residue->ExtKosten() * link.Value();
  }
  for (TValuedLinkList* list : {FAir.get(), FSewages.get()}) {
    if (!list) continue;
    for (int i = 0; i < list->Count(); ++i) {
      TValuedLink& link = *list->GetValuedLink(i);
      if (const TProdukt* product = AsProdukt(link.GetLinkObject())) s += product->ExtKosten() * link.Value();
    }
  }
  return static_cast<double>(s * Menge);
}

// ---- Employment -----------------------------------------------------------------------------

double TRealProzess::GetEmployees(int kind) const {
  switch (kind) {
    case 1:
      return FDirectEmployees;
    case 2: {
      if (!(FLebensdauer > 0)) return kNaN;  // no lifetime to spread the investment over
      double sum = 0;
      for (const TInvest& item : FInvestition) sum += item.Invest * EmploymentFactor(item.Sector) * 1e-6;
      return sum * ScalingValue() / FLebensdauer;
    }
    case 3:
      return ScalingValue() * FFixKosten * EmploymentFactor(FFixCostSector) * 1e-6;
    case 4:
      return MengeProJahr() * FVarKosten * EmploymentFactor(FVarCostSector) * 1e-6;
    case 5:
      return GetEmployees(2) + GetEmployees(1) + GetEmployees(3) + GetEmployees(4);
    default:
      throw ERangeError("TRealProzess.GetEmployees");
  }
}

void TRealProzess::SetEmployees(int kind, double value) {
  CheckQuantity(value, "Employees", *this);
  if (kind != 1) throw EQ6Error("TRealProzess.SetEmployees");
  FDirectEmployees = value;
  ObjectChanged();
}

void TRealProzess::AddEmployment(int Opt, double r) {
  if (r == 0) return;
  // A plant without yearly output counts per unit output of 1 (and is reported).
  AddEmploymentDirect(Opt, r * GetEmployees(1) / MengeProJahr());
}

void TRealProzess::AddDirectEmployment(int Opt, int Count) {
  if (!(FLebensdauer > 0 && std::isfinite(FLebensdauer))) {
    Q6().UI().ShowMessage(
        TrFormat("Die Beschäftigung von '%s' wird nicht gebucht: die Lebensdauer ist 0.", GetName()),
        TMsgKind::Warning);
    return;
  }
  AddEmploymentDirect(Opt, GetEmployees(1) * Count / FLebensdauer);
}

// ---- Demand ---------------------------------------------------------------------------------

namespace {

// The errors of a line that would book no finite number, by kind of line:
// the process, the demand passed and the line's amount.
constexpr const char* kMaterialLineError =
    N_("Prozess '%s' gibt %g über seine Baumaterialzeile mit der Menge %g weiter, die keine endliche Zahl ist");
constexpr const char* kResidueLineError =
    N_("Prozess '%s' gibt %g über seine Reststoffzeile mit der Menge %g weiter, die keine endliche Zahl ist");
constexpr const char* kCreditLineError =
    N_("Prozess '%s' gibt %g über seine Gutschriftzeile mit der Menge %g weiter, die keine endliche Zahl ist");

/// Passes demand `d` to a line of `process`, after making sure that what the
/// line will book is a finite number (else `error`, see above); nothing for a
/// line that reaches no process. `transportLink` is the line itself when it
/// may be carried by a transport process (the callers know the kind of their
/// lines, which spares the push a cast per line and step), else nullptr.
void PushLine(const TRealProzess& process, TIOLink& link, TTransportLink* transportLink, double d,
              const char* error) {
  const bool supplies = link.Supplier() != nullptr;
  const bool transports =
      transportLink && Q6().IncludeTransport && transportLink->GetTransportSystem() != nullptr;
  if (!supplies && !transports) return;
  const double amount = d * link.Value();
  const double carried = transports ? d * TransportPerUnit(*transportLink) : 0;
  if (!std::isfinite(amount) || !std::isfinite(carried))
    throw NonFiniteDemandError(error, process.GetName(), {d, link.Value()});
  link.AddDemand(d);
}

void PushLine(const TRealProzess& process, TTransportLink& link, double d, const char* error) {
  PushLine(process, link, &link, d, error);
}

void PushLine(const TRealProzess& process, TCreditLink& link, double d, const char* error) {
  PushLine(process, link, nullptr, d, error);
}

}  // namespace

bool TRealProzess::BooksMaterials() const { return CountMaterial() > 0 && Q6().IncludeMaterialInputs; }

void TRealProzess::AddVorleistung() {
  TProzess::AddVorleistung();
  const double rest = RestMenge();
  if (BooksMaterials()) {
    const double m = ScalingValue() * rest / MengeLebensdauer();
    if (!std::isfinite(m))
      throw NonFiniteDemandError(
          "Prozess '%s' hat einen Bedarf an Baumaterial von %g je Einheit (Leistung, Stunden oder Lebensdauer)",
          GetName(), {m});
    for (int i = 0; i < FMaterial->Count(); ++i) PushLine(*this, *FMaterial->GetTransportLink(i), m, kMaterialLineError);
  }
  ForEachResidueLine([&](TResidualLink& link) { PushLine(*this, link, rest, kResidueLineError); });
  for (int i = 0; i < CountResidual(); ++i) PushLine(*this, *FResiduals->GetResidualLink(i), rest, kResidueLineError);
  if (BooksCredits())
    for (int i = 0; i < FCredits.Count(); ++i) PushLine(*this, *FCredits.GetCreditLink(i), -rest, kCreditLineError);
}

namespace {

/// PushLine as a program: the same checks and bookings of `link`. A check
/// that a booking of the line makes already (the supplier's amount is booked
/// by the same chain) is left out: the program stays shorter, and a process
/// whose every push books can be stepped without a separate pass of checks.
void CompileLine(TPushProgram& program, TIOLink& link, TTransportLink* transportLink, const TPushChain& d) {
  if (transportLink && transportLink->Idle()) return;
  const bool supplies = link.Supplier() != nullptr;
  const bool transports =
      transportLink && Q6().IncludeTransport && transportLink->GetTransportSystem() != nullptr;
  if (!supplies && !transports) return;
  const std::size_t from = program.Size();
  link.CompileDemand(program, d);
  const TPushChain amount = d.Times(link.Value());
  if (!program.Covers(amount, from)) program.Check(amount);
  if (transports) {
    const TPushChain carried = d.Times(TransportPerUnit(*transportLink));
    if (!program.Covers(carried, from)) program.Check(carried);
  }
}

}  // namespace

void TRealProzess::PrefetchPushData() const {
  // The lines of the object that the program reads lie far apart: one
  // request each, all sent before the first is needed.
  for (const void* line : {static_cast<const void*>(&FResiduals), static_cast<const void*>(&FLEingang),
                           static_cast<const void*>(&FLResidual), static_cast<const void*>(&FCredits)})
    __builtin_prefetch(line);
}

bool TRealProzess::CompileRealProcessPushes(TPushProgram& program) {
  const TPushChain rest;
  if (BooksMaterials()) {
    const TPushChain m = rest.Times(ScalingValue()).Over(MengeLebensdauer());
    const std::size_t from = program.Size();
    for (int i = 0; i < FMaterial->Count(); ++i) {
      TTransportLink& link = *FMaterial->GetTransportLink(i);
      CompileLine(program, link, &link, m);
    }
    // Every push of a material line goes through m.
    if (!program.Covers(m, from)) program.Check(m);
  }
  ForEachResidueLine([&](TResidualLink& link) {
    if (!link.Idle()) CompileLine(program, link, &link, rest);
  });
  for (int i = 0; i < CountResidual(); ++i) {
    TResidualLink& link = *FResiduals->GetResidualLink(i);
    CompileLine(program, link, &link, rest);
  }
  if (BooksCredits()) {
    const TPushProgram::TLineScope credits(program, TPushLine::Credit);
    for (int i = 0; i < FCredits.Count(); ++i) CompileLine(program, *FCredits.GetCreditLink(i), nullptr, rest.Times(-1));
  }
  return true;
}

void TRealProzess::IterVorleistung() {
  for (const auto& link : FLAuxProduct.Slots())
    if (link && !link->Idle()) link->Iterate();
  if (BooksMaterials())
    for (int i = 0; i < FMaterial->Count(); ++i) FMaterial->GetTransportLink(i)->Iterate();
  for (int i = 0; i < FCredits.Count(); ++i) FCredits.GetCreditLink(i)->Iterate();
  ForEachResidueLine([](TResidualLink& link) {
    if (!link.Idle()) link.Iterate();
  });
  if (FLEingang) FLEingang->Iterate();
  TProzess::IterVorleistung();
}

double TRealProzess::NachfrageBei(const TProzess* aProc, int Opt) {
  if (!aProc) return 0;
  double s = 0;
  const auto addLine = [&](TTransportLink& link, double d) {
    if (SameObject(link.GetLinkObject(), aProc)) s += d * link.Value();
    if (SameObject(link.GetTransportSystem(), aProc)) s += d * BookedTransportPerUnit(link);
  };
  for (int i = 1; i <= nAux; ++i)
    if (TTransportLink* link = AuxLink(i); link && link->Value() != 0) addLine(*link, 1 / AuxProductBasis());
  if (BooksMaterials()) {
    const double f = ScalingValue() / MengeLebensdauer();
    for (int i = 0; i < FMaterial->Count(); ++i) addLine(*FMaterial->GetTransportLink(i), f);
  }
  if (BooksCredits())
    for (int i = 0; i < FCredits.Count(); ++i)
      if (SameObject(GetCreditProcess(i), aProc)) s -= GetCreditValue(i);
  ForEachResidueLine([&](TResidualLink& link) { addLine(link, 1); });
  for (int i = 0; i < CountResidual(); ++i) addLine(*FResiduals->GetResidualLink(i), 1);
  if (Q6().IncludeTransport && SameObject(GetInputTransportSystem(), aProc))
    s += GetInputTransportLength() * 0.001 * MainInputMassPerOutput();
  return s * GetUmsatz(Opt);
}

TPushChain TRealProzess::MainInputChain() const { return {}; }

double TRealProzess::MainInputPerOutput() { return MainInputFor(1); }

double TRealProzess::MainInputFor(double output) {
  (void)GetNetEta();  // brings the process up to date outside a balance
  return MainInputChain().Apply(output);
}

double TRealProzess::OutputForMainInput(double input) {
  (void)GetNetEta();
  const TPushChain chain = MainInputChain();
  for (std::size_t i = chain.Size(); i-- > 0;) {
    const TPushFactor factor = chain.Factor(i);
    input = factor.Divide ? input * factor.Value : input / factor.Value;
  }
  return input;
}

double TRealProzess::MainInputPerOutputInOwnUnit() { return MainInputPerOutput() / SupplierUnitsPerOwnInputUnit(); }

double TRealProzess::SupplierUnitsPerOwnInputUnit() const { return 1; }

double TRealProzess::MainInputMassPerOutput() {
  // The push's transport carries the line's product: the supplier's output.
  const TLirvoObject* product = FLEingang ? FLEingang->GetProduct() : nullptr;
  return product ? MainInputPerOutput() * SpecWeightOf(product) : 0;
}

TSupplyStep<double> TRealProzess::MainInputTransportCostStep(double turnover) {
  TProzess* transport = GetInputTransportSystem();
  if (!transport || !Q6().IncludeTransport) co_return 0;
  const TLirvoObject* product = FLEingang ? FLEingang->GetProduct() : nullptr;
  const double tkm = MainInputFor(turnover) * SpecWeightOf(product) * GetInputTransportLength() * 0.001;
  const double cost = co_await transport->ErzeugnisKostenStep();
  co_return tkm * cost;
}

// ---- Bookings --------------------------------------------------------------------------------

namespace {

/// Books on the balance of a user-defined emission product; nothing for
/// objects without a balance (a link whose product is not found).
void AddToProductBalance(TLirvoObject* product, int Opt, TScope scope, double value, int ge) {
  if (auto* balance = dynamic_cast<TBilanzProdukt*>(product)) balance->AddBilanz(Opt, scope, value, ge);
}

/// Books each factor of a process with turnover `A` as it is handed over.
struct TDirectBooking {
  TEmissionResults* Results = nullptr;  ///< only for factors
  int Opt = 0;
  int ge = 0;
  TScope Scope = TScope::sc_Local;
  double A = 0;

  void Factor(int ei, double ef) { Results->At(ei, ge).AddValue(Scope, Opt, A * ef); }
  void Balance(TLirvoObject* product, double value) { AddToProductBalance(product, Opt, Scope, A * value, ge); }
};

}  // namespace

template <typename TSink>
void TRealProzess::VisitEmissions(TSink& sink, bool excludeTreated) const {
  // The sums in front ask the plain factors behind them: each is asked once.
  const TKnownFactors known(*this);
  for (TEI_All ei : {eiTOPP, eiSO2Equ, eiCO2Equ}) sink.Factor(ei, GetEF(ei));
  for (int ei = kEIFixFirst; ei <= kEIFixLast; ++ei) sink.Factor(ei, known.Of(ei));
  for (int ei = kEIGhgFirst; ei <= kEIGhgLast; ++ei) sink.Factor(ei, known.Of(ei));
  for (TEI_All ei = kEIResFirst; ei <= kEIResLast; ++ei)
    if (!(excludeTreated && GetIsHandled(ei))) sink.Factor(ei, GetEF(ei));
  for (int ei = kEISewFirst; ei <= kEISewLast; ++ei) sink.Factor(ei, GetEF(static_cast<TEI_All>(ei)));
  VisitBalances(sink, excludeTreated);
}

template <typename TSink>
void TRealProzess::VisitBalances(TSink& sink, bool excludeTreated) const {
  for (int i = 0; i < CountAir(); ++i) {
    TValuedLink& link = *FAir->GetValuedLink(i);
    sink.Balance(link.GetLinkObject(), link.Value());
  }
  for (int i = 0; i < CountResidual(); ++i) {
    TResidualLink& link = *FResiduals->GetResidualLink(i);
    if (excludeTreated && link.GetLinkObject()) continue;
    sink.Balance(link.Residual(), link.Value());
  }
  for (int i = 0; i < CountSewage(); ++i) {
    TValuedLink& link = *FSewages->GetValuedLink(i);
    sink.Balance(link.GetLinkObject(), link.Value());
  }
}

void TRealProzess::PrefetchResultData() const {
  TProzess::PrefetchResultData();
  // The lists of lines, the plain factors, the greenhouse gases (three
  // lines) and the residue lines beside the sewage factors.
  const auto* ghg = reinterpret_cast<const char*>(FEFGHG.data());
  for (const void* line : {static_cast<const void*>(&FAir), static_cast<const void*>(FEFFix.data()),
                           static_cast<const void*>(ghg), static_cast<const void*>(ghg + 64),
                           static_cast<const void*>(ghg + 128), static_cast<const void*>(&FLResidual)})
    __builtin_prefetch(line);
}

void TRealProzess::BookUserEmissions(int Opt, int ge, TScope scope, double a) {
  TDirectBooking booking{nullptr, Opt, ge, scope, a};
  VisitBalances(booking, Q6().ExcludeTreatedResiduals);
}

void TRealProzess::AddSchadstoffe(int Opt, int ge) {
  TProzess::AddSchadstoffe(Opt, ge);
  const double a = GetUmsatz(Opt);
  if (a == 0) return;
  const TScope scope = GetScope(ge);
  TEmissionResults& results = EmissionResults("TRealProzess.AddSchadstoffe");
  if (ge == 1) AddArea(Opt, a * ScalingValue() * FFlaeche / MengeProJahr());  // land use once, in view 1
  const bool excludeTreated = Q6().ExcludeTreatedResiduals;
  // The factors sum many others over the factor sets, and the lines are
  // links of their own: in the results step they are asked once, and every
  // option and view books from the plan.
  const auto compile = [this, excludeTreated](TEmissionPlanBuilder& plan) { VisitEmissions(plan, excludeTreated); };
  if (const std::optional<TEmissionPlan> plan = TBookingScope::EmissionPlan(*this, excludeTreated, compile)) {
    plan->Book(results, Opt, ge, scope, a);
    return;
  }
  TDirectBooking booking{&results, Opt, ge, scope, a};
  VisitEmissions(booking, excludeTreated);
}

void TRealProzess::AddOutputBalances(int Opt, int ge) {
  const double a = GetUmsatz(Opt);
  if (a == 0) return;
  BookUserEmissions(Opt, ge, GetScope(ge), a);
}

void TRealProzess::KeaUmbuchung(double r, int, int) {
  if (!(std::fabs(r) > 3.6e-11)) return;
  const TPhysEinheit& unit = ErzeugnisEinheit();
  Q6().UI().ShowMessage(Tr("Unberücksichtigte Kea-Umbuchung bei '") + GetName() + "' " +
                        FloatToEng(6, TEngStyle::Plain, r * unit.w()) + " " + unit.Name());
}

// ---- Data conversions ---------------------------------------------------------------------

void TRealProzess::ConvertToLHV() {
  if (!HasOutputProduct()) return;
  TProzess::ConvertToLHV();
  const double own = LhvHhvFactorOf(GetErzeugnis());
  for (int i = 1; i <= nAux; ++i)
    if (const TProzess* supplier = GetAPSource(i))
      SetAPVerbrauch(i, GetAPVerbrauch(i) * LhvHhvFactorOf(supplier->GetErzeugnis()) / own);
  for (int i = 0; i < CountMaterial(); ++i)
    if (const TProzess* supplier = GetBMSource(i))
      SetBMBedarf(i, GetBMBedarf(i) * LhvHhvFactorOf(supplier->GetErzeugnis()) / own);
}

// ---- Contribution analysis ---------------------------------------------------------------

void TRealProzess::CreateAnalysisOptions(IAnalysisScenario& aScen, int FirstOption, int Level, double Menge) {
  // Each level goes five options further and the last one starts below 10,
  // so from option 1 on there are at most three levels; from below, a loop
  // of main inputs would be followed as deep as the numbers go.
  if (FirstOption < kFirstOption)
    throw ERangeError("TRealProzess.CreateAnalysisOptions: first option " + std::to_string(FirstOption) +
                      " below " + std::to_string(kFirstOption));
  TProzess::CreateAnalysisOptions(aScen, FirstOption, Level, Menge);
  static constexpr const char* kNames[5][2] = {
      {N_("Prozess ohne Vorleistungen"), "Process without process chain"},
      {N_("Hilfsenergie und -stoffe, Errichtungsaufwand"), "Auxiliary energy und material, Construction"},
      {N_("Transportaufwand Vorleistungen und Hilfsstoffe"), "Transport service"},
      {N_("Gutschriften"), "Credits"},
      {N_("Vorleistungen"), "Process chain"},
  };
  const std::string suffix = " (" + std::to_string(Level) + ")";
  IAnalysisOption* options[5];
  for (int k = 0; k < 5; ++k) {
    options[k] = &aScen.InsertOption(FirstOption + k);
    options[k]->SetNames(Tr(kNames[k][0]) + suffix, std::string(kNames[k][1]) + suffix);
  }
  IAnalysisOption& direct = *options[0];
  IAnalysisOption& auxiliaries = *options[1];
  IAnalysisOption& transport = *options[2];
  IAnalysisOption& credits = *options[3];
  IAnalysisOption& chain = *options[4];

  // What the push sends each supplier for Menge is taken out of "direct"
  // and put into the option of its line, so that "direct" holds the process
  // alone and the five options add up to Menge of this process.
  direct.AddDemand(this, Menge);
  TProzess* input = GetInputProcess();
  double toInput = 0;
  VisitPushes(Menge, [&](TProzess& target, TPushLine line, double amount) {
    IAnalysisOption& into = line == TPushLine::MainInput   ? chain
                            : line == TPushLine::Transport ? transport
                            : line == TPushLine::Credit    ? credits
                                                           : auxiliaries;
    direct.AddDemand(&target, -amount);
    into.AddDemand(&target, amount);
    if (line == TPushLine::MainInput && &target == input) toInput += amount;
  });
  if (FirstOption < 10 && input) input->CreateAnalysisOptions(aScen, FirstOption + 5, Level + 1, toInput);
}

}  // namespace lirvo
