#include "fixer/fix_fastq.h"

#include <array>
#include <cstddef>
#include <string>

#include "fixer/fix_writer.h"
#include "input/line_source.h"

namespace seqvet {

std::expected<void, IoError> fix_fastq(LineSource& source, FixWriter& writer, bool fix_line_endings,
                                       bool strip_incomplete_fastq, FixStats& stats) {
  // One FASTQ record; the strings keep their capacity from record to record.
  std::array<std::string, 4> group;
  std::size_t held = 0;
  for (;;) {
    std::string& line = group[held];
    line.clear();
    auto read = source.read_line_bytes(line);
    if (!read) return std::unexpected(read.error());
    if (*read == 0) break;
    ++stats.lines_read;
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
