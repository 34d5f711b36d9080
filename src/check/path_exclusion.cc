/*
 * Reduces each pattern to a glob and two flags at construction, so that a path is then tested
 * against the list until one pattern matches.
 */
#include "check/path_exclusion.h"

#include "utils/glob_match.h"

namespace seqvet {

PathExclusion::PathExclusion(const std::vector<std::string>& patterns) {
  for (std::string_view text : patterns) {
    Pattern pattern{};
    while (text.starts_with("./")) text.remove_prefix(2);
    while (text.starts_with('/')) text.remove_prefix(1);
    while (text.ends_with('/')) {
      pattern.directory_only = true;
      text.remove_suffix(1);
    }
    // A pattern of nothing but "./" or "/" is empty by now and excludes nothing.
    if (text.empty()) continue;
    // Tested after the trailing slashes are cut, so "build/" still counts as a bare name.
    pattern.anywhere = text.find('/') == std::string_view::npos;
    pattern.glob = text;
    patterns_.push_back(std::move(pattern));
  }
}

bool PathExclusion::excludes(std::string_view relative, bool directory) const {
  const std::size_t slash = relative.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? relative : relative.substr(slash + 1);
  for (const Pattern& pattern : patterns_) {
    if (pattern.directory_only && !directory) continue;
    if (glob_match(pattern.glob, pattern.anywhere ? name : relative)) return true;
  }
  return false;
}

}  // namespace seqvet
