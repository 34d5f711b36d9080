#pragma once

#include <cstdio>
#include <expected>
#include <string>

#include "diagnostics/diagnostic.h"
#include "utils/io_error.h"

namespace seqvet {

// One unstyled line, "calls.vcf:12:5: [EVCF003] message\n"; column 1 when the rule knows none.
std::string compact_diagnostic(const Diagnostic& diagnostic);

[[nodiscard]] std::expected<void, IoError> write_compact_diagnostic(std::FILE* out,
                                                                    const Diagnostic& diagnostic);

}  // namespace seqvet
