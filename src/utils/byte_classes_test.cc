#include "utils/byte_classes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace seqvet {
namespace {

namespace bc = byte_class;

bool in_class(char c, unsigned cls) {
  return ((cls & bc::kTab) != 0 && c == '\t') || ((cls & bc::kSemicolon) != 0 && c == ';') ||
         ((cls & bc::kEquals) != 0 && c == '=') || ((cls & bc::kColon) != 0 && c == ':') ||
         ((cls & bc::kComma) != 0 && c == ',') || ((cls & bc::kDot) != 0 && c == '.') ||
         ((cls & bc::kDigit) != 0 && c >= '0' && c <= '9');
}

// What bits() and next() must give, read byte by byte.
template <unsigned Cls, class Classes>
void expect_agrees(const Classes& classes, std::string_view text) {
  for (std::size_t from = 0; from <= text.size(); ++from) {
    for (std::size_t limit : {from, text.size(), std::min(text.size(), from + 7)}) {
      std::size_t expected = from;
      while (expected < limit && !in_class(text[expected], Cls)) ++expected;
      ASSERT_EQ((classes.template next<Cls>(from, limit)), expected)
          << "from " << from << " limit " << limit;
    }
    for (std::size_t n = 1; n <= 64 && from + n <= text.size(); n += (n < 10 ? 1 : 9)) {
      std::uint64_t expected = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (in_class(text[from + i], Cls)) expected |= std::uint64_t{1} << i;
      }
      ASSERT_EQ((classes.template bits<Cls>(from, n)), expected) << "at " << from << " n " << n;
    }
  }
}

// The vector classification must agree with a byte-by-byte reading: lengths around the 16- and
// 64-byte steps, delimiters at the edges of each step, texts that end without a delimiter and
// texts read from the end of a longer buffer.
TEST(ByteClassesTest, AgreesWithByteByByteReading) {
  std::mt19937 rng(11);
  const std::string alphabet = "\t;=:,.0123456789AZaz/|\r\n\x80\xff ";
  std::vector<std::string> texts = {"",
                                    "\t",
                                    "DP=12;AF=0.5\tGT:DP\t0/1:3",
                                    std::string(15, 'x') + "\t",
                                    std::string(16, '\t'),
                                    std::string(31, '9') + ";",
                                    std::string(63, ',') + ".",
                                    std::string(64, '0'),
                                    std::string(65, ':') + "\r",
                                    std::string(127, '=') + "\t" + std::string(3, '.')};
  for (std::size_t size : {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 129, 200}) {
    for (int round = 0; round < 8; ++round) {
      std::string text(size, 'a');
      for (char& c : text) c = alphabet[rng() % alphabet.size()];
      texts.push_back(text);
    }
  }
  ByteClasses classes;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    classes.build(text);
    ASSERT_EQ(classes.size(), text.size());
    expect_agrees<bc::kTab>(classes, text);
    expect_agrees<bc::kSemicolon | bc::kEquals>(classes, text);
    expect_agrees<bc::kColon | bc::kTab>(classes, text);
    expect_agrees<bc::kComma | bc::kDot | bc::kDigit>(classes, text);
    if (text.size() > ShortByteClasses::kMaxSize) continue;
    // Alone in its buffer (copied through a block) and at the end of a longer one (read with
    // the bytes before it).
    const std::string padded = std::string(70, '\t') + text;
    for (std::size_t before : {std::size_t{0}, std::size_t{70}}) {
      ShortByteClasses short_classes;
      const std::string_view view(padded.data() + 70, text.size());
      short_classes.build(view, before);
      ASSERT_EQ(short_classes.size(), text.size());
      expect_agrees<bc::kTab>(short_classes, view);
      expect_agrees<bc::kSemicolon | bc::kEquals>(short_classes, view);
      expect_agrees<bc::kColon | bc::kTab>(short_classes, view);
      expect_agrees<bc::kComma | bc::kDot | bc::kDigit>(short_classes, view);
    }
  }
}

// Each vector path the build or the processor offers classifies a block as the byte-by-byte
// definition does, for all classes and for a subset (whose other words stay as they were).
TEST(ByteClassesTest, VectorPathsAgreeWithTheDefinition) {
  std::mt19937 rng(3);
  const std::string alphabet = "\t;=:,.0123456789/|Aa\x80\xff";
  using Classify = void (*)(const char*, std::uint64_t*);
  std::vector<std::pair<Classify, Classify>> paths;  // (all classes, ';' and '=' only)
#if defined(__SSE2__)
  paths.emplace_back(bc::classify64_sse2<bc::kAll>,
                     bc::classify64_sse2<bc::kSemicolon | bc::kEquals>);
#endif
#if defined(__x86_64__)
  if (has_avx2()) {
    paths.emplace_back(bc::classify64_avx2<bc::kAll>,
                       bc::classify64_avx2<bc::kSemicolon | bc::kEquals>);
  }
#endif
  for (int round = 0; round < 500; ++round) {
    char block[64];
    for (char& c : block) c = alphabet[rng() % alphabet.size()];
    std::uint64_t expected[bc::kCount];
    bc::classify64_by_bytes<bc::kAll>(block, expected);
    for (const auto& [all, some] : paths) {
      std::uint64_t words[bc::kCount];
      all(block, words);
      for (unsigned c = 0; c < bc::kCount; ++c) ASSERT_EQ(words[c], expected[c]) << c;
      std::uint64_t partial[bc::kCount] = {1, 2, 3, 4, 5, 6, 7};
      some(block, partial);
      for (unsigned c = 0; c < bc::kCount; ++c) {
        ASSERT_EQ(partial[c], c == 1 || c == 2 ? expected[c] : c + 1) << c;
      }
    }
  }
}

}  // namespace
}  // namespace seqvet
