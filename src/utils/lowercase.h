#pragma once

#include <string>
#include <string_view>

namespace seqvet {

// Full default Unicode lower-casing (the root locale's mapping, with the final-sigma rule and the
// one-to-many mappings such as U+0130 to "i" + U+0307). ASCII text takes a fast path; other text
// goes through ICU, whose character data also supplies the cased and case-ignorable properties
// of the final-sigma rule. Bytes that are not valid UTF-8 are copied unchanged and count as
// neither cased nor case-ignorable.
std::string to_lower_unicode(std::string_view text);

}  // namespace seqvet
