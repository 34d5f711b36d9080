/*
 * Decides whether a directory walk takes a file, and as which format. The checks go from cheap to
 * costly: an auxiliary ending rejects the path, a known format ending settles it, and only then is
 * the file opened. A BED verdict from content can rest on a tab count alone, so it is confirmed
 * against the first data line.
 */
#include "format/data_file.h"

#include <array>
#include <cstdint>

#include "format/detect_format.h"
#include "input/lines/line_source.h"
#include "utils/lowercase.h"
#include "utils/parse_int.h"
#include "utils/path_text.h"

namespace seqvet {
namespace {

// How far a walk reads into a file whose name says nothing, looking for its first data line.
constexpr int kMaxLinesBeforeData = 64;

bool is_bed_header_line(std::string_view line) {
  return line.empty() || line.front() == '#' || line.starts_with("track ") ||
         line.starts_with("browser ");
}

// Strips LF and CR alike, so a blank CRLF line becomes empty and counts as a header line.
std::string_view without_terminator(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

bool is_auxiliary_file(const std::string& path) {
  // The size must equal the number of endings: a spare element would be an empty view, which ends
  // every name, and all files would count as auxiliary.
  static constexpr std::array<std::string_view, 19> kEndings = {
      // sequence indexes and dictionaries
      ".fai", ".gzi", ".dict", ".sizes", ".genome",
      // alignment and interval indexes
      ".tbi", ".csi", ".bai", ".crai", ".idx",
      // aligner indexes
      ".amb", ".ann", ".bwt", ".pac", ".sa", ".bt2", ".bt2l",
      // checksums
      ".md5", ".sha256"};
  const std::string name = to_lower_unicode(path_text(path));
  for (const std::string_view ending : kEndings) {
    if (name.ends_with(ending)) return true;
  }
  return false;
}

bool is_bed_record(std::string_view line) {
  const std::size_t first_tab = line.find('\t');
  if (first_tab == std::string_view::npos) return false;
  const std::size_t second_tab = line.find('\t', first_tab + 1);
  if (second_tab == std::string_view::npos) return false;
  std::size_t third_tab = line.find('\t', second_tab + 1);
  if (third_tab == std::string_view::npos) third_tab = line.size();
  std::int64_t start = 0;
  std::int64_t end = 0;
  // Columns 5 and 5 pass, since start may equal end; 12 and 7 fail.
  return read_i64(line.substr(first_tab + 1, second_tab - first_tab - 1), start) &&
         read_i64(line.substr(second_tab + 1, third_tab - second_tab - 1), end) && start >= 0 &&
         start <= end;
}

std::optional<FileFormat> detect_data_file_format(const std::string& path) {
  if (is_auxiliary_file(path)) return std::nullopt;
  if (auto by_name = format_from_path(path)) return by_name;
  auto source = open_input(path);
  if (!source) return std::nullopt;
  // Detection looks ahead without consuming, so the loop below still starts at the first line.
  const auto format = format_from_content(*source);
  if (format != FileFormat::Bed) return format;
  std::string line;
  for (int i = 0; i < kMaxLinesBeforeData; ++i) {
    line.clear();
    auto read = source->read_line_bytes(line);
    if (!read || *read == 0) return std::nullopt;
    const std::string_view text = without_terminator(line);
    if (is_bed_header_line(text)) continue;
    // The first line that is not a header decides alone; later lines are not read.
    return is_bed_record(text) ? format : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace seqvet
