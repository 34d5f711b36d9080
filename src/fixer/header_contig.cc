/*
 * Converts the contig name inside one header line and keeps the text around it. A finder for the
 * line's format returns the name's half-open range, and rename_header_contig converts that slice
 * and splices it back between the old prefix and suffix. The result is empty when no usable name
 * is found or the conversion changes nothing.
 */
#include "fixer/header_contig.h"

#include "utils/chr/conversion.h"

namespace seqvet {
namespace {

constexpr std::string_view kVcfContig = "##contig=<";
constexpr std::string_view kSequenceRegion = "##sequence-region";

struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// Where the value of the ID field of a VCF structured header lies; `fields` starts after "<".
// Values in double quotes may hold commas and escaped quotes.
std::optional<Span> vcf_id_value(std::string_view line, std::size_t fields) {
  std::size_t pos = fields;
  while (pos < line.size()) {
    const std::size_t equals = line.find('=', pos);
    if (equals == std::string_view::npos) return std::nullopt;
    // The whole key must match. In "##contig=<length=5,ID=2>" the first pass stops at the comma at
    // 18, and the second finds the value at [22, 23).
    const bool is_id = line.substr(pos, equals - pos) == "ID";
    std::size_t end = equals + 1;
    if (end < line.size() && line[end] == '"') {
      for (++end; end < line.size() && line[end] != '"'; ++end) {
        // Skips the escaped character, so \" does not close the value. A backslash at the very end
        // carries `end` one past the line, hence the < and >= tests below.
        if (line[end] == '\\') ++end;
      }
      if (end < line.size()) ++end;
    } else {
      while (end < line.size() && line[end] != ',' && line[end] != '>') ++end;
    }
    if (is_id) return Span{equals + 1, end};
    if (end >= line.size() || line[end] != ',') return std::nullopt;
    pos = end + 1;
  }
  return std::nullopt;
}

// Where the seqid of a GFF3 "##sequence-region seqid start end" line lies.
std::optional<Span> sequence_region_seqid(std::string_view line) {
  if (!line.starts_with(kSequenceRegion)) return std::nullopt;
  std::size_t begin = kSequenceRegion.size();
  const std::size_t after_keyword = begin;
  while (begin < line.size() && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
  // No blank after the keyword means a longer word such as "##sequence-regions"; blanks alone mean
  // no seqid.
  if (begin == after_keyword || begin == line.size()) return std::nullopt;
  std::size_t end = begin;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  return Span{begin, end};
}

}  // namespace

std::optional<std::string> rename_header_contig(std::string_view line, bool is_vcf,
                                                ChrStyle style) {
  std::optional<Span> name;
  if (is_vcf) {
    if (line.starts_with(kVcfContig)) name = vcf_id_value(line, kVcfContig.size());
  } else {
    name = sequence_region_seqid(line);
  }
  // The empty-range test comes first because it also covers a name starting at the line's end,
  // where there is no character to look at. A quoted ID is left alone.
  if (!name || name->begin == name->end || line[name->begin] == '"') return std::nullopt;
  const std::string_view old_name = line.substr(name->begin, name->end - name->begin);
  const std::string new_name = style == ChrStyle::Ucsc ? to_ucsc(old_name) : to_ensembl(old_name);
  if (new_name == old_name) return std::nullopt;
  std::string out(line.substr(0, name->begin));
  out += new_name;
  out += line.substr(name->end);
  return out;
}

}  // namespace seqvet
