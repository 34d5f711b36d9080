#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/collect_input_paths.h"
#include "check/input_path.h"
#include "linters/check_options.h"

namespace seqvet {

// What a FASTQ file name says about its mate: the name with its pair mark taken out (`key`, the
// same for both files of a pair) and which mate it is. The mark is _R1/_R2, _1/_2 or .1/.2 just
// before the extensions (.fq, .fastq, .gz, .bgz), optionally followed by _001 as Illumina
// writes it: sample_R1_001.fastq.gz and sample_R2_001.fastq.gz are a pair.
struct PairMark {
  std::string key;
  int mate = 0;  // 1 or 2
};
std::optional<PairMark> pair_mark(std::string_view path);

// The pairs of files of `paths` (indexes, first mate first) to check in step: the pairs named
// with --pairs, then, unless turned off, FASTQ files whose names differ only by a pair mark. A
// file belongs to one pair at most. Fails when --pairs names a file twice.
[[nodiscard]] std::expected<std::vector<std::pair<std::size_t, std::size_t>>, CheckError>
find_read_pairs(const std::vector<InputPath>& paths, const CheckOptions& options);

}  // namespace seqvet
