#include "linters/fasta_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "utils/byte_scan.h"
#include "utils/utf8.h"
#include "utils/white_space.h"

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

// The rest of a sequence line from its first byte that is not a letter.
[[gnu::noinline]] void check_after_letters(LintContext& ctx, std::string_view line,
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

constexpr std::string_view kNoRecordHelp =
    "A FASTA file is '>' header lines, each followed by its sequence lines; samtools faidx "
    "cannot index anything else";

constexpr std::string_view kIndexHelp =
    "An index (samtools faidx) needs every sequence line of a record but the last to have one "
    "length, the last no longer, and no blank line between them: rewrap the sequence";

}  // namespace

bool FastaRules::on_line(LintContext& ctx, std::string_view line, std::size_t letters) {
  // Blank lines are no records' lines; inside a sequence they break its index.
  if (line.empty()) {
    if (continued_) {
      deferred_->defer(ctx, {.kind = Event::Kind::Blank});
      run_count_ = 0;
    }
    if (header_seen_ || ctx.line_number > first_line_) blank_line_seen_ = true;
    return false;
  }
  if (deferred_ != nullptr) {
    if (line.starts_with('>')) {
      defer_header(ctx, line);
    } else if (continued_) {
      defer_continued(ctx, line, letters);
    } else {
      check_sequence(ctx, line, letters);
    }
    return true;
  }
  if (ctx.line_number == first_line_ && !line.starts_with('>')) {
    leading_header_reported_ = true;
    ctx.add({.rule = rule("FA001"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Add a '>header_id' line before the sequence"},
            "FASTA file must begin with a header starting with '>'");
    check_sequence(ctx, line, letters);
  } else if (line.starts_with('>')) {
    check_header(ctx, line);
  } else {
    if (!header_seen_ && !leading_header_reported_) {
      // The first line was blank, so FA001 never looked: an index still needs the header.
      leading_header_reported_ = true;
      ctx.add({.rule = rule("FA009"),
               .severity = Severity::Warning,
               .col = 1,
               .content = line,
               .help = kNoRecordHelp},
              "Sequence line before the first '>' header");
    }
    check_sequence(ctx, line, letters);
  }
  return true;
}

void FastaRules::on_end(LintContext& ctx) {
  if (whole_file_ && !header_seen_ && !leading_header_reported_ && !ctx.stopped_at_limit &&
      ctx.report().errors + ctx.report().warnings == 0) {
    ctx.add(
        {.rule = rule("FA009"), .severity = Severity::Warning, .line = 1, .help = kNoRecordHelp},
        "The file holds no FASTA record");
  }
  if (!header_seen_ || record_seq_len_ != 0) return;
  // A stop at the error limit leaves the rest of the file unread: the record may go on.
  if (ctx.stopped_at_limit) return;
  ctx.add({.rule = rule("FA004"),
           .severity = Severity::Warning,
           .line = header_line_,
           .col = 1,
           .help = "Ensure sequence records are not empty"},
          "Empty sequence at end of file for header '{}'", current_id_);
}

void FastaRules::begin_chunk(ChunkEvents<Event>* events) {
  deferred_ = events;
  continued_ = true;
  continued_bytes_ = 0;
  run_count_ = 0;
}

void FastaRules::defer_continued(LintContext& ctx, std::string_view line, std::size_t letters) {
  continued_bytes_ += line.size();
  if (letters < line.size()) check_after_letters(ctx, line, letters);
  if (run_count_ > 0 && line.size() == run_length_) {
    if (run_count_ == 2) return;  // a third line like the two before changes nothing
    ++run_count_;
  } else {
    run_length_ = line.size();
    run_count_ = 1;
  }
  deferred_->defer(ctx, {.kind = Event::Kind::Layout, .line = line});
}

void FastaRules::defer_header(LintContext& ctx, std::string_view line) {
  deferred_->defer(ctx, {.kind = Event::Kind::Header,
                         .line = line,
                         .sequence_bytes = continued_ ? continued_bytes_ : record_seq_len_,
                         .first_in_chunk = continued_});
  continued_ = false;
  current_id_.assign(first_word(line.substr(1)));
  start_record(ctx.line_number);
}

void FastaRules::apply(LintContext& ctx, const Event& event) {
  switch (event.kind) {
    case Event::Kind::Header:
      if (event.first_in_chunk) {
        record_seq_len_ += event.sequence_bytes;
      } else {
        record_seq_len_ = event.sequence_bytes;
      }
      check_header(ctx, event.line);
      break;
    case Event::Kind::Layout:
      check_layout(ctx, event.line);
      break;
    case Event::Kind::Blank:
      blank_line_seen_ = true;
      break;
  }
}

void FastaRules::absorb(const FastaRules& chunk, std::uint64_t first_line) {
  if (chunk.continued_) {
    record_seq_len_ += chunk.continued_bytes_;
    return;
  }
  // The chunk's last record: the merge made its header's checks, the copy the rest.
  header_line_ = first_line + (chunk.header_line_ - ChunkEvents<Event>::kFirstLine);
  record_seq_len_ = chunk.record_seq_len_;
  line_length_ = chunk.line_length_;
  short_line_seen_ = chunk.short_line_seen_;
  blank_line_seen_ = chunk.blank_line_seen_;
  layout_reported_ = chunk.layout_reported_;
  blank_reported_ = chunk.blank_reported_;
}

void FastaRules::start_record(std::uint64_t line_number) {
  header_seen_ = true;
  header_line_ = line_number;
  record_seq_len_ = 0;
  line_length_ = 0;
  short_line_seen_ = false;
  blank_line_seen_ = false;
  layout_reported_ = false;
  blank_reported_ = false;
}

void FastaRules::check_header(LintContext& ctx, std::string_view line) {
  if (header_seen_ && record_seq_len_ == 0) {
    ctx.add({.rule = rule("FA004"),
             .severity = Severity::Warning,
             .line = header_line_,
             .col = 1,
             .help = "Ensure sequence records are not empty"},
            "Empty sequence for header '{}'", current_id_);
  }
  const std::string_view id = first_word(line.substr(1));
  current_id_.assign(id);
  if (id.empty()) {
    ctx.add({.rule = rule("FA002"),
             .severity = Severity::Warning,
             .col = 1,
             .content = line,
             .help = "Provide a non-empty sequence identifier following '>'"},
            "FASTA header '>' has empty identifier");
  } else if (seen_ids_.find(id) != seen_ids_.end()) {
    ctx.add({.rule = rule("FA003"),
             .severity = Severity::Warning,
             .col = 2,
             .content = line,
             .help = "Ensure all sequence identifiers in a FASTA file are unique"},
            "Duplicate sequence identifier '{}'", id);
  } else {
    seen_ids_.emplace(id);
  }
  start_record(ctx.line_number);
}

// `letters`: the length of the line's leading run of letters.
void FastaRules::check_sequence(LintContext& ctx, std::string_view line, std::size_t letters) {
  record_seq_len_ += line.size();
  if (letters < line.size()) check_after_letters(ctx, line, letters);
  // A record whose lines keep one length, the common case, costs two comparisons.
  if (line.size() == line_length_ && !short_line_seen_ && !blank_line_seen_) [[likely]] {
    return;
  }
  check_layout(ctx, line);
}

void FastaRules::check_layout(LintContext& ctx, std::string_view line) {
  if (blank_line_seen_ && !blank_reported_) {
    blank_reported_ = true;
    ctx.add({.rule = rule("FA008"),
             .severity = Severity::Warning,
             .col = 1,
             .content = line,
             .help = kIndexHelp},
            "Blank line inside the sequence of '{}'", current_id_);
  }
  if (line_length_ == 0) {
    line_length_ = line.size();
    return;
  }
  if ((short_line_seen_ || line.size() > line_length_) && !layout_reported_) {
    layout_reported_ = true;
    const Finding finding{.rule = rule("FA007"),
                          .severity = Severity::Warning,
                          .col = 1,
                          .content = line,
                          .help = kIndexHelp};
    if (short_line_seen_) {
      ctx.add(finding,
              "Line length changes inside the sequence of '{}': a line follows a line "
              "shorter than the first ({} bases)",
              current_id_, line_length_);
    } else {
      ctx.add(finding,
              "Line length changes inside the sequence of '{}': {} bases after lines of {}",
              current_id_, line.size(), line_length_);
    }
  } else if (line.size() < line_length_) {
    short_line_seen_ = true;
  }
}

}  // namespace seqvet
