#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "genome/reference_genome.h"
#include "linters/lint_context.h"
#include "utils/byte_scan.h"
#include "utils/string_hash.h"

namespace seqvet {

// How one format words its findings against the reference genome.
struct ReferenceTexts {
  const RuleInfo* missing_rule;
  MessageFormat<std::string_view> missing_message;  // the name
  // The name, then the reference's name for it in the other naming style.
  MessageFormat<std::string_view, std::string_view> renamed_message;
  std::string_view missing_help;
  const RuleInfo* end_rule;
  // Where the record ends, the contig's length, the contig.
  MessageFormat<std::uint64_t, std::uint64_t, std::string_view> end_message;
  std::string_view end_help;
};

// The contigs of one file's records held against the reference genome (--reference, --genome).
// Records of one contig follow each other, so a name is looked up once per run of records.
class ReferenceContigs {
 public:
  explicit ReferenceContigs(const ReferenceGenome* genome) : genome_(genome) {}

  bool active() const { return genome_ != nullptr; }
  const ReferenceGenome& genome() const { return *genome_; }

  // The reference's contig named `name`. A name the reference lacks is reported once per file
  // (column 1, the line as content), naming the reference's name for it in the other naming style
  // when it has one (chr1 and 1); then null.
  const FastaIndexEntry* check_contig(LintContext& ctx, std::string_view line,
                                      std::string_view name, const ReferenceTexts& texts) {
    if (!same_bytes(name, current_name_) || !current_known_) [[unlikely]] {
      look_up(ctx, line, name, texts);
    }
    return current_;
  }

  // Reports a record whose last position `end` (1-based) lies past the end of `contig`.
  static void check_end(LintContext& ctx, std::string_view line, std::uint64_t col,
                        const FastaIndexEntry& contig, std::uint64_t end,
                        const ReferenceTexts& texts) {
    if (end > contig.length) [[unlikely]] {
      report_end(ctx, line, col, contig, end, texts);
    }
  }

 private:
  void look_up(LintContext& ctx, std::string_view line, std::string_view name,
               const ReferenceTexts& texts);
  static void report_end(LintContext& ctx, std::string_view line, std::uint64_t col,
                         const FastaIndexEntry& contig, std::uint64_t end,
                         const ReferenceTexts& texts);

  const ReferenceGenome* genome_;
  std::string current_name_;
  bool current_known_ = false;
  const FastaIndexEntry* current_ = nullptr;
  StringSet reported_;
};

}  // namespace seqvet
