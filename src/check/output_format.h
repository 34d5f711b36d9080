#pragma once

#include <array>
#include <string_view>

#include "utils/enum_table.h"

namespace seqvet {

// How a check run prints its report: --output-format text|compact|json|sarif|github.
enum class OutputFormat { Text, Compact, Json, Sarif, Github };

struct OutputFormatInfo {
  OutputFormat value;
  std::string_view cli_name;  // as typed after --output-format
};

// The first row is the default.
inline constexpr std::array kOutputFormats = {
    OutputFormatInfo{OutputFormat::Text, "text"},
    OutputFormatInfo{OutputFormat::Compact, "compact"},
    OutputFormatInfo{OutputFormat::Json, "json"},
    OutputFormatInfo{OutputFormat::Sarif, "sarif"},
    OutputFormatInfo{OutputFormat::Github, "github"},
};
static_assert(rows_follow_enumeration(kOutputFormats));

}  // namespace seqvet
