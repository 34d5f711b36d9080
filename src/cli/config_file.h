#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "check/output_format.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

// A [[per-path]] section: rules narrowed for the files a glob names.
struct PerPathSettings {
  std::string glob;  // relative to the directory of the configuration file
  std::optional<std::vector<std::string>> select;
  std::optional<std::vector<std::string>> ignore;
};

// What a configuration file (seqvet.toml) sets; each setting absent when the file does not set it.
// Rule codes and values are checked when the file is read.
struct ConfigFile {
  std::string path;       // as found or given
  std::string directory;  // the absolute directory the file is in
  std::optional<std::vector<std::string>> select;
  std::optional<std::vector<std::string>> ignore;
  std::optional<std::vector<std::string>> exclude;
  std::optional<ChrStyle> chr_style;
  std::optional<std::uint64_t> max_errors;
  std::optional<bool> strict;
  std::optional<OutputFormat> output_format;
  std::vector<PerPathSettings> per_path;
};

// Why a configuration file cannot be used: "seqvet.toml:3: unknown key 'selct'; ...".
struct ConfigError {
  std::string text;
};

// The names a configuration file is looked for under, in the order they are tried in a directory.
inline constexpr const char* kConfigFileNames[] = {".seqvet.toml", "seqvet.toml"};

// Reads and checks the configuration file at `path`.
[[nodiscard]] std::expected<ConfigFile, ConfigError> read_config_file(const std::string& path);

// The configuration file that applies in `directory` (absolute): the first of kConfigFileNames
// there or, failing that, in the nearest parent directory that has one; nothing when none has.
std::optional<std::string> find_config_file(const std::string& directory);

}  // namespace seqvet
