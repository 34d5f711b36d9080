#include "linters/vcf.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "linters/chunk_events.h"
#include "linters/chunked_line_loop.h"
#include "linters/delimiter_check.h"
#include "linters/naming_style_report.h"
#include "linters/reference_contigs.h"
#include "linters/tab_columns.h"
#include "linters/vcf_body.h"
#include "linters/vcf_header.h"
#include "utils/byte_scan.h"
#include "utils/chr/naming_style.h"
#include "utils/parse_int.h"
#include "utils/string_hash.h"
#include "utils/utf8.h"
#include "utils/white_space.h"

namespace seqvet {
namespace {

constexpr std::string_view kFileformatPrefix = "##fileformat=VCF";
constexpr std::string_view kColumnHeaderPrefix = "#CHROM";
// A VCF record and its column header line have at least these eight TAB-separated columns.
constexpr std::size_t kMandatoryColumns = 8;
constexpr std::size_t kMandatoryTabs = kMandatoryColumns - 1;

constexpr std::string_view kSortHelp = "Run `seqvet fix --sort <file>` to coordinate-sort the VCF";

// Hash set of owned contig names that can be probed with a view into the current line.
using ContigSet = StringSet;

// The fields a record check reads: CHROM, POS and REF (columns 1, 2 and 4).
struct RecordFields {
  std::string_view chrom;
  std::string_view pos;
  std::string_view ref;
};

// CHROM, POS and REF of a record whose first TABs are at `tabs` (at least four of them).
template <std::size_t Max>
RecordFields split_record(std::string_view line, const TabOffsets<Max>& tabs) {
  return {tab_column(line, tabs, 0), tab_column(line, tabs, 1), tab_column(line, tabs, 3)};
}

// Whether `version` ("v4.2", "v4.4", "v5.0", ...) is `major`.`minor` or later; false when it
// does not read as a version.
bool declares_version_from(std::string_view version, std::uint64_t from_major,
                           std::uint64_t from_minor) {
  if (!version.starts_with('v')) return false;
  version.remove_prefix(1);
  const std::size_t dot = version.find('.');
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  if (dot == std::string_view::npos || !read_u64(version.substr(0, dot), major) ||
      !read_u64(version.substr(dot + 1), minor)) {
    return false;
  }
  return major > from_major || (major == from_major && minor >= from_minor);
}

// "v4.0" to "v4.2": a version before 4.3.
bool declares_version_before_4_3(std::string_view version) {
  return version.starts_with('v') && !declares_version_from(version, 4, 3) &&
         declares_version_from(version, 0, 0);
}

constexpr ReferenceTexts kReferenceTexts{
    rule("VCF028"),
    "Contig '{}' is not in the reference",
    "Contig '{}' is not in the reference, which names it '{}'",
    "Check the file against the reference it was made with; a file in the other naming style can "
    "be converted with `seqvet fix --chr-style`",
    rule("VCF029"),
    "Record ends at {}, beyond the length {} of contig '{}' in the reference",
    "Check the file against the reference it was made with: POS and REF lie within the contig"};

// Whether a REF base and a reference base agree: without regard to case, an N on either side
// matching anything. A reference base other than A, C, G or T (N or another IUPAC code) matches
// anything.
bool bases_agree(char ref, char reference) {
  const char a = static_cast<char>(ref & ~0x20);
  const char b = static_cast<char>(reference & ~0x20);
  if (a == b || a == 'N') return true;
  return b != 'A' && b != 'C' && b != 'G' && b != 'T';
}

bool is_reference_base(char c) {
  switch (c) {
    case 'A':
    case 'C':
    case 'G':
    case 'T':
    case 'N':
    case 'a':
    case 'c':
    case 'g':
    case 't':
    case 'n':
      return true;
    default:
      return false;
  }
}

class VcfRules {
 public:
  explicit VcfRules(const ReferenceGenome* genome) : reference_(genome) {
    if (genome != nullptr && genome->has_sequences()) {
      bases_ = std::make_shared<ReferenceGenome::Reader>(*genome);
    }
  }

  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in VCF file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // Only the first seven TABs matter: enough columns, and where CHROM, POS and REF lie.
  static constexpr std::size_t kTabsWanted = kMandatoryTabs;
  using Tabs = TabOffsets<kTabsWanted>;

  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    if (!first_line_checked_) check_first_line(ctx, line);
    if (line.empty()) {
      if (column_header_seen_) {
        ctx.add({.rule = rule("VCF009"),
                 .severity = Severity::Warning,
                 .help = "Remove blank lines from VCF files"},
                "Empty line in VCF data section");
        // Beside sample columns, bcftools reads a blank line as a record without them.
        if (!header_.samples().empty()) {
          ctx.add({.rule = rule("VCF027"),
                   .severity = Severity::Error,
                   .help = "Remove blank lines from VCF files"},
                  "Blank line among records with sample columns: VCF readers such as bcftools "
                  "refuse it");
        }
      }
      return false;
    }
    if (line.starts_with("##")) {
      if (ctx.line_number == 1 && line.starts_with(kFileformatPrefix)) {
        fileformat_declared_ = true;
        const std::string_view version = line.substr(kFileformatPrefix.size());
        if (declares_version_from(version, 4, 4)) body_.allow_genotype_phase_prefix();
        if (declares_version_before_4_3(version)) body_.allow_assembly_contigs();
      }
      if (column_header_seen_) {
        report_out_of_place(ctx, line, "Meta-information line after the #CHROM line");
      } else {
        check_meta_line(ctx, line);
      }
      return false;
    }
    if (line.front() == '#') {
      if (!column_header_seen_ && line.starts_with(kColumnHeaderPrefix)) {
        check_column_header(ctx, line);
      } else if (!column_header_seen_) {
        report_out_of_place(ctx, line,
                            "Comment line in the header (only ## lines may precede #CHROM)");
      } else if (line.starts_with(kColumnHeaderPrefix)) {
        report_out_of_place(ctx, line, "Second #CHROM line");
        check_column_header(ctx, line);
      } else {
        report_out_of_place(ctx, line, "Comment line after the #CHROM line");
      }
      return false;
    }
    if (!column_header_seen_ && !record_before_header_reported_) {
      record_before_header_reported_ = true;
      report_out_of_place(ctx, line, "Data record before the #CHROM line");
    }
    check_record(ctx, line, tabs);
    return true;
  }

