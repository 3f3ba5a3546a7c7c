/// GUIDs in the Windows layout: identity of every persistent object.
#ifndef CORE_GUID_H
#define CORE_GUID_H

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace lirvo {

/// A GUID as Windows lays it out in memory (D1, D2, D3 little-endian in files).
struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::array<std::uint8_t, 8> D4{};

  /// All 16 bytes 0. The last eight are read as one word: comparing the
  /// array ended in a call of memcmp, and links ask this at every push step.
  bool IsNull() const {
    std::uint64_t tail;
    std::memcpy(&tail, D4.data(), sizeof tail);
    return (D1 | D2 | D3) == 0 && tail == 0;
  }
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

inline constexpr TGUID NullGUID{};

/// The 16 bytes of `guid` taken as two words: equal for equal GUIDs and
/// compared without a call, where only equality matters (their order is
/// not CompareGUIDs').
inline std::array<std::uint64_t, 2> GUIDWords(const TGUID& guid) {
  static_assert(sizeof(TGUID) == 16);
  std::array<std::uint64_t, 2> words;
  std::memcpy(words.data(), &guid, sizeof guid);
  return words;
}

/// -1, 0 or 1: D1 unsigned 32-bit, then D2, D3, then the bytes of D4.
int CompareGUIDs(const TGUID& a, const TGUID& b);

struct TGUIDLess {
  bool operator()(const TGUID& a, const TGUID& b) const { return CompareGUIDs(a, b) < 0; }
};

/// The 38-character registry form with braces and upper-case digits.
std::string GUIDToString(const TGUID& guid);
/// "{00000000-0000-0000-0000-000000000000}".
std::string NullGUIDString();
/// Parses the registry form (either case); nullopt when the text is no GUID.
std::optional<TGUID> TryStringToGUID(std::string_view text);
/// Parses the registry form; raises EConvertError naming the text otherwise.
TGUID StringToGUID(std::string_view text);

/// Source of new GUIDs; injected so that tests are deterministic.
class IGuidGenerator {
 public:
  virtual ~IGuidGenerator() = default;
  virtual TGUID NewGUID() = 0;
};

/// Random version-4 GUIDs.
class TRandomGuidGenerator final : public IGuidGenerator {
 public:
  TRandomGuidGenerator();
  TGUID NewGUID() override;

 private:
  std::uint64_t FState[2];
};

/// Counts up from a seed: {SEED0000-0000-4000-8000-00000000000N}.
class TSequentialGuidGenerator final : public IGuidGenerator {
 public:
  explicit TSequentialGuidGenerator(std::uint32_t seed = 0x10000000u) : FSeed(seed) {}
  TGUID NewGUID() override;

 private:
  std::uint32_t FSeed;
  std::uint64_t FNext = 1;
};

}  // namespace lirvo

#endif
