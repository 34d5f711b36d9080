// End-to-end tests of the command line: help, version, usage errors and their streams.

#include <gtest/gtest.h>

#include "support/run_seqvet.h"

namespace seqvet::test {
namespace {

bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// A bare call counts as a usage error: it shows the help, but on standard error and with status 2,
// unlike a request for help.
TEST(CommandLineCliTest, NoArgumentsPrintsHelpOnStandardErrorWithTwo) {
  const auto result = run_seqvet({});
  EXPECT_EQ(result.status, 2);
  EXPECT_TRUE(result.out.empty());
  EXPECT_TRUE(contains(result.err, "Fast linter and auto-fixer for bioinformatics files"));
  EXPECT_TRUE(contains(result.err, "check"));
}

TEST(CommandLineCliTest, HelpAndVersionGoToStandardOutput) {
  // A piece of the text is enough for a row, so the wording around it may change without touching
  // the table. The pieces with the version and the default limit must change along with the
  // program.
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
    // No row has an empty argument list, so args[0] exists; the second argument is added where
    // there is one, as several rows begin with the same word.
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const auto result = run_seqvet(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(contains(result.out, c.expected_piece)) << result.out;
    EXPECT_TRUE(result.err.empty());
  }
}

TEST(CommandLineCliTest, UsageErrorsGoToStandardErrorWithTwo) {
  // No x.vcf is created here. A missing path gives status 1, so the 2 shows that the options are
  // judged before the paths. The upper-case `VCF` is refused because format names are matched
  // exactly.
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
  // Compared in full, so a change to a rule or to the layout needs both golden files updated.
  EXPECT_EQ(plain.out, read_test_data("rules/rules_plain.txt"));
  const auto colored =
      run_seqvet({"rules"}, std::filesystem::current_path(), {"NO_COLOR", "CLICOLOR_FORCE=1"});
  EXPECT_EQ(colored.status, 0);
  EXPECT_EQ(colored.out, read_test_data("rules/rules_color.txt"));
}

// What `make install` (through cmake --install) lays out under DESTDIR and PREFIX.
TEST(CommandLineCliTest, InstallLaysOutBinaryManPageAndCompletion) {
  TempDir dir;
  // DESTDIR is put in front of the prefix, which keeps the install inside the temporary directory.
  // Sorting is needed because find gives no fixed order. `bash -n` parses the completion file
  // without running it and prints nothing when the syntax is right.
  const auto result =
      run_script(dir, std::string("DESTDIR=\"$PWD/root\" cmake --install '") + SEQVET_BUILD_DIR +
                          "' --prefix /opt/sv >/dev/null\n"
                          "find root -type f | sort\n"
                          "root/opt/sv/bin/seqvet --version | head -1\n"
                          "bash -n root/opt/sv/share/bash-completion/completions/seqvet\n");
  EXPECT_EQ(result.status, 0) << result.err;
  // The full list is compared, so an additional installed file fails the test just as a missing
  // one does.
  EXPECT_EQ(result.out,
            "root/opt/sv/bin/seqvet\n"
            "root/opt/sv/share/bash-completion/completions/seqvet\n"
            "root/opt/sv/share/man/man1/seqvet.1\n"
            "seqvet 0.2.0\n");
  const std::string man = dir.read("root/opt/sv/share/man/man1/seqvet.1");
  EXPECT_NE(man.find("\n.TH SEQVET 1"), std::string::npos);
  // The man page lists every rule, made from the catalogue.
  EXPECT_NE(man.find(".B VCF001\nInconsistent delimiter (spaces detected instead of tabs) (error; "
                     "fixable)\n"),
            std::string::npos);
  EXPECT_NE(man.find(".B GLB004\nUnknown or unsupported file format (warning)\n"),
            std::string::npos);
  // No placeholder of the template is left unfilled.
  for (std::size_t at = man.find('@'); at != std::string::npos; at = man.find('@', at + 1)) {
    // A placeholder is `@`, at least one capital or underscore, and `@`. For `@NAME@` at position
    // 0 end is 5 and holds `@`, so it is reported. A lone `@` before other text, or `@@`, gives
    // end equal to at + 1 and passes. The test for npos comes first, as man[end] would be out of
    // range.
    const std::size_t end = man.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", at + 1);
    EXPECT_FALSE(end != std::string::npos && end > at + 1 && man[end] == '@')
        << man.substr(at, end - at + 1);
  }
}

// What the bash completion offers, asked of bash with the bash-completion package as a shell
// does on TAB.
TEST(CommandLineCliTest, BashCompletionOffersRuleCodesAndOptions) {
  TempDir dir;
  // complete_words sets the variables that bash fills in on TAB, calls the completion function and
  // prints its offers joined by spaces. COMP_CWORD is the index of the last word, the one being
  // completed: `seqvet check --select VCF00` has four words, so it is 3.
  dir.write("complete.sh", std::string(". /usr/share/bash-completion/bash_completion\n. '") +
                               SEQVET_BUILD_DIR +
                               "/doc/seqvet.bash'\n"
                               "complete_words() {\n"
                               "  COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                               "  COMP_LINE=\"$*\"; COMP_POINT=${#COMP_LINE}\n"
                               "  COMPREPLY=(); _seqvet; echo \"${COMPREPLY[*]}\"\n"
                               "}\n");
  struct Case {
    std::string words;
    std::string offered;
  };
  // The words are split by the shell, so `''` stands for an empty last word, as when TAB follows a
  // space. In a comma-separated list each offer repeats the finished items, because bash replaces
  // the whole word.
  const Case cases[] = {
      {"seqvet check --select VCF00",
       "VCF001 VCF002 VCF003 VCF004 VCF005 VCF006 VCF007 VCF008 VCF009"},
      // The last item of a comma-separated list is completed.
      {"seqvet check --ignore FQ001,FA00",
       "FQ001,FA001 FQ001,FA002 FQ001,FA003 FQ001,FA004 FQ001,FA005 FQ001,FA006 FQ001,FA007 "
       "FQ001,FA008 FQ001,FA009"},
      {"seqvet rules GLB", "GLB GLB001 GLB002 GLB003 GLB004 GLB005"},
      {"seqvet check --output-format ''", "text compact json sarif github"},
      {"seqvet check --st", "--strict --statistics"},
      {"seqvet me", "merge"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const auto result = run_script(dir, ". ./complete.sh && complete_words " + c.words, "bash");
    EXPECT_EQ(result.status, 0) << result.err;
    // echo ends the offers with a newline even when there are none, so an empty reply would appear
    // as a blank line and fail here.
    EXPECT_EQ(result.out, c.offered + "\n") << result.err;
  }
}

}  // namespace
}  // namespace seqvet::test
