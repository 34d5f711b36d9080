/*
 * Feeds argument lists to parse_command_line and inspects the alternative of the variant that
 * comes back: a filled command, or a ParseExit with its status and text. Tests of named values
 * walk the same tables the parser uses, so a new row is covered without an edit here. One test
 * reads the generated bash completion from the build directory, which must exist by then.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace seqvet {
namespace {

// Puts the program name in front, as the parser starts at argv[1]. The pointers are not copied
// into strings here, so the texts must live through the call.
ParsedCommand parse(std::vector<const char*> args) {
  args.insert(args.begin(), "seqvet");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

struct MaxErrorsCase {
  const char* text;
  std::optional<std::uint64_t> expected;
};

// The limits are tested from both sides: 18446744073709551615 is 2^64 - 1 and passes, one more is
// refused. Leading zeros are allowed, but blanks, a second plus or a plus without digits are not.
// An empty brace stands for no value.
TEST(CommandLineTest, MaxErrorsAcceptsOnlyUnsignedDecimal) {
  const MaxErrorsCase cases[] = {
      {"50", 50},
      {"+7", 7},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"-1", {}},
      {"1e3", {}},
      {" 7", {}},
      {"7 ", {}},
      {"0x10", {}},
      {"18446744073709551616", {}},
      {"", {}},
      {"+", {}},
      {"++1", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_max_errors(c.text), c.expected);
  }
}

TEST(CommandLineTest, CheckDefaultsAndOptions) {
  auto defaults = parse({"check", "a.vcf"});
  // std::get_if points into the variant, so each result stays in a named local for as long as it
  // is read.
  auto* check = std::get_if<CheckCommand>(&defaults);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->files, std::vector<std::string>{"a.vcf"});
  EXPECT_EQ(check->options.max_errors, 50u);
  EXPECT_FALSE(check->options.format);
  EXPECT_FALSE(check->options.chr_style);
  EXPECT_FALSE(check->options.quiet);
  EXPECT_EQ(check->report.format, OutputFormat::Text);

  // The inputs stand before and after the options, to show that both places feed FILES and keep
  // their order.
  auto all = parse({"check", "b.vcf", "-f", "gtf", "--chr-style", "ensembl", "--max-errors", "+7",
                    "--output-format", "json", "-q", "dir"});
  check = std::get_if<CheckCommand>(&all);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->files, (std::vector<std::string>{"b.vcf", "dir"}));
  EXPECT_EQ(check->options.max_errors, 7u);
  EXPECT_EQ(check->options.format, FileFormat::Gtf);
  EXPECT_EQ(check->options.chr_style, ChrStyle::Ensembl);
  EXPECT_TRUE(check->options.quiet);
  EXPECT_EQ(check->report.format, OutputFormat::Json);
  // With neither --select nor --ignore typed, the selection equals a default-constructed one.
  EXPECT_EQ(check->options.rules, RuleSelection());
  EXPECT_EQ(check->options.threads, 0u);
  EXPECT_FALSE(check->report.strict);

  // Repeated --select adds up and commas split, so the two occurrences give three items: VCF, BED
  // and GLB00. The lone "-" is taken as an input and not as an option.
  auto chosen = parse({"check", "--select", "VCF,BED", "--select", "GLB00", "--ignore", "VCF004",
                       "--strict", "-j", "3", "a.vcf", "-"});
  check = std::get_if<CheckCommand>(&chosen);
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->files, (std::vector<std::string>{"a.vcf", "-"}));
  EXPECT_EQ(check->options.rules, *RuleSelection::from_lists({"VCF", "BED", "GLB00"}, {"VCF004"}));
  EXPECT_EQ(check->options.threads, 3u);
  EXPECT_TRUE(check->report.strict);
}

TEST(CommandLineTest, HelpNamesEachPositionalOnce) {
  auto check = parse({"check", "--help"});
  // Help arrives as a ParseExit with its text in `out`. The reference points into `check`, which
  // therefore has to be a named variable.
  const std::string& help = std::get<ParseExit>(check).out;
  // FILES may be left out when --pairs names the files.
  EXPECT_NE(help.find("Usage: seqvet check [OPTIONS] [FILES...]\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\n  FILES...  "), std::string::npos) << help;
  EXPECT_EQ(help.find("REQUIRED"), std::string::npos) << help;
  auto fix = parse({"fix", "--help"});
  EXPECT_NE(std::get<ParseExit>(fix).out.find("\n  FILE  "), std::string::npos);
}

TEST(CommandLineTest, FixOptionsFilled) {
  auto defaults = parse({"fix", "a.vcf"});
  auto* fix = std::get_if<FixCommand>(&defaults);
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->file, "a.vcf");
  EXPECT_FALSE(fix->options.output);
  EXPECT_TRUE(fix->options.fix_delimiters);
  EXPECT_TRUE(fix->options.fix_line_endings);
  EXPECT_TRUE(fix->options.strip_incomplete_fastq);
  EXPECT_FALSE(fix->options.sort || fix->options.clean_fasta || fix->options.in_place);

  // The empty text after -o checks that an output which was given is told apart from one left out.
  auto all = parse({"fix", "a.vcf", "-o", "", "-i", "--chr-style", "ucsc", "--sort",
                    "--clean-fasta", "--no-delimiters", "--no-newlines"});
  fix = std::get_if<FixCommand>(&all);
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->options.output, std::string());  // given, even empty
  EXPECT_TRUE(fix->options.in_place && fix->options.sort && fix->options.clean_fasta);
  EXPECT_FALSE(fix->options.fix_delimiters || fix->options.fix_line_endings);
  EXPECT_EQ(fix->options.chr_style, ChrStyle::Ucsc);
  EXPECT_EQ(fix->options.threads, 0u);

  // "-" must be accepted both as the input and as the value of -o.
  auto piped = parse({"fix", "-", "-o", "-", "--threads", "2"});
  fix = std::get_if<FixCommand>(&piped);
  ASSERT_NE(fix, nullptr);
  EXPECT_EQ(fix->file, "-");
  EXPECT_EQ(fix->options.output, "-");
  EXPECT_EQ(fix->options.threads, 2u);
}

// On the wrong alternative it records a failure and returns a default command, so the remaining
// rows are still tested. Otherwise the reference points into `parsed`; callers that pass a
// temporary must read the field within the same expression, as the loops below do.
template <typename Command>
const Command& parsed_as(const ParsedCommand& parsed) {
  static const Command kNone{};
  const auto* command = std::get_if<Command>(&parsed);
  EXPECT_NE(command, nullptr);
  return command != nullptr ? *command : kNone;
}

// Every name of a value table is accepted by its options and gives that row's value.
TEST(CommandLineTest, NamedValuesMapToTheirRows) {
  for (const FileFormatInfo& row : kFileFormats) {
    const std::string name(row.cli_name);
    SCOPED_TRACE(name);
    EXPECT_EQ(parsed_as<CheckCommand>(parse({"check", "-f", name.c_str(), "a"})).options.format,
              row.value);
    EXPECT_EQ(parsed_as<FixCommand>(parse({"fix", "-f", name.c_str(), "a"})).options.format,
              row.value);
  }
  for (const ChrStyleInfo& row : kChrStyles) {
    const std::string name(row.cli_name);
    SCOPED_TRACE(name);
    EXPECT_EQ(parsed_as<CheckCommand>(parse({"check", "--chr-style", name.c_str(), "a"}))
                  .options.chr_style,
              row.value);
    EXPECT_EQ(
        parsed_as<FixCommand>(parse({"fix", "--chr-style", name.c_str(), "a"})).options.chr_style,
        row.value);
  }
  for (const OutputFormatInfo& row : kOutputFormats) {
    const std::string name(row.cli_name);
    SCOPED_TRACE(name);
    EXPECT_EQ(parsed_as<CheckCommand>(parse({"check", "--output-format", name.c_str(), "a"}))
                  .report.format,
              row.value);
  }
}

// The installed bash completion offers the names the command line accepts.
TEST(CommandLineTest, BashCompletionOffersEveryName) {
  std::ifstream file(std::string(SEQVET_BUILD_DIR) + "/doc/seqvet.bash");
  ASSERT_TRUE(file) << "doc/seqvet.bash in the build directory";
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Finds the option's label, then the next `-W "` after it, and returns the text up to the
  // closing quote; 4 is the length of that marker. An option that is not in the script gives an
  // empty string, which makes the comparison fail.
  auto offered = [&](std::string_view option) {
    const auto at = text.find(option);
    if (at == std::string::npos) return std::string();
    const auto start = text.find("-W \"", at) + 4;
    return text.substr(start, text.find('"', start) - start);
  };
  // Joined with single spaces in table order, so the script must match in order as well as in
  // spelling.
  auto names = [](const auto& rows) {
    std::string joined;
    for (const auto& row : rows) {
      if (!joined.empty()) joined += ' ';
      joined += row.cli_name;
    }
    return joined;
  };
  // The closing parenthesis ties the search to the label of a shell case branch, not to another
  // mention of the option.
  EXPECT_EQ(offered("-f | --format)"), names(kFileFormats));
  EXPECT_EQ(offered("--chr-style)"), names(kChrStyles));
  EXPECT_EQ(offered("--output-format)"), names(kOutputFormats));
}

TEST(CommandLineTest, UsageErrorsExitWithTwoOnStandardError) {
  // Covers missing and surplus positionals, bad values and unknown names. `--chr-style ucsc`
  // without a subcommand begins with a dash, so it passes the first-word test and is refused by
  // the parser itself. "BED," fails for the empty item after its comma.
  const std::vector<std::vector<const char*>> cases = {
      {"check"},
      {"check", "--format", "VCF", "a"},
      {"check", "--max-errors", "1e3", "a"},
      {"check", "--output-format", "xml", "a"},
      {"fix"},
      {"fix", "a", "b"},
      {"rules", "extra"},
      {"bogus"},
      {"--chr-style", "ucsc"},
      {"check", "--select", "VCF099", "a"},
      {"check", "--ignore", "BED,", "a"},
      {"check", "-j", "0", "a"},
      {"check", "--threads", "1025", "a"},
      {"fix", "-j", "x", "a"},
      {"fix", "-"},
      {"fix", "-", "-i", "-o", "b"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "" : args[0]);
    auto parsed = parse(args);
    auto* exit = std::get_if<ParseExit>(&parsed);
    // Ends the test on a null pointer, since the lines below read through it.
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->status, 2);
    EXPECT_TRUE(exit->out.empty());
    EXPECT_FALSE(exit->err.empty());
  }
  struct Suggestion {
    const char* typed;
    const char* message;
  };
  // The first three are one edit away from a real name: "chek" and "rule" lack a letter, "fixx"
  // has one too many.
  const Suggestion suggestions[] = {
      {"chek", "error: unrecognized subcommand 'chek'; did you mean 'check'?\n"},
      {"fixx", "error: unrecognized subcommand 'fixx'; did you mean 'fix'?\n"},
      {"rule", "error: unrecognized subcommand 'rule'; did you mean 'rules'?\n"},
      {"lint",
       "error: unrecognized subcommand 'lint'; the subcommands are check, fix, rules, merge "
       "and help\n"},
  };
  for (const Suggestion& s : suggestions) {
    // A file name follows so that the word is judged as a subcommand in a full command line.
    auto parsed = parse({s.typed, "a.vcf"});
    EXPECT_EQ(std::get<ParseExit>(parsed).err,
              std::string(s.message) + "Run with --help for more information.\n");
  }
  // Names are matched with their case: "VCF" is refused although "vcf" is valid, and the message
  // lists the accepted names.
  auto bad_format = parse({"check", "--format", "VCF", "a"});
  EXPECT_NE(
      std::get<ParseExit>(bad_format).err.find("{vcf,fastq,fasta,bed,gff3,gtf,sam,bam,cram,bcf}"),
      std::string::npos);
}

}  // namespace
}  // namespace seqvet
