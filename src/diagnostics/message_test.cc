/*
 * Tests that messages give the text fmt would give, that values survive unusual bytes and the loss
 * of their source, and that the store keeps texts in place. The static assertions check
 * placeholder counting during the build.
 */
#include "diagnostics/message.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace seqvet {
namespace {

static_assert(message_detail::count_placeholders("no values") == 0);
static_assert(message_detail::count_placeholders("POS {} < {} on '{}'") == 3);
// Doubled braces are stepped over as pairs, so only the final "{}" counts.
static_assert(message_detail::count_placeholders("{{literal}} {}") == 1);

TEST(MessageTest, FillsValuesAsFmtWouldFormatThem) {
  TextStore store;
  // The largest 64-bit value, to catch any narrowing or sign change.
  const std::uint64_t pos = 18446744073709551615u;
  const Message message = make_message(store, "POS {} is smaller than {} on contig '{}' ({})", pos,
                                       -3, std::string_view("chr1"), 'x');
  EXPECT_EQ(message.text(),
            fmt::format("POS {} is smaller than {} on contig '{}' ({})", pos, -3, "chr1", 'x'));
}

TEST(MessageTest, ValuesKeepEveryByteAndBracesStaySingle) {
  TextStore store;
  // The explicit length 7 keeps the bytes after the NUL, where a plain literal would end.
  const std::string nul_and_braces("a\0{}}{b", 7);
  const std::string long_value(300, 'v');  // its length takes two bytes to store
  const Message message =
      make_message(store, "{{{}}} [{}] {}", nul_and_braces, long_value, std::string_view());
  EXPECT_EQ(message.text(), "{" + nul_and_braces + "} [" + long_value + "] ");
  EXPECT_EQ(make_message(store, "{{no values}}").text(), "{no values}");
}

TEST(MessageTest, ValuesOutliveTheirSourceAndLiteralsAreTakenAsTheyAre) {
  TextStore store;
  Message message;
  {
    std::string contig = "chrUn_gl000220";
    message = make_message(store, "contig '{}'", contig);
    // Same length, so the characters are overwritten; a message still referring to `contig` would
    // show X's.
    contig.assign(contig.size(), 'X');
  }
  EXPECT_EQ(message.text(), "contig 'chrUn_gl000220'");
  EXPECT_EQ(Message("braces {} stay").text(), "braces {} stay");
}

TEST(TextStoreTest, KeptTextsStayWhereTheyAre) {
  TextStore store;
  std::vector<std::string_view> kept;
  std::vector<std::string> expected;
  // Enough small and large texts to fill several blocks.
  for (int i = 0; i < 5000; ++i) {
    // Every seventh text has 20000 bytes, the rest 0 to 49; i = 50 gives an empty one.
    expected.push_back(std::string(i % 7 == 0 ? 20000 : i % 50, static_cast<char>('a' + i % 26)));
    kept.push_back(store.keep(expected.back()));
  }
  // Compared only after all are kept, so a text moved or overwritten by later growth would show.
  for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], expected[i]) << i;
  EXPECT_NE(store.keep("").data(), nullptr);
}

}  // namespace
}  // namespace seqvet
