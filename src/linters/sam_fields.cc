#include "linters/sam_fields.h"

#include <array>
#include <cstddef>

#include "utils/byte_scan.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

constexpr std::int64_t kMaxInt32 = 2147483647;

}  // namespace

bool is_valid_qname(std::string_view qname) {
  if (qname.empty() || qname.size() > 254) return false;
  for (char c : qname) {
    if (c < '!' || c > '~' || c == '@') return false;
  }
  return true;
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

bool is_valid_pnext(std::string_view pnext) {
  std::int64_t value;
  return read_i64(pnext, value) && value >= 0 && value <= kMaxInt32;
}

bool is_valid_tlen(std::string_view tlen) {
  std::int64_t value;
  return read_i64(tlen, value) && value >= -kMaxInt32 && value <= kMaxInt32;
}

}  // namespace seqvet
