#pragma once

namespace seqvet {

// How a check run prints its report: --output-format text|compact|json.
enum class OutputFormat { Text, Compact, Json };

}  // namespace seqvet
