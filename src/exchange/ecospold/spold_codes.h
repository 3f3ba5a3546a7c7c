/// The code lists of EcoSpold 01 datasets: the ISO 3166 country codes and ISO
/// 639 language codes the format accepts, the regional codes of our locations,
/// and the text rules of its fields (lengths counted in characters, no
/// characters XML cannot carry).
#ifndef EXCHANGE_ECOSPOLD_SPOLD_CODES_H
#define EXCHANGE_ECOSPOLD_SPOLD_CODES_H

#include "core/clock.h"
#include "core/html_escape.h"  // XmlSafeText: the one rule of texts in markup

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lirvo {

class TQ6Location;

/// True when `code` is one of the two-letter country codes (upper case) the
/// format's country list holds.
bool IsSpoldCountryCode(std::string_view code);
/// The country code of the list that `text` names: the text itself when it is
/// such a code (in either case), else the code whose country name (in the
/// data language) it equals; empty when none.
std::string SpoldCountryCodeOf(std::string_view text);
/// True when `code` is one of the two-letter language codes (lower case) the
/// format's language list holds.
bool IsSpoldLanguageCode(std::string_view code);

/// The regional code of a location (at most 7 capital letters, digits and
/// hyphens): the two letters of a country's or a sublocation's country code,
/// "GLO" for the world and its stand-in country AA, and a fixed code per world
/// region ("RER" Europe, "RAS" Asia, ...).
std::string SpoldRegionalCode(const TQ6Location& location);

/// The language code of a locale id from the format's list: the locale's ISO
/// 639 code, else the first two letters of its abbreviated language name in
/// lower case; "en" when neither is in the list.
std::string SpoldLanguageCode(std::uint32_t localeId);

/// A date value as "yyyy-mm-ddThh:mm:ss" (xs:dateTime without time zone),
/// whatever the user's locale; the year is held within 1..9999.
std::string SpoldDateTime(TDateTime value);
/// The year of a date value, held within 1..9999.
int SpoldYear(TDateTime value);

}  // namespace lirvo

#endif
