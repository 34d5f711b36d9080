#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "diagnostics/file_report.h"
#include "diagnostics/message.h"
#include "diagnostics/rule_catalogue.h"
#include "diagnostics/rule_selection.h"

namespace seqvet {

// What a finding says beside its message, named at the call site:
//   {.rule = rule("VCF004"), .severity = Severity::Warning, .col = 5, .content = line,
//    .help = "Sort the file"}
struct Finding {
  const RuleInfo* rule = nullptr;
  Severity severity = Severity::Error;
  std::optional<std::uint64_t> line = std::nullopt;        // the line being checked when absent
  std::optional<std::uint64_t> col = std::nullopt;         // 1-based
  std::optional<std::string_view> content = std::nullopt;  // the whole stripped line, when shown
  std::optional<std::string_view> help = std::nullopt;     // static text, or kept with keep_text
};

// Builds one file's report. Findings are counted always and kept only when the run shows them;
// what a kept finding holds beyond static texts (its message's values, the path, the line
// content) is stored once in the report's TextStore, the content once per line.
class ReportBuilder {
 public:
  // Findings of rules `rules` leaves out are dropped before they count towards anything.
  ReportBuilder(std::string_view path, std::optional<FileFormat> format, bool keep_findings,
                RuleSelection rules = {});

  // Adds a finding on `finding.line`, or on `current_line` when that is absent.
  template <class... Args>
  void add(const Finding& finding, std::uint64_t current_line,
           MessageFormat<std::type_identity_t<Args>...> message, const Args&... values) {
    if (!rules_.allows(finding.rule)) return;
    if (!keep_findings_) {
      report_.count(finding.severity);
      if (note_findings_) note(finding, current_line);
      return;
    }
    keep(finding, current_line, make_message(report_.texts(), message, values...));
  }

  // Adds a finding that another builder kept (lines linted apart, in a chunk of the file), on
  // line `line`; its texts are kept again here (its help too when `from`, the other report's
  // store, holds it).
  void add_kept(const Diagnostic& diagnostic, std::uint64_t line, const TextStore& from);

  // The findings added so far (counted, whether kept or not).
  std::uint64_t count() const { return report_.errors + report_.warnings; }

  // A builder that keeps no finding can still note the line and severity of each (lines linted
  // apart, whose findings are merged into a report later).
  struct Noted {
    std::uint64_t line = 0;
    Severity severity = Severity::Error;
  };
  void note_findings() { note_findings_ = true; }
  const std::vector<Noted>& noted() const { return noted_; }

  // A text built for one finding (a help naming an option value), kept with the report.
  std::string_view keep_text(std::string_view text) { return report_.texts().keep(text); }

  const FileReport& report() const { return report_; }
  FileReport& report() { return report_; }

 private:
  void keep(const Finding& finding, std::uint64_t current_line, Message message);
  void note(const Finding& finding, std::uint64_t current_line);

  FileReport report_;
  bool keep_findings_;
  bool note_findings_ = false;
  std::vector<Noted> noted_;
  RuleSelection rules_;
  std::optional<std::string_view> kept_path_;
  // The content kept last, for the next finding on the same line.
  std::uint64_t kept_content_line_ = 0;
  std::optional<std::string_view> kept_content_;
};

}  // namespace seqvet
