#pragma once

#include <string>
#include <string_view>

namespace seqvet {

// "1" -> "chr1", "MT"/"mt" -> "chrM"; names already prefixed (any case) are kept as they are.
std::string to_ucsc(std::string_view name);

// "chr1" -> "1", "chrM"/"chrMT" (any case) -> "MT"; names without the prefix are kept.
std::string to_ensembl(std::string_view name);

}  // namespace seqvet
