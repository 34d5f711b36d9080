/*
 * Reads a CIGAR string once from left to right, adding up the read and reference bases it covers
 * while a small state machine follows where clips may stand. A syntax fault ends the scan; a
 * misplaced or overlong operation does not, so the sums still cover the whole string.
 */
#include "linters/sam_cigar.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "utils/byte_scan.h"

namespace seqvet {
namespace {

constexpr std::uint64_t kMaxOpLength = (std::uint64_t{1} << 28) - 1;

// What each byte is as a CIGAR operation: one table look-up per operation.
constexpr unsigned kOp = 1, kQuery = 2, kReference = 4;
constexpr std::array<unsigned char, 256> kOpTable = [] {
  std::array<unsigned char, 256> table{};
  for (char op : std::string_view("MIDNSHP=X")) table[static_cast<unsigned char>(op)] = kOp;
  for (char op : std::string_view("MIS=X")) table[static_cast<unsigned char>(op)] |= kQuery;
  for (char op : std::string_view("MDN=X")) table[static_cast<unsigned char>(op)] |= kReference;
  return table;
}();

unsigned op_kind(char c) { return kOpTable[static_cast<unsigned char>(c)]; }

// Where the operations read so far stand in H? S? <other ops>* S? H?.
enum class ClipPlace { kStart, kAfterLeadingH, kAfterLeadingS, kInner, kAfterTrailingS, kEnd };

}  // namespace

// misplaced_op is a view into `cigar`, whose text must outlive the summary.
CigarSummary summarize_cigar(std::string_view cigar) {
  CigarSummary summary;
  if (is_byte(cigar, '*')) {
    summary.well_formed = true;
    return summary;
  }
  if (cigar.empty()) return summary;
  ClipPlace place = ClipPlace::kStart;
  std::string_view last_clip;
  std::string_view misplaced;
  std::string_view too_long;
  std::size_t i = 0;
  while (i < cigar.size()) {
    const std::size_t start = i;
    std::uint64_t length = 0;
    while (i < cigar.size() && cigar[i] >= '0' && cigar[i] <= '9') {
      // Stops growing above the limit, so no run of digits overflows: 9999999999 is held as
      // 999999999, still too long.
      if (length <= kMaxOpLength) length = length * 10 + static_cast<std::uint64_t>(cigar[i] - '0');
      ++i;
    }
    // Missing digits, a missing operation or an unknown one leaves well_formed false and the sums
    // partial.
    if (i == start || i == cigar.size() || (op_kind(cigar[i]) & kOp) == 0) return summary;
    const char op = cigar[i++];
    const std::string_view pair = cigar.substr(start, i - start);
    const unsigned kind = op_kind(op);
    if ((kind & kQuery) != 0) summary.query_length += length;
    if ((kind & kReference) != 0) summary.reference_length += length;
    if (length > kMaxOpLength && too_long.empty()) too_long = pair;
    // Only the first misplaced clip is kept; sums and lengths go on.
    if (!misplaced.empty()) continue;
    switch (op) {
      case 'H':
        if (place == ClipPlace::kStart) {
          place = ClipPlace::kAfterLeadingH;
        } else if (place == ClipPlace::kEnd) {
          misplaced = pair;
        } else {
          place = ClipPlace::kEnd;
        }
        last_clip = pair;
        break;
      case 'S':
        if (place == ClipPlace::kStart || place == ClipPlace::kAfterLeadingH) {
          place = ClipPlace::kAfterLeadingS;
        } else if (place == ClipPlace::kAfterLeadingS || place == ClipPlace::kInner) {
          place = ClipPlace::kAfterTrailingS;
        } else {
          misplaced = pair;
        }
        last_clip = pair;
        break;
      default:
        // A clip that other operations follow was not at the end.
        if (place == ClipPlace::kAfterTrailingS || place == ClipPlace::kEnd) {
          // Blames the clip, not the operation after it: 5M3S5M yields 3S.
          misplaced = last_clip;
        } else {
          place = ClipPlace::kInner;
        }
        break;
    }
  }
  summary.well_formed = true;
  if (!too_long.empty()) {
    summary.misplaced_op = too_long;
    summary.too_long = true;
  } else {
    summary.misplaced_op = misplaced;
  }
  return summary;
}

}  // namespace seqvet
