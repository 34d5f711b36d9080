/*
 * Orders contig names by building a key from each: case and one leading "chr" are dropped, then
 * the rest is classed, and the keys are compared by class, number and text.
 */
#include "utils/chr/contig_order.h"

#include "utils/lowercase.h"
#include "utils/parse_int.h"

namespace seqvet {

ContigKey contig_key(std::string_view name) {
  std::string core = to_lower_unicode(name);
  if (core.size() >= 3 && core.compare(0, 3, "chr") == 0) core.erase(0, 3);
  ContigKey key;
  // A digit string too large for 64 bits fails here and falls through to Other.
  if (auto number = parse_u64(core)) {
    key.contig_class = ContigKey::Class::Numeric;
    key.number = *number;
  } else if (core == "x") {
    key.contig_class = ContigKey::Class::X;
  } else if (core == "y") {
    key.contig_class = ContigKey::Class::Y;
  } else if (core == "m" || core == "mt") {
    key.contig_class = ContigKey::Class::Mitochondrial;
  } else {
    key.contig_class = ContigKey::Class::Other;
    key.text = std::move(core);
  }
  return key;
}

std::strong_ordering compare_contigs(std::string_view a, std::string_view b) {
  return contig_key(a) <=> contig_key(b);
}

}  // namespace seqvet
