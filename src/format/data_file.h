#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/file_format.h"

namespace seqvet {

// Index and auxiliary files that lie beside data files (.fai, .gzi, .tbi, .csi, .bai, .crai,
// .dict, chromosome sizes, aligner indexes): they hold no records to lint.
bool is_auxiliary_file(const std::string& path);

// Whether a line is a BED record: three or more TAB-separated columns whose start and end are
// integers with 0 <= start <= end.
bool is_bed_record(std::string_view line);

// The format of a file that a directory walk takes, or nothing when the walk leaves it out: as
// detect_format, except that index and auxiliary files are never taken, and a file whose name
// says nothing is taken as BED only when its first data line (after blank, comment, track and
// browser lines) is a BED record, so that tables of counts or sizes are left alone.
std::optional<FileFormat> detect_data_file_format(const std::string& path);

}  // namespace seqvet
