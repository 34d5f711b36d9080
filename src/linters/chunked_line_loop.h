#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/read_size.h"
#include "linters/chunk_events.h"
#include "linters/line_loop.h"
#include "utils/ordered_work_queue.h"

namespace seqvet {

// Linting one file on several threads, to the same report as the line-by-line run.
//
// After a prefix linted line by line (the header, until `chunks_may_start()`), the text is cut
// into chunks of whole lines. A copy of the rules lints each chunk on a worker, with the state
// that crosses records (the record before, the contigs seen, latches) unknown at the chunk's
// start: `begin_chunk` forgets it. A check that needs the lines before the chunk is deferred:
// the rules hand an `Event` to `ChunkEvents::defer`, which notes where it falls among the
// chunk's findings. The file's reader merges the chunks in file order on the rules of the whole
// file: it moves each chunk's findings into the report, makes the deferred checks where they
// fell (`apply`) and takes over the state the chunk ended in (`absorb`). Line numbers, GLB001
// once, GLB003 and the error limit are settled in the merge as the line loop settles them. A
// line that a chunk cannot be linted past (`lints_apart` false: it changes what every later
// line is checked against) ends the chunked run: from it on, the file is linted line by line,
// as it is when a worker fails.
//
// Rules declare, besides those of the line loop:
//   struct Event;                                       // a deferred check; views stay valid
//                                                       // until the chunk is merged
//   bool chunks_may_start() const;                      // the prefix is over
//   bool lints_apart(std::string_view line) const;      // see above
//   void begin_chunk(ChunkEvents<Event>* events);       // a copy of the rules starts a chunk
//   void apply(LintContext&, const Event&);             // a deferred check, in the merge
//   void absorb(const Rules& chunk);                    // the state a chunk's copy ended in
// and are copyable. Rules may declare
//   bool accepts(const Rules& chunk) const;             // false: lint the chunk line by line
// for a state before the chunk that would change the judgement of all its records (the chunk is
// linted again line by line, and the chunks after it are merged as before), and take the number
// of the chunk's first line in the file in `absorb(const Rules&, std::uint64_t first_line)` and
// the chunk's text in `begin_chunk(ChunkEvents<Event>*, std::string_view text)`. After a stop at
// the error limit, on_end must not depend on state that crosses records.
template <ChunkRules Rules>
class ChunkedLineLoop {
 public:
  using Scanner = typename LineScannerOf<Rules>::type;
  using Events = ChunkEvents<typename Rules::Event>;

  ChunkedLineLoop(LineLoop<Rules>& loop, Rules& rules, const CheckOptions& options,
                  std::string_view path, FileFormat format)
      : loop_(loop), rules_(rules), options_(options), path_(path), format_(format) {
    worker_options_.lint_threads = 0;
  }

