/*
 * Checks the header lines of a SAM file one at a time and keeps the facts that later record checks
 * ask for. read_line splits a line at its first TAB, tests the record type and the shape of the
 * fields, then hands @HD to read_hd and @SQ to read_sq and tests the ID of @RG and @PG itself.
 * Faults become diagnostics at column 1 with the whole line as content, and few of them end the
 * reading of the line. Names, identifiers and flags gather in the SamHeader, so lines must arrive
 * in file order: a duplicate or a misplaced @HD is judged by what came before.
 */
#include "linters/sam_header.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "linters/reference_name.h"
#include "linters/sam_fields.h"
#include "utils/ascii_case.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

constexpr std::string_view kStructureHelp =
    "Header lines start with @HD, @SQ, @RG, @PG or @CO, come before the records and hold "
    "TAB-separated TAG:VALUE fields";

// 2^31 - 1, the largest signed 32-bit integer; read_sq still accepts an LN equal to it.
constexpr std::uint64_t kMaxReferenceLength = 2147483647;

// Calls `visit` with each TAB-separated field of `rest`.
template <class Visit>
void for_each_tab_field(std::string_view rest, Visit visit) {
  // Visits at least once: an empty `rest` gives one empty field, and "a\t" gives "a" and then "",
  // which is how read_line notices a stray TAB at the end of a line.
  for (;;) {
    const std::size_t tab = rest.find('\t');
    visit(rest.substr(0, tab));
    if (tab == std::string_view::npos) return;
    rest.remove_prefix(tab + 1);
  }
}

// Explicit ASCII ranges keep the answer independent of the locale, and bytes from 0x80 up fail
// whether char is signed or not.
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The value may be empty: "SN:" passes, and the check of that tag decides about it. The size test
// must come first, as the indexing relies on it.
bool is_tag_value(std::string_view field) {
  return field.size() >= 3 && is_letter(field[0]) && (is_letter(field[1]) || is_digit(field[1])) &&
         field[2] == ':';
}

// The value of the first field with tag `tag`, if any.
std::optional<std::string_view> tag_value(std::string_view fields, std::string_view tag) {
  // An absent tag gives nullopt but "LN:" gives an empty view, so read_sq can tell a missing LN
  // from a bad one. The visitor cannot stop the walk, so `found` makes it pass over later fields
  // with the same tag.
  std::optional<std::string_view> found;
  for_each_tab_field(fields, [&](std::string_view field) {
    if (!found && field.size() >= 3 && field.substr(0, 2) == tag && field[2] == ':') {
      found = field.substr(3);
    }
  });
  return found;
}

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> choices) {
  for (std::string_view choice : choices) {
    if (value == choice) return true;
  }
  return false;
}

// Digits, a dot, digits.
bool is_version(std::string_view value) {
  const std::size_t dot = value.find('.');
  // Refuses ".6", "1" and "1." in turn. The loop below skips only this first dot, so "1.6.1" fails
  // at its second one.
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == value.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i != dot && !is_digit(value[i])) return false;
  }
  return true;
}

// (coordinate|queryname|unsorted)(:[A-Za-z0-9_-]+)+
bool is_sub_sort_order(std::string_view value) {
  const std::size_t colon = value.find(':');
  if (colon == std::string_view::npos ||
      !is_one_of(value.substr(0, colon), {"coordinate", "queryname", "unsorted"})) {
    return false;
  }
  // Starts at the colon, so that each round of the loop begins with a ':'. For "coordinate:a:b"
  // the rounds take ":a" and ":b"; for "coordinate:" the word is empty, n stays 0 and the value
  // fails.
  std::string_view rest = value.substr(colon);
  while (!rest.empty()) {
    rest.remove_prefix(1);  // the ':'
    std::size_t n = 0;
    while (n < rest.size() &&
           (is_letter(rest[n]) || is_digit(rest[n]) || rest[n] == '_' || rest[n] == '-')) {
      ++n;
    }
    if (n == 0 || (n < rest.size() && rest[n] != ':')) return false;
    rest.remove_prefix(n);
  }
  return true;
}

