#include "ui/views/air_result_windows.h"

#include "core/context.h"
#include "core/link_lists.h"
#include "core/links.h"
#include "core/translate.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "processes/process.h"
#include "processes/process_collection.h"
#include "processes/real_process.h"
#include "refdata/factor_sets.h"
#include "refdata/product_collection.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"
#include "ui/views/other_result_windows.h"

#include <cmath>

namespace lirvo {

namespace {

/// Result view the windows read.
constexpr int kView = 1;

const TSchadArray& EmissionArray(int ei) { return EmissionResults("TFormEmissionResult").At(ei, kView); }

/// The weight of emission index `ei` (1..9, 12..34) in equivalent `equivalent`.
double SubstanceWeight(TEI_All equivalent, int ei) {
  switch (equivalent) {
    case eiTOPP: return OzonePrecursorFactor(ei);
    case eiSO2Equ: return AcidEquivalentFactor(ei);
    default: return ProjectActGHP(ei);
  }
}

/// The weight of an own air emission in equivalent `equivalent`.
double ProductWeight(TEI_All equivalent, const TAirEmission& emission) {
  switch (equivalent) {
    case eiTOPP: return emission.OPP();
    case eiSO2Equ: return emission.Acd();
    default: return emission.Equ();
  }
}

/// True when `process` books amounts of `product`: one of its own air
/// emissions names it.
bool EmitsProduct(TProzess& process, const TBilanzProdukt& product) {
  auto* real = dynamic_cast<TRealProzess*>(&process);
  if (!real || real->CountAir() == 0) return false;
  TValuedLinkList& links = real->Air();
  for (int i = 0; i < links.Count(); ++i)
    if (SameObject(links.GetValuedLink(i)->GetLinkObject(), &product)) return true;
  return false;
}

/// A process's row: its amount, or for an amount that is not a number its turnover.
TContribution ProcessRow(const TProzess& process, double turnover, double amount) {
  TContribution row;
  row.Name = process.GetName();
  row.Amount = amount;
  if (std::isnan(amount)) {
    const TPhysEinheit& unit = process.ErzeugnisEinheit();
    row.Turnover = turnover * unit.w();
    row.TurnoverUnit = unit.Name();
  }
  return row;
}

std::vector<TEI_All> AirColumns() {
  std::vector<TEI_All> columns{eiTOPP, eiSO2Equ};
  for (int ei = kEIFixFirst; ei <= kEIFixLast; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

std::vector<TEI_All> GhgColumns(bool compact) {
  if (compact) return {eiCO2Equ, eiCO2, eiCH4, eiN2O};
  std::vector<TEI_All> columns{eiCO2Equ};
  for (int ei = kEIGhgFirst; ei <= kEIGhgLast; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

}  // namespace

// ---- TFormEmissionResult --------------------------------------------------------------

TFormEmissionResult::TFormEmissionResult(std::vector<TEI_All> fixed, bool products, bool unknownProducts)
    : FFixed(std::move(fixed)), FProducts(products), FUnknownProducts(unknownProducts) {}

int TFormEmissionResult::ColumnEmissionIndex(int col) const {
  if (col < 1 || col > FixedColumnCount()) return 0;
  return FFixed[static_cast<std::size_t>(col - 1)];
}

int TFormEmissionResult::GetColumnCount() const { return FixedColumnCount() + (FProducts ? ProductCount() : 0); }

QString TFormEmissionResult::GetColumnName(int col) const {
  if (const int ei = ColumnEmissionIndex(col)) return ToQString(GetEmissionName(ei));
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  return product ? ToQString(product->GetName()) : QString();
}

double TFormEmissionResult::ItemValue(int col, int opt, TScope scope) const {
  if (const int ei = ColumnEmissionIndex(col)) return EmissionArray(ei).GetValue(scope, opt);
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  return product ? product->GetErg(opt, scope, kView) : 0;
}

TCompleteness TFormEmissionResult::ItemCompleteness(int col, int opt) const {
  if (const int ei = ColumnEmissionIndex(col)) return EmissionArray(ei).GetCompleteness(opt);
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  return product ? product->GetCompleteness(opt) : TCompleteness::cpNone;
}

bool TFormEmissionResult::Contributes(const TProzess& process, int opt) const {
  if (process.GetUmsatz(opt) == 0) return false;
  return Scope() == TScope::sc_Total || process.GetScope(kView) == Scope();
}

TExplanation TFormEmissionResult::ExplainCell(int col, int row) const {
  TExplanation explanation;
  if (const int ei = ColumnEmissionIndex(col)) {
    const auto index = static_cast<TEI_All>(ei);
    explanation = IsEquivalentIndex(ei) ? ExplainEquivalent(index, row) : ExplainEmission(index, row);
  } else if (const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1)) {
    explanation = ExplainProduct(*product, row);
  }
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

TExplanation TFormEmissionResult::ExplainEmission(TEI_All ei, int opt) const {
  TExplanation explanation;
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return explanation;
  processes->ForEachProcess([&](TProzess& process) {
    if (!Contributes(process, opt)) return;
    const double turnover = process.GetUmsatz(opt);
    const double amount = turnover * process.GetEF(ei);
    if (amount == 0 || PassesOn(process, ei)) return;
    explanation.Rows.push_back(ProcessRow(process, turnover, amount));
  });
  return explanation;
}

TExplanation TFormEmissionResult::ExplainProduct(const TBilanzProdukt& product, int opt) const {
  TExplanation explanation;
  const TProcessCollection* processes = ProjectProcesses();
  if (!processes) return explanation;
  processes->ForEachProcess([&](TProzess& process) {
    if (!Contributes(process, opt) || !BooksProduct(process, product)) return;
    const double turnover = process.GetUmsatz(opt);
    const double amount = turnover * ProductFactor(process, product);
    if (amount == 0 || (std::isnan(amount) && !FUnknownProducts)) return;
    explanation.Rows.push_back(ProcessRow(process, turnover, amount));
  });
  return explanation;
}

double TFormEmissionResult::ProductFactor(const TProzess& process, const TBilanzProdukt& product) const {
  return process.GetEFAir(&product);
}

bool TFormEmissionResult::BooksProduct(TProzess& process, const TBilanzProdukt& product) const {
  return EmitsProduct(process, product);
}

bool TFormEmissionResult::PassesOn(const TProzess&, TEI_All) const { return false; }

TExplanation TFormEmissionResult::ExplainEquivalent(TEI_All ei, int opt) const {
  TExplanation explanation;
  explanation.WithFactors = true;
  const auto addSubstance = [&](int index) {
    const double amount = EmissionArray(index).GetValue(Scope(), opt);
    const double weight = SubstanceWeight(ei, index);
    // A greenhouse gas is listed with its result even when the factor set weighs it 0.
    const bool listedWithoutWeight = ei == eiCO2Equ && IsGhgIndex(index);
    if (amount == 0 || (weight == 0 && !listedWithoutWeight)) return;
    TContribution row;
    row.NameMarkup = EmissionHtmlName(index);
    row.Amount = amount;
    row.Factor = weight;
    explanation.Rows.push_back(std::move(row));
  };
  for (int index = kEIFixFirst; index <= kEIFixLast; ++index) addSubstance(index);
  for (int index = kEIGhgFirst; index <= kEIGhgLast; ++index) addSubstance(index);

  // The project's own air emissions count with their weights; one whose
  // weight is not a number adds nothing to the equivalent, so it is left out.
  const TProductCollection* products = ProjectProducts();
  if (!products) return explanation;
  const auto addProduct = [&](TLirvoObject* object) {
    const auto* emission = dynamic_cast<const TAirEmission*>(object);
    if (!emission) return;
    const double amount = emission->GetErg(opt, Scope(), kView);
    const double weight = ProductWeight(ei, *emission);
    if (amount == 0 || weight == 0 || std::isnan(weight)) return;
    TContribution row;
    row.Name = emission->GetName();
    row.Amount = amount;
    row.Factor = weight;
    explanation.Rows.push_back(std::move(row));
  };
  for (int i = 0; i < products->CountGHG(); ++i) addProduct(products->GetFilteredGHG(i));
  // Own air emissions outside the greenhouse gases have no CO2 weight.
  if (ei != eiCO2Equ)
    for (int i = 0; i < products->CountAir(); ++i) addProduct(products->GetFilteredAir(i));
  return explanation;
}

// ---- The two windows ------------------------------------------------------------------

TFormResultAir::TFormResultAir() : TFormEmissionResult(AirColumns(), !Q6().CompactAir, true) {
  setObjectName(QStringLiteral("FormResultAir"));
}

QString TFormResultAir::GetTitle() const { return _("Luftschadstoffe"); }

std::vector<TBilanzProdukt*> TFormResultAir::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountAir, &TProductCollection::GetFilteredAir);
}

TFormResultGHG::TFormResultGHG() : TFormEmissionResult(GhgColumns(Q6().CompactGHG), !Q6().CompactGHG, false) {
  setObjectName(QStringLiteral("FormResultGHG"));
}

QString TFormResultGHG::GetTitle() const { return _("Treibhausgase"); }

std::vector<TBilanzProdukt*> TFormResultGHG::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountGHG, &TProductCollection::GetFilteredGHG);
}

void RegisterResultWindows() {
  TWindowManager& manager = WindowManager();
  manager.SetFactory(TWindowKind::AirResult, [] { return TFormResult::CreateOne<TFormResultAir>(); });
  manager.SetFactory(TWindowKind::GHGResult, [] { return TFormResult::CreateOne<TFormResultGHG>(); });
  RegisterOtherResultWindows();
}

}  // namespace lirvo
