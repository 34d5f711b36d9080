/*
 * Lints SAM text line by line. Header lines feed the @SQ declarations that later records are
 * looked up in; a record is split at its TABs, checked field by field, then against the header,
 * the records before it and, when one is active, a reference genome. The state behind these checks
 * lives in SamRules, so lines count in file order. A copy prepared by begin_chunk can lint a run
 * of records on its own: it defers what depends on earlier records as events, and accepts, apply
 * and absorb bring its results back into the main state.
 */
#include "linters/sam.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "linters/chunk_events.h"
#include "linters/chunked_line_loop.h"
#include "linters/delimiter_check.h"
#include "linters/lint_context.h"
#include "linters/naming_style_report.h"
#include "linters/reference_contigs.h"
#include "linters/reference_name.h"
#include "linters/sam_cigar.h"
#include "linters/sam_fields.h"
#include "linters/sam_header.h"
#include "linters/sam_optional_fields.h"
#include "linters/tab_columns.h"
#include "utils/byte_scan.h"
#include "utils/chr/naming_style.h"
#include "utils/parse_int.h"
#include "utils/utf8.h"

namespace seqvet {
namespace {

// QNAME, FLAG, RNAME, POS, MAPQ, CIGAR, RNEXT, PNEXT, TLEN, SEQ, QUAL.
constexpr std::size_t kMandatoryFieldCount = 11;

constexpr std::uint64_t kMaxFlag = 65535;
// The twelve defined flags add up to 4095, so a value of 4096 or more has at least one higher bit
// set.
constexpr std::uint64_t kFirstReservedFlag = 4096;  // bits above 0x800
constexpr std::uint64_t kMaxMapq = 255;

constexpr std::uint64_t kUnmappedFlag = 0x4;
constexpr std::uint64_t kMaxPosition = 2147483647;

constexpr std::string_view kReferenceNameHelp =
    "Reference names are printable characters other than \\ , \" ' ( ) [ ] { } < >, and do not "
    "begin with * or =";

constexpr ReferenceTexts kReferenceTexts{
    rule("SAM029"),
    "Contig '{}' is not in the reference",
    "Contig '{}' is not in the reference, which names it '{}'",
    "Check the file against the reference it was aligned to: RNAME and RNEXT name its contigs",
    rule("SAM030"),
    "Alignment ends at {}, beyond the length {} of contig '{}' in the reference",
    "Check the file against the reference it was aligned to: an alignment ends within its "
    "contig"};

// Rules and running state for one file. A chunk's copy starts from the same fields, and
// begin_chunk resets those it may not rely on.
struct SamRules {
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in SAM file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // The first eleven TABs bound the mandatory fields.
  // SEQ and QUAL make long columns: their TABs are found by the wide scanner.
  using LineScanner = LongColumnTabOffsets<kMandatoryFieldCount>;
  using Tabs = TabOffsets<kMandatoryFieldCount>;

  explicit SamRules(const ReferenceGenome* genome) : reference(genome) {}

  SamHeader header;
  ReferenceContigs reference;
  // Set by the first record and not cleared again. Header lines are read with it, and chunks may
  // not start before it is set.
  bool records_seen = false;
  // Holds SAM028 to one finding per file, even when several chunks each defer one.
  bool no_sq_reported = false;
  NamingStyleState naming;
  // Rank among the @SQ lines of the last ordered record's RNAME, empty until there is one;
  // last_pos means something only while this is set.
  std::optional<std::size_t> last_ref_position;
  std::uint64_t last_pos = 0;
  // Once a '*' record was seen, a later record with a declared RNAME is out of order whatever its
  // position.
  bool unmapped_seen = false;

  // Returns true for a record only, even one with findings; blank and header lines give false.
  // `tabs` must hold the offsets found in this same `line`.
  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    if (line.empty()) {
      // samtools stops at a blank line, in the header or among the records.
      ctx.add({.rule = rule("SAM026"),
               .severity = Severity::Error,
               .help = "Remove blank lines: SAM readers stop at them"},
              "Blank line in SAM file");
      return false;
    }
    // The first byte is enough to tell the two kinds of line apart, since a valid QNAME holds no
    // '@'.
    if (line.front() == '@') {
      // Header lines count wherever they appear; each affects only the records after it.
      header.read_line(ctx, line, records_seen);
      return false;
    }
    records_seen = true;
    check_record(ctx, line, tabs);
    return true;
  }

  void on_end(LintContext&) {}

