/*
 * Reads a file in 64 KiB chunks into one string, returning an error if opening or reading fails;
 * the stream closes on every return.
 */
#include "utils/read_whole_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace seqvet {

std::expected<std::string, IoError> read_whole_file(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return std::unexpected(os_error(errno));
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  // A short read means either end of file or failure, and only ferror tells them apart.
  if (std::ferror(file.get())) return std::unexpected(os_error(errno != 0 ? errno : EIO));
  return text;
}

}  // namespace seqvet
