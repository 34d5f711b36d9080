#pragma once

#include <optional>
#include <string>

#include "format/file_format.h"

namespace seqvet {

// The format named by the path's ending (".vcf", ".fq", ... after one ".gz" or ".bgz").
std::optional<FileFormat> format_from_path(const std::string& path);

// The format by name, else by the first lines of the content; nothing when neither tells.
std::optional<FileFormat> detect_format(const std::string& path);

// The content rules alone, applied to the first line (and, for "@" lines, the third line).
std::optional<FileFormat> format_from_first_lines(std::string_view first_line,
                                                  std::optional<std::string_view> third_line);

}  // namespace seqvet
