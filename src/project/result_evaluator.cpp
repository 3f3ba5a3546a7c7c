/*
 * Turns a selected category and item into two numbers per option, the part inside a location and
 * NACE filter and the whole, and into the factor or contribution of a single process. The
 * selection is first mapped to a result store, the pair is read from that store in base units and
 * then scaled to the display unit. Area and employment are kept in the evaluator's own arrays, so
 * ReCalc must run before their values are read. A changed filter lowers the context's calculation
 * state. The context holds one evaluator per result view, and the processes read their filters
 * back through the installed views.
 */
#include "project/result_evaluator.h"

#include "core/context.h"
#include "core/errors.h"
#include "core/translate.h"
#include "core/unit_table.h"
#include "core/units.h"
#include "processes/process_collection.h"
#include "processes/process.h"
#include "processes/real_process.h"
#include "project/result_arrays.h"
#include "project/result_figures.h"
#include "project/scenario.h"
#include "refdata/balance_products.h"
#include "refdata/emission_catalogue.h"
#include "refdata/factor_sets.h"
#include "refdata/location_links.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"
#include "refdata/product_collection.h"

#include <array>
#include <cmath>

namespace lirvo {

namespace {

// ---- Items ------------------------------------------------------------------------------

/// The emission items of a category: items First..Last read the emission
/// index item + Offset (the equivalents are mapped apart); later items are
/// products of the category's filtered list.
struct TEmissionItems {
  int Last;    ///< the last emission item
  int Offset;  ///< index = item + Offset for the plain items
};

TEmissionItems EmissionItemsOf(TVisArt art) {
  switch (art) {
    case TVisArt::geAir:
      return {11, -2};
    case TVisArt::geGHG:
      return {24, 10};
    case TVisArt::geRes:
      return {5, 34};
    default:  // geSew
      return {6, 39};
  }
}

bool IsEmissionCategory(TVisArt art) {
  return art == TVisArt::geAir || art == TVisArt::geGHG || art == TVisArt::geRes || art == TVisArt::geSew;
}

/// The emission index of emission item `sub` (1..Last) of an emission category.
int EmissionIndexOf(TVisArt art, int sub) {
  // The equivalents do not follow the offset: without these cases air items 1 and 2 would come out
  // as indexes -1 and 0, and greenhouse gas item 1 as 11.
  if (art == TVisArt::geAir && sub == 1) return eiSO2Equ;
  if (art == TVisArt::geAir && sub == 2) return eiTOPP;
  if (art == TVisArt::geGHG && sub == 1) return eiCO2Equ;
  return sub + EmissionItemsOf(art).Offset;
}

TResultSource EmissionSourceOf(TVisArt art, int sub) {
  const TEmissionItems items = EmissionItemsOf(art);
  // Items past Last count on into the filtered product list from position 0: air item 12 gives 12
  // - 11 - 1 = 0, item 13 gives 1.
  if (sub > items.Last) return {TResultStore::Product, sub - items.Last - 1};
  if (sub >= 1) return {TResultStore::Emission, EmissionIndexOf(art, sub)};
  // Item 0 names no emission; the greenhouse gases refuse it.
  if (art == TVisArt::geGHG) return {TResultStore::Invalid, 0};
  return {TResultStore::Emission, eiNone};
}

/// The product of filtered-list position `n` of an emission category; nullptr
/// when there is none (or no product collection). Borrowed.
TLirvoObject* FilteredProduct(TVisArt art, int n) {
  const TProductCollection* products = ProjectProducts();
  if (!products) return nullptr;
  switch (art) {
    case TVisArt::geAir:
      return products->GetFilteredAir(n);
    case TVisArt::geGHG:
      return products->GetFilteredGHG(n);
    case TVisArt::geRes:
      return products->GetFilteredRes(n);
    case TVisArt::geSew:
      return products->GetFilteredSew(n);
    default:
      return nullptr;
  }
}

// ReadValues asks for this text when the source is Invalid: greenhouse gas items below 1, geSonst
// items other than 1 and cost items outside 1..5.
const char* InvalidItemError(TVisArt art) {
  switch (art) {
    case TVisArt::geGHG:
      return "TGrafikErgebnis.GetValue (GHG)";
    case TVisArt::geSonst:
      return "TGrafikErgebnis.GetValue (Other";
    default:
      return "TGrafikErgebnis.GetValue (Cost)";
  }
}

// ---- Scenario options -----------------------------------------------------------------

/// The option `Opt` of the current scenario; nullptr when there is none.
TScenarioOption* CurrentOption(int Opt) {
  TScenario* scenario = GetActScenario();
  // Option 0 is turned away here along with numbers above kMaxOptions, so the scenario's
  // investment and specific costs read as 0 for it.
  if (!scenario || Opt < 1 || Opt > kMaxOptions) return nullptr;
  return scenario->GetOption(Opt);
}

double InvestCostOf(int Opt, TScope Scope) {
  const TScenarioOption* option = CurrentOption(Opt);
  return option ? option->InvestCost(Scope) : 0;
}

double SpecificCostOf(int Opt, TScope Scope, int ge) {
  const TScenarioOption* option = CurrentOption(Opt);
  return option ? option->GetSpecificCost(Scope, ge) : 0;
}

// ---- Per-process factors --------------------------------------------------------------

/// The internal cost accumulators of a process (not the investment).
double InternalCostOf(const TProzess& Proc, int Opt) {
  return Proc.GetKosten(Opt, TKindOfCost::c_Annuity) + Proc.GetKosten(Opt, TKindOfCost::c_Fixed) +
         Proc.GetKosten(Opt, TKindOfCost::c_Var) + Proc.GetKosten(Opt, TKindOfCost::c_Fuel);
}

/// `amount` per unit of turnover `u`; the amount itself when there is no turnover.
double PerTurnover(double amount, double u) { return u == 0 ? amount : amount / u; }

/// A plant without yearly output is reported (by the question for its
/// yearly output); its employment counts per unit output of 1.
void ReportPlantWithoutOutput(const TRealProzess& plant) {
  if (plant.JahresMenge(plant.Benutzung()) == 0) (void)plant.MengeProJahr();
}

// ---- The context's evaluators ---------------------------------------------------------

/// The context's two evaluators, one per result view; the part exists from
/// CreateResultEvaluators on.
struct TResultEvaluators final : TContextPart {
  static constexpr TLayer kLayer = TLayer::Project;
  // The second view opens on costs, while the first keeps the category its class starts with.
  TResultEvaluators() {
    Views[0] = std::make_unique<TGrafikErgebnis>(1);
    Views[1] = std::make_unique<TGrafikErgebnis>(2);
    Views[1]->SetArt(TVisArt::geKosten);
  }
  // View ge sits at index ge - 1. The part owns the evaluators, so they go when the part is
  // dropped.
  std::array<std::unique_ptr<TGrafikErgebnis>, 2> Views;
};

/// The processes read their scope in view ge from the filter of evaluator ge;
/// while there are none, a view filters nothing.
class TEvaluatorViews final : public IResultViews {
 public:
  TResultViewFilter ViewFilter(int ge) const override {
    // The test comes first because ResultEvaluator throws while there is no part; a process can
    // thus be asked for its scope before evaluators exist.
    return HasResultEvaluators() ? ResultEvaluator(ge).ViewFilter() : TResultViewFilter{};
  }
};

}  // namespace

// ---- Items --------------------------------------------------------------------------------

TResultSource ResultSourceOf(TVisArt art, int sub) {
  // Emission categories go first because their item numbers run on into products. The others
  // differ on an item out of range: costs and geSonst answer Invalid, which ReadValues turns into
  // an error, while employment and resource use answer a default-built source.
  if (IsEmissionCategory(art)) return EmissionSourceOf(art, sub);
  switch (art) {
    case TVisArt::geSonst:
      return sub == 1 ? TResultSource{TResultStore::Area, 0} : TResultSource{TResultStore::Invalid, 0};
    case TVisArt::geKosten: {
      static constexpr std::array<TResultStore, 5> kCostStores{
          TResultStore::InternalCosts, TResultStore::ExternalCosts, TResultStore::TotalCosts,
          TResultStore::InvestCosts, TResultStore::SpecificCosts};
      if (sub < 1 || sub > 5) return {TResultStore::Invalid, 0};
      // The store alone names a cost value, so the index stays 0; item 4 takes table position 3,
      // InvestCosts.
      return {kCostStores[static_cast<std::size_t>(sub - 1)], 0};
    }
    case TVisArt::geEmployment:
      // The item number travels on as the index, which EmploymentValues takes as its kind.
      return sub >= 1 && sub <= 4 ? TResultSource{TResultStore::Employment, sub} : TResultSource{};
    case TVisArt::geRessourceUse: {
      static constexpr std::array<TResultStore, 3> kResourceStores{TResultStore::KEA, TResultStore::KEV,
                                                                   TResultStore::KSA};
      if (sub < 1 || sub > 3) return {};
      return {kResourceStores[static_cast<std::size_t>(sub - 1)], 0};
    }
    default:
      return {TResultStore::Factors, 0};
  }
}

// ---- Life cycle and selection -------------------------------------------------------------

TGrafikErgebnis::TGrafikErgebnis(int ge) : Fge(ge), FScope(TScope::sc_Local) {
  if (ge < 1 || ge > 2)
    throw ERangeError("TGrafikErgebnis.Create: result view " + std::to_string(ge) + " outside 1..2");
  // An invalid code stands for "no NACE filter"; HasFilter and GetNaceName test for it.
  FNaceCode.SetInvalid();
}

TGrafikErgebnis::~TGrafikErgebnis() = default;

// The item number stays as it was and is read in the new category from now on, so a caller
// changing the category normally sets the item as well.
void TGrafikErgebnis::SetArt(TVisArt Value) { FArt = Value; }

void TGrafikErgebnis::SetSub(int Value) {
  // This checks the number range alone. Whether the category has such an item shows later, when
  // the source is looked up.
  if (Value < 0 || Value > 65535)
    throw ERangeError("TGrafikErgebnis.SetSub: item " + std::to_string(Value) + " outside 0..65535");
  FSub = Value;
}

void TGrafikErgebnis::SetScope(TScope Value) { FScope = Value; }

TResultSource TGrafikErgebnis::Source() const { return ResultSourceOf(FArt, FSub); }

// ---- Filter -------------------------------------------------------------------------------

const TQ6Location* TGrafikErgebnis::Location() const { return FLocation ? &FLocation->Location() : nullptr; }

void TGrafikErgebnis::SetLocation(const TQ6Location* location) {
  // The old location is noted before the link is replaced, so the comparison at the end sees both.
  // It compares addresses: setting the same location object again leaves the calculation state
  // alone.
  const TQ6Location* before = Location();
  if (location)
    FLocation = std::make_unique<TQ6LocationLink>(*location);
  else
    FLocation.reset();
  // The scopes of the bookings follow the filter: the results are out of date.
  if (Location() != before) Q6().LowerCalcState(TCalcState::TurnoversComputed);
}

void TGrafikErgebnis::SetNaceCode(const TNaceCode& code) {
  // Setting the same code again must return early, or the computed results would be marked out of
  // date without a change.
  if (code == FNaceCode) return;
  FNaceCode = code;
  Q6().LowerCalcState(TCalcState::TurnoversComputed);
}

// One half is enough to make a filter. ResourceValues changes the meaning of its first value when
// both are absent.
bool TGrafikErgebnis::HasFilter() const { return FLocation != nullptr || !FNaceCode.IsInvalid(); }

TResultViewFilter TGrafikErgebnis::ViewFilter() const { return {Location(), FNaceCode}; }

// Both tests must pass. GetLocation is called for its effect and its answer dropped; it has to
// come before MatchesLocation.
bool TGrafikErgebnis::InsideFilter(const TProzess& Proc) const {
  Proc.GetLocation();  // a process without location is tested on the default country
  return Proc.MatchesLocation(Location()) && Proc.MatchesNaceCode(FNaceCode);
}

// ---- Values -------------------------------------------------------------------------------

TResultValues TGrafikErgebnis::GetValue(int Option) {
  TResultValues values = ReadValues(Option);
  // One factor scales both parts, so their ratio and the sign of their difference do not depend on
  // a positive display factor. The unit is asked for after the read, so an invalid item fails
  // there first.
  const double w = GetEinheit().w();
  values.SpecInterest *= w;
  values.All *= w;
  return values;
}

// Most branches pair the local scope with the total one, in base units. Callers get the part
// outside the filter as All minus SpecInterest. For resources without a filter the first value has
// another meaning, see ResourceValues.
TResultValues TGrafikErgebnis::ReadValues(int Opt) {
  const TResultSource source = Source();
  switch (source.Store) {
    case TResultStore::None:
      return {};
    case TResultStore::Invalid:
      throw EQ6InternalError(InvalidItemError(FArt));
    case TResultStore::Emission: {
      const TSchadArray& array = EmissionResults("TGrafikErgebnis.GetValue").At(source.Index, Fge);
      return {array.GetValue(TScope::sc_Local, Opt), array.GetValue(TScope::sc_Total, Opt)};
    }
    case TResultStore::Product: {
      // A position without a product, a missing collection and an object of another type all end
      // up as nullptr here and read as zero values instead of an error.
      const auto* product = dynamic_cast<const TBilanzProdukt*>(FilteredProduct(FArt, source.Index));
      if (!product) return {};
      return {product->GetErg(Opt, TScope::sc_Local, Fge), product->GetErg(Opt, TScope::sc_Total, Fge)};
    }
    case TResultStore::Area:
      // This array is as old as the last ReCalc under geSonst or geEmployment; reading does not
      // refill it.
      return {FErgArea.GetValue(TScope::sc_Local, Opt), FErgArea.GetValue(TScope::sc_Total, Opt)};
    case TResultStore::InternalCosts:
      return {SumInternalCosts(Opt, TScope::sc_Local, Fge), SumInternalCosts(Opt, TScope::sc_Total, Fge)};
    case TResultStore::ExternalCosts:
      return {SumExternalCosts(Opt, TScope::sc_Local, Fge), SumExternalCosts(Opt, TScope::sc_Total, Fge)};
    case TResultStore::TotalCosts:
      return {TotalCosts(Opt, TScope::sc_Local, Fge), TotalCosts(Opt, TScope::sc_Total, Fge)};
    case TResultStore::InvestCosts:
      return {InvestCostOf(Opt, TScope::sc_Local), InvestCostOf(Opt, TScope::sc_Total)};
    case TResultStore::SpecificCosts:
      return {SpecificCostOf(Opt, TScope::sc_Local, Fge), SpecificCostOf(Opt, TScope::sc_Total, Fge)};
    case TResultStore::Employment:
      return EmploymentValues(Opt, source.Index);
    case TResultStore::KEA:
    case TResultStore::KEV:
    case TResultStore::KSA:
      return ResourceValues(Opt, source.Store);
    case TResultStore::Factors:
      break;
  }
  // Category none: the processes' factors, which that category refuses.
  TResultValues values;
  // The first real process ends this loop with GetFaktor's error, whatever its turnover, because
  // the factor is computed before Contribution looks at the turnover. Without real processes the
  // result is zero.
  const TProcessCollection* processes = ProjectProcesses();
  for (int i = 0; processes && i < processes->Count(); ++i) {
    auto* process = processes->ObjectAs<TRealProzess>(i);
    if (!process) continue;
    values.SpecInterest += GetContribution(*process, Opt, true);
    values.All += GetContribution(*process, Opt, false);
  }
  return values;
}

// Items and stored kinds are numbered differently: item 3 joins kinds 3 and 4, and item 4 asks for
// kind 0, the sum. With direct 10, invest 4, fixed 3 and variable 2, item 3 gives 5 and item 4
// gives 19.
TResultValues TGrafikErgebnis::EmploymentValues(int Opt, int kind) const {
  const auto read = [&](TScope scope) {
    switch (kind) {
      case 1:
      case 2:
        return GetErgEmployment(scope, Opt, kind);
      case 3:  // operational: the fixed-cost and the variable-cost part
        return GetErgEmployment(scope, Opt, 3) + GetErgEmployment(scope, Opt, 4);
      default:  // the sum of the four parts
        return GetErgEmployment(scope, Opt, 0);
    }
  };
  return {read(TScope::sc_Local), read(TScope::sc_Total)};
}

TResultValues TGrafikErgebnis::ResourceValues(int Opt, TResultStore store) const {
  TResourceResults& results = ResourceResults("TGrafikErgebnis.GetValue");
  const TCumulativeResults& stores =
      store == TResultStore::KEA ? results.KEA : store == TResultStore::KEV ? results.KEV : results.KSA;
  const auto value = [&](TRessourceKind kind, TScope scope) { return stores.At(kind, Fge).GetValue(scope, Opt); };
  // Both branches return this total as the whole. With trk_fos 70, trk_ren 20 and trk_sec 10, a
  // view without filter answers 30 and 100, which leaves the 70 of trk_fos as the rest.
  const double total = value(TRessourceKind::trk_fos, TScope::sc_Total) +
                       value(TRessourceKind::trk_ren, TScope::sc_Total) +
                       value(TRessourceKind::trk_sec, TScope::sc_Total);
  if (HasFilter()) {
    return {value(TRessourceKind::trk_fos, TScope::sc_Local) + value(TRessourceKind::trk_ren, TScope::sc_Local) +
                value(TRessourceKind::trk_sec, TScope::sc_Local),
            total};
  }
  // Without a filter every process is local: the split is by resource kind
  // instead, renewable and other resources against the non-renewable rest.
  return {value(TRessourceKind::trk_ren, TScope::sc_Total) + value(TRessourceKind::trk_sec, TScope::sc_Total), total};
}

// This and GetErgEmployment answer the stored numbers, without the display factor that GetValue
// applies.
double TGrafikErgebnis::GetErgArea(TScope Scope, int o) const { return FErgArea.GetValue(Scope, o); }

double TGrafikErgebnis::GetErgEmployment(TScope Scope, int o, int kind) const {
  switch (kind) {
    case 1:
      return FErgEmploymentDirect.GetValue(Scope, o);
    case 2:
      return FErgEmploymentInvest.GetValue(Scope, o);
    case 3:
      return FErgEmploymentFixed.GetValue(Scope, o);
    case 4:
      return FErgEmploymentVar.GetValue(Scope, o);
    // Kind 0 means the sum of the four arrays, and so does any other number outside 1..4.
    default:
      return FErgEmploymentDirect.GetValue(Scope, o) + FErgEmploymentInvest.GetValue(Scope, o) +
             FErgEmploymentFixed.GetValue(Scope, o) + FErgEmploymentVar.GetValue(Scope, o);
  }
}

// ---- Factors ------------------------------------------------------------------------------

double TGrafikErgebnis::GetFaktor(TProzess& Proc, int Opt, bool SpecOnly) {
  // The filter decides before the item is looked at, so a process outside it answers 0 even where
  // the item would raise an error.
  if (SpecOnly && !InsideFilter(Proc)) return 0;
  switch (FArt) {
    case TVisArt::geAir:
    case TVisArt::geGHG:
    case TVisArt::geRes:
    case TVisArt::geSew:
      return FSub > EmissionItemsOf(FArt).Last ? GetProductFactor(Proc) : GetEmissionFactor(Proc);
    case TVisArt::geSonst:
      return GetSonstFactor(Proc, Opt);
    case TVisArt::geKosten:
      return GetCostFactor(Proc, Opt);
    case TVisArt::geEmployment:
      return GetEmploymentFactor(Proc);
    case TVisArt::geRessourceUse: {
      // A process that is not a TRealProzess has resource factor 0, but an item outside 1..3 still
      // throws for it.
      const auto* real = dynamic_cast<const TRealProzess*>(&Proc);
      switch (FSub) {
        case 1:
          return real ? real->GetResKEA(Opt) : 0;
        case 2:
          return real ? real->GetResKEV() : 0;
        case 3:
          return real ? real->GetResKSA() : 0;
        default:
          throw EQ6InternalError("TGrafikErgebnis.GetFaktor 1");
      }
    }
    default:
      throw EQ6InternalError("TGrafikErgebnis.GetFaktor 2");
  }
}

// Turnover 0 is settled before multiplying, so an infinite or NaN factor cannot turn the sum into
// NaN. It also drops the undivided amount that PerTurnover answers at turnover 0.
double Contribution(double u, double f) { return u == 0 ? 0 : u * f; }

double TGrafikErgebnis::GetContribution(TProzess& Proc, int Opt, bool SpecOnly) {
  // The filter is tested here once; GetFaktor below gets false so that it does not test again.
  if (SpecOnly && !InsideFilter(Proc)) return 0;
  // A mixer passes its suppliers' figures on and has none per unit of its
  // own; what an option books on it is its own all the same.
  const bool real = dynamic_cast<const TRealProzess*>(&Proc) != nullptr;
  const double u = Proc.GetUmsatz(Opt);
  // Option 0 does not enter this branch: its cost factor is 0, so it contributes nothing.
  if (FArt == TVisArt::geKosten && Opt != 0) {
    // An option books a demand's cost and investment on the process it
    // names, also where its demands leave that process no turnover (a
    // supplier the chain analysis asked back what the push sent it): the
    // booking itself is the process's part of the cell.
    const double I = InternalCostOf(Proc, Opt);
    // Going through the factor would lose a booking at turnover 0, where Contribution answers 0.
    // With turnover 4 and cost 20 both ways agree: 20 / 4 * 4 = 20.
    switch (FSub) {
      case 1:
        return I;
      case 3:
        // The booked part counts for a mixer too, while external costs follow turnover and count
        // for real processes alone.
        return real ? I + Contribution(u, Proc.ExterneKosten(1)) : I;
      case 4:
        return Proc.GetKosten(Opt, TKindOfCost::c_Invest);
      case 5: {
        const TScenarioOption* option = CurrentOption(Opt);
        return option ? option->SpecificCostShare(Proc, I) : 0;
      }
      default:
        // Item 2 leaves the switch here and is computed as turnover times factor below. So does an
        // item outside 1..5, which GetCostFactor refuses for a real process.
        break;
    }
  }
  return real ? Contribution(u, GetFaktor(Proc, Opt, false)) : 0;
}

double TGrafikErgebnis::GetEmissionFactor(const TProzess& Proc) const {
  if (FSub < 1) {
    // The category's distance from geAir picks the text, which needs geAir, geGHG, geRes and geSew
    // to stay consecutive and in this order in the enum.
    static constexpr std::array<const char*, 4> kErrors{"Get Air Factor", "Get Air Factor (GHG)", "Get Res Factor",
                                                        "Get Sew Factor"};
    throw EQ6InternalError(kErrors[static_cast<std::size_t>(FArt) - static_cast<std::size_t>(TVisArt::geAir)]);
  }
  return Proc.GetEF(static_cast<TEI_All>(EmissionIndexOf(FArt, FSub)));
}

double TGrafikErgebnis::GetProductFactor(const TProzess& Proc) const {
  // GetFaktor calls this for items past the last emission item, so the source index is a position
  // in the filtered product list.
  const TLirvoObject* product = FilteredProduct(FArt, Source().Index);
  if (!product) return 0;
  double factor = 0;
  switch (FArt) {
    case TVisArt::geRes:
      factor = Proc.GetEFRes(product);
      break;
    case TVisArt::geSew:
      factor = Proc.GetEFSew(product);
      break;
    default:  // air emissions and greenhouse gases
      factor = Proc.GetEFAir(product);
      break;
  }
  // A process that does not emit the product answers no factor: it contributes nothing.
  return std::isnan(factor) ? 0 : factor;
}

double TGrafikErgebnis::GetSonstFactor(const TProzess& Proc, int Opt) const {
  if (FSub != 1) throw EQ6InternalError("TGrafikErgebnis.GetSonstFactor");
  // Dividing here lets GetContribution multiply by turnover again. ReCalc does not go through this
  // factor but adds the area itself.
  return PerTurnover(Proc.GetArea(Opt), Proc.GetUmsatz(Opt));
}

double TGrafikErgebnis::GetCostFactor(TProzess& Proc, int Opt) const {
  if (Opt == 0) return 0;
  const double u = Proc.GetUmsatz(Opt);
  const double I = InternalCostOf(Proc, Opt);
  switch (FSub) {
    case 1:
      return PerTurnover(I, u);
    case 2:
      // ExterneKosten is already a figure per unit of turnover, so it is not divided, unlike the
      // booked costs.
      return Proc.ExterneKosten(1);
    case 3:
      return PerTurnover(I, u) + Proc.ExterneKosten(1);
    case 4:
      return PerTurnover(Proc.GetKosten(Opt, TKindOfCost::c_Invest), u);
    case 5: {
      if (I == 0) return 0;
      const TScenarioOption* option = CurrentOption(Opt);
      const std::optional<double> demand = option ? option->EnergyDemandTJ() : std::nullopt;
      if (!demand) return 0;  // specific costs exist for energy-system options only
      // Multiplied by turnover in a sum over processes, this gives cost per demand: cost 600,
      // demand 2 and turnover 3 give 600 / 6 = 100, and 100 * 3 = 300 = 600 / 2. If demand times
      // turnover is 0, the cost comes back undivided.
      return PerTurnover(I, *demand * u);
    }
    default:
      throw EAbort("TGrafikErgebnis.GetCostFactor");
  }
}

double TGrafikErgebnis::GetEmploymentFactor(TProzess& Proc) const {
  const auto* real = dynamic_cast<const TRealProzess*>(&Proc);
  // The null test must stand before CountsForEmployment, which takes a reference. An item outside
  // 1..4 answers 0 here and raises no error.
  if (!real || !CountsForEmployment(*real) || FSub < 1 || FSub > 4) return 0;
  ReportPlantWithoutOutput(*real);
  // Turnover 1 makes the answer a factor for GetContribution to scale, whereas
  // ReCalcAreaAndEmployment passes the real turnover.
  const TPlantEmployment f = PlantEmployment(*real, 1);  // per unit of turnover
  switch (FSub) {
    case 1:
      return f.Direct;
    case 2:
      return f.Invest;
    case 3:  // operational: fixed-cost and variable-cost employment
      return f.Fixed + f.Var;
    default:  // the sum of the four
      return f.Sum();
  }
}

// ---- ReCalc ---------------------------------------------------------------------------------

void TGrafikErgebnis::ReCalc() {
  // Area and employment are filled in one pass, so switching between these two categories needs no
  // further ReCalc as long as processes and filter stay the same.
  switch (FArt) {
    case TVisArt::geSonst:
    case TVisArt::geEmployment:
      ReCalcAreaAndEmployment();
      return;
    case TVisArt::geKeine:
      throw EAbort("TGrafikErgebnis.GetFaktor");
    default:
      return;  // read from the result stores
  }
}

void TGrafikErgebnis::ReCalcAreaAndEmployment() {
  // The loop below adds to the arrays, so without clearing them a second run would count the
  // processes twice.
  for (TSchadArray* array :
       {&FErgArea, &FErgEmploymentDirect, &FErgEmploymentInvest, &FErgEmploymentFixed, &FErgEmploymentVar})
    array->Clear();
  const TProcessCollection* processes = ProjectProcesses();
  for (int i = 0; processes && i < processes->Count(); ++i) {
    const auto* process = processes->ObjectAs<TRealProzess>(i);
    if (!process) continue;
    // The filter does not depend on the option, so one test per process settles the scope of its
    // bookings.
    const TScope s = InsideFilter(*process) ? TScope::sc_Local : TScope::sc_Global;
    const bool employs = CountsForEmployment(*process);
    // A plant without output is reported once, not once per option.
    bool reported = false;
    for (int Opt = 1; Opt <= kMaxOptions; ++Opt) {
      // Area is added before the turnover test: a process without turnover in this option still
      // counts with its area, but not with employment.
      FErgArea.AddValue(s, Opt, process->GetArea(Opt));
      const double u = process->GetUmsatz(Opt);
      if (!employs || u == 0) continue;
      if (!reported) ReportPlantWithoutOutput(*process);
      // This is set after the first option with turnover, whether or not there was anything to
      // report, so the check runs at most once per process.
      reported = true;
      const TPlantEmployment e = PlantEmployment(*process, u);
      FErgEmploymentDirect.AddValue(s, Opt, e.Direct);
      FErgEmploymentInvest.AddValue(s, Opt, e.Invest);
      FErgEmploymentVar.AddValue(s, Opt, e.Var);
      FErgEmploymentFixed.AddValue(s, Opt, e.Fixed);
    }
  }
}

// ---- Names and units ------------------------------------------------------------------------

std::string TGrafikErgebnis::GetErgebnisName() const {
  if (FArt == TVisArt::geKeine) throw EQ6InternalError("TGrafikErgebnis.GetErgebnisName");
  const TResultSource source = Source();
  if (IsEmissionCategory(FArt)) {
    // Whatever is not a product, item 0 included, is named by its emission index.
    if (source.Store != TResultStore::Product) return GetEmissionName(source.Index);
    const TLirvoObject* product = FilteredProduct(FArt, source.Index);
    return product ? product->GetName() : std::string();
  }
  // N_ marks the texts for translation and pick translates them when called, so the static tables
  // keep the untranslated texts and a name follows the current language.
  static constexpr std::array<const char*, 5> kCostNames{N_("I.Kosten"), N_("E.Kosten"), N_("G.Kosten"),
                                                         N_("Inv.Kosten"), N_("Spez.Kosten")};
  static constexpr std::array<const char*, 4> kEmploymentNames{
      N_("direkte Beschäftigungseffekte"), N_("investive Beschäftigungseffekte"),
      N_("betriebliche Beschäftigungseffekte"), N_("Summe Beschäftigungseffekte")};
  static constexpr std::array<const char*, 3> kResourceNames{
      N_("Kumulierter Energieaufwand"), N_("Kumulierter Energieverbrauch"), N_("Kumulierter Stoff-Aufwand")};
  const auto pick = [&](const auto& names) {
    // An item the category does not have gives an empty name here, where reading its value may
    // throw.
    if (FSub < 1 || FSub > static_cast<int>(names.size())) return std::string();
    return Tr(names[static_cast<std::size_t>(FSub - 1)]);
  };
  switch (FArt) {
    case TVisArt::geSonst:
      return FSub == 1 ? Tr("Fläche") : std::string();
    case TVisArt::geKosten:
      return pick(kCostNames);
    case TVisArt::geEmployment:
      return pick(kEmploymentNames);
    case TVisArt::geRessourceUse:
      return pick(kResourceNames);
    default:
      return {};
  }
}

// This cannot be const, because GetEinheit may build or refresh the unit of the specific costs.
std::string TGrafikErgebnis::GetFullErgebnisName(TScope Scope) {
  return GetErgebnisName() + " " + ScopeText(Scope) + " " + GetEinheit().BracketName();
}

std::string TGrafikErgebnis::ScopeText(TScope Scope) const {
  switch (Scope) {
    case TScope::sc_Local: {
      const std::string location = GetLocationName();
      const std::string nace = GetNaceName();
      // The blank is added only between two names, so a filter with one half gives that name
      // alone, and no filter gives an empty text.
      if (location.empty()) return nace;
      if (nace.empty()) return location;
      return location + " " + nace;
    }
    case TScope::sc_Global:
      return Tr("alle anderen");
    default:
      return Tr("alle");
  }
}

std::string TGrafikErgebnis::GetLocationName() const {
  const TQ6Location* location = Location();
  return location ? location->GetName() : std::string();
}

std::string TGrafikErgebnis::GetNaceName() const {
  if (FNaceCode.IsInvalid()) return {};
  return NaceName(NaceRecordBits(FNaceCode.Marker, FNaceCode.Division, FNaceCode.Group, FNaceCode.Class));
}

// Names the two value groups of a cost chart. In total scope, item 1 gives "I.Kosten lokal" and
// "I.Kosten andere", and item 3 gives "I.Kosten total" and "E.Kosten total". In local scope, item
// 1 names just the first group and the second is empty.
std::string TGrafikErgebnis::GetCostName(int Group) const {
  const auto scopeWord = [](TScope scope) {
    switch (scope) {
      case TScope::sc_Local:
        return Tr("lokal");
      case TScope::sc_Global:
        return Tr("andere");
      default:
        return Tr("total");
    }
  };
  const bool total = FScope == TScope::sc_Total;
  if (Group == 1) {
    const std::string name = Tr(FSub == 2 ? N_("E.Kosten") : N_("I.Kosten"));
    if (!total) return name + " " + scopeWord(FScope);
    // Item 3 sets internal against external costs, so its first group covers everything; items 1
    // and 2 split one cost kind into local and other.
    return name + " " + (FSub == 3 ? Tr("total") : Tr("lokal"));
  }
  if (FSub == 1 && total) return Tr("I.Kosten") + " " + Tr("andere");
  if (FSub == 2 && total) return Tr("E.Kosten") + " " + Tr("andere");
  if (FSub == 3) return Tr("E.Kosten") + " " + scopeWord(FScope);
  return {};
}

const TSimpleUnit& TGrafikErgebnis::GetEinheit() {
  switch (FArt) {
    case TVisArt::geSonst:
      return UnitArea();
    case TVisArt::geKosten:
      if (FSub != 5) return UnitCurrency();
      // Rebuilt from the installed units at every call, so it follows the
      // display choices of currency and energy.
      if (!FSpecificCostUnit)
        FSpecificCostUnit = std::make_unique<TEinheit>(UnitCurrency(), &UnitEnergyForCosts());
      else
        FSpecificCostUnit->InitDiv(UnitCurrency(), &UnitEnergyForCosts());
      // The reference is to the evaluator's own unit, which the next call changes in place, so a
      // caller that keeps it sees the new units.
      return *FSpecificCostUnit;
    case TVisArt::geEmployment:
      return UnitEmployment();
    case TVisArt::geRessourceUse:
      if (FSub == 1 || FSub == 2) return UnitEnergy();
      return UnitMass();
    default:
      return UnitMass();
  }
}

// ---- The context's evaluators ---------------------------------------------------------

TGrafikErgebnis& ResultEvaluator(int ge) {
  // The range is checked before the lookup, so a wrong view number raises ERangeError even when no
  // evaluators exist.
  if (ge < 1 || ge > 2) throw ERangeError("ResultEvaluator: result view " + std::to_string(ge) + " outside 1..2");
  TResultEvaluators* evaluators = Q6().FindPart<TResultEvaluators>();
  if (!evaluators) throw EQ6InternalError("ResultEvaluator: no result evaluators created");
  return *evaluators->Views[static_cast<std::size_t>(ge - 1)];
}

bool HasResultEvaluators() { return Q6().FindPart<TResultEvaluators>() != nullptr; }

void CreateResultEvaluators() {
  // Existing evaluators are kept with their selection and filter; a second call does not reset
  // them.
  if (HasResultEvaluators()) return;
  Q6().Part<TResultEvaluators>();
}

// From here on ResultEvaluator throws and the installed views filter nothing, until
// CreateResultEvaluators runs again.
void FreeResultEvaluators() { Q6().DropPart<TResultEvaluators>(); }

// The views hold no evaluator but look it up at each query, so they can be installed before the
// evaluators are created and stay usable after these are freed.
void InstallEvaluatorViews() { InstallResultViews(std::make_unique<TEvaluatorViews>()); }

}  // namespace lirvo
