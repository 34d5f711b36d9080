#include "linters/gff.h"

#include <cstddef>
#include <cstdint>

#include "linters/delimiter_check.h"
#include "linters/line_loop.h"
#include "linters/lint_context.h"
#include "linters/naming_style_report.h"
#include "linters/tab_columns.h"
#include "utils/ascii_case.h"
#include "utils/byte_scan.h"
#include "utils/chr/naming_style.h"
#include "utils/parse_int.h"
#include "utils/white_space.h"

namespace seqvet {
namespace {

// seqid, source, type, start, end, score, strand, phase, attributes.
constexpr std::size_t kGffColumnCount = 9;

bool is_cds_type(std::string_view type) { return equals_ascii_ignoring_case(type, "cds"); }

// GTF gives a frame to start and stop codons as well as to CDS features.
bool is_gtf_codon_type(std::string_view type) {
  return equals_ascii_ignoring_case(type, "start_codon") ||
         equals_ascii_ignoring_case(type, "stop_codon");
}

bool is_valid_strand(std::string_view strand) {
  return strand.size() == 1 &&
         (strand[0] == '+' || strand[0] == '-' || strand[0] == '.' || strand[0] == '?');
}

bool is_valid_cds_phase(std::string_view phase) {
  return phase.size() == 1 && phase[0] >= '0' && phase[0] <= '2';
}

struct GffRules {
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in GFF/GTF file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // The eight TABs of a good record, and a ninth that means too many columns.
  static constexpr std::size_t kTabsWanted = kGffColumnCount;
  using Tabs = TabOffsets<kTabsWanted>;

  explicit GffRules(FileFormat format) : gtf(format == FileFormat::Gtf) {}

  bool gtf;
  NamingStyleState naming;

  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    // Comments and directives alike (##gff-version, ###, ##FASTA, #!...) change nothing: lines
    // after ##FASTA are still taken as feature records.
    if (line.empty() || line.front() == '#') return false;
    check_record(ctx, line, tabs);
    return true;
  }

  void on_end(LintContext&) {}

 private:
  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    // Only with a ninth TAB is the rest of the line counted, for the message.
    std::size_t tabs = tab_offsets.found;
    if (tabs == kGffColumnCount) tabs = count_tabs(line);
    if (tabs != kGffColumnCount - 1) {
      if (tabs < kGffColumnCount - 1 &&
          classify_delimiter(line, kGffColumnCount) == DelimiterFinding::SpacesInsteadOfTabs) {
        ctx.add({.rule = rule("GFF002"),
                 .severity = Severity::Error,
                 .col = first_space_column(line),
                 .content = line,
                 .help = "Run `seqvet fix <file>` to convert spaces to tabs"},
                kSpacesInsteadOfTabMessage);
      } else {
        ctx.add(
            {.rule = rule("GFF001"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Format: "
                     "seqid\\tsource\\ttype\\tstart\\tend\\tscore\\tstrand\\tphase\\tattributes"},
            "GFF/GTF record has {} fields (expected exactly 9)", tabs + 1);
      }
      return;
    }

    const std::string_view seqid = tab_column(line, tab_offsets, 0);
    const std::string_view type = tab_column(line, tab_offsets, 2);
    const std::string_view start_text = tab_column(line, tab_offsets, 3);
    const std::string_view end_text = tab_column(line, tab_offsets, 4);
    const std::string_view strand = tab_column(line, tab_offsets, 6);
    const std::string_view phase = tab_column(line, tab_offsets, 7);

    check_seqid_style(ctx, line, seqid);

    // Good records take no branch into the reporting code, which is out of line.
    std::int64_t start = 0;
    std::int64_t end = 0;
    const bool integers = read_i64(start_text, start) & read_i64(end_text, end);
    if (!integers || start < 1 || end < start) [[unlikely]] {
      // 1-based byte column at which the start column begins.
      report_coordinates(ctx, line, tab_offsets.offsets[2] + 2, start_text, end_text, integers,
                         start, end);
    }
    if (!is_valid_strand(strand)) [[unlikely]] {
      report_strand(ctx, line, strand);
    }
    const bool cds = is_cds_type(type);
    if (cds ? !is_valid_cds_phase(phase) : phase != ".") [[unlikely]] {
      if (cds || !gtf || !is_valid_cds_phase(phase) || !is_gtf_codon_type(type)) {
        report_phase(ctx, line, phase, cds);
      }
    }
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_coordinates(
      LintContext& ctx, std::string_view line, std::uint64_t start_col, std::string_view start_text,
      std::string_view end_text, bool integers, std::int64_t start, std::int64_t end) {
    if (!integers) {
      ctx.add({.rule = rule("GFF003"),
               .severity = Severity::Error,
               .col = start_col,
               .content = line,
               .help = "Coordinates in GFF columns 4 and 5 must be positive integers"},
              "Non-integer coordinates: start='{}', end='{}'", start_text, end_text);
    } else if (start < 1) {
      ctx.add({.rule = rule("GFF004"),
               .severity = Severity::Error,
               .col = start_col,
               .content = line,
               .help = "GFF/GTF coordinates are 1-based. Change start to >= 1"},
              "Invalid start coordinate '{}' (GFF/GTF is 1-based, start must be >= 1)", start);
    } else {
      ctx.add({.rule = rule("GFF005"),
               .severity = Severity::Error,
               .col = start_col,
               .content = line,
               .help = "Start coordinate must be less than or equal to end coordinate"},
              "Inverted interval: start ({}) > end ({})", start, end);
    }
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_strand(LintContext& ctx, std::string_view line,
                                                            std::string_view strand) {
    ctx.add(
        {.rule = rule("GFF006"),
         .severity = Severity::Warning,
         .content = line,
         .help =
             "Strand must be '+' (positive), '-' (negative), '.' (unstranded), or '?' (unknown)"},
        "Invalid strand '{}' in column 7 (expected '+', '-', '.', or '?')", strand);
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_phase(LintContext& ctx, std::string_view line,
                                                           std::string_view phase, bool cds) {
    if (cds) {
      ctx.add({.rule = rule("GFF007"),
               .severity = Severity::Error,
               .content = line,
               .help = "The GFF3 spec requires phase 0, 1, or 2 for all CDS features ('.' is not "
                       "accepted)"},
              "Invalid phase '{}' for CDS feature in column 8 (expected '0', '1', or '2')", phase);
    } else {
      ctx.add(
          {.rule = rule("GFF007"),
           .severity = Severity::Warning,
           .content = line,
           .help =
               "Phase is only meaningful for CDS features; use '.' for all other feature types"},
          "Non-CDS feature has phase '{}' in column 8 (expected '.')", phase);
    }
  }

  void check_seqid_style(LintContext& ctx, std::string_view line, std::string_view seqid) {
    static constexpr NamingStyleTexts kTexts{
        rule("GFF008"),
        "Inconsistent chromosome naming: seqid '{}' mixes with previously seen contig styles",
        "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to standardize",
        "Seqid '{}' does not match requested {} style",
        "Run `seqvet fix --chr-style {} <file>` to convert seqid names"};
    check_record_naming_style(ctx, naming, line, seqid, kTexts);
  }
};

}  // namespace

FileReport lint_gff(std::string_view path, LineSource& source, const CheckOptions& options,
                    FileFormat format) {
  GffRules rules(format);
  return run_line_loop(path, source, options, format, rules);
}

}  // namespace seqvet
