#include "linters/fastq.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linters/chunk_events.h"
#include "linters/chunked_line_loop.h"
#include "utils/byte_scan.h"
#include "utils/utf8.h"

namespace seqvet {
namespace {

// Sequence bytes accepted in a FASTQ read: the sixteen IUPAC codes in either case, and '.'.
// Every accepted byte is ASCII, so the first rejected byte is also the first rejected character
// and its byte index gives its character column.
constexpr std::array<bool, 256> kSequenceByte = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("ABCDGHKMNRSTUVWY")) {
    table[static_cast<unsigned char>(c)] = true;
    table[static_cast<unsigned char>(c - 'A' + 'a')] = true;
  }
  table['.'] = true;
  return table;
}();

// Quality bytes of Phred+33: printable ASCII from '!' (33) to '~' (126).
constexpr std::array<bool, 256> kQualityByte = [] {
  std::array<bool, 256> table{};
  for (std::size_t b = 33; b <= 126; ++b) table[b] = true;
  return table;
}();

// Byte index of the first byte of `line` from `from` on that `table` rejects, or npos.
std::size_t find_rejected(std::string_view line, std::size_t from,
                          const std::array<bool, 256>& table) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (!table[static_cast<unsigned char>(line[i])]) return i;
  }
  return std::string_view::npos;
}

// A FASTQ file is read as four-line records counted by position; no attempt is made to
// resynchronise on a later '@', so a missing line shifts every following record.
struct FastqRules {
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in FASTQ file";
  static constexpr std::string_view kCrlfHelp =
      "Run `seqvet fix <file>` to convert CRLF to Unix line endings";

  enum BlockPos : unsigned { kHeader = 0, kSequence = 1, kSeparator = 2, kQuality = 3 };

  ReadPairSide* pair = nullptr;
  unsigned block_pos = kHeader;
  // Only the length of the most recent sequence line is ever compared, so it is all that is kept.
  std::size_t last_sequence_length = 0;
  std::uint64_t last_sequence_line = 0;

  // Linting in chunks: a chunk's copy guesses where in a record the chunk begins, and the merge
  // lints a chunk that guessed wrong again line by line. The length of a sequence before the
  // chunk is compared with its quality line in the merge; so is every mismatch, whose message
  // names the line of the sequence.
  struct Event {
    std::string_view line{};
    std::size_t sequence_length = 0;
    std::uint64_t lines_since_sequence = 0;  // 0: the sequence lies before the chunk
  };
  ChunkEvents<Event>* deferred_ = nullptr;
  bool sequence_known_ = true;
  unsigned start_pos_ = kHeader;

  bool chunks_may_start() const { return pair == nullptr; }
  static bool lints_apart(std::string_view) { return true; }
  void begin_chunk(ChunkEvents<Event>* events, std::string_view text) {
    deferred_ = events;
    sequence_known_ = false;
    start_pos_ = guess_block_pos(text);
    block_pos = start_pos_;
  }
  bool accepts(const FastqRules& chunk) const { return chunk.start_pos_ == block_pos; }
  void apply(LintContext& ctx, const Event& event) {
    if (event.lines_since_sequence == 0) {
      if (event.line.size() != last_sequence_length) {
        report_lengths(ctx, event.line, last_sequence_length, last_sequence_line);
      }
      return;
    }
    report_lengths(ctx, event.line, event.sequence_length,
                   ctx.line_number - event.lines_since_sequence);
  }
  void absorb(const FastqRules& chunk, std::uint64_t first_line) {
    block_pos = chunk.block_pos;
    if (!chunk.sequence_known_) return;
    last_sequence_length = chunk.last_sequence_length;
    last_sequence_line = first_line + (chunk.last_sequence_line - ChunkEvents<Event>::kFirstLine);
  }

  // Where in its record the first line of `text` lies: a header is a line that begins with '@'
  // two lines before one that begins with '+' (a quality line may begin with '@' too, but the
  // line two after it is a sequence).
  static unsigned guess_block_pos(std::string_view text) {
    std::array<std::string_view, 6> lines{};
    std::size_t count = 0;
    while (count < lines.size() && !text.empty()) {
      const std::size_t lf = text.find('\n');
      lines[count++] = text.substr(0, lf);
      text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
    }
    for (std::size_t i = 0; i < 4 && i + 2 < count; ++i) {
      if (lines[i].starts_with('@') && lines[i + 2].starts_with('+')) {
        return static_cast<unsigned>((4 - i) % 4);
      }
    }
    return kHeader;
  }

