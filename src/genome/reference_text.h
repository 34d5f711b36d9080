#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace seqvet {

class BlockInflater;

// One BGZF block of a compressed reference: where it starts in the file and in the text.
struct BgzfBlock {
  std::uint64_t file_offset = 0;
  std::uint64_t text_offset = 0;
  std::uint32_t file_size = 0;  // the whole block, header and trailer included
  std::uint32_t text_size = 0;
};

// The text of a reference FASTA file, readable at any offset by several threads at once: a plain
// file is mapped into memory; a BGZF file is read block by block through the table of its blocks,
// which opening builds from their headers alone (no .gzi is needed).
class ReferenceText {
 public:
  ReferenceText(const ReferenceText&) = delete;
  ReferenceText& operator=(const ReferenceText&) = delete;
  ~ReferenceText();

  // Fails for a file that cannot be read, and for gzip that is not BGZF (it has no blocks to seek
  // to).
  [[nodiscard]] static std::expected<std::unique_ptr<ReferenceText>, std::string> open(
      const std::string& path);

  bool compressed() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  const std::vector<BgzfBlock>& blocks() const { return blocks_; }

  // Hands the whole text to `take` in order, in pieces; fails on a block that cannot be decoded.
  [[nodiscard]] std::expected<void, std::string> read_all(
      const std::function<void(std::string_view)>& take) const;

  // Reads the text at any offset for one thread, keeping the last block it decoded.
  class Cursor {
   public:
    explicit Cursor(const ReferenceText& text);
    Cursor(Cursor&&) noexcept;
    ~Cursor();

    // The `count` bytes at `offset` (within the text): a view into the text or into this cursor
    // where they lie in one piece, else copied into `scratch`. Empty when a block cannot be read.
    std::string_view read(std::uint64_t offset, std::size_t count, std::string& scratch);

   private:
    [[nodiscard]] bool load_block(std::size_t index);

    const ReferenceText* text_;
    std::unique_ptr<BlockInflater> inflater_;
    std::string compressed_;
    std::string block_;
    std::size_t block_index_ = SIZE_MAX;
  };

 private:
  ReferenceText() = default;
  std::size_t block_of(std::uint64_t offset) const;
  [[nodiscard]] bool decode_block(std::size_t index, BlockInflater& inflater,
                                  std::string& compressed, std::string& out) const;

  const char* mapped_ = nullptr;  // plain text
  int fd_ = -1;                   // BGZF file
  std::uint64_t size_ = 0;
  std::vector<BgzfBlock> blocks_;
};

}  // namespace seqvet