  // Linting in chunks, once the #CHROM line was read: the checks of a record against the
  // records before it (naming style, order, contig runs, keys reported once) are deferred while
  // the chunk's copy does not know them. A second #CHROM line changes what the records after it
  // are checked against: from there the file is linted line by line, as with a reference.
  using Event = VcfEvent;
  bool chunks_may_start() const { return column_header_seen_ && !reference_.active(); }
  static bool lints_apart(std::string_view line) { return !line.starts_with(kColumnHeaderPrefix); }
  void begin_chunk(ChunkEvents<Event>* events) {
    deferred_ = events;
    order_known_ = false;
    named_any_ = false;
    seen_contigs_.clear();
    body_.begin_chunk(events);
  }
  void apply(LintContext& ctx, const Event& event) {
    switch (event.kind) {
      case Event::Kind::Naming:
        check_naming(ctx, event.line, event.name);
        break;
      case Event::Kind::Position:
        order_record(ctx, event.line, {.chrom = event.name, .pos = event.text, .ref = {}},
                     event.pos);
        break;
      case Event::Kind::Reappears:
        if (seen_contigs_.find(event.name) != seen_contigs_.end()) {
          report_reappearing(ctx, event.line, event.name, event.col);
        }
        break;
      default:
        body_.apply(ctx, event);
        break;
    }
  }
  void absorb(const VcfRules& chunk) {
    if (chunk.order_known_) {
      prev_contig_ = chunk.prev_contig_;
      prev_pos_ = chunk.prev_pos_;
    }
    for (const auto& contig : chunk.seen_contigs_) seen_contigs_.emplace(contig);
    body_.absorb(chunk.body_);
  }

