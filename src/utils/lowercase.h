#pragma once

#include <string>
#include <string_view>

namespace seqvet {

// Full default Unicode lower-casing of valid UTF-8 text. ASCII text takes a fast path; other
// characters use utf8proc's mapping plus the two full mappings it lacks (U+0130 becomes
// "i" + U+0307, and a capital sigma at the end of a word becomes the final sigma U+03C2).
std::string to_lower_unicode(std::string_view text);

}  // namespace seqvet
