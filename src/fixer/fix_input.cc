#include "fixer/fix_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace seqvet {
namespace {

// Up to `size` bytes from `offset`, fewer at the end of the file or on a read error.
std::string read_at(int fd, std::size_t size, off_t offset) {
  std::string bytes(size, '\0');
  std::size_t have = 0;
  while (have < size) {
    const ssize_t got =
        ::pread(fd, bytes.data() + have, size - have, offset + static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return bytes;
}

// The gzip header up to the end of its extra field, or what there is of it.
std::string read_head(int fd) {
  constexpr std::size_t kFixedHeader = 12;  // up to and with XLEN
  std::string head = read_at(fd, kFixedHeader, 0);
  if (head.size() == kFixedHeader && (static_cast<unsigned char>(head[3]) & 0x04) != 0) {
    const std::size_t extra_length =
        static_cast<unsigned char>(head[10]) | (static_cast<unsigned char>(head[11]) << 8);
    head += read_at(fd, extra_length, kFixedHeader);
  }
  return head;
}

}  // namespace

std::expected<FixInput, IoError> open_fix_input(const std::string& path) {
  FixInput input;
  input.fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!input.fd) return std::unexpected(os_error(errno));
  if (::fstat(input.fd.get(), &input.status) != 0) return std::unexpected(os_error(errno));
  input.compression = output_compression_for(read_head(input.fd.get()), path);
  return input;
}

}  // namespace seqvet