  void on_end(LintContext& ctx) {
    // A stop at the error limit leaves the rest of the file unread: the header may follow.
    if (column_header_seen_ || ctx.stopped_at_limit) return;
    // The TABs in this message are real TAB characters.
    ctx.add({.rule = rule("VCF002"),
             .severity = Severity::Error,
             .line = 1,
             .col = 1,
             .help = "Add the mandatory header line after the ## meta-information lines"},
            "Missing '#CHROM' header line: VCF requires a "
            "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO header");
  }

 private:
  void check_column_header(LintContext& ctx, std::string_view line) {
    // Reported against line 1, where the declaration belongs, once per header line seen.
    if (!fileformat_declared_) {
      ctx.add({.rule = rule("VCF007"),
               .severity = Severity::Warning,
               .line = 1,
               .col = 1,
               .help = "VCF specification mandates '##fileformat=VCFv4.2' as the first line"},
              "Missing '##fileformat=VCFv4.x' declaration on line 1");
    }
    const std::size_t tabs = count_tabs(line);
    if (tabs < kMandatoryTabs) {
      if (classify_delimiter(line, kMandatoryColumns) == DelimiterFinding::SpacesInsteadOfTabs) {
        ctx.add({.rule = rule("VCF001"),
                 .severity = Severity::Error,
                 .col = 7,
                 .content = line,
                 .help = "Run `seqvet fix <file>` to convert spaces to tabs"},
                "VCF header columns are space-separated instead of tab-separated");
      } else {
        ctx.add({.rule = rule("VCF002"),
                 .severity = Severity::Error,
                 .col = 1,
                 .content = line,
                 .help = "Mandatory header: #CHROM\\tPOS\\tID\\tREF\\tALT\\tQUAL\\tFILTER\\tINFO"},
                "Malformed VCF header line: expected at least 8 mandatory columns, "
                "found {}",
                tabs + 1);
      }
    }
    column_header_seen_ = true;
    if (tabs + 1 >= kMandatoryColumns) check_column_names(ctx, line);
    if (tabs + 1 >= kMandatoryColumns) {
      body_.set_header_columns(tabs + 1);
      if (const auto repeated = header_.read_samples(line)) {
        ctx.add({.rule = rule("VCF010"),
                 .severity = Severity::Error,
                 .col = 1,
                 .content = line,
                 .help = "Give every sample column of the #CHROM line its own name"},
                "Duplicate sample name '{}' in the #CHROM line", *repeated);
      }
    }
  }

  // Line 1 declares the format; VCF readers take a file for VCF by that line alone.
  void check_first_line(LintContext& ctx, std::string_view line) {
    first_line_checked_ = true;
    if (ctx.line_number == 1 && line.starts_with(kFileformatPrefix)) return;
    ctx.add({.rule = rule("VCF023"),
             .severity = Severity::Error,
             .line = 1,
             .col = 1,
             .help = "Begin the file with its version, such as ##fileformat=VCFv4.2"},
            "Line 1 is not '##fileformat=VCF...': VCF readers such as bcftools cannot open the "
            "file");
  }

