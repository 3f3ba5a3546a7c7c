/// The fixed GUIDs of the built-in units: plain units, family bases and
/// entries, built-in currencies and the user currency symbols "$", "£" and "¥".
/// They identify units in files, databases and exchange data: never change one.
/// Where two families share a GUID, the table uses the same constant twice (the
/// energy-for-costs and power-for-costs families, the width family's base, the
/// tonnage family); every other GUID belongs to one unit only.
#ifndef CORE_UNIT_CONSTANTS_H
#define CORE_UNIT_CONSTANTS_H

#include "core/guid.h"

#include <cstddef>
#include <cstdint>

namespace lirvo::unitguid {

namespace detail {

// Turns one character into its value from 0 to 15: 'B' becomes 'B' - 'A' + 10 = 11. Being
// consteval, it runs only in the compiler, so a mistyped digit stops the build and the check costs
// nothing at run time. Lower-case letters are refused too, which keeps the GUIDs here in one
// spelling that a text search can find.
consteval std::uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  // Relies on 'A' to 'F' having consecutive codes, as they do in ASCII; for '0' to '9' the
  // language itself guarantees this.
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  // This throw is not meant to be carried out. Reaching it means the call is no constant
  // expression, and the compiler reports that as an error at the GUID concerned.
  throw "GuidLiteral: not an upper-case hex digit";
}

// Reads count digits starting at place from, most significant first; each step moves the value up
// by four bits. For "26F8" v goes through 2, 38, 623 and 9976. Eight digits just fill the 32 bits;
// a longer run would lose its leading digits without an error, because unsigned arithmetic wraps.
// A place outside the text cannot be read unnoticed, since constant evaluation rejects it.
consteval std::uint32_t Hex(const char* s, std::size_t from, std::size_t count) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < count; ++i) v = v * 16 + HexDigit(s[from + i]);
  return v;
}

}  // namespace detail

/// A GUID from its 38-character registry form, checked at compile time.
consteval TGUID GuidLiteral(const char (&s)[39]) {
  // The parameter type already settles the length: 38 characters and the closing null make 39, and
  // a literal of another length does not compile. What remains to check is the punctuation,
  // because the Hex calls below skip over these six places and would not notice a wrong character
  // there.
  if (s[0] != '{' || s[9] != '-' || s[14] != '-' || s[19] != '-' || s[24] != '-' || s[37] != '}')
    throw "GuidLiteral: not in registry form";
  // The fields are filled one by one below; together the assignments cover D1, D2, D3 and the
  // eight bytes of D4.
  TGUID g;
  // Each group starts one place after its separator: the brace at 0 puts the first at 1, and the
  // dashes at 9, 14, 19 and 24 put the others at 10, 15, 20 and 25.
  g.D1 = detail::Hex(s, 1, 8);
  // Four hex digits give at most 0xFFFF, so narrowing to 16 bits cuts nothing off. The same holds
  // for two digits and a byte further down.
  g.D2 = static_cast<std::uint16_t>(detail::Hex(s, 10, 4));
  g.D3 = static_cast<std::uint16_t>(detail::Hex(s, 15, 4));
  // From here on the digits are read in pairs, byte by byte in the order of the text, and not as
  // one larger number. The fourth group "B03F" of MgPerNm3 gives D4[0] = 0xB0 and D4[1] = 0x3F.
  g.D4[0] = static_cast<std::uint8_t>(detail::Hex(s, 20, 2));
  g.D4[1] = static_cast<std::uint8_t>(detail::Hex(s, 22, 2));
  // The twelve digits of the last group fill D4[2] to D4[7]. The last round, i = 5, reads places
  // 35 and 36, just before the closing brace at 37.
  for (std::size_t i = 0; i < 6; ++i) g.D4[2 + i] = static_cast<std::uint8_t>(detail::Hex(s, 25 + 2 * i, 2));
  return g;
}

