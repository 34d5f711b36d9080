#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/enum_table.h"

namespace CLI {
class App;
}

namespace seqvet {

// Parsing ended the run: help, version or a usage error, with what to print and the status.
struct ParseExit {
  int status = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

// A usage error in the parser's own form.
ParseExit usage_error(const std::string& message);

// The names of a table's rows, in table order: the values an option accepts.
template <typename Row, std::size_t N>
std::vector<std::string> cli_names(const std::array<Row, N>& rows) {
  std::vector<std::string> names;
  for (const Row& row : rows) names.emplace_back(row.cli_name);
  return names;
}

// Sets `target` to the value that `name` names in `rows`; an empty name (the option not given)
// leaves it as it is. The parser admits only the names of the table, so a name without a row would
// be a fault of this program: it fails as a usage error and is never read as some default.
template <typename Row, std::size_t N, typename Target>
std::optional<ParseExit> take_named(const std::array<Row, N>& rows, std::string_view option,
                                    const std::string& name, Target& target) {
  if (name.empty()) return std::nullopt;
  const Row* row = row_named(rows, name);
  if (row == nullptr)
    return usage_error("error: invalid value '" + name + "' for '" + std::string(option) + "'");
  target = row->value;
  return std::nullopt;
}

// "ucsc: chr1, ensembl: 1"
std::string chr_style_examples();

// The items of repeatable comma-separated lists ("BED,VCF001"), spaces around items dropped.
std::vector<std::string> list_items(const std::vector<std::string>& values);

// -j/--threads on `command`, a whole number from 1 to 1024, typed into `target`.
void add_threads_option(CLI::App* command, std::string& target, const char* help);

// The value of a -j/--threads option as typed (already checked); 0 when it was not given.
unsigned threads_value(const std::string& typed);

}  // namespace seqvet
