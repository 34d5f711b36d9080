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

// Why an index could not be built.
struct IndexFailure {
  enum class Kind {
    Unsorted,  // the records are out of the order an index needs
    Refused,   // htslib cannot index the records for another reason of their content
    Io,        // reading the data or writing the index failed: the system's reason
  };
  Kind kind;
  std::string text;  // in words; for records out of order, the first such record
};

// Builds a tabix index of the BGZF data readable through `data_fd` (read from its start, the
// descriptor's offset moves), in the TBI or CSI form, with the VCF, BED or GFF preset by
// `format`, and writes it to the empty file open as `index_fd`.
[[nodiscard]] std::expected<void, IndexFailure> build_tabix_index(int data_fd, FileFormat format,
                                                                  bool csi, int index_fd);

}  // namespace seqvet
