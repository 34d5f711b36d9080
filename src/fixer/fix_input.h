#pragma once

#include <sys/stat.h>

#include <expected>
#include <string>

#include "fixer/output_compression.h"
#include "fixer/unique_fd.h"
#include "input/lines/line_source.h"
#include "utils/io_error.h"

namespace seqvet {

// What a fix needs to know of its input besides its lines: the status at open (an in-place fix
// replaces the input only if it is still the same, and gives the output its owner, mode and
// attributes), a descriptor of the same open file for its attributes, and the compression its
// first bytes ask for.
struct FixInput {
  UniqueFd fd;
  struct stat status {};
  OutputCompression compression = OutputCompression::Plain;
};

// The input of a fix, opened once: a pipe cannot be opened or read twice.
struct OpenedFixInput {
  FixInput input;
  LineSource source;
};

// Opens the input read-only ("-": standard input), looks at its first bytes without consuming them
// and hands the whole stream, those bytes included, to the line reader.
[[nodiscard]] std::expected<OpenedFixInput, IoError> open_fix_input(const std::string& path);

}  // namespace seqvet
