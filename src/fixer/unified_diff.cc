#include "fixer/unified_diff.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

namespace seqvet {
namespace {

constexpr std::size_t kContext = 3;
// A stretch without unique lines is matched exactly up to this many line pairs.
constexpr std::size_t kExactCells = std::size_t{1} << 20;

using Lines = std::vector<std::string_view>;

Lines split_lines(std::string_view text) {
  Lines lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, size));
    text.remove_prefix(size);
  }
  return lines;
}

struct Range {
  std::size_t a_begin, a_end, b_begin, b_end;
};
struct Matched {  // `count` equal lines from a_begin and b_begin
  std::size_t a_begin, b_begin, count;
};
using Task = std::variant<Range, Matched>;

// The line pairs of `range` that occur exactly once on each side, longest run in order on both.
std::vector<Matched> unique_anchors(const Lines& a, const Lines& b, const Range& range) {
  struct Seen {
    std::size_t a_count = 0, b_count = 0, a_at = 0, b_at = 0;
  };
  std::unordered_map<std::string_view, Seen> seen;
  for (std::size_t i = range.a_begin; i < range.a_end; ++i) {
    Seen& s = seen[a[i]];
    ++s.a_count;
    s.a_at = i;
  }
  for (std::size_t j = range.b_begin; j < range.b_end; ++j) {
    auto found = seen.find(b[j]);
    if (found == seen.end()) continue;
    ++found->second.b_count;
    found->second.b_at = j;
  }
  std::vector<Matched> candidates;
  for (std::size_t i = range.a_begin; i < range.a_end; ++i) {
    const Seen& s = seen[a[i]];
    if (s.a_count == 1 && s.b_count == 1) candidates.push_back({s.a_at, s.b_at, 1});
  }
  // Longest increasing run of b positions (candidates are in a order): patience sorting.
  std::vector<std::size_t> tails;  // index into candidates of the last of each pile
  std::vector<std::size_t> previous(candidates.size(), SIZE_MAX);
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const auto pile = std::lower_bound(
        tails.begin(), tails.end(), candidates[k].b_begin,
        [&](std::size_t t, std::size_t b_at) { return candidates[t].b_begin < b_at; });
    if (pile != tails.begin()) previous[k] = *(pile - 1);
    if (pile == tails.end()) {
      tails.push_back(k);
    } else {
      *pile = k;
    }
  }
  std::vector<Matched> anchors;
  for (std::size_t k = tails.empty() ? SIZE_MAX : tails.back(); k != SIZE_MAX; k = previous[k]) {
    anchors.push_back(candidates[k]);
  }
  std::reverse(anchors.begin(), anchors.end());
  return anchors;
}

// The longest common subsequence of a small range, exactly.
std::vector<Matched> exact_matches(const Lines& a, const Lines& b, const Range& range) {
  const std::size_t n = range.a_end - range.a_begin;
  const std::size_t m = range.b_end - range.b_begin;
  // length[i][j]: the LCS of a[i..] and b[j..] within the range.
  std::vector<std::uint32_t> length((n + 1) * (m + 1), 0);
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return length[i * (m + 1) + j]; };
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      at(i, j) = a[range.a_begin + i] == b[range.b_begin + j]
                     ? at(i + 1, j + 1) + 1
                     : std::max(at(i + 1, j), at(i, j + 1));
    }
  }
  std::vector<Matched> matches;
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (a[range.a_begin + i] == b[range.b_begin + j]) {
      matches.push_back({range.a_begin + i, range.b_begin + j, 1});
      ++i;
      ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return matches;
}

