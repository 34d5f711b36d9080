#pragma once

#include <string_view>

namespace seqvet {

// A reference sequence name as SAM (@SQ SN, RNAME, RNEXT) and VCF (CHROM, ##contig ID) allow it:
// printable ASCII without \ , " ' ( ) [ ] { } < >, and not beginning with '*' or '='.
bool is_valid_reference_name(std::string_view name);

}  // namespace seqvet
