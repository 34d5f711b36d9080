/*
 * Runs append_escaped over one table that covers the three modes, the tab exception, both ends of
 * the C1 range and a control as the last byte.
 */
#include "output/escape_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace seqvet {
namespace {

TEST(EscapeControlsTest, ShowsTheChosenCharactersEscaped) {
  using E = ControlEscape;
  struct Case {
    std::string_view name, text;
    E escape;
    std::string_view expected;
  };
  // The NUL case passes its length, since a view of the bare literal would end at the first byte.
  // The C1 case splits its literal so that the digits of 31m are not read as part of the hex
  // escape.
  constexpr Case kCases[] = {
      {"plain text untouched", "chr1\tx \xC3\xA9", E::Controls, "chr1\tx \xC3\xA9"},
      {"escape sequence", "a\x1b[2Jb", E::Controls, "a\\x1b[2Jb"},
      {"window title", "\x1b]0;t\x07", E::Controls, "\\x1b]0;t\\x07"},
      {"nul, cr, lf, del", std::string_view("\0\r\n\x7f", 4), E::Controls, "\\x00\\x0d\\x0a\\x7f"},
      {"tab kept", "a\tb", E::Controls, "a\tb"},
      {"c1 csi",
       "x\xC2\x9B"
       "31m",
       E::Controls, "x\\u{9b}31m"},
      {"c1 range ends", "\xC2\x80\xC2\x9F", E::Controls, "\\u{80}\\u{9f}"},
      {"no-break space is not c1", "\xC2\xA0", E::Controls, "\xC2\xA0"},
      {"line breaks only", "a\r\nb\x1b", E::LineBreaks, "a\\x0d\\x0ab\x1b"},
      {"nothing", "a\nb\x1b", E::None, "a\nb\x1b"},
      {"control at the end", "ab\x01", E::Controls, "ab\\x01"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Text already in the string shows that the function appends.
    std::string out = "prefix:";
    append_escaped(out, c.text, c.escape);
    EXPECT_EQ(out, "prefix:" + std::string(c.expected));
  }
}

}  // namespace
}  // namespace seqvet
