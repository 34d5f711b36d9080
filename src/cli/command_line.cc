#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "utils/parse_int.h"

namespace seqvet {
namespace {

constexpr const char* kAbout = "Fast linter and auto-fixer for bioinformatics files";
constexpr const char* kLongAbout =
    "SeqVet inspects FASTA, FASTQ, VCF, BED, GFF, GTF, and SAM files for formatting errors, "
    "syntax violations, and coordinate inconsistencies, with automatic fixing capabilities.";

const std::vector<std::string> kFormatNames = {"vcf", "fastq", "fasta", "bed",  "gff3",
                                               "gtf", "sam",   "bam",   "cram", "bcf"};
const std::vector<std::string> kChrStyleNames = {"ucsc", "ensembl"};
const std::vector<std::string> kOutputFormatNames = {"text", "compact", "json"};

FileFormat format_from_name(const std::string& name) {
  for (FileFormat format : kAllFileFormats) {
    if (format_cli_name(format) == name) return format;
  }
  return FileFormat::Vcf;  // unreachable: the parser accepts only the listed names
}

ChrStyle chr_style_from_name(const std::string& name) {
  return name == "ucsc" ? ChrStyle::Ucsc : ChrStyle::Ensembl;
}

OutputFormat output_format_from_name(const std::string& name) {
  if (name == "compact") return OutputFormat::Compact;
  if (name == "json") return OutputFormat::Json;
  return OutputFormat::Text;
}

// Everything the parser fills, as it is typed.
struct RawArguments {
  std::vector<std::string> files;
  std::string format;
  std::string check_chr_style;
  std::string max_errors = "50";
  std::string output_format = "text";
  bool quiet = false;

  std::string file;
  std::string output;
  bool in_place = false;
  std::string fix_chr_style;
  bool sort = false;
  bool clean_fasta = false;
  bool no_delimiters = false;
  bool no_newlines = false;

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

  RawArguments raw;

  CLI::App* check =
      app.add_subcommand("check", "Lint and validate one or more biological files or directories");
  check->add_option("FILES", raw.files, "Files or directories to check")
      ->required()
      ->type_name("FILES");
  check
      ->add_option(
          "-f,--format", raw.format,
          "Format to assume for all input files (vcf, fastq, fasta, bed, gff3, gtf, sam, bam, "
          "cram, bcf)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember(kFormatNames));
  check
      ->add_option("--chr-style", raw.check_chr_style,
                   "Expected chromosome naming style (ucsc: chr1, ensembl: 1)")
      ->type_name("CHR_STYLE")
      ->check(CLI::IsMember(kChrStyleNames));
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
  check->add_option("--output-format", raw.output_format, "Output format (text, compact, json)")
      ->type_name("OUTPUT_FORMAT")
      ->default_str("text")
      ->check(CLI::IsMember(kOutputFormatNames));
  check->add_flag("-q,--quiet", raw.quiet,
                  "Quiet mode (only return exit code: 0 = clean, 1 = errors)");

  CLI::App* fix = app.add_subcommand("fix", "Automatically fix formatting errors in a file");
  fix->add_option("FILE", raw.file, "File to fix")->required()->type_name("FILE");
  fix->add_option("-o,--output", raw.output, "Output path for the fixed file")->type_name("OUTPUT");
  fix->add_flag("-i,--in-place", raw.in_place, "Modify file in-place atomically");
  fix->add_option("--chr-style", raw.fix_chr_style,
                  "Convert chromosome contig style (ucsc: chr1, ensembl: 1)")
      ->type_name("CHR_STYLE")
      ->check(CLI::IsMember(kChrStyleNames));
  fix->add_flag("--sort", raw.sort, "Coordinate-sort records (for VCF and BED)");
  fix->add_flag("--clean-fasta", raw.clean_fasta,
                "Clean FASTA sequence lines (remove spaces, uppercase)");
  fix->add_flag("--no-delimiters", raw.no_delimiters, "Do not convert spaces to tabs");
  fix->add_flag("--no-newlines", raw.no_newlines, "Do not convert CRLF line endings");

  CLI::App* rules = app.add_subcommand("rules", "List all available linter rules and error codes");

  CLI::App* help =
      app.add_subcommand("help", "Print this message or the help of the given subcommand(s)");
  help->add_option("COMMAND", raw.help_topic, "Subcommand whose help to print")
      ->type_name("COMMAND");

  if (argc <= 1) return ParseExit{2, "", app.help()};

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(e, out, err);
    return ParseExit{code == 0 ? 0 : 2, out.str(), err.str()};
  }

  if (*check) {
    CheckCommand command;
    command.files = raw.files;
    command.options.max_errors = *parse_max_errors(raw.max_errors);
    if (!raw.format.empty()) command.options.format = format_from_name(raw.format);
    if (!raw.check_chr_style.empty()) {
      command.options.chr_style = chr_style_from_name(raw.check_chr_style);
    }
    command.options.quiet = raw.quiet;
    command.output_format = output_format_from_name(raw.output_format);
    return command;
  }
  if (*fix) {
    FixCommand command;
    command.file = raw.file;
    if (fix->count("--output") > 0) command.options.output = raw.output;
    command.options.fix_delimiters = !raw.no_delimiters;
    command.options.fix_line_endings = !raw.no_newlines;
    command.options.strip_incomplete_fastq = true;
    command.options.sort = raw.sort;
    command.options.clean_fasta = raw.clean_fasta;
    command.options.in_place = raw.in_place;
    if (!raw.fix_chr_style.empty())
      command.options.chr_style = chr_style_from_name(raw.fix_chr_style);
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
  return ParseExit{2, "",
                   "error: unrecognized subcommand '" + raw.help_topic + "'\n" +
                       "Run with --help for more information.\n"};
}

}  // namespace seqvet