// Plain units
inline constexpr TGUID MgPerNm3 = GuidLiteral("{7F1E1469-26F8-4107-B03F-3CE3C9676A48}");
// The unit table gives this unit the factor 100 and PercentValue the factor 1, while both show the
// text "%". The GUID is what tells them apart, so mixing up the two constants would put values off
// by a factor of 100 with nothing to see in the unit text.
inline constexpr TGUID Percent = GuidLiteral("{3B295819-5DCA-4BD8-B8DB-6E9A938C327B}");
inline constexpr TGUID PercentValue = GuidLiteral("{2A9CEA90-F5FA-4E1A-811D-AB0AF19EA248}");
inline constexpr TGUID VolPercent = GuidLiteral("{1206538E-6E65-4A47-8D8F-B36179FA35FF}");
inline constexpr TGUID Val = GuidLiteral("{C78CEBE2-2205-482B-A7DA-5F2EF1496326}");
// Not interchangeable with LengthM, although both show "m": this one is a plain unit with no other
// units to choose from, while LengthM is an entry of the length family and the base of the width
// family.
inline constexpr TGUID Metre = GuidLiteral("{BEBA79D1-863C-415F-A322-19B64130687C}");
inline constexpr TGUID Hour = GuidLiteral("{639EAFB6-95E9-4BBB-80A3-FBA36CA2D887}");
inline constexpr TGUID Year = GuidLiteral("{96B1D201-0E05-4D82-B922-DF44BB6F7B87}");
inline constexpr TGUID HoursPerYear = GuidLiteral("{FEFFDFE2-19D7-4A83-87D6-2631E3EEDA4B}");
inline constexpr TGUID PercentPer100Km = GuidLiteral("{7C845F01-FFD6-49B0-9DA1-9DEFFF80691A}");
inline constexpr TGUID Vehicle = GuidLiteral("{2FFD2B6B-C868-4D38-A6C0-C9B58441E3D9}");
// The plain kilometre, distinct from LengthKm, which is the base of the length family and can be
// switched to miles or metres there.
inline constexpr TGUID Km = GuidLiteral("{AE8BEB44-BC7B-4CD9-B919-BF804D59D5AE}");
inline constexpr TGUID MioEuro = GuidLiteral("{E0EA12A6-4A95-44D1-98D7-6E833E66B68E}");
inline constexpr TGUID Celsius = GuidLiteral("{50F0FC5C-9097-44CA-AAC7-73B19AAA1F98}");

// Ratio
inline constexpr TGUID RatioBase = GuidLiteral("{62356E75-CDF8-4325-BD8F-F40FCC99F34E}");
// A third unit with the text "%". This one is an entry of the ratio family with factor 100, so a
// ratio of 0.4 reads as 40.
inline constexpr TGUID RatioPercent = GuidLiteral("{933875B8-0194-4383-81E8-71549BBAE56F}");
inline constexpr TGUID RatioBtuPerKWh = GuidLiteral("{187209EC-52BC-4794-AC67-92A032743FCB}");

