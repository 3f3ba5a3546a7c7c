/*
 * Orders, prints, parses and makes GUIDs. Printing writes D1, D2 and D3 with the high digit first
 * and parsing joins them the same way, so a printed GUID parses back to an equal one whatever the
 * machine's byte order. The two generators take new GUIDs from random state or from a counter;
 * each call moves that state on without a lock, so a generator shared by threads needs one
 * outside.
 */
#include "core/guid.h"

#include "core/errors.h"

#include <random>

namespace lirvo {

namespace {

template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The caller's `x` moves on with each call and only a mix of it is returned. The step is odd, so
// `x` takes every 64-bit value before it repeats.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

int CompareGUIDs(const TGUID& a, const TGUID& b) {
  if (int c = Cmp(a.D1, b.D1)) return c;
  if (int c = Cmp(a.D2, b.D2)) return c;
  if (int c = Cmp(a.D3, b.D3)) return c;
  for (std::size_t i = 0; i < a.D4.size(); ++i)
    if (int c = Cmp(a.D4[i], b.D4[i])) return c;
  return 0;
}

std::string GUIDToString(const TGUID& g) {
  // Written digit by digit: formatting through printf cost more than the rest
  // of a loaded object's defaults.
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The dashes are in place from the start; each bare `++at` below only steps over one.
  std::string text(38, '-');
  std::size_t at = 0;
  auto put = [&](std::uint32_t value, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text[at++] = kHex[(value >> shift) & 0xF];
  };
  text[at++] = '{';
  put(g.D1, 8);
  ++at;
  put(g.D2, 4);
  ++at;
  put(g.D3, 4);
  ++at;
  put(g.D4[0], 2);
  put(g.D4[1], 2);
  ++at;
  for (std::size_t i = 2; i < g.D4.size(); ++i) put(g.D4[i], 2);
  text[at] = '}';
  return text;
}

std::string NullGUIDString() { return GUIDToString(NullGUID); }

std::optional<TGUID> TryStringToGUID(std::string_view t) {
  if (t.size() != 38 || t.front() != '{' || t.back() != '}' || t[9] != '-' || t[14] != '-' || t[19] != '-' ||
      t[24] != '-')
    return std::nullopt;
  std::uint8_t bytes[16];
  // Where each byte's high digit stands, past the brace and the dashes: byte 4 is at 10 and 11,
  // the first digits of D2.
  static constexpr int kPos[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 16; ++i) {
    int hi = HexValue(t[kPos[i]]), lo = HexValue(t[kPos[i] + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  TGUID g;
  g.D1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
  g.D2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.D3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.D4[i] = bytes[8 + i];
  return g;
}

TGUID StringToGUID(std::string_view text) {
  if (auto g = TryStringToGUID(text)) return *g;
  throw EConvertError("'" + std::string(text) + "' is not a valid GUID");
}

TRandomGuidGenerator::TRandomGuidGenerator() {
  std::random_device rd;
  FState[0] = (std::uint64_t(rd()) << 32) ^ rd();
  FState[1] = (std::uint64_t(rd()) << 32) ^ rd();
}

TGUID TRandomGuidGenerator::NewGUID() {
  // D1, D2 and the low 12 bits of D3 come from `a`, whose bits 12 to 15 give way to the version;
  // D4 comes from `b`.
  std::uint64_t a = SplitMix(FState[0]), b = SplitMix(FState[1]);
  TGUID g;
  g.D1 = static_cast<std::uint32_t>(a >> 32);
  g.D2 = static_cast<std::uint16_t>(a >> 16);
  g.D3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x4000);  // version 4
  for (int i = 0; i < 8; ++i) g.D4[i] = static_cast<std::uint8_t>(b >> (8 * i));
  g.D4[0] = static_cast<std::uint8_t>((g.D4[0] & 0x3F) | 0x80);  // RFC 4122 variant
  return g;
}

TGUID TSequentialGuidGenerator::NewGUID() {
  TGUID g;
  g.D1 = FSeed;
  g.D3 = 0x4000;
  g.D4[0] = 0x80;
  std::uint64_t n = FNext++;
  // The counter's low 48 bits go in with the highest byte first, so GUIDs of one seed ascend under
  // CompareGUIDs: the 256th ends in 01 00.
  for (int i = 7; i >= 2; --i, n >>= 8) g.D4[i] = static_cast<std::uint8_t>(n & 0xFF);
  return g;
}

}  // namespace lirvo
