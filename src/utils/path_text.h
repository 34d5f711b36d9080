#pragma once

#include <string>
#include <string_view>

#include "utils/utf8.h"

namespace seqvet {

// A raw path as display text: each invalid UTF-8 sequence becomes U+FFFD.
inline std::string path_text(std::string_view raw_path) { return utf8_lossy(raw_path); }

}  // namespace seqvet
