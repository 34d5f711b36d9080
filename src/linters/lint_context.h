#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/check_options.h"
#include "diagnostics/file_report.h"

namespace seqvet {

// The per-file state every linter shares: the report being built, the current line number and
// the options. Format rules add findings through it; findings of rules the run leaves out
// (--select, --ignore) stop here, so they are neither reported nor counted.
struct LintContext {
  LintContext(std::string_view path, const CheckOptions& check_options, FileFormat format)
      : options(check_options) {
    report.path = std::string(path);
    report.format = format;
  }

  const CheckOptions& options;
  FileReport report;
  std::uint64_t line_number = 0;  // the current line's number once it has been read

  // Adds a finding on the current line. `content` is the whole stripped line when the rule shows
  // it; `col` is 1-based.
  void add(std::string_view code, Severity severity, bool auto_fixable, std::string message,
           std::string_view help, std::optional<std::uint64_t> col,
           std::optional<std::string_view> content) {
    add_at(line_number, code, severity, auto_fixable, std::move(message), help, col, content);
  }

  void add_at(std::uint64_t line, std::string_view code, Severity severity, bool auto_fixable,
              std::string message, std::string_view help, std::optional<std::uint64_t> col,
              std::optional<std::string_view> content) {
    if (!options.rules.allows(code)) return;
    Diagnostic d;
    d.code = std::string(code);
    d.severity = severity;
    d.message = std::move(message);
    d.file_path = report.path;
    d.line_number = line;
    d.col_number = col;
    if (content) d.line_content = std::string(*content);
    d.help = std::string(help);
    d.auto_fixable = auto_fixable;
    report.add(std::move(d));
  }

  // Adds a finding built elsewhere (GLB002), unless its rule is left out.
  void add(Diagnostic d) {
    if (options.rules.allows(d.code)) report.add(std::move(d));
  }

  std::uint64_t errors() const { return report.errors; }
};

}  // namespace seqvet
