/// Memory for the model's many small objects (processes, products, links and
/// their lists): a block given back is kept, by size, for the next object of
/// that size instead of going back to the heap. A project load makes tens of
/// thousands of objects of a handful of sizes just after the project it
/// replaces gave back as many; the heap would sort and merge every one of
/// those blocks into its bins on the way back and split them again after.
#ifndef CORE_OBJECT_MEMORY_H
#define CORE_OBJECT_MEMORY_H

#include <cstddef>

namespace lirvo {

/// `size` bytes for one object, aligned as the heap aligns; std::bad_alloc
/// when none is left.
void* AllocateObjectMemory(std::size_t size);
/// Gives back a block of AllocateObjectMemory of the same size. Kept blocks
/// never exceed the bytes in use by more than a few megabytes: closing a
/// large project gives most of its memory back to the heap. Any thread may
/// give back a block; each keeps its own.
void FreeObjectMemory(void* block, std::size_t size) noexcept;

/// A class deriving from it (and every class below) takes its objects'
/// memory from AllocateObjectMemory. The sized delete gets the size of the
/// object's own class through the virtual destructor the model's roots have.
class TObjectMemory {
 public:
  static void* operator new(std::size_t size) { return AllocateObjectMemory(size); }
  static void operator delete(void* block, std::size_t size) noexcept { FreeObjectMemory(block, size); }
};

}  // namespace lirvo

#endif