// Energy (shared by the energy-for-costs family)
inline constexpr TGUID EnergyTJ = GuidLiteral("{302AE1EF-E5D3-442F-AA3C-64729459A7F4}");
// The constants of this group stand in the same order as the entries in the unit table, after the
// base TJ, which makes the two lists easy to compare when a unit is added.
inline constexpr TGUID EnergyTWh = GuidLiteral("{9EE5FB81-4A93-4152-BAED-FAD72586A88B}");
inline constexpr TGUID EnergyGWh = GuidLiteral("{5F9C2550-4BB0-4DBC-A89B-6541ECB98370}");
// TJ, MWh, kWh, GJ and tSKE appear in the energy family and in the energy-for-costs family. A GUID
// out of these five therefore does not say which of the two families is meant; code that needs to
// know must take the family from elsewhere.
inline constexpr TGUID EnergyMWh = GuidLiteral("{3E25BEC3-8E88-4BF4-9FC4-1170FDD660F3}");
inline constexpr TGUID EnergyKWh = GuidLiteral("{777F26B0-363A-4E3A-B871-1BA22DB74F7C}");
inline constexpr TGUID EnergyPJ = GuidLiteral("{AB317B27-10C2-498F-924C-306BC8253C3E}");
inline constexpr TGUID EnergyGJ = GuidLiteral("{2C42D3EE-3EDF-45B6-A2E3-B57215471617}");
inline constexpr TGUID EnergyMJ = GuidLiteral("{089F18D5-1FAE-4949-B2AA-2DDC5F872D5D}");
inline constexpr TGUID EnergyKJ = GuidLiteral("{04C3E3E9-2D51-4426-96B0-081FF4507181}");
// The text of this unit is translated, so it can differ from one language to the next while the
// GUID stays. Comparing units by GUID rather than by name is what keeps data exchangeable between
// languages.
inline constexpr TGUID EnergyTSKE = GuidLiteral("{E695498E-4846-4842-BAF0-83A4FCAFBE4B}");
// A quad is 10^15 BTU, or 10^9 MBTU, and the unit table accordingly divides its MBTU factor by
// 1e9.
inline constexpr TGUID EnergyQuads = GuidLiteral("{DCDEEBB9-A588-4F22-9B62-93D8A076F47A}");
inline constexpr TGUID EnergyMBTU = GuidLiteral("{D65DDF00-D72F-44F7-8988-AC010A940DD4}");
inline constexpr TGUID EnergyTOE = GuidLiteral("{0CE2C06C-D7FC-4769-A208-7357C1C8FDA6}");

// Mass (t and kg shared by the tonnage family)
inline constexpr TGUID MassKg = GuidLiteral("{88978F05-23CF-4FBB-AA80-C4F86172110A}");
inline constexpr TGUID MassG = GuidLiteral("{93CA8A88-E997-451C-B19E-B85D946998C5}");
// An entry of the mass family with 0.001 t per kg, and at the same time the base of the tonnage
// family, where kg is the entry with factor 1000. The factor belongs to the family and not to the
// GUID, so a factor must not be looked up by the GUID alone.
inline constexpr TGUID MassT = GuidLiteral("{D190D76B-5CDB-4877-BB88-07F460BAB000}");
inline constexpr TGUID MassKt = GuidLiteral("{8667D5E1-C85D-4AD4-8661-819F73E64F9A}");
inline constexpr TGUID MassMioT = GuidLiteral("{377459C8-2BE6-45D7-9E74-C7F1F2D88650}");
// The short ton of 2000 lb, about 907.18 kg; not to be confused with MassT, the metric tonne of
// 1000 kg.
inline constexpr TGUID MassTn = GuidLiteral("{768D2F6D-5615-42E3-8B58-8E93790DD1A1}");
inline constexpr TGUID MassLb = GuidLiteral("{DED7E217-ECE6-43D1-B938-BF36A3416E6A}");
inline constexpr TGUID MassMg = GuidLiteral("{7BD931F5-04DB-4609-BD49-A7925C06E609}");
inline constexpr TGUID MassUg = GuidLiteral("{5BFC28F3-9811-456F-AE9A-1F3662C7DE62}");
inline constexpr TGUID MassNg = GuidLiteral("{9C95C27F-4601-4269-B54E-116DD8883F28}");

// Area
inline constexpr TGUID AreaM2 = GuidLiteral("{D80C9F3F-FD77-4564-B8AA-1A5B4ECFB3A5}");
inline constexpr TGUID AreaCm2 = GuidLiteral("{961872D4-7A53-4E5A-8B9A-3F19719645B6}");
inline constexpr TGUID AreaHa = GuidLiteral("{C0FEE1A5-1E33-4C24-9BD7-74E7BF3E4A5C}");
inline constexpr TGUID AreaKm2 = GuidLiteral("{BA0B2ACF-4E66-41D5-9133-19CC33B640F1}");
inline constexpr TGUID AreaSqft = GuidLiteral("{EA7C16E0-38BE-4495-9D12-6DC0E6F83B62}");
inline constexpr TGUID AreaSqyd = GuidLiteral("{F0F00EDB-2172-4067-9639-6FFD3E0D9B2F}");
inline constexpr TGUID AreaSqmi = GuidLiteral("{673845D9-EE9C-45D7-823C-E201EB966F78}");
// An acre is 43560 square feet, which is how the unit table works out its factor, about 4046.86 m²
// to the acre.
inline constexpr TGUID AreaAcre = GuidLiteral("{C9615B26-9B27-4A05-8778-75E8598D5F65}");

