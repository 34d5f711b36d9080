/*
 * Turns the text of a JSON report back into a CheckSummary and checks it on the way. Each object
 * is read by the same kind of loop: the reader yields a key, Members turns it into an index, and a
 * switch reads the value that belongs to it, so keys may come in any order. One JsonReader and one
 * scratch string are passed down through the levels. A failure is recorded in the reader while the
 * helpers just return false; read_json_report turns the recorded error into its result. Counts are
 * compared with what was read, per file first and then for the run.
 */
#include "output/json_report_reader.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "diagnostics/file_format.h"
#include "diagnostics/rule_selection.h"
#include "output/json_reader.h"

namespace seqvet {
namespace {

// The members of an object in the order seqvet writes them; each must appear once.
template <std::size_t N>
class Members {
 public:
  // A key's position in this list is the case number in the caller's switch, so the list and the
  // cases must be changed together.
  explicit Members(std::array<std::string_view, N> keys) : keys_(keys) {}

  // The index of `key`, or fails the reader when it is unknown or repeated.
  std::optional<std::size_t> take(JsonReader& reader, std::string_view key) {
    const auto found = std::ranges::find(keys_, key);
    if (found == keys_.end()) {
      reader.fail(fmt::format("unknown key \"{}\"", key));
      return std::nullopt;
    }
    const auto index = static_cast<std::size_t>(found - keys_.begin());
    if (seen_[index]) {
      reader.fail(fmt::format("key \"{}\" given twice", key));
      return std::nullopt;
    }
    seen_[index] = true;
    return index;
  }

  // Fails the reader when a key was missing.
  bool complete(JsonReader& reader, std::string_view object) const {
    // With several keys missing, the first in list order is the one named.
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen_[i]) return reader.fail(fmt::format("{} without \"{}\"", object, keys_[i]));
    }
    return true;
  }

 private:
  std::array<std::string_view, N> keys_;
  std::array<bool, N> seen_{};
};

// A text member that may be null: kept in the report's store.
bool read_optional_text(JsonReader& reader, FileReport& report, std::string& scratch,
                        std::optional<std::string_view>& target) {
  if (reader.skip_null()) {
    target.reset();
    return true;
  }
  if (!reader.read_string(scratch)) return false;
  // The next string read overwrites scratch, so the view has to refer to the report's store
  // instead.
  target = report.texts().keep(scratch);
  return true;
}

// Reads one element of "diagnostics" and adds it to `report`, whose store holds its texts. Nothing
// is added unless all nine keys were read and the fixable flag matches the rule.
bool read_diagnostic(JsonReader& reader, FileReport& report, std::string& scratch) {
  Members<9> members({"code", "severity", "message", "file_path", "line_number", "col_number",
                      "line_content", "help", "auto_fixable"});
  Diagnostic diagnostic;
  // Held in a local because the diagnostic answers this through auto_fixable(); the value read is
  // only compared with that answer.
  bool auto_fixable = false;
  if (!reader.begin_object()) return false;
  std::string key;
  while (reader.next_member(key)) {
    const auto member = members.take(reader, key);
    if (!member) return false;
    switch (*member) {
      case 0: {
        if (!reader.read_string(scratch)) return false;
        const int index = rule_index(scratch);
        if (index < 0) {
          return reader.fail(fmt::format(
              "unknown rule code \"{}\" (a report of another version of seqvet?)", scratch));
        }
        // Points at the catalogue row itself, which count_findings_by_rule relies on when it turns
        // the pointer into a row index.
        diagnostic.rule = &RULE_CATALOGUE[static_cast<std::size_t>(index)];
        break;
      }
      case 1:
        if (!reader.read_string(scratch)) return false;
        if (scratch != "Error" && scratch != "Warning") {
          return reader.fail("severity must be \"Error\" or \"Warning\"");
        }
        diagnostic.severity = scratch == "Error" ? Severity::Error : Severity::Warning;
        break;
      case 2:
        if (!reader.read_string(scratch)) return false;
        diagnostic.message = Message(report.texts().keep(scratch));
        break;
      case 3:
        if (!reader.read_string(scratch)) return false;
        diagnostic.file_path = report.texts().keep(scratch);
        break;
      case 4:
        if (!reader.read_uint(diagnostic.line_number)) return false;
        break;
      case 5:
        if (!reader.skip_null()) {
          std::uint64_t column = 0;
          if (!reader.read_uint(column)) return false;
          diagnostic.col_number = column;
        }
        break;
      case 6:
        if (!read_optional_text(reader, report, scratch, diagnostic.line_content)) return false;
        break;
      case 7:
        if (!read_optional_text(reader, report, scratch, diagnostic.help)) return false;
        break;
      case 8:
        if (!reader.read_bool(auto_fixable)) return false;
        break;
    }
  }
  if (!members.complete(reader, "a diagnostic")) return false;
  // Done after complete(), when the rule is known to be set whichever of "code" and "auto_fixable"
  // came first.
  if (auto_fixable != diagnostic.auto_fixable()) {
    return reader.fail(fmt::format("{} is {}fixable in this version of seqvet", diagnostic.code(),
                                   diagnostic.auto_fixable() ? "" : "not "));
  }
  report.add(diagnostic);
  return true;
}