  // Linting in chunks, once the records began: the checks of a record against the records
  // before it (the naming style, the order, the missing @SQ lines) are deferred while the
  // chunk's copy does not know them. A header line among the records changes what the records
  // after it are checked against: from there the file is linted line by line, as with a
  // reference.
  struct Event {
    enum class Kind : std::uint8_t { Naming, Order, NoSq };
    Kind kind = Kind::Naming;
    // The views do not own their text, so the bytes of the line must stay in place until the event
    // is applied.
    std::string_view line{};
    std::string_view rname{};
    std::optional<std::size_t> ref_position{};
    std::uint64_t pos = 0;
  };
  // Before the first record the header is still being read, and a copy would lack its later @SQ
  // lines. With an active reference the file stays with the serial run.
  bool chunks_may_start() const { return records_seen && !reference.active(); }
  // A blank line touches no state and may be part of a chunk; a line with '@' may not. The test
  // for an empty line comes first because front() needs a byte.
  static bool lints_apart(std::string_view line) { return line.empty() || line.front() != '@'; }
  // Makes this copy forget what earlier records said about order, so that its first ordered record
  // is deferred instead of compared. The header and the naming state stay as they were copied.
  // last_named_ needs no reset, as it is not read while named_any_ is false.
  void begin_chunk(ChunkEvents<Event>* events) {
    deferred_ = events;
    order_known_ = false;
    unmapped_seen = false;
    last_ref_position.reset();
    last_pos = 0;
    named_any_ = false;
    no_sq_deferred_ = false;
  }
  // Runs a deferred check on the state that knows the earlier records. The events of a chunk must
  // be applied before absorb: otherwise its first ordered record would be compared with the
  // chunk's own last one.
  void apply(LintContext& ctx, const Event& event) {
    switch (event.kind) {
      case Event::Kind::Naming:
        // Tested again here because the chunk could not know whether an earlier record had already
        // used up the warning or shown the same name to be clean.
        if (!naming.style_warned && !naming.repeats_last_clean_name(event.rname)) {
          check_rname_style(ctx, event.line, event.rname);
        }
        break;
      case Event::Kind::Order:
        check_order(ctx, event.line, event.rname, event.ref_position, event.pos);
        break;
      case Event::Kind::NoSq:
        report_no_sq(ctx, event.line, event.rname);
        break;
    }
  }
  // After a '*' record every ordered record is out of order: a chunk linted without knowing of
  // one before it is linted again line by line (the file is unsorted then).
  bool accepts(const SamRules& chunk) const { return !unmapped_seen || !chunk.last_ref_position; }
  // Takes over where the chunk ended. A chunk without an ordered record leaves the last position
  // alone, so the next chunk is still compared with the record before both. Naming and SAM028 need
  // nothing here, as apply has already updated them.
  void absorb(const SamRules& chunk) {
    unmapped_seen = unmapped_seen || chunk.unmapped_seen;
    if (chunk.last_ref_position) {
      last_ref_position = chunk.last_ref_position;
      last_pos = chunk.last_pos;
    }
  }

 private:
  // A chunk's copy: where its deferred checks go, and what it knows of the state that crosses
  // records (the serial run knows it all).
  ChunkEvents<Event>* deferred_ = nullptr;
  // True in the serial run, where the predecessor is known. In a chunk it turns true at the first
  // record that settles the question: an ordered one, which is deferred, or a '*' one.
  bool order_known_ = true;
  // Tells whether last_named_ was set in this chunk; it is a copied string because it outlasts the
  // record it came from.
  bool named_any_ = false;
  std::string last_named_;
  // One event per chunk is enough, since applying the first one silences the rest.
  bool no_sq_deferred_ = false;

  void report_no_sq(LintContext& ctx, std::string_view line, std::string_view rname) {
    // Needed for the events: each chunk may bring one, and only the first to be applied may
    // report.
    if (no_sq_reported) return;
    // Reported once: every record of such a file names a reference no header declares.
    no_sq_reported = true;
    ctx.add({.rule = rule("SAM028"),
             .severity = Severity::Error,
             .content = line,
             .help = "Keep the header (samtools view -h) or add @SQ lines: without them the "
                     "records cannot be converted to BAM"},
            "RNAME '{}' names a reference but the file has no @SQ header lines", rname);
  }

