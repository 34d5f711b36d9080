#pragma once

#include <expected>
#include <string>
#include <vector>

#include "diagnostics/file_format.h"

namespace seqvet {

// A position index beside a BGZF file: FILE.tbi (tabix) or FILE.csi.
struct IndexFile {
  std::string path;  // raw bytes
  bool csi = false;
};

// The indexes that exist beside `data_path`: FILE.tbi, then FILE.csi.
std::vector<IndexFile> indexes_beside(const std::string& data_path);

// Builds a tabix index of the BGZF data readable through `data_fd` (read from its start, the
// descriptor's offset moves), in the TBI or CSI form, with the VCF, BED or GFF preset by
// `format`, and writes it to the empty file open as `index_fd`. On failure, the reason in words
// (for records out of order, the first such record).
[[nodiscard]] std::expected<void, std::string> build_tabix_index(int data_fd, FileFormat format,
                                                                 bool csi, int index_fd);

}  // namespace seqvet
