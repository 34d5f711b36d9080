#pragma once

#include <string_view>

#include "diagnostics/severity.h"
#include "output/style.h"

namespace seqvet {

// A severity as the reports show it to people: "error" or "warning" (also SARIF's level names).
constexpr std::string_view severity_name(Severity severity) {
  return severity == Severity::Error ? "error" : "warning";
}

// Errors are bold red, warnings bold yellow, wherever a severity is styled.
constexpr Style severity_style(Severity severity) {
  return severity == Severity::Error ? kBoldRed : kBoldYellow;
}

}  // namespace seqvet
