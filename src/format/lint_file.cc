#include "format/lint_file.h"

#include <fmt/format.h>

#include "format/detect_format.h"
#include "linters/bed.h"
#include "linters/fasta.h"
#include "linters/fastq.h"
#include "linters/gff.h"
#include "linters/read_failure.h"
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

namespace {

// A file named or declared BAM, CRAM or BCF whose content is not that container cannot be read
// as one: GLB002 on its first line.
std::optional<FileReport> container_mismatch_report(const std::string& path, FileFormat format,
                                                    const LineSource& source) {
  const std::optional<BinaryFormat> expected = binary_container_of(format);
  if (!expected || source.binary_format() == expected) return std::nullopt;
  FileReport report;
  report.path = path;
  report.format = format;
  report.add(read_failure_diagnostic(
      path, 1, IoError{fmt::format("not a {} file", binary_format_name(*expected))}));
  return report;
}

}  // namespace

std::expected<FileReport, IoError> lint_file(const std::string& path, const CheckOptions& options,
                                             InputOptions input) {
  return lint_input(path, open_input(path, input), options);
}

std::expected<FileReport, IoError> lint_input(const std::string& path,
                                              std::expected<LineSource, IoError> source,
                                              const CheckOptions& options) {
  std::optional<FileFormat> format = options.format;
  // The content of a binary container decides over the name: its lines are SAM or VCF text.
  if (!format && source && source->binary_format()) {
    format = format_from_binary(*source->binary_format());
  }
  if (!format) format = format_from_path(path);
  // A file that cannot be opened tells no format by its content: GLB004, not a read failure.
  if (!format && source) format = format_from_content(*source);
  if (!format) return unknown_format_report(path);
  if (!source) return std::unexpected(source.error());
  if (auto mismatch = container_mismatch_report(path, *format, *source)) return *mismatch;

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
    case FileFormat::Bam:
    case FileFormat::Cram:
      report = lint_sam(path, *source, options);
      break;
    case FileFormat::Bcf:
      report = lint_vcf(path, *source, options);
      break;
  }
  report.format = *format;
  return report;
}

}  // namespace seqvet
