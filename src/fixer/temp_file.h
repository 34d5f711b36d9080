#pragma once

#include <expected>
#include <string>

#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// A temporary file, open for reading and writing from its exclusive creation on; it is never
// reopened by name. It is removed when its owner is destroyed or when a terminating signal ends
// the process, unless it was moved onto its final path with rename_onto() first.
class TempFile {
 public:
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  int fd() const { return fd_.get(); }

  // Atomically replaces `target` (in the same directory) with this file. Fails, and leaves
  // `target` alone, when the temporary name no longer refers to this file. On failure the file
  // stays owned and is removed with its owner.
  [[nodiscard]] std::expected<void, IoError> rename_onto(const std::string& target);

 private:
  friend std::expected<TempFile, IoError> create_temp_file(const std::string& directory);
  TempFile(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::string path_;
  UniqueFd fd_;
  bool owned_ = true;
};

// Creates an empty file ".seqvet_tmp_" + 6 random letters or digits in `directory`, exclusively
// (never through a symbolic link) and with mode 0600, trying new names while the name is taken
// (65536 attempts in all).
[[nodiscard]] std::expected<TempFile, IoError> create_temp_file(const std::string& directory);

}  // namespace seqvet
