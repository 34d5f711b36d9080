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

// Both scanners at the edges of their 16- and 32-byte steps: lines of lengths around 16, 32 and
// 64 bytes with a TAB at each place, ending in an LF or a CR LF (and the next line's TABs), or
// at the end of the text; more TABs than wanted.
TEST(ByteScanTest, LineScannersAtStepEdges) {
  for (std::size_t size : {15, 16, 17, 31, 32, 33, 63, 64, 65, 97}) {
    for (std::size_t tab_at = 0; tab_at < size; ++tab_at) {
      for (std::string_view ending : {"\n", "\r\n", ""}) {
        std::string line(size, 'C');
        line[tab_at] = '\t';
        if (tab_at + 3 < size) line[tab_at + 3] = '\t';
        // A line end, then more TABs of the next line; or the end of the text.
        const std::string text = ending.empty() ? line : line + std::string(ending) + "\tX\tY\n";
        const std::size_t lf = ending.empty() ? size : size + ending.size() - 1;
        std::vector<std::size_t> expected;
        for (std::size_t i = 0; i < lf; ++i) {
          if (text[i] == '\t') expected.push_back(i);
        }
        auto check = [&](auto tabs, std::size_t max) {
          ASSERT_EQ(tabs.find_line_end(text), lf) << size << " " << tab_at;
          ASSERT_EQ(tabs.found, std::min(max, expected.size())) << size << " " << tab_at;
          for (std::size_t i = 0; i < tabs.found; ++i) ASSERT_EQ(tabs.offsets[i], expected[i]);
        };
        check(TabOffsets<1>{}, 1);
        check(TabOffsets<3>{}, 3);
        check(LongColumnTabOffsets<1>{}, 1);
        check(LongColumnTabOffsets<3>{}, 3);
      }
    }
  }
}

TEST(ByteScanTest, CountsPastTheLaneCounterLimit) {
  // More than 255 sixteen-byte steps: the per-lane counters must be summed in time.
  EXPECT_EQ(count_byte(std::string(100000, '\t'), '\t'), 100000u);
}

}  // namespace
}  // namespace seqvet
