#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace seqvet {

// The value of htslib's CRAM reference search path (REF_PATH) that keeps only its local
// directories and file templates: every entry that begins with a URL scheme in any spelling
// ("http:", "http::/" escaped, "|https://", "URL=...", "s3+https:") is dropped. The local cache
// template `ref_cache` (REF_CACHE) comes first, as one more place to look in. Without a local
// entry the path is one that names no file, so htslib never falls back to its default of a
// reference server on the network.
std::string local_reference_path(std::optional<std::string_view> ref_path,
                                 std::optional<std::string_view> ref_cache = std::nullopt);

}  // namespace seqvet
