#include "fixer/run_fix.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <thread>

#include "fixer/fix_fasta.h"
#include "fixer/fix_fastq.h"
#include "fixer/fix_input.h"
#include "fixer/fix_tabular.h"
#include "fixer/fix_writer.h"
#include "fixer/in_place.h"
#include "fixer/link_target.h"
#include "fixer/output_file.h"
#include "fixer/output_path.h"
#include "fixer/temp_file.h"
#include "fixer/unified_diff.h"
#include "format/detect_format.h"
#include "input/input_file.h"
#include "input/lines/line_source.h"
#include "utils/path_text.h"
#include "utils/thread_budget.h"

namespace seqvet {
namespace {

std::unexpected<FixError> fail(std::string text) {
  return std::unexpected(FixError{std::move(text)});
}
std::unexpected<FixError> fail(const IoError& error) { return fail(error.text); }

// The formats fix rewrites, as --format takes them.
constexpr std::string_view kFixableFormatNames = "vcf, fastq, fasta, bed, gff3 or gtf";

std::expected<void, IoError> transform(FileFormat format, LineSource& source, FixWriter& writer,
                                       const FixOptions& options, FixStats& stats) {
  switch (format) {
    case FileFormat::Vcf:
    case FileFormat::Bed:
    case FileFormat::Gff3:
    case FileFormat::Gtf:
      return fix_tabular(source, writer, options, stats, format == FileFormat::Vcf,
                         format == FileFormat::Bed, format == FileFormat::Gff3);
    case FileFormat::Fastq:
      return fix_fastq(source, writer, options.fix_line_endings, options.strip_incomplete_fastq,
                       stats);
    case FileFormat::Fasta:
      return fix_fasta(source, writer, options.fix_line_endings, options.clean_fasta, stats);
    case FileFormat::Sam:
    case FileFormat::Bam:
    case FileFormat::Cram:
    case FileFormat::Bcf:
      break;  // refused before anything is written
  }
  return {};
}

// The refusal of a binary container, which fix does not rewrite; nothing for text.
std::optional<std::unexpected<FixError>> refuse_binary(std::optional<BinaryFormat> binary) {
  if (!binary) return std::nullopt;
  return fail(fmt::format(
      "fixing {} files is not supported (binary alignment and variant files are not rewritten)",
      binary_format_name(*binary)));
}

// Compression keeps every processor busy unless told otherwise, and never starts more threads
// than the processors run at once.
unsigned compression_threads(const FixOptions& options) {
  return threads_for_one_file(thread_budget(options.threads));
}

// What an input that --in-place cannot replace is, in words; nothing for a regular file.
std::optional<std::string_view> not_regular_kind(mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  if (S_ISFIFO(mode)) return "a pipe or FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a directory";
  return "not a regular file";
}

std::unexpected<FixError> refuse_not_regular(const std::string& path, std::string_view kind) {
  return fail(fmt::format("--in-place can only replace a regular file, and '{}' is {}",
                          path_text(path), kind));
}

// Whether the output would overwrite the input. Standard input and standard output are compared
// by the files they are open on; only a regular file can be overwritten that way.
bool output_overwrites_input(const std::string& path, const OpenedFixInput* input,
                             bool to_standard_output, const std::string& output_path) {
  const bool from_standard_input = path == kStandardInputArgument;
  if (from_standard_input && input == nullptr) return false;  // unreadable: its failure follows
  if (to_standard_output) {
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) != 0) return false;
    if (from_standard_input) {
      return S_ISREG(out.st_mode) && out.st_dev == input->input.status.st_dev &&
             out.st_ino == input->input.status.st_ino;
    }
    return is_regular_file_at(out, path);
  }
  if (from_standard_input) return is_regular_file_at(input->input.status, output_path);
  return refers_to_same_file(output_path, path);
}

