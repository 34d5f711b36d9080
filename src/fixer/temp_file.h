#pragma once

#include <expected>
#include <string>

#include "utils/io_error.h"

namespace seqvet {

// A temporary file that is removed when its owner is destroyed, unless it was moved onto its
// final path with rename_onto() first.
class TempFile {
 public:
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }

  // Atomically replaces `target` (in the same directory) with this file; on failure the file
  // stays owned and is removed with its owner.
  [[nodiscard]] std::expected<void, IoError> rename_onto(const std::string& target);

 private:
  friend std::expected<TempFile, IoError> create_temp_file(const std::string& directory);
  explicit TempFile(std::string path) : path_(std::move(path)) {}

  std::string path_;
  bool owned_ = true;
};

// Creates an empty file ".seqvet_tmp_" + 6 random letters or digits in `directory`, exclusively
// and with mode 0600, trying new names while the name is taken (65536 attempts in all).
[[nodiscard]] std::expected<TempFile, IoError> create_temp_file(const std::string& directory);

}  // namespace seqvet
