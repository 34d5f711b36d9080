// One linter through lint_file with a forced format (the format is fixed at build time by
// SEQVET_FUZZ_FORMAT, its name as typed after --format). Bytes in, FileReport out, invariants
// asserted on the report; the same bytes linted in chunks on several threads must give the same
// report.

#include <cstdint>
#include <string>

#include "diagnostics/file_format.h"
#include "diagnostics/rule_catalogue.h"
#include "format/lint_file.h"
#include "fuzz_support.h"
#include "output/json_report.h"
#include "utils/utf8.h"

#ifndef SEQVET_FUZZ_FORMAT
#error "SEQVET_FUZZ_FORMAT must name the format under test"
#endif

namespace {

constexpr const seqvet::FileFormatInfo* kFormat =
    seqvet::row_named(seqvet::kFileFormats, SEQVET_FUZZ_FORMAT);
static_assert(kFormat != nullptr && !kFormat->binary, "SEQVET_FUZZ_FORMAT names no text format");

bool known_code(std::string_view code) {
  for (const auto& rule : seqvet::RULE_CATALOGUE) {
    if (rule.code == code) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using seqvet::Severity;
  const std::uint8_t selector = seqvet::fuzz::take_byte(data, size);
  const std::string content(reinterpret_cast<const char*>(data), size);
  seqvet::fuzz::MemFile file(content);

  seqvet::CheckOptions options;
  options.format = kFormat->value;
  options.max_errors = (selector & 0x80) != 0 ? (selector & 7) : 50;
  if ((selector & 0x30) == 0x10) options.chr_style = seqvet::ChrStyle::Ucsc;
  if ((selector & 0x30) == 0x20) options.chr_style = seqvet::ChrStyle::Ensembl;

  auto report = seqvet::lint_file(file.path(), options);
  FUZZ_REQUIRE(report.has_value());
  FUZZ_REQUIRE(report->path == file.path());
  FUZZ_REQUIRE(report->format == options.format);

  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  for (const auto& d : report->diagnostics) {
    (d.severity == Severity::Error ? errors : warnings) += 1;
    FUZZ_REQUIRE(known_code(d.code()));
    FUZZ_REQUIRE(d.file_path == file.path());
    FUZZ_REQUIRE(d.line_number >= 1);
    FUZZ_REQUIRE(d.line_number <= report->lines_scanned + 1);
    // Texts end up unescaped in the JSON report, so they must be valid UTF-8.
    FUZZ_REQUIRE(seqvet::is_valid_utf8(d.message.text()));
    FUZZ_REQUIRE(!d.line_content || seqvet::is_valid_utf8(*d.line_content));
    FUZZ_REQUIRE(!d.help || seqvet::is_valid_utf8(*d.help));
  }
  FUZZ_REQUIRE(report->errors == errors);
  FUZZ_REQUIRE(report->warnings == warnings);
  FUZZ_REQUIRE(report->errors + report->warnings == report->diagnostics.size());

  // Lines scanned never exceed the lines present.
  std::uint64_t lines = 0;
  for (char c : content) lines += c == '\n';
  if (!content.empty() && content.back() != '\n') ++lines;
  const bool gzip_magic = content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0x1f &&
                          static_cast<unsigned char>(content[1]) == 0x8b;
  if (!gzip_magic) FUZZ_REQUIRE(report->lines_scanned <= lines);

  // In chunks of 1 to 64 bytes (the second byte's low bits) on two or three threads.
  seqvet::CheckOptions chunked = options;
  const std::uint8_t cut = seqvet::fuzz::take_byte(data, size);
  chunked.lint_threads = 2 + (cut >> 7);
  chunked.lint_chunk_size = 1 + (cut & 63);
  auto in_chunks = seqvet::lint_file(file.path(), chunked);
  FUZZ_REQUIRE(in_chunks.has_value());
  const auto json = [](const seqvet::FileReport& one) {
    seqvet::CheckSummary summary;
    summary.file_reports.push_back(one);
    return seqvet::render_json_report(summary);
  };
  FUZZ_REQUIRE(json(*in_chunks) == json(*report));
  return 0;
}
