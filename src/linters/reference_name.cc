#include "linters/reference_name.h"

#include <array>

namespace seqvet {
namespace {

// Printable ASCII but the ten characters a reference name may not hold.
constexpr std::array<bool, 256> kNameByte = [] {
  std::array<bool, 256> table{};
  for (unsigned c = 0x21; c <= 0x7E; ++c) table[c] = true;
  for (unsigned char c : std::string_view("\\,\"'()[]{}<>")) table[c] = false;
  return table;
}();

}  // namespace

bool is_valid_reference_name(std::string_view name) {
  if (name.empty() || name.front() == '*' || name.front() == '=') return false;
  for (char c : name) {
    if (!kNameByte[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

}  // namespace seqvet
