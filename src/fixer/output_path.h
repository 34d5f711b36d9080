#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace seqvet {

// The default output path of a fix: the input's last component with ".fixed" inserted before its
// extension ("calls.vcf" -> "calls.fixed.vcf", "reads" -> "reads.fixed", "a.vcf.gz" ->
// "a.vcf.fixed.gz"), in the input's own directory. The new name is display text: invalid UTF-8 in
// the stem or extension becomes U+FFFD.
std::string default_output_path(const std::string& input_path);

// The directory part of a path, "." when it has none ("d/a.vcf" -> "d", "/a.vcf" -> "/").
std::string directory_of(const std::string& path);

// The argument of --output that names standard output.
inline constexpr std::string_view kStandardOutputArgument = "-";

// Whether `output` is standard output as it is already open: "-", or a path to the same file
// as descriptor 1 (/dev/stdout, /dev/fd/1, or the file standard output is redirected to).
bool names_standard_output(const std::string& output);

// Whether the file `status` describes is a regular file and the one `path` names.
bool is_regular_file_at(const struct stat& status, const std::string& path);

// Whether writing to `output` would overwrite `input`: equal component by component, or both
// existing and resolving to the same canonical path or the same file (hard links included).
bool refers_to_same_file(const std::string& output, const std::string& input);

}  // namespace seqvet
