#include "linters/bed.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "linters/bed_header.h"
#include "linters/chunk_events.h"
#include "linters/chunked_line_loop.h"
#include "linters/delimiter_check.h"
#include "linters/naming_style_report.h"
#include "linters/reference_contigs.h"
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

constexpr ReferenceTexts kReferenceTexts{
    rule("BED011"),
    "Contig '{}' is not in the reference",
    "Contig '{}' is not in the reference, which names it '{}'",
    "Check the file against the reference it was made with; a file in the other naming style can "
    "be converted with `seqvet fix --chr-style`",
    rule("BED012"),
    "Interval ends at {}, beyond the length {} of contig '{}' in the reference",
    "Check the file against the reference it was made with: chromEnd is at most the contig's "
    "length"};

class BedRules {
 public:
  explicit BedRules(const ReferenceGenome* genome) : reference_(genome) {}

  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in BED file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // The first six TABs bound the six columns looked at; twelve tell the column count of every
  // BED layout in the one pass that finds the line's end.
  static constexpr std::size_t kTabsWanted = 12;
  using Tabs = TabOffsets<kTabsWanted>;

  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    // Blank, browser, track and comment lines carry no intervals and are skipped silently.
    if (line.empty() || is_bed_header_line(line)) return false;
    check_record(ctx, line, tabs);
    return true;
  }

  void on_end(LintContext&) {}

  // Linting in chunks: the checks of a record against the records before it (the naming style,
  // the order, the column count) are deferred while the chunk's copy does not know them.
  struct Event {
    enum class Kind : std::uint8_t { Naming, Order, Layout };
    Kind kind = Kind::Naming;
    std::string_view line{};
    std::string_view chrom{};
    std::int64_t start = 0;
    std::size_t columns = 0;
  };
  // With a reference, contigs it lacks are reported once per file: such files are linted line
  // by line.
  bool chunks_may_start() const { return !reference_.active(); }
  static bool lints_apart(std::string_view) { return true; }
  void begin_chunk(ChunkEvents<Event>* events) {
    deferred_ = events;
    order_known_ = false;
    layout_known_ = false;
    named_any_ = false;
  }
  void apply(LintContext& ctx, const Event& event) {
    switch (event.kind) {
      case Event::Kind::Naming:
        check_naming(ctx, event.line, event.chrom);
        break;
      case Event::Kind::Order:
        check_order(ctx, event.line, event.chrom, event.start);
        break;
      case Event::Kind::Layout:
        check_columns(ctx, event.line, event.columns);
        break;
    }
  }
  void absorb(const BedRules& chunk) {
    if (!chunk.order_known_) return;
    prev_chrom_ = chunk.prev_chrom_;
    prev_start_ = chunk.prev_start_;
  }

 private:
  std::size_t columns_ = 0;  // of the first record; 0 before it
  bool columns_reported_ = false;
  // A chunk's copy: where its deferred checks go, and what it knows of the state that crosses
  // records (the serial run knows it all).
  ChunkEvents<Event>* deferred_ = nullptr;
  bool order_known_ = true;
  bool layout_known_ = true;
  bool named_any_ = false;
  std::string last_named_;

  void check_columns(LintContext& ctx, std::string_view line, std::size_t columns) {
    if (columns_ == 0) {
      columns_ = columns;
    } else if (columns != columns_ && !columns_reported_) [[unlikely]] {
      columns_reported_ = true;
      ctx.add({.rule = rule("BED009"),
               .severity = Severity::Error,
               .col = 1,
               .content = line,
               .help = "Give every record the same columns, filling the optional ones with '.' "
                       "or 0 where a value is missing"},
              "Record has {} columns where the first record has {}", columns, columns_);
    }
  }

  // What bedtools needs beyond the checks above: one column count for the file, and
  // coordinates without a '+'.
  void check_layout(LintContext& ctx, std::string_view line, const Tabs& tab_offsets,
                    std::string_view chrom, std::string_view start_text,
                    std::string_view end_text) {
    std::size_t columns =
        1 + (tab_offsets.found < kTabsWanted
                 ? tab_offsets.found
                 : kTabsWanted +
                       count_byte(line.substr(tab_offsets.offsets[kTabsWanted - 1] + 1), '\t'));
    // Empty columns at the end of a line (trailing TABs) are no columns to BED readers.
    for (std::size_t i = line.size(); i > 0 && line[i - 1] == '\t' && columns > 1; --i) --columns;
    if (deferred_ == nullptr) {
      check_columns(ctx, line, columns);
    } else if (!layout_known_ || columns != columns_) {
      // Only the file's first record tells the column count; records like the chunk's first
      // are judged with it.
      if (!layout_known_) columns_ = columns;
      layout_known_ = true;
      deferred_->defer(ctx, {.kind = Event::Kind::Layout, .line = line, .columns = columns});
    }
    if (start_text.starts_with('+') || end_text.starts_with('+')) [[unlikely]] {
      ctx.add({.rule = rule("BED010"),
               .severity = Severity::Error,
               .col = chrom.size() + 2,
               .content = line,
               .help = "Write the coordinates as plain digits"},
              "Coordinate written with a '+' sign: start='{}', end='{}'", start_text, end_text);
    }
  }

  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    // With fewer than two TABs the whole line was scanned.
    const std::size_t tabs = tab_offsets.found;
    if (tabs < kMandatoryTabs) {
      const std::size_t pieces = count_white_space_pieces(line);
      if (pieces >= kMandatoryColumns) {
        ctx.add({.rule = rule("BED001"),
                 .severity = Severity::Error,
                 .col = first_space_column(line),
                 .content = line,
                 .help = "Run `seqvet fix <file>` to convert spaces to tabs"},
                kSpacesInsteadOfTabMessage);
      } else {
        ctx.add({.rule = rule("BED002"),
                 .severity = Severity::Error,
                 .col = 1,
                 .content = line,
                 .help = "BED format requires at least 3 fields: chrom, chromStart, chromEnd"},
                "BED record has fewer than 3 required fields (chrom, start, end): "
                "found {}",
                pieces);
      }
      return;
    }

    // Columns after the sixth are never looked at.
    const std::string_view chrom = tab_column(line, tab_offsets, 0);
    check_naming(ctx, line, chrom);
    const std::string_view start_text = tab_column(line, tab_offsets, 1);
    const std::string_view end_text = tab_column(line, tab_offsets, 2);
    const bool valid = check_coordinates(ctx, line, chrom, start_text, end_text);
    if (reference_.active()) [[unlikely]] {
      check_against_reference(ctx, line, chrom, start_text, end_text, valid);
    }
    if (tabs + 1 >= kStrandColumn) {
      check_strand(ctx, line, tab_column(line, tab_offsets, kStrandColumn - 1));
    }
    check_layout(ctx, line, tab_offsets, chrom, start_text, end_text);
  }

  void check_naming(LintContext& ctx, std::string_view line, std::string_view chrom) {
    static constexpr NamingStyleTexts kTexts{
        rule("BED006"),
        "Inconsistent chromosome naming: contig '{}' mixes with previously seen contig styles",
        "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to unify contigs",
        "Contig '{}' does not match requested {} style",
        "Run `seqvet fix --chr-style {} <file>` to convert contig names"};
    if (deferred_ == nullptr) {
      check_record_naming_style(ctx, naming_style_, line, chrom, kTexts);
    } else if (!named_any_ || !same_bytes(chrom, last_named_)) {
      // A contig like the record before's can find nothing.
      named_any_ = true;
      last_named_.assign(chrom);
      deferred_->defer(ctx, {.kind = Event::Kind::Naming, .line = line, .chrom = chrom});
    }
  }

  // The chrom in the reference and the interval within its contig.
  void check_against_reference(LintContext& ctx, std::string_view line, std::string_view chrom,
                               std::string_view start_text, std::string_view end_text, bool valid) {
    const FastaIndexEntry* contig = reference_.check_contig(ctx, line, chrom, kReferenceTexts);
    std::int64_t end = 0;
    if (contig == nullptr || !valid || !read_i64(end_text, end)) return;
    ReferenceContigs::check_end(ctx, line, chrom.size() + start_text.size() + 3, *contig,
                                static_cast<std::uint64_t>(end), kReferenceTexts);
  }

  // The common case, valid and sorted coordinates, stays inline; every finding is reported out of
  // line. Returns whether the coordinates are valid.
  bool check_coordinates(LintContext& ctx, std::string_view line, std::string_view chrom,
                         std::string_view start_text, std::string_view end_text) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    const bool integers = read_i64(start_text, start) & read_i64(end_text, end);
    if (!integers || start < 0 || start > end) [[unlikely]] {
      report_coordinates(ctx, line, chrom, start_text, end_text, integers, start, end);
      return false;
    }
    if (!order_known_) [[unlikely]] {
      order_known_ = true;
      deferred_->defer(ctx,
                       {.kind = Event::Kind::Order, .line = line, .chrom = chrom, .start = start});
      prev_chrom_.assign(chrom);
      prev_start_ = start;
      return true;
    }
    check_order(ctx, line, chrom, start);
    return true;
  }

  // Only the last record with valid coordinates is compared, and only on the same contig.
  void check_order(LintContext& ctx, std::string_view line, std::string_view chrom,
                   std::int64_t start) {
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
      ctx.add({.rule = rule("BED003"),
               .severity = Severity::Error,
               .col = start_column(chrom),
               .content = line,
               .help = "Coordinates in BED columns 2 and 3 must be non-negative integers"},
              "Non-integer coordinates: start='{}', end='{}'", start_text, end_text);
    } else if (start < 0) {
      ctx.add({.rule = rule("BED004"),
               .severity = Severity::Error,
               .col = start_column(chrom),
               .content = line,
               .help = "chromStart must be non-negative (>= 0)"},
              "Negative chromStart coordinate '{}' (BED is 0-based, start must be "
              ">= 0)",
              start);
    } else {
      ctx.add(
          {.rule = rule("BED005"),
           .severity = Severity::Error,
           .col = start_column(chrom),
           .content = line,
           .help =
               "chromStart must be <= chromEnd in BED (0-based half-open [start, end); start == "
               "end is a valid zero-length insertion)"},
          "Inverted interval: chromStart ({}) > chromEnd ({})", start, end);
    }
  }

  [[gnu::cold]] [[gnu::noinline]] void report_unsorted(LintContext& ctx, std::string_view line,
                                                       std::string_view chrom, std::int64_t start) {
    ctx.add({.rule = rule("BED008"),
             .severity = Severity::Warning,
             .col = start_column(chrom),
             .content = line,
             .help = "Run `seqvet fix --sort <file>` to coordinate-sort the BED file"},
            "Unsorted BED records: chromStart {} is smaller than previous start "
            "{} on contig '{}'",
            start, prev_start_, chrom);
  }

  void check_strand(LintContext& ctx, std::string_view line, std::string_view strand) {
    if (is_valid_strand(strand)) [[likely]]
      return;
    report_strand(ctx, line, strand);
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_strand(LintContext& ctx, std::string_view line,
                                                            std::string_view strand) {
    ctx.add({.rule = rule("BED007"),
             .severity = Severity::Warning,
             .content = line,
             .help = "Strand must be '+' (positive), '-' (negative), or '.' (unstranded)"},
            "Invalid strand '{}' in column 6 (expected '+', '-', or '.')", strand);
  }

  NamingStyleState naming_style_;
  std::string prev_chrom_;
  std::int64_t prev_start_ = 0;
  ReferenceContigs reference_;
};

}  // namespace

FileReport lint_bed(std::string_view path, LineSource& source, const CheckOptions& options) {
  BedRules rules(options.genome);
  return run_line_loop(path, source, options, FileFormat::Bed, rules);
}

}  // namespace seqvet
