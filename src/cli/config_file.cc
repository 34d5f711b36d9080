/*
 * Turns a TOML configuration file into a ConfigFile, or into one error that names the trouble, and
 * finds the file that applies to a directory. read_config_file parses the text and passes each
 * top-level key through known_key and then read_setting, which picks the way to read the value by
 * the key's name; [[per-path]] sections go on to read_per_path. The first failure ends the read,
 * and a partly filled ConfigFile is not returned. Reader carries the path so that its messages can
 * start with it.
 */
#include "cli/config_file.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>
#include <toml++/toml.h>

#include <filesystem>
#include <string_view>

#include "diagnostics/rule_selection.h"
#include "utils/enum_table.h"
#include "utils/path_text.h"
#include "utils/read_whole_file.h"

namespace seqvet {
namespace {

// Apart from per-path, a name added here needs its own branch in read_setting, because a name
// without one falls through to the per-path code. The order is the one the unknown-key message
// shows.
constexpr std::string_view kKeys[] = {"select",     "ignore", "exclude",       "chr-style",
                                      "max-errors", "strict", "output-format", "per-path"};
// read_per_path stores the list of a key other than glob and select as ignore, so a new name needs
// a branch there too.
constexpr std::string_view kPerPathKeys[] = {"glob", "select", "ignore"};

// A failure at the place of `node` in the file.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}

  // Gives "PATH:LINE: KEY: WHAT", as in "seqvet.toml:1: strict: must be true or false".
  ConfigError at(const toml::source_region& where, std::string_view key,
                 std::string_view what) const {
    return ConfigError{fmt::format("{}:{}: {}: {}", path_text(path_), where.begin.line, key, what)};
  }

  // An empty list is accepted and gives an empty vector, so a setting written as [] is present but
  // empty, unlike one that is left out.
  std::expected<std::vector<std::string>, ConfigError> strings(const toml::node& node,
                                                               std::string_view key) const {
    const toml::array* array = node.as_array();
    if (array == nullptr)
      return std::unexpected(at(node.source(), key, "must be a list of strings"));
    std::vector<std::string> items;
    for (const toml::node& item : *array) {
      const auto* text = item.as_string();
      if (text == nullptr) {
        // Points at the item, not at the list: a 7 on the second line of a list is reported on
        // that second line.
        return std::unexpected(at(item.source(), key, "must be a list of strings"));
      }
      items.push_back(text->get());
    }
    return items;
  }

  // A list of rule codes or prefixes, each naming at least one rule.
  std::expected<std::vector<std::string>, ConfigError> rule_list(const toml::node& node,
                                                                 std::string_view key) const {
    auto items = strings(node, key);
    if (!items) return items;
    // strings() copied one item per node in order, so index i means the same entry in both lists,
    // and as_array() cannot be null here.
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (auto message = unknown_rule_message((*items)[i]); !message.empty()) {
        return std::unexpected(at((*node.as_array())[i].source(), key, message));
      }
    }
    return items;
  }

