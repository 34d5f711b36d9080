#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace seqvet {

// Append-only storage for the texts of one file's findings (messages' values, line contents).
// Texts are packed into large blocks that never move, so a view of a kept text stays valid for
// the store's life, and keeping a text costs its bytes and no allocation of its own.
class TextStore {
 public:
  // Room for `size` bytes that stays where it is; never null, even for size 0.
  char* allocate(std::size_t size);

  // A copy of `text` that lives as long as the store.
  std::string_view keep(std::string_view text);

  // Whether `text` lies in this store (it was kept here).
  bool holds(std::string_view text) const;

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };
  std::vector<Block> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t free_size_ = 0;
};

}  // namespace seqvet