// An alternative reference name: [0-9A-Za-z][0-9A-Za-z*+.@_|-]*
bool is_alternative_name(std::string_view name) {
  // The first character has a narrower set than the rest: '*' may stand inside a name but not
  // begin it. The empty test guards name[0] and also makes "a,,b" in AN a fault.
  if (name.empty() || !(is_letter(name[0]) || is_digit(name[0]))) return false;
  for (char c : name) {
    if (!is_letter(c) && !is_digit(c) &&
        std::string_view("*+.@_|-").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Upper-case digits fail here, while check_sq_against_reference ignores case: an upper-case M5
// that equals the contig's digest gives SAM022 but no SAM032.
bool is_md5(std::string_view value) {
  if (value.size() != 32) return false;
  for (char c : value) {
    if (!is_digit(c) && !(c >= 'a' && c <= 'f')) return false;
  }
  return true;
}

// `message` takes exactly one argument, which is why read_hd passes "@HD" as a value instead of
// writing it into the text.
void report_structure(LintContext& ctx, std::string_view line,
                      MessageFormat<std::string_view> message, std::string_view value) {
  ctx.add({.rule = rule("SAM020"),
           .severity = Severity::Error,
           .col = 1,
           .content = line,
           .help = kStructureHelp},
          message, value);
}

void report_missing_tag(LintContext& ctx, std::string_view line, std::string_view type,
                        std::string_view tag) {
  ctx.add({.rule = rule("SAM021"),
           .severity = Severity::Error,
           .col = 1,
           .content = line,
           .help = "@HD needs VN, @SQ needs SN and LN, @RG and @PG need ID"},
          "{} header line lacks the required {} tag", type, tag);
}

// `value` is what the message quotes; for AN that is the whole list, not the one faulty name.
void report_bad_value(LintContext& ctx, std::string_view line, std::string_view tag,
                      std::string_view value, std::string_view expected) {
  ctx.add({.rule = rule("SAM022"),
           .severity = Severity::Error,
           .col = 1,
           .content = line,
           .help = "Use a value that the SAM format defines for this header tag"},
          "Invalid value '{}' for header tag {} (expected {})", value, tag, expected);
}

void report_duplicate(LintContext& ctx, std::string_view line, std::string_view what,
                      std::string_view value) {
  ctx.add({.rule = rule("SAM023"),
           .severity = Severity::Error,
           .col = 1,
           .content = line,
           .help = "Reference names, read group IDs and program IDs must each be unique"},
          "Duplicate {} '{}' in the header", what, value);
}

}  // namespace

// Only an unknown type and @CO return early. Any other fault is reported and the line still takes
// effect: "@SQ SN:chr1 LN:10 foo", with TABs between, reports foo and declares chr1 all the same.
void SamHeader::read_line(LintContext& ctx, std::string_view line, bool records_seen) {
  // Without a TAB the whole line becomes the type, so "@SQ SN:chr1" written with a space is an
  // unknown record type and declares nothing.
  const std::size_t tab = line.find('\t');
  const std::string_view type = line.substr(0, tab);
  const std::string_view fields =
      tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
  if (records_seen) report_structure(ctx, line, "Header line {} after alignment records", type);
  if (!is_one_of(type, {"@HD", "@SQ", "@RG", "@PG", "@CO"})) {
    report_structure(ctx, line,
                     "Unknown header record type '{}' (expected @HD, @SQ, @RG, @PG or @CO)", type);
    return;
  }
  // Comment text may hold TABs and is not split into fields. The line still counts as a header
  // line, so an @HD after it is misplaced.
  if (type == "@CO") {
    other_header_seen_ = true;
    return;
  }
  // Every field is TAG:VALUE, each tag once.
  std::array<std::string_view, 16> tags;
  std::size_t tag_count = 0;
  // Limits the field walk to one finding per line, whether for a malformed field or a repeated
  // tag.
  bool structure_reported = false;
  // A line that ends right after its TAB is walked too, and its one empty field fails. A bare
  // "@HD" skips the walk and is left to the check for required tags.
  if (!fields.empty() || tab != std::string_view::npos) {
    for_each_tab_field(fields, [&](std::string_view field) {
      if (structure_reported) return;
      if (!is_tag_value(field)) {
        report_structure(ctx, line, "Header field '{}' is not TAG:VALUE", field);
        structure_reported = true;
        return;
      }
      const std::string_view tag = field.substr(0, 2);
      for (std::size_t i = 0; i < tag_count; ++i) {
        if (tags[i] == tag) {
          report_structure(ctx, line, "Header tag '{}' occurs twice on one line", tag);
          structure_reported = true;
          return;
        }
      }
      // The bound keeps the write inside the array: a 17th distinct tag is compared with the
      // stored ones but not stored.
      if (tag_count < tags.size()) tags[tag_count++] = tag;
    });
  }
  if (type == "@HD") {
    read_hd(ctx, line, fields);
  } else if (type == "@SQ") {
    read_sq(ctx, line, fields);
  } else {
    // The two kinds have separate sets, so a read group and a program may share an ID.
    const bool read_group = type == "@RG";
    const auto id = tag_value(fields, "ID");
    if (!id) {
      report_missing_tag(ctx, line, type, "ID");
    } else if (!(read_group ? read_groups_ : programs_).emplace(*id).second) {
      report_duplicate(ctx, line, read_group ? "@RG ID" : "@PG ID", *id);
    }
  }
  // Must follow the call of read_hd, which tests this flag: set any earlier, it would make an @HD
  // on the first line look misplaced.
  other_header_seen_ = true;
}

void SamHeader::read_hd(LintContext& ctx, std::string_view line, std::string_view fields) {
  // Looks at each field, not just the first SO, and runs before the checks, so a misplaced @HD
  // still switches the order test on. Nothing clears the flag again: a later @HD with SO:unsorted
  // leaves it set.
  for_each_tab_field(fields, [this](std::string_view field) {
    if (field == "SO:coordinate") coordinate_sorted_ = true;
  });
  // Concerns earlier header lines only. read_line reports an @HD after records, so one that
  // follows both gives two SAM020 findings.
  if (hd_seen_ || other_header_seen_) {
    report_structure(ctx, line, "{} must be the first line of the header, and only one",
                     std::string_view("@HD"));
  }
  hd_seen_ = true;
  const auto version = tag_value(fields, "VN");
  if (!version) {
    report_missing_tag(ctx, line, "@HD", "VN");
  } else if (!is_version(*version)) {
    report_bad_value(ctx, line, "VN", *version, "a version such as 1.6");
  }
  if (const auto order = tag_value(fields, "SO");
      order && !is_one_of(*order, {"unknown", "unsorted", "queryname", "coordinate"})) {
    report_bad_value(ctx, line, "SO", *order, "unknown, unsorted, queryname or coordinate");
  }
  if (const auto grouping = tag_value(fields, "GO");
      grouping && !is_one_of(*grouping, {"none", "query", "reference"})) {
    report_bad_value(ctx, line, "GO", *grouping, "none, query or reference");
  }
  if (const auto sub_sort = tag_value(fields, "SS"); sub_sort && !is_sub_sort_order(*sub_sort)) {
    report_bad_value(ctx, line, "SS", *sub_sort,
                     "coordinate, queryname or unsorted followed by :-separated words");
  }
}

void SamHeader::read_sq(LintContext& ctx, std::string_view line, std::string_view fields) {
  // Worked out before the names, because each SN on the line is declared with it. It stays empty
  // when LN is missing or invalid, and the comparison with the genome's length is then skipped.
  std::optional<std::uint64_t> length;
  const auto length_text = tag_value(fields, "LN");
  if (!length_text) {
    report_missing_tag(ctx, line, "@SQ", "LN");
  } else if (std::uint64_t value; read_u64(*length_text, value) && value >= 1 &&
                                  value <= kMaxReferenceLength && length_text->front() != '+') {
    length = value;
  } else {
    report_bad_value(ctx, line, "LN", *length_text, "an integer from 1 to 2147483647");
  }
  bool named = false;
  std::optional<std::string_view> first_name;
  // Walks the fields itself because tag_value would stop at the first SN, while a line with
  // several declares each of them.
  for_each_tab_field(fields, [&](std::string_view field) {
    if (!field.starts_with("SN:")) return;
    // Set before the name is judged, so an empty "SN:" is an invalid name and not also a missing
    // tag.
    named = true;
    const std::string_view name = field.substr(3);
    if (!first_name) first_name = name;
    if (!is_valid_reference_name(name)) {
      ctx.add({.rule = rule("SAM024"),
               .severity = Severity::Error,
               .col = 1,
               .content = line,
               .help = "Reference names are printable characters other than \\ , \" ' ( ) [ ] "
                       "{ } < >, and do not begin with * or ="},
              "Invalid reference name '{}' in {}", name, std::string_view("@SQ SN"));
    }
    // An invalid name is declared all the same, so that records can find it. declare runs first,
    // so a name already taken as an AN is reported and still gets a position.
    if (!references_.declare(name, length) || alternative_names_.contains(name)) {
      report_duplicate(ctx, line, "@SQ SN", name);
    }
  });
  if (!named) report_missing_tag(ctx, line, "@SQ", "SN");
  if (const auto alternatives = tag_value(fields, "AN")) {
    std::string_view rest = *alternatives;
    // Ends at the first faulty name, so AN gives one finding at most; names before that one stay
    // registered.
    for (;;) {
      const std::size_t comma = rest.find(',');
      const std::string_view name = rest.substr(0, comma);
      if (!is_alternative_name(name)) {
        report_bad_value(ctx, line, "AN", *alternatives, "comma-separated alternative names");
        break;
      }
      // The SN of this line is already declared by now, so an AN that repeats it counts as a
      // duplicate.
      if (references_.position_of(name) || !alternative_names_.emplace(name).second) {
        report_duplicate(ctx, line, "@SQ AN name", name);
        break;
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (const auto alternate_locus = tag_value(fields, "AH");
      alternate_locus && *alternate_locus != "*" && !is_valid_reference_name(*alternate_locus)) {
    report_bad_value(ctx, line, "AH", *alternate_locus, "'*' or a reference region");
  }
  if (const auto md5 = tag_value(fields, "M5"); md5 && !is_md5(*md5)) {
    report_bad_value(ctx, line, "M5", *md5, "32 lower-case hex digits");
  }
  if (const auto topology = tag_value(fields, "TP");
      topology && !is_one_of(*topology, {"linear", "circular"})) {
    report_bad_value(ctx, line, "TP", *topology, "linear or circular");
  } else if (topology && *topology == "circular" && first_name) {
    // Only the first SN of a line becomes circular.
    circular_.emplace(*first_name);
  }
  // The callee dereferences the genome without a test of its own, so this null check has to stay
  // in front of the call.
  if (ctx.options.genome != nullptr && first_name) {
    check_sq_against_reference(ctx, line, fields, *first_name, length);
  }
}

// Length and digest are judged separately, so one line can give both SAM031 and SAM032.
void SamHeader::check_sq_against_reference(LintContext& ctx, std::string_view line,
                                           std::string_view fields, std::string_view name,
                                           std::optional<std::uint64_t> length) {
  const ReferenceGenome& genome = *ctx.options.genome;
  const FastaIndexEntry* contig = genome.find(name);
  // A reference the genome lacks is reported where records name it.
  if (contig == nullptr) return;
  if (length && *length != contig->length) {
    ctx.add({.rule = rule("SAM031"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Use the reference the file was aligned to, or the @SQ lines of that "
                     "reference"},
            "@SQ '{}' has length {} but the reference's contig has length {}", name, *length,
            contig->length);
  }
  const auto md5 = tag_value(fields, "M5");
  if (!md5 || !genome.has_sequences()) return;
  const std::string_view reference_md5 = genome.md5(*contig);
  // An empty digest means there is nothing to compare, not a mismatch. Case is ignored because
  // is_md5 has already reported upper-case digits.
  if (reference_md5.empty() || equals_ascii_ignoring_case(*md5, reference_md5)) return;
  ctx.add({.rule = rule("SAM032"),
           .severity = Severity::Error,
           .col = 1,
           .content = line,
           .help = "The M5 of @SQ is the MD5 of the contig's bases: the file was aligned to "
                   "another assembly, or its header names the wrong one"},
          "@SQ '{}' has M5 {} but the reference's contig has MD5 {}", name, *md5, reference_md5);
}

}  // namespace seqvet
