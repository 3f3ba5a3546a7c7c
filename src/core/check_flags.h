/// The problem flags that the data check of the model answers, and their
/// findings as report lines or as plain text.
#ifndef CORE_CHECK_FLAGS_H
#define CORE_CHECK_FLAGS_H

#include <cstdint>
#include <string>
#include <vector>

namespace lirvo {

class TQ6CustomHtmlWriter;

/// One problem of the data check; the value is its bit in the flag set.
enum class TCheckFlag : std::uint32_t {
  MissingProduct = 0x1,
  MissingProcess = 0x2,
  WrongOption = 0x4,
  MissingProduction = 0x8,
  FaultyMixer = 0x10,
  WrongSorbent = 0x20,
  WrongStoichiometry = 0x40,
  PointsToItself = 0x80,
  InputDiffersFromSupplier = 0x100,
  WrongEfficiency = 0x200,
  MissingResource = 0x400,
  MissingLength = 0x800,
  NoTransportSystem = 0x1000,
  MissingLocation = 0x2000,
  MissingCategory = 0x4000,
  WrongFlueGasEnergyLink = 0x8000,
  MissingStatisticalGroup = 0x10000,
  MissingEnglishComment = 0x20000,
  MissingEnglishName = 0x40000,
  MissingOwner = 0x80000,
  MissingSource = 0x100000,
  WrongAllocationRule = 0x200000,
  FaultyOutput = 0x400000,
  UnknownFuelSource = 0x800000,
  WrongDrivingModeCount = 0x1000000,
  UnknownNaceCode = 0x2000000,
  StagesExceedElectricity = 0x4000000,  ///< the flue-gas stages take more electricity than the plant makes
  Repaired = 0x40000000,  ///< the check repaired what it found
};

/// A set of check flags (the 32-bit result of Check).
using TCheckFlags = std::uint32_t;

/// The set holding only the flag.
constexpr TCheckFlags AsFlags(TCheckFlag flag) { return static_cast<TCheckFlags>(flag); }
constexpr TCheckFlags operator|(TCheckFlag a, TCheckFlag b) {
  return static_cast<TCheckFlags>(a) | static_cast<TCheckFlags>(b);
}
constexpr TCheckFlags operator|(TCheckFlags set, TCheckFlag flag) { return set | static_cast<TCheckFlags>(flag); }
constexpr TCheckFlags& operator|=(TCheckFlags& set, TCheckFlag flag) { return set = set | flag; }
constexpr bool HasFlag(TCheckFlags set, TCheckFlag flag) { return (set & static_cast<TCheckFlags>(flag)) != 0; }

/// The translated findings of the set flags, in bit order. The missing English
/// comment and name count only with `withEnglish`; bits without a meaning give
/// nothing. An empty list for no findings.
std::vector<std::string> CheckErrorTexts(TCheckFlags flags, bool withEnglish);

/// Writes each finding as one report line (escaped, then "<BR>" and CR LF).
void WriteCheckErrorsHtml(TCheckFlags flags, TQ6CustomHtmlWriter& writer, bool withEnglish);

/// The findings separated by CR LF (none after the last); the empty text for none.
std::string CheckErrorsText(TCheckFlags flags, bool withEnglish);

}  // namespace lirvo

#endif
