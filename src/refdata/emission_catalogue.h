/// The fixed catalogue of emission kinds every balance is counted in: air
/// pollutants, greenhouse gases, residues, water pollutants and the three
/// aggregated equivalents, addressed by the emission index `TEI_All`. Per index:
/// display names (plain and HTML), the database column name, the frozen export
/// GUID, the exchange code, and the physical and impact factors. Pure constant
/// tables; no state.
#ifndef REFDATA_EMISSION_CATALOGUE_H
#define REFDATA_EMISSION_CATALOGUE_H

#include "core/guid.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

/// Any emission index, -3..45; 0 means none. Stored as a signed byte.
using TEI_All = std::int8_t;
/// The classic air pollutants with factors of their own, 1..9 (SO2 .. NH3).
using TEI_Fix = std::uint8_t;
/// Residues, 35..39.
using TEI_Res = std::uint8_t;
/// Water pollutants, 40..45.
using TEI_Sew = std::uint8_t;

// Range bounds of the index types and groups.
inline constexpr TEI_All kEIFirst = -3;
inline constexpr TEI_All kEILast = 45;
inline constexpr TEI_Fix kEIFixFirst = 1;
inline constexpr TEI_Fix kEIFixLast = 9;
inline constexpr TEI_All kEIAirFirst = 1;   ///< air: 1..9 classic, 10 and 11 dust fractions
inline constexpr TEI_All kEIAirLast = 11;
inline constexpr TEI_All kEIGhgFirst = 12;  ///< greenhouse gases
inline constexpr TEI_All kEIGhgLast = 34;
inline constexpr TEI_Res kEIResFirst = 35;
inline constexpr TEI_Res kEIResLast = 39;
inline constexpr TEI_Sew kEISewFirst = 40;
inline constexpr TEI_Sew kEISewLast = 45;

// Named indexes.
inline constexpr TEI_All eiTOPP = -3;    ///< ozone-precursor equivalent
inline constexpr TEI_All eiSO2Equ = -2;  ///< acidification (SO2 equivalent)
inline constexpr TEI_All eiCO2Equ = -1;  ///< global warming (CO2 equivalent)
inline constexpr TEI_All eiNone = 0;
inline constexpr TEI_All eiSO2 = 1;
inline constexpr TEI_All eiNOx = 2;
inline constexpr TEI_All eiHCl = 3;
inline constexpr TEI_All eiHF = 4;
inline constexpr TEI_All eiStaub = 5;
inline constexpr TEI_All eiCO = 6;
inline constexpr TEI_All eiNMVOC = 7;
inline constexpr TEI_All eiH2S = 8;
inline constexpr TEI_All eiNH3 = 9;
inline constexpr TEI_All eiFlugasche = 10;
inline constexpr TEI_All eiAndererStaub = 11;
inline constexpr TEI_All eiCO2 = 12;
inline constexpr TEI_All eiCH4 = 13;
inline constexpr TEI_All eiN2O = 14;
inline constexpr TEI_All eiSF6 = 27;
inline constexpr TEI_All eiAsche = 35;
inline constexpr TEI_All eiREAReststoff = 36;
inline constexpr TEI_All eiKlaerschlamm = 37;
inline constexpr TEI_All eiProduktionsabfall = 38;
inline constexpr TEI_All eiAbraum = 39;
inline constexpr TEI_All eiP = 40;
inline constexpr TEI_All eiN = 41;
inline constexpr TEI_All eiAOX = 42;
inline constexpr TEI_All eiCSB = 43;
inline constexpr TEI_All eiBSB5 = 44;
inline constexpr TEI_All eiSalze = 45;

/// Number of indexes -3..45.
inline constexpr int kEICount = kEILast - kEIFirst + 1;

/// True for -3..45 (0 included).
constexpr bool IsEmissionIndex(int index) { return index >= kEIFirst && index <= kEILast; }
constexpr bool IsEquivalentIndex(int index) { return index >= kEIFirst && index < 0; }
constexpr bool IsFixIndex(int index) { return index >= kEIFixFirst && index <= kEIFixLast; }
constexpr bool IsAirIndex(int index) { return index >= kEIAirFirst && index <= kEIAirLast; }
constexpr bool IsGhgIndex(int index) { return index >= kEIGhgFirst && index <= kEIGhgLast; }
constexpr bool IsResidueIndex(int index) { return index >= kEIResFirst && index <= kEIResLast; }
constexpr bool IsSewageIndex(int index) { return index >= kEISewFirst && index <= kEISewLast; }

