/*
 * Splits the search path into entries, drops those that look like URLs and joins the rest again in
 * their order. A URL written with a single colon is itself cut there, so its scheme is recognised
 * only together with the entry after it.
 */
#include "input/reference_path.h"

#include <vector>

namespace seqvet {
namespace {

// No file lies under /dev/null, which is not a directory.
constexpr std::string_view kNoReferences = "/dev/null/%s";

// The entries of a search path: separated by ':', where "::" stands for one ':' inside an entry.
std::vector<std::string> split_entries(std::string_view path) {
  // Starting with one empty entry means an empty path or a trailing ':' yields an empty entry,
  // which the caller drops.
  std::vector<std::string> entries(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != ':') {
      entries.back() += path[i];
    } else if (i + 1 < path.size() && path[i + 1] == ':') {
      entries.back() += ':';
      ++i;
    } else {
      entries.emplace_back();
    }
  }
  return entries;
}

bool is_scheme_word(std::string_view entry) {
  if (entry.empty() || !((entry[0] | 0x20) >= 'a' && (entry[0] | 0x20) <= 'z')) return false;
  for (char c : entry) {
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '+' && c != '.' && c != '-') return false;
  }
  return true;
}

}  // namespace

std::string local_reference_path(std::optional<std::string_view> ref_path) {
  std::string kept;
  if (ref_path) {
    const std::vector<std::string> entries = split_entries(*ref_path);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string_view entry = entries[i];
      // The '|' is skipped only for the tests below; the entry is written back with it.
      if (!entry.empty() && entry.front() == '|') entry.remove_prefix(1);
      const bool starts_url = i + 1 < entries.size() && entries[i + 1].starts_with("//");
      if (entry.empty() || entry.starts_with("URL=") || entry.starts_with("//") ||
          entry.find("://") != std::string_view::npos || (is_scheme_word(entry) && starts_url)) {
        continue;
      }
      if (!kept.empty()) kept += ':';
      // Colons inside an entry are doubled again, or the next split would cut "/with:colon" in
      // two.
      for (char c : entries[i]) {
        kept += c;
        if (c == ':') kept += ':';
      }
    }
  }
  return kept.empty() ? std::string(kNoReferences) : kept;
}

}  // namespace seqvet