// Length (m shared by the width family)
inline constexpr TGUID LengthKm = GuidLiteral("{3FD60746-C70B-45E1-BF45-CA4AD239EC9D}");
inline constexpr TGUID LengthMi = GuidLiteral("{26033610-7CD1-4902-B636-9519F56469C4}");
// In the length family this is an entry with 1000 m per km; in the width family it is the base
// with value 1. A change here would alter both families at once.
inline constexpr TGUID LengthM = GuidLiteral("{D72C62AD-3A11-4230-AFA3-80D9981DC8B4}");
inline constexpr TGUID LengthMm = GuidLiteral("{3320C295-3591-4800-9F64-B84B3A5377EE}");
inline constexpr TGUID LengthFt = GuidLiteral("{EBE73361-1594-4B70-B1EA-6D1AD9C3D3FF}");
inline constexpr TGUID LengthYd = GuidLiteral("{5AD62A50-E65E-4598-981E-3A9F5E9678F6}");

// Emission factor
inline constexpr TGUID EmissionFactorKgPerTJ = GuidLiteral("{7FF4C651-8677-42CC-AB42-5CC8B04BEC59}");
// One kg/TJ is 1000 g spread over 277.78 MWh, hence the factor 3.6 in the unit table.
inline constexpr TGUID EmissionFactorGPerMWh = GuidLiteral("{986C8DCE-4391-4205-95EA-518B115B1E6E}");
inline constexpr TGUID EmissionFactorKgPerTSKE = GuidLiteral("{A1310979-E9F6-4596-881D-0ABD38AAB0E5}");
inline constexpr TGUID EmissionFactorLbPerMBTU = GuidLiteral("{A33AF44B-0686-4D2C-A6C2-5A82F62C0B39}");

// Mass factor
inline constexpr TGUID MassFactorKgPerKg = GuidLiteral("{E7DF518E-D27B-4315-A2DD-FA7A0CBDA263}");
inline constexpr TGUID MassFactorKgPerT = GuidLiteral("{CE293B84-2630-426B-AB75-6A8B19F9AB44}");
// Has the same factor as MassFactorKgPerT, 1000 per kg/kg. The separate GUID keeps the two
// wordings apart, so a value entered in g/kg does not come back as kg/t.
inline constexpr TGUID MassFactorGPerKg = GuidLiteral("{88DD98DE-1293-4848-A34E-46E5DE82D638}");
inline constexpr TGUID MassFactorGPerT = GuidLiteral("{7B4BCE6E-D5CF-4DB7-822E-A5798D802D99}");
inline constexpr TGUID MassFactorLbPerTn = GuidLiteral("{64CAACD6-983C-4005-B23C-AA62DDCE3B01}");

// Energy mass factor
inline constexpr TGUID EnergyMassFactorMJPerKg = GuidLiteral("{D36CF788-F38D-467B-B3A8-837708F015E6}");
// The units of this group have twins with equal texts and factors under the heating value of solid
// fuels. The GUIDs differ on purpose of identity: each belongs to its own family, and one must not
// be put in place of the other.
inline constexpr TGUID EnergyMassFactorMWhPerT = GuidLiteral("{7949D91A-E8EE-4851-A851-EBFC42277E4E}");
inline constexpr TGUID EnergyMassFactorTSKEPerT = GuidLiteral("{0A4158BE-DC52-47C3-8919-3DC64A2CAC73}");
inline constexpr TGUID EnergyMassFactorMBTUPerTn = GuidLiteral("{1AE59B93-82CF-4D0E-8393-12602075064D}");
inline constexpr TGUID EnergyMassFactorBTUPerLb = GuidLiteral("{D61D55A2-9883-43D9-9F54-03499BF0E5FC}");

