#include "linters/sam_fields.h"

#include <array>
#include <cstddef>

#include "utils/byte_scan.h"
#include "utils/parse_int.h"

namespace seqvet {

bool is_valid_qname(std::string_view qname) {
  const std::size_t n = qname.size();
  if (n == 0 || n > 254) return false;
  // Eight bytes per test (the last eight overlapping the ones before), each test exact for the
  // word as a whole: a byte below '!', above '~', or '@'.
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  auto faulty = [&](std::uint64_t x) {
    const std::uint64_t below = (x - kOnes * '!') & ~x & kHigh;
    const std::uint64_t above = ((x + kOnes * (127 - '~')) | x) & kHigh;
    const std::uint64_t at_sign = x ^ (kOnes * '@');
    return below | above | ((at_sign - kOnes) & ~at_sign & kHigh);
  };
  const char* p = qname.data();
  if (n < 8) {
    // The missing bytes are taken as 'A', which passes.
    const std::uint64_t used = (std::uint64_t{1} << (8 * n)) - 1;
    const std::uint64_t word = parse_int_detail::load_up_to_8(p, n);
    return faulty((word & used) | (kOnes * 'A' & ~used)) == 0;
  }
  std::uint64_t fault = 0;
  for (std::size_t i = 0; i + 8 <= n; i += 8) fault |= faulty(parse_int_detail::load64(p + i));
  return (fault | faulty(parse_int_detail::load64(p + n - 8))) == 0;
}

std::size_t first_invalid_seq_byte(std::string_view seq) {
  std::size_t i = 0;
  for (;;) {
    i += prefix_length_letters(seq.substr(i));
    if (i == seq.size() || (seq[i] != '=' && seq[i] != '.')) return i;
    ++i;
  }
}

bool is_valid_seq(std::string_view seq) {
  if (is_byte(seq, '*')) return true;
  return !seq.empty() && first_invalid_seq_byte(seq) == seq.size();
}

}  // namespace seqvet
