// The checksum a save journal records of the bytes it wrote: XXH64 with seed
// 0, checked against values published with the algorithm's implementations
// (those without a published source are what xxhsum -H1 of xxHash 0.8.1
// prints for the bytes), and the same value however the bytes are handed over.
#include "core/checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace lirvo {
namespace {

TEST(Checksum64, GivesThePublishedValues) {
  const struct {
    std::string bytes;
    std::uint64_t sum;
  } cases[] = {
      {"", 0xEF46DB3751D8E999ULL},
      {"abc", 0x44BC2CF5AD770999ULL},
      {"xxhash", 0x32DD38952C4BC720ULL},
      // 39 bytes: a stripe of 32, then the tail of 4 and 3 bytes.
      {"Nobody inspects the spammish repetition", 0xFBCEA83C8A378BF1ULL},
      // Tails that take whole words of 8 bytes, alone or before 4 bytes and
      // single ones, with no stripe and after one (the number is the length).
      {"12345678", 0xD2D02F08CF7CFD4AULL},                                         // 8
      {"hello world", 0x45AB6734B21E6968ULL},                                      // 11: 8 + 3
      {"Nm3/h flue gas!", 0x51403B8F6F8AAF08ULL},                                  // 15: 8 + 4 + 3
      {"0123456789abcdef", 0x5C5B90C34E376D0BULL},                                 // 16: 8 + 8
      {"abcdefghijklmnopqrstuvwx", 0x0BEC95E34669983BULL},                         // 24: 3 x 8
      {"0123456789abcdef0123456789abcde", 0x1FDFC63FEBACFDE7ULL},                  // 31: 3 x 8 + 4 + 3
      {"0123456789abcdef0123456789abcdef01234567", 0x02595BF45A790442ULL},         // 40: 32 + 8
      {"The quick brown fox jumps over the lazy dog", 0x0B242D361FDA71BCULL},      // 43: 32 + 8 + 3
      {"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcde",           // 63: 32 + 3 x 8 + 4 + 3
       0x3FA8CEEC90675311ULL},
  };
  for (const auto& c : cases) EXPECT_EQ(Checksum64(c.bytes), c.sum) << '"' << c.bytes << '"';
}

TEST(Checksum64, IsTheSameHoweverTheBytesAreCut) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += static_cast<char>((i * 7919) % 251);
  const std::uint64_t whole = Checksum64(bytes);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{31}, std::size_t{32}, std::size_t{33},
                                  std::size_t{500}}) {
    TChecksum64 sum;
    for (std::size_t at = 0; at < bytes.size(); at += piece) sum.Add(std::string_view(bytes).substr(at, piece));
    EXPECT_EQ(sum.Value(), whole) << piece;
  }
  // One bit changed anywhere changes it.
  for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{500}, bytes.size() - 1}) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(Checksum64(changed), whole) << at;
  }
}

}  // namespace
}  // namespace lirvo
