#pragma once

#include <cstring>
#include <string_view>
#include <type_traits>

#include "input/lines/line_source.h"
#include "linters/lint_context.h"
#include "linters/read_failure.h"
#include "utils/byte_scan.h"
#include "utils/utf8.h"

// Inlines every call of a line loop into it: the loop of a format is its hot path. Sanitizer
// builds, whose instrumentation makes such a function take minutes to compile, leave it out.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SEQVET_LINE_LOOP_INLINE
#else
#define SEQVET_LINE_LOOP_INLINE [[gnu::flatten]]
#endif

namespace seqvet {

// Removes every trailing LF and CR, whatever their number and order.
inline std::string_view strip_line_terminator(std::string_view raw) {
  // Most lines end in one LF after a byte that is neither.
  if (raw.size() >= 2 && raw.back() == '\n' && raw[raw.size() - 2] != '\r' &&
      raw[raw.size() - 2] != '\n') {
    return raw.substr(0, raw.size() - 1);
  }
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
  return raw;
}

// GLB003, kept out of the line loop: most files never need it.
[[gnu::cold]] [[gnu::noinline]] inline void report_undecodable_line(
    LintContext& ctx, const MessageFormat<>& message) {
  ctx.add({.rule = rule("GLB003"),
           .severity = Severity::Error,
           .help = "Ensure file is valid ASCII / UTF-8 text"},
          message);
}

// GLB005, kept out of the line loop like GLB003.
[[gnu::cold]] [[gnu::noinline]] inline void report_nul_byte(LintContext& ctx, std::size_t col) {
  ctx.add({.rule = rule("GLB005"),
           .severity = Severity::Error,
           .col = col,
           .help = "Remove the NUL bytes: readers of these text formats stop at them"},
          "NUL byte in line (column {})", col);
}

// The checks of a line that may hold bytes outside plain ASCII: false when it is not UTF-8;
// a NUL byte is reported here and the line goes on to its format checks.
inline bool check_text(LintContext& ctx, std::string_view line) {
  if (!is_valid_utf8(line)) return false;
  if (const void* nul = std::memchr(line.data(), 0, line.size())) [[unlikely]] {
    report_nul_byte(ctx, static_cast<const char*>(nul) - line.data() + 1);
  }
  return true;
}

// Rules that want more of a line than its end name a line scanner (see LineSource::next_line),
// which finds that more in the same pass that finds the line's end, and get it with the line.
// Tab-separated rules name how many leading TABs of each line they look at, and get their
// offsets.
template <class Rules>
concept TabSeparatedRules = requires {
  Rules::kTabsWanted;
};

template <class Rules>
concept ScanningRules = requires {
  typename Rules::LineScanner;
};

struct NoScanner {};

template <class Rules>
struct LineScannerOf {
  using type = NoScanner;
};

template <TabSeparatedRules Rules>
struct LineScannerOf<Rules> {
  using type = TabOffsets<Rules::kTabsWanted>;
};

template <ScanningRules Rules>
struct LineScannerOf<Rules> {
  using type = typename Rules::LineScanner;
};

template <class Rules>
inline constexpr bool kScansLines = !std::is_same_v<typename LineScannerOf<Rules>::type, NoScanner>;

// The line loop shared by every linter. `Rules` supplies the format's texts and logic:
//   static constexpr std::string_view kUtf8Message;  // GLB003 message
//   static constexpr std::string_view kCrlfHelp;     // GLB001 help
//   bool on_line(LintContext&, std::string_view line);  // a decoded, stripped line; returns true
//                                                      // when the error-limit test follows
//   void on_end(LintContext&);                         // end-of-input checks
// Tab-separated rules declare `static constexpr std::size_t kTabsWanted` and take
//   bool on_line(LintContext&, std::string_view line, const TabOffsets<kTabsWanted>& tabs);
// with the offsets of the line's first TABs (at most kTabsWanted of them). Other rules may name
// `using LineScanner = ...;` and take `const LineScanner&` in the same place.
// The loop numbers lines, reports GLB001 once, strips terminators, reports GLB003, applies the
// per-file error limit and reports read failures as GLB002.
template <class Rules>
class LineLoop {
 public:
  using Scanner = typename LineScannerOf<Rules>::type;

