/// The members over the products of the project with their costs and fuel
/// properties, and over the categories, data sources, literature references
/// and the projects recorded among the references. Products can be renamed
/// and their price, composition, biogenic share and density changed; the
/// other objects are read only.
#include "automation/lirvo_automation.h"
#include "automation/lirvo_server.h"
#include "automation/member_support.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/lirvo_collection.h"
#include "core/value_checks.h"
#include "refdata/categories.h"
#include "refdata/energy_carriers.h"
#include "refdata/gas_fuels.h"
#include "refdata/product_collection.h"
#include "refdata/products.h"
#include "refdata/references.h"
#include "refdata/solid_liquid_fuels.h"

#include <string>

namespace lirvo::automation {

namespace {

const TLirvoCollection* Collection(TCollectionSlot slot) { return Q6().ProjectCollections.Get(slot); }

std::int32_t CountOf(TCollectionSlot slot) {
  const TLirvoCollection* collection = Collection(slot);
  return collection ? collection->Count() : 0;
}

/// The object at `i` of the collection in `slot`; EListIndexError outside it.
TLirvoObject* ObjectIn(TCollectionSlot slot, std::int32_t i, const char* what) {
  CheckPosition(i, CountOf(slot), what);
  return Collection(slot)->Object(i);
}

bool IsSolidContent(std::int32_t j) { return j >= 0 && j < static_cast<std::int32_t>(kSolidFuelContentCount); }
bool IsGasContent(std::int32_t j) { return j >= 0 && j < static_cast<std::int32_t>(kGasContentCount); }

/// The `i`-th (from 0) reference that stands for a project; nullptr when
/// there are not that many.
const TReference* ProjectReference(std::int32_t i) {
  const TLirvoCollection* references = Collection(TCollectionSlot::References);
  if (!references || i < 0) return nullptr;
  std::int32_t n = 0;
  for (int k = 0; k < references->Count(); ++k) {
    const auto* reference = dynamic_cast<const TReference*>(references->Object(k));
    if (!reference || reference->RefType() != TRefType::rtProject) continue;
    if (n++ == i) return reference;
  }
  return nullptr;
}

}  // namespace

// ---- Products -----------------------------------------------------------------------------------

void TLirvoServer::GetCountProducts(TCall& call) { call.Result = CountOf(TCollectionSlot::Products); }

void TLirvoServer::GetProductIndex(TCall& call) {
  call.Result = PositionOfText(ProjectProducts(), call.Text(0), "ProductIndex");
}

void TLirvoServer::GetProductName(TCall& call) {
  if (const TLirvoObject* product = ProductAt(call.Int(0))) call.Result = product->DomName();
}

void TLirvoServer::SetProductName(TCall& call) {
  TLirvoObject* product = ProductAt(call.Int(0));
  if (CheckProductEditRight(product)) product->SetDomName(call.Text(1));
}

void TLirvoServer::GetProductGUID(TCall& call) { call.Result = GUIDText(ProductAt(call.Int(0))); }

void TLirvoServer::GetProductRegId(TCall& call) {
  if (const TLirvoObject* product = ProductAt(call.Int(0))) call.Result = static_cast<std::int32_t>(product->RegID());
}

void TLirvoServer::GetProductCategoryGUID(TCall& call) {
  if (const TLirvoObject* product = ProductAt(call.Int(0))) call.Result = GUIDText(product->GetCategory());
}

void TLirvoServer::GetProductCost(TCall& call) {
  if (const auto* product = dynamic_cast<const TProdukt*>(ProductAt(call.Int(0)))) call.Result = product->VarKosten();
}

void TLirvoServer::SetProductCost(TCall& call) {
  auto* product = dynamic_cast<TProdukt*>(ProductAt(call.Int(0)));
  if (CheckProductEditRight(product)) product->SetVarKosten(call.Double(1));
}

void TLirvoServer::GetProductContent(TCall& call) {
  const TLirvoObject* product = ProductAt(call.Int(0));
  const std::int32_t j = call.Int(1);
  if (const auto* fuel = dynamic_cast<const TFBrennstoff*>(product); fuel && IsSolidContent(j))
    call.Result = fuel->GetSfGehalt(static_cast<TContentSolidFuel>(j));
  else if (const auto* gas = dynamic_cast<const TGas*>(product); gas && IsGasContent(j))
    call.Result = gas->GetGasContent(static_cast<TContentGas>(j));
}

void TLirvoServer::SetProductContent(TCall& call) {
  TLirvoObject* product = ProductAt(call.Int(0));
  if (!CheckProductEditRight(product)) return;
  const std::int32_t j = call.Int(1);
  if (auto* fuel = dynamic_cast<TFBrennstoff*>(product); fuel && IsSolidContent(j))
    fuel->SetSfContent(static_cast<TContentSolidFuel>(j), call.Double(2));
  else if (auto* gas = dynamic_cast<TGas*>(product); gas && IsGasContent(j))
    gas->SetGasContent(static_cast<TContentGas>(j), call.Double(2));
}

void TLirvoServer::GetProductBiogenShare(TCall& call) {
  const TLirvoObject* product = ProductAt(call.Int(0));
  if (dynamic_cast<const TFBrennstoff*>(product) || dynamic_cast<const TGas*>(product))
    call.Result = dynamic_cast<const TBrennstoff*>(product)->BiogenShare();
}

void TLirvoServer::SetProductBiogenShare(TCall& call) {
  TLirvoObject* product = ProductAt(call.Int(0));
  if (!CheckProductEditRight(product)) return;
  if (!dynamic_cast<TFBrennstoff*>(product) && !dynamic_cast<TGas*>(product)) return;
  // A share outside 0..1 is the client's mistake, not the program's.
  CheckQuantityIn(call.Double(1), 0, 1, "Biogenic share", *product);
  dynamic_cast<TBrennstoff*>(product)->SetBiogenShare(call.Double(1));
}

void TLirvoServer::GetProductDensity(TCall& call) {
  if (const auto* fuel = dynamic_cast<const TFBrennstoff*>(ProductAt(call.Int(0)))) call.Result = fuel->Density();
}

void TLirvoServer::SetProductDensity(TCall& call) {
  TLirvoObject* product = ProductAt(call.Int(0));
  if (!CheckProductEditRight(product)) return;
  if (auto* fuel = dynamic_cast<TFBrennstoff*>(product)) fuel->SetDensity(call.Double(1));
}

// ---- Categories ---------------------------------------------------------------------------------

void TLirvoServer::GetCountCategories(TCall& call) { call.Result = CountOf(TCollectionSlot::Categories); }

void TLirvoServer::GetCategoryName(TCall& call) {
  if (const TLirvoObject* category = ObjectIn(TCollectionSlot::Categories, call.Int(0), "CategoryName"))
    call.Result = category->GetName();
}

void TLirvoServer::GetCategoryGUID(TCall& call) {
  call.Result = GUIDText(ObjectIn(TCollectionSlot::Categories, call.Int(0), "CategoryGUID"));
}

void TLirvoServer::GetCategoryType(TCall& call) {
  if (const auto* category = dynamic_cast<const TCategory*>(ObjectIn(TCollectionSlot::Categories, call.Int(0),
                                                                      "CategoryType")))
    call.Result = static_cast<std::int32_t>(category->GeneralOC());
}

// ---- Sources ------------------------------------------------------------------------------------

void TLirvoServer::GetCountSources(TCall& call) { call.Result = CountOf(TCollectionSlot::Sources); }

void TLirvoServer::GetSourceGUID(TCall& call) {
  const TLirvoObject* source = ObjectIn(TCollectionSlot::Sources, call.Int(0), "SourceGUID");
  if (!source) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  call.Result = GUIDText(source);
}

void TLirvoServer::GetSourceName(TCall& call) {
  const TLirvoObject* source = ObjectIn(TCollectionSlot::Sources, call.Int(0), "SourceName");
  if (!source) {
    FLastLirvoError = ge_IndexOutOfRange;
    return;
  }
  call.Result = source->GetName();
}

// ---- References and projects --------------------------------------------------------------------

void TLirvoServer::GetCountReferences(TCall& call) { call.Result = CountOf(TCollectionSlot::References); }

void TLirvoServer::GetReferenceGUID(TCall& call) {
  call.Result = GUIDText(ObjectIn(TCollectionSlot::References, call.Int(0), "ReferenceGUID"));
}

void TLirvoServer::GetReferenceName(TCall& call) {
  if (const TLirvoObject* reference = ObjectIn(TCollectionSlot::References, call.Int(0), "ReferenceName"))
    call.Result = reference->GetName();
}

void TLirvoServer::GetCountProjects(TCall& call) {
  std::int32_t n = 0;
  if (const TLirvoCollection* references = Collection(TCollectionSlot::References))
    for (int k = 0; k < references->Count(); ++k)
      if (const auto* reference = dynamic_cast<const TReference*>(references->Object(k));
          reference && reference->RefType() == TRefType::rtProject)
        ++n;
  call.Result = n;
}

void TLirvoServer::GetProjectName(TCall& call) {
  if (const TReference* reference = ProjectReference(call.Int(0))) call.Result = reference->GetName();
}

void TLirvoServer::GetProjectGUID(TCall& call) {
  if (const TReference* reference = ProjectReference(call.Int(0))) call.Result = GUIDText(reference);
}

}  // namespace lirvo::automation
