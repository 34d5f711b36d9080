#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace seqvet {

// The value of htslib's CRAM reference search path (REF_PATH) that keeps only its local
// directories and file templates: URL entries ("http:", "https:", "ftp:", "URL=..." and any
// "scheme://...") are dropped. Unset, empty or without a local entry, the path is one that names
// no file, so htslib never falls back to its default of a reference server on the network.
std::string local_reference_path(std::optional<std::string_view> ref_path);

}  // namespace seqvet
