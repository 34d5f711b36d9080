#pragma once

#include <string>

#include "fixer/fix_options.h"

namespace seqvet {

// The lines printed after a successful fix, each ended by LF: the success line, the output
// path, then one line per counter that is not 0 and one per index rebuilt. Styled with the
// process-wide colour switch.
std::string fix_summary_text(const FixStats& stats);

// The warnings of a successful fix, for standard error: one line per index that was removed
// because it could not be rebuilt, with the reason and the remedy. Empty when there are none.
std::string fix_warnings_text(const FixStats& stats);

}  // namespace seqvet
