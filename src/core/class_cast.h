/// A down-cast that asks the class tree once per class of object instead of
/// once per object.
#ifndef CORE_CLASS_CAST_H
#define CORE_CLASS_CAST_H

#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace lirvo {

/// `object` as a T: what dynamic_cast<T*>(object) answers (nullptr for none
/// or another class). Whether an object is a T follows from its class (and,
/// in a class that holds Base more than once, from which of them `object`
/// is), so the answer of dynamic_cast is kept per class met, keyed by the
/// address of its type information (never a wrong key: a class with two
/// such addresses is merely asked twice) and the place of `object` in it;
/// each later object costs a look through a short list instead of a walk up
/// the class tree that compares type names. For a T that has Base as a
/// non-virtual base (the static_cast does not compile otherwise); where the
/// T found is not the one `object` belongs to, it is asked every time.
template <typename T, typename Base>
T* ClassCast(Base* object) {
  static_assert(std::is_polymorphic_v<Base> && std::is_base_of_v<Base, T>);
  if (!object) return nullptr;
  enum class TAnswer { No, Yes, Ask };
  struct TKnown {
    const std::type_info* Type;
    std::ptrdiff_t Place;  ///< of `object` in the whole object
    TAnswer Answer;
  };
  // One list per thread: the model runs on one, but nothing here needs to know.
  thread_local std::vector<TKnown> classes;
  const std::type_info* type = &typeid(*object);
  const std::ptrdiff_t place = reinterpret_cast<const volatile char*>(object) -
                               static_cast<const volatile char*>(dynamic_cast<const volatile void*>(object));
  for (const TKnown& known : classes) {
    if (known.Type != type || known.Place != place) continue;
    if (known.Answer == TAnswer::Yes) return static_cast<T*>(object);
    if (known.Answer == TAnswer::No) return nullptr;
    return dynamic_cast<T*>(object);
  }
  T* cast = dynamic_cast<T*>(object);
  TAnswer answer = TAnswer::No;
  // The down-cast is sound where `object` is the Base of the T found.
  if (cast) answer = static_cast<Base*>(cast) == object ? TAnswer::Yes : TAnswer::Ask;
  classes.push_back({type, place, answer});
  return cast;
}

}  // namespace lirvo

#endif
