/*
 * Writes a report to a temporary file in the target's directory, then gives it its mode and
 * renames it onto the target. A failure on the way returns before the rename, so the old file
 * stays.
 */
#include "cli/report_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "fixer/temp_file.h"

namespace seqvet {
namespace {

// The permission bits a file created with mode 0666 gets under the process's umask.
mode_t created_file_mode() {
  // The mask can only be read by setting another, so it is put back at once. A mask of 022 gives
  // 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::expected<int, IoError> write_report_file(const std::string& path, const CheckSummary& summary,
                                              const ReportChoice& choice) {
  if (choice.quiet) return print_check_report(summary, choice);
  const std::string directory = std::filesystem::path(path).parent_path().string();
  auto temporary = create_temp_file(directory.empty() ? "." : directory);
  if (!temporary) return std::unexpected(temporary.error());
  // fclose closes the descriptor it owns; the copy keeps the temporary's own open for fchmod.
  const int fd = ::dup(temporary->fd());
  std::FILE* out = fd < 0 ? nullptr : ::fdopen(fd, "w");
  if (out == nullptr) {
    // Saved first, since close may change errno.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    return std::unexpected(os_error(error));
  }
  auto status = print_check_report(summary, choice, out);
  // Buffered output may fail only at this flush; an earlier print error is kept.
  if (std::fclose(out) != 0 && status) status = std::unexpected(os_error(errno));
  if (!status) return status;
  if (::fchmod(temporary->fd(), created_file_mode()) != 0) {
    return std::unexpected(os_error(errno));
  }
  if (auto renamed = temporary->rename_onto(path); !renamed) {
    return std::unexpected(renamed.error());
  }
  return status;
}

}  // namespace seqvet
