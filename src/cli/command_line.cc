#include "cli/command_line.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string_view>

#include "check/output_format.h"
#include "diagnostics/file_format.h"
#include "input/input_file.h"
#include "utils/chr/chr_style.h"
#include "utils/enum_table.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

constexpr const char* kAbout = "Fast linter and auto-fixer for bioinformatics files";
constexpr const char* kLongAbout =
    "SeqVet inspects FASTA, FASTQ, VCF, BED, GFF, GTF, and SAM files for formatting errors, "
    "syntax violations, and coordinate inconsistencies, with automatic fixing capabilities.";

// The names of a table's rows, in table order: the values an option accepts.
template <typename Row, std::size_t N>
std::vector<std::string> cli_names(const std::array<Row, N>& rows) {
  std::vector<std::string> names;
  for (const Row& row : rows) names.emplace_back(row.cli_name);
  return names;
}

// "ucsc: chr1, ensembl: 1"
std::string chr_style_examples() {
  std::vector<std::string> examples;
  for (const ChrStyleInfo& row : kChrStyles) {
    examples.push_back(fmt::format("{}: {}", row.cli_name, row.example));
  }
  return fmt::format("{}", fmt::join(examples, ", "));
}

constexpr std::array<std::string_view, 4> kSubcommands = {"check", "fix", "rules", "help"};
constexpr unsigned kMaxThreads = 1024;

// Help lists each positional once, by its value name ("FILES...", "FILE").
class Formatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* opt, bool is_positional) const override {
    return is_positional ? opt->get_type_name()
                         : CLI::Formatter::make_option_name(opt, is_positional);
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (!opt->get_positional()) return CLI::Formatter::make_option_opts(opt);
    return opt->get_expected_max() > 1 ? "..." : "";
  }
};

// Levenshtein distance; names are a few bytes long.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// A usage error in the parser's own form.
ParseExit usage_error(const std::string& message) {
  return ParseExit{2, "", message + "\nRun with --help for more information.\n"};
}

ParseExit unknown_subcommand(std::string_view name) {
  std::string_view closest;
  std::size_t best = 3;  // suggest only names within two edits
  for (std::string_view candidate : kSubcommands) {
    const std::size_t distance = edit_distance(name, candidate);
    if (distance < best) {
      best = distance;
      closest = candidate;
    }
  }
  std::string message = fmt::format("error: unrecognized subcommand '{}'", name);
  if (!closest.empty()) {
    message += fmt::format("; did you mean '{}'?", closest);
  } else {
    message += "; the subcommands are check, fix, rules and help";
  }
  return usage_error(message);
}

