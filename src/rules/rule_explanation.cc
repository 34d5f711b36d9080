/*
 * Builds the text that explains a rule from two sources: its catalogue row, which is always there,
 * and its RuleDoc, which may be missing. rule_explanation_text lays out the head and the
 * description, then append_example cuts single lines out of the sample texts with line_of and
 * passes them through visible. print_rule_explanations joins the results into one string before it
 * writes and flushes.
 */
#include "rules/rule_explanation.h"

#include <fmt/format.h>

#include <cerrno>
#include <string_view>

#include "output/severity_text.h"
#include "output/style.h"
#include "output/write_all.h"
#include "rules/rule_docs.h"

namespace seqvet {
namespace {

// The line `number` (1-based) of `text`, without its line feed.
std::string_view line_of(std::string_view text, unsigned number) {
  // Each turn drops one line from the front: for "a\nb\n" and number 2, "b\n" is left and "b"
  // returned. A number past the last line gives an empty view.
  for (unsigned i = 1; i < number; ++i) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {};
    text.remove_prefix(end + 1);
  }
  return text.substr(0, text.find('\n'));
}

// A line shown so that what cannot be seen can: a tab as \t, a carriage return as \r, a backslash
// as \\, other control bytes and bytes above 0x7E as \xNN.
std::string visible(std::string_view line) {
  std::string out;
  for (const char c : line) {
    // char may be signed, so byte 0xFF could compare as -1; as unsigned char it is 255 and comes
    // out as \xff.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\\') {
      // Doubled, so that a backslash in the data differs from one that starts an escape.
      out += "\\\\";
    } else if (byte < 0x20 || byte > 0x7E) {
      out += fmt::format("\\x{:02x}", byte);
    } else {
      out += c;
    }
  }
  return out.empty() ? "(an empty line)" : out;
}

// Says what the escapes that `shown` holds stand for.
void append_escape_note(std::string& out, std::string_view shown) {
  struct Escape {
    std::string_view text;
    std::string_view meaning;
  };
  constexpr Escape kEscapes[] = {{"\\t", "a tab"},
                                 {"\\r", "a carriage return"},
                                 {"\\xNN", "the byte of hexadecimal value NN"}};
  std::string note;
  for (const Escape& escape : kEscapes) {
    // Only the first two characters are searched, since NN is a placeholder: \xff is found by its
    // \x.
    if (shown.find(escape.text.substr(0, 2)) == std::string_view::npos) continue;
    note +=
        fmt::format("{}{} stands for {}", note.empty() ? "" : ", ", escape.text, escape.meaning);
  }
  if (!note.empty()) out += fmt::format("  ({})\n", note);
}

void append_example(std::string& out, const RuleDoc& doc, bool fixable) {
  const std::string faulty = visible(line_of(doc.example, doc.faulty_line));
  out +=
      fmt::format("\n  Example, line {} of {}:\n    {}\n", doc.faulty_line, doc.file_name, faulty);
  std::string fixed;
  if (fixable && !doc.fixed.empty()) {
    const std::string command =
        doc.fix_options.empty() ? fmt::format("seqvet fix {}", doc.file_name)
                                : fmt::format("seqvet fix {} {}", doc.fix_options, doc.file_name);
    if (doc.fixed_line == 0) {
      out += fmt::format("  `{}` removes it.\n", command);
    } else {
      fixed = visible(line_of(doc.fixed, doc.fixed_line));
      out += fmt::format("  `{}` writes it as line {}:\n    {}\n", command, doc.fixed_line, fixed);
    }
  }
  // Both quoted lines are searched together, which explains an escape once even when it occurs in
  // each.
  append_escape_note(out, faulty + fixed);
}

}  // namespace

std::string rule_explanation_text(const RuleInfo& rule, bool color) {
  const RuleDoc* doc = rule_doc(rule.code);
  std::string out;
  out += paint(rule.code, kBoldCyan, color);
  out += ": ";
  out += paint(rule.title, kBold, color);
  out += fmt::format("\n  format:   {}\n  severity: ", rule.format_label);
  out += paint(severity_name(rule.severity), severity_style(rule.severity), color);
  out += "\n  fixable:  ";
  if (!rule.auto_fixable) {
    out += "no";
  } else {
    out += paint("yes", kBoldGreen, color);
    out += ": `seqvet fix` repairs it";
    // The space belongs to the optional part, so the line ends cleanly without a fix_how.
    if (doc != nullptr && !doc->fix_how.empty()) out += fmt::format(" {}", doc->fix_how);
  }
  out += fmt::format("\n\n  {}\n", rule.description);
  if (doc != nullptr && !doc->example.empty()) append_example(out, *doc, rule.auto_fixable);
  return out;
}

std::expected<void, IoError> print_rule_explanations(std::FILE* out,
                                                     std::span<const RuleInfo* const> rules) {
  const bool color = color_enabled();
  std::string text;
  for (const RuleInfo* rule : rules) {
    // The text is empty only before the first rule, so the separator falls between rules and not
    // at either end.
    if (!text.empty()) text += '\n';
    text += rule_explanation_text(*rule, color);
  }
  if (auto written = write_all(out, text); !written) return written;
  // Cleared first so that a leftover value is not reported as the cause; if fflush fails without
  // setting errno, EIO stands in.
  errno = 0;
  if (std::fflush(out) != 0) return std::unexpected(os_error(errno != 0 ? errno : EIO));
  return {};
}

}  // namespace seqvet
