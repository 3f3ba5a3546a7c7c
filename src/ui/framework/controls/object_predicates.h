/// The filter predicates of the object selection controls: which objects of a
/// collection a combo box or list box offers.
#ifndef UI_FRAMEWORK_CONTROLS_OBJECT_PREDICATES_H
#define UI_FRAMEWORK_CONTROLS_OBJECT_PREDICATES_H

#include <cstdint>
#include <span>
#include <string_view>

namespace lirvo {

class TLirvoRootObject;

/// A filter predicate: true when `candidate` (nullptr stands for "no object")
/// may be offered. `other` is an optional second object some predicates
/// compare with; the controls pass none. A plain function pointer, so that a
/// control can tell that the same filter is set again.
using TTestObject = bool (*)(const TLirvoRootObject* candidate, const TLirvoRootObject* other);

/// Every candidate.
bool AcceptAnyObject(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// No candidate.
bool AcceptNoObject(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// None, a freight-transport process, or a vehicle-mix process carrying goods.
bool IsGoodsTransportOrNone(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// An immaterial energy carrier.
bool IsImmaterialProduct(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A material energy carrier that is not a fuel.
bool IsMaterialNonFuelCarrier(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A process whose main output is an immaterial energy carrier and, when
/// `other` is given, is that product.
bool DeliversImmaterialProduct(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// None, a material, or an energy carrier with a specific weight above 0.
bool IsMaterialOrWeighedCarrier(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A process whose main output is a material or a fuel.
bool IsMaterialOrFuelProcess(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// None or a product whose specific weight is not 0.
bool HasSpecificWeight(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// None or an owner-list entry marked as owner.
bool IsMarkedOwner(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// None or an owner-list entry marked as reviewer.
bool IsMarkedReviewer(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A residue-treatment process.
bool IsResidualHandler(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A resource product.
bool IsResource(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A product category; with `other`, one whose kinds name `other`'s product class.
bool IsProductCategoryFor(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A process category; with `other`, one whose kinds name `other`'s process class.
bool IsProcessCategoryFor(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// A reference that names a project.
bool IsProjectReference(const TLirvoRootObject* candidate, const TLirvoRootObject* other);
/// None, a material or an energy carrier.
bool IsMaterialOrEnergyCarrierOrNone(const TLirvoRootObject* candidate, const TLirvoRootObject* other);

/// A predicate with the name the program knows it by.
struct TNamedPredicate {
  std::string_view Name;
  TTestObject Test;
};
/// The program's fixed set of predicates, in the order above.
std::span<const TNamedPredicate> ObjectPredicates();

/// True when `object` is an instance of the class registered under
/// `classTag` or of a class derived from it; for a tag outside the class
/// registry, when the object carries that tag itself. False for none and tag
/// 0; a kind the program does not build yet matches nothing.
bool IsInstanceOfTag(const TLirvoRootObject* object, std::int16_t classTag);

}  // namespace lirvo

#endif
