#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "utils/chr/contig_order.h"
#include "utils/io_error.h"
#include "utils/string_hash.h"

namespace seqvet {

class FixWriter;

// The data records of a file held back for the coordinate sort. Lines are stored back to back in
// fixed-size chunks (no copy of everything when the store grows) and each distinct contig name is
// keyed once, so the memory held stays close to the size of the records.
class SortBuffer {
 public:
  // Holds `line` (the output line with its LF) under `chrom` (after any renaming) and `pos`.
  void add(std::string_view chrom, std::uint64_t pos, std::string_view line);

  // Writes the held lines ordered by contig (compare_contigs), then position, keeping the input
  // order of records that compare equal.
  [[nodiscard]] std::expected<void, IoError> write_sorted(FixWriter& writer);

 private:
  struct Record {
    std::uint64_t pos;
    std::uint64_t size;
    std::uint32_t contig;  // index into keys_, replaced by the contig's rank before sorting
    std::uint32_t chunk;
    std::uint32_t offset;
  };

  std::uint32_t contig_index(std::string_view chrom);

  std::vector<ContigKey> keys_;
  StringMap<std::uint32_t> index_;
  std::string last_name_;
  std::uint32_t last_index_ = 0;
  std::vector<std::string> chunks_;
  std::vector<Record> records_;
};

}  // namespace seqvet
