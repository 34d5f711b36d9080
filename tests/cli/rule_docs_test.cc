// The examples `seqvet rules CODE` shows hold against the program, and the command explains the
// rules it is given.

#include "rules/rule_docs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <sstream>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

// Whether a compact report names `code` on line `line` of `file`.
bool reports(const std::string& compact, const std::string& file, std::string_view code,
             unsigned line) {
  std::istringstream in(compact);
  const std::string location = file + ":" + std::to_string(line) + ":";
  for (std::string finding; std::getline(in, finding);) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The code must then follow its severity letter in brackets, as "[EFA001] " or "[WFA001] ".
    if (finding.rfind(location, 0) == 0 &&
        (finding.find(fmt::format("[E{}] ", code)) != std::string::npos ||
         finding.find(fmt::format("[W{}] ", code)) != std::string::npos)) {
      return true;
    }
  }
  return false;
}

// Looks for "FA001] " whatever the severity letter, file or line, so a fault that a fix merely
// moved to another line still counts.
bool reports_anywhere(const std::string& compact, std::string_view code) {
  return compact.find(std::string(code) + "] ") != std::string::npos;
}

TEST(RuleDocsCliTest, EveryExampleShowsItsFaultAndFixWritesWhatTheDocsSay) {
  std::size_t examples = 0;
  for (const RuleDoc& doc : RULE_DOCS) {
    if (doc.example.empty()) continue;
    SCOPED_TRACE(doc.code);
    ++examples;
    TempDir dir;
    const std::string file(doc.file_name);
    dir.write(file, std::string(doc.example));
    const auto checked = run_seqvet({"check", "--output-format", "compact", file}, dir.path());
    EXPECT_TRUE(reports(checked.out, file, doc.code, doc.faulty_line)) << checked.out;
    // An example without a fixed text ends here, once its fault has been reported.
    if (doc.fixed.empty()) continue;

    std::vector<std::string> args = {"fix"};
    std::istringstream options{std::string(doc.fix_options)};
    // Extraction splits at whitespace: empty options add no argument, and an option holding a
    // space would become two.
    for (std::string option; options >> option;) args.push_back(option);
    // The prefix leaves the extension in place: example.vcf becomes fixed-example.vcf.
    args.insert(args.end(), {"-o", "fixed-" + file, file});
    const auto fixed = run_seqvet(args, dir.path());
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(dir.read("fixed-" + file), doc.fixed);
    const auto after =
        run_seqvet({"check", "--output-format", "compact", "fixed-" + file}, dir.path());
    EXPECT_FALSE(reports_anywhere(after.out, doc.code)) << after.out;
  }
  // Rules without an example are skipped above, so this floor keeps a table stripped of its
  // examples from passing unnoticed.
  EXPECT_GE(examples, 40u);
}

TEST(RuleDocsCliTest, RulesExplainsTheCodesAndPrefixesGiven) {
  const auto one = run_seqvet({"rules", "VCF004"});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.err, "");
  EXPECT_EQ(one.out.rfind("VCF004: Unsorted genomic coordinates\n  format:   VCF\n", 0), 0u)
      << one.out;
  EXPECT_NE(one.out.find("`seqvet fix --sort example.vcf` writes it as line 3:"),
            std::string::npos);

  // A prefix explains every rule it begins, in catalogue order; a rule named twice is explained
  // once; commas separate codes as in --select.
  const auto many = run_seqvet({"rules", "FA00", "FQ002,FA001"});
  EXPECT_EQ(many.status, 0);
  std::vector<std::string> headings;
  std::istringstream in(many.out);
  for (std::string line; std::getline(in, line);) {
    // Detail lines are indented, so a line that starts with another character is a heading, and
    // its text before the colon is the code.
    if (!line.empty() && line[0] != ' ') headings.push_back(line.substr(0, line.find(':')));
  }
  // FA001 is matched by both "FA00" and "FA001" but is expected once.
  EXPECT_EQ(headings, (std::vector<std::string>{"FA001", "FA002", "FA003", "FA004", "FA005",
                                                "FA006", "FA007", "FA008", "FA009", "FQ002"}));

  // An unknown code, a lower-case one and a list with one bad entry must each be refused whole,
  // with nothing on standard output.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"rules", "VCF099"}, {"rules", "vcf001"}, {"rules", "BED", "X"}}) {
    SCOPED_TRACE(args[1]);
    const auto refused = run_seqvet(args);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("is not a rule code or a prefix of one"), std::string::npos)
        << refused.err;
  }
}

}  // namespace
}  // namespace seqvet::test
