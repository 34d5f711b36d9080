#include "fixer/run_fix.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>

#include "fixer/fix_fasta.h"
#include "fixer/fix_fastq.h"
#include "fixer/fix_tabular.h"
#include "fixer/fix_writer.h"
#include "fixer/output_path.h"
#include "fixer/temp_file.h"
#include "format/detect_format.h"
#include "input/line_source.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

std::unexpected<FixError> fail(std::string text) {
  return std::unexpected(FixError{std::move(text)});
}
std::unexpected<FixError> fail(const IoError& error) { return fail(error.text); }

std::expected<void, IoError> transform(FileFormat format, LineSource& source, FixWriter& writer,
                                       const FixOptions& options, FixStats& stats) {
  switch (format) {
    case FileFormat::Vcf:
    case FileFormat::Bed:
    case FileFormat::Gff3:
    case FileFormat::Gtf:
      return fix_tabular(source, writer, options, stats, format == FileFormat::Vcf,
                         format == FileFormat::Bed);
    case FileFormat::Fastq:
      return fix_fastq(source, writer, options.fix_line_endings, options.strip_incomplete_fastq,
                       stats);
    case FileFormat::Fasta:
      return fix_fasta(source, writer, options.fix_line_endings, options.clean_fasta, stats);
    case FileFormat::Sam:
      break;  // refused before any file is opened
  }
  return {};
}

// Gives the temporary file the input's permission bits, when they can be read.
std::expected<void, IoError> copy_permissions(const std::string& from, const std::string& to) {
  struct stat status {};
  if (::stat(from.c_str(), &status) != 0) return {};
  if (::chmod(to.c_str(), status.st_mode & 07777) != 0) return std::unexpected(os_error(errno));
  return {};
}

}  // namespace

std::expected<FixStats, FixError> run_fix(const std::string& path, const FixOptions& options) {
  // The input is opened once and read as one stream: a pipe cannot be read twice. When only the
  // content can tell the format it is opened now; otherwise after the refusals below, which open
  // nothing (a FIFO would wait for a writer).
  std::optional<LineSource> source;
  std::optional<FileFormat> format = format_from_path(path);
  if (!format) {
    if (auto opened = open_input(path)) {
      format = format_from_content(*opened);
      source.emplace(std::move(*opened));
    }
  }
  if (!format) {
    return fail(
        fmt::format("refusing to fix '{}': unknown or unsupported file format", path_text(path)));
  }
  if (options.in_place && options.output) {
    return fail("--in-place cannot be combined with an explicit output path");
  }
  std::string output_path;
  if (!options.in_place) {
    output_path = options.output ? *options.output : default_output_path(path);
    if (refers_to_same_file(output_path, path)) {
      return fail("output path refers to the input file; use --in-place to modify it atomically");
    }
  }
  if (*format == FileFormat::Sam) {
    return fail("fixing SAM files is not supported (re-alignment metadata would be lost)");
  }

  // Owned from here until the rename: leaving this function early removes it.
  std::optional<TempFile> temp;
  if (options.in_place) {
    auto created = create_temp_file(directory_of(path));
    if (!created) return fail(created.error());
    temp.emplace(std::move(*created));
  }

  if (!source) {
    auto opened = open_input(path);
    if (!opened) return fail(opened.error());
    source.emplace(std::move(*opened));
  }
  const auto compression =
      is_gzip_path(path, *source) ? FixWriter::Compression::Gzip : FixWriter::Compression::Plain;
  auto writer = FixWriter::create(temp ? temp->path() : output_path, compression);
  if (!writer) return fail(writer.error());

  FixStats stats;
  stats.input_path = path;
  stats.output_path = options.in_place ? path : output_path;
  if (auto done = transform(*format, *source, *writer, options, stats); !done) {
    return fail(done.error());
  }
  if (auto finished = writer->finish(); !finished) return fail(finished.error());

  if (temp) {
    if (auto copied = copy_permissions(path, temp->path()); !copied) return fail(copied.error());
    if (auto renamed = temp->rename_onto(path); !renamed) return fail(renamed.error());
  }
  return stats;
}

}  // namespace seqvet
