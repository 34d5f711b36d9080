#include "linters/sam_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace seqvet {
namespace {

// The definition, byte by byte.
bool qname_by_bytes(std::string_view qname) {
  if (qname.empty() || qname.size() > 254) return false;
  for (char c : qname) {
    if (c < '!' || c > '~' || c == '@') return false;
  }
  return true;
}

// The word-at-a-time test must agree with the definition: each edge byte (' ', '!', '~', 0x7F,
// '@', NUL, 0x80, 0xFF) at every place of names around the 8-byte steps, and random names.
TEST(SamFieldsTest, QnameAgreesWithByteByByteDefinition) {
  const std::string edges("\x20!~\x7f@\0\x80\xff?A", 10);
  for (std::size_t size : {1, 2, 7, 8, 9, 15, 16, 17, 24, 254, 255}) {
    const std::string valid(size, 'r');
    EXPECT_EQ(is_valid_qname(valid), size <= 254) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (char edge : edges) {
        std::string name = valid;
        name[at] = edge;
        ASSERT_EQ(is_valid_qname(name), qname_by_bytes(name))
            << size << " " << at << " " << static_cast<int>(edge);
      }
    }
  }
  EXPECT_FALSE(is_valid_qname(""));
  std::mt19937 rng(5);
  for (int round = 0; round < 5000; ++round) {
    std::string name(rng() % 40, 'x');
    for (char& c : name)
      c = rng() % 8 == 0 ? static_cast<char>(rng() % 256) : "SRR0.:/_#"[rng() % 9];
    ASSERT_EQ(is_valid_qname(name), qname_by_bytes(name)) << name;
  }
}

}  // namespace
}  // namespace seqvet
