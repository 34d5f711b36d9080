#pragma once

#include <string>

#include "fixer/fix_options.h"

namespace seqvet {

// The lines printed after a successful fix, each ended by LF: the success line, the output
// path, then one line per counter that is not 0. Styled with the process-wide colour switch.
std::string fix_summary_text(const FixStats& stats);

}  // namespace seqvet
