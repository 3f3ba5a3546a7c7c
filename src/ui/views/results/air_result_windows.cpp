/*
 * Sets up the result tables for air pollutants and greenhouse gases by choosing their columns.
 * Each window passes a list of fixed emission kinds and, unless its compact flag is set, a product
 * list to a common emission model. The flags are read during construction. The factories
 * registered at the end create the windows through CreateOne, which runs Setup after the
 * constructors.
 */
#include "ui/views/results/air_result_windows.h"

#include "core/context.h"
#include "refdata/product_collection.h"
#include "ui/framework/base/ui_text.h"
#include "ui/framework/windows/window_manager.h"
#include "ui/views/results/other_result_windows.h"

namespace lirvo {

namespace {

// The order of this list is the order of the columns: the two equivalents first, then the range up
// to and including kEIFixLast.
std::vector<TEI_All> AirColumns() {
  std::vector<TEI_All> columns{eiTOPP, eiSO2Equ};
  for (int ei = kEIFixFirst; ei <= kEIFixLast; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

// The compact form is a fixed choice of four; the full one puts the equivalent before the whole
// range of gases.
std::vector<TEI_All> GhgColumns(bool compact) {
  if (compact) return {eiCO2Equ, eiCO2, eiCH4, eiN2O};
  std::vector<TEI_All> columns{eiCO2Equ};
  for (int ei = kEIGhgFirst; ei <= kEIGhgLast; ++ei) columns.push_back(static_cast<TEI_All>(ei));
  return columns;
}

/// `list` unless the display is compact.
std::optional<TFilteredProducts> UnlessCompact(bool compact, TFilteredProducts list) {
  if (compact) return std::nullopt;
  return list;
}

}  // namespace

// Hands the model to the base; an empty `products` means the table ends after the fixed columns.
TFormEmissionResult::TFormEmissionResult(TEmissionFamily family, std::vector<TEI_All> fixed,
                                         std::optional<TFilteredProducts> products, bool unknownProducts)
    : TFormResult(std::make_unique<TEmissionResultModel>(family, std::move(fixed), products, unknownProducts)) {}

TFormResultAir::TFormResultAir()
    : TFormEmissionResult(
          TEmissionFamily::Air, AirColumns(),
          UnlessCompact(Q6().CompactAir, {&TProductCollection::CountAir, &TProductCollection::GetFilteredAir}), true) {
  setObjectName(QStringLiteral("FormResultAir"));
}

QString TFormResultAir::GetTitle() const { return _("Luftschadstoffe"); }

// Uses the same emission family as the air window and differs in its columns, its product list and
// in leaving out unknown product amounts.
TFormResultGHG::TFormResultGHG()
    : TFormEmissionResult(
          TEmissionFamily::Air, GhgColumns(Q6().CompactGHG),
          UnlessCompact(Q6().CompactGHG, {&TProductCollection::CountGHG, &TProductCollection::GetFilteredGHG}), false) {
  setObjectName(QStringLiteral("FormResultGHG"));
}

QString TFormResultGHG::GetTitle() const { return _("Treibhausgase"); }

// Registers functions, not windows: a window is built when its factory is called.
void RegisterResultWindows() {
  TWindowManager& manager = WindowManager();
  manager.SetFactory(TWindowKind::AirResult, [] { return TFormResult::CreateOne<TFormResultAir>(); });
  manager.SetFactory(TWindowKind::GHGResult, [] { return TFormResult::CreateOne<TFormResultGHG>(); });
  RegisterOtherResultWindows();
}

}  // namespace lirvo
