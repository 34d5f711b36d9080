/*
 * Checks the colour decision and the painting with tables of cases. Both functions under test take
 * all they need as arguments, so the results do not depend on the environment or terminal the
 * tests run in.
 */
#include "output/style.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

struct ColorCase {
  const char* name;
  ColorEnvironment env;
  bool expected;
};

// The values in each environment are CLICOLOR_FORCE, NO_COLOR, CLICOLOR and the terminal flag, in
// that order. nullopt means unset and "" means set but empty: an empty force turns colour on, and
// an empty NO_COLOR turns it off.
TEST(StyleTest, ColorDecisionFollowsEnvironmentAndTerminal) {
  const ColorCase cases[] = {
      {"nothing set, terminal", {std::nullopt, std::nullopt, std::nullopt, true}, true},
      {"nothing set, file", {std::nullopt, std::nullopt, std::nullopt, false}, false},
      {"force 1 on a file", {"1", std::nullopt, std::nullopt, false}, true},
      {"force empty counts as set", {"", std::nullopt, std::nullopt, false}, true},
      {"force beats no_color", {"1", "1", "0", false}, true},
      {"force 0 is ignored", {"0", std::nullopt, std::nullopt, false}, false},
      {"force 0 falls through to terminal", {"0", std::nullopt, std::nullopt, true}, true},
      {"no_color empty", {std::nullopt, "", std::nullopt, true}, false},
      {"no_color 0", {std::nullopt, "0", std::nullopt, true}, false},
      {"force 0 then no_color", {"0", "1", std::nullopt, true}, false},
      {"clicolor 0 on terminal", {std::nullopt, std::nullopt, "0", true}, false},
      {"clicolor 1 on terminal", {std::nullopt, std::nullopt, "1", true}, true},
      {"clicolor empty on terminal", {std::nullopt, std::nullopt, "", true}, true},
      {"clicolor 1 on a file", {std::nullopt, std::nullopt, "1", false}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decide_color(c.env), c.expected);
  }
}

// Each case holds both expected forms of one text, with the switch on and off.
struct PaintCase {
  const char* name;
  std::string_view text;
  Style style;
  std::size_t width;
  std::string_view colored;
  std::string_view plain;
};

// "GFF/GTF" has seven characters, so width 8 adds one space before the reset code. A width below
// the length never shortens the text, and a plain style is padded but gets no codes even with
// colour on.
TEST(StyleTest, PaintWritesCodesStylesFirstAndPadsInside) {
  const PaintCase cases[] = {
      {"bold red", "Error:", kBoldRed, 0, "\x1b[1;31mError:\x1b[0m", "Error:"},
      {"bold underline", "Index", kBoldUnderline, 0, "\x1b[1;4mIndex\x1b[0m", "Index"},
      {"plain yellow", "VCF", kYellow, 0, "\x1b[33mVCF\x1b[0m", "VCF"},
      {"bold cyan", "FQ001", kBoldCyan, 0, "\x1b[1;36mFQ001\x1b[0m", "FQ001"},
      {"bold only", "msg", kBold, 0, "\x1b[1mmsg\x1b[0m", "msg"},
      {"cyan not bold", "help", kCyan, 0, "\x1b[36mhelp\x1b[0m", "help"},
      {"bold green", "ok", kBoldGreen, 0, "\x1b[1;32mok\x1b[0m", "ok"},
      {"bold blue", "|", kBoldBlue, 0, "\x1b[1;34m|\x1b[0m", "|"},
      {"padding inside", "GFF/GTF", kYellow, 8, "\x1b[33mGFF/GTF \x1b[0m", "GFF/GTF "},
      {"width below length", "FASTQ", kYellow, 3, "\x1b[33mFASTQ\x1b[0m", "FASTQ"},
      {"plain style never escaped", "text", Style{}, 6, "text  ", "text  "},
  };
  for (const auto& c : cases) {
    // Adds the case name to the message of a failed check inside the loop.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paint(c.text, c.style, true, c.width), c.colored);
    EXPECT_EQ(paint(c.text, c.style, false, c.width), c.plain);
  }
}

}  // namespace
}  // namespace seqvet
