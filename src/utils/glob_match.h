#pragma once

#include <string_view>

namespace seqvet {

// Whether `path` (components separated by '/') matches `pattern`, in the manner of .gitignore
// patterns: '*' matches any run of characters within one component, '?' one character other than
// '/', and '**' as a whole component any number of components, none included ("**/x", "a/**",
// "a/**/b"). Every other character matches itself.
bool glob_match(std::string_view pattern, std::string_view path);

}  // namespace seqvet
