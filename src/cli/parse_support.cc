/*
 * Holds the pieces the subcommands share: the form of a usage error, the splitting of
 * comma-separated lists and the thread option. Values stay text while the parser runs; a validator
 * judges them there, and the conversion afterwards relies on that check having passed.
 */
#include "cli/parse_support.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>

#include "utils/chr/chr_style.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

constexpr unsigned kMaxThreads = 1024;

// -j/--threads: a whole number from 1 to kMaxThreads.
CLI::Validator threads_validator() {
  // The parser takes an empty string as acceptance and any other text as the error to show.
  return CLI::Validator(
      [](std::string& value) -> std::string {
        const auto n = parse_u64(value);
        return n && *n >= 1 && *n <= kMaxThreads
                   ? std::string()
                   : fmt::format("'{}' is not a number of threads from 1 to {}", value,
                                 kMaxThreads);
      },
      "");
}

}  // namespace

ParseExit usage_error(const std::string& message) {
  return ParseExit{2, "", message + "\nRun with --help for more information.\n"};
}

std::string chr_style_examples() {
  std::vector<std::string> examples;
  for (const ChrStyleInfo& row : kChrStyles) {
    examples.push_back(fmt::format("{}: {}", row.cli_name, row.example));
  }
  return fmt::format("{}", fmt::join(examples, ", "));
}

std::vector<std::string> list_items(const std::vector<std::string>& values) {
  std::vector<std::string> items;
  for (const std::string& value : values) {
    std::string_view rest = value;
    for (;;) {
      const std::size_t comma = rest.find(',');
      // Without a further comma, `comma` is npos and substr takes all that is left. "BED, VCF001"
      // gives "BED" and "VCF001"; "BED," gives "BED" and an empty item, which the caller has to
      // judge.
      std::string_view item = rest.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      items.emplace_back(item);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return items;
}

void add_threads_option(CLI::App* command, std::string& target, const char* help) {
  command->add_option("-j,--threads", target, help)
      ->type_name("THREADS")
      ->check(threads_validator());
}

unsigned threads_value(const std::string& typed) {
  // The dereference needs text that passed threads_validator. That check refuses 0, so a result of
  // 0 can only mean the option was absent.
  return typed.empty() ? 0 : static_cast<unsigned>(*parse_u64(typed));
}

}  // namespace seqvet
