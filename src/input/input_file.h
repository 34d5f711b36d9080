#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "input/byte_stream.h"
#include "utils/io_error.h"

namespace seqvet {

// The argument that names standard input ("seqvet check -", "seqvet fix - -o out.vcf").
inline constexpr std::string_view kStandardInputArgument = "-";

// The raw bytes of one open file, read forward once: a regular file, a pipe, a terminal. Bytes
// looked at with peek() are kept and delivered again by read(), so deciding how to read a file
// (compression, format) never needs a second open or a seek, which a pipe cannot do.
class InputFile final : public ByteStream {
 public:
  // Takes ownership of an open descriptor (closed on destruction).
  explicit InputFile(int fd);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() override;

  // Opens `path` (raw bytes) for reading; a directory is refused as "Is a directory".
  [[nodiscard]] static std::expected<InputFile, IoError> open(const std::string& path);

  // Standard input, through a descriptor of its own (descriptor 0 stays open).
  [[nodiscard]] static std::expected<InputFile, IoError> standard_input();

  // The next `count` bytes, read ahead as needed but not consumed; fewer only when the input
  // ends first or a read fails (the failure is left for read() to meet).
  std::string_view peek(std::size_t count);

  // The open descriptor, for status queries (fstat, extended attributes); reading it directly
  // would bypass the bytes kept by peek().
  int descriptor() const { return fd_; }

  // From now on every byte delivered by read() is added to `*counter` (relaxed); null stops it.
  void count_reads_in(std::atomic<std::uint64_t>* counter) { counter_ = counter; }
  // Adds bytes consumed by other means (read_at) to the counter given to count_reads_in.
  void count_consumed(std::uint64_t bytes) const {
    if (counter_ != nullptr) counter_->fetch_add(bytes, std::memory_order_relaxed);
  }

  // The size of a regular file from where the descriptor stood when it was handed over (the
  // bytes before it are not the input's); nothing for a pipe, a terminal or a device.
  std::optional<std::uint64_t> regular_size() const;

  // Where the input starts in a regular file: the descriptor's offset when it was handed over
  // (standard input may be a file opened mid-way); 0 for a file opened here.
  std::uint64_t origin() const { return origin_; }

  // Reads up to `count` bytes at `offset` of the input (counted from origin()), whatever read()
  // and peek() have consumed; fewer only at the end of the file. Safe to call from several
  // threads at once.
  [[nodiscard]] std::expected<std::size_t, IoError> read_at(std::uint64_t offset, char* out,
                                                            std::size_t count) const;

  // Bytes kept by peek() come first; a call returns no more than those while any are left.
  [[nodiscard]] std::expected<std::size_t, IoError> read(char* out, std::size_t capacity) override;

 private:
  int fd_ = -1;
  std::uint64_t origin_ = 0;
  std::string ahead_;          // bytes read ahead by peek()
  std::size_t ahead_pos_ = 0;  // how many of them read() has delivered
  bool ended_ = false;         // the descriptor reported the end: never read it again
  bool failed_ = false;
  IoError error_;
  std::atomic<std::uint64_t>* counter_ = nullptr;
};

}  // namespace seqvet
