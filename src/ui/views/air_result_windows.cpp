/*
 * Fills the tables of the two emission result windows, air pollutants and greenhouse gases, and
 * registers the factories that open them. Columns count from 1: the fixed emissions come first,
 * then, where products are switched on, one column per product. ColumnEmissionIndex makes that
 * split, and the methods for name, value, completeness and explanation follow it in the same way.
 * The two window classes supply the fixed list, the switches and the source of the products; the
 * compact settings are read when a window is created.
 */
#include "ui/views/air_result_windows.h"

#include "core/context.h"
#include "core/translate.h"
#include "core/units.h"
#include "processes/emission_results.h"
#include "refdata/product_collection.h"
#include "ui/framework/ui_text.h"
#include "ui/framework/window_manager.h"
#include "ui/views/other_result_windows.h"

namespace lirvo {

namespace {

/// Result view the windows read.
constexpr int kView = 1;

const TSchadArray& EmissionArray(int ei) { return EmissionResults("TFormEmissionResult").At(ei, kView); }

// The order here is the order on screen: eiTOPP is column 1, eiSO2Equ column 2, and kEIFixFirst
// starts at column 3. The last index belongs to the range.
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

TFormEmissionResult::TFormEmissionResult(TEmissionFamily family, std::vector<TEI_All> fixed, bool products,
                                         bool unknownProducts)
    : FFamily(family), FFixed(std::move(fixed)), FProducts(products), FUnknownProducts(unknownProducts) {}

// Zero means that the column is no fixed one, which lets the callers use the result as a
// condition; an emission of index 0 could not be shown this way. With four fixed columns, column 4
// reads FFixed[3] and column 5 answers 0.
int TFormEmissionResult::ColumnEmissionIndex(int col) const {
  if (col < 1 || col > FixedColumnCount()) return 0;
  return FFixed[static_cast<std::size_t>(col - 1)];
}

int TFormEmissionResult::GetColumnCount() const { return FixedColumnCount() + (FProducts ? ProductCount() : 0); }

QString TFormEmissionResult::GetColumnName(int col) const {
  if (const int ei = ColumnEmissionIndex(col)) return ToQString(GetEmissionName(ei));
  // Products count from 0 behind the fixed columns: with four of those, column 5 gives 5 - 4 - 1 =
  // 0, the first product.
  const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1);
  return product ? ToQString(product->GetName()) : QString();
}

// A column with neither emission nor product gives 0, where ItemCompleteness gives cpNone.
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

TExplanation TFormEmissionResult::ExplainCell(int col, int row) const {
  TExplanation explanation;
  if (const int ei = ColumnEmissionIndex(col)) {
    const auto index = static_cast<TEI_All>(ei);
    explanation = IsEquivalentIndex(ei) ? ExplainEquivalent(index, row, Scope(), kView)
                                        : ExplainEmission(FFamily, index, row, Scope(), kView);
  } else if (const TBilanzProdukt* product = Product(col - FixedColumnCount() - 1)) {
    explanation = ExplainProductEmission(FFamily, *product, row, Scope(), kView, FUnknownProducts);
  }
  // Set last because each branch above replaces the whole explanation; a column that matches
  // neither still gets its value.
  explanation.CellValue = CellValue(col, row);
  return explanation;
}

// ---- The two windows ------------------------------------------------------------------

TFormResultAir::TFormResultAir() : TFormEmissionResult(TEmissionFamily::Air, AirColumns(), !Q6().CompactAir, true) {
  setObjectName(QStringLiteral("FormResultAir"));
}

QString TFormResultAir::GetTitle() const { return _("Luftschadstoffe"); }

// CompactAir switches these product columns off and leaves the fixed ones as they are.
std::vector<TBilanzProdukt*> TFormResultAir::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountAir, &TProductCollection::GetFilteredAir);
}

TFormResultGHG::TFormResultGHG()
    : TFormEmissionResult(TEmissionFamily::Air, GhgColumns(Q6().CompactGHG), !Q6().CompactGHG, false) {
  setObjectName(QStringLiteral("FormResultGHG"));
}

QString TFormResultGHG::GetTitle() const { return _("Treibhausgase"); }

// CompactGHG, in contrast, also cuts the fixed columns down to four.
std::vector<TBilanzProdukt*> TFormResultGHG::ColumnProducts() const {
  return ProjectFilteredProducts(&TProductCollection::CountGHG, &TProductCollection::GetFilteredGHG);
}

// WindowManager() belongs to the current context, so the factories hold for that session and a new
// one needs this call again.
void RegisterResultWindows() {
  TWindowManager& manager = WindowManager();
  manager.SetFactory(TWindowKind::AirResult, [] { return TFormResult::CreateOne<TFormResultAir>(); });
  manager.SetFactory(TWindowKind::GHGResult, [] { return TFormResult::CreateOne<TFormResultGHG>(); });
  RegisterOtherResultWindows();
}

}  // namespace lirvo
