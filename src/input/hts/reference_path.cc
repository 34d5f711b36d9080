#include "input/hts/reference_path.h"

#include <vector>

namespace seqvet {
namespace {

// No file lies under /dev/null, which is not a directory.
constexpr std::string_view kNoReferences = "/dev/null/%s";

// The entries of a search path: separated by ':', where "::" stands for one ':' inside an entry.
std::vector<std::string> split_entries(std::string_view path) {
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

// Whether the unescaped entry begins with a URL scheme ("http:", "s3+https:", "file:") or is a
// URL in another spelling: htslib may take it as one whatever follows the scheme ("http:/host",
// "http:host"). A scheme word standing alone as an entry that another follows ("http" of
// "http:/host" split at its colon) counts too.
bool is_url_entry(std::string_view entry, bool followed) {
  if (entry.starts_with("URL=") || entry.starts_with("//") ||
      entry.find("://") != std::string_view::npos) {
    return true;
  }
  const std::size_t colon = entry.find(':');
  if (colon != std::string_view::npos) return is_scheme_word(entry.substr(0, colon));
  return followed && is_scheme_word(entry);
}

void append_entry(std::string& path, std::string_view entry) {
  if (!path.empty()) path += ':';
  for (char c : entry) {
    path += c;
    if (c == ':') path += ':';
  }
}

}  // namespace

std::string local_reference_path(std::optional<std::string_view> ref_path,
                                 std::optional<std::string_view> ref_cache) {
  std::string kept;
  // The cache is looked in first, as htslib does; it is one template, not a list.
  if (ref_cache && !ref_cache->empty() && !is_url_entry(*ref_cache, false)) {
    append_entry(kept, *ref_cache);
  }
  if (ref_path) {
    const std::vector<std::string> entries = split_entries(*ref_path);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      std::string_view entry = entries[i];
      if (!entry.empty() && entry.front() == '|') entry.remove_prefix(1);
      if (entry.empty() || is_url_entry(entry, i + 1 < entries.size())) continue;
      append_entry(kept, entries[i]);
    }
  }
  return kept.empty() ? std::string(kNoReferences) : kept;
}

}  // namespace seqvet