// Power (shared by the power-for-costs family)
inline constexpr TGUID PowerMW = GuidLiteral("{AB5CB4C9-8C62-49B2-9654-750FB5E23AA6}");
// Also the single entry besides the base MW in the power-for-costs family.
inline constexpr TGUID PowerKW = GuidLiteral("{0A2C513F-2CD7-4283-A658-2DA071D49F84}");
// Numerically equal to MW, so its factor is 1. It still needs a GUID of its own, because equal
// factors do not make two units the same choice.
inline constexpr TGUID PowerMJPerS = GuidLiteral("{18B4CC90-8C6A-438D-A7F4-2031A9F90CEB}");
inline constexpr TGUID PowerMBTUPerH = GuidLiteral("{59377934-811B-4B9D-A455-72C578F24C6E}");
inline constexpr TGUID PowerHP = GuidLiteral("{1DC8D97E-A05E-493F-A42D-7C7F46C45125}");
inline constexpr TGUID PowerKcalPerH = GuidLiteral("{B7ED5998-CD0D-47A0-8140-CE3125E1C806}");

// Mass power
inline constexpr TGUID MassPowerTPerH = GuidLiteral("{7407BABB-FE5A-4B4C-9E9E-4A49BF1CCCD3}");
inline constexpr TGUID MassPowerKtPerH = GuidLiteral("{A79007E6-1AEA-4526-B0A5-8CABA1E69570}");
// Converted with 8760 hours to the year, that is 365 days of 24 hours: 1 t/h reads as 8760 t/a.
inline constexpr TGUID MassPowerTPerA = GuidLiteral("{ABA987CC-6076-400A-AC48-CD25507F507B}");

// Transport power
inline constexpr TGUID TransportPowerKmPerA = GuidLiteral("{6779B741-8479-4274-A503-63CEDCEE27E0}");
inline constexpr TGUID TransportPowerMiPerA = GuidLiteral("{1B29BAAC-91DC-46F1-BBEE-C7F47969B46F}");
inline constexpr TGUID TransportPowerMioKmPerA = GuidLiteral("{EE4481D3-CB03-458B-8DE0-E752A667240F}");

// Heating value of solid fuels
inline constexpr TGUID HeatingValueSolidMJPerKg = GuidLiteral("{09D80830-E45A-4DDD-A90D-2BF21F202603}");
inline constexpr TGUID HeatingValueSolidKWhPerKg = GuidLiteral("{9EEA6CBC-28AA-40F8-A526-DB2D961F0ACD}");
// MWh/t equals kWh/kg, as both parts of the fraction grow by 1000; both entries carry the factor
// 1/3.6, about 0.2778.
inline constexpr TGUID HeatingValueSolidMWhPerT = GuidLiteral("{7A660D4D-E2B8-4451-AA00-984CBCD5E5A8}");
inline constexpr TGUID HeatingValueSolidTSKEPerT = GuidLiteral("{B8D3FAE6-4E37-4672-839D-17CB8061F1B9}");
inline constexpr TGUID HeatingValueSolidMBTUPerTn = GuidLiteral("{E1B287D3-0EA7-4E36-9654-426CF60AFB42}");
inline constexpr TGUID HeatingValueSolidBTUPerLb = GuidLiteral("{59F4A240-4BFC-4032-8A4D-BB5F81760D13}");

