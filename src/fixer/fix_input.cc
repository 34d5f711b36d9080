#include "fixer/fix_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "input/input_file.h"

namespace seqvet {
namespace {

// The gzip header up to the end of its extra field, or what there is of it.
std::string_view peek_head(InputFile& file) {
  constexpr std::size_t kFixedHeader = 12;  // up to and with XLEN
  std::string_view head = file.peek(kFixedHeader);
  if (head.size() == kFixedHeader && (static_cast<unsigned char>(head[3]) & 0x04) != 0) {
    const std::size_t extra_length =
        static_cast<unsigned char>(head[10]) | (static_cast<unsigned char>(head[11]) << 8);
    head = file.peek(kFixedHeader + extra_length);
  }
  return head;
}

}  // namespace

std::expected<OpenedFixInput, IoError> open_fix_input(const std::string& path) {
  auto file = path == kStandardInputArgument ? InputFile::standard_input() : InputFile::open(path);
  if (!file) return std::unexpected(file.error());
  FixInput input;
  if (::fstat(file->descriptor(), &input.status) != 0) return std::unexpected(os_error(errno));
  input.fd.reset(::fcntl(file->descriptor(), F_DUPFD_CLOEXEC, 0));
  if (!input.fd) return std::unexpected(os_error(errno));
  input.compression = output_compression_for(peek_head(*file), path);
  return OpenedFixInput{std::move(input), open_input(std::move(*file), path)};
}

}  // namespace seqvet
