/*
 * Picks the heap by block size alone, operator new or aligned_alloc, and releases by the same
 * test.
 */
#include "core/huge_pages.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace lirvo {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool Large(std::size_t bytes) { return bytes >= kHugePage; }

// Gives aligned_alloc a multiple of its alignment: 3 MiB becomes 4 MiB, 2 MiB stays.
std::size_t RoundedUp(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLarge(std::size_t bytes, std::size_t alignment) {
  if (!Large(bytes)) return ::operator new(bytes, std::align_val_t{alignment});
  const std::size_t size = RoundedUp(bytes);
  void* block = std::aligned_alloc(kHugePage, size);
  if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
  // Only advice: where the kernel has no huge pages to give, ordinary pages serve.
  (void)madvise(block, size, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeLarge(void* block, std::size_t bytes, std::size_t alignment) noexcept {
  // Nothing in the block tells its origin, so `bytes` must be the size requested, not the rounded
  // one.
  if (!Large(bytes))
    ::operator delete(block, std::align_val_t{alignment});
  else
    std::free(block);
}

}  // namespace lirvo