  // A value of an option table: `rows` name its accepted values.
  template <typename Row, std::size_t N>
  std::expected<decltype(Row::value), ConfigError> named(const std::array<Row, N>& rows,
                                                         const toml::node& node,
                                                         std::string_view key) const {
    std::vector<std::string_view> names;
    for (const Row& row : rows) names.push_back(row.cli_name);
    const auto* text = node.as_string();
    // A value that is not a string and a string that names no row end in the same message, which
    // lists the accepted names.
    const Row* row = text == nullptr ? nullptr : row_named(rows, text->get());
    if (row == nullptr) {
      return std::unexpected(
          at(node.source(), key, fmt::format("must be one of {}", fmt::join(names, ", "))));
    }
    return row->value;
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// N is deduced from the array, so key lists of different lengths can be passed. `where` follows
// "unknown key" directly and must bring its own leading space, as " in [[per-path]]" does.
template <std::size_t N>
std::expected<void, ConfigError> known_key(const Reader& reader, const toml::key& key,
                                           const std::string_view (&keys)[N],
                                           std::string_view where) {
  for (std::string_view known : keys) {
    if (key.str() == known) return {};
  }
  return std::unexpected(
      reader.at(key.source(), key.str(),
                fmt::format("unknown key{}; the keys are {}", where, fmt::join(keys, ", "))));
}

std::expected<PerPathSettings, ConfigError> read_per_path(const Reader& reader,
                                                          const toml::node& node) {
  const toml::table* table = node.as_table();
  if (table == nullptr) {
    return std::unexpected(reader.at(node.source(), "per-path",
                                     "must be a table: [[per-path]] with glob and select/ignore"));
  }
  PerPathSettings section;
  // glob is a plain string, not an optional, so a flag records that the section had one.
  bool has_glob = false;
  for (auto&& [key, value] : *table) {
    if (auto known = known_key(reader, key, kPerPathKeys, " in [[per-path]]"); !known) {
      return std::unexpected(known.error());
    }
    if (key.str() == "glob") {
      const auto* text = value.as_string();
      if (text == nullptr || text->get().empty()) {
        return std::unexpected(reader.at(value.source(), "glob", "must be a non-empty string"));
      }
      section.glob = text->get();
      has_glob = true;
      continue;
    }
    // Only select and ignore can get this far: known_key refused other names and the glob branch
    // has continued.
    auto rules = reader.rule_list(value, key.str());
    if (!rules) return std::unexpected(rules.error());
    (key.str() == "select" ? section.select : section.ignore) = std::move(*rules);
  }
  // Tests presence, not content: a glob with ignore = [] passes, a glob alone does not.
  if (!has_glob || (!section.select && !section.ignore)) {
    return std::unexpected(
        reader.at(node.source(), "per-path", "needs a glob and a select or ignore list"));
  }
  return section;
}

// Relies on known_key having accepted the key: whatever name is left after the branches is read as
// per-path.
std::expected<void, ConfigError> read_setting(const Reader& reader, const toml::key& key,
                                              const toml::node& value, ConfigFile& config) {
  const std::string_view name = key.str();
  // Assigns the target only after a successful read, so a failed one leaves the setting absent.
  auto take = [&](auto&& read, auto& target) -> std::expected<void, ConfigError> {
    auto read_value = read();
    if (!read_value) return std::unexpected(read_value.error());
    target = std::move(*read_value);
    return {};
  };
  if (name == "select") return take([&] { return reader.rule_list(value, name); }, config.select);
  if (name == "ignore") return take([&] { return reader.rule_list(value, name); }, config.ignore);
  // These are path patterns, not rule codes, so they skip the check in rule_list.
  if (name == "exclude") return take([&] { return reader.strings(value, name); }, config.exclude);
  if (name == "chr-style") {
    return take([&] { return reader.named(kChrStyles, value, name); }, config.chr_style);
  }
  if (name == "output-format") {
    return take([&] { return reader.named(kOutputFormats, value, name); }, config.output_format);
  }
  if (name == "max-errors") {
    const auto* number = value.as_integer();
    // TOML integers are signed, so the sign is tested before the cast, which would turn -1 into
    // 18446744073709551615. 0 is accepted and differs from a setting left out.
    if (number == nullptr || number->get() < 0) {
      return std::unexpected(
          reader.at(value.source(), name, "must be a whole number of at least 0"));
    }
    config.max_errors = static_cast<std::uint64_t>(number->get());
    return {};
  }
  if (name == "strict") {
    const auto* flag = value.as_boolean();
    if (flag == nullptr)
      return std::unexpected(reader.at(value.source(), name, "must be true or false"));
    config.strict = flag->get();
    return {};
  }
  // per-path: an array of tables.
  const toml::array* sections = value.as_array();
  // [per-path] in single brackets makes a table, not an array, and is refused here; an array
  // holding something else, such as [1], is refused by read_per_path.
  if (sections == nullptr) {
    return std::unexpected(
        reader.at(value.source(), name, "must be written as [[per-path]] sections"));
  }
  for (const toml::node& section : *sections) {
    auto read = read_per_path(reader, section);
    if (!read) return std::unexpected(read.error());
    config.per_path.push_back(std::move(*read));
  }
  return {};
}

}  // namespace

std::expected<ConfigFile, ConfigError> read_config_file(const std::string& path) {
  const Reader reader(path);
  const auto text = read_whole_file(path);
  if (!text) {
    return std::unexpected(ConfigError{fmt::format("{}: cannot read the configuration file: {}",
                                                   path_text(path), text.error().text)});
  }
  ConfigFile config;
  config.path = path;
  std::error_code error;
  // Normalised before the file name is dropped: "sub/../seqvet.toml" read from /work gives /work,
  // not /work/sub/.. as it would otherwise. Symbolic links are not resolved.
  config.directory =
      std::filesystem::absolute(path, error).lexically_normal().parent_path().string();
  toml::table table;
  // toml++ reports bad syntax by throwing; it is turned into a ConfigError here. A key set twice
  // is also a parse error, so the loop below meets a key once.
  try {
    table = toml::parse(*text, path);
  } catch (const toml::parse_error& e) {
    return std::unexpected(ConfigError{fmt::format("{}:{}: not valid TOML: {}", path_text(path),
                                                   e.source().begin.line, e.description())});
  }
  for (auto&& [key, value] : table) {
    if (auto known = known_key(reader, key, kKeys, ""); !known) {
      return std::unexpected(known.error());
    }
    if (auto read = read_setting(reader, key, value, config); !read) {
      return std::unexpected(read.error());
    }
  }
  return config;
}

std::optional<std::string> find_config_file(const std::string& directory) {
  for (std::filesystem::path here(directory);; here = here.parent_path()) {
    for (const char* name : kConfigFileNames) {
      const std::string candidate = (here / name).string();
      struct stat st {};
      // stat follows links, so a link to a file counts. A file that exists but cannot be read is
      // still returned, and the failure then comes from read_config_file.
      if (::stat(candidate.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) return candidate;
    }
    // The root is its own parent, which ends the walk; the test comes after the lookup so that the
    // root is searched too.
    if (here == here.parent_path()) return std::nullopt;
  }
}

}  // namespace seqvet
