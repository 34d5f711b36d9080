/*
 * Tests the writer on its own: first the escaping of single strings, then the layout of a nested
 * document. Both compare the complete output, so a stray space or comma fails.
 */
#include "output/json_writer.h"

#include <gtest/gtest.h>

namespace seqvet {
namespace {

TEST(JsonWriterTest, StringEscaping) {
  struct EscapeCase {
    const char* name;
    std::string_view text, expected;
  };
  // The case with a zero byte gives its length explicitly, since a string_view made from a plain
  // literal would end at that byte.
  constexpr EscapeCase kCases[] = {
      {"quote and backslash", "say \"hi\" \\ there", R"("say \"hi\" \\ there")"},
      {"named controls", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"other controls as lower-case hex", std::string_view("\x00\x01\x1b\x1f", 4),
       R"("\u0000\u0001\u001b\u001f")"},
      {"delete and slash unchanged", "\x7f/", "\"\x7f/\""},
      {"non-ASCII unchanged", "caf\xC3\xA9 \xE2\x9C\x94", "\"caf\xC3\xA9 \xE2\x9C\x94\""},
      {"backslash letter stays two characters", "(\\r\\n)", R"json("(\\r\\n)")json"},
      {"empty", "", R"("")"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(JsonWriterTest, PrettyLayoutWithEmptyArrays) {
  std::string out;
  JsonWriter writer(out);
  writer.begin_object();
  // The largest 64-bit value, which would lose digits if it passed through a double.
  writer.uint_member("count", 18446744073709551615u);
  // Closed at once, to show that "[]" stays on one line and the next member still gets its comma.
  writer.begin_array("empty");
  writer.end_array();
  writer.begin_array("items");
  writer.begin_object();
  writer.string_member("name", "a");
  writer.null_member("missing");
  writer.end_object();
  writer.begin_object();
  writer.bool_member("flag", false);
  writer.end_object();
  writer.end_array();
  writer.double_member("seconds", 2.0);
  writer.end_object();
  // No line feed follows the last brace: ending the document is left to the caller.
  EXPECT_EQ(out,
            "{\n"
            "  \"count\": 18446744073709551615,\n"
            "  \"empty\": [],\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"name\": \"a\",\n"
            "      \"missing\": null\n"
            "    },\n"
            "    {\n"
            "      \"flag\": false\n"
            "    }\n"
            "  ],\n"
            "  \"seconds\": 2.0\n"
            "}");
}

}  // namespace
}  // namespace seqvet