std::expected<FixStats, FixError> fix_file(const std::string& path, const FixOptions& options) {
  if (options.diff && (options.in_place || options.output)) {
    return fail("--diff writes no file and cannot be combined with --in-place or --output");
  }
  // An in-place fix replaces a regular file, the one a symbolic link leads to (the link stays);
  // anything else is refused before it is opened, let alone read.
  std::string data_path = path;
  if (options.in_place) {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      if (auto kind = not_regular_kind(status.st_mode)) return refuse_not_regular(path, *kind);
      auto target = link_target(path);
      if (!target) return fail(target.error());
      data_path = std::move(*target);
    }
  }

  // The input is opened once and read as one stream: a pipe cannot be read twice. When only the
  // content can tell the format it is opened now; otherwise after the refusals below, which open
  // nothing (a FIFO would wait for a writer).
  std::optional<OpenedFixInput> input;
  std::optional<FileFormat> format = options.format ? options.format : format_from_path(path);
  // Standard input is open already, and what it is open on decides the refusals below.
  if (!format || path == kStandardInputArgument) {
    if (auto opened = open_fix_input(data_path)) {
      if (!format) format = format_from_content(opened->source);
      input.emplace(std::move(*opened));
    }
  }
  if (!format) {
    return fail(fmt::format(
        "refusing to fix '{}': unknown or unsupported file format; name the format with --format "
        "(-f): {}",
        path_text(path), kFixableFormatNames));
  }
  if (options.in_place && options.output) {
    return fail("--in-place cannot be combined with an explicit output path");
  }
  std::string output_path;
  bool to_standard_output = false;
  if (!options.in_place && !options.diff) {
    output_path = options.output ? *options.output : default_output_path(path);
    to_standard_output = options.output && names_standard_output(output_path);
    if (output_overwrites_input(path, input ? &*input : nullptr, to_standard_output, output_path)) {
      // Standard input cannot be replaced in place: suggesting --in-place would only mislead.
      return fail(path == kStandardInputArgument
                      ? "output path refers to the file standard input reads"
                      : "output path refers to the input file; use --in-place to modify it "
                        "atomically");
    }
  }
  if (*format == FileFormat::Sam) {
    return fail("fixing SAM files is not supported (re-alignment metadata would be lost)");
  }
  if (auto refused = refuse_binary(binary_container_of(*format))) return *refused;

  if (!input) {
    auto opened = open_fix_input(data_path);
    if (!opened) return fail(opened.error());
    input.emplace(std::move(*opened));
  }
  // Whatever its name says, a BAM, CRAM or BCF file is not rewritten as text.
  if (auto refused = refuse_binary(input->source.binary_format())) return *refused;
  // What was opened may not be what was looked at before.
  if (options.in_place) {
    if (auto kind = not_regular_kind(input->input.status.st_mode)) {
      return refuse_not_regular(path, *kind);
    }
  }

  // Each owned from here until its rename: leaving this function early removes it.
  std::optional<TempFile> temp;
  std::optional<OutputFile> output_file;
  std::optional<FixWriter> writer;
  if (options.diff) {
    writer.emplace(FixWriter::in_memory());
  } else {
    UniqueFd fd;
    if (options.in_place) {
      auto created = create_temp_file(directory_of(data_path));
      if (!created) return fail(created.error());
      temp.emplace(std::move(*created));
      fd.reset(::fcntl(temp->fd(), F_DUPFD_CLOEXEC, 0));
      if (!fd) return fail(os_error(errno));
    } else if (to_standard_output) {
      fd.reset(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
      if (!fd) {
        return fail(fmt::format("cannot write to standard output: {}", os_error(errno).text));
      }
    } else {
      auto opened = OutputFile::open(output_path);
      if (!opened) return fail(opened.error());
      output_file.emplace(std::move(*opened));
      auto descriptor = output_file->descriptor();
      if (!descriptor) return fail(descriptor.error());
      fd = std::move(*descriptor);
    }
    auto opened =
        FixWriter::over(std::move(fd), input->input.compression, compression_threads(options));
    if (!opened) return fail(opened.error());
    writer.emplace(std::move(*opened));
  }

  FixStats stats;
  stats.input_path = path;
  stats.output_path = options.in_place ? data_path : output_path;
  if (options.in_place && data_path != path) stats.link_path = path;
  stats.to_standard_output = to_standard_output;
  stats.in_place = options.in_place;
  if (auto done = transform(*format, input->source, *writer, options, stats); !done) {
    return fail(done.error());
  }
  if (auto finished = writer->finish(); !finished) return fail(finished.error());
  stats.unchanged = writer->unchanged();

  if (options.diff) {
    if (!stats.unchanged) {
      const std::string label = path_text(path);
      stats.diff = unified_diff(writer->input_copy(), writer->output_copy(), label, label);
    }
    return stats;
  }
  // Nothing to replace: the input, its times and its indexes stay as they are.
  if (temp && !stats.unchanged) {
    if (auto replaced = replace_input(data_path, input->input, *format, *temp, stats); !replaced) {
      return fail(replaced.error());
    }
  }
  if (output_file) {
    if (auto committed = output_file->commit(); !committed) return fail(committed.error());
  }
  return stats;
}

}  // namespace

std::expected<FixStats, FixError> run_fix(const std::string& path, const FixOptions& options) {
  // Whatever ends the fix unexpectedly ends it like any other failure, temporary files removed.
  try {
    return fix_file(path, options);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  } catch (const std::exception& error) {
    return fail(error.what());
  }
}

}  // namespace seqvet
