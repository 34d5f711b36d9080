#pragma once

#include <expected>
#include <string>

#include "diagnostics/file_format.h"
#include "fixer/fix_input.h"
#include "fixer/fix_options.h"
#include "fixer/temp_file.h"
#include "utils/io_error.h"

namespace seqvet {

// Puts the complete output of an in-place fix, written to `temp`, in the place of the input, the
// regular file at `path` (symbolic links already followed). For a BGZF input each index beside
// it is rebuilt completely in a temporary file first; one that cannot be rebuilt because the
// records are out of order is removed (recorded in `stats`), while an error reading the data or
// writing the index fails the fix. The output gets the input's owner, attributes and mode and is
// flushed to disk; then, unless the input's identity, size or modification time differ from
// what `input` saw at open, the old indexes are moved aside, the output renamed over the input,
// the new indexes renamed into place, the old ones removed and the directory flushed. A failure
// before the output's rename leaves the input and its indexes as they were and no temporary file;
// at no moment does an index beside the file describe other data than the file's.
[[nodiscard]] std::expected<void, IoError> replace_input(const std::string& path,
                                                         const FixInput& input, FileFormat format,
                                                         TempFile& temp, FixStats& stats);

}  // namespace seqvet