  LineLoop(std::string_view path, const CheckOptions& options, FileFormat format, Rules& rules)
      : ctx(path, options, format), rules_(rules) {}

  // Lints the next line, `raw` with its terminator, whose line end `scanner` found; `plain_ascii`
  // when its bytes are known to be ASCII without NUL. False when the error limit stops the
  // reading after it.
  bool step(std::string_view raw, bool plain_ascii, const Scanner& scanner) {
    ++ctx.line_number;
    if (!crlf_reported_ && raw.size() >= 2 && raw[raw.size() - 2] == '\r' &&
        raw[raw.size() - 1] == '\n') {
      crlf_reported_ = true;
      report_crlf(ctx, raw.size() - 1);
    }

    const std::string_view line = strip_line_terminator(raw);
    if (!plain_ascii && !check_text(ctx, line)) [[unlikely]] {
      ++ctx.undecodable_lines;
      report_undecodable_line(ctx, Rules::kUtf8Message);
      // An error like any other: the limit bounds files of undecodable lines too.
      return !reached_limit();
    }

    bool counted;
    if constexpr (kScansLines<Rules>) {
      counted = rules_.on_line(ctx, line, scanner);
    } else {
      (void)scanner;
      counted = rules_.on_line(ctx, line);
    }
    return !(counted && reached_limit());
  }

  // The source failed after the lines linted so far.
  void read_failed(const IoError& error) {
    add_read_failure(ctx.findings, ctx.line_number + 1, error);
    ctx.read_failed = true;
  }

  // The error limit is reached: the reading stops here.
  bool reached_limit() {
    if (ctx.report().errors < ctx.options.max_errors) return false;
    ctx.stopped_at_limit = true;
    return true;
  }

  // GLB001, on the first line that ends in CR LF.
  static void report_crlf(LintContext& context, std::size_t col) {
    context.add({.rule = rule("GLB001"),
                 .severity = Severity::Warning,
                 .col = col,
                 .help = Rules::kCrlfHelp},
                "Windows CRLF (\\r\\n) line endings detected");
  }

  bool crlf_reported() const { return crlf_reported_; }
  void set_crlf_reported() { crlf_reported_ = true; }

  // Runs the end-of-input checks and hands the report over.
  FileReport finish() {
    rules_.on_end(ctx);
    ctx.findings.report().lines_scanned = ctx.line_number;
    return std::move(ctx.findings.report());
  }

  // The lines of `source` up to its end, the error limit or a read failure. Everything the loop
  // calls is inlined into it (the rules are called from the chunked loop too, which would leave
  // them out of line and cost a fifth more per BED record).
  SEQVET_LINE_LOOP_INLINE void run(LineSource& source) {
    Scanner scanner;
    for (;;) {
      auto next = [&] {
        if constexpr (kScansLines<Rules>) {
          return source.next_line(scanner);
        } else {
          return source.next_line();
        }
      }();
      if (!next) {
        read_failed(next.error());
        return;
      }
      if (next->empty() || !step(*next, source.last_line_is_plain_ascii(), scanner)) return;
    }
  }

  LintContext ctx;

 private:
  Rules& rules_;
  bool crlf_reported_ = false;
};

// Rules that may lint a file in chunks of lines on several threads (see chunked_line_loop.h).
template <class Rules>
concept ChunkRules = requires {
  typename Rules::Event;
};

template <ChunkRules Rules>
FileReport run_chunked_line_loop(std::string_view path, LineSource& source,
                                 const CheckOptions& options, FileFormat format, Rules& rules);

template <class Rules>
FileReport run_line_loop(std::string_view path, LineSource& source, const CheckOptions& options,
                         FileFormat format, Rules& rules) {
  if constexpr (ChunkRules<Rules>) {
    if (options.lint_threads > 1) {
      return run_chunked_line_loop(path, source, options, format, rules);
    }
  }
  LineLoop<Rules> loop(path, options, format, rules);
  loop.run(source);
  return loop.finish();
}

// GLB001 help of the linters other than FASTQ.
inline constexpr std::string_view kCrlfHelpWithNewline =
    "Run `seqvet fix <file>` to convert CRLF to Unix (\\n) line endings";

}  // namespace seqvet
