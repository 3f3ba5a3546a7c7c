/*
 * Keeps one constant table of emission kinds, indexed -3..45, and answers questions about them:
 * names, weighting and concentration factors, export GUIDs and the entries of selection lists.
 * Lookups go through EmissionKind, which shifts the index by kEIFirst to find the row, so the
 * table has to be dense and ordered. GUIDs are computed from the index instead of being stored,
 * and can be turned back into it. Four short index lists define what each selection list offers
 * and in which order. All shared data is constant, so the functions can be called in any order.
 */
#include "refdata/emission_catalogue.h"

#include "core/errors.h"
#include "core/translate.h"
#include "core/utilities.h"

#include <array>
#include <string>

namespace lirvo {
namespace {

using enum TPpmRule;

// Molar volume of an ideal gas at norm conditions (0 °C, 1 atm), l/mol: every
// gas's concentration factor is its molar mass over it, so a ppm means the same
// share of molecules whatever the gas.
constexpr double kMolarVolume = 22.414;

// Columns: index, name, HTML name, molar mass M (g/mol; atomic weights C 12.01115,
// H 1.00797, O 15.9994, N 14.0067, S 32.064, Cl 35.453, F 18.9984), concentration
// rule, fixed concentration factor, SO2 equivalent, TOPP weight. NOx counts as
// NO2; NMVOC, a mixture, at a mean molar mass of 26.25247 g/mol.
// clang-format off
constexpr std::array<TEmissionKind, kEICount> kCatalogue{{
  {-3, N_("TOPP-Äquivalent"),    nullptr,                         0,         None,  0,                  0,                  0},
  {-2, N_("SO2-Äquivalent"),     N_("SO<sub>2</sub>-Äquivalent"), 0,         None,  0,                  0,                  0},
  {-1, N_("CO2-Äquivalent"),     N_("CO<sub>2</sub>-Äquivalent"), 0,         None,  0,                  0,                  0},
  {0,  N_("nichts"),             nullptr,                         0,         None,  0,                  0,                  0},
  {1,  "SO2",                    "SO<sub>2</sub>",                64.0628,   Molar, 0,                  1,                  0},
  {2,  "NOx",                    "NO<sub>x</sub>",                46.0055,   Molar, 0,                  0.6962515351425373, 1.22},
  {3,  "HCl",                    nullptr,                         36.46097,  Molar, 0,                  0.8785120088686614, 0},
  {4,  "HF",                     nullptr,                         20.00637,  Molar, 0,                  1.6010600623701352, 0},
  {5,  N_("Staub"),              nullptr,                         0,         Fixed, 0,                  0,                  0},
  {6,  "CO",                     nullptr,                         28.01055,  Molar, 0,                  0,                  0.11},
  {7,  "NMVOC",                  nullptr,                         26.25247,  Molar, 0,                  0,                  1},
  {8,  "H2S",                    "H<sub>2</sub>S",                34.07994,  Molar, 0,                  1.8797803047775319, 0},
  {9,  "NH3",                    "NH<sub>3</sub>",                17.03061,  Molar, 0,                  1.88081342946612,   0},
  {10, N_("Flugasche"),          nullptr,                         0,         Fixed, 0,                  0,                  0},
  {11, N_("anderer Staub"),      nullptr,                         0,         Fixed, 0,                  0,                  0},
  {12, "CO2",                    "CO<sub>2</sub>",                44.00995,  Molar, 0,                  0,                  0},
  {13, "CH4",                    "CH<sub>4</sub>",                16.04303,  Molar, 0,                  0,                  0.014},
  {14, "N2O",                    "N<sub>2</sub>O",                44.0128,   Molar, 0,                  0,                  0},
  {15, "HFC-23",                 nullptr,                         70.01432,  Molar, 0,                  0,                  0},
  {16, "HFC-32",                 nullptr,                         52.02389,  Molar, 0,                  0,                  0},
  {17, "HFC-43-10mee",           nullptr,                         252.05569, Molar, 0,                  0,                  0},
  {18, "HFC-125",                nullptr,                         120.02227, Molar, 0,                  0,                  0},
  {19, "HFC-134",                nullptr,                         102.03184, Molar, 0,                  0,                  0},
  {20, "HFC-134a",               nullptr,                         102.03184, Molar, 0,                  0,                  0},
  {21, "HFC-152a",               nullptr,                         66.05098,  Molar, 0,                  0,                  0},
  {22, "HFC-143",                nullptr,                         84.04141,  Molar, 0,                  0,                  0},
  {23, "HFC-143a",               nullptr,                         84.04141,  Molar, 0,                  0,                  0},
  {24, "HFC-227",                nullptr,                         170.03022, Molar, 0,                  0,                  0},
  {25, "HFC-236",                nullptr,                         152.03979, Molar, 0,                  0,                  0},
  {26, "HFC-245",                nullptr,                         134.04936, Molar, 0,                  0,                  0},
  {27, "SF6",                    nullptr,                         146.0544,  Molar, 0,                  0,                  0},
  {28, N_("Perfluormethan"),     nullptr,                         88.00475,  Molar, 0,                  0,                  0},
  {29, N_("Perfluoraethan"),     nullptr,                         138.0127,  Molar, 0,                  0,                  0},
  {30, N_("Perfluorcyclobutan"), nullptr,                         200.0318,  Molar, 0,                  0,                  0},
  {31, N_("Perfluorhexan"),      nullptr,                         338.0445,  Molar, 0,                  0,                  0},
  {32, N_("Perfluorpropan"),     nullptr,                         188.02065, Molar, 0,                  0,                  0},
  {33, N_("Perfluorbutan"),      nullptr,                         238.0286,  Molar, 0,                  0,                  0},
  {34, N_("Perfluorpentan"),     nullptr,                         288.03655, Molar, 0,                  0,                  0},
  {35, N_("Asche"),              nullptr,                         0,         None,  0,                  0,                  0},
  {36, N_("REA-Reststoff"),      nullptr,                         0,         None,  0,                  0,                  0},
  {37, N_("Klärschlamm"),        nullptr,                         0,         None,  0,                  0,                  0},
  {38, N_("Produktionsabfall"),  nullptr,                         0,         None,  0,                  0,                  0},
  {39, N_("Abraum"),             nullptr,                         0,         None,  0,                  0,                  0},
  {40, "P",                      nullptr,                         0,         None,  0,                  0,                  0},
  {41, "N",                      nullptr,                         0,         None,  0,                  0,                  0},
  {42, "AOX",                    nullptr,                         0,         None,  0,                  0,                  0},
  {43, N_("CSB"),                nullptr,                         0,         None,  0,                  0,                  0},
  {44, N_("BSB5"),               nullptr,                         0,         None,  0,                  0,                  0},
  {45, N_("anorg. Salze"),       nullptr,                         0,         None,  0,                  0,                  0},
}};
// clang-format on

// The table must stay dense and ordered: lookups index it by position.
constexpr bool CatalogueIsDense() {
  // Row i has to carry index i + kEIFirst: row 0 holds -3, row 3 holds 0 and row 48 holds 45. A
  // missing row at the end would be zero-filled and fail here as well, because its Index would be
  // 0.
  for (std::size_t i = 0; i < kCatalogue.size(); ++i)
    if (kCatalogue[i].Index != static_cast<int>(i) + kEIFirst) return false;
  return true;
}
// Stops the build when a row is inserted, removed or moved without renumbering. Otherwise
// EmissionKind would hand out a neighbour's data with no error at run time.
static_assert(CatalogueIsDense());

// Export GUIDs: the fixed kinds count up from D1 8C42D780, the equivalents from
// D52283E1; both families share D4.
constexpr std::array<std::uint8_t, 8> kGuidTail{0xB4, 0x1C, 0x00, 0x80, 0xC8, 0x8D, 0x3B, 0x6A};
// A GUID follows from the index number alone, so renumbering a kind changes its exported identity
// and makes GUIDs exported earlier resolve to a different kind.
constexpr std::uint32_t kKindGuidBase = 0x8C42D780u;   // index 1
constexpr std::uint32_t kEquivGuidBase = 0xD52283E1u;  // index -3
// D3 and D4 are the same in both families, so D2 is what tells GUIDToEI which base to subtract
// from D1.
constexpr std::uint16_t kKindGuidD2 = 0x1435;
constexpr std::uint16_t kEquivGuidD2 = 0x1482;
constexpr std::uint16_t kGuidD3 = 0x11D4;

// The order here is the order of the list entries, not of the indexes: the SO2 equivalent comes
// first, then the TOPP equivalent, then the kinds from 1 on. FixedIndexAtListPosition counts into
// these arrays, so reordering one changes what a position means. Indexes 0, 10 and 11 have
// catalogue rows but stand in none of the four lists.
constexpr std::array<TEI_All, 11> kAirList{-2, -3, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr std::array<TEI_All, 24> kGhgList{-1, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                           23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};
constexpr std::array<TEI_All, 5> kResidueList{35, 36, 37, 38, 39};
constexpr std::array<TEI_All, 6> kSewageList{40, 41, 42, 43, 44, 45};

}  // namespace

// The span views static storage and stays valid as long as the program runs. Its element 0 is
// index -3, not index 0.
std::span<const TEmissionKind> EmissionCatalogue() { return kCatalogue; }

// Index 12 reads row 15, since kEIFirst is -3. The returned reference points into the constant
// table, so callers may keep it. `routine` goes into the internal error, which lets a bad index be
// traced to the calling function.
const TEmissionKind& EmissionKind(int index, const char* routine) {
  // Has to come before the cast below: an index under -3 would give a negative difference, which
  // wraps to a huge row number.
  if (!IsEmissionIndex(index)) throw EQ6InternalError(routine);
  return kCatalogue[static_cast<std::size_t>(index - kEIFirst)];
}

// Turns a plain integer into the typed index. A value out of range raises EQ6Error, with `source`
// and the value in the message, whereas the lookups raise an internal error. 0 is accepted, as it
// has a row of its own.
TEI_All CheckedEmissionIndex(int value, std::string_view source) {
  if (!IsEmissionIndex(value))
    throw EQ6Error(std::string(source) + ": emission index " + std::to_string(value) +
                   " outside -3..45");
  return static_cast<TEI_All>(value);
}

// The table holds untranslated text and translation happens at each call, so the table itself does
// not depend on the language.
std::string GetEmissionName(int index) { return Tr(EmissionKind(index, "GetEmissionName").Name); }

std::string EmissionHtmlName(int index) {
  const TEmissionKind& kind = EmissionKind(index, "GetEmissionName");
  // Kinds without markup of their own have a null HtmlName and fall back to the plain name; HCl is
  // one of them.
  return Tr(kind.HtmlName ? kind.HtmlName : kind.Name);
}

// Built from the untranslated name, so a field name does not vary with the language. Editing a
// Name in the table can therefore rename a field.
std::string EmissionFieldName(int index) {
  return NameToFileName(EmissionKind(index, "GetEmissionName").Name);
}

TGUID EIToGUID(int index) {
  // eiNone has a row but no GUID. Without this test index 0 would take the else branch with offset
  // 3 and yield a GUID that GUIDToEI does not recognise.
  if (index == eiNone || !IsEmissionIndex(index)) throw EQ6InternalError("EIToGUID");
  TGUID guid;
  guid.D3 = kGuidD3;
  guid.D4 = kGuidTail;
  if (index > 0) {
    // The family starts at index 1, hence the minus one: index 12 gets 0x8C42D780 + 11 =
    // 0x8C42D78B.
    guid.D1 = kKindGuidBase + static_cast<std::uint32_t>(index - 1);
    guid.D2 = kKindGuidD2;
  } else {
    // The equivalents count from -3, so index -1 has offset 2 and gets 0xD52283E3.
    guid.D1 = kEquivGuidBase + static_cast<std::uint32_t>(index - kEIFirst);
    guid.D2 = kEquivGuidD2;
  }
  return guid;
}

// Inverse of EIToGUID. A GUID of neither family gives nullopt and no error, so callers can test
// any GUID with it.
std::optional<TEI_All> GUIDToEI(const TGUID& guid) {
  if (guid.D3 != kGuidD3 || guid.D4 != kGuidTail) return std::nullopt;
  // The offset has to stay below kEILast, because offsets start at 0 and indexes at 1: 0x8C42D78B
  // has offset 11 and gives index 12.
  if (guid.D2 == kKindGuidD2 && guid.D1 >= kKindGuidBase &&
      guid.D1 - kKindGuidBase < static_cast<std::uint32_t>(kEILast))
    return static_cast<TEI_All>(guid.D1 - kKindGuidBase + 1);
  // Offsets 0, 1 and 2 give -3, -2 and -1. The offset becomes an int before kEIFirst is added, so
  // the sum is formed in signed arithmetic and can be negative.
  if (guid.D2 == kEquivGuidD2 && guid.D1 >= kEquivGuidBase && guid.D1 - kEquivGuidBase < 3)
    return static_cast<TEI_All>(static_cast<int>(guid.D1 - kEquivGuidBase) + kEIFirst);
  return std::nullopt;
}

// There is no error path here: whatever none of the three tests claims gets 3.
int EmissionExchangeCode(int index) {
  if (IsEquivalentIndex(index)) return 19;
  if (IsResidueIndex(index)) return 5;
  if (IsSewageIndex(index)) return 4;
  return 3;
}

// An index outside the catalogue gives 0 where EmissionKind would raise, so the range test must
// stay in front. For NOx the factor is about 0.696, so 10 kg count as roughly 6.96 kg of SO2.
double AcidEquivalentFactor(int index) {
  return IsEmissionIndex(index) ? EmissionKind(index).AcidEquivalent : 0.0;
}

// Works like AcidEquivalentFactor, with the TOPP weight: 100 kg of CO count as 11 kg, and kinds
// without a weight give 0.
double OzonePrecursorFactor(int index) {
  return IsEmissionIndex(index) ? EmissionKind(index).OzonePrecursor : 0.0;
}

double MolekularGewicht(int index) {
  // Stricter than the table: having a molar mass is not enough, the index must also pass the
  // greenhouse gas test.
  if (!IsGhgIndex(index)) throw EQ6InternalError("MolekularGewicht");
  return EmissionKind(index).MolarMass;
}

double KonzToPpm(int index) {
  const TEmissionKind& kind = EmissionKind(index, "KonzToPpm");
  switch (kind.Ppm) {
    case Fixed:
      // The Fixed rows, all of them dusts, carry the factor 0, so a caller that divides by the
      // result has to allow for zero.
      return kind.PpmFactor;
    case Molar:
      // For CO2 this is 44.00995 / 22.414, about 1.9635, which is the mg per cubic metre that one
      // ppm amounts to at norm conditions.
      return kind.MolarMass / kMolarVolume;
    case None:
      break;
  }
  // Reached by kinds with the rule None, such as the equivalents, residues and sewage loads, for
  // which no concentration factor exists.
  throw EQ6InternalError("KonzToPpm");
}

std::span<const TEI_All> FixedEmissionListIndexes(TEmissionList list) {
  switch (list) {
    case TEmissionList::Air:
      return kAirList;
    case TEmissionList::Ghg:
      return kGhgList;
    case TEmissionList::Residue:
      return kResidueList;
    case TEmissionList::Sewage:
      return kSewageList;
  }
  // The switch has no default, so compilers can warn when a new list is not handled; this throw
  // catches values outside the enumeration.
  throw EQ6InternalError("FixedEmissionListIndexes");
}

// Fixed kinds come first, then the product names in the order given. The air list has 11 fixed
// entries, so the first product name stands at position 12.
std::vector<std::string> EmissionListEntries(TEmissionList list,
                                             const std::vector<std::string>& productNames) {
  std::span<const TEI_All> fixed = FixedEmissionListIndexes(list);
  std::vector<std::string> entries;
  entries.reserve(fixed.size() + productNames.size());
  for (TEI_All index : fixed) entries.push_back(GetEmissionName(index));
  entries.insert(entries.end(), productNames.begin(), productNames.end());
  return entries;
}

std::optional<TEI_All> FixedIndexAtListPosition(TEmissionList list, int position) {
  std::span<const TEI_All> fixed = FixedEmissionListIndexes(list);
  // Positions count from 1. In the air list position 3 gives index 1, while 0 and 12 give nullopt;
  // from 12 on, a position in EmissionListEntries belongs to a product name, which the caller has
  // to resolve.
  if (position < 1 || static_cast<std::size_t>(position) > fixed.size()) return std::nullopt;
  return fixed[static_cast<std::size_t>(position - 1)];
}

}  // namespace lirvo
