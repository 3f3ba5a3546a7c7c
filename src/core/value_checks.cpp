/*
 * Checks numbers and texts against fixed limits: a value in range passes silently, any other
 * throws EInvalidValue with the property, the value and the limit in its message. The checks that
 * take an object build that message through PropertyOf, and only once a value is refused. The text
 * checks compare the byte count first and decode the UTF-8 only when that is too large. Nothing
 * here keeps state, so the checks can run in any order.
 */
#include "core/value_checks.h"

#include "core/errors.h"
#include "core/root_object.h"
#include "core/text_encoding.h"

#include <charconv>
#include <cmath>

namespace lirvo {

std::string NumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so 32
  // suffice. to_chars writes no terminating zero, hence the string is built from the range up to
  // end.
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

namespace {

std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  // NextCodePoint moves pos past the character it reads; the loop counts calls, not bytes.
  for (std::size_t pos = 0; pos < utf8.size(); ++count) (void)NextCodePoint(utf8, pos);
  return count;
}

void CheckLength(std::size_t length, std::size_t limit, std::string_view what, const char* unit) {
  if (length <= limit) return;
  throw EInvalidValue(std::string(what) + ": text of " + std::to_string(length) + " " + unit + " is longer than the " +
                      std::to_string(limit) + " a file holds");
}

std::string PropertyOf(std::string_view what, const TLirvoRootObject& object) {
  return std::string(what) + " of '" + object.GetName() + "'";
}

}  // namespace

void CheckQuantity(double value, std::string_view what) {
  // This test must come first: a NaN compares false with everything and would slip through the
  // magnitude test below.
  if (!std::isfinite(value))
    throw EInvalidValue(std::string(what) + ": " + NumberText(value) + " is no finite number");
  if (std::abs(value) > kMaxQuantity)
    throw EInvalidValue(std::string(what) + ": " + NumberText(value) + " is beyond " + NumberText(kMaxQuantity));
}

void CheckQuantity(double value, std::string_view what, const TLirvoRootObject& object) {
  // The exact opposite of the two refusals in the other overload, so a value that gets past this
  // line is certain to throw there.
  if (std::isfinite(value) && std::abs(value) <= kMaxQuantity) return;
  CheckQuantity(value, PropertyOf(what, object));
}

void CheckFactor(double value, std::string_view what, const TLirvoRootObject& object) {
  if (!std::isnan(value)) CheckQuantity(value, what, object);
}

void CheckPerCapacity(double value, std::string_view what, const TLirvoRootObject& object) {
  CheckQuantityIn(value, -kMaxPerCapacity, kMaxPerCapacity, what, object);
}

void CheckQuantityIn(double value, double low, double high, std::string_view what, const TLirvoRootObject& object) {
  // Both bounds belong to the range.
  if (value >= low && value <= high) return;  // NaN fails both comparisons
  throw EInvalidValue(PropertyOf(what, object) + ": " + NumberText(value) + " is outside " + NumberText(low) + ".." +
                      NumberText(high));
}

bool IsEfficiency(double value) { return value >= kMinEfficiency && value <= kMaxEfficiency; }

void CheckEfficiency(double value, std::string_view what, const TLirvoRootObject& object) {
  CheckQuantityIn(value, kMinEfficiency, kMaxEfficiency, what, object);
}

void CheckYearHours(double value, std::string_view what, const TLirvoRootObject& object) {
  // Not CheckQuantityIn, because the lower bound is excluded: 0 is refused while 8760 passes. A
  // NaN fails the first comparison and is refused too.
  if (value > 0 && value <= kHoursOfAYear) return;
  throw EInvalidValue(PropertyOf(what, object) + ": " + NumberText(value) + " hours are outside more than 0 up to " +
                      NumberText(kHoursOfAYear));
}

void CheckCountIn(std::int64_t value, std::int64_t low, std::int64_t high, std::string_view what,
                  const TLirvoRootObject& object) {
  if (value >= low && value <= high) return;
  throw EInvalidValue(PropertyOf(what, object) + ": " + std::to_string(value) + " is outside " + std::to_string(low) +
                      ".." + std::to_string(high));
}

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  // Code points from 0x10000 on need a surrogate pair. U+1F600 is four bytes of UTF-8 and counts
  // 2, an "ä" is two bytes and counts 1.
  for (std::size_t pos = 0; pos < utf8.size();) units += NextCodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
  return units;
}

void CheckNameLength(std::string_view utf8, std::string_view what) {
  // Every UTF-16 unit takes at least one byte of UTF-8: short texts need no count.
  if (utf8.size() <= kMaxNameUnits) return;
  CheckLength(Utf16Length(utf8), kMaxNameUnits, what, "UTF-16 units");
}

void CheckCommentLength(std::string_view utf8, std::string_view what) {
  // A character takes at least one byte, so the byte count is an upper bound. 40000 times "ä" is
  // 80000 bytes, gets counted as 40000 characters and passes.
  if (utf8.size() <= kMaxCommentChars) return;
  CheckLength(CodePoints(utf8), kMaxCommentChars, what, "characters");
}

}  // namespace lirvo
