#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "utils/chr/chr_style.h"

namespace seqvet {

// A header line that names a contig, with that name converted to `style`: the ID of a VCF
// "##contig=<ID=…,…>" line (its other fields kept) or the seqid of a GFF3 "##sequence-region"
// line (the white space and the coordinates kept). Nothing when the line names no contig or the
// name is already in that style.
std::optional<std::string> rename_header_contig(std::string_view line, bool is_vcf, ChrStyle style);

}  // namespace seqvet
