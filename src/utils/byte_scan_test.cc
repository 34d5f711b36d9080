#include "utils/byte_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace seqvet {
namespace {

// The vector paths must agree with a byte-by-byte reading at every length and position.
TEST(ByteScanTest, AgreesWithScalarDefinitions) {
  std::mt19937 rng(7);
  const std::string alphabet = std::string("ACGTNacgtn\t!~ \x7f\x80\xff", 18) + "XR.@[`{zZ";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % 70, 'A');
    for (char& c : text) {
      // Mostly valid bytes, so that long valid prefixes and late faults are both exercised.
      c = rng() % 10 < 8 ? "ACGT"[rng() % 4] : alphabet[rng() % alphabet.size()];
    }
    SCOPED_TRACE(text);
    std::size_t tabs = 0, ascii = 0, in_range = 0, acgtn = 0, letters = 0;
    while (letters < text.size() && ((text[letters] >= 'A' && text[letters] <= 'Z') ||
                                     (text[letters] >= 'a' && text[letters] <= 'z'))) {
      ++letters;
    }
    for (char c : text) tabs += c == '\t';
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    while (in_range < text.size() && text[in_range] >= 33 && text[in_range] <= 126) ++in_range;
    while (acgtn < text.size() &&
           std::string_view("ACGTNacgtn").find(text[acgtn]) != std::string_view::npos) {
      ++acgtn;
    }
    EXPECT_EQ(count_byte(text, '\t'), tabs);
    EXPECT_EQ(ascii_prefix_length(text), ascii);
    EXPECT_EQ(prefix_length_in_range(text, 33, 126), in_range);
    EXPECT_EQ(prefix_length_acgtn(text), acgtn);
    EXPECT_EQ(prefix_length_letters(text), letters);
  }
}

TEST(ByteScanTest, CountsPastTheLaneCounterLimit) {
  // More than 255 sixteen-byte steps: the per-lane counters must be summed in time.
  EXPECT_EQ(count_byte(std::string(100000, '\t'), '\t'), 100000u);
}

}  // namespace
}  // namespace seqvet