// The items of repeatable comma-separated lists ("BED,VCF001"), spaces around items dropped.
std::vector<std::string> list_items(const std::vector<std::string>& values) {
  std::vector<std::string> items;
  for (const std::string& value : values) {
    std::string_view rest = value;
    for (;;) {
      const std::size_t comma = rest.find(',');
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

// Sets `target` to the value that `name` names in `rows`; an empty name (the option not given)
// leaves it as it is. The parser admits only the names of the table, so a name without a row would
// be a fault of this program: it fails as a usage error and is never read as some default.
template <typename Row, std::size_t N, typename Target>
std::optional<ParseExit> take_named(const std::array<Row, N>& rows, std::string_view option,
                                    const std::string& name, Target& target) {
  if (name.empty()) return std::nullopt;
  const Row* row = row_named(rows, name);
  if (row == nullptr) {
    return usage_error(fmt::format("error: invalid value '{}' for '{}'", name, option));
  }
  target = row->value;
  return std::nullopt;
}

// -j/--threads: a whole number from 1 to kMaxThreads.
CLI::Validator threads_validator() {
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

void add_threads_option(CLI::App* command, std::string& target, const char* help) {
  command->add_option("-j,--threads", target, help)
      ->type_name("THREADS")
      ->check(threads_validator());
}

// Everything the parser fills, as it is typed.
struct RawArguments {
  std::vector<std::string> files;
  std::string format;
  std::string check_chr_style;
  std::string max_errors = "50";
  std::string output_format{kOutputFormats.front().cli_name};
  bool quiet = false;
  std::vector<std::string> select;
  std::vector<std::string> ignore;
  std::vector<std::string> exclude;
  bool strict = false;
  std::string check_threads;
  std::string reference;
  std::string genome;
  std::vector<std::pair<std::string, std::string>> pairs;
  bool no_pairs = false;

  std::string file;
  std::string fix_format;
  std::string output;
  bool in_place = false;
  std::string fix_chr_style;
  bool sort = false;
  bool clean_fasta = false;
  bool diff = false;
  bool no_delimiters = false;
  bool no_newlines = false;
  std::string fix_threads;

  std::string help_topic;
};

bool long_help_requested(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return false;
    if (arg == "--help") return true;
  }
  return false;
}

}  // namespace

std::optional<std::uint64_t> parse_max_errors(std::string_view text) { return parse_u64(text); }

ParsedCommand parse_command_line(int argc, const char* const* argv) {
  CLI::App app(long_help_requested(argc, argv) ? kLongAbout : kAbout, "seqvet");
  app.set_version_flag("-V,--version", "seqvet " SEQVET_VERSION, "Print version");
  app.set_help_flag("-h,--help", "Print help");
  app.require_subcommand(1);
  app.fallthrough(false);
  app.formatter(std::make_shared<Formatter>());

  RawArguments raw;

  CLI::App* check =
      app.add_subcommand("check", "Lint and validate one or more biological files or directories");
  // Required unless --pairs names the files (checked after parsing).
  check->add_option("FILES", raw.files, "Files or directories to check")->type_name("FILES");
  const std::vector<std::string> format_names = cli_names(kFileFormats);
  check
      ->add_option(
          "-f,--format", raw.format,
          fmt::format("Format to assume for all input files ({})", fmt::join(format_names, ", ")))
      ->type_name("FORMAT")
      ->check(CLI::IsMember(format_names));
  const std::vector<std::string> chr_style_names = cli_names(kChrStyles);
  check
      ->add_option("--chr-style", raw.check_chr_style,
                   fmt::format("Expected chromosome naming style ({})", chr_style_examples()))
      ->type_name("CHR_STYLE")
      ->check(CLI::IsMember(chr_style_names));
  check
      ->add_option("--max-errors", raw.max_errors,
                   "Maximum errors to display per file before stopping (default: 50)")
      ->type_name("MAX_ERRORS")
      ->default_str("50")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            return parse_max_errors(value) ? std::string()
                                           : "'" + value + "' is not an unsigned 64-bit integer";
          },
          "UINT64"));
  const std::vector<std::string> output_format_names = cli_names(kOutputFormats);
  check
      ->add_option("--output-format", raw.output_format,
                   fmt::format("Output format ({})", fmt::join(output_format_names, ", ")))
      ->type_name("OUTPUT_FORMAT")
      ->default_str(raw.output_format)
      ->check(CLI::IsMember(output_format_names));
  check->add_flag("-q,--quiet", raw.quiet,
                  "Quiet mode (only return exit code: 0 = clean, 1 = errors)");
  check
      ->add_option("--select", raw.select,
                   "Report only these rules: comma-separated codes or prefixes (VCF003, BED, "
                   "GLB00); repeatable")
      ->type_name("CODES")
      ->allow_extra_args(false);  // one value per occurrence: never takes the FILES
  check
      ->add_option("--ignore", raw.ignore,
                   "Do not report these rules: comma-separated codes or prefixes; repeatable")
      ->type_name("CODES")
      ->allow_extra_args(false);  // one value per occurrence: never takes the FILES
  check
      ->add_option(
          "--exclude", raw.exclude,
          "Leave out of directory walks the paths that match this pattern (gitignore-like: "
          "*.tmp, legacy/**); repeatable")
      ->type_name("GLOB")
      ->allow_extra_args(false);  // one value per occurrence: never takes the FILES
  check->add_flag("--strict", raw.strict, "Exit with status 1 on warnings too, not only on errors");
  add_threads_option(check, raw.check_threads,
                     "Number of files checked at once (default: number of processors)");
  CLI::Option* reference =
      check
          ->add_option("--reference", raw.reference,
                       "Reference FASTA (plain or BGZF) that contigs, lengths, REF alleles, @SQ "
                       "lines and CRAM decoding must agree with")
          ->type_name("FASTA");
  check
      ->add_option("--genome", raw.genome,
                   "Contig sizes (chrom.sizes or .fai) that contigs and lengths must agree with")
      ->type_name("FILE")
      ->excludes(reference);
  check
      ->add_option("--pairs", raw.pairs,
                   "Check two FASTQ files as a pair, record by record, whatever their names; "
                   "repeatable")
      ->type_name("R1 R2")
      ->allow_extra_args(false);  // two values per occurrence: never takes the FILES
  check->add_flag("--no-pairs", raw.no_pairs,
                  "Do not pair FASTQ files by their names (_R1/_R2, _1/_2, .1/.2)");

  CLI::App* fix = app.add_subcommand("fix", "Automatically fix formatting errors in a file");
  fix->add_option("FILE", raw.file, "File to fix")->required()->type_name("FILE");
  fix->add_option("-f,--format", raw.fix_format,
                  fmt::format("Format of the input instead of the one its name or first lines "
                              "suggest ({})",
                              fmt::join(format_names, ", ")))
      ->type_name("FORMAT")
      ->check(CLI::IsMember(format_names));
  fix->add_option("-o,--output", raw.output, "Output path for the fixed file")->type_name("OUTPUT");
  fix->add_flag("-i,--in-place", raw.in_place, "Modify file in-place atomically");
  fix->add_option("--chr-style", raw.fix_chr_style,
                  fmt::format("Convert chromosome contig style ({})", chr_style_examples()))
      ->type_name("CHR_STYLE")
      ->check(CLI::IsMember(chr_style_names));
  fix->add_flag("--sort", raw.sort, "Coordinate-sort records (for VCF and BED)");
  fix->add_flag("--clean-fasta", raw.clean_fasta,
                "Clean FASTA sequence lines (remove spaces, uppercase)");
  fix->add_flag("--no-delimiters", raw.no_delimiters, "Do not convert spaces to tabs");
  fix->add_flag("--no-newlines", raw.no_newlines, "Do not convert CRLF line endings");
  fix->add_flag("--diff", raw.diff,
                "Show the repair as a unified diff on standard output and write no file (exit "
                "status 1 when there is a change)");
  add_threads_option(fix, raw.fix_threads,
                     "Threads compressing gzip output (default: number of processors)");

  CLI::App* rules = app.add_subcommand("rules", "List all available linter rules and error codes");

  CLI::App* help =
      app.add_subcommand("help", "Print this message or the help of the given subcommand(s)");
  help->add_option("COMMAND", raw.help_topic, "Subcommand whose help to print")
      ->type_name("COMMAND");

  if (argc <= 1) return ParseExit{2, "", app.help()};
  // The first argument that is not an option names the subcommand (the top level has no options
  // that take a value).
  if (const std::string_view first = argv[1];
      !first.starts_with('-') &&
      std::find(kSubcommands.begin(), kSubcommands.end(), first) == kSubcommands.end()) {
    return unknown_subcommand(first);
  }

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(e, out, err);
    return ParseExit{code == 0 ? 0 : 2, out.str(), err.str()};
  }

  if (*check) {
    if (raw.files.empty() && raw.pairs.empty()) {
      return ParseExit{2, "", "FILES is required\nRun with --help for more information.\n"};
    }
    CheckCommand command;
    command.files = raw.files;
    command.options.max_errors = *parse_max_errors(raw.max_errors);
    if (auto failure = take_named(kFileFormats, "--format", raw.format, command.options.format)) {
      return *failure;
    }
    if (auto failure =
            take_named(kChrStyles, "--chr-style", raw.check_chr_style, command.options.chr_style)) {
      return *failure;
    }
    if (auto failure = take_named(kOutputFormats, "--output-format", raw.output_format,
                                  command.output_format)) {
      return *failure;
    }
    command.options.quiet = raw.quiet;
    for (const auto& [name, values] :
         {std::pair{"--select", &raw.select}, {"--ignore", &raw.ignore}}) {
      for (const std::string& item : list_items(*values)) {
        if (auto message = unknown_rule_message(item); !message.empty()) {
          return usage_error(fmt::format("{}: {}", name, message));
        }
      }
    }
    auto selection = RuleSelection::from_lists(list_items(raw.select), list_items(raw.ignore));
    command.options.rules = *selection;
    command.options.exclude = raw.exclude;
    if (!raw.check_threads.empty()) {
      command.options.threads = static_cast<unsigned>(*parse_u64(raw.check_threads));
    }
    command.strict = raw.strict;
    command.options.reference_path = raw.reference;
    command.options.genome_path = raw.genome;
    command.options.pairs = raw.pairs;
    command.options.pairs_by_name = !raw.no_pairs;
    return command;
  }
  if (*fix) {
    if (raw.file == kStandardInputArgument) {
      if (raw.in_place) {
        return usage_error("--in-place cannot be used when reading standard input ('-')");
      }
      if (fix->count("--output") == 0 && !raw.diff) {
        return usage_error(
            "reading standard input ('-') needs --output (-o); -o - writes to standard output");
      }
    }
    FixCommand command;
    command.file = raw.file;
    if (fix->count("--output") > 0) command.options.output = raw.output;
    command.options.fix_delimiters = !raw.no_delimiters;
    command.options.fix_line_endings = !raw.no_newlines;
    command.options.strip_incomplete_fastq = true;
    command.options.sort = raw.sort;
    command.options.clean_fasta = raw.clean_fasta;
    command.options.in_place = raw.in_place;
    command.options.diff = raw.diff;
    if (auto failure =
            take_named(kChrStyles, "--chr-style", raw.fix_chr_style, command.options.chr_style)) {
      return *failure;
    }
    if (auto failure =
            take_named(kFileFormats, "--format", raw.fix_format, command.options.format)) {
      return *failure;
    }
    if (!raw.fix_threads.empty()) {
      command.options.threads = static_cast<unsigned>(*parse_u64(raw.fix_threads));
    }
    return command;
  }
  if (*rules) return RulesCommand{};
  // help [COMMAND]
  // App::help() would describe the selected "help" subcommand itself; format the target directly.
  if (raw.help_topic.empty()) {
    return ParseExit{0, app.get_formatter()->make_help(&app, "seqvet", CLI::AppFormatMode::Normal),
                     ""};
  }
  for (CLI::App* sub : {check, fix, rules}) {
    if (sub->get_name() == raw.help_topic) {
      return ParseExit{0,
                       sub->get_formatter()->make_help(sub, "seqvet " + sub->get_name(),
                                                       CLI::AppFormatMode::Normal),
                       ""};
    }
  }
  return unknown_subcommand(raw.help_topic);
}

}  // namespace seqvet
