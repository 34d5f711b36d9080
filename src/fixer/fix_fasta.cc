/*
 * Reads FASTA one decoded line at a time, builds the replacement in a reused buffer and passes it
 * to the writer with a single LF, until the input ends or a read or write fails. Lines starting
 * with ">" keep their text; other lines are either cleaned or, with cleaning off, copied and
 * counted when they hold a space or tab.
 */
#include "fixer/fix_fasta.h"

#include <string>
#include <string_view>

#include "fixer/fix_writer.h"
#include "fixer/line_text.h"
#include "input/lines/line_source.h"
#include "utils/utf8.h"

namespace seqvet {
namespace {

// Appends `text` without Unicode white space and with a to z in upper case.
void append_cleaned(std::string_view text, std::string& out) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      ++pos;
      if (is_unicode_white_space(byte)) continue;
      out += (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - ('a' - 'A'))
                                          : static_cast<char>(byte);
      continue;
    }
    // The start is kept because decoding moves `pos` on; the character's own bytes are then
    // copied, not encoded anew.
    const std::size_t start = pos;
    const char32_t c = next_code_point(text, pos);
    if (!is_unicode_white_space(c)) out += text.substr(start, pos - start);
  }
}

}  // namespace

std::expected<void, IoError> fix_fasta(LineSource& source, FixWriter& writer, bool fix_line_endings,
                                       bool clean_fasta, FixStats& stats) {
  std::string decoded;
  std::string out;
  for (;;) {
    auto next = next_line_text(source, writer, fix_line_endings, stats, decoded);
    if (!next) return std::unexpected(next.error());
    // An empty optional is the end of input; a blank line has a value and is written as a bare LF.
    if (!*next) break;
    const std::string_view text = **next;
    out.clear();
    if (clean_fasta && !text.starts_with('>')) {
      append_cleaned(text, out);
    } else {
      out += text;
      if (!text.starts_with('>') && text.find_first_of(" \t") != std::string_view::npos) {
        ++stats.spaced_sequence_lines;
      }
    }
    out += '\n';
    if (auto written = writer.write(out); !written) return written;
  }
  return {};
}

}  // namespace seqvet
