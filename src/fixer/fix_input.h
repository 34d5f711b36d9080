#pragma once

#include <sys/stat.h>

#include <expected>
#include <string>

#include "fixer/output_compression.h"
#include "fixer/unique_fd.h"
#include "utils/io_error.h"

namespace seqvet {

// What a fix needs to know of its input besides its lines, all from one open descriptor: the
// status at open (an in-place fix replaces the input only if it is still the same, and gives the
// output its owner, mode and attributes) and the compression its first bytes ask for.
struct FixInput {
  UniqueFd fd;
  struct stat status {};
  OutputCompression compression = OutputCompression::Plain;
};

// Opens the input read-only and peeks at its first bytes (the descriptor's offset stays at 0).
[[nodiscard]] std::expected<FixInput, IoError> open_fix_input(const std::string& path);

}  // namespace seqvet
