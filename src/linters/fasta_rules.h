#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

 private:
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
};

}  // namespace seqvet
