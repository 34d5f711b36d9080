/*
 * Tests the rule listing at three levels: whole texts against golden files, with and without
 * colour, then the line layout of the plain form, then printing to a stream. The layout test names
 * exact rows by position, so adding or moving catalogue rows can shift what it expects.
 */
#include "rules/rule_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diagnostics/rule_catalogue.h"
#include "output/style.h"

namespace seqvet {
namespace {

// The path starts from this source file, so the working directory does not matter. A file that
// cannot be opened records a failure and yields an empty text, and the test goes on.
std::string read_golden(std::string_view name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../tests/data/rules" / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RuleIndexTest, ListingMatchesGoldenFiles) {
  struct GoldenCase {
    std::string_view file;
    bool color;
  };
  constexpr GoldenCase kCases[] = {{"rules_plain.txt", false}, {"rules_color.txt", true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(rule_index_text(c.color), read_golden(c.file));
  }
}

TEST(RuleIndexTest, PlainListingShape) {
  const std::string text = rule_index_text(false);
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the line feeds and yields no extra line after the last one, which makes the
  // count below exact.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // A two-line heading, then three lines per rule.
  const std::size_t rules = RULE_CATALOGUE.size();
  ASSERT_EQ(lines.size(), 2 + 3 * rules);
  EXPECT_EQ(lines[0], "SeqVet Rule Index");
  EXPECT_EQ(lines[1], "");
  // A non-fixable entry ends in the single space before the missing marker.
  EXPECT_EQ(lines[5], "VCF002  VCF       error    Malformed or missing #CHROM header ");
  // Five-character codes make their row one column narrower.
  EXPECT_EQ(lines[2 + 3 * 31], "FQ001  FASTQ     error    Line 1 does not start with '@' ");
  // The severity column is as wide as "warning".
  EXPECT_EQ(lines[2 + 3 * (rules - 2)],
            "GLB004  ALL       warning  Unknown or unsupported file format ");
  EXPECT_EQ(lines.back(), "");
  // Two line feeds end the text: one closes the last description, the other is the empty line.
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

TEST(RuleIndexTest, PrintWritesListingAndReportsWriteErrors) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(print_rule_index(file).has_value());
  std::rewind(file);
  std::string written(64 * 1024, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  // Uses the same switch as the printing code, so it holds with colour on or off.
  EXPECT_EQ(written, rule_index_text(color_enabled()));

  // A stream opened for reading refuses writes.
  std::FILE* read_only = std::fopen("/dev/null", "r");
  ASSERT_NE(read_only, nullptr);
  const auto failed = print_rule_index(read_only);
  std::fclose(read_only);
  ASSERT_FALSE(failed.has_value());
  // Error 9 is EBADF, the error for writing to a descriptor not open for writing.
  EXPECT_NE(failed.error().text.find("(os error 9)"), std::string::npos) << failed.error().text;
}

}  // namespace
}  // namespace seqvet
