/*
 * Serves the text of a FASTA file at any offset, choosing the way by the file's first two bytes
 * when it is opened. Plain text is mapped and its descriptor closed; for gzip the descriptor stays
 * open and the file is walked from block to block to build the table, without decoding. Later
 * reads find a block in that table and decode it on demand. They use pread and buffers owned by
 * the caller, so threads can share one object without a lock as long as each has its own cursor.
 */
#include "genome/reference_text.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "input/bgzf/bgzf_header.h"
#include "input/gzip/block_inflater.h"
#include "utils/io_error.h"

namespace seqvet {
namespace {

constexpr std::size_t kBgzfTrailer = 8;  // CRC-32 and ISIZE

// Goes from the last byte down, so 34 12 00 00 gives 0x1234. The cast keeps bytes above 0x7F from
// being sign-extended.
std::uint32_t little_endian_32(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Reads exactly `count` bytes at `offset`; fewer only at the end of the file.
std::expected<std::size_t, int> read_fully(int fd, std::uint64_t offset, char* out,
                                           std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // pread leaves the descriptor's position alone, which lets several threads read through the
    // same one.
    const ssize_t got = ::pread(fd, out + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

ReferenceText::~ReferenceText() {
  if (mapped_ != nullptr) ::munmap(const_cast<char*>(mapped_), size_);
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::unique_ptr<ReferenceText>, std::string> ReferenceText::open(
    const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error(errno).text);
  std::unique_ptr<ReferenceText> text(new ReferenceText());
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // close may overwrite errno, so it is saved first.
    const int error = errno;
    ::close(fd);
    return std::unexpected(os_error(error).text);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(S_ISDIR(st.st_mode) ? os_error(EISDIR).text
                                               : std::string("it is not a regular file"));
  }
  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  char head[2] = {};
  if (file_size >= 2 && read_fully(fd, 0, head, 2).value_or(0) == 2 &&
      static_cast<unsigned char>(head[0]) == 0x1F && static_cast<unsigned char>(head[1]) == 0x8B) {
    // From here the object owns the descriptor, and an early return closes it through the
    // destructor.
    text->fd_ = fd;
    // The block table, from each block's header and trailer.
    std::string header(64, '\0');
    for (std::uint64_t offset = 0; offset < file_size;) {
      auto got = read_fully(fd, offset, header.data(), header.size());
      if (!got) return std::unexpected(os_error(got.error()).text);
      const auto block = read_bgzf_header(std::string_view(header.data(), *got));
      if (!block) {
        return std::unexpected(
            offset == 0 ? std::string("it is compressed with gzip but not BGZF, so it cannot be "
                                      "read at random: compress it with bgzip")
                        : fmt::format("byte {} does not begin a BGZF block", offset));
      }
      // A block must have room for its header and trailer, or the data length that decode_block
      // gets by subtraction would wrap around.
      if (block->header_size == 0 || block->block_size < block->header_size + kBgzfTrailer ||
          offset + block->block_size > file_size) {
        return std::unexpected(fmt::format("the BGZF block at byte {} is cut short", offset));
      }
      char trailer[4];
      got = read_fully(fd, offset + block->block_size - 4, trailer, 4);
      if (!got || *got != 4) {
        return std::unexpected(fmt::format("the BGZF block at byte {} is cut short", offset));
      }
      const std::uint32_t text_size = little_endian_32(trailer);
      // Empty blocks are left out, so text offsets strictly increase in the table and block_of
      // finds one block for an offset. Blocks with texts of 7, 0 and 7 bytes give two entries, at
      // 0 and 7.
      if (text_size > 0) {
        text->blocks_.push_back(
            {offset, text->size_, static_cast<std::uint32_t>(block->block_size), text_size});
      }
      text->size_ += text_size;
      offset += block->block_size;
    }
    return text;
  }
  text->size_ = file_size;
  // mmap refuses a length of zero, so an empty file has no mapping. A mapping outlives the closing
  // of its descriptor.
  if (file_size > 0) {
    void* mapped = ::mmap(nullptr, file_size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int error = errno;
    ::close(fd);
    if (mapped == MAP_FAILED) return std::unexpected(os_error(error).text);
    text->mapped_ = static_cast<const char*>(mapped);
  } else {
    ::close(fd);
  }
  return text;
}

// Plain text comes as one piece, BGZF as one piece per block. The block buffer is reused, so a
// piece is valid only during the call, and pieces before a bad block have already been handed
// over.
std::expected<void, std::string> ReferenceText::read_all(
    const std::function<void(std::string_view)>& take) const {
  if (!compressed()) {
    if (size_ > 0) take(std::string_view(mapped_, size_));
    return {};
  }
  BlockInflater inflater;
  std::string compressed;
  std::string block;
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (!decode_block(i, inflater, compressed, block)) {
      return std::unexpected(
          fmt::format("the BGZF block at byte {} cannot be decoded", blocks_[i].file_offset));
    }
    take(block);
  }
  return {};
}

// Finds the first block that starts after the offset and steps back one: with starts 0, 7 and 14,
// offset 8 gives index 1. The offset must lie within the text; with an empty table the result
// would wrap.
std::size_t ReferenceText::block_of(std::uint64_t offset) const {
  const auto after = std::upper_bound(
      blocks_.begin(), blocks_.end(), offset,
      [](std::uint64_t value, const BgzfBlock& block) { return value < block.text_offset; });
  return static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

bool ReferenceText::decode_block(std::size_t index, BlockInflater& inflater,
                                 std::string& compressed, std::string& out) const {
  const BgzfBlock& block = blocks_[index];
  compressed.resize(block.file_size);
  const auto got = read_fully(fd_, block.file_offset, compressed.data(), block.file_size);
  if (!got || *got != block.file_size) return false;
  const auto header = read_bgzf_header(compressed);
  if (!header || header->header_size == 0) return false;
  out.resize(block.text_size);
  // The header is parsed again because the table does not keep its size. For a block of 40 bytes
  // with a header of 18, the data is 40 - 18 - 8 = 14 bytes.
  const std::string_view data(compressed.data() + header->header_size,
                              block.file_size - header->header_size - kBgzfTrailer);
  return inflater.inflate(data, out.data(), block.text_size,
                          little_endian_32(compressed.data() + block.file_size - kBgzfTrailer));
}

ReferenceText::Cursor::Cursor(const ReferenceText& text) : text_(&text) {
  if (text.compressed()) inflater_ = std::make_unique<BlockInflater>();
}
// Defined here because the header only declares BlockInflater, and unique_ptr needs the whole type
// to delete it.
ReferenceText::Cursor::Cursor(Cursor&&) noexcept = default;
ReferenceText::Cursor::~Cursor() = default;

bool ReferenceText::Cursor::load_block(std::size_t index) {
  if (index == block_index_) return true;
  // Decoding overwrites the buffer, so the old index is dropped first; after a failure it would
  // name a block no longer there.
  block_index_ = SIZE_MAX;
  if (!text_->decode_block(index, *inflater_, compressed_, block_)) return false;
  block_index_ = index;
  return true;
}

std::string_view ReferenceText::Cursor::read(std::uint64_t offset, std::size_t count,
                                             std::string& scratch) {
  if (!text_->compressed()) return std::string_view(text_->mapped_ + offset, count);
  std::size_t index = text_->block_of(offset);
  if (!load_block(index)) return {};
  const std::uint64_t within = offset - text_->blocks_[index].text_offset;
  // With blocks of 7 bytes, 7 bytes at offset 20 start at 6 in the block at 14; 6 + 7 exceeds 7,
  // so 1 byte is copied from it and 6 from the next. The tail must be copied before load_block
  // replaces the buffer.
  if (within + count <= block_.size()) return std::string_view(block_).substr(within, count);
  scratch.assign(block_, within);
  while (scratch.size() < count && ++index < text_->blocks_.size()) {
    if (!load_block(index)) return {};
    scratch.append(block_, 0, std::min(block_.size(), count - scratch.size()));
  }
  return scratch;
}

}  // namespace seqvet
