/*
 * Converts contig names between the two styles by adding or removing "chr", with the mitochondrial
 * name as the special case.
 */
#include "utils/chr/conversion.h"

#include "utils/ascii_case.h"
#include "utils/chr/naming_style.h"

namespace seqvet {

std::string to_ucsc(std::string_view name) {
  if (has_chr_prefix(name)) return std::string(name);
  // "M" needs no branch, as the prefix alone makes it "chrM"; "MT" would become "chrMT".
  if (equals_ascii_ignoring_case(name, "mt")) return "chrM";
  std::string out = "chr";
  out += name;
  return out;
}

std::string to_ensembl(std::string_view name) {
  if (!has_chr_prefix(name)) return std::string(name);
  const std::string_view rest = name.substr(3);
  if (equals_ascii_ignoring_case(rest, "m") || equals_ascii_ignoring_case(rest, "mt")) return "MT";
  return std::string(rest);
}

}  // namespace seqvet