// Heating value of gases
inline constexpr TGUID HeatingValueGasesMJPerNm3 = GuidLiteral("{EFDA3C97-7CA6-41CB-BCC4-648805FACE4C}");
inline constexpr TGUID HeatingValueGasesKWhPerNm3 = GuidLiteral("{A21717D7-4581-43FB-A5C9-FECB87F65C6B}");
// Refers to the standard cubic foot, measured at 60 °F, while the base of the family refers to the
// normal cubic metre at 0 °C. The factor in the unit table includes this temperature difference as
// well as the difference in size.
inline constexpr TGUID HeatingValueGasesBTUPerScfd = GuidLiteral("{87631446-18DF-4FDB-B2D0-DEECC3A042FA}");

// Transport consumption per t
inline constexpr TGUID TransportConsumptionPerTMJPerTKm = GuidLiteral("{1C1DADEA-9293-4CDC-BF24-E4DC59BEA48C}");
inline constexpr TGUID TransportConsumptionPerTWhPerTKm = GuidLiteral("{771E328F-4F08-401F-A16F-7A3D45647F2F}");
inline constexpr TGUID TransportConsumptionPerTBTUPerTnMi = GuidLiteral("{E21CEFB4-0988-4040-8AE2-B6355270245E}");
inline constexpr TGUID TransportConsumptionPerTWhPerTMi = GuidLiteral("{AD27ABBE-3E6C-4C1F-9939-82B8A0F20436}");

// Transport consumption
inline constexpr TGUID TransportConsumptionMJPerKm = GuidLiteral("{1226640B-6CB3-4989-9C21-72FE3A00BB43}");
inline constexpr TGUID TransportConsumptionKWhPerKm = GuidLiteral("{A9C97042-0C65-4C8C-A748-76AE837964CF}");
inline constexpr TGUID TransportConsumptionWhPerKm = GuidLiteral("{A1DD2D75-013B-40B9-9338-5D74185AD066}");
inline constexpr TGUID TransportConsumptionBTUPerMi = GuidLiteral("{934CE973-308A-4E56-A9A5-74EE97A6EE5F}");
inline constexpr TGUID TransportConsumptionKWhPerMi = GuidLiteral("{F61EC885-0381-4A74-8B4F-EEAD9B7B43A7}");

// Transport emission
inline constexpr TGUID TransportEmissionKgPerKm = GuidLiteral("{B4DF31D2-BD42-4A6E-A011-C0B8B9961893}");
inline constexpr TGUID TransportEmissionGPerKm = GuidLiteral("{A7D2B008-14CB-4C25-ABA7-A93671999347}");
inline constexpr TGUID TransportEmissionGPerMi = GuidLiteral("{565095FA-C739-4380-B754-88EDCE47FA1E}");
inline constexpr TGUID TransportEmissionLbPerMi = GuidLiteral("{3B47E0FA-5CCE-4B1D-90C7-C7B01BFD634C}");

// Transport emission per person
inline constexpr TGUID TransportEmissionPersonKgPerPkm = GuidLiteral("{4CD3CBF1-B9F5-4D7C-92E2-DA1BF6892811}");
inline constexpr TGUID TransportEmissionPersonGPerPKm = GuidLiteral("{AB16AF6E-ED4E-4A19-9965-B6E854748272}");
inline constexpr TGUID TransportEmissionPersonGPerPMi = GuidLiteral("{8E5C58F5-C1E7-478E-92EA-1CA78B18F339}");

// Transport emission of goods
inline constexpr TGUID TransportEmissionGoodsKgPerTkm = GuidLiteral("{EEAF7274-FA80-4437-98A3-75FC0B815BA4}");
inline constexpr TGUID TransportEmissionGoodsGPerTKm = GuidLiteral("{4A5EC1D1-418F-4FEB-B207-18D21CDD73CC}");
inline constexpr TGUID TransportEmissionGoodsGPerTMi = GuidLiteral("{998828F5-86A3-41FE-916A-2FF5EF423F06}");

// Occupancy
inline constexpr TGUID OccupancyPersons = GuidLiteral("{476894D0-3C35-4A29-92C1-ADCEC54CD43C}");

