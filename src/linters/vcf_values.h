#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "linters/vcf_header.h"

namespace seqvet {

// Values of VCF records.

// An Integer value: an optional sign and digits, within [-2^31 + 8, 2^31 - 1] (the values below
// are reserved by the binary encoding).
bool is_vcf_integer(std::string_view text);

// A Float value: a decimal number with an optional exponent, or INF, INFINITY or NAN (any case,
// optional sign).
bool is_vcf_float(std::string_view text);

// Whether one value (not the missing value '.') fits `type`.
bool fits_type(VcfType type, std::string_view value);

// A genotype: allele indexes or '.' separated by '/' or '|'; from VCF 4.4 on
// (`leading_phase`) the first may be preceded by '/' or '|' as well.
struct Genotype {
  bool well_formed = false;
  std::uint32_t ploidy = 0;         // the number of alleles it names
  std::uint64_t largest_index = 0;  // the largest allele index it names
  bool index_overflow = false;      // an index too large to read
};
Genotype read_genotype(std::string_view gt, bool leading_phase = false);

// One allele of ALT: bases (A, C, G, T, N in either case), a symbolic allele <ID>, '*', or a
// breakend (bases joined to [chrom:pos[ or ]chrom:pos], or a single breakend .bases / bases.).
bool is_valid_alt_allele(std::string_view allele);

// How many values `definition` expects for a record with `alt_count` ALT alleles and, for a
// per-genotype field, a sample of `ploidy`; nothing when the count is not checked.
std::optional<std::uint64_t> expected_value_count(const VcfFieldDefinition& definition,
                                                  std::uint64_t alt_count, std::uint32_t ploidy);

}  // namespace seqvet
