/*
 * Requests under 2 MiB are served by malloc, larger ones by an anonymous mapping in whole 2 MiB
 * units. The memory itself doesn't record which, so release must be given the same byte count as
 * allocation. Piece keeps that count in its deleter.
 */
#include "input/gzip/large_buffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace seqvet {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Rounds up: 3 MiB becomes 4 MiB, while exactly 2 MiB stays as it is.
std::size_t mapped_size(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* allocate_large(std::size_t bytes) {
  if (bytes < kHugePage) {
    // malloc(0) may return null, which the next line would take for a failure.
    void* memory = std::malloc(std::max<std::size_t>(bytes, 1));
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
  }
  const std::size_t rounded = mapped_size(bytes);
  void* memory =
      ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::bad_alloc();
  ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: fails harmlessly where unsupported
  return memory;
}

void free_large(void* memory, std::size_t bytes) {
  if (memory == nullptr) return;
  // Must stay the same test as in allocate_large, or a malloc pointer would reach munmap.
  if (bytes < kHugePage) {
    std::free(memory);
  } else {
    ::munmap(memory, mapped_size(bytes));
  }
}

Piece Piece::with_capacity(std::size_t capacity) {
  return Piece{std::unique_ptr<std::uint8_t[], FreeLarge>(
                   static_cast<std::uint8_t*>(allocate_large(capacity)), FreeLarge{capacity}),
               0, capacity};
}

void Piece::grow(std::size_t capacity_wanted) {
  // If this throws, the piece still holds its old text and buffer.
  Piece bigger = with_capacity(capacity_wanted);
  // Copies the whole text, so capacity_wanted must be at least size.
  std::memcpy(bigger.data.get(), data.get(), size);
  bigger.size = size;
  *this = std::move(bigger);
}

}  // namespace seqvet
