#pragma once

#include <expected>
#include <string>

#include "fixer/fix_options.h"

namespace seqvet {

// Why a fix did not happen: a refusal or an I/O error, as shown after "Failed to fix".
struct FixError {
  std::string text;
};

// Writes a repaired copy of the file at `path` (raw bytes) to `options.output`, to the default
// name beside it, or over it through an atomic rename (`options.in_place`). Refusals write
// nothing; with `in_place` a failure leaves the input as it was and no temporary file behind.
[[nodiscard]] std::expected<FixStats, FixError> run_fix(const std::string& path,
                                                        const FixOptions& options);

}  // namespace seqvet
