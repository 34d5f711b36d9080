/*
 * Matches a glob pattern against a path one component at a time. The recursion pairs the first
 * component of each and goes on with the remainders, while wildcards inside a component are
 * handled by a loop of their own. A "**" component is resolved by trying the rest of the pattern
 * at successive depths of the path.
 */
#include "utils/glob_match.h"

#include <cstddef>

namespace seqvet {
namespace {

// Matches one component's worth of pattern (no '/') against one component of text.
bool component_match(std::string_view pattern, std::string_view text) {
  // Iterative wildcard matching with one backtrack point for the last '*'.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more character and retries from there: for "*.bed" and "a.bed"
      // it first takes nothing, then "a".
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string_view first_component(std::string_view path) { return path.substr(0, path.find('/')); }

std::string_view after_first_component(std::string_view path) {
  const std::size_t slash = path.find('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

bool match_components(std::string_view pattern, std::string_view path) {
  if (pattern.empty()) return path.empty();
  const std::string_view head = first_component(pattern);
  const std::string_view rest = after_first_component(pattern);
  const bool last = pattern.find('/') == std::string_view::npos;
  if (head == "**") {
    if (last) return true;  // "a/**" matches everything below a
    // Zero components, then one more at a time.
    for (std::string_view tail = path;; tail = after_first_component(tail)) {
      if (match_components(rest, tail)) return true;
      if (tail.find('/') == std::string_view::npos) return false;
    }
  }
  if (path.empty()) return false;
  if (!component_match(head, first_component(path))) return false;
  const bool path_last = path.find('/') == std::string_view::npos;
  if (last) return path_last;
  if (path_last) return false;
  return match_components(rest, after_first_component(path));
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view path) {
  return match_components(pattern, path);
}

}  // namespace seqvet