// Employment
inline constexpr TGUID EmploymentPersonYears = GuidLiteral("{C9B5DAA4-B476-49B5-832C-5931E66C66E3}");
// The unit table counts 105600 minutes to one person year, which is 1760 hours of 60 minutes.
inline constexpr TGUID EmploymentPersonMinutes = GuidLiteral("{C6E1522D-4D59-4184-882D-E5C1D9AD899F}");

// Specific flue gas
inline constexpr TGUID SpecificFlueGasNm3PerMJ = GuidLiteral("{3003C0CE-86A6-405A-9F9F-32475BE48EF0}");
inline constexpr TGUID SpecificFlueGasNm3PerKWh = GuidLiteral("{87109A42-1A61-425B-917B-A5FA86FB124C}");
inline constexpr TGUID SpecificFlueGasScfdPerBTU = GuidLiteral("{00C4737C-105A-4EF9-8AE5-6D9941F6394B}");

// Volume
inline constexpr TGUID VolumeNm3 = GuidLiteral("{9B80F5AB-7064-4AE0-893C-7062EC426601}");
// Litre and US gallon occur twice, here beside the normal cubic metre and again in the liquid
// volume family with the litre as base. The texts are equal, the GUIDs and factors are not: the
// litre has 1000 here and 1 there.
inline constexpr TGUID VolumeL = GuidLiteral("{AEA64D90-EB92-41F3-AEC2-2464E42C89D1}");
inline constexpr TGUID VolumeUSGal = GuidLiteral("{A51DBF91-FF8E-4B04-BF5B-4230FBADD3E0}");

// Volume flow
inline constexpr TGUID VolumeFlowNm3PerH = GuidLiteral("{437BDF43-E8B3-4317-B6AB-F33007AAB2EE}");
// Shown as "1000 Nm³/h", so the factor is 0.001: a flow of 5000 Nm³/h reads as 5.
inline constexpr TGUID VolumeFlowKNm3PerH = GuidLiteral("{469A9927-70A2-4218-8837-33C644E56967}");

// Liquid volume
inline constexpr TGUID LiquidVolumeL = GuidLiteral("{4D544C09-801D-4D2A-A249-23097C33A250}");
inline constexpr TGUID LiquidVolumeUSGal = GuidLiteral("{2951463A-BA89-4AF8-BD76-3C345A6E0E8A}");

// Ambient concentration
inline constexpr TGUID AmbientConcentrationUgPerM3 = GuidLiteral("{DCA36FBC-902E-448C-B2B1-2B5CE9E0529C}");

// Emission rate
inline constexpr TGUID EmissionRateKgPerH = GuidLiteral("{097F6FA3-BABB-4DE6-AF8B-11D606F3D1B0}");

// Person transport
inline constexpr TGUID PersonTransportPKm = GuidLiteral("{6B84551A-1305-4AD3-898A-25467A1D1C51}");
inline constexpr TGUID PersonTransportMioPKm = GuidLiteral("{27FDA990-F4B4-4DEA-BD1E-BEA09A949B8C}");
inline constexpr TGUID PersonTransportPMi = GuidLiteral("{0E4B2395-7DB3-4ED4-947D-7852C8CD01CB}");
inline constexpr TGUID PersonTransportMioPMi = GuidLiteral("{30ED9327-05B9-4DCF-B863-1C27A1744D53}");

// Goods transport
inline constexpr TGUID GoodsTransportTKm = GuidLiteral("{6E5F1B4F-4A8C-481A-8839-0DA2AD43D687}");
inline constexpr TGUID GoodsTransportMioTKm = GuidLiteral("{1702ACF3-7829-42E0-9CD5-AF93D18C225A}");
inline constexpr TGUID GoodsTransportTMi = GuidLiteral("{208BE8DF-791A-4E7F-867F-5CC7D8DA489C}");
inline constexpr TGUID GoodsTransportMioTMi = GuidLiteral("{6E9AA59D-DE20-449F-A1E2-49A191289820}");

