#pragma once

// Helpers shared by the fuzz targets: in-memory files that the path-based interfaces can open,
// and an abort that names the broken invariant.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace seqvet::fuzz {

[[noreturn]] inline void invariant_failed(const char* what, const char* file, int line) {
  std::fprintf(stderr, "invariant failed at %s:%d: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_REQUIRE(condition) \
  ((condition) ? (void)0 : ::seqvet::fuzz::invariant_failed(#condition, __FILE__, __LINE__))

// An anonymous in-memory file reachable through /proc/self/fd/N; closed on destruction.
class MemFile {
 public:
  explicit MemFile(std::string_view bytes = {}) {
    fd_ = ::memfd_create("seqvet-fuzz", 0);
    if (fd_ < 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemFile() { ::close(fd_); }
  MemFile(const MemFile&) = delete;
  MemFile& operator=(const MemFile&) = delete;

  const std::string& path() const { return path_; }

  // The current content, read through a fresh descriptor.
  std::string content() const {
    std::string out;
    char chunk[65536];
    for (off_t offset = 0;;) {
      const ssize_t n = ::pread(fd_, chunk, sizeof chunk, offset);
      if (n < 0) std::abort();
      if (n == 0) break;
      out.append(chunk, static_cast<std::size_t>(n));
      offset += n;
    }
    return out;
  }

 private:
  int fd_ = -1;
  std::string path_;
};

// Takes the first byte of the input as a selector; the rest stays in `data`.
inline std::uint8_t take_byte(const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return 0;
  const std::uint8_t b = data[0];
  ++data;
  --size;
  return b;
}

}  // namespace seqvet::fuzz
