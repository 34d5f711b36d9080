/*
 * Renders a check summary as one JSON document: totals first, then each file with its diagnostics,
 * then the elapsed time. Both entry points share the render template and differ only in the
 * callback that takes finished text. One keeps everything in a single string; the other passes
 * pieces on while rendering, so a report with many findings need not be held in memory whole.
 */
#include "output/json_report.h"

#include <string_view>

#include "diagnostics/file_format.h"
#include "diagnostics/severity.h"
#include "output/json_writer.h"
#include "output/write_in_pieces.h"

namespace seqvet {
namespace {

// An absent value is written as null, not left out, so each diagnostic has the same keys.
void optional_text_member(JsonWriter& writer, std::string_view key,
                          const std::optional<std::string_view>& text) {
  if (text) {
    writer.text_member(key, *text);
  } else {
    writer.null_member(key);
  }
}

// `message` is scratch space for the diagnostic's message text.
void write_diagnostic(JsonWriter& writer, const Diagnostic& diagnostic, std::string& message) {
  writer.begin_object();
  writer.text_member("code", diagnostic.code());
  writer.string_member("severity", diagnostic.severity == Severity::Error ? "Error" : "Warning");
  // Clearing is required because append_to adds to what the string holds, and one string is reused
  // for all diagnostics.
  message.clear();
  diagnostic.message.append_to(message);
  writer.text_member("message", message);
  writer.text_member("file_path", diagnostic.file_path);
  writer.uint_member("line_number", diagnostic.line_number);
  if (diagnostic.col_number) {
    writer.uint_member("col_number", *diagnostic.col_number);
  } else {
    writer.null_member("col_number");
  }
  optional_text_member(writer, "line_content", diagnostic.line_content);
  optional_text_member(writer, "help", diagnostic.help);
  writer.bool_member("auto_fixable", diagnostic.auto_fixable());
  writer.end_object();
}

// Renders the document into `out`. Whenever `out` holds a piece's worth, `hand_on(out)` takes it
// (and empties `out`); when it returns false, rendering stops and this returns false.
template <class HandOn>
bool render(const CheckSummary& summary, std::string& out, HandOn&& hand_on) {
  JsonWriter writer(out);
  std::string message;
  writer.begin_object();
  writer.uint_member("files_checked", summary.files_checked);
  // The totals are copied from the summary, not counted from the reports below, since they are
  // written before the reports are visited.
  writer.uint_member("total_errors", summary.total_errors);
  writer.uint_member("total_warnings", summary.total_warnings);
  writer.begin_array("file_reports");
  for (const FileReport& report : summary.file_reports) {
    writer.begin_object();
    writer.text_member("path", report.path);
    if (report.format) {
      writer.string_member("format", format_display_name(*report.format));
    } else {
      writer.null_member("format");
    }
    writer.uint_member("errors", report.errors);
    writer.uint_member("warnings", report.warnings);
    writer.begin_array("diagnostics");
    for (const Diagnostic& diagnostic : report.diagnostics) {
      write_diagnostic(writer, diagnostic, message);
      // The size is tested after a whole diagnostic, so a piece may exceed kPieceSize by part of
      // one. On false the function returns with the arrays and objects still open, leaving an
      // incomplete document.
      if (out.size() >= kPieceSize && !hand_on(out)) return false;
    }
    writer.end_array();
    writer.uint_member("lines_scanned", report.lines_scanned);
    writer.end_object();
  }
  writer.end_array();
  writer.double_member("elapsed_seconds", summary.elapsed_seconds);
  writer.end_object();
  // The last stretch of text stays in `out` without a call to `hand_on`.
  out += '\n';
  return true;
}

}  // namespace

std::string render_json_report(const CheckSummary& summary) {
  std::string out;
  out.reserve(128);
  // This callback leaves the string alone, so the text keeps growing in place. It never returns
  // false, so the result of render can be ignored.
  render(summary, out, [](std::string&) { return true; });
  return out;
}

std::expected<void, IoError> write_json_report(std::FILE* out, const CheckSummary& summary) {
  // The lambda adapts render to write_in_pieces, which supplies both the text buffer and the
  // callback.
  return write_in_pieces(
      out, [&](std::string& text, auto&& hand_on) { return render(summary, text, hand_on); });
}

}  // namespace seqvet
