// End-to-end tests of the command line: help, version, usage errors and their streams.

#include <gtest/gtest.h>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(CommandLineCliTest, NoArgumentsPrintsHelpOnStandardErrorWithTwo) {
  const auto result = run_seqvet({});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.out.empty());
  EXPECT_TRUE(contains(result.err, "Fast linter and auto-fixer for bioinformatics files"));
  EXPECT_TRUE(contains(result.err, "check"));
}

TEST(CommandLineCliTest, HelpAndVersionGoToStandardOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string expected_piece;
  };
  const Case cases[] = {
      {{"-h"}, "Fast linter and auto-fixer for bioinformatics files"},
      {{"--help"},
       "SeqVet inspects FASTA, FASTQ, VCF, BED, GFF, GTF, and SAM files for formatting errors, "
       "syntax violations, and coordinate inconsistencies, with automatic fixing capabilities."},
      {{"help"}, "rules"},
      {{"help", "fix"}, "Do not convert CRLF line endings"},
      {{"check", "--help"}, "Maximum errors to display per file before stopping (default: 50)"},
      {{"check", "-h"}, "{text,compact,json,sarif,github}"},
      {{"fix", "-h"}, "Modify file in-place atomically"},
      {{"-V"}, "seqvet 0.2.0"},
      {{"--version"}, "seqvet 0.2.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const auto result = run_seqvet(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, c.expected_piece)) << result.out;
    EXPECT_TRUE(result.err.empty());
  }
}

TEST(CommandLineCliTest, UsageErrorsGoToStandardErrorWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"check"},
      {"check", "-f", "VCF", "x.vcf"},
      {"check", "--max-errors", "-1", "x.vcf"},
      {"nope"},
      {"fix"},
      {"rules", "--bogus"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const auto result = run_seqvet(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_FALSE(result.err.empty());
  }
}

}  // namespace
}  // namespace seqvet::test

namespace seqvet::test {
namespace {

TEST(RulesCliTest, ListingMatchesGoldenFilesWithAndWithoutColour) {
  const auto plain = run_seqvet({"rules"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");
  EXPECT_EQ(plain.out, read_test_data("rules/rules_plain.txt"));
  const auto colored =
      run_seqvet({"rules"}, std::filesystem::current_path(), {"NO_COLOR", "CLICOLOR_FORCE=1"});
  EXPECT_EQ(colored.status, 0);
  EXPECT_EQ(colored.out, read_test_data("rules/rules_color.txt"));
}

// What `make install` (through cmake --install) lays out under DESTDIR and PREFIX.
TEST(CommandLineCliTest, InstallLaysOutBinaryManPageAndCompletion) {
  TempDir dir;
  const auto result =
      run_script(dir, std::string("DESTDIR=\"$PWD/root\" cmake --install '") + SEQVET_BUILD_DIR +
                          "' --prefix /opt/sv >/dev/null\n"
                          "find root -type f | sort\n"
                          "root/opt/sv/bin/seqvet --version | head -1\n"
                          "bash -n root/opt/sv/share/bash-completion/completions/seqvet\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "root/opt/sv/bin/seqvet\n"
            "root/opt/sv/share/bash-completion/completions/seqvet\n"
            "root/opt/sv/share/man/man1/seqvet.1\n"
            "seqvet 0.2.0\n");
  EXPECT_EQ(dir.read("root/opt/sv/share/man/man1/seqvet.1").rfind(".TH SEQVET 1", 0), 0u);
}

}  // namespace
}  // namespace seqvet::test