  // Findings come out in the order of the checks below. Apart from too few fields, a bad field
  // does not end the record: later checks that need its value are skipped one by one.
  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    // Fewer than ten TABs means too few fields (and then the whole line was scanned, so the
    // count is complete).
    const std::size_t tabs = tab_offsets.found;
    // Ten TABs make eleven fields. With nine, 9 + 1 = 10 is reported and the record is left,
    // because the columns read below would not all exist.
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

    // Stays empty for a bad FLAG, and the checks further down then do not treat the read as
    // mapped. For example 65536 is an error, 4096 a warning, and 4095 passes.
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

    const bool mapped_name = !is_byte(rname, '*');
    // The latch test first spares the special-name test once a finding was made.
    if (deferred_ != nullptr) {
      // A name like the last one checked can find nothing.
      if (mapped_name && (!named_any_ || !same_bytes(rname, last_named_)) &&
          !is_special_contig(rname)) {
        // Remembers the name so that a run of records on one contig costs one event: chr1, chr1,
        // chr2 defers two. Special contigs are not remembered, so one between two chr1 records
        // does not cause a second event.
        named_any_ = true;
        last_named_.assign(rname);
        deferred_->defer(ctx, {.kind = Event::Kind::Naming, .line = line, .rname = rname});
      }
    } else if (mapped_name && !naming.style_warned && !naming.repeats_last_clean_name(rname) &&
               !is_special_contig(rname)) {
      check_rname_style(ctx, line, rname);
    }

    // One lookup serves both the declaration and the order test.
    SamReferenceNames& sq_order = header.references();
    // Empty for '*', for an undeclared name and when the header has no @SQ lines. The order, name
    // and length checks below all rely on it.
    std::optional<std::size_t> ref_position;
    // Without any @SQ line this would fire on every mapped name; SAM028 covers that case with a
    // single finding.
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

    // Later uses of pos are guarded by pos_valid, so a POS that did not parse is not taken for a
    // position.
    std::uint64_t pos = 0;
    const bool pos_valid = read_u64(pos_text, pos);
    if (!pos_valid) {
      ctx.add({.rule = rule("SAM003"),
               .severity = Severity::Error,
               .content = line,
               .help = "POS must be a non-negative integer (0 for unmapped)"},
              "Invalid non-integer POS coordinate '{}'", pos_text);
    } else if (header.coordinate_sorted() && !sq_order.empty()) {
      // Reached only with a readable POS, so a record with a bad one is neither compared nor
      // becomes the predecessor of the next.
      check_order(ctx, line, rname, ref_position, pos);
    }

    // Only the range matters here; the parsed value is dropped.
    if (!parse_digits_at_most(mapq, kMaxMapq)) {
      ctx.add({.rule = rule("SAM006"),
               .severity = Severity::Error,
               .content = line,
               .help = "MAPQ is a mapping quality in [0, 255]; 255 means not available"},
              "Invalid MAPQ '{}': must be an integer between 0 and 255", mapq);
    }

    // Kept for two later checks: the query length against SEQ and the reference length against the
    // end of the contig.
    const CigarSummary cigar_summary = summarize_cigar(cigar);
    if (!cigar_summary.well_formed) {
      ctx.add({.rule = rule("SAM007"),
               .severity = Severity::Error,
               .content = line,
               .help = "CIGAR must be '*' or a sequence of <length><op> pairs with ops MIDNSHP=X"},
              "Invalid CIGAR string '{}'", cigar);
    }

    check_seq_qual(ctx, line, seq, qual);

