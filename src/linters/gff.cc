/*
 * Checks GFF3 and GTF files line by line and reports faults in directives, columns, attributes and
 * the links between features. run_line_loop drives one GffRules object, whose on_line sends each
 * line to the directive code, to the FASTA rules or to check_record, and whose on_end settles what
 * is left. State kept between lines holds the IDs defined so far, references still waiting for
 * their ID, declared sequence regions and the current ### block. A reference may precede its ID,
 * so it is judged when its block, the feature section or the file ends. That must happen before
 * the block number moves on.
 */
#include "linters/gff.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "linters/delimiter_check.h"
#include "linters/fasta_rules.h"
#include "linters/gff_attributes.h"
#include "linters/gff_id_index.h"
#include "linters/line_loop.h"
#include "linters/lint_context.h"
#include "linters/naming_style_report.h"
#include "linters/reference_contigs.h"
#include "linters/tab_columns.h"
#include "utils/ascii_case.h"
#include "utils/byte_scan.h"
#include "utils/chr/naming_style.h"
#include "utils/float_text.h"
#include "utils/parse_int.h"
#include "utils/string_hash.h"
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

// The size is tested first, so an empty strand is refused without reading a character, and so is a
// longer one such as '++'.
bool is_valid_strand(std::string_view strand) {
  return strand.size() == 1 &&
         (strand[0] == '+' || strand[0] == '-' || strand[0] == '.' || strand[0] == '?');
}

// Refuses '.', which callers must allow for themselves where a feature may go without a phase.
bool is_valid_cds_phase(std::string_view phase) {
  return phase.size() == 1 && phase[0] >= '0' && phase[0] <= '2';
}

// GTF features of a transcript, which name it with transcript_id.
bool is_transcript_level_type(std::string_view type) {
  // A type missing from this list, such as gene, may lack a transcript_id without a report.
  for (std::string_view name :
       {"transcript", "exon", "cds", "utr", "five_prime_utr", "three_prime_utr", "5utr", "3utr",
        "start_codon", "stop_codon", "selenocysteine"}) {
    if (equals_ascii_ignoring_case(type, name)) return true;
  }
  return false;
}

// A ##gff-version value whose leading number is 3 (3, 3.1, 3.1.26).
bool is_gff3_version(std::string_view version) {
  // Counts the leading digits, so that 3.1.26 is judged by its 3, while 30 is read as thirty and
  // refused.
  std::size_t digits = 0;
  while (digits < version.size() && version[digits] >= '0' && version[digits] <= '9') ++digits;
  std::uint64_t major = 0;
  // The digit count is tested first because a value such as 'x' or an empty one leaves nothing to
  // parse.
  return digits > 0 && read_u64(version.substr(0, digits), major) && major == 3;
}