// Density
inline constexpr TGUID DensityKgPerL = GuidLiteral("{43939AA3-3A74-4F94-A089-1CB7BD3DFCD0}");

// Currency
inline constexpr TGUID CurrencyEUR = GuidLiteral("{776F1553-45C1-4F7D-AF14-403E1A9747B4}");
// The constants from here to CurrencyEURCent follow the order of the rates in the unit table.
// CurrencyEUR is not among those rates; it is handed over separately as the base of the currency
// family.
inline constexpr TGUID CurrencyDEM = GuidLiteral("{E887CAB8-2016-4FE1-B35E-62C7D38E9351}");
inline constexpr TGUID CurrencyFRF = GuidLiteral("{ACBFA397-05F7-4071-BCA4-1F34DDC1DF5E}");
inline constexpr TGUID CurrencyATS = GuidLiteral("{EDADA977-3DF0-4F26-866F-6AAC512AFC57}");
inline constexpr TGUID CurrencyITL = GuidLiteral("{861AAAAB-B463-4955-B83D-CA6022F88706}");
inline constexpr TGUID CurrencyNLG = GuidLiteral("{F288AE3D-FCF7-4FA7-BBDF-C9E370BA3BAE}");
inline constexpr TGUID CurrencyBEF = GuidLiteral("{715352E3-B2B3-40A8-82BB-3AC8BE474DBF}");
// The Luxembourg franc has the same rate as the Belgian one, 40.3399 to the euro, so only text and
// GUID tell the two apart.
inline constexpr TGUID CurrencyLUF = GuidLiteral("{57917D60-EA64-4441-80FE-B017D16C4E85}");
inline constexpr TGUID CurrencyESP = GuidLiteral("{99053D57-4BC5-4059-8B56-48AB388CD9E7}");
inline constexpr TGUID CurrencyPTE = GuidLiteral("{472A40E7-2D77-41E5-A35E-A820C948A9B2}");
inline constexpr TGUID CurrencyIEP = GuidLiteral("{9A028D4F-2B11-4F7E-95F1-799F46C8C6C9}");
inline constexpr TGUID CurrencyFIM = GuidLiteral("{00460091-5272-4964-95DD-E362F43FC066}");
inline constexpr TGUID CurrencyGRD = GuidLiteral("{2FB8F483-D93E-49F3-80DD-9456053AA770}");
inline constexpr TGUID CurrencyEEK = GuidLiteral("{16E18661-2766-47D0-B768-E8BA1B1148E4}");
inline constexpr TGUID CurrencyMTL = GuidLiteral("{9F84972A-BE1D-46D2-9809-1FC6BDC03769}");
inline constexpr TGUID CurrencySIT = GuidLiteral("{B25F5268-797E-4253-BD28-BB904E1E6360}");
inline constexpr TGUID CurrencySKK = GuidLiteral("{45E23C47-FA6F-4FF3-80A6-08F72977FD0A}");
inline constexpr TGUID CurrencyCYP = GuidLiteral("{F79E2923-0AA9-4EF2-9105-4906E4BE7459}");
// Handled like a currency with the rate 100, although it is a hundredth of the base.
inline constexpr TGUID CurrencyEURCent = GuidLiteral("{38D6FCFE-9112-4E65-9047-0D6A35FA91C2}");

// User currencies saved without a GUID, one per symbol
inline constexpr TGUID CurrencyDollar = GuidLiteral("{02DDAAFF-2B87-4FC2-8E65-5A52F937FDAD}");
// Dollar, pound and yen have no row among the fixed rates of the unit table. Only their identity
// is laid down here, so that the same symbol leads to the same GUID each time.
inline constexpr TGUID CurrencyPound = GuidLiteral("{AC38411F-8282-4BC2-8FD4-86836EED8711}");
inline constexpr TGUID CurrencyYen = GuidLiteral("{CDD94FEF-0CC7-4A8D-B24B-0BDDD93FEB58}");

}  // namespace lirvo::unitguid

#endif
