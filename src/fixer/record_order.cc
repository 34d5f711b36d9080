/*
 * Checks line by line whether records are in the order an index needs, keeping only the current
 * contig, its last position and the names of contigs already left. A line without a usable
 * position changes nothing but the line count.
 */
#include "fixer/record_order.h"

#include <fmt/format.h>

#include <charconv>

#include "utils/utf8.h"

namespace seqvet {
namespace {

// The 1-based column of a TAB-separated line; nullopt when the line has fewer columns.
std::optional<std::string_view> column(std::string_view line, int number) {
  // For column 2 of "chr1, TAB, 5" one step removes "chr1" and its TAB, leaving "5".
  for (int i = 1; i < number; ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    line.remove_prefix(tab + 1);
  }
  return line.substr(0, line.find('\t'));
}

std::optional<std::uint64_t> parse_position(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be digits: "12x" stops early, "-1" does not parse and a value above 64
  // bits is out of range.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> RecordOrder::feed(std::string_view line) {
  // Counted before lines are passed over, so that messages give the line number in the file.
  ++line_number_;
  if (line.starts_with('#')) return std::nullopt;
  const auto contig = column(line, 1);
  const auto position_text = column(line, position_column_);
  if (!contig || !position_text) return std::nullopt;
  const auto position = parse_position(*position_text);
  if (!position) return std::nullopt;
  if (has_record_ && *contig == contig_) {
    if (*position < position_) {
      return fmt::format("the records are not sorted: line {} ({} {}) comes after position {}",
                         line_number_, utf8_lossy(*contig), *position, position_);
    }
  } else {
    if (finished_contigs_.contains(std::string(*contig))) {
      return fmt::format(
          "the records are not sorted: contig {} appears again at line {}, after records of "
          "other contigs",
          utf8_lossy(*contig), line_number_);
    }
    // Without the has_record_ check the first record would mark the empty initial name as
    // finished.
    if (has_record_) finished_contigs_.insert(std::move(contig_));
    contig_.assign(*contig);
    has_record_ = true;
  }
  position_ = *position;
  return std::nullopt;
}

}  // namespace seqvet
