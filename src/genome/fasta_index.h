#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "utils/string_hash.h"

namespace seqvet {

// Where one sequence of a FASTA file lies in its (uncompressed) text, as a line of a .fai index
// gives it: every line of the sequence but the last holds `line_bases` bases in `line_bytes`
// bytes (the line end included).
struct FastaIndexEntry {
  std::string name;
  std::uint64_t length = 0;      // bases
  std::uint64_t offset = 0;      // of the first base
  std::uint64_t line_bases = 0;  // 0 for an empty sequence
  std::uint64_t line_bytes = 0;

  // The text offset of base `position` (0-based, below `length`).
  std::uint64_t offset_of(std::uint64_t position) const {
    return offset + position / line_bases * line_bytes + position % line_bases;
  }
  // The text offset just past the last base.
  std::uint64_t end_offset() const { return length == 0 ? offset : offset_of(length - 1) + 1; }
};

// Takes the next line of an index or sizes file from `text`, without its line end (LF or CR LF).
std::string_view take_index_line(std::string_view& text);

// Reads the text of a .fai index: NAME, LENGTH, OFFSET, LINEBASES, LINEWIDTH on each line (a
// sixth column, as for FASTQ, is ignored). The failure names the line.
[[nodiscard]] std::expected<std::vector<FastaIndexEntry>, std::string> parse_fasta_index(
    std::string_view text);

// The .fai text of `entries`.
std::string fasta_index_text(const std::vector<FastaIndexEntry>& entries);

// Builds the index of a FASTA text fed in consecutive pieces of any size, in one pass and without
// holding a line: a name is the header up to its first blank; every sequence line but the last
// must have one length and the last may be shorter, with no blank line inside a sequence (what
// samtools faidx needs). A sequence named twice keeps its first entry; a sequence without bases
// is left out, as samtools faidx leaves it out.
class FastaIndexBuilder {
 public:
  void feed(std::string_view text);
  [[nodiscard]] std::expected<std::vector<FastaIndexEntry>, std::string> finish();

 private:
  void end_line();
  void fail(std::string reason);

  std::vector<FastaIndexEntry> entries_;
  StringSet seen_names_;
  std::uint64_t position_ = 0;  // text offset of the next byte fed
  std::uint64_t line_number_ = 1;
  std::uint64_t line_start_ = 0;  // text offset where the current line began
  bool at_line_start_ = true;
  bool in_header_ = false;
  bool name_done_ = false;  // the header's name ended at a blank
  std::string name_;
  bool ends_in_cr_ = false;
  std::uint64_t line_bases_ = 0;  // bytes of the current sequence line so far, CR excluded
  // The sequence being indexed: whether a short or blank line ended its regular lines.
  bool short_line_seen_ = false;
  std::uint64_t blank_line_ = 0;  // a blank line inside the sequence, when nonzero
  std::string failure_;
};

}  // namespace seqvet