  bool on_line(LintContext& ctx, std::string_view line) {
    // Blank lines between records are tolerated; inside a record they take their position.
    if (line.empty() && block_pos == kHeader) return false;
    switch (block_pos) {
      case kHeader:
        check_header(ctx, line);
        if (pair != nullptr) pair->on_record(ctx, line);
        break;
      case kSequence:
        check_sequence(ctx, line);
        break;
      case kSeparator:
        check_separator(ctx, line);
        break;
      case kQuality:
        check_quality(ctx, line);
        break;
    }
    block_pos = (block_pos + 1) % 4;
    return true;
  }

  void on_end(LintContext& ctx) {
    if (pair != nullptr) pair->on_end(ctx);
    // A stop at the error limit is not the end of the file: the record may go on.
    if (block_pos == kHeader || ctx.stopped_at_limit) return;
    ctx.add({.rule = rule("FQ006"),
             .severity = Severity::Error,
             .help = "Run `seqvet fix <file>` to drop the incomplete trailing record"},
            "Truncated FASTQ file: final record is incomplete (stopped on line {} of "
            "4-line block)",
            block_pos);
  }

  static void check_header(LintContext& ctx, std::string_view line) {
    if (line.starts_with('@')) return;
    ctx.add({.rule = rule("FQ001"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Ensure 4-line FASTQ block alignment is preserved"},
            "FASTQ record line 1 must begin with '@'");
  }

  void check_sequence(LintContext& ctx, std::string_view line) {
    sequence_known_ = true;
    last_sequence_length = line.size();
    last_sequence_line = ctx.line_number;
    const std::size_t bad = find_rejected(line, prefix_length_acgtn(line), kSequenceByte);
    if (bad == std::string_view::npos) return;
    ctx.add({.rule = rule("FQ004"),
             .severity = Severity::Error,
             .col = bad + 1,
             .content = line,
             .help = "Expected IUPAC nucleotide bases (A, C, G, T, N)"},
            "Invalid nucleotide character '{}' in sequence", char_at(line, bad));
  }

  static void check_separator(LintContext& ctx, std::string_view line) {
    if (line.starts_with('+')) return;
    ctx.add({.rule = rule("FQ002"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Ensure line 3 starts with '+'"},
            "FASTQ record line 3 must begin with '+'");
  }

  static void report_lengths(LintContext& ctx, std::string_view line, std::size_t sequence_length,
                             std::uint64_t sequence_line) {
    ctx.add({.rule = rule("FQ003"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Sequence length and quality string length must match exactly"},
            "Sequence and quality string length mismatch: sequence has {} bases "
            "(line {}), quality has {} chars",
            sequence_length, sequence_line, line.size());
  }

  void check_quality(LintContext& ctx, std::string_view line) {
    if (deferred_ != nullptr) {
      if (!sequence_known_) {
        deferred_->defer(ctx, {.line = line});
      } else if (line.size() != last_sequence_length) {
        deferred_->defer(ctx, {.line = line,
                               .sequence_length = last_sequence_length,
                               .lines_since_sequence = ctx.line_number - last_sequence_line});
      }
    } else if (line.size() != last_sequence_length) {
      report_lengths(ctx, line, last_sequence_length, last_sequence_line);
    }
    const std::size_t bad =
        find_rejected(line, prefix_length_in_range(line, 33, 126), kQualityByte);
    if (bad == std::string_view::npos) return;
    ctx.add(
        {.rule = rule("FQ005"),
         .severity = Severity::Warning,
         .col = bad + 1,
         .content = line,
         .help = "Verify whether FASTQ encoding is Sanger Phred+33 or legacy Solexa/Illumina 1.3+"},
        "Quality score byte ASCII {} is outside standard Phred+33 range [33, 126]",
        static_cast<unsigned>(static_cast<unsigned char>(line[bad])));
  }
};

}  // namespace

FileReport lint_fastq(std::string_view path, LineSource& source, const CheckOptions& options,
                      ReadPairSide* pair) {
  FastqRules rules;
  rules.pair = pair;
  return run_line_loop(path, source, options, FileFormat::Fastq, rules);
}

}  // namespace seqvet
