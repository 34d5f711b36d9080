#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/file_format.h"
#include "diagnostics/rule_selection.h"
#include "genome/reference_genome.h"
#include "utils/chr/chr_style.h"

namespace seqvet {

// Rules narrowed for some files (a [[per-path]] section of a configuration file): a file whose path
// below `base` matches `glob` (gitignore-like, as --exclude), or lies in a directory that does, is
// checked only for the rules that both the run's selection and `rules` allow.
struct PathRules {
  std::string base;  // an absolute directory
  std::string glob;
  RuleSelection rules;
};

// The options of one check run, shared read-only by every worker.
struct CheckOptions {
  std::uint64_t max_errors = 50;
  std::optional<FileFormat> format;
  std::optional<ChrStyle> chr_style;
  bool quiet = false;
  RuleSelection rules;   // findings of other rules are neither reported nor counted
  unsigned threads = 0;  // workers; 0: one per processor
  // Threads that lint the chunks of one file (its reader's included), for the formats that can be
  // linted in chunks; 0 or 1: the file is linted line by line on its reader's thread. The report
  // is the same.
  unsigned lint_threads = 0;
  std::size_t lint_chunk_size = std::size_t{1} << 20;  // bytes of text per chunk, whole lines
  bool progress = false;  // show a progress line on standard error during a long run
  // Patterns of paths below a walked directory that the walk leaves out (--exclude).
  std::vector<std::string> exclude;
  // The reference genome files are checked against: a FASTA (--reference) or a list of contig
  // sizes (--genome), at most one of them; loaded by the check run into `genome`.
  std::string reference_path;
  std::string genome_path;
  const ReferenceGenome* genome = nullptr;
  // FASTQ files checked as pairs of mates: found by their names (unless `pairs_by_name` is off)
  // and named with --pairs.
  bool pairs_by_name = true;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<PathRules> per_path;
};

}  // namespace seqvet