// The matched line pairs, in order on both sides.
std::vector<Matched> match_lines(const Lines& a, const Lines& b) {
  std::vector<Matched> matches;
  auto add = [&](const Matched& m) {
    if (m.count == 0) return;
    if (!matches.empty()) {
      Matched& last = matches.back();
      if (last.a_begin + last.count == m.a_begin && last.b_begin + last.count == m.b_begin) {
        last.count += m.count;
        return;
      }
    }
    matches.push_back(m);
  };
  // Ranges are taken apart in order with a stack of their own, not by recursion, which the
  // nesting of long files could carry too deep.
  std::vector<Task> stack{Range{0, a.size(), 0, b.size()}};
  while (!stack.empty()) {
    const Task task = stack.back();
    stack.pop_back();
    if (const auto* m = std::get_if<Matched>(&task)) {
      add(*m);
      continue;
    }
    Range r = std::get<Range>(task);
    std::size_t head = 0;
    while (r.a_begin + head < r.a_end && r.b_begin + head < r.b_end &&
           a[r.a_begin + head] == b[r.b_begin + head]) {
      ++head;
    }
    add({r.a_begin, r.b_begin, head});
    r.a_begin += head;
    r.b_begin += head;
    std::size_t tail = 0;
    while (r.a_end - tail > r.a_begin && r.b_end - tail > r.b_begin &&
           a[r.a_end - tail - 1] == b[r.b_end - tail - 1]) {
      ++tail;
    }
    r.a_end -= tail;
    r.b_end -= tail;
    stack.push_back(Matched{r.a_end, r.b_end, tail});
    if (r.a_begin == r.a_end || r.b_begin == r.b_end) continue;

    const std::vector<Matched> anchors = unique_anchors(a, b, r);
    if (anchors.empty()) {
      const std::size_t cells = (r.a_end - r.a_begin) * (r.b_end - r.b_begin);
      if (cells <= kExactCells) {
        for (const Matched& m : exact_matches(a, b, r)) add(m);
      }
      continue;
    }
    // Pushed in reverse: the stretch before the first anchor is taken apart first.
    std::size_t a_end = r.a_end;
    std::size_t b_end = r.b_end;
    for (auto anchor = anchors.rbegin(); anchor != anchors.rend(); ++anchor) {
      stack.push_back(Range{anchor->a_begin + 1, a_end, anchor->b_begin + 1, b_end});
      stack.push_back(*anchor);
      a_end = anchor->a_begin;
      b_end = anchor->b_begin;
    }
    stack.push_back(Range{r.a_begin, a_end, r.b_begin, b_end});
  }
  return matches;
}

// A change: lines [a_begin, a_end) of `before` replaced by [b_begin, b_end) of `after`.
struct Change {
  std::size_t a_begin, a_end, b_begin, b_end;
};

std::vector<Change> changes_between(const std::vector<Matched>& matches, std::size_t a_size,
                                    std::size_t b_size) {
  std::vector<Change> changes;
  std::size_t i = 0;
  std::size_t j = 0;
  auto close_at = [&](std::size_t a_at, std::size_t b_at) {
    if (i < a_at || j < b_at) changes.push_back({i, a_at, j, b_at});
  };
  for (const Matched& m : matches) {
    close_at(m.a_begin, m.b_begin);
    i = m.a_begin + m.count;
    j = m.b_begin + m.count;
  }
  close_at(a_size, b_size);
  return changes;
}

void append_line(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
}

// "start,count" of a hunk side; the count is left out when it is 1, and an empty side names the
// line before it.
std::string hunk_side(std::size_t begin, std::size_t count) {
  if (count == 1) return fmt::format("{}", begin + 1);
  return fmt::format("{},{}", count == 0 ? begin : begin + 1, count);
}

}  // namespace

std::string unified_diff(std::string_view before, std::string_view after,
                         std::string_view before_label, std::string_view after_label) {
  if (before == after) return {};
  const Lines a = split_lines(before);
  const Lines b = split_lines(after);
  const std::vector<Change> changes = changes_between(match_lines(a, b), a.size(), b.size());
  std::string out = fmt::format("--- {}\n+++ {}\n", before_label, after_label);
  for (std::size_t first = 0; first < changes.size();) {
    // Changes whose context would touch or overlap share one hunk.
    std::size_t last = first;
    while (last + 1 < changes.size() &&
           changes[last + 1].a_begin - changes[last].a_end <= 2 * kContext) {
      ++last;
    }
    const std::size_t lead = std::min(kContext, changes[first].a_begin);
    const std::size_t trail = std::min(kContext, a.size() - changes[last].a_end);
    const std::size_t a_begin = changes[first].a_begin - lead;
    const std::size_t b_begin = changes[first].b_begin - lead;
    const std::size_t a_count = changes[last].a_end + trail - a_begin;
    const std::size_t b_count = changes[last].b_end + trail - b_begin;
    out += fmt::format("@@ -{} +{} @@\n", hunk_side(a_begin, a_count), hunk_side(b_begin, b_count));
    std::size_t at = a_begin;
    for (std::size_t k = first; k <= last; ++k) {
      const Change& c = changes[k];
      for (; at < c.a_begin; ++at) append_line(out, ' ', a[at]);
      for (std::size_t i = c.a_begin; i < c.a_end; ++i) append_line(out, '-', a[i]);
      for (std::size_t j = c.b_begin; j < c.b_end; ++j) append_line(out, '+', b[j]);
      at = c.a_end;
    }
    for (; at < changes[last].a_end + trail; ++at) append_line(out, ' ', a[at]);
    first = last + 1;
  }
  return out;
}

}  // namespace seqvet
