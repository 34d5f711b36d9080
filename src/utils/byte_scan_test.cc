#include "utils/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace seqvet {
namespace {

// The vector paths must agree with a byte-by-byte reading at every length and position.
TEST(ByteScanTest, AgreesWithScalarDefinitions) {
  std::mt19937 rng(7);
  const std::string alphabet = std::string("ACGTNacgtn\t!~ \x7f\x80\xff", 18) + "XR.@[`{zZ";
  for (int round = 0; round < 3000; ++round) {
    std::string text(rng() % (round % 10 == 0 ? 300 : 70), 'A');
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
    EXPECT_EQ(is_all_ascii(text), ascii == text.size());
    // Plain: ASCII without NUL, also with a NUL put anywhere, in or out of a 64-byte step.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
      return c != '\0' && static_cast<unsigned char>(c) < 0x80;
    });
    EXPECT_EQ(is_plain_ascii(text), plain);
    if (!text.empty()) {
      std::string with_nul = text;
      with_nul[rng() % with_nul.size()] = '\0';
      EXPECT_FALSE(is_plain_ascii(with_nul));
    }
    EXPECT_EQ(prefix_length_in_range(text, 33, 126), in_range);
    EXPECT_EQ(prefix_length_acgtn(text), acgtn);
    EXPECT_EQ(prefix_length_letters(text), letters);

    std::vector<std::size_t> all_tabs;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\t') all_tabs.push_back(i);
    }
    std::string with_lf = text;
    if (!with_lf.empty() && rng() % 3 != 0) with_lf[rng() % with_lf.size()] = '\n';
    const std::size_t lf = std::min(with_lf.find('\n'), with_lf.size());
    std::size_t tabs_before_lf = 0;
    for (std::size_t i = 0; i < lf; ++i) tabs_before_lf += with_lf[i] == '\t';
    // With room for one TAB, for a few, and for more than a short line holds.
    auto check_tabs = [&](auto line_tabs, std::size_t max) {
      EXPECT_EQ(line_tabs.find_line_end(with_lf), lf) << with_lf;
      EXPECT_EQ(line_tabs.found, std::min(max, tabs_before_lf)) << with_lf;
      for (std::size_t i = 0; i < line_tabs.found; ++i) {
        EXPECT_EQ(line_tabs.offsets[i], all_tabs[i]) << with_lf;
      }
    };
    check_tabs(TabOffsets<1>{}, 1);
    check_tabs(TabOffsets<5>{}, 5);
    check_tabs(TabOffsets<11>{}, 11);
    // The wide scanner (thirty-two bytes per step where the processor has AVX2).
    check_tabs(LongColumnTabOffsets<1>{}, 1);
    check_tabs(LongColumnTabOffsets<11>{}, 11);

    const std::string copy = text;
    EXPECT_TRUE(same_bytes(text, copy));
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::string changed = text;
      changed[i] = static_cast<char>(changed[i] ^ 1);
      EXPECT_FALSE(same_bytes(text, changed)) << i;
    }
    if (!text.empty()) {
      EXPECT_FALSE(same_bytes(text, std::string_view(copy).substr(1)));
    }
  }
}

TEST(ByteScanTest, CountsPastTheLaneCounterLimit) {
  // More than 255 sixteen-byte steps: the per-lane counters must be summed in time.
  EXPECT_EQ(count_byte(std::string(100000, '\t'), '\t'), 100000u);
}

}  // namespace
}  // namespace seqvet
