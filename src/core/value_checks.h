/// The checks of the model's setters: numbers the next computation can go on
/// with, texts the files can hold. A refused value raises EInvalidValue and
/// changes nothing.
#ifndef CORE_VALUE_CHECKS_H
#define CORE_VALUE_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lirvo {

class TLirvoRootObject;

/// The largest magnitude of a quantity a user enters (a demand, a link's
/// value). A trillion times the world's yearly energy use in kWh is about
/// 1e26; 1e18 stays far above any real quantity in any unit the program
/// offers, and leaves the balance's products of chain factors (each up to
/// 1e100 and more) finite, where 1e308 overflows at the first factor above 1.
inline constexpr double kMaxQuantity = 1e18;

/// The hours of a year: no plant runs longer.
inline constexpr double kHoursOfAYear = 8760;

/// The largest magnitude of a value per unit of a plant's capacity (an area
/// per MW): a tiny capacity makes it large (a field without yield gets the
/// smallest capacity and an area per capacity of 1e34), and its products
/// with quantities up to kMaxQuantity and chain factors stay finite.
inline constexpr double kMaxPerCapacity = 1e100;

/// The range of an efficiency (output per unit of main input, in the
/// products' base units). Every demand on a main input is divided by it, so
/// it is positive and no subnormal number (whose reciprocal is infinite);
/// the smallest, a millionth, is a gram won from a tonne of ore. The
/// largest is what a process workbook may state (fractions below 1000); an
/// efficiency above it would shrink a plant's every input and emission to
/// nothing.
inline constexpr double kMinEfficiency = 1e-6;
inline constexpr double kMaxEfficiency = 1000;

/// The range of a demand of an energy-system option (MW or TJ a year) other
/// than 0: the smallest a megajoule, far above the subnormal numbers whose
/// share of any generation the balance cannot tell from rounding; the
/// largest a thousand times the world's yearly electricity in TJ, whose
/// products with every chain factor stay finite.
inline constexpr double kMinSystemDemand = 1e-6;
inline constexpr double kMaxSystemDemand = 1e9;

/// The longest name a file holds: a wide string with a 16-bit count of UTF-16 units.
inline constexpr std::size_t kMaxNameUnits = 65535;
/// The longest comment a file holds: an 8-bit string with a 16-bit byte count,
/// one byte for each character.
inline constexpr std::size_t kMaxCommentChars = 65535;

/// Refuses a number that is not finite or whose magnitude exceeds kMaxQuantity
/// (EInvalidValue naming `what` and the value).
void CheckQuantity(double value, std::string_view what);
/// CheckQuantity of property `what` of `object`: the refusal names both (the
/// name is only looked up for a refusal, so a setter pays nothing for it).
void CheckQuantity(double value, std::string_view what, const TLirvoRootObject& object);
/// CheckQuantity for an emission factor, which may also be NaN: the model's
/// mark of a factor that is not known (a workbook's "nb"), which the
/// balance books as such. Infinities and magnitudes beyond kMaxQuantity are
/// refused.
void CheckFactor(double value, std::string_view what, const TLirvoRootObject& object);
/// Refuses a value per unit of capacity that is not finite or whose
/// magnitude exceeds kMaxPerCapacity.
void CheckPerCapacity(double value, std::string_view what, const TLirvoRootObject& object);
/// Refuses a number that is not finite or lies outside low..high (a share, a
/// number of hours), naming property `what` of `object` and the range.
void CheckQuantityIn(double value, double low, double high, std::string_view what, const TLirvoRootObject& object);
/// Whether `value` is an efficiency a process may have: kMinEfficiency up to
/// kMaxEfficiency (NaN is none).
bool IsEfficiency(double value);
/// Refuses (EInvalidValue naming property `what` of `object` and the range)
/// a value that IsEfficiency does not take.
void CheckEfficiency(double value, std::string_view what, const TLirvoRootObject& object);
/// Refuses a number of operating hours a year outside more than 0 up to
/// 8760, naming property `what` of `object`.
void CheckYearHours(double value, std::string_view what, const TLirvoRootObject& object);
/// Refuses a whole number outside low..high (a count, a slot), naming
/// property `what` of `object` and the range.
void CheckCountIn(std::int64_t value, std::int64_t low, std::int64_t high, std::string_view what,
                  const TLirvoRootObject& object);
/// Refuses a UTF-8 text of more than kMaxNameUnits UTF-16 units.
void CheckNameLength(std::string_view utf8, std::string_view what);
/// Refuses a UTF-8 text of more than kMaxCommentChars characters.
void CheckCommentLength(std::string_view utf8, std::string_view what);

/// A number as the refusals write it: the shortest text that reads back as
/// the same double ("5e-324", "1e+18"), "NaN", "+Inf" or "-Inf".
std::string NumberText(double value);

/// The number of UTF-16 units of a UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);

}  // namespace lirvo

#endif
