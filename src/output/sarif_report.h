#pragma once

#include <cstdio>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/check_summary.h"
#include "utils/io_error.h"

namespace seqvet {

// What a SARIF log needs besides the findings.
struct SarifContext {
  std::string_view current_directory;  // absolute; paths are shown relative to it
  std::string_view tool_version;
  std::span<const std::string> rule_help;  // per catalogue row, the rule's help text
};

// The findings as one SARIF 2.1.0 log: one run whose tool lists every catalogue rule, one result
// per finding with its rule, level, message and location (the path relative to the current
// directory as a URI, the line and column where known).
std::string render_sarif_report(const CheckSummary& summary, const SarifContext& context);

// Writes the log in pieces as it is rendered; returns the first failed write.
[[nodiscard]] std::expected<void, IoError> write_sarif_report(std::FILE* out,
                                                              const CheckSummary& summary,
                                                              const SarifContext& context);

// A raw path as a URI reference: relative to `current_directory` when it lies below it (or is
// relative), else an absolute file URI; every byte but the unreserved characters and "/" is
// percent-encoded, so any path, even one that is not UTF-8, gives a valid URI.
struct SarifUri {
  std::string uri;
  bool relative = false;  // relative to the current directory
};
SarifUri sarif_uri(std::string_view path, std::string_view current_directory);

// A rule's title as an identifier: its words capitalised and joined, other characters dropped
// ("Invalid REF allele" gives "InvalidREFAllele").
std::string sarif_rule_name(std::string_view title);

}  // namespace seqvet
