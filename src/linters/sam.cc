#include "linters/sam.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "linters/delimiter_check.h"
#include "linters/line_loop.h"
#include "linters/lint_context.h"
#include "linters/naming_style_report.h"
#include "linters/sam_reference_names.h"
#include "linters/tab_columns.h"
#include "utils/byte_scan.h"
#include "utils/chr/naming_style.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

// QNAME, FLAG, RNAME, POS, MAPQ, CIGAR, RNEXT, PNEXT, TLEN, SEQ, QUAL.
constexpr std::size_t kMandatoryFieldCount = 11;

constexpr std::uint64_t kMaxFlag = 65535;
constexpr std::uint64_t kFirstReservedFlag = 4096;  // bits above 0x800
constexpr std::uint64_t kMaxMapq = 255;

bool is_cigar_op(char c) { return std::string_view("MIDNSHP=X").find(c) != std::string_view::npos; }

// "*", or one or more <digits><op> pairs; lengths are not bounded.
bool is_valid_cigar(std::string_view cigar) {
  if (cigar == "*") return true;
  if (cigar.empty()) return false;
  std::size_t i = 0;
  while (i < cigar.size()) {
    const std::size_t digits_start = i;
    while (i < cigar.size() && cigar[i] >= '0' && cigar[i] <= '9') ++i;
    if (i == digits_start || i == cigar.size() || !is_cigar_op(cigar[i])) return false;
    ++i;
  }
  return true;
}

// Calls `visit` with each TAB-separated field of `rest`.
template <class Visit>
void for_each_tab_field(std::string_view rest, Visit visit) {
  for (;;) {
    const std::size_t tab = rest.find('\t');
    visit(rest.substr(0, tab));
    if (tab == std::string_view::npos) return;
    rest.remove_prefix(tab + 1);
  }
}

struct SamRules {
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in SAM file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // The first eleven TABs bound the mandatory fields.
  static constexpr std::size_t kTabsWanted = kMandatoryFieldCount;
  using Tabs = TabOffsets<kTabsWanted>;

