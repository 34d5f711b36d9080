#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linters/chunk_events.h"
#include "linters/lint_context.h"
#include "utils/byte_scan.h"
#include "utils/string_hash.h"

namespace seqvet {

// The FASTA checks of one file, or of the sequence section of a GFF3 file. A FASTA text is a
// series of records, each a '>' header followed by sequence lines. Sequence is not assembled:
// a record counts its sequence bytes (to find empty records) and remembers the length of its
// lines (an index needs every line but the last of one length, and no blank line inside).
class FastaRules {
 public:
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in file";

  // `first_line`: the number of the text's first line, which must be a header. A whole file
  // (not a section of another one) with no record at all is reported.
  explicit FastaRules(std::uint64_t first_line = 1, bool whole_file = true)
      : first_line_(first_line), whole_file_(whole_file) {}

  // Sequence lines are judged from their first byte that is not a letter, found with the line.
  using LineScanner = LeadingLetters;

  // A decoded, stripped line; `letters`: the length of its leading run of ASCII letters.
  // Returns true when the error-limit test follows.
  bool on_line(LintContext& ctx, std::string_view line, std::size_t letters);
  bool on_line(LintContext& ctx, std::string_view line, const LeadingLetters& scan) {
    return on_line(ctx, line, scan.letters);
  }

  void on_end(LintContext& ctx);

  // Linting a FASTA file in chunks, once its first header was read. A chunk's copy does not know
  // the record the chunk begins in: the layout of its lines up to the chunk's first header is
  // judged in the merge (the first two lines of each run of one length, after which the run
  // changes nothing), and so is every header (identifiers are unique across the file, and an
  // empty record ends at a header).
  struct Event {
    enum class Kind : std::uint8_t { Header, Layout, Blank };
    Kind kind = Kind::Header;
    std::string_view line{};
    // Header: the sequence bytes of the record before it in the chunk, added to what the merge
    // knows when the header is the chunk's first, in place of it otherwise.
    std::uint64_t sequence_bytes = 0;
    bool first_in_chunk = false;
  };
  bool chunks_may_start() const { return header_seen_; }
  static bool lints_apart(std::string_view) { return true; }
  void begin_chunk(ChunkEvents<Event>* events);
  void apply(LintContext& ctx, const Event& event);
  void absorb(const FastaRules& chunk, std::uint64_t first_line);

 private:
  // A chunk's line before its first header.
  void defer_continued(LintContext& ctx, std::string_view line, std::size_t letters);
  // A header of a chunk: the record state starts afresh, the checks are deferred.
  void defer_header(LintContext& ctx, std::string_view line);
  void start_record(std::uint64_t line_number);

  void check_header(LintContext& ctx, std::string_view line);
  void check_sequence(LintContext& ctx, std::string_view line, std::size_t letters);
  void check_layout(LintContext& ctx, std::string_view line);

  std::uint64_t first_line_;
  bool whole_file_;
  bool leading_header_reported_ = false;  // FA001 or FA009: sequence before any header
  bool header_seen_ = false;
  std::string current_id_;  // reused buffer: the identifier of the most recent header
  std::uint64_t header_line_ = 0;
  std::uint64_t record_seq_len_ = 0;
  StringSet seen_ids_;
  // The layout of the current record's sequence lines.
  std::size_t line_length_ = 0;  // of its first sequence line; 0 before it
  bool short_line_seen_ = false;
  bool blank_line_seen_ = false;
  bool layout_reported_ = false;
  bool blank_reported_ = false;
  // A chunk's copy: where its deferred checks go, and what it knows of the record it began in.
  ChunkEvents<Event>* deferred_ = nullptr;
  bool continued_ = false;  // no header read yet in the chunk
  std::uint64_t continued_bytes_ = 0;
  std::size_t run_length_ = 0;  // of the current run of continued lines of one length
  unsigned run_count_ = 0;      // lines of that run seen, up to 2
};

}  // namespace seqvet
