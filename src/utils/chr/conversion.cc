#include "utils/chr/conversion.h"

#include "utils/chr/naming_style.h"

namespace seqvet {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

std::string to_ucsc(std::string_view name) {
  if (has_chr_prefix(name)) return std::string(name);
  if (equals_ignoring_ascii_case(name, "mt")) return "chrM";
  std::string out = "chr";
  out += name;
  return out;
}

std::string to_ensembl(std::string_view name) {
  if (!has_chr_prefix(name)) return std::string(name);
  const std::string_view rest = name.substr(3);
  if (equals_ignoring_ascii_case(rest, "m") || equals_ignoring_ascii_case(rest, "mt")) return "MT";
  return std::string(rest);
}

}  // namespace seqvet