  bool coordinate_sorted = false;
  SamReferenceNames sq_order;
  NamingStyleState naming;
  std::optional<std::size_t> last_ref_position;
  std::uint64_t last_pos = 0;
  bool unmapped_seen = false;

  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    if (line.empty()) return false;
    if (line.front() == '@') {
      read_header_line(line);
      return false;
    }
    check_record(ctx, line, tabs);
    return true;
  }

  void on_end(LintContext&) {}

 private:
  // Header lines count wherever they appear; each affects only the records after it.
  void read_header_line(std::string_view line) {
    if (line.size() < 4 || line[3] != '\t') return;
    const std::string_view tag = line.substr(0, 3);
    const std::string_view rest = line.substr(4);
    if (tag == "@HD") {
      for_each_tab_field(rest, [this](std::string_view field) {
        if (field == "SO:coordinate") coordinate_sorted = true;
      });
    } else if (tag == "@SQ") {
      for_each_tab_field(rest, [this](std::string_view field) {
        if (field.starts_with("SN:")) sq_order.declare(field.substr(3));
      });
    }
  }

  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    // Fewer than ten TABs means too few fields (and then the whole line was scanned, so the
    // count is complete).
    const std::size_t tabs = tab_offsets.found;
    if (tabs + 1 < kMandatoryFieldCount) {
      ctx.add(
          {.rule = rule("SAM001"),
           .severity = Severity::Error,
           .col = 1,
           .content = line,
           .help = "Fields: QNAME, FLAG, RNAME, POS, MAPQ, CIGAR, RNEXT, PNEXT, TLEN, SEQ, QUAL"},
          "SAM alignment record has {} fields (expected at least 11 mandatory "
          "tab-separated fields)",
          tabs + 1);
      return;
    }
    // The eleventh field ends at the next TAB or at the end of the line, so optional fields
    // after QUAL are left out.
    const std::string_view flag_text = tab_column(line, tab_offsets, 1);
    const std::string_view rname = tab_column(line, tab_offsets, 2);
    const std::string_view pos_text = tab_column(line, tab_offsets, 3);
    const std::string_view mapq = tab_column(line, tab_offsets, 4);
    const std::string_view cigar = tab_column(line, tab_offsets, 5);
    const std::string_view seq = tab_column(line, tab_offsets, 9);
    const std::string_view qual = tab_column(line, tab_offsets, 10);

    const auto flag = parse_digits_at_most(flag_text, kMaxFlag);
    if (!flag) {
      ctx.add(
          {.rule = rule("SAM002"),
           .severity = Severity::Error,
           .content = line,
           .help = "FLAG is a bitwise combination of the flags defined in the SAMv1 specification"},
          "Invalid FLAG '{}': must be an integer between 0 and 65535", flag_text);
    } else if (*flag >= kFirstReservedFlag) {
      ctx.add({.rule = rule("SAM002"),
               .severity = Severity::Warning,
               .content = line,
               .help = "Only the twelve flags defined in the SAMv1 specification may be set"},
              "FLAG '{}' uses reserved bits (bits above 0x800 should not be set)", flag_text);
    }

    const bool mapped_name = rname != "*";
    // The latch test first spares the special-name test once a finding was made.
    if (mapped_name && !naming.style_warned && !naming.repeats_last_clean_name(rname) &&
        !is_special_contig(rname)) {
      check_rname_style(ctx, line, rname);
    }

    // One lookup serves both the declaration and the order test.
    std::optional<std::size_t> ref_position;
    if (mapped_name && !sq_order.empty()) {
      ref_position = sq_order.position_of(rname);
      if (!ref_position) {
        ctx.add({.rule = rule("SAM010"),
                 .severity = Severity::Warning,
                 .content = line,
                 .help = "If @SQ header lines are present, RNAME must match an SN tag"},
                "RNAME '{}' is not declared in any @SQ header line", rname);
      }
    }

    std::uint64_t pos;
    if (!read_u64(pos_text, pos)) {
      ctx.add({.rule = rule("SAM003"),
               .severity = Severity::Error,
               .content = line,
               .help = "POS must be a non-negative integer (0 for unmapped)"},
              "Invalid non-integer POS coordinate '{}'", pos_text);
    } else if (coordinate_sorted && !sq_order.empty()) {
      check_order(ctx, line, rname, ref_position, pos);
    }

    if (!parse_digits_at_most(mapq, kMaxMapq)) {
      ctx.add({.rule = rule("SAM006"),
               .severity = Severity::Error,
               .content = line,
               .help = "MAPQ is a mapping quality in [0, 255]; 255 means not available"},
              "Invalid MAPQ '{}': must be an integer between 0 and 255", mapq);
    }

    if (!is_valid_cigar(cigar)) {
      ctx.add({.rule = rule("SAM007"),
               .severity = Severity::Error,
               .content = line,
               .help = "CIGAR must be '*' or a sequence of <length><op> pairs with ops MIDNSHP=X"},
              "Invalid CIGAR string '{}'", cigar);
    }

    check_seq_qual(ctx, line, seq, qual);
  }

  void check_rname_style(LintContext& ctx, std::string_view line, std::string_view rname) {
    static constexpr NamingStyleTexts kTexts{
        rule("SAM005"),
        "Inconsistent chromosome naming: RNAME '{}' mixes with previously seen contig styles",
        "Unify reference contig names in SAM/BAM alignments",
        "RNAME '{}' does not match requested {} style",
        "Use {} style contigs in alignment references",
        true};
    check_record_naming_style(ctx, naming, line, rname, kTexts);
  }

  // Records sort by the @SQ position of RNAME, then by POS, with every "*" record last. Each
  // record is compared with the previous ordered record only.
  void check_order(LintContext& ctx, std::string_view line, std::string_view rname,
                   std::optional<std::size_t> ref_position, std::uint64_t pos) {
    if (rname == "*") {
      unmapped_seen = true;
      return;
    }
    if (!ref_position) return;
    const std::size_t p = *ref_position;
    const bool out_of_order =
        unmapped_seen || (last_ref_position &&
                          (p < *last_ref_position || (p == *last_ref_position && pos < last_pos)));
    if (out_of_order) {
      ctx.add({.rule = rule("SAM009"),
               .severity = Severity::Warning,
               .content = line,
               .help = "Records must be ordered by RNAME (in @SQ header order), then by POS, with "
                       "'*' RNAME "
                       "records last"},
              "Record ordering violates @HD SO:coordinate (RNAME '{}' at POS {})", rname, pos);
    }
    last_ref_position = p;
    last_pos = pos;
  }

  void check_seq_qual(LintContext& ctx, std::string_view line, std::string_view seq,
                      std::string_view qual) {
    if (qual == "*") return;
    if (seq == "*") {
      ctx.add({.rule = rule("SAM008"),
               .severity = Severity::Error,
               .content = line,
               .help = "Use '*' for QUAL when the sequence is not stored"},
              "QUAL is provided while SEQ is '*' (if QUAL is not '*', SEQ must not be '*')");
      return;
    }
    const std::size_t printable = prefix_length_in_range(qual, '!', '~');
    if (printable < qual.size()) {
      ctx.add({.rule = rule("SAM008"),
               .severity = Severity::Error,
               .content = line,
               .help = "QUAL is Phred quality scores offset by ASCII 33"},
              "QUAL contains byte {} outside the printable ASCII range [33, 126]",
              static_cast<unsigned>(static_cast<unsigned char>(qual[printable])));
    }
    if (seq.size() != qual.size()) {
      ctx.add({.rule = rule("SAM004"),
               .severity = Severity::Error,
               .content = line,
               .help = "When QUAL is provided, its length must equal SEQ length"},
              "SEQ length ({}) does not match QUAL length ({})", seq.size(), qual.size());
    }
  }
};

}  // namespace

FileReport lint_sam(std::string_view path, LineSource& source, const CheckOptions& options) {
  SamRules rules;
  return run_line_loop(path, source, options, FileFormat::Sam, rules);
}

}  // namespace seqvet
