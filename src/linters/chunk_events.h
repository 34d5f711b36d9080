#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "linters/lint_context.h"

namespace seqvet {

// The checks a chunk's rules could not make on their own, because they need the lines before the
// chunk (the record before it, the contigs seen, a latch), noted in the order they fell among
// the chunk's findings; the merge makes them in file order (see chunked_line_loop.h).
template <class Event>
class ChunkEvents {
 public:
  enum class Kind : std::uint8_t {
    Rule,         // a deferred check of the format's rules
    Crlf,         // the chunk's first line ending in CR LF (GLB001 is reported once per file)
    Undecodable,  // a line that is not UTF-8
  };
  struct Entry {
    std::uint64_t line;             // in the chunk, from 1
    std::uint64_t findings_before;  // the chunk's findings made before it
    Kind kind;
    std::size_t col;  // of GLB001
    Event event;
  };

  // Defers `event` to the merge, at this point of the current line.
  void defer(const LintContext& ctx, const Event& event) { add(ctx, Kind::Rule, 0, event); }

  void add(const LintContext& ctx, Kind kind, std::size_t col, const Event& event = {}) {
    entries_.push_back({ctx.line_number - kFirstLine + 1, ctx.findings.count(), kind, col, event});
  }

  // A chunk's lines are numbered from here, far above any line of a file: a finding whose line
  // is below it names its line itself.
  static constexpr std::uint64_t kFirstLine = std::uint64_t{1} << 40;

  // A copy of `text` that lives until the chunk is merged, for an event whose text is not part of
  // the chunk's lines (a key the rules hold in a buffer of their own).
  std::string_view keep(std::string_view text) { return kept_.emplace_back(text); }

  const std::vector<Entry>& entries() const { return entries_; }
  void clear() {
    entries_.clear();
    kept_.clear();
  }

 private:
  std::vector<Entry> entries_;
  std::deque<std::string> kept_;
};

}  // namespace seqvet
