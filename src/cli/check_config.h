#pragma once

#include <expected>
#include <string>

#include "cli/check_command.h"
#include "cli/config_file.h"

namespace seqvet {

// The command with the settings of its configuration file (the one --config names, else the one
// found from `current_directory` up; none with --no-config) where the command line gave none:
// what the command line says wins. The file's [[per-path]] sections narrow the rules of the files
// they name. Fails when the file cannot be read or holds an unknown key or a bad value.
[[nodiscard]] std::expected<CheckCommand, ConfigError> with_config_file(
    CheckCommand command, const std::string& current_directory);

// The same with the configuration already read.
[[nodiscard]] std::expected<CheckCommand, ConfigError> with_config(CheckCommand command,
                                                                   const ConfigFile& config);

}  // namespace seqvet
