/// Memory for large arrays that are read at random, such as the flat tables
/// of the demand push: blocks of 2 MiB and more are aligned to 2 MiB and
/// offered to the kernel for huge pages, which spares most of the
/// address-translation misses of a random walk over them. Smaller blocks
/// come from the ordinary heap.
#ifndef CORE_HUGE_PAGES_H
#define CORE_HUGE_PAGES_H

#include <cstddef>

namespace lirvo {

/// `bytes` of memory aligned to `alignment` (a power of two), huge-page
/// friendly from 2 MiB on; std::bad_alloc when none is left.
void* AllocateLarge(std::size_t bytes, std::size_t alignment = alignof(std::max_align_t));
/// Gives back a block of AllocateLarge of the same size and alignment.
void FreeLarge(void* block, std::size_t bytes, std::size_t alignment = alignof(std::max_align_t)) noexcept;

/// A standard allocator over AllocateLarge.
template <typename T>
class THugePageAllocator {
 public:
  using value_type = T;

  THugePageAllocator() = default;
  template <typename U>
  THugePageAllocator(const THugePageAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T), alignof(T))); }
  void deallocate(T* block, std::size_t n) noexcept { FreeLarge(block, n * sizeof(T), alignof(T)); }

  friend bool operator==(const THugePageAllocator& /*a*/, const THugePageAllocator& /*b*/) { return true; }
};

}  // namespace lirvo

#endif
