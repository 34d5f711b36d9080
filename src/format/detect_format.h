#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/file_format.h"
#include "input/hts/binary_format.h"

namespace seqvet {

class LineSource;

// The format named by the path's ending (".vcf", ".fq", ... after one ".gz" or ".bgz").
std::optional<FileFormat> format_from_path(const std::string& path);

// The format of the records of a binary container.
std::optional<FileFormat> format_from_binary(BinaryFormat format);

// The binary container of a format; nothing for the text formats.
std::optional<BinaryFormat> binary_container_of(FileFormat format);

// The format by name, else by the first lines of the content; nothing when neither tells (or the
// file cannot be opened).
std::optional<FileFormat> detect_format(const std::string& path);

// The format of a binary container (BAM, CRAM, BCF) by its content, else by the first lines of
// `source`, which are looked at without being consumed: the source still starts at its first
// byte. At most the first 16 MiB are looked at; a line running past them is judged by its part
// within them. A line that cannot be read or is not UTF-8 tells nothing.
std::optional<FileFormat> format_from_content(LineSource& source);

// The content rules alone, applied to the first line (and, for "@" lines, the third line).
std::optional<FileFormat> format_from_first_lines(std::string_view first_line,
                                                  std::optional<std::string_view> third_line);

}  // namespace seqvet