  // The lines of `source` after the prefix, up to its end, the error limit or a read failure, on
  // `threads` threads (the caller's included).
  void run(LineSource& source, unsigned threads) {
    const std::size_t chunk_size = std::max<std::size_t>(options_.lint_chunk_size, 1);
    // Chunks in flight: one for every thread and two more (one being read, one waiting to be
    // merged), within 64 MiB of text; each holds its text and findings until merged.
    const std::size_t depth =
        std::clamp<std::size_t>((std::size_t{64} << 20) / chunk_size, 2, std::size_t{threads} + 2);
    // The reader lints too while it waits: one worker fewer than the file's threads.
    auto queue =
        Queue::create(threads - 1, depth, CallerRuns::WhenWaiting,
                      [this](NoWorkerState&, Chunk& chunk, const StopFlag&) { lint_lines(chunk); });
    if (!queue) {
      loop_.run(source);
      return;
    }
    bool at_end = false;
    std::optional<IoError> failure;
    pending_stop_ = loop_.ctx.report().errors >= options_.max_errors;
    for (;;) {
      while (!at_end) {
        Chunk* chunk = queue->acquire();
        if (chunk == nullptr) break;
        if (!chunk->rules) {
          chunk->rules.emplace(rules_);
          // Room for the chunk and the read that takes it past its size, so that it never grows.
          chunk->text.reserve(chunk_size + kTextReadSize);
        }
        chunk->text.clear();
        auto got = source.read_lines(chunk->text, chunk_size);
        if (!got || *got == 0) {
          if (!got) failure = got.error();
          at_end = true;
        }
        if (chunk->text.empty()) {
          queue->recycle(*chunk);
          break;
        }
        queue->submit(*chunk);
      }
      const auto taken = queue->take();
      if (taken.job == nullptr) break;
      Chunk& chunk = *taken.job;
      // A job that failed (memory, say) is linted again line by line, and so is the rest.
      const Outcome outcome =
          taken.outcome == JobOutcome::Done ? merge(chunk) : Outcome{.serial_from = 0};
      if (outcome.stop) return;
      if (outcome.relint) {
        if (!serial(chunk.text)) return;
        pending_stop_ = loop_.ctx.report().errors >= options_.max_errors;
      } else if (outcome.serial_from) {
        // Line by line from here: the rest of this chunk, the chunks read after it, the source.
        // The workers stop first: the rules of the whole file may change what they read.
        queue->stop();
        if (!serial(std::string_view(chunk.text).substr(*outcome.serial_from))) return;
        for (auto later = queue->take(); later.job != nullptr; later = queue->take()) {
          if (!serial(later.job->text)) return;
        }
        if (failure) {
          loop_.read_failed(*failure);
        } else if (!at_end) {
          loop_.run(source);
        }
        return;
      }
      queue->recycle(chunk);
    }
    if (failure) loop_.read_failed(*failure);
  }

 private:
  struct Chunk {
    std::string text;
    std::optional<Rules> rules;  // the copy that lints the chunk, made at its first use
    std::optional<LintContext> ctx;
    Events events;
    std::vector<std::uint64_t> counted;  // a bit per line: the error-limit test follows it
    std::uint64_t lines = 0;
    std::optional<std::size_t> apart_at;  // where a line that cannot be linted apart starts

    bool is_counted(std::uint64_t line) const { return (counted[line >> 6] >> (line & 63)) & 1; }
    // The first counted line in [from, to], or 0.
    std::uint64_t first_counted(std::uint64_t from, std::uint64_t to) const {
      for (std::uint64_t line = from; line <= to;) {
        const std::uint64_t bits = counted[line >> 6] >> (line & 63);
        if (bits != 0) {
          const std::uint64_t found = line + static_cast<std::uint64_t>(std::countr_zero(bits));
          return found <= to ? found : 0;
        }
        line = (line | 63) + 1;
      }
      return 0;
    }
  };

