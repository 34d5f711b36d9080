#include "linters/fasta.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "linters/line_loop.h"
#include "utils/byte_scan.h"
#include "utils/string_hash.h"
#include "utils/utf8.h"

namespace seqvet {
namespace {

// How a byte of a sequence line is judged: letters, '*', '-' and '.' are sequence; a space or
// TAB is a blank (and also not sequence); anything else, every non-ASCII byte included, is not
// sequence.
enum class SequenceByte : unsigned char { kSequence, kBlank, kOther };

constexpr std::array<SequenceByte, 256> kSequenceByteClass = [] {
  std::array<SequenceByte, 256> table{};
  table.fill(SequenceByte::kOther);
  for (unsigned c = 'A'; c <= 'Z'; ++c) table[c] = SequenceByte::kSequence;
  for (unsigned c = 'a'; c <= 'z'; ++c) table[c] = SequenceByte::kSequence;
  table['*'] = table['-'] = table['.'] = SequenceByte::kSequence;
  table[' '] = table['\t'] = SequenceByte::kBlank;
  return table;
}();

// ASCII bytes that have the Unicode White_Space property.
constexpr std::array<bool, 128> kAsciiWhiteSpace = [] {
  std::array<bool, 128> table{};
  for (unsigned c = 0x09; c <= 0x0D; ++c) table[c] = true;
  table[' '] = true;
  return table;
}();

// Whether the character at `pos` of valid UTF-8 text is white space; `next` receives the position
// after it. ASCII is answered by table, without decoding.
bool white_space_at(std::string_view text, std::size_t pos, std::size_t& next) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    next = pos + 1;
    return kAsciiWhiteSpace[byte];
  }
  next = pos;
  return is_unicode_white_space(next_code_point(text, next));
}

// The first run of non-white-space characters of `text`, or an empty view when there is none.
std::string_view first_word(std::string_view text) {
  std::size_t pos = 0;
  std::size_t next = 0;
  while (pos < text.size() && white_space_at(text, pos, next)) pos = next;
  const std::size_t start = pos;
  while (pos < text.size() && !white_space_at(text, pos, next)) pos = next;
  return text.substr(start, pos - start);
}

// A FASTA file is a series of records, each a '>' header followed by sequence lines. Sequence is
// not assembled: a record only counts its sequence bytes, to detect empty records.
struct FastaRules {
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;

  bool header_seen = false;
  std::string current_id;  // reused buffer: the identifier of the most recent header
  std::uint64_t header_line = 0;
  std::uint64_t record_seq_len = 0;
  StringSet seen_ids;

  // Sequence lines are judged from their first byte that is not a letter, found with the line.
  using LineScanner = LeadingLetters;

  bool on_line(LintContext& ctx, std::string_view line, const LeadingLetters& scan) {
    // Blank lines are invisible, between records and inside a sequence alike.
    if (line.empty()) return false;
    if (ctx.line_number == 1 && !line.starts_with('>')) {
      ctx.add({.rule = rule("FA001"),
               .severity = Severity::Error,
               .col = 1,
               .content = line,
               .help = "Add a '>header_id' line before the sequence"},
              "FASTA file must begin with a header starting with '>'");
      check_sequence(ctx, line, scan.letters);
    } else if (line.starts_with('>')) {
      check_header(ctx, line);
    } else {
      check_sequence(ctx, line, scan.letters);
    }
    return true;
  }

  void on_end(LintContext& ctx) {
    if (!header_seen || record_seq_len != 0) return;
    ctx.add({.rule = rule("FA004"),
             .severity = Severity::Warning,
             .line = header_line,
             .col = 1,
             .help = "Ensure sequence records are not empty"},
            "Empty sequence at end of file for header '{}'", current_id);
  }

  void check_header(LintContext& ctx, std::string_view line) {
    if (header_seen && record_seq_len == 0) {
      ctx.add({.rule = rule("FA004"),
               .severity = Severity::Warning,
               .line = header_line,
               .col = 1,
               .help = "Ensure sequence records are not empty"},
              "Empty sequence for header '{}'", current_id);
    }
    const std::string_view id = first_word(line.substr(1));
    current_id.assign(id);
    if (id.empty()) {
      ctx.add({.rule = rule("FA002"),
               .severity = Severity::Warning,
               .col = 1,
               .content = line,
               .help = "Provide a non-empty sequence identifier following '>'"},
              "FASTA header '>' has empty identifier");
    } else if (seen_ids.find(id) != seen_ids.end()) {
      ctx.add({.rule = rule("FA003"),
               .severity = Severity::Warning,
               .col = 2,
               .content = line,
               .help = "Ensure all sequence identifiers in a FASTA file are unique"},
              "Duplicate sequence identifier '{}'", id);
    } else {
      seen_ids.emplace(id);
    }
    header_seen = true;
    header_line = ctx.line_number;
    record_seq_len = 0;
  }

  // `letters`: the length of the line's leading run of letters.
  void check_sequence(LintContext& ctx, std::string_view line, std::size_t letters) {
    record_seq_len += line.size();
    if (letters < line.size()) check_after_letters(ctx, line, letters);
  }

  // The rest of a sequence line from its first byte that is not a letter.
  [[gnu::noinline]] static void check_after_letters(LintContext& ctx, std::string_view line,
                                                    std::size_t letters) {
    // One pass finds both the first blank and the first non-sequence byte. Every sequence byte is
    // ASCII, so the first non-sequence byte is also the first such character and its byte index
    // gives its character column.
    bool has_blank = false;
    std::size_t first_bad = std::string_view::npos;
    for (std::size_t i = letters; i < line.size(); ++i) {
      const SequenceByte kind = kSequenceByteClass[static_cast<unsigned char>(line[i])];
      if (kind == SequenceByte::kSequence) continue;
      if (first_bad == std::string_view::npos) first_bad = i;
      if (kind == SequenceByte::kBlank) {
        has_blank = true;
        break;
      }
    }
    if (has_blank) {
      ctx.add({.rule = rule("FA005"),
               .severity = Severity::Warning,
               .col = 1,
               .content = line,
               .help = "Run `seqvet fix --clean-fasta` to strip spaces and format sequence lines"},
              "Sequence line contains internal whitespace or tab");
    }
    if (first_bad == std::string_view::npos) return;
    ctx.add({.rule = rule("FA006"),
             .severity = Severity::Error,
             .col = first_bad + 1,
             .content = line,
             .help = "Remove invalid non-alphabetic characters from sequence"},
            "Invalid sequence character '{}' (expected alphabetic/IUPAC, '*', or '-')",
            char_at(line, first_bad));
  }
};

}  // namespace

FileReport lint_fasta(std::string_view path, LineSource& source, const CheckOptions& options) {
  FastaRules rules;
  return run_line_loop(path, source, options, FileFormat::Fasta, rules);
}

}  // namespace seqvet
