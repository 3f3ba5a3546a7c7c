#include "exchange/ecospold/spold_codes.h"

#include "core/html_escape.h"

#include "core/utilities.h"
#include "refdata/locations.h"
#include "refdata/name_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace lirvo {

namespace {

// The country list of the format (ISO 3166 as it stood when the format was
// published: "TP", "FX", "AN" and "CS" are in it, later codes are not).
constexpr std::string_view kCountryCodes =
    "AF AL DZ AS AD AO AI AQ AG AR AM AW AU AT AZ BS BH BD BB BY BE BZ BJ BM BT BO BA BW BV BR IO BN BG BF BI "
    "KH CM CA CV KY CF TD CL CN CX CC CO KM CG CK CR CI HR CU CY CZ DK DJ DM DO TP EC EG SV GQ ER EE ET FK FO "
    "FJ FI FR FX GF PF TF GA GM GE DE GH GI GR GL GD GP GU GT GN GW GY HT HM HN HK HU IS IN ID IR IQ IE IL IT "
    "JM JP JO KZ KE KI KP KR KW KG LA LV LB LS LR LY LI LT LU MO MK MG MW MY MV ML MT MH MQ MR MU YT MX FM MD "
    "MC MN MS MA MZ MM NA NR NP NL AN NC NZ NI NE NG NU NF MP NO OM PK PW PA PG PY PE PH PN PL PT PR QA RE RO "
    "RU RW KN LC VC WS SM ST SA SN SC SL SG SK SI SB SO ZA ES LK SH PM SD SR SJ SZ SE CH SY TW TJ TZ TH TG TK "
    "TO TT TN TR TM TC TV UG UA AE GB US UM UY UZ VU VA VE VN VG VI WF EH YE CS CD ZM ZW";

// The language list of the format (ISO 639 with the old codes "iw", "in", "ji", "jw", "mo", "sh").
constexpr std::string_view kLanguageCodes =
    "ab aa af sq am ar hy as ay az ba eu bn dz bh bi br bg my be km ca zh co hr cs da nl en eo et fo fa fj fi "
    "fr fy gl ka de el kl gn gu ha iw he hi hu is in id ia ie iu ik ga it ja jw kn ks kk rw ky rn ko ku lo la "
    "lv ln lt mk mg ms ml mt gv mi mr mo mn na ne no oc or om ps pl pt pa qu rm ro ru sm sg sa gd sr sh st tn "
    "sn sd si ss sk sl so es su sw sv tl tg ta tt te th bo ti to ts tr tk tw ug uk ur uz vi vo cy wo xh ji yi "
    "yo zu";

/// Whether `code` (two characters) is one of the blank-separated pairs of `list`.
bool InPairList(std::string_view list, std::string_view code) {
  if (code.size() != 2) return false;
  for (std::size_t i = 0; i + 1 < list.size(); i += 3)
    if (list.substr(i, 2) == code) return true;
  return false;
}

/// The regional codes of the world regions. Where the region matches one of
/// the regions commonly used in life-cycle inventories its code is taken
/// ("GLO", "RAF", "RNA", "RLA", "RAS", "RME", "RER", "OCE"); the others are
/// made from their parent's code and a short suffix.
struct TRegionCode {
  std::uint8_t Region;
  const char* Code;
};
constexpr std::array<TRegionCode, 23> kRegionCodes{{
    {0, "GLO"},      {10, "RAF"},      {12, "RAF-N"},   {14, "RAF-W"},   {15, "RAF-S"},   {16, "RAF-CE"},
    {20, "RAM"},     {22, "RNA"},      {25, "RLA"},     {26, "RAM-C"},   {27, "RAM-CAR"}, {30, "RAS"},
    {33, "RME"},     {35, "RAS-SE"},   {36, "RAS-C"},   {40, "RER"},     {41, "RER-WC"},  {42, "RER-E"},
    {43, "RER-SE"},  {45, "RER-WB"},   {50, "OCE"},     {51, "OCE-AU"},  {52, "OCE-JNP"},
}};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsSpoldCountryCode(std::string_view code) { return InPairList(kCountryCodes, code); }

std::string SpoldCountryCodeOf(std::string_view text) {
  text = TrimText(text);
  if (text.size() == 2) {
    std::string code(text);
    std::transform(code.begin(), code.end(), code.begin(), Upper);
    if (IsSpoldCountryCode(code)) return code;
  }
  if (text.empty()) return {};
  for (std::size_t i = 0; i + 1 < kCountryCodes.size(); i += 3) {
    const std::string_view code = kCountryCodes.substr(i, 2);
    if (CountryName(LettersToCountryCode(code)) == text) return std::string(code);
  }
  return {};
}

bool IsSpoldLanguageCode(std::string_view code) { return InPairList(kLanguageCodes, code); }

std::string SpoldRegionalCode(const TQ6Location& location) {
  if (location.KindLocation() == TKindLocation::lRegion) {
    for (const TRegionCode& entry : kRegionCodes)
      if (entry.Region == location.RegionCode()) return entry.Code;
    return "GLO";  // a region of no table of ours lies at least in the world
  }
  if (location.CountryCode() == kWorldCountryCode) return "GLO";
  return CountryCodeToLetters(location.CountryCode());
}

std::string SpoldLanguageCode(std::uint32_t localeId) {
  std::string code = GetLocaleString(localeId, LOCALE_SISO639LANGNAME);
  std::transform(code.begin(), code.end(), code.begin(), Lower);
  if (IsSpoldLanguageCode(code)) return code;
  code = GetLocaleString(localeId, LOCALE_SABBREVLANGNAME).substr(0, 2);
  std::transform(code.begin(), code.end(), code.begin(), Lower);
  if (IsSpoldLanguageCode(code)) return code;
  return "en";
}

int SpoldYear(TDateTime value) {
  if (!std::isfinite(value)) value = 0;
  // Day values of the years 1 and 9999 (the range xs:dateTime writes with four digits).
  value = std::clamp(value, -693593.0, 2958465.0);
  int year = 0, month = 0, day = 0;
  DecodeDate(std::floor(value), year, month, day);
  return std::clamp(year, 1, 9999);
}

std::string SpoldDateTime(TDateTime value) {
  if (!std::isfinite(value)) value = 0;
  value = std::clamp(value, -693593.0, 2958465.0);
  double day = std::floor(value);
  long seconds = std::lround((value - day) * 86400.0);
  if (seconds >= 86400) {
    day += 1;
    seconds -= 86400;
  }
  int year = 0, month = 0, dayOfMonth = 0;
  DecodeDate(day, year, month, dayOfMonth);
  if (year > 9999) year = 9999, month = 12, dayOfMonth = 31, seconds = 86399;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02ld:%02ld:%02ld", std::clamp(year, 1, 9999), month,
                dayOfMonth, seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

}  // namespace lirvo
