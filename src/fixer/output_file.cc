/*
 * Gives a fix a place to write that replaces an existing regular file only at the end. Opening
 * follows the links and then settles on either a temporary file beside the target or a direct
 * stream, and the later steps act on whichever was chosen. The caller writes through a duplicated
 * descriptor and must commit once the output is complete; without that call the target is not
 * replaced.
 */
#include "fixer/output_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fixer/file_attributes.h"
#include "fixer/link_target.h"
#include "fixer/output_path.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

IoError cannot_create(const std::string& path, const IoError& error) {
  return IoError{fmt::format("cannot create '{}': {}", path_text(path), error.text), error.errnum};
}

// The process's file mode creation mask, which only a change can read.
mode_t current_umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// Gives `to` what the regular file at `path` has; at least its mode when it cannot be read.
std::expected<void, IoError> copy_attributes_of(const std::string& path, int to) {
  // O_NONBLOCK keeps this open from waiting for a writer should the name lead to a FIFO by now.
  const UniqueFd from(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (from) return copy_file_attributes(from.get(), to);
  // stat needs no read permission on the file itself, so the mode can still be had when the open
  // was refused.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::unexpected(os_error(errno));
  // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits.
  if (::fchmod(to, status.st_mode & 07777) != 0) return std::unexpected(os_error(errno));
  return {};
}

}  // namespace

std::expected<OutputFile, IoError> OutputFile::open(const std::string& path) {
  OutputFile output;
  auto target = link_target(path);
  if (!target) return std::unexpected(cannot_create(path, target.error()));
  output.final_path_ = std::move(*target);
  struct stat status {};
  const bool exists = ::stat(output.final_path_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    output.stream_.reset(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!output.stream_) return std::unexpected(cannot_create(path, os_error(errno)));
    return output;
  }
  // The temporary file must be in the target's directory, since a rename cannot cross file
  // systems.
  auto temp = create_temp_file(directory_of(output.final_path_));
  if (!temp) return std::unexpected(cannot_create(path, temp.error()));
  output.temp_.emplace(std::move(*temp));
  return output;
}

std::expected<UniqueFd, IoError> OutputFile::descriptor() {
  const int fd = temp_ ? temp_->fd() : stream_.get();
  // The copy is closed on its own, so the writer can finish with it while temp_ keeps its
  // descriptor for commit.
  UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return std::unexpected(os_error(errno));
  return copy;
}

std::expected<void, IoError> OutputFile::commit() {
  if (!temp_) return {};
  struct stat status {};
  // Looked up again, because the target may have appeared or gone since open. Attributes are set
  // before the rename, so the final name never shows a file with the temporary one's mode.
  if (::stat(final_path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
    if (auto copied = copy_attributes_of(final_path_, temp_->fd()); !copied) return copied;
  } else if (::fchmod(temp_->fd(), 0666 & ~current_umask()) != 0) {
    return std::unexpected(os_error(errno));
  }
  return temp_->rename_onto(final_path_);
}

}  // namespace seqvet