  // Lints one chunk on a worker (or on the reader while it waits).
  SEQVET_LINE_LOOP_INLINE void lint_lines(Chunk& chunk) {
    chunk.apart_at.reset();
    chunk.lines = 0;
    chunk.counted.assign(chunk.text.size() / 64 + 2, 0);
    chunk.events.clear();
    chunk.ctx.emplace(path_, worker_options_, format_);
    LintContext& ctx = *chunk.ctx;
    // A run that keeps no finding needs only where each fell and its severity.
    if (options_.quiet) ctx.findings.note_findings();
    ctx.line_number = Events::kFirstLine - 1;
    const std::string_view text = chunk.text;
    if constexpr (requires { chunk.rules->begin_chunk(&chunk.events, text); }) {
      chunk.rules->begin_chunk(&chunk.events, text);
    } else {
      chunk.rules->begin_chunk(&chunk.events);
    }
    const bool plain_ascii = is_plain_ascii(text);
    Scanner scanner;
    bool crlf_seen = false;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::string_view rest = text.substr(pos);
      const std::size_t lf = find_line_end(scanner, rest);
      const std::string_view raw = rest.substr(0, lf < rest.size() ? lf + 1 : rest.size());
      const std::string_view line = strip_line_terminator(raw);
      if (!chunk.rules->lints_apart(line)) [[unlikely]] {
        chunk.apart_at = pos;
        return;
      }
      pos += raw.size();
      ++ctx.line_number;
      const std::uint64_t number = ++chunk.lines;
      if (!crlf_seen && raw.size() >= 2 && raw[raw.size() - 2] == '\r' &&
          raw[raw.size() - 1] == '\n') {
        crlf_seen = true;
        chunk.events.add(ctx, Events::Kind::Crlf, raw.size() - 1);
      }
      if (!plain_ascii && !check_text(ctx, line)) [[unlikely]] {
        report_undecodable_line(ctx, Rules::kUtf8Message);
        chunk.events.add(ctx, Events::Kind::Undecodable, 0);
        chunk.counted[number >> 6] |= std::uint64_t{1} << (number & 63);
        continue;
      }
      bool counted;
      if constexpr (kScansLines<Rules>) {
        counted = chunk.rules->on_line(ctx, line, scanner);
      } else {
        counted = chunk.rules->on_line(ctx, line);
      }
      chunk.counted[number >> 6] |= std::uint64_t{counted} << (number & 63);
    }
  }

  static std::size_t find_line_end(Scanner& scanner, std::string_view text) {
    if constexpr (kScansLines<Rules>) {
      return scanner.find_line_end(text);
    } else {
      const void* lf = std::memchr(text.data(), '\n', text.size());
      return lf == nullptr ? text.size()
                           : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    }
  }

  struct Outcome {
    bool stop = false;                         // the error limit stopped the reading
    bool relint = false;                       // lint the chunk line by line, then go on
    std::optional<std::size_t> serial_from{};  // lint line by line from this offset of the chunk
  };

  // Merges a linted chunk into the file's report, in file order.
  Outcome merge(Chunk& chunk) {
    if constexpr (requires { rules_.accepts(*chunk.rules); }) {
      if (!rules_.accepts(*chunk.rules)) return {.relint = true};
    }
    LintContext& ctx = loop_.ctx;
    const std::uint64_t base = ctx.line_number;
    // The chunk's findings, or in a run that keeps none their lines and severities.
    const auto& findings = chunk.ctx->report().diagnostics;
    const auto& noted = chunk.ctx->findings.noted();
    const bool kept = !options_.quiet;
    const std::size_t finding_count = kept ? findings.size() : noted.size();
    const auto line_of = [&](std::size_t i) {
      return kept ? findings[i].line_number : noted[i].line;
    };
    const TextStore& from = chunk.ctx->findings.report().texts();
    const auto& entries = chunk.events.entries();
    std::size_t fi = 0;
    std::size_t ei = 0;
    std::uint64_t current = 0;  // the chunk's line whose findings are being merged
    // The line after which the error limit stops the reading, once it is known.
    const auto stop_at = [&](std::uint64_t line) {
      ctx.line_number = base + line;
      ctx.stopped_at_limit = true;
      return Outcome{.stop = true};
    };
    // Every finding of `line` is merged: the error-limit test that follows it.
    const auto line_done = [&](std::uint64_t line) {
      if (!pending_stop_ && ctx.report().errors >= options_.max_errors) pending_stop_ = true;
      return pending_stop_ && chunk.is_counted(line);
    };
    while (fi < finding_count || ei < entries.size()) {
      const bool entry_first = ei < entries.size() && entries[ei].findings_before <= fi;
      std::uint64_t line = current;
      if (entry_first) {
        line = entries[ei].line;
      } else if (line_of(fi) >= Events::kFirstLine) {
        line = line_of(fi) - Events::kFirstLine + 1;
      }
      if (line != current) {
        if (current != 0 && line_done(current)) return stop_at(current);
        if (pending_stop_) {
          if (const std::uint64_t counted = chunk.first_counted(current + 1, line - 1)) {
            return stop_at(counted);
          }
        }
        current = line;
      }
      if (entry_first) {
        apply(entries[ei++], base);
      } else if (!kept) {
        ctx.findings.report().count(noted[fi++].severity);
      } else {
        const Diagnostic& finding = findings[fi++];
        const std::uint64_t number = finding.line_number >= Events::kFirstLine
                                         ? base + finding.line_number - Events::kFirstLine + 1
                                         : finding.line_number;
        ctx.findings.add_kept(finding, number, from);
      }
    }
    if (current != 0 && line_done(current)) return stop_at(current);
    if (pending_stop_) {
      if (const std::uint64_t counted = chunk.first_counted(current + 1, chunk.lines)) {
        return stop_at(counted);
      }
    }
    if constexpr (requires { rules_.absorb(*chunk.rules, base + 1); }) {
      rules_.absorb(*chunk.rules, base + 1);
    } else {
      rules_.absorb(*chunk.rules);
    }
    ctx.line_number = base + chunk.lines;
    if (chunk.apart_at) return {.serial_from = *chunk.apart_at};
    return {};
  }

