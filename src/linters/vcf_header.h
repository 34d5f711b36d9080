#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/string_hash.h"

namespace seqvet {

// The Type of an INFO or FORMAT field.
enum class VcfType { Integer, Float, Flag, Character, String };

// What the Number of an INFO or FORMAT field says about its count of values.
enum class VcfNumber {
  Fixed,        // `count` values
  PerAlt,       // A: one per ALT allele
  PerAllele,    // R: one per allele, REF included
  PerGenotype,  // G: one per possible genotype
  Any,          // '.', and the kinds whose count depends on what is not checked (P, LA, LR, LG, M)
};

struct VcfFieldDefinition {
  VcfType type = VcfType::String;
  VcfNumber number = VcfNumber::Any;
  std::uint32_t count = 0;  // for VcfNumber::Fixed
};

std::string_view vcf_type_name(VcfType type);

// The definitions of a VCF header, read from its meta-information lines: INFO, FORMAT and
// FILTER keys, contigs and their lengths, and the sample names of the #CHROM line.
class VcfHeader {
 public:
  // Reads a meta-information line ("##..."). Returns why it is malformed, when it is one of the
  // structured lines that are checked (INFO, FORMAT, FILTER, contig) and malformed; what can be
  // used of a malformed definition is still defined (an unknown Type is taken as String, an
  // unknown Number as '.').
  std::optional<std::string> read_meta_line(std::string_view line);

  const VcfFieldDefinition* info(std::string_view id) const { return find(info_, id); }
  const VcfFieldDefinition* format(std::string_view id) const { return find(format_, id); }
  bool filter_declared(std::string_view id) const {
    return id == "PASS" || filters_.find(id) != filters_.end();
  }

  // Contigs: whether the header declares any, and the length of one (0 when its line gave none).
  bool declares_contigs() const { return !contigs_.empty(); }
  std::optional<std::uint64_t> contig_length(std::string_view name) const;

  // The contig the last meta-information line declared, when it was a ##contig line with an ID;
  // `length` is 0 when the line gave none (or not a valid one).
  struct DeclaredContig {
    std::string_view id;
    std::uint64_t length = 0;
  };
  std::optional<DeclaredContig> last_contig() const {
    if (!last_contig_declared_) return std::nullopt;
    return DeclaredContig{last_contig_id_, last_contig_length_};
  }

  // The sample names of the #CHROM line; the first name that repeats an earlier one, if any.
  std::optional<std::string_view> read_samples(std::string_view column_header);
  const std::vector<std::string>& samples() const { return samples_; }

 private:
  template <class Map>
  static const VcfFieldDefinition* find(const Map& map, std::string_view id) {
    const auto it = map.find(id);
    return it == map.end() ? nullptr : &it->second;
  }

  StringMap<VcfFieldDefinition> info_;
  StringMap<VcfFieldDefinition> format_;
  StringSet filters_;
  StringMap<std::uint64_t> contigs_;
  bool last_contig_declared_ = false;
  std::string last_contig_id_;
  std::uint64_t last_contig_length_ = 0;
  std::vector<std::string> samples_;
};

// INFO and FORMAT keys: [A-Za-z_][0-9A-Za-z_.]*, or 1000G.
bool is_valid_vcf_key(std::string_view key);

}  // namespace seqvet