  static void report_out_of_place(LintContext& ctx, std::string_view line,
                                  MessageFormat<> message) {
    ctx.add({.rule = rule("VCF024"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "A VCF file holds ## lines, then one #CHROM line, then the records"},
            message);
  }

  // The fixed column names, then FORMAT and the sample names when there are samples.
  static void check_column_names(LintContext& ctx, std::string_view line) {
    static constexpr std::string_view kExpected[] = {"#CHROM", "POS",    "ID",   "REF",   "ALT",
                                                     "QUAL",   "FILTER", "INFO", "FORMAT"};
    const Finding finding{.rule = rule("VCF025"),
                          .severity = Severity::Error,
                          .col = 1,
                          .content = line,
                          .help =
                              "#CHROM\\tPOS\\tID\\tREF\\tALT\\tQUAL\\tFILTER\\tINFO, then "
                              "FORMAT and one named column per sample when there are samples"};
    std::string_view rest = line;
    for (std::size_t column = 0;; ++column) {
      const std::size_t tab = rest.find('\t');
      const std::string_view name = rest.substr(0, tab);
      if (column < std::size(kExpected) && name != kExpected[column]) {
        ctx.add(finding, "Column {} of the #CHROM line is '{}' where '{}' belongs", column + 1,
                name, kExpected[column]);
        return;
      }
      if (column >= std::size(kExpected) && name.empty()) {
        ctx.add(finding, "Empty sample name in column {} of the #CHROM line", column + 1);
        return;
      }
      if (tab == std::string_view::npos) {
        if (column + 1 == std::size(kExpected)) {
          ctx.add(finding, "The #CHROM line has a FORMAT column but no sample column");
        }
        return;
      }
      rest.remove_prefix(tab + 1);
    }
  }

  void check_meta_line(LintContext& ctx, std::string_view line) {
    const auto fault = header_.read_meta_line(line);
    if (reference_.active()) check_contig_length(ctx, line);
    if (!fault) return;
    const std::size_t equals = line.find('=');
    const std::string_view kind =
        equals == std::string_view::npos ? line.substr(2) : line.substr(2, equals - 2);
    ctx.add({.rule = rule("VCF016"),
             .severity = Severity::Warning,
             .col = 1,
             .content = line,
             .help = "##INFO and ##FORMAT lines hold <ID=,Number=,Type=,Description=\"\">, "
                     "##FILTER <ID=,Description=\"\">, ##contig <ID=> and an optional length"},
            "Malformed ##{} meta-information line: {}", kind, *fault);
  }

  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    const std::size_t tabs = tab_offsets.found;
    if (tabs < kMandatoryTabs) {
      if (classify_delimiter(line, kMandatoryColumns) == DelimiterFinding::SpacesInsteadOfTabs) {
        ctx.add({.rule = rule("VCF001"),
                 .severity = Severity::Error,
                 .col = first_space_column(line),
                 .content = line,
                 .help = "Run `seqvet fix <file>` to replace spaces with tabs"},
                kSpacesInsteadOfTabMessage);
      } else {
        ctx.add({.rule = rule("VCF008"),
                 .severity = Severity::Error,
                 .col = 1,
                 .content = line,
                 .help = "Each VCF data record requires at least 8 tab-separated columns"},
                "Missing required fields: record has {} fields (expected at least 8)", tabs + 1);
      }
      return;
    }

    const RecordFields fields = split_record(line, tab_offsets);
    check_naming(ctx, line, fields.chrom);
    const std::optional<std::uint64_t> pos = check_position(ctx, line, fields);
    check_ref(ctx, line, fields.ref);
    if (reference_.active()) [[unlikely]] {
      check_against_reference(ctx, line, fields, pos);
    }
    body_.check(ctx, line, tab_offsets, fields.chrom, pos);
  }

