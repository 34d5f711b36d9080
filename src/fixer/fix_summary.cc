#include "fixer/fix_summary.h"

#include <fmt/format.h>

#include "output/style.h"
#include "utils/path_text.h"

namespace seqvet {

std::string fix_summary_text(const FixStats& stats) {
  std::string text = fmt::format("{} Successfully fixed '{}'\n", paint("✔ Fixed:", kBoldGreen),
                                 path_text(stats.input_path));
  text += fmt::format("  Output written to: {}\n", paint(path_text(stats.output_path), kBold));
  if (stats.delimiter_lines != 0) {
    text += fmt::format("  - Fixed delimiters on {} lines\n", stats.delimiter_lines);
  }
  if (stats.crlf_lines != 0) {
    text += fmt::format("  - Converted CRLF line endings on {} lines\n", stats.crlf_lines);
  }
  if (stats.converted_contigs != 0) {
    text += fmt::format("  - Standardized chromosome names on {} lines\n", stats.converted_contigs);
  }
  if (stats.stripped_fastq_lines != 0) {
    text += fmt::format("  - Stripped {} incomplete trailing FASTQ lines\n",
                        stats.stripped_fastq_lines);
  }
  if (stats.removed_blank_lines != 0) {
    text += fmt::format("  - Removed {} blank lines\n", stats.removed_blank_lines);
  }
  for (const std::string& index : stats.rebuilt_indexes) {
    text += fmt::format("  - Rebuilt index {}\n", path_text(index));
  }
  return text;
}

std::string fix_warnings_text(const FixStats& stats) {
  std::string text;
  for (const RemovedIndex& index : stats.removed_indexes) {
    text += fmt::format("{} removed the stale index '{}': it cannot be rebuilt because {}{}{}\n",
                        paint("Warning:", kBoldYellow), path_text(index.path), index.reason,
                        index.remedy.empty() ? "" : "; ", index.remedy);
  }
  return text;
}

}  // namespace seqvet
