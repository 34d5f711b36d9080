#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace seqvet {

// Finds the first record that breaks the order a position index needs: the records of each
// contig together, and their start positions never decreasing. Lines are fed in file order; a
// line beginning with "#" and a record whose position column is not a number are passed over,
// as the indexer passes over them.
class RecordOrder {
 public:
  // `position_column` counts from 1 (2 for VCF POS and BED chromStart, 4 for GFF start).
  explicit RecordOrder(int position_column) : position_column_(position_column) {}

  // The fault that `line` (without its line end) shows, in words naming its line number.
  std::optional<std::string> feed(std::string_view line);

 private:
  int position_column_;
  std::uint64_t line_number_ = 0;
  std::string contig_;
  std::uint64_t position_ = 0;
  bool has_record_ = false;
  std::unordered_set<std::string> finished_contigs_;
};

}  // namespace seqvet
