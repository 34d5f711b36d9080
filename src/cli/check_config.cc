/*
 * Merges a configuration file into a parsed check command, setting by setting, with the command
 * line winning. with_config_file chooses and reads the file, then hands it to with_config for the
 * merge. The marks in GivenOptions decide which side supplies a setting, not a comparison with the
 * defaults.
 */
#include "cli/check_config.h"

#include "cli/report_options.h"
#include "diagnostics/rule_selection.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

// The command line's value when it gave one, else the file's.
template <typename T>
void fill(bool given, const std::optional<T>& from_file, T& target) {
  if (!given && from_file) target = *from_file;
}

}  // namespace

std::expected<CheckCommand, ConfigError> with_config(CheckCommand command,
                                                     const ConfigFile& config) {
  const GivenOptions& given = command.given;
  CheckOptions& options = command.options;
  const auto empty = std::vector<std::string>();
  // All the branches are const lvalues of one type, so the reference binds to the chosen list
  // without a copy; `empty` has to be const for that and must outlive both references.
  const std::vector<std::string>& select = given.select    ? *given.select
                                           : config.select ? *config.select
                                                           : empty;
  const std::vector<std::string>& ignore = given.ignore    ? *given.ignore
                                           : config.ignore ? *config.ignore
                                                           : empty;
  // Every item was checked when the command line or the file was read.
  options.rules = *RuleSelection::from_lists(select, ignore);
  fill(given.exclude, config.exclude, options.exclude);
  // Written out because the target is itself an optional, which the single type parameter of fill
  // cannot match.
  if (!given.chr_style && config.chr_style) options.chr_style = config.chr_style;
  fill(given.max_errors, config.max_errors, options.max_errors);
  fill(given.strict, config.strict, command.report.strict);
  fill(given.output_format, config.output_format, command.report.format);
  // The rules of a section come from the file alone, whatever --select and --ignore say.
  for (const PerPathSettings& section : config.per_path) {
    options.per_path.push_back(
        PathRules{config.directory, section.glob,
                  *RuleSelection::from_lists(section.select.value_or(empty),
                                             section.ignore.value_or(empty))});
  }
  // Checked after the fills, since a conflict can arise from the mix: --statistics typed, github
  // set in the file.
  if (auto conflict = report_choice_conflict(command.report)) {
    return std::unexpected(ConfigError{path_text(config.path) + ": " + *conflict});
  }
  return command;
}

std::expected<CheckCommand, ConfigError> with_config_file(CheckCommand command,
                                                          const std::string& current_directory) {
  if (command.config.none) return command;
  const std::optional<std::string> path =
      command.config.file ? command.config.file : find_config_file(current_directory);
  // Finding no file is not an error; the command stays as typed.
  if (!path) return command;
  auto config = read_config_file(*path);
  if (!config) return std::unexpected(config.error());
  return with_config(std::move(command), *config);
}

}  // namespace seqvet