  void apply(const typename Events::Entry& entry, std::uint64_t base) {
    LintContext& ctx = loop_.ctx;
    ctx.line_number = base + entry.line;
    switch (entry.kind) {
      case Events::Kind::Rule:
        rules_.apply(ctx, entry.event);
        break;
      case Events::Kind::Crlf:
        if (!loop_.crlf_reported()) {
          loop_.set_crlf_reported();
          LineLoop<Rules>::report_crlf(ctx, entry.col);
        }
        break;
      case Events::Kind::Undecodable:
        ++ctx.undecodable_lines;
        break;
    }
  }

  // Lints the lines of `text` one by one; false when the error limit stops the reading.
  bool serial(std::string_view text) {
    Scanner scanner;
    for (std::size_t pos = 0; pos < text.size();) {
      const std::string_view rest = text.substr(pos);
      const std::size_t lf = find_line_end(scanner, rest);
      const std::string_view raw = rest.substr(0, lf < rest.size() ? lf + 1 : rest.size());
      pos += raw.size();
      if (!loop_.step(raw, false, scanner)) return false;
    }
    return true;
  }

  struct NoWorkerState {};
  using Queue = OrderedWorkQueue<Chunk, NoWorkerState>;

  LineLoop<Rules>& loop_;
  Rules& rules_;
  const CheckOptions& options_;
  CheckOptions worker_options_ = options_;
  std::string_view path_;
  FileFormat format_;
  // The error limit is reached: the next line the test follows ends the reading.
  bool pending_stop_ = false;
};

template <ChunkRules Rules>
FileReport run_chunked_line_loop(std::string_view path, LineSource& source,
                                 const CheckOptions& options, FileFormat format, Rules& rules) {
  LineLoop<Rules> loop(path, options, format, rules);
  // The threads that decode the file come out of the file's share.
  const unsigned threads = options.lint_threads > source.helper_threads()
                               ? options.lint_threads - source.helper_threads()
                               : 1;
  if (threads < 2) {
    loop.run(source);
    return loop.finish();
  }
  // The prefix, line by line.
  typename LineLoop<Rules>::Scanner scanner;
  while (!rules.chunks_may_start()) {
    auto next = [&] {
      if constexpr (kScansLines<Rules>) {
        return source.next_line(scanner);
      } else {
        return source.next_line();
      }
    }();
    if (!next) {
      loop.read_failed(next.error());
      return loop.finish();
    }
    if (next->empty() || !loop.step(*next, source.last_line_is_plain_ascii(), scanner)) {
      return loop.finish();
    }
  }
  ChunkedLineLoop<Rules>(loop, rules, options, path, format).run(source, threads);
  return loop.finish();
}

}  // namespace seqvet
