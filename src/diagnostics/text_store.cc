#include "diagnostics/text_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace seqvet {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

char* TextStore::allocate(std::size_t size) {
  if (size <= free_size_ && free_ != nullptr) {
    char* at = free_;
    free_ += size;
    free_size_ -= size;
    return at;
  }
  // A text larger than a quarter block gets a block of its own, so that the last block's free
  // end is not abandoned for it.
  if (size > kBlockSize / 4) {
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
    return blocks_.back().bytes.get();
  }
  blocks_.push_back({std::make_unique_for_overwrite<char[]>(kBlockSize), kBlockSize});
  free_ = blocks_.back().bytes.get() + size;
  free_size_ = kBlockSize - size;
  return blocks_.back().bytes.get();
}

bool TextStore::holds(std::string_view text) const {
  const auto at = reinterpret_cast<std::uintptr_t>(text.data());
  return std::ranges::any_of(blocks_, [&](const Block& block) {
    const auto begin = reinterpret_cast<std::uintptr_t>(block.bytes.get());
    return at >= begin && at < begin + block.size;
  });
}

std::string_view TextStore::keep(std::string_view text) {
  char* at = allocate(text.size());
  if (!text.empty()) std::memcpy(at, text.data(), text.size());
  return {at, text.size()};
}

}  // namespace seqvet