    // Checks that the first ones above did not make, in the order of the fields.
    check_names(ctx, line, tab_column(line, tab_offsets, 0), rname, ref_position,
                tab_column(line, tab_offsets, 6));
    check_mate_fields(ctx, line, tab_column(line, tab_offsets, 7),
                      tab_column(line, tab_offsets, 8));
    check_cigar_against_seq(ctx, line, cigar, cigar_summary, seq);
    if (!is_byte(seq, '*')) {
      // An empty SEQ gives bad == 0 == size, which the first comparison lets through, hence the
      // separate test for it.
      if (const std::size_t bad = first_invalid_seq_byte(seq); bad < seq.size() || seq.empty())
          [[unlikely]] {
        report_seq(ctx, line, seq, bad);
      }
    }
    // An eleventh TAB is there only if something may follow QUAL; offsets[10] is that TAB, and the
    // optional fields start one byte after it.
    if (tab_offsets.found == kMandatoryFieldCount) {
      if (auto fault = check_optional_fields(line.substr(tab_offsets.offsets[10] + 1))) {
        report_optional_field(ctx, line, *fault);
      }
    }
    // POS is read as 64 bits, so 2147483648 parses and gets this finding rather than SAM003.
    if (pos_valid && pos > kMaxPosition) [[unlikely]] {
      ctx.add({.rule = rule("SAM027"),
               .severity = Severity::Error,
               .content = line,
               .help = "POS is at most 2147483647, the largest position BAM can store"},
              "POS {} is larger than 2147483647", pos);
    }
    // The no_sq_reported test here spares the call, and in a chunk the event, once the finding was
    // made before the copy was taken.
    if (mapped_name && sq_order.empty() && !no_sq_reported) [[unlikely]] {
      if (deferred_ == nullptr) {
        report_no_sq(ctx, line, rname);
      } else if (!no_sq_deferred_) {
        no_sq_deferred_ = true;
        deferred_->defer(ctx, {.kind = Event::Kind::NoSq, .line = line, .rname = rname});
      }
    }
    if (reference.active()) [[unlikely]] {
      // An unreadable FLAG counts as not mapped. The span is then 0, as with a malformed CIGAR,
      // and only POS itself is held against the contig.
      const bool mapped = flag && (*flag & kUnmappedFlag) == 0;
      check_against_reference(
          ctx, line, rname, tab_column(line, tab_offsets, 6), pos_valid ? pos : 0,
          mapped && cigar_summary.well_formed ? cigar_summary.reference_length : 0);
    }
    // An unmapped read may carry a POS too, but this rule is for mapped ones. With LN 1000, POS
    // 1000 passes and 1001 is reported.
    if (pos_valid && flag && (*flag & kUnmappedFlag) == 0 && ref_position) {
      const auto length = sq_order.length_at(*ref_position);
      // A declared name may come without a length, and then there is nothing to compare.
      if (length && pos > *length) [[unlikely]] {
        ctx.add({.rule = rule("SAM025"),
                 .severity = Severity::Warning,
                 .content = line,
                 .help = "A mapped read starts within its reference: POS <= the @SQ LN"},
                "POS {} is beyond the length {} of reference '{}'", pos, *length, rname);
      }
    }
  }

  // RNAME and RNEXT in the reference, and the alignment (from POS over `span` reference bases)
  // within its contig unless the contig is circular.
  void check_against_reference(LintContext& ctx, std::string_view line, std::string_view rname,
                               std::string_view rnext, std::uint64_t pos, std::uint64_t span) {
    // '*' and '=' name no contig of their own, and an RNEXT equal to RNAME is left to the RNAME
    // check below, so one name is not looked up twice.
    if (!is_byte(rnext, '*') && !is_byte(rnext, '=') && rnext != rname) {
      (void)reference.check_contig(ctx, line, rnext, kReferenceTexts);
    }
    if (is_byte(rname, '*')) return;
    const FastaIndexEntry* contig = reference.check_contig(ctx, line, rname, kReferenceTexts);
    // Without a contig entry there is no length, POS 0 means no position, and on a circular contig
    // an alignment may run past the end.
    if (contig == nullptr || pos == 0 || header.is_circular(rname)) return;
    // The end is inclusive: POS 100 over 50 reference bases ends at 149. A span of 0 counts as one
    // base, so the end is POS itself and not the base before it.
    ReferenceContigs::check_end(ctx, line, 1, *contig, pos + std::max<std::uint64_t>(span, 1) - 1,
                                kReferenceTexts);
  }

  // QNAME, RNAME (when it is not declared: declared names were checked on their @SQ line) and
  // RNEXT.
  void check_names(LintContext& ctx, std::string_view line, std::string_view qname,
                   std::string_view rname, std::optional<std::size_t> ref_position,
                   std::string_view rnext) {
    if (!is_valid_qname(qname)) [[unlikely]] {
      ctx.add({.rule = rule("SAM018"),
               .severity = Severity::Error,
               .col = 1,
               .content = line,
               .help = "QNAME is 1 to 254 printable characters other than '@' ('*' when unknown)"},
              "Invalid QNAME '{}'", qname);
    }
    // With @SQ lines present, an undeclared name that is also malformed gets this finding on top
    // of SAM010.
    if (!is_byte(rname, '*') && !ref_position && !is_valid_reference_name(rname)) [[unlikely]] {
      report_reference_name(ctx, line, rname, "RNAME");
    }
    // Must come before the name check, which rejects a leading '*' or '='.
    if (is_byte(rnext, '*') || is_byte(rnext, '=')) return;
    SamReferenceNames& sq_order = header.references();
    // A declared RNEXT needs no further check, for the same reason as a declared RNAME.
    if (!sq_order.empty() && sq_order.position_of(rnext)) return;
    // RNEXT gets one finding at most: a malformed name is not also reported as undeclared.
    if (!is_valid_reference_name(rnext)) {
      report_reference_name(ctx, line, rnext, "RNEXT");
    } else if (!sq_order.empty()) {
      ctx.add(
          {.rule = rule("SAM015"),
           .severity = Severity::Warning,
           .content = line,
           .help = "If @SQ header lines are present, RNEXT must be '=', '*' or match an SN tag"},
          "RNEXT '{}' is not declared in any @SQ header line", rnext);
    }
  }

