#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace seqvet {

// Large buffers are mapped whole from the system and live on transparent huge pages where the
// system offers them: touching fresh memory then costs one fault per 2 MiB instead of one per
// 4 KiB, which matters for buffers of many MiB filled once or twice in the life of a stream. Freed,
// they go back to the system at once, not to an allocator's free lists: the stream's memory is
// what it holds. Allocation failures throw std::bad_alloc.
void* allocate_large(std::size_t bytes);
void free_large(void* memory, std::size_t bytes);

// Frees a buffer of allocate_large(bytes).
struct FreeLarge {
  std::size_t bytes = 0;
  void operator()(void* memory) const { free_large(memory, bytes); }
};

template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}  // NOLINT: allocators convert implicitly
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_large(n * sizeof(T))); }
  void deallocate(T* memory, std::size_t n) { free_large(memory, n * sizeof(T)); }
  bool operator==(const LargeAllocator&) const = default;
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// Text decoded from one place of a stream, owned; lent to the reader whole.
struct Piece {
  std::unique_ptr<std::uint8_t[], FreeLarge> data;
  std::size_t size = 0;
  std::size_t capacity = 0;

  static Piece with_capacity(std::size_t capacity);
  // Moves the text into a buffer of `capacity_wanted` bytes.
  void grow(std::size_t capacity_wanted);
};

}  // namespace seqvet