// Null leaves `format` as it was, which is unset for the new FileReport that read_file_report
// passes. Names are compared exactly, letter case included.
bool read_format(JsonReader& reader, std::string& scratch, std::optional<FileFormat>& format) {
  if (reader.skip_null()) return true;
  if (!reader.read_string(scratch)) return false;
  const auto row = std::ranges::find(kFileFormats, scratch, &FileFormatInfo::display_name);
  if (row == kFileFormats.end()) {
    return reader.fail(fmt::format("unknown format \"{}\"", scratch));
  }
  format = row->value;
  return true;
}

bool read_file_report(JsonReader& reader, CheckSummary& summary, std::string& scratch) {
  Members<6> members({"path", "format", "errors", "warnings", "diagnostics", "lines_scanned"});
  FileReport report;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  if (!reader.begin_object()) return false;
  std::string key;
  while (reader.next_member(key)) {
    const auto member = members.take(reader, key);
    if (!member) return false;
    // Starts false, so an index without a case would be refused.
    bool read = false;
    switch (*member) {
      case 0:
        read = reader.read_string(report.path);
        break;
      case 1:
        read = read_format(reader, scratch, report.format);
        break;
      case 2:
        read = reader.read_uint(errors);
        break;
      case 3:
        read = reader.read_uint(warnings);
        break;
      case 4:
        read = reader.begin_array();
        while (read && reader.next_element()) read = read_diagnostic(reader, report, scratch);
        // The loop also ends with `read` still true when next_element returns false, so failed()
        // has to tell the end of the array from an error.
        read = read && !reader.failed();
        break;
      case 5:
        read = reader.read_uint(report.lines_scanned);
        break;
    }
    if (!read) return false;
  }
  if (!members.complete(reader, "a file report")) return false;
  // The stated counts come before "diagnostics" in a written report, so they are compared only
  // after the whole object. The report's own counts come from add(): a stated 0 errors with one
  // Error diagnostic is refused.
  if (errors != report.errors || warnings != report.warnings) {
    return reader.fail(
        fmt::format("the report of '{}' counts {} errors and {} warnings, but its "
                    "diagnostics hold {} and {}",
                    report.path, errors, warnings, report.errors, report.warnings));
  }
  // Reached only by a report that passed every check above, so a partly read one never enters the
  // summary.
  summary.file_reports.push_back(std::move(report));
  return true;
}

}  // namespace

// Unlike the helpers, this does not return at the first failure: the loop ends, the closing checks
// are skipped, and the error is returned at the bottom.
std::expected<CheckSummary, std::string> read_json_report(std::string_view text) {
  JsonReader reader(text);
  Members<5> members(
      {"files_checked", "total_errors", "total_warnings", "file_reports", "elapsed_seconds"});
  CheckSummary summary;
  std::string scratch;
  bool read = reader.begin_object();
  std::string key;
  while (read && reader.next_member(key)) {
    const auto member = members.take(reader, key);
    // `read` is still true here, but take() has failed the reader, and that is what the checks
    // below look at.
    if (!member) break;
    switch (*member) {
      case 0:
        read = reader.read_uint(summary.files_checked);
        break;
      case 1:
        read = reader.read_uint(summary.total_errors);
        break;
      case 2:
        read = reader.read_uint(summary.total_warnings);
        break;
      case 3:
        read = reader.begin_array();
        while (read && reader.next_element()) read = read_file_report(reader, summary, scratch);
        break;
      case 4:
        // Null stands for a time that was not a finite number.
        if (reader.skip_null()) {
          summary.elapsed_seconds = std::numeric_limits<double>::quiet_NaN();
        } else {
          read = reader.read_double(summary.elapsed_seconds);
        }
        break;
    }
  }
  // The order matters: an earlier failure must not be followed by a complaint about missing keys,
  // and text after the document is looked for only once the report is complete.
  if (!reader.failed() && members.complete(reader, "the report") && reader.at_end()) {
    // Each file's counts already match its diagnostics, so adding them up is enough. Two files
    // with 1 error each and 1 warning between them need totals of 2 and 1.
    std::uint64_t errors = 0;
    std::uint64_t warnings = 0;
    for (const FileReport& report : summary.file_reports) {
      errors += report.errors;
      warnings += report.warnings;
    }
    if (summary.files_checked != summary.file_reports.size() || summary.total_errors != errors ||
        summary.total_warnings != warnings) {
      reader.fail("the totals do not add up to the file reports");
    }
  }
  if (reader.failed()) return std::unexpected(reader.error());
  return summary;
}

}  // namespace seqvet