// The whitespace-separated words of a directive line.
std::vector<std::string_view> directive_words(std::string_view line) {
  // The words are views into the line and must not outlive it. '##sequence-region chr1 1 100'
  // gives four of them.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // Blanks at the end of the line leave i equal to start, and no empty word is added for them.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Shared by the two GFF011 reports: a feature that names itself as Parent, and a reference still
// unresolved when its block ends.
constexpr std::string_view kReferenceHelp =
    "Parent and Derives_from name IDs of features of the same file, before or after them, with "
    "no ### line between";

// The texts check_contig and check_end fill in. The number and order of the placeholders matter:
// the second message takes the seqid of the file first and then the name the reference uses for
// it.
constexpr ReferenceTexts kReferenceTexts{
    rule("GFF019"),
    "Seqid '{}' is not in the reference",
    "Seqid '{}' is not in the reference, which names it '{}'",
    "Check the file against the reference it was made with; a file in the other naming style can "
    "be converted with `seqvet fix --chr-style`",
    rule("GFF020"),
    "Feature ends at {}, beyond the length {} of contig '{}' in the reference",
    "Check the file against the reference it was made with: a feature's end is at most the "
    "contig's length"};

// The rules and the memory for one file. An object must not be used for a second file, since IDs,
// regions and naming styles of the first would count against it.
struct GffRules {
  static constexpr std::string_view kUtf8Message = "Invalid non-UTF-8 character in GFF/GTF file";
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
  // The eight TABs of a good record, and a ninth that means too many columns.
  static constexpr std::size_t kTabsWanted = kGffColumnCount;
  using Tabs = TabOffsets<kTabsWanted>;

  // Any format other than Gtf is treated as GFF3.
  GffRules(FileFormat format, const ReferenceGenome* genome)
      : gtf(format == FileFormat::Gtf), reference_contigs(genome) {}

  // Chooses between two sets of rules: GFF3 needs a version line and links features by ID and
  // Parent, while GTF groups its lines by gene_id and transcript_id.
  bool gtf;
  // Carried from record to record, because mixed naming shows when a seqid is compared with
  // earlier ones.
  NamingStyleState naming;
  ReferenceContigs reference_contigs;

  // The order of the tests matters. Once the sequence section has begun, it takes every line, even
  // one that starts with '#'. The test for an empty line must come before front() is called. The
  // result is false for blank lines and '#' lines and true for feature records.
  bool on_line(LintContext& ctx, std::string_view line, const Tabs& tabs) {
    // The sequence section of a GFF3 file is FASTA, checked as FASTA.
    if (fasta) return fasta->on_line(ctx, line, prefix_length_letters(line));
    if (ctx.line_number == 1 && !gtf) check_version(ctx, line);
    if (line.empty()) return false;
    if (line.front() == '#') {
      read_directive(ctx, line);
      return false;
    }
    // A FASTA header also begins the sequence section, with or without ##FASTA.
    if (!gtf && line.front() == '>') {
      // The header is itself the first line of the section, so it is handed to the FASTA rules at
      // once. ##FASTA instead begins the section on the line after it.
      start_fasta(ctx, ctx.line_number);
      return fasta->on_line(ctx, line, prefix_length_letters(line));
    }
    check_record(ctx, line, tabs);
    return true;
  }

  void on_end(LintContext& ctx) {
    if (!gtf && ctx.line_number == 0) report_missing_version(ctx);
    // A stop at the error limit leaves later features unread: references stay unresolved.
    if (!ctx.stopped_at_limit) resolve_references(ctx);
    // The sequence section has checks of its own to finish at the end of the file.
    if (fasta) fasta->on_end(ctx);
  }

 private:
  // A reference to an ID (Parent, Derives_from) not yet defined when it was read.
  struct PendingReference {
    // The ID is looked up by this hash; the name itself is kept for the message.
    std::uint64_t hash;
    std::uint64_t line;
    // An offset and not a pointer, because pending_names may move its storage as names are
    // appended.
    std::size_t name_start;  // in pending_names
    std::size_t name_size;
    std::uint16_t seqid_tag;  // of the feature that holds the reference
    // True for Parent, false for Derives_from. A Parent must also lie on the same seqid; that is
    // not asked of Derives_from.
    bool parent;
  };

  // Both ends are 1-based and belong to the region: a feature 1..100 fits a region 1..100.
  struct SequenceRegion {
    std::int64_t start;
    std::int64_t end;
    bool circular = false;  // features may run past its end, around the origin
  };

  // Empty until the sequence section begins. From then on its presence is what sends lines to the
  // FASTA rules.
  std::optional<FastaRules> fasta;
  GffIdIndex ids;          // GFF3 feature IDs
  GffIdIndex genes;        // GTF gene_id values
  GffIdIndex transcripts;  // GTF transcript_id values
  std::vector<PendingReference> pending;
  // The names of the pending references, one after another without separators. It is emptied
  // together with pending, or the offsets would no longer match.
  std::string pending_names;
  std::uint8_t block = 0;  // counts ### lines: features of different blocks are different
  // Numbers the seqids in the order seqid_tag first meets them. read_sequence_region also looks
  // here to see whether features came before a region.
  StringMap<std::uint16_t> seqid_tags;
  std::string last_seqid;
  std::uint16_t last_seqid_tag = 0;
  // Needed because an empty seqid would otherwise match the empty last_seqid before any tag had
  // been given.
  bool last_seqid_valid = false;
  StringMap<SequenceRegion> regions;
  std::string region_seqid;  // the seqid whose region was looked up last
  bool region_seqid_valid = false;
  // Points into regions, or is null when the seqid looked up last has no region. It may be used
  // only while region_seqid_valid holds and the seqid is unchanged.
  const SequenceRegion* current_region = nullptr;
  struct Kind {
    std::string type;
    std::string source;
    std::uint8_t tag = 0;
    // Tells an unused slot from one that holds an empty type and an empty source.
    bool known = false;
  };
  // The last eight pairs of type and source that were not already here, overwritten in turn.
  std::array<Kind, 8> kinds;
  std::size_t next_kind = 0;

  void check_version(LintContext& ctx, std::string_view line) {
    const std::vector<std::string_view> words = directive_words(line);
    // The directive must be the whole first word: '##gff-version3' counts as missing, not as an
    // unsupported version. The empty test guards words[0] on a blank line.
    if (words.empty() || words[0] != "##gff-version") {
      report_missing_version(ctx);
    } else if (words.size() < 2 || !is_gff3_version(words[1])) {
      ctx.add({.rule = rule("GFF009"),
               .severity = Severity::Error,
               .col = 1,
               .content = line,
               .help = "A GFF3 file begins with the line ##gff-version 3"},
              "Unsupported GFF version '{}' (expected 3)",
              words.size() < 2 ? std::string_view() : words[1]);
    }
  }

  static void report_missing_version(LintContext& ctx) {
    // The line is given outright because on_end calls this when no line has been read.
    ctx.add({.rule = rule("GFF009"),
             .severity = Severity::Error,
             .line = 1,
             .col = 1,
             .help = "A GFF3 file begins with the line ##gff-version 3"},
            "Missing '##gff-version 3' directive on line 1");
  }

  void read_directive(LintContext& ctx, std::string_view line) {
    if (!gtf && ctx.line_number != 1 && line.starts_with("##gff-version")) {
      ctx.add({.rule = rule("GFF009"),
               .severity = Severity::Error,
               .col = 1,
               .content = line,
               .help = "A GFF3 file has one ##gff-version line, its first: merge files by "
                       "dropping the later ones"},
              "##gff-version must appear on line 1 only");
    } else if (line == "###") {
      // Must come before the block number changes. The references belong to the block that ends
      // here, and resolve_references compares the block of each ID with the current number.
      resolve_references(ctx);
      ++block;
    } else if (line == "##FASTA") {
      start_fasta(ctx, ctx.line_number + 1);
    } else if (line.starts_with("##sequence-region")) {
      read_sequence_region(ctx, line);
    }
  }

  void start_fasta(LintContext& ctx, std::uint64_t first_line) {
    // No feature can follow, since later lines go to the FASTA rules, so references still waiting
    // are settled now.
    resolve_references(ctx);
    fasta.emplace(first_line, false);
  }

  void read_sequence_region(LintContext& ctx, std::string_view line) {
    const std::vector<std::string_view> words = directive_words(line);
    // The caller matched a prefix, so a longer word such as '##sequence-regions' gets here and is
    // ignored.
    if (words[0] != "##sequence-region") return;
    const Finding finding{.rule = rule("GFF014"),
                          .severity = Severity::Error,
                          .col = 1,
                          .content = line,
                          .help =
                              "Write ##sequence-region seqid start end once per seqid, with "
                              "1 <= start <= end"};
    std::int64_t start = 0;
    std::int64_t end = 0;
    // The word count is tested first, which makes words[2] and words[3] safe to read. 'chr1 1 100'
    // passes; 'chr1 0 100' and 'chr1 50 10' are malformed, and no region is stored for them.
    if (words.size() != 4 || !read_i64(words[2], start) || !read_i64(words[3], end) || start < 1 ||
        end < start) {
      ctx.add(finding, "Malformed ##sequence-region directive");
      return;
    }
    region_seqid_valid = false;  // the region of the current seqid may be this one
    // On a repeated declaration emplace leaves the first region in place, and features go on being
    // checked against that one.
    if (!regions.emplace(words[1], SequenceRegion{start, end}).second) {
      ctx.add(finding, "##sequence-region of '{}' is declared twice", words[1]);
    } else if (seqid_tags.find(words[1]) != seqid_tags.end()) {
      ctx.add(finding, "##sequence-region of '{}' follows features on it", words[1]);
    }
  }

  std::uint16_t seqid_tag(std::string_view seqid) {
    if (last_seqid_valid && seqid == last_seqid) return last_seqid_tag;
    auto it = seqid_tags.find(seqid);
    if (it == seqid_tags.end()) {
      // The size is taken before the insertion, so the first seqid gets 0, the second 1 and so on.
      it = seqid_tags.emplace(seqid, static_cast<std::uint16_t>(seqid_tags.size())).first;
    }
    last_seqid.assign(seqid);
    last_seqid_valid = true;
    // The index keeps twelve bits of it.
    last_seqid_tag = it->second & 0xFFF;
    return last_seqid_tag;
  }

  // Reports every reference of the block that names no ID of it, then forgets them.
  void resolve_references(LintContext& ctx) {
    // A line that could not be decoded may have held the ID a reference names.
    if (ctx.undecodable_lines != 0) pending.clear();
    for (const PendingReference& reference : pending) {
      const GffIdIndex::Found found = ids.find(reference.hash);
      const std::string_view name(pending_names.data() + reference.name_start, reference.name_size);
      // An ID defined in another block does not count. IDs are not forgotten at a ### line, so
      // that their reuse in a later block can be reported.
      if (found.existed && found.tags.block == block) {
        if (reference.parent && found.tags.seqid != reference.seqid_tag) {
          // The text of the line was not kept with the reference, so this late report has a line
          // number but no content or column.
          report_parent_seqid(ctx, reference.line, std::nullopt, name);
        }
        continue;
      }
      ctx.add({.rule = rule("GFF011"),
               .severity = Severity::Error,
               .line = reference.line,
               .help = kReferenceHelp},
              "{} '{}' names no feature ID", reference.parent ? "Parent" : "Derives_from", name);
    }
    pending.clear();
    pending_names.clear();
  }

  // A line with the wrong number of columns gets one report and no further checks, because the
  // columns below are cut at the eight TAB offsets of a good record.
  void check_record(LintContext& ctx, std::string_view line, const Tabs& tab_offsets) {
    // Only with a ninth TAB is the rest of the line counted, for the message.
    std::size_t tabs = tab_offsets.found;
    // The offsets stop at the ninth TAB. A line with eleven TABs arrives with nine found, is
    // counted again, and is reported as having 12 fields.
    if (tabs == kGffColumnCount) tabs = count_tabs(line);
    if (tabs != kGffColumnCount - 1) {
      // Spaces are suspected only when TABs are too few; a line with too many gets the field
      // count.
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

    // The ID's place in the index is fetched from memory while the columns are checked.
    Gff3Attributes attributes;
    // Stays 0 when the feature has no ID; check_gff3_attributes uses it only beside a non-empty
    // ID.
    std::uint64_t id_hash = 0;
    if (!gtf) {
      attributes =
          read_gff3_attributes(tab_column(line, tab_offsets, 8), tab_offsets.offsets[7] + 1);
      if (!attributes.id.empty()) {
        id_hash = gff_id_hash(attributes.id);
        ids.prefetch(id_hash);
      }
    }
    check_seqid_style(ctx, line, seqid);

    // Good records take no branch into the reporting code, which is out of line.
    std::int64_t start = 0;
    std::int64_t end = 0;
    // A single & reads both numbers even if the first fails, and adds no branch between them.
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
    // A CDS needs 0, 1 or 2 and other types need '.'. The inner test excuses GTF codons: a
    // start_codon with phase 0 passes in GTF but is a warning in GFF3, and phase 5 is reported in
    // both.
    if (cds ? !is_valid_cds_phase(phase) : phase != ".") [[unlikely]] {
      if (cds || !gtf || !is_valid_cds_phase(phase) || !is_gtf_codon_type(type)) {
        report_phase(ctx, line, phase, cds);
      }
    }

    // A separate rule from the two above, about values outside the allowed sets. Strand 'x' gives
    // both GFF006 and GFF018, while phase 1 on a gene gives GFF007 alone.
    if (!is_valid_strand(strand) || !(phase == "." || is_valid_cds_phase(phase))) [[unlikely]] {
      report_refused_strand_or_phase(ctx, line, strand, phase);
    }
    // Coordinates already found wrong are not held against the region as well.
    if (integers && start >= 1 && end >= start && !regions.empty()) {
      check_region(ctx, line, seqid, start, end);
    }
    // Called even when the coordinates are wrong, because the seqid can still be looked up. The
    // flag holds back just the test of the feature's end.
    if (reference_contigs.active()) [[unlikely]] {
      check_against_reference(ctx, line, seqid, tab_offsets.offsets[3] + 2,
                              integers && start >= 1 && end >= start, end);
    }
    const std::string_view score = tab_column(line, tab_offsets, 5);
    if (score != "." && !is_float_text(score)) [[unlikely]] {
      ctx.add({.rule = rule("GFF015"),
               .severity = Severity::Error,
               .col = tab_offsets.offsets[4] + 2,
               .content = line,
               .help = "The score is a floating-point number, or '.' when there is none"},
              "Invalid score '{}' (expected a number or '.')", score);
    }
    // 1-based column where the ninth field begins, given to the attribute reports.
    const std::uint64_t attributes_col = tab_offsets.offsets[7] + 2;
    if (gtf) {
      check_gtf_attributes(ctx, line, seqid, type, strand, tab_column(line, tab_offsets, 8),
                           attributes_col);
    } else {
      check_gff3_attributes(ctx, line, seqid, feature_kind(type, tab_column(line, tab_offsets, 1)),
                            attributes, id_hash, attributes_col);
    }
  }

  // The seqid in the reference and the feature within its contig (a circular one may pass its
  // end).
  void check_against_reference(LintContext& ctx, std::string_view line, std::string_view seqid,
                               std::uint64_t end_col, bool valid, std::int64_t end) {
    const FastaIndexEntry* contig =
        reference_contigs.check_contig(ctx, line, seqid, kReferenceTexts);
    // Without a contig there is no length to compare with, and without valid coordinates no end.
    if (contig == nullptr || !valid) return;
    if (const auto region = regions.find(seqid);
        region != regions.end() && region->second.circular) {
      return;
    }
    // The cast cannot change the value, since valid coordinates have an end of at least 1.
    ReferenceContigs::check_end(ctx, line, end_col, *contig, static_cast<std::uint64_t>(end),
                                kReferenceTexts);
  }

  // The tag of a feature's type and source: the lines of one feature share both.
  std::uint8_t feature_kind(std::string_view type, std::string_view source) {
    // Types and sources repeat from line to line: the last few are remembered.
    for (const Kind& kind : kinds) {
      if (kind.known && same_bytes(kind.type, type) && same_bytes(kind.source, source)) {
        return kind.tag;
      }
    }
    // Slots are replaced in turn, whether or not they were used lately: the ninth new pair
    // overwrites the first.
    Kind& slot = kinds[next_kind++ % kinds.size()];
    slot.type.assign(type);
    slot.source.assign(source);
    // Shifting one hash keeps equal type and source texts from cancelling to 0. The tag is one
    // byte, so different tags prove a different type or source, while equal tags do not prove the
    // same.
    slot.tag = static_cast<std::uint8_t>(gff_id_hash(type) ^ (gff_id_hash(source) >> 8));
    slot.known = true;
    return slot.tag;
  }

  [[gnu::cold]] static void report_refused_strand_or_phase(LintContext& ctx, std::string_view line,
                                                           std::string_view strand,
                                                           std::string_view phase) {
    const Finding finding{.rule = rule("GFF018"),
                          .severity = Severity::Error,
                          .col = 1,
                          .content = line,
                          .help = "The strand is one of + - . ? and the phase one of 0 1 2 ."};
    // One report per line: a bad strand hides a bad phase. The caller has found at least one of
    // them bad, so the other branch must be the phase.
    if (!is_valid_strand(strand)) {
      ctx.add(finding, "Strand '{}' is not one of + - . ?: GFF parsers refuse the line", strand);
    } else {
      ctx.add(finding, "Phase '{}' is not one of 0 1 2 .: GFF parsers refuse the line", phase);
    }
  }

  void check_region(LintContext& ctx, std::string_view line, std::string_view seqid,
                    std::int64_t start, std::int64_t end) {
    // Features of one seqid follow each other: its region is looked up once per run of them.
    if (!region_seqid_valid || !same_bytes(seqid, region_seqid)) {
      const auto it = regions.find(seqid);
      // A seqid without a region is remembered as null, so a run of its features also costs one
      // lookup.
      current_region = it == regions.end() ? nullptr : &it->second;
      region_seqid.assign(seqid);
      region_seqid_valid = true;
    }
    if (current_region == nullptr) return;
    const SequenceRegion& region = *current_region;
    // A circular region excuses the end but not the start. In a circular region 1..5000 the
    // feature 4900..5100 passes; in a linear one it is reported.
    if (start >= region.start && (end <= region.end || region.circular)) return;
    ctx.add({.rule = rule("GFF013"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Features lie within the ##sequence-region of their seqid"},
            "Feature {}..{} lies outside the ##sequence-region of '{}' ({}..{})", start, end, seqid,
            region.start, region.end);
  }

  void check_gff3_attributes(LintContext& ctx, std::string_view line, std::string_view seqid,
                             std::uint8_t kind, const Gff3Attributes& attributes,
                             std::uint64_t id_hash, std::uint64_t col) {
    // Set after this line's own region check, so it takes effect from the next record on.
    if (attributes.circular) {
      if (const auto region = regions.find(seqid); region != regions.end()) {
        region->second.circular = true;
      }
    }
    const Finding malformed{.rule = rule("GFF010"),
                            .severity = Severity::Error,
                            .col = col,
                            .content = line,
                            .help =
                                "Attributes are tag=value pairs separated by ';', each tag "
                                "once per feature"};
    // At most one GFF010 per line; a malformed attribute is named before a repeated tag.
    if (!attributes.fault_text.empty()) [[unlikely]] {
      ctx.add(malformed, "Malformed attribute '{}': {}", attributes.fault_text,
              attributes.fault_reason);
    } else if (!attributes.repeated_tag.empty()) [[unlikely]] {
      ctx.add(malformed, "Attribute tag '{}' occurs more than once", attributes.repeated_tag);
    }
    if (!attributes.id.empty()) {
      const GffIdIndex::Tags tags{seqid_tag(seqid), block, kind};
      const GffIdIndex::Found found = ids.define(id_hash, tags);
      // An ID seen before with the same tags is a further line of the same feature, which is how a
      // CDS in several pieces is written. A difference in block, seqid or kind makes it a misuse.
      if (found.existed && found.tags != tags) [[unlikely]] {
        report_multi_line_feature(ctx, line, attributes.id, seqid, found.tags, tags);
      }
    }
    read_references(ctx, line, seqid, attributes.parents, attributes.id, true);
    // The empty own ID and the false flag leave out the self-reference and seqid tests, which
    // apply to Parent.
    read_references(ctx, line, seqid, attributes.derives_from, std::string_view(), false);
  }

  // Called with the line when the parent is already known, and without it from resolve_references.
  // The column is given only where there is a line to point into.
  static void report_parent_seqid(LintContext& ctx, std::uint64_t line_number,
                                  std::optional<std::string_view> line, std::string_view parent) {
    ctx.add({.rule = rule("GFF017"),
             .severity = Severity::Error,
             .line = line_number,
             .col = line ? std::optional<std::uint64_t>(1) : std::nullopt,
             .content = line,
             .help = "A feature and its Parent lie on the same seqid"},
            "Feature lies on another seqid than its Parent '{}'", parent);
  }

  static void report_multi_line_feature(LintContext& ctx, std::string_view line,
                                        std::string_view id, std::string_view seqid,
                                        GffIdIndex::Tags first, GffIdIndex::Tags now) {
    const Finding finding{.rule = rule("GFF012"),
                          .severity = Severity::Error,
                          .col = 1,
                          .content = line,
                          .help =
                              "Lines that share an ID form one feature: the same seqid, "
                              "type and source, with no ### line between them"};
    // One reason is given even if several tags differ, tested in this order: block, seqid, then
    // type or source.
    if (first.block != now.block) {
      ctx.add(finding, "ID '{}' is used again after a ### line ended its feature", id);
    } else if (first.seqid != now.seqid) {
      ctx.add(finding, "ID '{}' is used again on another seqid ('{}')", id, seqid);
    } else {
      ctx.add(finding, "ID '{}' is used again by a feature of another type or source", id);
    }
  }

  // Each ID of a comma-separated Parent or Derives_from list must be defined in the block.
  void read_references(LintContext& ctx, std::string_view line, std::string_view seqid,
                       std::string_view list, std::string_view own_id, bool parent) {
    if (list.empty()) return;
    const std::uint16_t own_seqid = seqid_tag(seqid);
    std::string_view rest = list;
    for (;;) {
      const std::size_t comma = rest.find(',');
      // Without a comma, substr takes all that remains, so the last name needs no case of its own.
      // 'a,b' gives 'a' and then 'b'.
      const std::string_view name = rest.substr(0, comma);
      if (parent && name == own_id) [[unlikely]] {
        ctx.add({.rule = rule("GFF011"),
                 .severity = Severity::Error,
                 .col = 1,
                 .content = line,
                 .help = kReferenceHelp},
                "Feature '{}' names itself as its Parent", name);
      } else {
        const std::uint64_t hash = gff_id_hash(name);
        const GffIdIndex::Found found = ids.find(hash);
        // Not an error yet, since the ID may be defined further down in the same block.
        // resolve_references decides at the block's end.
        if (!found.existed || found.tags.block != block) {
          // The size of pending_names is the offset of this name, so it must be read before the
          // name is appended. With 'gene1' already stored, the next name starts at 5.
          pending.push_back(
              {hash, ctx.line_number, pending_names.size(), name.size(), own_seqid, parent});
          pending_names.append(name);
        } else if (parent && found.tags.seqid != own_seqid) [[unlikely]] {
          report_parent_seqid(ctx, ctx.line_number, line, name);
        }
      }
      if (comma == std::string_view::npos) return;
      rest.remove_prefix(comma + 1);
    }
  }

  void check_gtf_attributes(LintContext& ctx, std::string_view line, std::string_view seqid,
                            std::string_view type, std::string_view strand, std::string_view column,
                            std::uint64_t col) {
    if (const std::string_view fault = gtf_attribute_fault(column); !fault.empty()) [[unlikely]] {
      ctx.add({.rule = rule("GFF010"),
               .severity = Severity::Error,
               .col = col,
               .content = line,
               .help = "GTF attributes are a key and a value (\"text\" in quotes, or a word), "
                       "separated by ';'"},
              "Malformed attribute '{}': it is not a key and a value", fault);
    }
    // Built once for the two reports of a missing identifier; the messages name the key.
    const Finding missing{.rule = rule("GFF016"),
                          .severity = Severity::Error,
                          .col = col,
                          .content = line,
                          .help =
                              "Every GTF feature has a gene_id, and every feature of a "
                              "transcript a transcript_id"};
    // An empty value names nothing: "" is no gene_id.
    auto gene = gtf_attribute_value(column, "gene_id");
    if (gene && gene->empty()) gene.reset();
    if (!gene) [[unlikely]] {
      ctx.add(missing, "GTF feature of type '{}' has no gene_id", type);
    }
    auto transcript = gtf_attribute_value(column, "transcript_id");
    if (transcript && transcript->empty()) transcript.reset();
    if (!transcript && is_transcript_level_type(type)) [[unlikely]] {
      ctx.add(missing, "GTF feature of type '{}' has no transcript_id", type);
    }
    // The lines of a gene, and of a transcript, lie on one seqid and one strand.
    const GffIdIndex::Tags tags{seqid_tag(seqid), 0,
                                static_cast<std::uint8_t>(strand.empty() ? 0 : strand[0])};
    // The gene is tested before the transcript. The first line to use a value sets the seqid and
    // strand that later lines are compared with.
    for (const auto& [index, key, value] :
         {std::tuple{&genes, std::string_view("gene_id"), gene},
          std::tuple{&transcripts, std::string_view("transcript_id"), transcript}}) {
      if (!value) continue;
      const GffIdIndex::Found found = index->define(gff_id_hash(*value), tags);
      if (!found.existed || found.tags == tags) [[likely]] {
        continue;
      }
      const Finding finding{.rule = rule("GFF012"),
                            .severity = Severity::Error,
                            .col = 1,
                            .content = line,
                            .help =
                                "The lines of one gene_id, and of one transcript_id, lie on "
                                "one seqid and one strand"};
      if (found.tags.seqid != tags.seqid) {
        ctx.add(finding, "{} '{}' is used again on another seqid ('{}')", key, *value, seqid);
      } else {
        ctx.add(finding, "{} '{}' is used again on another strand ('{}')", key, *value, strand);
      }
      // A line on the wrong strand usually disagrees for its gene and its transcript alike;
      // stopping here keeps that to one report.
      break;
    }
  }

  [[gnu::cold]] [[gnu::noinline]] static void report_coordinates(
      LintContext& ctx, std::string_view line, std::uint64_t start_col, std::string_view start_text,
      std::string_view end_text, bool integers, std::int64_t start, std::int64_t end) {
    // Tested from the most basic fault on, with one report per line: 'x'..10 is not an integer,
    // 0..10 starts too low, and 20..10 is inverted. The column is that of the start field, even
    // when the end is the bad text.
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
    // A wrong phase on a CDS is an error, because readers need it to find the reading frame; a
    // needless one elsewhere is a warning.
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
    // The first message and help are for a file that mixes styles, the second pair for a style the
    // user asked for. The last message takes the seqid and then the style, and its help takes the
    // style.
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
  // A fresh object for each call, so nothing carries over from one file to the next.
  GffRules rules(format, options.genome);
  return run_line_loop(path, source, options, format, rules);
}

}  // namespace seqvet
