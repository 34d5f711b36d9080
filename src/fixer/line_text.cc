/*
 * Hands out input lines as valid UTF-8 without their line feed, or copies them through unchanged.
 * next_line_text reports each raw line to the writer and counts it before line_text trims it;
 * copy_rest reports and counts the same way but writes the raw bytes. Returned text may point into
 * the source's buffer or into `decoded`, so it must be used before either changes.
 */
#include "fixer/line_text.h"

#include "utils/utf8.h"

namespace seqvet {

std::string_view line_text(std::string_view raw, bool fix_line_endings, bool known_ascii,
                           FixStats& stats, std::string& decoded) {
  if (raw.size() >= 2 && raw.ends_with("\r\n")) {
    if (fix_line_endings) {
      raw.remove_suffix(2);
      ++stats.crlf_lines;
    } else {
      // The \r stays as part of the text: "AC\r\n" gives "AC\r" here, but "AC" and one counted
      // line above.
      raw.remove_suffix(1);
    }
  } else if (raw.ends_with('\n')) {
    raw.remove_suffix(1);
  }
  if (known_ascii || is_valid_utf8(raw)) return raw;
  decoded.assign(utf8_lossy(raw));
  return decoded;
}

std::expected<std::optional<std::string_view>, IoError> next_line_text(LineSource& source,
                                                                       FixWriter& writer,
                                                                       bool fix_line_endings,
                                                                       FixStats& stats,
                                                                       std::string& decoded) {
  // The line is a view into the reader's buffer, valid until the next read.
  auto read = source.next_line();
  if (!read) return std::unexpected(read.error());
  // An empty read is the end of input; a blank line still has its line ending.
  if (read->empty()) return std::nullopt;
  writer.note_input(*read);
  ++stats.lines_read;
  return line_text(*read, fix_line_endings, source.last_line_is_plain_ascii(), stats, decoded);
}

std::expected<void, IoError> copy_rest(LineSource& source, FixWriter& writer, FixStats& stats) {
  for (;;) {
    auto read = source.next_line();
    if (!read) return std::unexpected(read.error());
    if (read->empty()) return {};
    writer.note_input(*read);
    ++stats.lines_read;
    if (auto written = writer.write(*read); !written) return written;
  }
}

}  // namespace seqvet
