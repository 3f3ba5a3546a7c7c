/// Downcasts of owning pointers: the object either changes hands as the class
/// asked for, or is freed; it is never leaked and never handed on as a class
/// it is not.
#ifndef CORE_OWNING_CAST_H
#define CORE_OWNING_CAST_H

#include "core/errors.h"

#include <memory>
#include <string>
#include <string_view>

namespace lirvo {

/// The object of `p` as a To, or nullptr (the object freed) when it is none;
/// nullptr for nullptr.
template <class To, class From>
[[nodiscard]] std::unique_ptr<To> OwningCastOrNull(std::unique_ptr<From> p) noexcept {
  To* to = dynamic_cast<To*>(p.get());
  if (!to) return nullptr;
  p.release();  // `to` owns it from here
  return std::unique_ptr<To>(to);
}

/// The object of `p` as a To; nullptr for nullptr. An object that is no To is
/// freed and raises EQ6InternalError naming `where` (the routine): callers use
/// it where the class was settled before, so another one is a fault of the
/// program, not of the data.
template <class To, class From>
[[nodiscard]] std::unique_ptr<To> OwningCast(std::unique_ptr<From> p, std::string_view where) {
  if (!p) return nullptr;
  std::unique_ptr<To> result = OwningCastOrNull<To>(std::move(p));
  if (!result) throw EQ6InternalError(std::string(where) + ": object of another class than expected");
  return result;
}

}  // namespace lirvo

#endif
