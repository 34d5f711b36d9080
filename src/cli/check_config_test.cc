/*
 * Exercises the merge of a configuration into a command line without touching the disk: the
 * command comes from the real parser and the ConfigFile is built by hand. The tests cover a bare
 * command line that takes the file's settings, single options that override them, and a
 * combination that is refused only once both sides are joined.
 */
#include "cli/check_config.h"

#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace seqvet {
namespace {

// Appends a file name because the parser refuses a check without inputs. std::get throws if the
// arguments produced anything but a CheckCommand, so a bad case fails loudly.
CheckCommand parse_check(std::vector<const char*> args) {
  args.insert(args.begin(), {"seqvet", "check"});
  args.push_back("data");
  auto parsed = parse_command_line(static_cast<int>(args.size()), args.data());
  return std::get<CheckCommand>(parsed);
}

// The values differ from the command's own defaults (5 against 50, Json against Text), so a
// setting that is not carried over shows up.
ConfigFile every_setting() {
  ConfigFile config;
  config.path = "/p/seqvet.toml";
  config.directory = "/p";
  config.select = {"VCF"};
  config.ignore = {"VCF004"};
  config.exclude = {"scratch/**"};
  config.chr_style = ChrStyle::Ucsc;
  config.max_errors = 5;
  config.strict = true;
  config.output_format = OutputFormat::Json;
  // The section gives no select list, only an ignore list.
  config.per_path = {PerPathSettings{"legacy/**", std::nullopt, {{"GLB001"}}}};
  return config;
}

TEST(CheckConfigTest, TheFileFillsWhatTheCommandLineLeftOpen) {
  const auto configured = with_config(parse_check({}), every_setting());
  ASSERT_TRUE(configured.has_value()) << configured.error().text;
  EXPECT_EQ(configured->options.rules, *RuleSelection::from_lists({"VCF"}, {"VCF004"}));
  EXPECT_EQ(configured->options.exclude, std::vector<std::string>{"scratch/**"});
  EXPECT_EQ(configured->options.chr_style, ChrStyle::Ucsc);
  EXPECT_EQ(configured->options.max_errors, 5u);
  EXPECT_TRUE(configured->report.strict);
  EXPECT_EQ(configured->report.format, OutputFormat::Json);
  ASSERT_EQ(configured->options.per_path.size(), 1u);
  EXPECT_EQ(configured->options.per_path[0].base, "/p");
  EXPECT_EQ(configured->options.per_path[0].glob, "legacy/**");
  // The absent select list becomes an empty one in the section's rules.
  EXPECT_EQ(configured->options.per_path[0].rules, *RuleSelection::from_lists({}, {"GLB001"}));
}

TEST(CheckConfigTest, TheCommandLineWinsOptionByOption) {
  // Each case types one option and looks at the setting it governs, while the file offers a rival
  // value.
  struct Case {
    std::vector<const char*> args;
    std::function<void(const CheckCommand&)> expect;
  };
  const Case cases[] = {
      // --select replaces the file's select; the file's ignore still applies.
      {{"--select", "BED"},
       [](const CheckCommand& c) {
         EXPECT_EQ(c.options.rules, *RuleSelection::from_lists({"BED"}, {"VCF004"}));
       }},
      {{"--ignore", "VCF001,VCF002"},
       [](const CheckCommand& c) {
         EXPECT_EQ(c.options.rules, *RuleSelection::from_lists({"VCF"}, {"VCF001", "VCF002"}));
       }},
      {{"--exclude", "x"},
       [](const CheckCommand& c) { EXPECT_EQ(c.options.exclude, std::vector<std::string>{"x"}); }},
      {{"--chr-style", "ensembl"},
       [](const CheckCommand& c) { EXPECT_EQ(c.options.chr_style, ChrStyle::Ensembl); }},
      // Given as its default value, it still wins.
      {{"--max-errors", "50"}, [](const CheckCommand& c) { EXPECT_EQ(c.options.max_errors, 50u); }},
      {{"--output-format", "text"},
       [](const CheckCommand& c) { EXPECT_EQ(c.report.format, OutputFormat::Text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const auto configured = with_config(parse_check(c.args), every_setting());
    ASSERT_TRUE(configured.has_value());
    c.expect(*configured);
  }
}

TEST(CheckConfigTest, AFileFormatThatCannotCarryStatisticsIsRefused) {
  ConfigFile config;
  config.path = "/p/seqvet.toml";
  config.output_format = OutputFormat::Github;
  // Neither side is wrong alone: --statistics goes with the default text format, and github is a
  // valid setting of the file.
  const auto refused = with_config(parse_check({"--statistics"}), config);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text,
            "/p/seqvet.toml: --statistics cannot be used with output format github; it prints "
            "text, or JSON with --output-format json");
  // The typed format replaces the file's github before the conflict is looked for, so the same
  // file is accepted.
  EXPECT_TRUE(with_config(parse_check({"--statistics", "--output-format", "text"}), config));
}

}  // namespace
}  // namespace seqvet
