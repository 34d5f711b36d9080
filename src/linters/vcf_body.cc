/*
 * Checks the body records of a VCF, given their TAB offsets, CHROM and parsed POS. A record first
 * meets a fast test; one it cannot vouch for goes to the full checks, which split it again and add
 * the findings. Those checks store the CHROM, contig, FILTER, INFO keys and FORMAT they saw, and
 * the fast test compares the next record with them. For input read in chunks, begin_chunk() comes
 * first and findings that depend on earlier chunks are deferred as events; the merge then calls
 * apply() for a chunk's events before absorb().
 */
#include "linters/vcf_body.h"

#include <fmt/format.h>

#include <utility>

#include "linters/reference_name.h"
#include "linters/tab_columns.h"
#include "linters/vcf_values.h"
#include "utils/byte_classes.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

// The part of `text` before the first `separator`, and the rest after it (empty when there is
// none, with `found` false).
struct Split {
  std::string_view head;
  std::string_view rest;
  // Tells "K=" (found, with an empty rest) from "K" (not found), which check_info() needs to see
  // whether an entry has a value.
  bool found;
};

// Fields are short: a plain loop beats a call to memchr.
[[gnu::always_inline]] inline Split split_at(std::string_view text, char separator) {
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  for (const char* p = begin; p != end; ++p) {
    if (*p == separator) {
      return {std::string_view(begin, static_cast<std::size_t>(p - begin)),
              std::string_view(p + 1, static_cast<std::size_t>(end - p - 1)), true};
    }
  }
  return {text, {}, false};
}

// Whether one value fits its type; an integer of up to nine digits, the common case, is told
// without parsing.
[[gnu::always_inline]] inline bool value_fits(VcfType type, std::string_view value) {
  // Nine digits stop at 999999999, below the 32-bit limit of 2147483647, so no range check is
  // needed. Longer, signed, missing and empty values are left to fits_type().
  if (type == VcfType::Integer && !value.empty() && value.size() <= 9) {
    bool digits = true;
    for (char c : value) digits &= c >= '0' && c <= '9';
    if (digits) return true;
  }
  return fits_type(type, value);
}

std::size_t count_values(std::string_view values) { return count_byte(values, ',') + 1; }

// Records without ALT alleles ('.') often carry per-allele values for an allele they do not
// list (AC=0, three PL values): their counts are not checked.
bool counts_per_allele_unknown(const VcfFieldDefinition& definition, std::uint64_t alt_count) {
  return alt_count == 0 && definition.number != VcfNumber::Fixed &&
         definition.number != VcfNumber::Any;
}

// Text may hold commas of its own ("a, b"): the values of a String field are not counted.
bool counts_values(const VcfFieldDefinition& definition) {
  return definition.type != VcfType::String;
}

constexpr std::string_view kTypeHelp =
    "Write values of the Type their ##INFO or ##FORMAT line declares ('.' when missing)";
constexpr std::string_view kNumberHelp =
    "Write as many values as the Number of the ##INFO or ##FORMAT line declares: A one per ALT "
    "allele, R one per allele, G one per genotype";

}  // namespace

