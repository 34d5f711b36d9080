/*
 * Checks lower-casing against a table of exact UTF-8 bytes. Most rows concern the capital sigma,
 * CE A3, which becomes the final form CF 82 when a cased letter comes before it and none follows,
 * and CF 83 otherwise. Case-ignorable characters in between are skipped in both directions.
 */
#include "utils/lowercase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace seqvet {
namespace {

struct LowerCase {
  std::string_view name, text, lower;
};

// "A" + separator + capital sigma: the sigma is final when the separator is case-ignorable.
constexpr LowerCase kCases[] = {
    {"ascii", "ChrUn_GL000220", "chrun_gl000220"},
    {"kelvin sign", "\xE2\x84\xAA", "k"},
    {"dotted capital i", "\xC4\xB0", "i\xCC\x87"},
    {"lone sigma", "\xCE\xA3", "\xCF\x83"},
    {"sigma starts word", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
    {"sigma ends word", "\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82"},
    {"sigma inside word", "\xCE\x91\xCE\xA3\xCE\x91", "\xCE\xB1\xCF\x83\xCE\xB1"},
    {"sigma after full stop", "\xCE\x91.\xCE\xA3", "\xCE\xB1.\xCF\x82"},
    // Issue 12: cased although neither upper- nor lower-case letters.
    {"after feminine ordinal", "\xC2\xAA\xCE\xA3", "\xC2\xAA\xCF\x82"},
    {"after masculine ordinal", "\xC2\xBA\xCE\xA3", "\xC2\xBA\xCF\x82"},
    {"after squared A", "\xF0\x9F\x84\xB0\xCE\xA3", "\xF0\x9F\x84\xB0\xCF\x82"},
    {"after negative squared Z", "\xF0\x9F\x86\x89\xCE\xA3", "\xF0\x9F\x86\x89\xCF\x82"},
    {"before feminine ordinal", "\xCE\x91\xCE\xA3\xC2\xAA", "\xCE\xB1\xCF\x83\xC2\xAA"},
    // Issue 12: case-ignorable punctuation between the letter and the sigma.
    {"greek ano teleia", "A\xCE\x87\xCE\xA3", "a\xCE\x87\xCF\x82"},
    {"armenian abbreviation mark", "A\xD5\x9F\xCE\xA3", "a\xD5\x9F\xCF\x82"},
    {"hebrew gershayim", "A\xD7\xB4\xCE\xA3", "a\xD7\xB4\xCF\x82"},
    {"vertical colon", "A\xEF\xB8\x93\xCE\xA3", "a\xEF\xB8\x93\xCF\x82"},
    {"small full stop", "A\xEF\xB9\x92\xCE\xA3", "a\xEF\xB9\x92\xCF\x82"},
    {"small colon", "A\xEF\xB9\x95\xCE\xA3", "a\xEF\xB9\x95\xCF\x82"},
    {"fullwidth apostrophe", "A\xEF\xBC\x87\xCE\xA3", "a\xEF\xBC\x87\xCF\x82"},
    {"fullwidth full stop", "A\xEF\xBC\x8E\xCE\xA3", "a\xEF\xBC\x8E\xCF\x82"},
    {"fullwidth colon", "A\xEF\xBC\x9A\xCE\xA3", "a\xEF\xBC\x9A\xCF\x82"},
    {"ignorable then cased after",
     "A\xCE\xA3\xEF\xBC\x87"
     "B",
     "a\xCF\x83\xEF\xBC\x87"
     "b"},
    {"invalid bytes kept, not cased", "A\x80\xCE\xA3\xFF", "a\x80\xCF\x83\xFF"},
};

TEST(LowercaseTest, FullDefaultMapping) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The comparison is by bytes, so invalid UTF-8 must come back unchanged too.
    EXPECT_EQ(to_lower_unicode(c.text), c.lower);
  }
}

}  // namespace
}  // namespace seqvet
