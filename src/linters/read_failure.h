#pragma once

#include <cstdint>
#include <string_view>

#include "diagnostics/diagnostic.h"
#include "utils/io_error.h"

namespace seqvet {

// The one builder of GLB002: a file that could not be read (line 0 when it could not be opened).
Diagnostic read_failure_diagnostic(std::string_view path, std::uint64_t line_number,
                                   const IoError& error);

}  // namespace seqvet
