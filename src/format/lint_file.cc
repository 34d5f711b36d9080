#include "format/lint_file.h"

#include <fmt/format.h>

#include "format/detect_format.h"
#include "linters/bed.h"
#include "linters/fasta.h"
#include "linters/fastq.h"
#include "linters/gff.h"
#include "linters/sam.h"
#include "linters/vcf.h"
#include "utils/path_text.h"

namespace seqvet {

FileReport unknown_format_report(const std::string& path) {
  FileReport report;
  report.path = path;
  Diagnostic d;
  d.code = "GLB004";
  d.severity = Severity::Warning;
  d.message = fmt::format("Unknown or unsupported file format for '{}'", path_text(path));
  d.file_path = path;
  d.line_number = 1;
  d.help = "Specify format explicitly with `--format <vcf|fastq|fasta|bed|gff3|gtf|sam>`";
  d.auto_fixable = false;
  report.add(std::move(d));
  return report;
}

std::expected<FileReport, IoError> lint_file(const std::string& path, const CheckOptions& options,
                                             InputOptions input) {
  return lint_input(path, open_input(path, input), options);
}

std::expected<FileReport, IoError> lint_input(const std::string& path,
                                              std::expected<LineSource, IoError> source,
                                              const CheckOptions& options) {
  std::optional<FileFormat> format = options.format;
  if (!format) format = format_from_path(path);
  // A file that cannot be opened tells no format by its content: GLB004, not a read failure.
  if (!format && source) format = format_from_content(*source);
  if (!format) {
    if (options.rules.allows("GLB004")) return unknown_format_report(path);
    FileReport report;
    report.path = path;
    return report;
  }
  if (!source) return std::unexpected(source.error());

  FileReport report;
  switch (*format) {
    case FileFormat::Vcf:
      report = lint_vcf(path, *source, options);
      break;
    case FileFormat::Fastq:
      report = lint_fastq(path, *source, options);
      break;
    case FileFormat::Fasta:
      report = lint_fasta(path, *source, options);
      break;
    case FileFormat::Bed:
      report = lint_bed(path, *source, options);
      break;
    case FileFormat::Gff3:
    case FileFormat::Gtf:
      report = lint_gff(path, *source, options, *format);
      break;
    case FileFormat::Sam:
      report = lint_sam(path, *source, options);
      break;
  }
  report.format = *format;
  return report;
}

}  // namespace seqvet
