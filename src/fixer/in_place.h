#pragma once

#include <expected>
#include <string>

#include "diagnostics/file_format.h"
#include "fixer/fix_input.h"
#include "fixer/fix_options.h"
#include "fixer/temp_file.h"
#include "utils/io_error.h"

namespace seqvet {

// Puts the complete output of an in-place fix, written to `temp`, in the place of the input at
// `path`: for a BGZF input, rebuilds each index beside it (or removes one that cannot be rebuilt);
// gives the output the input's owner, attributes and mode; flushes it to disk; and, unless the
// input's identity, size or modification time differ from what `input` saw at open, renames it
// (and the new indexes) over the old names, then flushes the directory. Until the rename nothing
// of the input's changes, and a failure removes every temporary file. Records in `stats` which
// indexes were rebuilt or removed.
[[nodiscard]] std::expected<void, IoError> replace_input(const std::string& path,
                                                         const FixInput& input, FileFormat format,
                                                         TempFile& temp, FixStats& stats);

}  // namespace seqvet
