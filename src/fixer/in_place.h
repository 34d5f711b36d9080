#pragma once

#include <expected>
#include <string>

#include "fixer/fix_input.h"
#include "fixer/temp_file.h"
#include "utils/io_error.h"

namespace seqvet {

// Puts the complete output of an in-place fix, written to `temp`, in the place of the input at
// `path`: gives the output the input's owner, attributes and mode; flushes it to disk; and,
// unless the input's identity, size or modification time differ from what `input` saw at open,
// renames it over the input, then flushes the directory. Until the rename nothing of the input
// changes, and a failure leaves the temporary file to its owner for removal.
[[nodiscard]] std::expected<void, IoError> replace_input(const std::string& path,
                                                         const FixInput& input, TempFile& temp);

}  // namespace seqvet