  static void report_reference_name(LintContext& ctx, std::string_view line, std::string_view name,
                                    std::string_view field) {
    ctx.add({.rule = rule("SAM024"),
             .severity = Severity::Error,
             .content = line,
             .help = kReferenceNameHelp},
            "Invalid reference name '{}' in {}", name, field);
  }

  static void check_mate_fields(LintContext& ctx, std::string_view line, std::string_view pnext,
                                std::string_view tlen) {
    if (!is_valid_pnext(pnext)) [[unlikely]] {
      ctx.add({.rule = rule("SAM013"),
               .severity = Severity::Error,
               .content = line,
               .help = "PNEXT is the mate's 1-based position, 0 when unavailable"},
              "Invalid PNEXT '{}': must be an integer between 0 and 2147483647", pnext);
    }
    if (!is_valid_tlen(tlen)) [[unlikely]] {
      ctx.add({.rule = rule("SAM014"),
               .severity = Severity::Error,
               .content = line,
               .help = "TLEN is the signed observed template length, 0 when unavailable"},
              "Invalid TLEN '{}': must be an integer between -2147483647 and 2147483647", tlen);
    }
  }

  static void check_cigar_against_seq(LintContext& ctx, std::string_view line,
                                      std::string_view cigar, const CigarSummary& summary,
                                      std::string_view seq) {
    // The sums of a malformed CIGAR stop at the fault, so comparing them with SEQ would mislead;
    // SAM007 was already reported.
    if (!summary.well_formed) return;
    // Does not return, so a misplaced or overlong operation and a wrong total can both be reported
    // for one record.
    if (!summary.misplaced_op.empty()) [[unlikely]] {
      if (summary.too_long) {
        ctx.add({.rule = rule("SAM012"),
                 .severity = Severity::Error,
                 .content = line,
                 .help = "A CIGAR operation is at most 268435455 long; split longer ones"},
                "CIGAR operation '{}' in '{}' is longer than 268435455", summary.misplaced_op,
                cigar);
      } else {
        ctx.add({.rule = rule("SAM012"),
                 .severity = Severity::Error,
                 .content = line,
                 .help = "H may only be the first or last operation; only H may lie between S and "
                         "the end"},
                "CIGAR operation '{}' in '{}' is a clip away from the ends of the read",
                summary.misplaced_op, cigar);
      }
    }
    // A '*' on either side leaves nothing to compare. 5S90M5S needs 100 bases in SEQ, while
    // 50M10D50M also needs 100, because D consumes none of the read.
    if (!is_byte(cigar, '*') && !is_byte(seq, '*') && summary.query_length != seq.size())
        [[unlikely]] {
      ctx.add({.rule = rule("SAM011"),
               .severity = Severity::Error,
               .content = line,
               .help = "The M, I, S, = and X operations of CIGAR add up to the length of SEQ"},
              "CIGAR '{}' covers {} bases of the read but SEQ has {}", cigar, summary.query_length,
              seq.size());
    }
  }

  // `bad` is a zero-based index and is shown one-based. The empty case has to leave first, since
  // there is no byte at `bad` to show.
  [[gnu::cold]] static void report_seq(LintContext& ctx, std::string_view line,
                                       std::string_view seq, std::size_t bad) {
    if (seq.empty()) {
      ctx.add({.rule = rule("SAM019"),
               .severity = Severity::Error,
               .content = line,
               .help = "SEQ is '*' or letters, '=' and '.'"},
              "Empty SEQ (use '*' when the sequence is not stored)");
      return;
    }
    ctx.add({.rule = rule("SAM019"),
             .severity = Severity::Error,
             .content = line,
             .help = "SEQ is '*' or letters, '=' and '.'"},
            "Invalid SEQ character '{}' at position {}", char_at(seq, bad), bad + 1);
  }

