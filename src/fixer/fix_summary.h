#pragma once

#include <string>

#include "fixer/fix_options.h"

namespace seqvet {

// How text is shown on the stream it is written to.
struct SummaryStream {
  bool color = false;     // styled with escape sequences
  bool terminal = false;  // names shown with every control character escaped; else line breaks
};

// The lines printed after a successful fix, each ended by LF: the success line (or, when the
// output equals the input, "No changes needed"), the output path, then one line per counter that
// is not 0 and one per index rebuilt, and last a note for each fault an option would repair.
std::string fix_summary_text(const FixStats& stats, SummaryStream stream);

// The warnings of a successful fix, for standard error: one line per index that was removed
// because it could not be rebuilt, with the reason and the remedy. Empty when there are none.
std::string fix_warnings_text(const FixStats& stats, SummaryStream stream);

}  // namespace seqvet
