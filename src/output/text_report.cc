/*
 * Formats diagnostics and the closing summary for people, as strings first and then written to a
 * stream in one go. The formatting functions take colour and escaping as arguments and read no
 * global state; only the two writers at the end ask for the process-wide switches. Within a
 * diagnostic block, one gutter width and one painted bar are shared by its lines.
 */
#include "output/text_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "output/escape_controls.h"
#include "output/severity_text.h"
#include "output/style.h"
#include "output/write_all.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

// "1 file", "0 files", "2 errors".
std::string count_text(std::uint64_t count, std::string_view noun) {
  // Only exactly 1 is singular, so zero reads "0 files".
  return fmt::format("{} {}{}", count, noun, count == 1 ? "" : "s");
}

// The empty gutter: two spaces, `gutter` spaces, one space and the bar.
void append_empty_gutter(std::string& out, std::size_t gutter, std::string_view bar) {
  // With a gutter of 3 this is six spaces, which puts the bar under the one in "  120 |".
  out.append(2 + gutter + 1, ' ');
  out += bar;
}

}  // namespace

std::string text_diagnostic(const Diagnostic& diagnostic, bool color, bool escape_controls) {
  const ControlEscape escape = escape_controls ? ControlEscape::Controls : ControlEscape::None;
  const Style style = severity_style(diagnostic.severity);
  const std::string line_number = fmt::format("{}", diagnostic.line_number);
  // The gutter is at least three columns wide; shorter line numbers are not padded, so their bar
  // stands left of the others.
  const std::size_t gutter = std::max<std::size_t>(3, line_number.size());
  const std::string bar = paint("|", kBoldBlue, color);

  std::string out;
  out += paint(severity_name(diagnostic.severity), style, color);
  out += paint(fmt::format("[{}]", diagnostic.code()), style, color);
  out += ": ";
  const std::string message = diagnostic.message.text();
  if (escape_controls) {
    std::string escaped;
    // Escaping has to come before painting; afterwards it would also hit the styling sequences.
    append_escaped(escaped, message, escape);
    out += paint(escaped, kBold, color);
  } else {
    out += paint(message, kBold, color);
  }
  out += '\n';

  out += "  ";
  out += paint("-->", kBoldBlue, color);
  out += ' ';
  // The path goes through path_text first, with or without escaping; a byte like 0xFF, which is
  // not valid UTF-8, comes out as the replacement character.
  append_escaped(out, path_text(diagnostic.file_path), escape);
  out += ':';
  out += line_number;
  if (diagnostic.col_number) fmt::format_to(std::back_inserter(out), ":{}", *diagnostic.col_number);
  out += '\n';

  // Without the line's content there is no gutter part at all, and a known column appears only in
  // the location above.
  if (diagnostic.line_content) {
    append_empty_gutter(out, gutter, bar);
    out += "\n  ";
    out += paint(line_number, kBoldBlue, color);
    out += ' ';
    out += bar;
    out += ' ';
    append_escaped(out, *diagnostic.line_content, escape);
    out += '\n';
    if (diagnostic.col_number) {
      // Column 5 gives one space after the bar and four more, so on a three-digit line the carets
      // start under the fifth character.
      append_empty_gutter(out, gutter, bar);
      out += ' ';
      // Columns are 1-based; column 0 is drawn like column 1.
      if (*diagnostic.col_number > 1) out.append(*diagnostic.col_number - 1, ' ');
      out += paint("^^^^", kBoldRed, color);
      out += '\n';
    }
    append_empty_gutter(out, gutter, bar);
    out += '\n';
  }

  if (diagnostic.help) {
    out += "  ";
    out += paint("=", kBoldBlue, color);
    out += ' ';
    out += paint(fmt::format("help: {}", *diagnostic.help), kCyan, color);
    out += '\n';
  }
  out += '\n';
  return out;
}

std::string text_summary(const CheckSummary& summary, bool color) {
  const std::string files = count_text(summary.files_checked, "file");
  if (summary.total_errors == 0 && summary.total_warnings == 0) {
    return fmt::format("{} Checked {} in {:.2f}s. All clean!\n",
                       paint("✔ Success:", kBoldGreen, color), files, summary.elapsed_seconds);
  }
  // A zero count stays unstyled, so colour marks only what was found.
  auto counted = [color](std::uint64_t count, std::string_view noun, Style style) {
    const std::string text = count_text(count, noun);
    return count == 0 ? text : paint(text, style, color);
  };
  return fmt::format(
      "Checked {}: {}, {} in {:.2f}s\n", files, counted(summary.total_errors, "error", kBoldRed),
      counted(summary.total_warnings, "warning", kBoldYellow), summary.elapsed_seconds);
}

std::expected<void, IoError> write_text_diagnostic(std::FILE* out, const Diagnostic& diagnostic) {
  // Colour and escaping are separate switches: colour forced into a file styles the text but
  // leaves control characters as they are.
  return write_all(out, text_diagnostic(diagnostic, color_enabled(), stdout_is_terminal()));
}

std::expected<void, IoError> write_text_summary(std::FILE* out, const CheckSummary& summary) {
  // The summary holds only numbers and fixed words, so there is nothing to escape.
  return write_all(out, text_summary(summary, color_enabled()));
}

}  // namespace seqvet
