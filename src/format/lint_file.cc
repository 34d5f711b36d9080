#include "format/lint_file.h"

#include <fmt/format.h>

#include "diagnostics/report_builder.h"
#include "format/detect_format.h"
#include "linters/lint_as.h"
#include "linters/read_failure.h"
#include "utils/path_text.h"

namespace seqvet {

FileReport unknown_format_report(const std::string& path, const CheckOptions& options) {
  ReportBuilder findings(path, std::nullopt, !options.quiet, options.rules);
  findings.add(
      {.rule = rule("GLB004"),
       .severity = Severity::Warning,
       .help = "Specify format explicitly with `--format <vcf|fastq|fasta|bed|gff3|gtf|sam>`"},
      1, "Unknown or unsupported file format for '{}'", path_text(path));
  return std::move(findings.report());
}

namespace {

// A file named or declared BAM, CRAM or BCF whose content is not that container cannot be read
// as one: GLB002 on its first line.
std::optional<FileReport> container_mismatch_report(const std::string& path, FileFormat format,
                                                    const LineSource& source,
                                                    const CheckOptions& options) {
  const std::optional<BinaryFormat> expected = binary_container_of(format);
  if (!expected || source.binary_format() == expected) return std::nullopt;
  ReportBuilder findings(path, format, !options.quiet, options.rules);
  add_read_failure(findings, 1,
                   IoError{fmt::format("not a {} file", binary_format_name(*expected))});
  return std::move(findings.report());
}

}  // namespace

std::expected<FileReport, IoError> lint_file(const std::string& path, const CheckOptions& options,
                                             InputOptions input, ReadPairSide* pair) {
  return lint_input(path, open_input(path, input), options, pair);
}

std::expected<FileReport, IoError> lint_input(const std::string& path,
                                              std::expected<LineSource, IoError> source,
                                              const CheckOptions& options, ReadPairSide* pair) {
  std::optional<FileFormat> format = options.format;
  // The content of a binary container decides over the name: its lines are SAM or VCF text.
  if (!format && source && source->binary_format()) {
    format = format_from_binary(*source->binary_format());
  }
  if (!format) format = format_from_path(path);
  // A file that cannot be opened is a read failure whatever its format: it may hold anything.
  if (!source) return std::unexpected(source.error());
  if (!format) format = format_from_content(*source);
  if (!format) return unknown_format_report(path, options);
  if (auto mismatch = container_mismatch_report(path, *format, *source, options)) return *mismatch;

  FileReport report = lint_as(*format, path, *source, options, pair);
  report.format = *format;
  return report;
}

}  // namespace seqvet
