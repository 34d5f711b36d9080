/*
 * Decides whether single pieces of a VCF record are well formed and how many values a field must
 * hold. The functions keep no state and report no diagnostics; turning a result into a finding is
 * left to the caller. The ploidy counted by read_genotype is what expected_value_count needs for
 * fields with one value per genotype, and the ALT check is built from the small helpers in the
 * anonymous namespace.
 */
#include "linters/vcf_values.h"

#include <cstddef>

#include "utils/float_text.h"
#include "utils/parse_int.h"

namespace seqvet {
namespace {

// BCF reserves the eight lowest 32-bit values, so the smallest integer accepted is -2147483640.
constexpr std::int64_t kMinVcfInteger = -2147483648LL + 8;
constexpr std::int64_t kMaxVcfInteger = 2147483647LL;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_base(char c) {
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

bool all_bases(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!is_base(c)) return false;
  }
  return true;
}

// "[chrom:pos[" or "]chrom:pos]" with the same bracket on both ends; chrom may be "<ID>".
bool is_mate_position(std::string_view text) {
  // The shortest text that can pass has five characters, such as "[1:2[".
  if (text.size() < 5 || (text.front() != '[' && text.front() != ']') ||
      text.back() != text.front()) {
    return false;
  }
  const std::string_view inner = text.substr(1, text.size() - 2);
  // Splitting at the last colon lets a contig name contain colons: "HLA:01:5" gives "HLA:01" and
  // 5.
  const std::size_t colon = inner.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view chrom = inner.substr(0, colon);
  if (chrom.find_first_of("[]") != std::string_view::npos) return false;
  std::uint64_t pos;
  return read_u64(inner.substr(colon + 1), pos) && inner[colon + 1] != '+';
}

}  // namespace

bool is_vcf_integer(std::string_view text) {
  std::int64_t value;
  return read_i64(text, value) && value >= kMinVcfInteger && value <= kMaxVcfInteger;
}

bool is_vcf_float(std::string_view text) { return is_float_text(text); }

bool fits_type(VcfType type, std::string_view value) {
  switch (type) {
    case VcfType::Integer:
      return is_vcf_integer(value);
    case VcfType::Float:
      return is_vcf_float(value);
    case VcfType::Character:
      return value.size() == 1;
    // A Flag passes whatever its value, so refusing one such as DB=yes is up to the caller.
    case VcfType::Flag:
    case VcfType::String:
      return true;
  }
  return true;
}

Genotype read_genotype(std::string_view gt, bool leading_phase) {
  Genotype genotype;
  if (gt.empty()) return genotype;
  std::size_t i = 0;
  if (leading_phase && (gt[0] == '/' || gt[0] == '|')) ++i;
  for (;;) {
    if (i < gt.size() && gt[i] == '.') {
      ++i;
    } else {
      const std::size_t start = i;
      std::uint64_t index = 0;
      while (i < gt.size() && is_digit(gt[i])) {
        // Digits stop being added once the index exceeds UINT32_MAX, so the 64-bit value cannot
        // wrap however long the number is.
        if (index > UINT32_MAX) {
          genotype.index_overflow = true;
        } else {
          index = index * 10 + static_cast<std::uint64_t>(gt[i] - '0');
        }
        ++i;
      }
      // No digit where an allele belongs, as in "A/1" or "0/": well_formed stays false and the
      // other members cover only the alleles read so far.
      if (i == start) return genotype;
      if (index > genotype.largest_index) genotype.largest_index = index;
    }
    ++genotype.ploidy;
    if (i == gt.size()) break;
    if (gt[i] != '/' && gt[i] != '|') return genotype;
    ++i;
  }
  genotype.well_formed = true;
  return genotype;
}

bool is_valid_alt_allele(std::string_view allele) {
  if (allele.empty()) return false;
  if (allele == "*") return true;
  if (allele.front() == '<') {
    return allele.size() > 2 && allele.back() == '>' &&
           allele.substr(1, allele.size() - 2).find_first_of("<>, ") == std::string_view::npos;
  }
  // all_bases is false for empty text, so a lone "." fails both single breakend forms below.
  if (all_bases(allele)) return true;
  // Single breakends: ".ACGT" or "ACGT."
  if (allele.front() == '.') return all_bases(allele.substr(1));
  if (allele.back() == '.') return all_bases(allele.substr(0, allele.size() - 1));
  // Mate breakends: bases then [p[ or ]p], or [p[ or ]p] then bases.
  if (allele.front() == '[' || allele.front() == ']') {
    const std::size_t close = allele.find(allele.front(), 1);
    if (close == std::string_view::npos) return false;
    return is_mate_position(allele.substr(0, close + 1)) && all_bases(allele.substr(close + 1));
  }
  // "G]chr2:5]" splits into "G" and "]chr2:5]", and both parts must pass.
  const std::size_t open = allele.find_first_of("[]");
  if (open == std::string_view::npos) return false;
  return all_bases(allele.substr(0, open)) && is_mate_position(allele.substr(open));
}

std::optional<std::uint64_t> expected_value_count(const VcfFieldDefinition& definition,
                                                  std::uint64_t alt_count, std::uint32_t ploidy) {
  switch (definition.number) {
    case VcfNumber::Fixed:
      return definition.count;
    case VcfNumber::PerAlt:
      return alt_count;
    case VcfNumber::PerAllele:
      return alt_count + 1;
    case VcfNumber::PerGenotype: {
      // Genotypes of `ploidy` alleles out of n: (n + ploidy - 1) choose ploidy.
      const std::uint64_t n = alt_count + 1;
      if (ploidy == 0 || ploidy > 8 || n > 64) return std::nullopt;
      std::uint64_t count = 1;
      // The division is exact at each step, because every intermediate count is itself a binomial
      // coefficient. Three alleles with ploidy 2 give 1, 3, then 3 * 4 / 2 = 6. The bounds above
      // keep the product within 64 bits.
      for (std::uint32_t k = 1; k <= ploidy; ++k) count = count * (n + k - 1) / k;
      return count;
    }
    case VcfNumber::Any:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace seqvet
