#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "diagnostics/message.h"
#include "diagnostics/rule_catalogue.h"
#include "diagnostics/severity.h"

namespace seqvet {

// One finding. Its texts are not its own: the rule, the message format and the help are static
// texts of the program, and the message's values, the path and the line content are kept once in
// the report's TextStore (a line's content once for all its findings). A diagnostic is valid as
// long as the report it came from; it is never changed once it is in a report.
struct Diagnostic {
  const RuleInfo* rule = nullptr;  // the catalogue row: the code and whether `fix` repairs it
  Severity severity = Severity::Error;
  Message message;
  std::string_view file_path;  // raw path bytes as the run was given them (may be invalid UTF-8)
  std::uint64_t line_number = 0;
  std::optional<std::uint64_t> col_number;
  std::optional<std::string_view> line_content;
  std::optional<std::string_view> help;

  std::string_view code() const { return rule->code; }
  bool auto_fixable() const { return rule->auto_fixable; }
};

}  // namespace seqvet
