#include "fixer/fix_fastq.h"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "fixer/fix_writer.h"
#include "input/lines/line_source.h"

namespace seqvet {
namespace {

// An empty line once its terminator is gone; the linter skips such a line where a record would
// start.
bool is_blank(std::string_view line) { return line.find_first_not_of("\r\n") == line.npos; }

IoError misaligned(std::uint64_t line_number) {
  return IoError{fmt::format(
      "FASTQ records are misaligned at line {} (a line is missing or extra); fix only drops an "
      "incomplete final record",
      line_number)};
}

}  // namespace

std::expected<void, IoError> fix_fastq(LineSource& source, FixWriter& writer, bool fix_line_endings,
                                       bool strip_incomplete_fastq, FixStats& stats) {
  // One FASTQ record; the strings keep their capacity from record to record.
  std::array<std::string, 4> group;
  std::size_t held = 0;
  std::uint64_t line_number = 0;
  for (;;) {
    std::string& line = group[held];
    line.clear();
    auto read = source.read_line_bytes(line);
    if (!read) return std::unexpected(read.error());
    if (*read == 0) break;
    writer.note_input(line);
    ++stats.lines_read;
    ++line_number;
    if (held == 0 && is_blank(line)) {
      ++stats.removed_blank_lines;
      continue;
    }
    // Line 1 of a record begins with "@" and line 3 with "+"; anything else means the lines have
    // shifted, and cutting the file into fours would split records.
    if ((held == 0 && !line.starts_with('@')) || (held == 2 && !line.starts_with('+'))) {
      return std::unexpected(misaligned(line_number));
    }
    if (fix_line_endings && line.size() >= 2 && line.ends_with("\r\n")) {
      line.erase(line.size() - 2, 1);
      ++stats.crlf_lines;
    } else if (!line.ends_with('\n')) {
      line += '\n';
    }
    if (++held < group.size()) continue;
    for (const std::string& member : group) {
      if (auto written = writer.write(member); !written) return written;
    }
    held = 0;
  }
  if (held == 0) return {};
  if (strip_incomplete_fastq) {
    stats.stripped_fastq_lines += held;
    return {};
  }
  for (std::size_t i = 0; i < held; ++i) {
    if (auto written = writer.write(group[i]); !written) return written;
  }
  return {};
}

}  // namespace seqvet
