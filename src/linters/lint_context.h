#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "diagnostics/report_builder.h"
#include "linters/check_options.h"

namespace seqvet {

// The per-file state every linter shares: the report being built, the current line number and
// the options. Format rules add findings through it; findings of rules the run leaves out
// (--select, --ignore) stop here, so they are neither reported nor counted.
struct LintContext {
  LintContext(std::string_view path, const CheckOptions& check_options, FileFormat format)
      : options(check_options), findings(path, format, !check_options.quiet, check_options.rules) {}

  const CheckOptions& options;
  ReportBuilder findings;
  std::uint64_t line_number = 0;  // the current line's number once it has been read
  // Reading stopped at the error limit: the rest of the file was not read, so end-of-file
  // checks must not take the stop for the file's end (a record cut short, a missing header).
  bool stopped_at_limit = false;
  // Reading stopped at a read failure (GLB002): what follows in the file is unknown.
  bool read_failed = false;
  // Lines whose bytes were not UTF-8: they reached no format check, so what they declared (a
  // feature ID) is unknown.
  std::uint64_t undecodable_lines = 0;

  // Adds a finding, on the current line unless `finding.line` says otherwise:
  //   ctx.add({.rule = rule("VCF003"), .severity = Severity::Error, .col = 4, .content = line,
  //            .help = "POS must be a positive integer"},
  //           "Invalid non-integer POS coordinate '{}'", pos);
  template <class... Args>
  void add(const Finding& finding, MessageFormat<std::type_identity_t<Args>...> message,
           const Args&... values) {
    findings.add(finding, line_number, message, values...);
  }

  const FileReport& report() const { return findings.report(); }
};

}  // namespace seqvet
