/*
 * Checks that AllocateLarge puts blocks of 2 MiB and more on huge-page bounds, and that vectors
 * using THugePageAllocator keep their values and the alignment of their elements.
 */
#include "core/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace lirvo {
namespace {

TEST(HugePages, LargeBlocksLieOnHugePageBoundsAndVectorsKeepTheirValuesAsTheyGrow) {
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // Two sizes lie below 2 MiB, where no huge-page bound is demanded; exactly 2 MiB and 5 bytes
  // over three huge pages have to meet it.
  for (const std::size_t bytes : {std::size_t{64}, kHugePage - 8, kHugePage, 3 * kHugePage + 5}) {
    auto* block = static_cast<unsigned char*>(AllocateLarge(bytes));
    block[0] = 1;
    block[bytes - 1] = 2;  // every byte asked for is there
    if (bytes >= kHugePage) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kHugePage, 0u) << bytes;
    }
    FreeLarge(block, bytes);
  }
  // Growing across the bound moves the values from the heap to a large block.
  std::vector<std::int64_t, THugePageAllocator<std::int64_t>> values;
  for (std::int64_t i = 0; i < 600000; ++i) values.push_back(i);
  EXPECT_EQ(std::accumulate(values.begin(), values.end(), std::int64_t{0}), std::int64_t{599999} * 600000 / 2);
}

TEST(HugePages, BlocksKeepTheAlignmentTheirElementsAskFor) {
  struct alignas(64) TLine {
    double Values[8];
  };
  // 40000 lines of 64 bytes are 2560000 bytes, past the 2097152 of a huge page; the other two
  // counts stay small.
  for (const std::size_t count : {std::size_t{1}, std::size_t{3}, std::size_t{40000}}) {
    std::vector<TLine, THugePageAllocator<TLine>> lines(count);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(lines.data()) % 64, 0u) << count;
  }
}

}  // namespace
}  // namespace lirvo