namespace {

bool is_base_byte(char c) {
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

// Digits with at most one point: the QUAL and Float values of the common case.
[[gnu::always_inline]] inline bool is_plain_decimal(std::string_view text) {
  // A digit is required, so "." and an empty text fail while "5." and ".5" pass. A sign or an
  // exponent fails too, and check_qual() then asks is_vcf_float().
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

bool is_dot(std::string_view text) { return text.size() == 1 && text[0] == '.'; }

// "<ID>": a contig of the assembly file, named in angle brackets.
bool is_assembly_contig(std::string_view chrom) {
  return chrom.size() > 2 && chrom.front() == '<' && chrom.back() == '>' &&
         is_valid_reference_name(chrom.substr(1, chrom.size() - 2));
}

// Whether `count` values fit the Number of `definition` in a record of `alt_count` ALT alleles
// and a genotype of `ploidy` alleles.
[[gnu::always_inline]] inline bool count_fits(const VcfFieldDefinition& definition,
                                              std::uint64_t count, std::uint64_t alt_count,
                                              std::uint32_t ploidy) {
  // False means that the count is not known to fit, and the full checks decide. That is why a
  // ploidy other than 1 or 2 may return false whatever the count.
  switch (definition.number) {
    case VcfNumber::Fixed:
      return count == definition.count;
    case VcfNumber::PerAlt:
      return alt_count == 0 || count == alt_count;
    case VcfNumber::PerAllele:
      return alt_count == 0 || count == alt_count + 1;
    case VcfNumber::PerGenotype: {
      if (alt_count == 0) return true;
      const std::uint64_t alleles = alt_count + 1;
      // Unordered pairs of alleles, repeats included: 2 ALTs make 3 alleles and 3 * 4 / 2 = 6
      // diploid genotypes, against 3 haploid ones.
      if (ploidy == 2) return count == alleles * (alleles + 1) / 2;
      if (ploidy == 1) return count == alleles;
      return false;
    }
    case VcfNumber::Any:
      return true;
  }
  return false;
}

// Whether `values` (comma-separated, or '.') certainly fit `definition`: their type and, where
// counted, their number. False when unsure. One pass over the bytes.
[[gnu::always_inline]] inline bool values_known_clean(const VcfFieldDefinition& definition,
                                                      std::string_view values,
                                                      std::uint64_t alt_count,
                                                      std::uint32_t ploidy) {
  const VcfType type = definition.type;
  if (type == VcfType::String) return true;  // neither type nor count is checked
  if (type == VcfType::Flag || values.empty()) return false;
  if (is_dot(values)) return true;
  std::uint64_t count = 1;
  if (type == VcfType::Integer) {
    // Items of one to nine digits, or '.'.
    std::size_t digits = 0;
    bool dot = false;
    for (char c : values) {
      if (c >= '0' && c <= '9') {
        // A digit after a '.' in the same item, as in ".5", is no integer, and a tenth digit may
        // pass 32 bits: both are left to the full checks.
        if (dot || ++digits > 9) return false;
      } else if (c == ',') {
        if (digits == 0 && !dot) return false;
        digits = 0;
        dot = false;
        ++count;
      } else if (c == '.' && digits == 0 && !dot) {
        dot = true;
      } else {
        return false;
      }
    }
    if (digits == 0 && !dot) return false;
  } else if (type == VcfType::Float) {
    // Items of digits with at most one point (or '.' alone).
    bool digit = false;
    // A lone '.' sets it too, so "1.5,." counts as 2 items. Signs, exponents and words return
    // false and are left to fits_type().
    bool point = false;
    for (char c : values) {
      if (c >= '0' && c <= '9') {
        digit = true;
      } else if (c == '.' && !point) {
        point = true;
      } else if (c == ',') {
        if (!digit && !point) return false;
        digit = point = false;
        ++count;
      } else {
        return false;
      }
    }
    if (!digit && !point) return false;
  } else {
    // Character: single characters.
    for (std::size_t i = 0; i < values.size(); i += 2) {
      if (values[i] == ',' || (i + 1 < values.size() && values[i + 1] != ',')) return false;
    }
    count = (values.size() + 1) / 2;
  }
  return count_fits(definition, count, alt_count, ploidy);
}

// Whether the `n` bytes of `text` at `at`, whose classes `classes` holds, certainly fit
// `definition`, as values_known_clean() tells, from the bits of their commas, dots and digits.
template <class Classes>
[[gnu::always_inline]] inline bool indexed_values_known_clean(
    const Classes& classes, std::string_view text, std::size_t at, std::size_t n,
    const VcfFieldDefinition& definition, std::uint64_t alt_count, std::uint32_t ploidy) {
  namespace C = byte_class;
  const VcfType type = definition.type;
  if (type == VcfType::String) return true;
  if (type == VcfType::Flag || n == 0) return false;
  if (n == 1 && text[at] == '.') return true;
  if ((type != VcfType::Integer && type != VcfType::Float) || n > 64) {
    return values_known_clean(definition, text.substr(at, n), alt_count, ploidy);
  }
  // Bit i of the masks below stands for the byte at + i, so neighbouring bytes are compared by
  // shifting a mask by one.
  const std::uint64_t all = C::low_bits(n);
  const std::uint64_t last = std::uint64_t{1} << (n - 1);
  const std::uint64_t comma = classes.template bits<C::kComma>(at, n);
  const std::uint64_t dot = classes.template bits<C::kDot>(at, n);
  // Once this holds, a byte that is neither comma nor dot is a digit; the tests below rely on it.
  if ((comma | dot | classes.template bits<C::kDigit>(at, n)) != all) return false;
  // An empty item: a comma first, last or after another.
  if ((comma & (1 | last)) != 0 || (comma & (comma >> 1)) != 0) return false;
  // In "1,.,3" the dot is bit 2 and the commas are bits 1 and 3: shifted up and down, both mark
  // bit 2, so the '.' stands alone. In "1.5" the dot has no comma or end beside it and fails.
  if (type == VcfType::Integer) {
    // A '.' is an item of its own, between commas or the ends.
    if ((dot & ~(((comma << 1) | 1) & ((comma >> 1) | last))) != 0) return false;
    // No item of ten digits or more: no run of ten bytes without a comma.
    std::uint64_t run = all & ~comma;
    // After the shifts by 1, 2, 4 and 2, a bit survives only where a run of 2, 4, 8 and then 10
    // bytes starts. A nine-digit item leaves none; "1234567890" leaves bit 0.
    run &= run >> 1;
    run &= run >> 2;
    run &= run >> 4;
    run &= run >> 2;
    if (run != 0) return false;
  } else if ((dot & (dot - 1)) != 0) {
    // Two points in one item, or items each with their own: told byte by byte.
    if (comma == 0) return false;
    return values_known_clean(definition, text.substr(at, n), alt_count, ploidy);
  }
  return count_fits(definition, std::uint64_t{C::count_bits(comma)} + 1, alt_count, ploidy);
}

// Whether the `n` bytes at `at` certainly fit a definition of `kind` (not kNone): as
// indexed_values_known_clean() tells, with the single Integer and Float told from two masks.
template <class Classes>
[[gnu::always_inline]] inline bool kind_known_clean(VcfValueKind kind,
                                                    const VcfFieldDefinition& definition,
                                                    const Classes& classes, std::string_view text,
                                                    std::size_t at, std::size_t n,
                                                    std::uint64_t alt_count, std::uint32_t ploidy) {
  namespace C = byte_class;
  // The kind must come from vcf_value_kind() of this same definition: the String, single Integer
  // and single Float cases answer without reading the definition.
  switch (kind) {
    case VcfValueKind::kString:
      return true;
    case VcfValueKind::kInteger1:
      // Up to nine digits, or '.'.
      if (n == 1 && text[at] == '.') return true;
      // One test for 1 to 9: with n = 0 the unsigned subtraction wraps to a huge number and fails.
      // A comma is no digit, so a second value fails as well.
      return n - 1 < 9 && classes.template bits<C::kDigit>(at, n) == C::low_bits(n);
    case VcfValueKind::kFloat1: {
      // Digits with at most one point, or '.'.
      if (n - 1 >= 64) break;
      const std::uint64_t dot = classes.template bits<C::kDot>(at, n);
      return (classes.template bits<C::kDigit>(at, n) | dot) == C::low_bits(n) &&
             (dot & (dot - 1)) == 0;
    }
    default:
      break;
  }
  return indexed_values_known_clean(classes, text, at, n, definition, alt_count, ploidy);
}

// A genotype of allele indexes up to `alt_count` (or '.') and separators, each index at most
// two digits: the common case. Sets the ploidy.
[[gnu::always_inline]] inline bool genotype_known_clean(std::string_view gt,
                                                        std::uint64_t alt_count,
                                                        std::uint32_t& ploidy) {
  const char* p = gt.data();
  const char* const end = p + gt.size();
  ploidy = 0;
  for (;;) {
    // "0/1" gives index 0, ploidy 1, the '/', index 1, ploidy 2, then the end. An empty genotype,
    // or one that ends in a separator as "0/" does, meets the end where an allele is due and
    // fails.
    if (p == end) return false;
    if (*p == '.') {
      ++p;
    } else {
      std::uint64_t index = 0;
      const char* start = p;
      // Takes at most three digits, so index stays below 1000 and cannot overflow; a fourth digit
      // is refused below and left to read_genotype().
      while (p != end && *p >= '0' && *p <= '9' && p - start < 3) {
        index = index * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
      }
      if (p == start || (p != end && *p >= '0' && *p <= '9')) return false;
      if (alt_count != 0 && index > alt_count) return false;
    }
    ++ploidy;
    if (p == end) return true;
    if (*p != '/' && *p != '|') return false;
    ++p;
  }
}

}  // namespace

// Reports nothing itself, and a true skips the full checks altogether. A test added to those
// checks therefore needs its counterpart here, or records that would fail it pass unseen.
bool VcfBodyChecker::known_clean(std::string_view line, const TabOffsets<7>& tabs,
                                 std::string_view chrom, std::optional<std::uint64_t> pos) const {
  if (!chrom_checked_ || !same_bytes(chrom, last_chrom_)) return false;
  if (header_.declares_contigs()) {
    if (!contig_.known || !same_bytes(chrom, contig_.name)) return false;
    // A record past the contig's length matters until its run has had the warning; after that the
    // rest of the run may pass. An undeclared contig has no length, and its name was dealt with
    // when the run began.
    if (contig_.length && pos && *contig_.length != 0 && *pos > *contig_.length &&
        !contig_.warned) {
      return false;
    }
  }
  // ALT: bases and commas, or '.'.
  const std::string_view alt = tab_column(line, tabs, 4);
  std::uint64_t alt_count = 0;
  if (!is_dot(alt)) {
    alt_count = 1;
    // True until the current allele has a base, which catches an empty ALT, "A,,C" and "A,".
    // "A,CT" ends with alt_count 2.
    bool empty_allele = true;
    for (char c : alt) {
      if (c == ',') {
        if (empty_allele) return false;
        ++alt_count;
        empty_allele = true;
      } else if (is_base_byte(c)) {
        empty_allele = false;
      } else {
        return false;
      }
    }
    if (empty_allele) return false;
  }
  const std::string_view qual = tab_column(line, tabs, 5);
  if (!is_dot(qual) && !is_plain_decimal(qual)) return false;
  const std::string_view filter = tab_column(line, tabs, 6);
  // last_filter_ is stored when all names of a FILTER are declared, so an equal one needs no
  // lookup. PASS and '.' need no declaration.
  if (!same_bytes(filter, last_filter_) && filter != "PASS" && !is_dot(filter)) return false;

  // INFO onwards: its delimiters, dots and digits are found in one vector pass.
  const std::size_t tail_start = tabs.offsets[6] + 1;
  const std::string_view tail(line.data() + tail_start, line.size() - tail_start);
  // Tails of up to kMaxSize bytes are indexed on the stack, longer ones in the member
  // tail_classes_, rebuilt for each such record. The template below reads either index the same
  // way.
  if (tail.size() <= ShortByteClasses::kMaxSize) {
    ShortByteClasses classes;
    classes.build(tail, tail_start);
    return tail_known_clean(classes, tail, alt_count);
  }
  tail_classes_.build(tail);
  return tail_known_clean(tail_classes_, tail, alt_count);
}

// Walks the tail through its class index and holds INFO and FORMAT to the exact key order last
// stored. Positions are offsets into the tail, and next() gives its limit when no such byte is
// left.
template <class Classes>
bool VcfBodyChecker::tail_known_clean(const Classes& classes, std::string_view tail,
                                      std::uint64_t alt_count) const {
  namespace C = byte_class;
  const std::size_t end = tail.size();
  std::size_t columns = 8;
  // INFO: the keys of the last record, in their order.
  const std::size_t info_end = classes.template next<C::kTab>(0, end);
  if (!(info_end == 1 && tail[0] == '.')) {
    if (!info_keys_distinct_) return false;
    std::size_t index = 0;
    std::size_t q = 0;
    for (;;) {
      const std::size_t key_end = classes.template next<C::kEquals | C::kSemicolon>(q, info_end);
      const std::string_view key(tail.data() + q, key_end - q);
      // An empty key is an empty entry, as in "A=1;;B=2" or after a last ';', which check_info()
      // skips but this walk does not follow. An invalid key is due a finding in each record, so it
      // may not pass.
      if (key.empty() || index >= info_key_count_ || !info_keys_[index].valid ||
          !same_bytes(info_keys_[index].key, key)) {
        return false;
      }
      // Null for an undeclared key, whose kind has to be kNone: for the other kinds that take a
      // value, *definition is read below.
      const VcfFieldDefinition* definition = info_keys_[index].definition;
      const VcfValueKind kind = info_keys_[index].kind;
      ++index;
      const bool has_value = key_end != info_end && tail[key_end] == '=';
      q = key_end;
      std::size_t value_start = key_end;
      if (has_value) {
        value_start = key_end + 1;
        q = classes.template next<C::kSemicolon>(value_start, info_end);
      }
      // A flag with a value goes to check_info(), which accepts 0 and 1. Other values are tested
      // with a ploidy of 2, as INFO has no genotype.
      if (kind == VcfValueKind::kFlag) {
        if (has_value) return false;
      } else if (kind != VcfValueKind::kNone &&
                 (!has_value || !kind_known_clean(kind, *definition, classes, tail, value_start,
                                                  q - value_start, alt_count, 2))) {
        return false;
      }
      if (q == info_end) break;
      ++q;  // the ';'
    }
    if (index != info_key_count_) return false;
  }
  if (info_end != end) {
    ++columns;
    // FORMAT: the keys of the last record.
    const std::size_t format_start = info_end + 1;
    std::size_t p = classes.template next<C::kTab>(format_start, end);
    const std::string_view format(tail.data() + format_start, p - format_start);
    const bool no_keys = is_dot(format);
    // A faulty FORMAT is reported for each record, so it may not pass even when unchanged. The
    // empty() test covers the time before a first FORMAT is stored, when format_ could equal an
    // empty column.
    if (!no_keys && (format_fault_ != FormatFault::kNone || format_keys_.empty() ||
                     !same_bytes(format, format_))) {
      return false;
    }
    const std::size_t key_count = format_definitions_.size();
    const VcfFieldDefinition* const* definitions = format_definitions_.data();
    const VcfValueKind* kinds = format_kinds_.data();
    while (p != end) {
      ++p;  // the TAB before a sample column
      ++columns;
      if (p == end) return false;  // an empty last column
      std::size_t key = 0;
      // Set by GT, which can only be the first key, before later values use it. Zero means no GT:
      // per-genotype counts are then tried as diploid, and haploid ones go to check_samples(),
      // which takes either.
      std::uint32_t ploidy = 0;
      for (;;) {
        const std::size_t value_start = p;
        p = classes.template next<C::kColon | C::kTab>(p, end);
        if (!no_keys) {
          if (key >= key_count) return false;
          if (key == gt_key_) {
            if (!genotype_known_clean(std::string_view(tail.data() + value_start, p - value_start),
                                      alt_count, ploidy)) {
              return false;
            }
          } else if (const VcfValueKind kind = kinds[key];
                     kind != VcfValueKind::kNone && p != value_start &&
                     !kind_known_clean(kind, *definitions[key], classes, tail, value_start,
                                       p - value_start, alt_count, ploidy == 0 ? 2 : ploidy)) {
            return false;
          }
        }
        ++key;
        if (p == end || tail[p] == '\t') break;
        ++p;  // the ':'
      }
    }
  }
  // A header count of 0 leaves the columns unchecked. With 9 header columns there is a FORMAT but
  // no sample, and a record may stop at INFO with 8. check() repeats this condition, so the two
  // must stay in step.
  return header_columns_ == 0 || columns == header_columns_ ||
         (header_columns_ == 9 && columns == 8);
}

// Needs the first seven TABs of the line in tabs. ALT is checked before INFO and the samples
// because their Number checks use its allele count.
void VcfBodyChecker::check(LintContext& ctx, std::string_view line, const TabOffsets<7>& tabs,
                           std::string_view chrom, std::optional<std::uint64_t> pos) {
  if (known_clean(line, tabs, chrom, pos)) [[likely]] {
    return;
  }
  const std::string_view rest = line.substr(tabs.offsets[6] + 1);  // INFO onwards
  const std::size_t columns = 8 + count_byte(rest, '\t');
  if (header_columns_ != 0 && columns != header_columns_ && !(header_columns_ == 9 && columns == 8))
      [[unlikely]] {
    ctx.add({.rule = rule("VCF011"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Each record has the columns of the #CHROM line: FORMAT and one per sample, "
                     "or the eight fixed columns alone"},
            "Record has {} columns but the #CHROM header line has {}", columns, header_columns_);
  }
  if (!chrom_checked_ || !same_bytes(chrom, last_chrom_)) [[unlikely]] {
    if (!chrom_checked_ && deferred_ != nullptr) {
      // The chunk's first CHROM may continue the run of the chunk before.
      last_chrom_.assign(chrom);
      // Set by hand, since check_chrom_name() does not run until the merge; otherwise the next
      // record would be deferred too.
      chrom_checked_ = true;
      deferred_->defer(ctx, {.kind = VcfEvent::Kind::Chrom, .line = line, .name = chrom});
    } else {
      check_chrom_name(ctx, line, chrom);
    }
  }
  // True from defer_first_contig_run() means that the contig needs no more work here. On false the
  // record begins a later run, which check_contig() judges at once.
  if (!in_first_run_ || !defer_first_contig_run(ctx, line, chrom, pos)) {
    check_contig(ctx, line, chrom, pos);
  }
  // Offsets count from 0 and reported columns from 1: with the TAB before ALT at offset 9, ALT
  // starts at byte 10, shown as column 11. CHROM has no TAB before it, so i must be at least 1.
  const auto column_col = [&](std::size_t i) { return tabs.offsets[i - 1] + 2; };
  const std::uint64_t alt_count = check_alt(ctx, line, tab_column(line, tabs, 4), column_col(4));
  check_qual(ctx, line, tab_column(line, tabs, 5), column_col(5));
  check_filter(ctx, line, tab_column(line, tabs, 6), column_col(6));
  const Split info = split_at(rest, '\t');
  check_info(ctx, line, info.head, column_col(7), alt_count);
  if (!info.found) return;
  const Split format = split_at(info.rest, '\t');
  // A FORMAT of '.' names no keys: the sample columns hold nothing to check.
  if (format.head == ".") return;
  const std::size_t format_col = column_col(7) + info.head.size() + 1;
  // After a FORMAT fault the definitions stop short of the faulty key, so the samples cannot be
  // read against them.
  if (!read_format(ctx, line, format.head, format_col) || !format.found) return;
  check_samples(ctx, line, format.rest, format_col + format.head.size() + 1, alt_count);
}

void VcfBodyChecker::check_chrom_name(LintContext& ctx, std::string_view line,
                                      std::string_view chrom) {
  // check() has made this test already, but apply() has not: here it keeps a run that crosses a
  // chunk border from being reported twice.
  if (chrom_checked_ && same_bytes(chrom, last_chrom_)) return;
  last_chrom_.assign(chrom);
  chrom_checked_ = true;
  if (!is_valid_reference_name(chrom) && !(assembly_contigs_ && is_assembly_contig(chrom))) {
    ctx.add({.rule = rule("VCF026"),
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = "Contig names are printable characters other than \\ , \" ' ( ) [ ] { } "
                     "< >, and do not begin with * or ="},
            "Invalid CHROM '{}'", chrom);
  }
}

// Comes before the first record of a chunk. The events must not be null, as
// defer_first_contig_run() uses them without a test. The cached INFO, FORMAT and FILTER stay,
// since their definitions come from the header and not from neighbouring records.
void VcfBodyChecker::begin_chunk(ChunkEvents<VcfEvent>* events) {
  deferred_ = events;
  in_first_run_ = true;
  // The record before the chunk is unknown here, so a CHROM or contig left from elsewhere must not
  // match the first record.
  chrom_checked_ = false;
  contig_ = CurrentContig();
}

// Returns true when the record needs no check_contig() now. With a length of 1000, first-run
// records at POS 10, 1200 and 1300 defer the first two, and the third adds nothing.
bool VcfBodyChecker::defer_first_contig_run(LintContext& ctx, std::string_view line,
                                            std::string_view chrom,
                                            std::optional<std::uint64_t> pos) {
  if (!header_.declares_contigs()) return true;
  if (contig_.known && !same_bytes(chrom, contig_.name)) {
    in_first_run_ = false;  // a run of the chunk's own: judged here
    return false;
  }
  // Until the merge, the copy knows neither whether the run was declared nor whether it was
  // warned about: the first record and the first one past the contig's length are deferred, after
  // which nothing of the run can be reported.
  const bool first = !contig_.known;
  if (first) {
    contig_.name.assign(chrom);
    contig_.known = true;
    contig_.length = header_.contig_length(chrom);
  }
  const bool beyond = contig_.length && pos && *contig_.length != 0 && *pos > *contig_.length;
  if (first || (beyond && !contig_.warned)) {
    deferred_->defer(ctx,
                     {.kind = VcfEvent::Kind::Contig, .line = line, .name = chrom, .pos = pos});
  }
  // Here warned means that the event has been handed over. It also lets known_clean() pass later
  // records of the run.
  if (beyond) contig_.warned = true;
  return true;
}

// Replays deferred checks on the checker that holds the state of the chunks before. Its deferred_
// must be null, or report_undeclared() would defer again. A chunk's events come before its
// absorb(), which replaces last_chrom_ and could make a deferred CHROM look already checked.
void VcfBodyChecker::apply(LintContext& ctx, const VcfEvent& event) {
  switch (event.kind) {
    case VcfEvent::Kind::Chrom:
      check_chrom_name(ctx, event.line, event.name);
      break;
    case VcfEvent::Kind::Contig:
      check_contig(ctx, event.line, event.name, event.pos);
      break;
    case VcfEvent::Kind::Undeclared:
      report_undeclared(ctx, event.line, event.text, event.name, event.col);
      break;
    default:
      break;
  }
}

// A chunk without records changes nothing: its chrom_checked_ is still false and in_first_run_
// still true. Undeclared names are not copied, as apply() enters them through report_undeclared().
void VcfBodyChecker::absorb(const VcfBodyChecker& chunk) {
  if (chunk.chrom_checked_) {
    last_chrom_ = chunk.last_chrom_;
    chrom_checked_ = true;
  }
  // A chunk still in its first run leaves the run's state to the checks deferred.
  if (!chunk.in_first_run_) contig_ = chunk.contig_;
}

void VcfBodyChecker::check_contig(LintContext& ctx, std::string_view line, std::string_view chrom,
                                  std::optional<std::uint64_t> pos) {
  if (!header_.declares_contigs()) return;
  // Records of one contig follow each other: it is looked up once per run of records.
  if (!same_bytes(chrom, contig_.name) || !contig_.known) [[unlikely]] {
    contig_.name.assign(chrom);
    contig_.known = true;
    contig_.length = header_.contig_length(chrom);
    // A contig that comes back later starts a new run and may be warned about again, while
    // report_undeclared() speaks once per name.
    contig_.warned = false;
    if (!contig_.length) report_undeclared(ctx, line, "contig", chrom, 1);
  }
  // The length is itself a valid position: with 1000, POS 1000 passes and 1001 does not. A length
  // of 0 sets no limit.
  if (!contig_.length || !pos || *contig_.length == 0 || *pos <= *contig_.length) [[likely]] {
    return;
  }
  if (contig_.warned) return;
  // Warned once per run of records.
  contig_.warned = true;
  ctx.add({.rule = rule("VCF020"),
           .severity = Severity::Warning,
           .col = chrom.size() + 2,
           .content = line,
           .help = "Check that the records and the ##contig lines come from the same assembly"},
          "POS {} is beyond the length {} declared for contig '{}'", *pos, *contig_.length, chrom);
}

std::uint64_t VcfBodyChecker::check_alt(LintContext& ctx, std::string_view line,
                                        std::string_view alt, std::size_t col) {
  if (alt == ".") return 0;
  std::uint64_t count = 0;
  std::string_view rest = alt;
  for (;;) {
    const Split allele = split_at(rest, ',');
    ++count;
    // The first invalid allele ends the check, and those after it are only counted. If the second
    // allele of "A,?,C" fails, count is 2 and the rest adds 1, for a total of 3.
    if (!is_valid_alt_allele(allele.head)) [[unlikely]] {
      ctx.add({.rule = rule("VCF017"),
               .severity = Severity::Error,
               .col = col,
               .content = line,
               .help = "ALT alleles are bases (A, C, G, T, N), <ID>, '*' or breakends, separated "
                       "by commas; '.' when there is none"},
              "Invalid ALT allele '{}'", allele.head);
      // The count still serves the Number checks.
      count += allele.found ? count_values(allele.rest) : 0;
      return count;
    }
    if (!allele.found) return count;
    rest = allele.rest;
  }
}

void VcfBodyChecker::check_qual(LintContext& ctx, std::string_view line, std::string_view qual,
                                std::size_t col) {
  if (qual == "." || is_vcf_float(qual)) [[likely]] {
    return;
  }
  ctx.add({.rule = rule("VCF021"),
           .severity = Severity::Error,
           .col = col,
           .content = line,
           .help = "QUAL is a Phred-scaled quality, or '.' when unknown"},
          "Invalid QUAL '{}' (expected a number or '.')", qual);
}

void VcfBodyChecker::check_filter(LintContext& ctx, std::string_view line, std::string_view filter,
                                  std::size_t col) {
  if (filter == "PASS" || filter == ".") return;
  std::string_view rest = filter;
  bool declared = true;
  for (;;) {
    const Split name = split_at(rest, ';');
    if (!header_.filter_declared(name.head)) {
      declared = false;
      report_undeclared(ctx, line, "FILTER", name.head, col);
    }
    if (!name.found) break;
    rest = name.rest;
  }
  // Stored only when all names are declared. With an undeclared one, later records of the same
  // FILTER take the full checks again, and report_undeclared() drops the repeats.
  if (declared) last_filter_.assign(filter);
}

void VcfBodyChecker::check_info(LintContext& ctx, std::string_view line, std::string_view info,
                                std::size_t col, std::uint64_t alt_count) {
  // Leaves the key cache alone, so a '.' between two records with the same keys does not spoil
  // their comparison.
  if (info == ".") return;
  std::size_t index = 0;
  bool same_keys = true;  // every key so far is the key the last record had at its place
  bool key_fault = false;
  std::string_view rest = info;
  for (bool more = true; more;) {
    const Split entry = split_at(rest, ';');
    rest = entry.rest;
    more = entry.found;
    if (entry.head.empty()) continue;
    const Split pair = split_at(entry.head, '=');
    const std::string_view key = pair.head;
    // The vector is not cut back: entries from info_key_count_ on are leftovers of longer records.
    // It must grow before the reference is taken, which a reallocation would invalidate.
    if (index == info_keys_.size()) info_keys_.emplace_back();
    CachedKey& cached = info_keys_[index];
    // An entry is looked up in the header when its key differs from the one last stored at that
    // place: after A;B;C, the record A;C;B refills the second and third.
    if (index >= info_key_count_ || !same_bytes(cached.key, key)) {
      same_keys = false;
      cached.key.assign(key);
      cached.definition = header_.info(key);
      cached.kind = vcf_value_kind(cached.definition);
      cached.valid = is_valid_vcf_key(key);
      if (!cached.definition && is_valid_vcf_key(key)) {
        report_undeclared(ctx, line, "INFO", key, col);
      }
    }
    ++index;
    if (!is_valid_vcf_key(key)) [[unlikely]] {
      if (!key_fault) {
        ctx.add({.rule = rule("VCF022"),
                 .severity = Severity::Error,
                 .col = col,
                 .content = line,
                 .help = "INFO and FORMAT keys are a letter or '_' followed by letters, digits, "
                         "'_' and '.', each once per record"},
                "Invalid INFO key '{}'", key);
      }
      key_fault = true;
      continue;
    }
    const VcfFieldDefinition* definition = cached.definition;
    if (definition == nullptr) continue;
    if (definition->type == VcfType::Flag) {
      // Some writers give flags the value 0 or 1; anything else is no flag.
      if (pair.found && pair.rest != "0" && pair.rest != "1") [[unlikely]] {
        ctx.add({.rule = rule("VCF014"),
                 .severity = Severity::Error,
                 .col = col,
                 .content = line,
                 .help = kTypeHelp},
                "INFO flag '{}' has a value ('{}')", key, pair.rest);
      }
      continue;
    }
    if (!pair.found) [[unlikely]] {
      ctx.add({.rule = rule("VCF014"),
               .severity = Severity::Error,
               .col = col,
               .content = line,
               .help = kTypeHelp},
              "INFO '{}' has no value (Type {})", key, vcf_type_name(definition->type));
      continue;
    }
    const std::string_view values = pair.rest;
    if (values == ".") continue;
    std::size_t count = 0;
    std::string_view value_rest = values;
    bool type_reported = false;
    for (bool more_values = true; more_values;) {
      const Split value = split_at(value_rest, ',');
      value_rest = value.rest;
      more_values = value.found;
      ++count;
      // After one misfit the loop goes on without type checks, because the Number check still
      // needs the full count.
      if (type_reported || value.head == "." || value_fits(definition->type, value.head)) continue;
      // END is a position, which may exceed 32 bits on long references.
      if (std::int64_t end; key == "END" && read_i64(value.head, end) && end > 0) continue;
      ctx.add({.rule = rule("VCF014"),
               .severity = Severity::Error,
               .col = col,
               .content = line,
               .help = kTypeHelp},
              "INFO '{}' value '{}' is not of Type {}", key, value.head,
              vcf_type_name(definition->type));
      type_reported = true;
    }
    // INFO has no genotype, so the ploidy is taken as 2 and per-genotype counts are then left out
    // of the test. With 2 ALTs, Number R expects 3 values and A expects 2.
    const auto expected = expected_value_count(*definition, alt_count, 2);
    if (expected && count != *expected && definition->number != VcfNumber::PerGenotype &&
        counts_values(*definition) && !counts_per_allele_unknown(*definition, alt_count))
        [[unlikely]] {
      ctx.add({.rule = rule("VCF015"),
               .severity = Severity::Error,
               .col = col,
               .content = line,
               .help = kNumberHelp},
              "INFO '{}' has the wrong number of values: {} where its Number expects {}", key,
              count, *expected);
    }
  }
  // Repeated keys: looked for only when the keys differ from the last record's.
  if (!same_keys || index != info_key_count_ || !info_keys_distinct_) {
    // An invalid key skips the comparison and leaves this true. known_clean() still refuses the
    // record, as that key's valid is false.
    info_keys_distinct_ = true;
    // Compares each key with those before it and stops at the first repeat: in A;B;A, i = 2 meets
    // j = 0.
    for (std::size_t i = 1; i < index && !key_fault; ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (info_keys_[i].key != info_keys_[j].key) continue;
        ctx.add({.rule = rule("VCF022"),
                 .severity = Severity::Error,
                 .col = col,
                 .content = line,
                 .help = "INFO and FORMAT keys are a letter or '_' followed by letters, digits, "
                         "'_' and '.', each once per record"},
                "INFO key '{}' occurs more than once", info_keys_[i].key);
        info_keys_distinct_ = false;
        key_fault = true;
        break;
      }
    }
  }
  info_key_count_ = index;
}

bool VcfBodyChecker::read_format(LintContext& ctx, std::string_view line, std::string_view format,
                                 std::size_t col) {
  // The parse is kept while the FORMAT text stays the same; undeclared keys were passed on when it
  // was made.
  if (!same_bytes(format, format_) || format_keys_.empty()) {
    format_.assign(format);
    format_keys_.clear();
    format_definitions_.clear();
    format_kinds_.clear();
    gt_key_ = SIZE_MAX;
    format_fault_ = FormatFault::kNone;
    // Split from the member and not from the argument, because format_keys_ holds views that must
    // outlive this record. A change of format_ makes them stale, so both are renewed together.
    std::string_view rest = format_;
    for (;;) {
      const Split key = split_at(rest, ':');
      const std::size_t index = format_keys_.size();
      format_keys_.push_back(key.head);
      if (!is_valid_vcf_key(key.head)) {
        format_fault_ = FormatFault::kInvalidKey;
      } else if (key.head == "GT" && index != 0) {
        format_fault_ = FormatFault::kGenotypeNotFirst;
      } else {
        for (std::size_t j = 0; j < index; ++j) {
          if (format_keys_[j] == key.head) format_fault_ = FormatFault::kRepeatedKey;
        }
      }
      // Parsing stops at the fault, which leaves format_keys_ one longer than the definitions and
      // kinds. The false returned below keeps the samples from being read with them.
      if (format_fault_ != FormatFault::kNone) {
        fault_key_ = key.head;
        break;
      }
      // GT passes the tests above only as the first key, so its index is 0. Without it, SIZE_MAX
      // matches no key.
      if (key.head == "GT") gt_key_ = 0;
      const VcfFieldDefinition* definition = header_.format(key.head);
      if (!definition) report_undeclared(ctx, line, "FORMAT", key.head, col);
      // Null for an undeclared key, and kept so that definitions and kinds share their indexes
      // with format_keys_.
      format_definitions_.push_back(definition);
      format_kinds_.push_back(vcf_value_kind(definition));
      if (!key.found) break;
      rest = key.rest;
    }
  }
  if (format_fault_ == FormatFault::kNone) return true;
  static constexpr std::string_view kKeyHelp =
      "FORMAT keys are a letter or '_' followed by letters, digits, '_' and '.', each once per "
      "record, with GT first";
  const Finding finding{.rule = rule("VCF022"),
                        .severity = Severity::Error,
                        .col = col,
                        .content = line,
                        .help = kKeyHelp};
  switch (format_fault_) {
    case FormatFault::kInvalidKey:
      ctx.add(finding, "Invalid FORMAT key '{}'", fault_key_);
      break;
    case FormatFault::kGenotypeNotFirst:
      ctx.add(finding, "FORMAT key '{}' must come first", fault_key_);
      break;
    case FormatFault::kRepeatedKey:
      ctx.add(finding, "FORMAT key '{}' occurs more than once", fault_key_);
      break;
    case FormatFault::kNone:
      break;
  }
  return false;
}

void VcfBodyChecker::check_samples(LintContext& ctx, std::string_view line,
                                   std::string_view samples, std::size_t col,
                                   std::uint64_t alt_count) {
  const std::size_t key_count = format_definitions_.size();
  // These flags limit each kind of finding to one per record, whichever sample or key it comes
  // from, so a fault repeated in all samples is told once.
  bool too_many_reported = false;
  bool genotype_reported = false;
  bool type_reported = false;
  bool number_reported = false;
  std::string_view rest = samples;
  for (std::size_t sample = 0;; ++sample) {
    const Split column = split_at(rest, '\t');
    rest = column.rest;
    if (column.head.empty() && !column.found) [[unlikely]] {
      // An empty last column (a line that ends in a TAB) is one VCF readers do not count;
      // within the line, an empty column is a sample whose values are all zero-length.
      ctx.add({.rule = rule("VCF011"),
               .severity = Severity::Error,
               .col = col,
               .content = line,
               .help = "Write '.' for a sample without values"},
              "The column of sample '{}' is empty", sample_name(sample));
      return;
    }
    std::uint32_t ploidy = 0;
    std::string_view values = column.head;
    for (std::size_t key = 0;; ++key) {
      const Split value = split_at(values, ':');
      values = value.rest;
      // The first value without a key gives the total: under two keys, "0/1:5:7:9" stops at key 2
      // with one value left, so 2 + 1 + 1 = 4.
      if (key >= key_count) {
        if (!too_many_reported) {
          ctx.add({.rule = rule("VCF012"),
                   .severity = Severity::Error,
                   .col = col,
                   .content = line,
                   .help = "A sample column holds at most one value per FORMAT key, in order"},
                  "Sample '{}' has {} values but FORMAT has {} keys", sample_name(sample),
                  key + 1 + (value.found ? count_byte(value.rest, ':') + 1 : 0), key_count);
          too_many_reported = true;
        }
        break;
      }
      if (key == gt_key_) {
        const Genotype genotype = read_genotype(value.head, genotype_phase_prefix_);
        ploidy = genotype.ploidy;
        // With no ALT ('.'), writers name alleles they did not list: only the syntax counts.
        const bool index_beyond = alt_count != 0 && genotype.largest_index > alt_count;
        if ((!genotype.well_formed || genotype.index_overflow || index_beyond) &&
            !genotype_reported) [[unlikely]] {
          genotype_reported = true;
          // A well-formed genotype without overflow can only be here for an allele beyond the ALT
          // count: "0/2" with one ALT names allele 2 where 0 and 1 exist.
          if (genotype.well_formed && !genotype.index_overflow) {
            ctx.add(
                {.rule = rule("VCF013"),
                 .severity = Severity::Error,
                 .col = col,
                 .content = line,
                 .help = "GT names alleles by index: 0 for REF, 1 for the first ALT, ..."},
                "Genotype '{}' of sample '{}' names allele {} but the record has alleles 0 to {}",
                value.head, sample_name(sample), genotype.largest_index, alt_count);
          } else {
            ctx.add({.rule = rule("VCF013"),
                     .severity = Severity::Error,
                     .col = col,
                     .content = line,
                     .help = "GT is allele indexes or '.' separated by '/' (unphased) or '|' "
                             "(phased), such as 0/1"},
                    "Invalid genotype '{}' of sample '{}'", value.head, sample_name(sample));
          }
        }
      } else if (const VcfFieldDefinition* definition = format_definitions_[key];
                 definition != nullptr && value.head != "." && !value.head.empty()) {
        std::size_t count = 0;
        std::string_view value_rest = value.head;
        for (bool more = true; more;) {
          const Split item = split_at(value_rest, ',');
          value_rest = item.rest;
          more = item.found;
          ++count;
          if (type_reported || item.head == "." || value_fits(definition->type, item.head))
            continue;
          ctx.add({.rule = rule("VCF014"),
                   .severity = Severity::Error,
                   .col = col,
                   .content = line,
                   .help = kTypeHelp},
                  "FORMAT '{}' value '{}' of sample '{}' is not of Type {}", format_keys_[key],
                  item.head, sample_name(sample), vcf_type_name(definition->type));
          type_reported = true;
        }
        if (!number_reported) {
          // Without a genotype to tell the ploidy, a per-genotype count may be haploid or
          // diploid.
          const bool any_ploidy = definition->number == VcfNumber::PerGenotype && ploidy == 0;
          // Without a ploidy the haploid count is expected and the diploid one accepted as well:
          // with one ALT, 2 or 3 values fit, and the message names both.
          const auto expected =
              expected_value_count(*definition, alt_count, any_ploidy ? 1 : ploidy);
          const auto diploid = expected_value_count(*definition, alt_count, 2);
          const bool mismatch = expected && count != *expected &&
                                !(any_ploidy && count == diploid) && counts_values(*definition) &&
                                !counts_per_allele_unknown(*definition, alt_count);
          if (mismatch) [[unlikely]] {
            number_reported = true;
            ctx.add({.rule = rule("VCF015"),
                     .severity = Severity::Error,
                     .col = col,
                     .content = line,
                     .help = kNumberHelp},
                    "FORMAT '{}' of sample '{}' has the wrong number of values: {} where its "
                    "Number expects {}",
                    format_keys_[key], sample_name(sample), count,
                    any_ploidy ? fmt::format("{} or {}", *expected, diploid.value_or(0))
                               : fmt::format("{}", *expected));
          }
        }
      }
      // Values left out at the end are accepted: "0/1" alone passes under GT:DP.
      if (!value.found) break;
    }
    if (!column.found) return;
    // Findings give the start of the sample's column, not of the value inside it; the 1 is for the
    // TAB.
    col += column.head.size() + 1;
  }
}

void VcfBodyChecker::report_undeclared(LintContext& ctx, std::string_view line,
                                       std::string_view kind, std::string_view key,
                                       std::size_t col) {
  // The kind is part of the id, so a key undeclared in both INFO and FORMAT gives two warnings.
  std::string id = fmt::format("{}/{}", kind, key);
  // Entered before deferring, so a chunk hands a name over once; the merging checker's own set
  // then drops what earlier chunks reported.
  if (!reported_undeclared_.emplace(std::move(id)).second) return;
  if (deferred_ != nullptr) {
    // Reported once per file: only the merge knows whether the chunks before reported it.
    // The key may lie in a buffer of this checker (the FORMAT keys): the event keeps a copy.
    deferred_->defer(ctx, {.kind = VcfEvent::Kind::Undeclared,
                           .line = line,
                           .name = deferred_->keep(key),
                           .text = kind,
                           .col = col});
    return;
  }
  if (kind == "contig") {
    ctx.add({.rule = rule("VCF019"),
             .severity = Severity::Warning,
             .col = col,
             .content = line,
             .help = "Add a ##contig line for every contig the records name"},
            "Contig '{}' is not declared by a ##contig line", key);
    return;
  }
  ctx.add({.rule = rule("VCF018"),
           .severity = Severity::Warning,
           .col = col,
           .content = line,
           .help = "Declare every INFO, FORMAT and FILTER key the records use with a ##INFO, "
                   "##FORMAT or ##FILTER line"},
          "{} '{}' is not declared in the header", kind, key);
}

std::string VcfBodyChecker::sample_name(std::size_t index) const {
  const auto& samples = header_.samples();
  // A record may have more sample columns than the header has names: with three names, index 3
  // becomes "#4".
  if (index < samples.size()) return samples[index];
  return fmt::format("#{}", index + 1);
}

}  // namespace seqvet