/// How the concentration factor of a kind is found.
enum class TPpmRule : std::uint8_t {
  None,           ///< the kind has no concentration factor (asking is a programming error)
  Fixed,          ///< the table's fixed value (0 for dust)
  Molar,          ///< molar mass / 22.414 (molar volume of an ideal gas in l/mol)
};

/// One row of the catalogue. Texts are the German source texts (UTF-8).
struct TEmissionKind {
  TEI_All Index;
  const char* Name;       ///< display name, translated when shown
  const char* HtmlName;   ///< HTML markup of the name; nullptr when it equals Name
  double MolarMass;       ///< g/mol of every gas; MolekularGewicht answers only for 12..34
  TPpmRule Ppm;
  double PpmFactor;       ///< mg/m³ per ppm for TPpmRule::Fixed
  double AcidEquivalent;  ///< SO2-equivalent weight; 0 when none
  double OzonePrecursor;  ///< TOPP weight; 0 when none
};

/// The whole catalogue, ordered by index -3..45 (row i has index i - 3).
std::span<const TEmissionKind> EmissionCatalogue();

/// The row of an index. Raises EQ6InternalError "<routine>" outside -3..45;
/// `routine` names the caller in that message.
const TEmissionKind& EmissionKind(int index, const char* routine = "EmissionKind");

/// Checks an index read from outside data (a file, a blob, a cell): returns it
/// as `TEI_All`, or raises EQ6Error naming `source` and the value when it is
/// outside -3..45.
TEI_All CheckedEmissionIndex(int value, std::string_view source);

/// The display name of the kind, translated ("SO2", "Staub", "nichts" for 0).
/// Raises EQ6InternalError "GetEmissionName" outside -3..45.
std::string GetEmissionName(int index);

/// The name in the program's own HTML markup, translated, raw (not escaped;
/// "CO<sub>2</sub>" must reach the page as it is; characters from 128 on are
/// left to the HTML writer's numeric references). For 1, 2, 8, 9, 12, 13, 14,
/// -2 and -1 this is the subscripted form; for every other index the plain
/// `GetEmissionName` (so the same error outside -3..45).
std::string EmissionHtmlName(int index);

/// The database column name of the kind: the German source name made
/// file-name-safe by NameToFileName ("CO2-Äquivalent" -> "CO2_AEquivalent").
/// It never follows the interface language, so columns keep their names.
/// Raises EQ6InternalError "GetEmissionName" outside -3..45.
std::string EmissionFieldName(int index);

/// The frozen export GUID of an index: {8C42D780-...} + (index - 1) for 1..45,
/// {D52283E1/E2/E3-1482-...} for -3/-2/-1. Raises EQ6InternalError "EIToGUID"
/// for 0 and outside -3..45.
TGUID EIToGUID(int index);

/// The index whose export GUID this is; nullopt for any other GUID (the null
/// GUID included).
std::optional<TEI_All> GUIDToEI(const TGUID& guid);

/// The exchange code of the outside-database link rows: 19 for -3..-1, 5 for
/// residues, 4 for water pollutants, 3 for everything else (0 included).
int EmissionExchangeCode(int index);

/// SO2-equivalent weight of the kind (acidification); 0 for every other index.
double AcidEquivalentFactor(int index);

/// Ozone-precursor weight of the kind; 0 for every other index.
double OzonePrecursorFactor(int index);

/// Molar mass in g/mol for 12..34. Raises EQ6InternalError "MolekularGewicht"
/// for every other index.
double MolekularGewicht(int index);

/// mg/Nm³ that correspond to 1 ppm by volume: the gas's molar mass / 22.414
/// (the density of the ideal gas) for every gas, 0 for the dust kinds 5, 10,
/// 11. Raises EQ6InternalError "KonzToPpm" for 0, -3..-1, 35..45 and outside
/// -3..45.
double KonzToPpm(int index);

/// The selection lists of the result charts.
enum class TEmissionList : std::uint8_t { Air, Ghg, Residue, Sewage };

/// The fixed kinds of a selection list, in list order: air -2, -3, 1..9;
/// greenhouse gases -1, 12..34; residues 35..39; water 40..45.
std::span<const TEI_All> FixedEmissionListIndexes(TEmissionList list);

/// The entries of a selection list: the translated names of the fixed kinds
/// first, then `productNames` (the project's filtered user products of that
/// list) in their order. The caller fills its box with them and selects the
/// entry at its 1-based position - 1.
std::vector<std::string> EmissionListEntries(TEmissionList list,
                                             const std::vector<std::string>& productNames = {});

/// The fixed index at a 1-based position of a selection list; nullopt when the
/// position is past the fixed kinds (a user product) or below 1.
std::optional<TEI_All> FixedIndexAtListPosition(TEmissionList list, int position);

}  // namespace lirvo

#endif
