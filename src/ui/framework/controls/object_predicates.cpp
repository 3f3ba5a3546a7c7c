/*
 * Stateless tests on a candidate object, sharing one signature so that a list model can hold any
 * of them as a plain function pointer. Most narrow the candidate to a process, product, category,
 * owner or reference first and answer false when it is of another kind. They differ in how they
 * treat a null candidate, which some accept as "no object" and others reject. IsInstanceOfTag
 * supplies the class test for tags, and ObjectPredicates publishes the predicates with their
 * names.
 */
#include "ui/framework/controls/object_predicates.h"

#include "core/class_registry.h"
#include "core/class_tags.h"
#include "core/owners.h"
#include "core/root_object.h"
#include "processes/process.h"
#include "refdata/categories.h"
#include "refdata/products.h"
#include "refdata/references.h"

namespace lirvo {

namespace {

// A dynamic_cast of nullptr gives nullptr, so this and the two casts below can be handed a null
// candidate and report it like an object of the wrong class.
const TProzess* AsProcess(const TLirvoRootObject* object) { return dynamic_cast<const TProzess*>(object); }

/// The main output of `candidate` as a product; nullptr when the candidate is
/// no process or has no output.
const TProdukt* MainOutput(const TLirvoRootObject* candidate) {
  const TProzess* process = AsProcess(candidate);
  return process ? AsProdukt(process->GetErzeugnis()) : nullptr;
}

const TCategory* AsCategory(const TLirvoRootObject* object) { return dynamic_cast<const TCategory*>(object); }
const TQ6Owner* AsOwner(const TLirvoRootObject* object) { return dynamic_cast<const TQ6Owner*>(object); }

}  // namespace

bool IsInstanceOfTag(const TLirvoRootObject* object, std::int16_t classTag) {
  // Both answers below dereference the object, so null has to leave here.
  if (!object || classTag == kTagNone) return false;
  // Classes outside the registry (owner entries) match by their own tag.
  const TObjectClass* cls = FindObjectClass(classTag);
  return cls ? cls->IsInstance(*object) : object->RegID() == classTag;
}

// Accepts a null candidate as well, while AcceptNoObject rejects even that.
bool AcceptAnyObject(const TLirvoRootObject*, const TLirvoRootObject*) { return true; }

bool AcceptNoObject(const TLirvoRootObject*, const TLirvoRootObject*) { return false; }

bool IsGoodsTransportOrNone(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  // A vehicle mix qualifies only through its goods-transport flag, which its
  // class keeps; until that class exists no vehicle mix can be asked, so only
  // freight transports pass.
  return !candidate || IsInstanceOfTag(candidate, kTagTGueterVerkehr);
}

bool IsImmaterialProduct(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  return IsProductOf(candidate, TProductClass::ImmateriellerET);
}

// A product that counts as both MateriellerET and Brennstoff is turned away; the first test alone
// would let it through.
bool IsMaterialNonFuelCarrier(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  return IsProductOf(candidate, TProductClass::MateriellerET) && !IsProductOf(candidate, TProductClass::Brennstoff);
}

bool DeliversImmaterialProduct(const TLirvoRootObject* candidate, const TLirvoRootObject* other) {
  const TProdukt* output = MainOutput(candidate);
  if (!output || !output->IsA(TProductClass::ImmateriellerET)) return false;
  // Compares addresses, so `other` must be the very product object the process delivers, not an
  // equal one. Without `other`, an immaterial output is enough.
  return !other || output == other;
}

// Null is accepted first, because afterwards a null product means the candidate is of another kind
// and fails. A material passes whatever its weight; an energy carrier of weight 0 fails and one of
// 0.8 passes.
bool IsMaterialOrWeighedCarrier(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  if (!candidate) return true;
  const TProdukt* product = AsProdukt(candidate);
  if (!product) return false;
  if (product->IsA(TProductClass::Material)) return true;
  return product->IsA(TProductClass::Energietraeger) && product->GetSpecWeight() > 0;
}

// The classes asked about are those of the output, not of the process. A null candidate has no
// output and fails.
bool IsMaterialOrFuelProcess(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  const TProdukt* output = MainOutput(candidate);
  return output && (output->IsA(TProductClass::Material) || output->IsA(TProductClass::Brennstoff));
}

bool HasSpecificWeight(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  if (!candidate) return true;
  const TProdukt* product = AsProdukt(candidate);
  // Tests for unequal to 0, not above 0 as IsMaterialOrWeighedCarrier does: 0 fails, while 0.5 and
  // -1 both pass.
  return product && product->GetSpecWeight() != 0;
}

// An object that is not an owner-list entry fails, even though null passes.
bool IsMarkedOwner(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  if (!candidate) return true;
  const TQ6Owner* owner = AsOwner(candidate);
  return owner && owner->IsOwner();
}

bool IsMarkedReviewer(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  if (!candidate) return true;
  const TQ6Owner* owner = AsOwner(candidate);
  // Only the reviewer mark counts here; whether the entry is also marked as owner is not asked.
  return owner && owner->IsReviewer();
}

// Rejects a null candidate, because IsInstanceOfTag answers false for it; IsGoodsTransportOrNone
// has to test for null itself to accept it.
bool IsResidualHandler(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  return IsInstanceOfTag(candidate, kTagTResidualHandler);
}

bool IsResource(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  return IsProductOf(candidate, TProductClass::Ressource);
}

bool IsProductCategoryFor(const TLirvoRootObject* candidate, const TLirvoRootObject* other) {
  const TCategory* category = AsCategory(candidate);
  // The general kind is settled before `other` is looked at, so a process category fails here even
  // when no `other` is given.
  if (!category || category->GeneralOC() != TCategoryOC::OCProduct) return false;
  return !other || category->MatchesProductType(other->RegID());
}

bool IsProcessCategoryFor(const TLirvoRootObject* candidate, const TLirvoRootObject* other) {
  const TCategory* category = AsCategory(candidate);
  if (!category || category->GeneralOC() != TCategoryOC::OCProcess) return false;
  // Matches by the class tag of `other`, so two processes of the same class get the same answer.
  return !other || category->MatchesProcessType(other->RegID());
}

// Null fails the cast and is rejected, so this predicate does not offer "no object".
bool IsProjectReference(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  const auto* reference = dynamic_cast<const TReference*>(candidate);
  return reference && reference->RefType() == TRefType::rtProject;
}

// The weight plays no part: an energy carrier of weight 0 passes here but fails
// IsMaterialOrWeighedCarrier.
bool IsMaterialOrEnergyCarrierOrNone(const TLirvoRootObject* candidate, const TLirvoRootObject*) {
  return !candidate || IsProductOf(candidate, TProductClass::Material) ||
         IsProductOf(candidate, TProductClass::Energietraeger);
}

std::span<const TNamedPredicate> ObjectPredicates() {
  // Static storage keeps the table alive after the return, which the returned span needs because
  // it only points into it. A new predicate can be found by name only once it has an entry here.
  static constexpr TNamedPredicate kPredicates[] = {
      {"AcceptAnyObject", &AcceptAnyObject},
      {"AcceptNoObject", &AcceptNoObject},
      {"IsGoodsTransportOrNone", &IsGoodsTransportOrNone},
      {"IsImmaterialProduct", &IsImmaterialProduct},
      {"IsMaterialNonFuelCarrier", &IsMaterialNonFuelCarrier},
      {"DeliversImmaterialProduct", &DeliversImmaterialProduct},
      {"IsMaterialOrWeighedCarrier", &IsMaterialOrWeighedCarrier},
      {"IsMaterialOrFuelProcess", &IsMaterialOrFuelProcess},
      {"HasSpecificWeight", &HasSpecificWeight},
      {"IsMarkedOwner", &IsMarkedOwner},
      {"IsMarkedReviewer", &IsMarkedReviewer},
      {"IsResidualHandler", &IsResidualHandler},
      {"IsResource", &IsResource},
      {"IsProductCategoryFor", &IsProductCategoryFor},
      {"IsProcessCategoryFor", &IsProcessCategoryFor},
      {"IsProjectReference", &IsProjectReference},
      {"IsMaterialOrEnergyCarrierOrNone", &IsMaterialOrEnergyCarrierOrNone},
  };
  return kPredicates;
}

}  // namespace lirvo
