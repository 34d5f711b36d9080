/*
 * Turns the statistics of a finished fix into text for the user. Both public functions only build
 * and return strings; the summary covers what was changed or could still be repaired, and the
 * warnings cover indexes that were removed. Names pass through one escaping helper before any
 * styling is added, and the stream settings decide how strong the escaping is and whether color is
 * used.
 */
#include "fixer/fix_summary.h"

#include <fmt/format.h>

#include <cstdint>
#include <string_view>

#include "output/escape_controls.h"
#include "output/style.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

// A path (or a text quoting the input) as the stream shows it: never a control character raw on a
// terminal, never a line break that would split a line elsewhere.
std::string shown(const std::string& path, SummaryStream stream) {
  std::string out;
  // A terminal gets all control characters escaped; elsewhere only line breaks are, so other bytes
  // of a name survive in a log or pipe.
  append_escaped(out, path_text(path),
                 stream.terminal ? ControlEscape::Controls : ControlEscape::LineBreaks);
  return out;
}

// "1 record is", "2 records are": the lines added to the summary agree in number (the counters of
// repairs keep their fixed "lines").
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  // Only 1 takes the singular, so 0 would read as many; the callers here skip a count of 0.
  return fmt::format("{} {}", count, count == 1 ? one : many);
}

// What the fix left that an option would have repaired.
void append_notes(std::string& text, const FixStats& stats, SummaryStream stream) {
  // Painted once and shared by the notes below, which are independent of each other: one, several
  // or none may appear.
  const std::string note = paint("Note:", kBoldYellow, stream.color);
  if (stats.unsorted_records != 0) {
    text += fmt::format("  {} {} out of order: add --sort\n", note,
                        counted(stats.unsorted_records, "record is", "records are"));
  }
  if (stats.mixed_contig_styles) {
    text += fmt::format(
        "  {} contig names mix the UCSC ('chr1') and Ensembl ('1') styles: add --chr-style ucsc "
        "or --chr-style ensembl\n",
        note);
  }
  if (stats.spaced_sequence_lines != 0) {
    text += fmt::format(
        "  {} {} spaces or tabs: add --clean-fasta\n", note,
        counted(stats.spaced_sequence_lines, "sequence line contains", "sequence lines contain"));
  }
}

}  // namespace

std::string fix_summary_text(const FixStats& stats, SummaryStream stream) {
  std::string text;
  if (stats.unchanged) {
    text += fmt::format("{} No changes needed for '{}'\n", paint("✔", kBoldGreen, stream.color),
                        shown(stats.input_path, stream));
    // An in-place run that changed nothing has no separate output to name.
    if (!stats.in_place) {
      text += fmt::format("  Output written to: {}\n",
                          paint(shown(stats.output_path, stream), kBold, stream.color));
    }
    // Notes belong here too: a file can be left byte for byte the same and still be unsorted or
    // have spaces in its sequences.
    append_notes(text, stats, stream);
    return text;
  }
  text += fmt::format("{} Successfully fixed '{}'\n", paint("✔ Fixed:", kBoldGreen, stream.color),
                      shown(stats.input_path, stream));
  // No line feed yet, since the symbolic link remark may follow on the same line. The path is
  // escaped before it is painted; the other way round, the escaping would also hit the style
  // sequences.
  text += fmt::format("  Output written to: {}",
                      paint(shown(stats.output_path, stream), kBold, stream.color));
  if (!stats.link_path.empty()) {
    text += fmt::format(" (the file the symbolic link '{}' leads to; the link is kept)",
                        shown(stats.link_path, stream));
  }
  text += '\n';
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
  // Counts records that sort before the one directly above, not all that move: positions 30, 10,
  // 20 on one contig give 1.
  if (stats.sorted_records != 0) {
    text += fmt::format("  - Sorted {} out of order\n",
                        counted(stats.sorted_records, "record that was", "records that were"));
  }
  for (const std::string& index : stats.rebuilt_indexes) {
    text += fmt::format("  - Rebuilt index {}\n", shown(index, stream));
  }
  append_notes(text, stats, stream);
  return text;
}

std::string fix_warnings_text(const FixStats& stats, SummaryStream stream) {
  std::string text;
  for (const RemovedIndex& index : stats.removed_indexes) {
    // The "; " is added only when a remedy follows, so a line without one ends right after the
    // reason.
    text +=
        fmt::format("{} removed the stale index '{}': it cannot be rebuilt because {}{}{}\n",
                    paint("Warning:", kBoldYellow, stream.color), shown(index.path, stream),
                    shown(index.reason, stream), index.remedy.empty() ? "" : "; ", index.remedy);
  }
  return text;
}

}  // namespace seqvet