  // CHROM in the reference, the record within its contig, and REF equal to its bases.
  void check_against_reference(LintContext& ctx, std::string_view line, const RecordFields& fields,
                               std::optional<std::uint64_t> pos) {
    const FastaIndexEntry* contig =
        reference_.check_contig(ctx, line, fields.chrom, kReferenceTexts);
    if (contig == nullptr || !pos) return;
    const std::uint64_t end = *pos + std::max<std::size_t>(fields.ref.size(), 1) - 1;
    if (end > contig->length) [[unlikely]] {
      ReferenceContigs::check_end(ctx, line, fields.chrom.size() + 2, *contig, end,
                                  kReferenceTexts);
      return;
    }
    if (!bases_ || fields.ref.empty()) return;
    for (char c : fields.ref) {
      if (!is_reference_base(c)) return;  // VCF006 describes it
    }
    const std::string_view bases = bases_->bases(*contig, *pos - 1, fields.ref.size());
    if (bases.size() != fields.ref.size()) return;
    for (std::size_t i = 0; i < bases.size(); ++i) {
      if (!bases_agree(fields.ref[i], bases[i])) [[unlikely]] {
        report_ref_mismatch(ctx, line, fields, bases, *pos);
        return;
      }
    }
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_ref_mismatch(LintContext& ctx,
                                                                  std::string_view line,
                                                                  const RecordFields& fields,
                                                                  std::string_view bases,
                                                                  std::uint64_t pos) {
    // Past the POS column and the ID column.
    const std::size_t ref_col = static_cast<std::size_t>(fields.ref.data() - line.data()) + 1;
    ctx.add({.rule = rule("VCF031"),
             .severity = Severity::Error,
             .col = ref_col,
             .content = line,
             .help = "REF holds the reference's bases at POS: check the file against the "
                     "reference it was made with"},
            "REF '{}' differs from the reference bases '{}' at {}:{}", fields.ref, bases,
            fields.chrom, pos);
  }

  // A ##contig line's length against the reference's.
  void check_contig_length(LintContext& ctx, std::string_view line) {
    const auto declared = header_.last_contig();
    if (!declared || declared->length == 0) return;
    const FastaIndexEntry* contig = reference_.genome().find(declared->id);
    if (contig == nullptr || contig->length == declared->length) return;
    ctx.add({.rule = rule("VCF030"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Use the reference the file was made with, or the ##contig lines of that "
                     "reference"},
            "##contig '{}' has length {} but the reference's contig has length {}", declared->id,
            declared->length, contig->length);
  }

  void check_naming(LintContext& ctx, std::string_view line, std::string_view chrom) {
    static constexpr NamingStyleTexts kTexts{
        rule("VCF005"),
        "Inconsistent chromosome naming: contig '{}' mixes with previously seen contig styles",
        "Run `seqvet fix --chr-style ucsc <file>` (or --chr-style ensembl) to unify contig names",
        "Contig '{}' does not match requested {} chromosome style",
        "Run `seqvet fix --chr-style {} <file>` to convert contig names"};
    if (deferred_ == nullptr) {
      check_record_naming_style(ctx, naming_style_, line, chrom, kTexts);
    } else if (!named_any_ || !same_bytes(chrom, last_named_)) {
      // A contig like the record before's can find nothing.
      named_any_ = true;
      last_named_.assign(chrom);
      deferred_->defer(ctx, {.kind = Event::Kind::Naming, .line = line, .name = chrom});
    }
  }

  // A record after one of the same contig with a larger POS, the common case, stays inline.
  // Returns the POS when it is a valid one.
  std::optional<std::uint64_t> check_position(LintContext& ctx, std::string_view line,
                                              const RecordFields& fields) {
    std::uint64_t pos;
    const bool readable = read_u64(fields.pos, pos);
    if (readable && !order_known_) [[unlikely]] {
      // The chunk's first record in order: compared with the record before the chunk in the
      // merge.
      order_known_ = true;
      deferred_->defer(ctx, {.kind = Event::Kind::Position,
                             .line = line,
                             .name = fields.chrom,
                             .text = fields.pos,
                             .pos = pos});
      seen_contigs_.emplace(fields.chrom);
      prev_contig_.assign(fields.chrom);
      prev_pos_ = pos;
    } else {
      order_record(ctx, line, fields, readable ? std::optional(pos) : std::nullopt);
    }
    if (!readable || pos == 0) return std::nullopt;
    return pos;
  }

  // The order of a record, `pos` its POS when readable.
  void order_record(LintContext& ctx, std::string_view line, const RecordFields& fields,
                    std::optional<std::uint64_t> pos) {
    if (pos && *pos != 0 && *pos >= prev_pos_ && same_bytes(fields.chrom, prev_contig_))
        [[likely]] {
      prev_pos_ = *pos;
      return;
    }
    check_other_position(ctx, line, fields, pos.has_value(), pos.value_or(0));
  }

  [[gnu::noinline]] void check_other_position(LintContext& ctx, std::string_view line,
                                              const RecordFields& fields, bool readable,
                                              std::uint64_t pos) {
    const std::uint64_t pos_col = fields.chrom.size() + 2;
    if (!readable) {
      // The order state is left as it was, so the next record is compared with the last
      // record whose POS was readable.
      ctx.add({.rule = rule("VCF003"),
               .severity = Severity::Error,
               .col = pos_col,
               .content = line,
               .help = "POS must be a positive integer"},
              "Invalid non-integer POS coordinate '{}'", fields.pos);
      return;
    }
    const bool same_contig = same_bytes(fields.chrom, prev_contig_);
    if (pos == 0) {
      ctx.add({.rule = rule("VCF003"),
               .severity = Severity::Error,
               .col = pos_col,
               .content = line,
               .help = "VCF uses 1-based closed coordinates. Change POS to a positive integer"},
              "Invalid coordinate: POS is 0 (VCF is 1-based, coordinates must be >= 1)");
    } else if (same_contig) {
      if (pos < prev_pos_) {
        ctx.add({.rule = rule("VCF004"),
                 .severity = Severity::Warning,
                 .col = pos_col,
                 .content = line,
                 .help = kSortHelp},
                "Unsorted coordinates: POS {} is smaller than previous POS {} on "
                "contig '{}'",
                pos, prev_pos_, fields.chrom);
      }
    } else if (seen_contigs_.find(fields.chrom) != seen_contigs_.end()) {
      report_reappearing(ctx, line, fields.chrom, pos_col);
    } else if (deferred_ != nullptr) {
      // A contig new to the chunk may have been seen before it.
      deferred_->defer(
          ctx,
          {.kind = Event::Kind::Reappears, .line = line, .name = fields.chrom, .col = pos_col});
    }

    if (!same_contig) {
      seen_contigs_.emplace(fields.chrom);
      prev_contig_.assign(fields.chrom);
    }
    prev_pos_ = pos;
  }

  static void report_reappearing(LintContext& ctx, std::string_view line, std::string_view chrom,
                                 std::uint64_t pos_col) {
    ctx.add({.rule = rule("VCF004"),
             .severity = Severity::Warning,
             .col = pos_col,
             .content = line,
             .help = kSortHelp},
            "Unsorted coordinates: contig '{}' reappears after other contigs "
            "(entries for a CHROM must form a contiguous block)",
            chrom);
  }

  void check_ref(LintContext& ctx, std::string_view line, std::string_view ref) {
    if (ref.empty()) {
      ctx.add({.rule = rule("VCF006"),
               .severity = Severity::Error,
               .content = line,
               .help = "Provide valid reference nucleotide base(s)"},
              "Empty REF allele (must be at least one nucleotide base)");
      return;
    }
    for (std::size_t i = 0; i < ref.size(); ++i) {
      if (is_reference_base(ref[i])) continue;
      // Every character before this one is a one-byte base, so the byte offset is also the
      // character position; the offending character is quoted whole, even when multi-byte.
      ctx.add({.rule = rule("VCF006"),
               .severity = Severity::Error,
               .col = i + 1,
               .content = line,
               .help = "REF column must only contain standard IUPAC nucleotide bases"},
              "Invalid REF nucleotide '{}' (expected A, C, G, T, N)", char_at(ref, i));
      return;
    }
  }

  VcfHeader header_;
  VcfBodyChecker body_{header_};
  bool fileformat_declared_ = false;
  bool first_line_checked_ = false;
  bool record_before_header_reported_ = false;
  bool column_header_seen_ = false;
  NamingStyleState naming_style_;
  std::string prev_contig_;
  std::uint64_t prev_pos_ = 0;
  ContigSet seen_contigs_;
  ReferenceContigs reference_;
  // Shared by copies of the rules, which lint chunks only without a reference.
  std::shared_ptr<ReferenceGenome::Reader> bases_;
  // A chunk's copy: where its deferred checks go, and what it knows of the state that crosses
  // records (the serial run knows it all).
  ChunkEvents<Event>* deferred_ = nullptr;
  bool order_known_ = true;
  bool named_any_ = false;
  std::string last_named_;
};

}  // namespace

FileReport lint_vcf(std::string_view path, LineSource& source, const CheckOptions& options) {
  VcfRules rules(options.genome);
  return run_line_loop(path, source, options, FileFormat::Vcf, rules);
}

}  // namespace seqvet