  [[gnu::cold]] static void report_optional_field(LintContext& ctx, std::string_view line,
                                                  const OptionalFieldFault& fault) {
    // For a repeated tag the first two bytes of the field are the tag, and they are all the
    // message needs.
    if (fault.duplicate_tag) {
      ctx.add({.rule = rule("SAM017"),
               .severity = Severity::Error,
               .content = line,
               .help = "Each optional field tag may occur once per record"},
              "Optional field tag '{}' occurs more than once", fault.field.substr(0, 2));
      return;
    }
    ctx.add({.rule = rule("SAM016"),
             .severity = Severity::Error,
             .content = line,
             .help = "Optional fields are TAG:TYPE:VALUE with types A, c, C, i, I, f, Z, H or B"},
            "Invalid optional field '{}': {}", fault.field, fault.reason);
  }

  void check_rname_style(LintContext& ctx, std::string_view line, std::string_view rname) {
    static constexpr NamingStyleTexts kTexts{
        rule("SAM005"),
        "Inconsistent chromosome naming: RNAME '{}' mixes with previously seen contig styles",
        "Unify reference contig names in SAM/BAM alignments",
        "RNAME '{}' does not match requested {} style",
        "Use {} style contigs in alignment references",
        true};
    // Passes the shared naming state, which the serial run reaches at once and a chunk only
    // through apply, so names are judged in file order.
    check_record_naming_style(ctx, naming, line, rname, kTexts);
  }

  // Records sort by the @SQ position of RNAME, then by POS, with every "*" record last. Each
  // record is compared with the previous ordered record only.
  void check_order(LintContext& ctx, std::string_view line, std::string_view rname,
                   std::optional<std::size_t> ref_position, std::uint64_t pos) {
    // The last ordered position is kept as it is; unmapped_seen alone makes any later ordered
    // record a violation.
    if (is_byte(rname, '*')) {
      unmapped_seen = true;
      // A record after it is out of order whatever came before the chunk.
      order_known_ = true;
      return;
    }
    // An undeclared RNAME has no rank. It is skipped without becoming the predecessor, so its
    // neighbours are compared with each other.
    if (!ref_position) return;
    if (!order_known_) [[unlikely]] {
      // Whether the record follows its predecessor in order is known in the merge.
      order_known_ = true;
      deferred_->defer(ctx, {.kind = Event::Kind::Order,
                             .line = line,
                             .rname = rname,
                             .ref_position = ref_position,
                             .pos = pos});
      // The deferred record still serves as predecessor, so the second ordered record of the chunk
      // can be compared right here.
      last_ref_position = ref_position;
      last_pos = pos;
      return;
    }
    const std::size_t p = *ref_position;
    // With rank 1 at POS 500 before it, rank 0 at any POS and rank 1 at POS 499 are out of order;
    // rank 1 at POS 500 again is fine.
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
    // Moves on even after a violation, so one jump back gives one warning: on one contig, 100,
    // 900, 200, 300 reports only 200.
    last_ref_position = p;
    last_pos = pos;
  }

  void check_seq_qual(LintContext& ctx, std::string_view line, std::string_view seq,
                      std::string_view qual) {
    // QUAL '*' means no qualities are stored, which is allowed with any SEQ.
    if (is_byte(qual, '*')) return;
    if (is_byte(seq, '*')) {
      ctx.add({.rule = rule("SAM008"),
               .severity = Severity::Error,
               .content = line,
               .help = "Use '*' for QUAL when the sequence is not stored"},
              "QUAL is provided while SEQ is '*' (if QUAL is not '*', SEQ must not be '*')");
      // The length test below would take the '*' for a sequence of one base.
      return;
    }
    const std::size_t printable = prefix_length_in_range(qual, '!', '~');
    // Only the first bad byte is named, as a number because it may not be printable; the cast
    // keeps a byte such as 200 from showing as negative. The length is still compared afterwards.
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

// A new SamRules for each call keeps header, order and naming state from passing from one file to
// the next.
FileReport lint_sam(std::string_view path, LineSource& source, const CheckOptions& options) {
  SamRules rules(options.genome);
  return run_line_loop(path, source, options, FileFormat::Sam, rules);
}

}  // namespace seqvet
