#include "core/object_memory.h"

#include <algorithm>
#include <array>
#include <new>

namespace lirvo {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer sees each object's own block, its end and its reuse.
constexpr bool kKeepBlocks = false;
#else
constexpr bool kKeepBlocks = true;
#endif

/// The blocks given back on one thread, by size class (multiples of kGrain
/// bytes), each holding the next one of its class. The model runs on one
/// thread; what is kept when a thread ends stays with the program.
struct TKeptBlocks {
  static constexpr std::size_t kGrain = 16;
  /// Objects up to 4 KiB; larger ones are few and go to the heap directly.
  static constexpr std::size_t kClasses = 256;
  /// How many bytes more than are in use may be kept.
  static constexpr std::size_t kSlack = std::size_t{16} << 20;
  struct TFree {
    TFree* Next;
  };
  std::array<TFree*, kClasses> Heads{};
  std::size_t KeptBytes = 0;
  /// Handed out less given back on this thread (a block may come back on another).
  std::size_t UsedBytes = 0;
};

constinit thread_local TKeptBlocks keptBlocks;

/// The size class of `size` bytes; kClasses for an object too large to keep.
std::size_t SizeClass(std::size_t size) {
  return size == 0 ? 0 : std::min((size - 1) / TKeptBlocks::kGrain, TKeptBlocks::kClasses);
}

}  // namespace

void* AllocateObjectMemory(std::size_t size) {
  const std::size_t c = SizeClass(size);
  if (!kKeepBlocks || c >= TKeptBlocks::kClasses) return ::operator new(size);
  TKeptBlocks& kept = keptBlocks;
  const std::size_t bytes = (c + 1) * TKeptBlocks::kGrain;
  void* block = kept.Heads[c];
  if (block) {
    TKeptBlocks::TFree* next = kept.Heads[c]->Next;
    kept.Heads[c] = next;
    kept.KeptBytes -= bytes;
    // The next block of the class was given back long ago and is likely out
    // of the cache; its object is made soon (a load makes thousands in a row).
    if (next) {
      const char* line = reinterpret_cast<const char*>(next);
      for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(line + offset, 1);
    }
  } else {
    // Made at the full size of its class, so that any object of the class fits it later.
    block = ::operator new(bytes);
  }
  kept.UsedBytes += bytes;
  return block;
}

void FreeObjectMemory(void* block, std::size_t size) noexcept {
  if (!block) return;
  const std::size_t c = SizeClass(size);
  // Unsized: the block may be larger than `size` (its class's size).
  if (!kKeepBlocks || c >= TKeptBlocks::kClasses) {
    ::operator delete(block);
    return;
  }
  TKeptBlocks& kept = keptBlocks;
  const std::size_t bytes = (c + 1) * TKeptBlocks::kGrain;
  kept.UsedBytes -= std::min(kept.UsedBytes, bytes);
  if (kept.KeptBytes + bytes > kept.UsedBytes + TKeptBlocks::kSlack) {
    ::operator delete(block);
    return;
  }
  kept.Heads[c] = new (block) TKeptBlocks::TFree{kept.Heads[c]};
  kept.KeptBytes += bytes;
}

}  // namespace lirvo
