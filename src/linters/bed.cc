#include "linters/bed.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linters/delimiter_check.h"
#include "linters/line_loop.h"
#include "linters/naming_style_report.h"
#include "linters/tab_columns.h"
#include "utils/byte_scan.h"
#include "utils/chr/naming_style.h"
#include "utils/parse_int.h"
#include "utils/white_space.h"

namespace seqvet {
namespace {

// chrom, chromStart and chromEnd are mandatory; the sixth column is the strand.
constexpr std::size_t kMandatoryColumns = 3;
constexpr std::size_t kMandatoryTabs = kMandatoryColumns - 1;
constexpr std::size_t kStrandColumn = 6;

bool is_valid_strand(std::string_view strand) {
  return strand == "+" || strand == "-" || strand == ".";
}

class BedRules {
 public:
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in BED file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // The first six TABs bound the six columns looked at.
  static constexpr std::size_t kTabsWanted = kStrandColumn;
  using Tabs = TabOffsets<kTabsWanted>;

  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    // Blank, browser, track and comment lines carry no intervals and are skipped silently.
    if (line.empty()) return false;
    const char first = line.front();
    if (first == '#' || (first == 'b' && line.starts_with("browser ")) ||
        (first == 't' && line.starts_with("track "))) {
      return false;
    }
    check_record(ctx, line, tabs);
    return true;
  }

  void on_end(LintContext&) {}

 private:
  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    // With fewer than two TABs the whole line was scanned.
    const std::size_t tabs = tab_offsets.found;
    if (tabs < kMandatoryTabs) {
      const std::size_t pieces = count_white_space_pieces(line);
      if (pieces >= kMandatoryColumns) {
        ctx.add("BED001", Severity::Error, true, std::string(kSpacesInsteadOfTabMessage),
                "Run `seqvet fix <file>` to convert spaces to tabs", first_space_column(line),
                line);
      } else {
        ctx.add("BED002", Severity::Error, false,
                fmt::format("BED record has fewer than 3 required fields (chrom, start, end): "
                            "found {}",
                            pieces),
                "BED format requires at least 3 fields: chrom, chromStart, chromEnd", 1, line);
      }
      return;
    }

    // Columns after the sixth are never looked at.
    const std::string_view chrom = tab_column(line, tab_offsets, 0);
    check_naming(ctx, line, chrom);
    check_coordinates(ctx, line, chrom, tab_column(line, tab_offsets, 1),
                      tab_column(line, tab_offsets, 2));
    if (tabs + 1 >= kStrandColumn) {
      check_strand(ctx, line, tab_column(line, tab_offsets, kStrandColumn - 1));
    }
  }

  void check_naming(LintContext& ctx, std::string_view line, std::string_view chrom) {
    static constexpr NamingStyleTexts kTexts{
        "BED006",
        true,
        "Inconsistent chromosome naming: contig '{}' mixes with previously seen contig styles",
        "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to unify contigs",
        "Contig '{}' does not match requested {} style",
        "Run `seqvet fix --chr-style {} <file>` to convert contig names"};
    check_record_naming_style(ctx, naming_style_, line, chrom, kTexts);
  }

  // The common case, valid and sorted coordinates, stays inline; every finding is reported out of
  // line.
  void check_coordinates(LintContext& ctx, std::string_view line, std::string_view chrom,
                         std::string_view start_text, std::string_view end_text) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    const bool integers = read_i64(start_text, start) & read_i64(end_text, end);
    if (!integers || start < 0 || start > end) [[unlikely]] {
      report_coordinates(ctx, line, chrom, start_text, end_text, integers, start, end);
      return;
    }
    // Only the last record with valid coordinates is compared, and only on the same contig.
    const bool same_chrom = same_bytes(chrom, prev_chrom_);
    if (same_chrom && start < prev_start_) [[unlikely]] {
      report_unsorted(ctx, line, chrom, start);
    }
    if (!same_chrom) prev_chrom_.assign(chrom);
    prev_start_ = start;
  }

  // 1-based byte column at which the start column begins.
  static std::uint64_t start_column(std::string_view chrom) { return chrom.size() + 2; }

  [[gnu::cold]] [[gnu::noinline]] static void report_coordinates(
      LintContext& ctx, std::string_view line, std::string_view chrom, std::string_view start_text,
      std::string_view end_text, bool integers, std::int64_t start, std::int64_t end) {
    if (!integers) {
      ctx.add("BED003", Severity::Error, false,
              fmt::format("Non-integer coordinates: start='{}', end='{}'", start_text, end_text),
              "Coordinates in BED columns 2 and 3 must be non-negative integers",
              start_column(chrom), line);
    } else if (start < 0) {
      ctx.add("BED004", Severity::Error, false,
              fmt::format("Negative chromStart coordinate '{}' (BED is 0-based, start must be "
                          ">= 0)",
                          start),
              "chromStart must be non-negative (>= 0)", start_column(chrom), line);
    } else {
      ctx.add("BED005", Severity::Error, false,
              fmt::format("Inverted interval: chromStart ({}) > chromEnd ({})", start, end),
              "chromStart must be <= chromEnd in BED (0-based half-open [start, end); start == "
              "end is a valid zero-length insertion)",
              start_column(chrom), line);
    }
  }

  [[gnu::cold]] [[gnu::noinline]] void report_unsorted(LintContext& ctx, std::string_view line,
                                                       std::string_view chrom, std::int64_t start) {
    ctx.add("BED008", Severity::Warning, true,
            fmt::format("Unsorted BED records: chromStart {} is smaller than previous start "
                        "{} on contig '{}'",
                        start, prev_start_, chrom),
            "Run `seqvet fix --sort <file>` to coordinate-sort the BED file", start_column(chrom),
            line);
  }

  void check_strand(LintContext& ctx, std::string_view line, std::string_view strand) {
    if (is_valid_strand(strand)) [[likely]]
      return;
    report_strand(ctx, line, strand);
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_strand(LintContext& ctx, std::string_view line,
                                                            std::string_view strand) {
    ctx.add("BED007", Severity::Warning, false,
            fmt::format("Invalid strand '{}' in column 6 (expected '+', '-', or '.')", strand),
            "Strand must be '+' (positive), '-' (negative), or '.' (unstranded)", std::nullopt,
            line);
  }

  NamingStyleState naming_style_;
  std::string prev_chrom_;
  std::int64_t prev_start_ = 0;
};

}  // namespace

FileReport lint_bed(std::string_view path, LineSource& source, const CheckOptions& options) {
  BedRules rules;
  return run_line_loop(path, source, options, FileFormat::Bed, rules);
}

}  // namespace seqvet
