#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linters/chunk_events.h"
#include "linters/lint_context.h"
#include "linters/vcf_header.h"
#include "utils/byte_classes.h"
#include "utils/byte_scan.h"
#include "utils/string_hash.h"

namespace seqvet {

// How the values of an INFO or FORMAT key are told clean on the quick path: not at all (no
// definition), a flag, any text, one Integer, one Float, or by their Type and Number.
enum class VcfValueKind : std::uint8_t { kNone, kFlag, kString, kInteger1, kFloat1, kOther };

inline VcfValueKind vcf_value_kind(const VcfFieldDefinition* definition) {
  if (definition == nullptr) return VcfValueKind::kNone;
  if (definition->type == VcfType::String) return VcfValueKind::kString;
  if (definition->type == VcfType::Flag) return VcfValueKind::kFlag;
  if (definition->number == VcfNumber::Fixed && definition->count == 1) {
    if (definition->type == VcfType::Integer) return VcfValueKind::kInteger1;
    if (definition->type == VcfType::Float) return VcfValueKind::kFloat1;
  }
  return VcfValueKind::kOther;
}

// A check of a VCF record that needs the records before it, deferred by a chunk's copy of the
// rules to the merge (see chunked_line_loop.h).
struct VcfEvent {
  enum class Kind : std::uint8_t {
    Naming,      // the naming style of CHROM
    Position,    // the order of the chunk's first record with a readable POS
    Reappears,   // a contig the chunk had not seen: seen before the chunk?
    Chrom,       // the validity of the chunk's first CHROM, reported once per run of records
    Contig,      // the chunk's first run of records against its ##contig line
    Undeclared,  // a key or contig no header line declares, reported once per file
  };
  Kind kind = Kind::Naming;
  std::string_view line{};
  std::string_view name{};  // CHROM, or the undeclared key
  std::string_view text{};  // the POS column, or the kind of the undeclared key
  std::optional<std::uint64_t> pos{};
  std::size_t col = 0;
};

// Checks the columns of a VCF record after REF against the header: the number of columns, ALT,
// QUAL, FILTER, INFO, FORMAT and the sample columns (values by the Type and Number their
// definitions declare, genotypes), and the contig against the ##contig lines.
class VcfBodyChecker {
 public:
  explicit VcfBodyChecker(const VcfHeader& header) : header_(header) {}

  // The #CHROM line was read: records should have `columns` columns.
  void set_header_columns(std::size_t columns) { header_columns_ = columns; }

  // The file declares VCF 4.4 or later, where a genotype may begin with its phase.
  void allow_genotype_phase_prefix() { genotype_phase_prefix_ = true; }

  // The file declares a VCF version before 4.3, where CHROM may also be an angle-bracketed ID
  // ("<ctg1>") of a contig in the assembly file.
  void allow_assembly_contigs() { assembly_contigs_ = true; }

  // `tabs`: the offsets of the record's first seven TABs (all seven found). `pos` is the
  // record's POS when it was a valid one.
  void check(LintContext& ctx, std::string_view line, const TabOffsets<7>& tabs,
             std::string_view chrom, std::optional<std::uint64_t> pos);

  // Linting in chunks: a chunk's copy defers to `events` what needs the records before the
  // chunk; the checker of the whole file makes those checks and takes the chunk's end state.
  void begin_chunk(ChunkEvents<VcfEvent>* events);
  void apply(LintContext& ctx, const VcfEvent& event);
  void absorb(const VcfBodyChecker& chunk);

 private:
  struct CachedKey {
    std::string key;
    const VcfFieldDefinition* definition = nullptr;
    VcfValueKind kind = VcfValueKind::kNone;
    bool valid = false;  // the key's syntax is right
  };

  // Whether the record is certainly clean, told from what earlier records left in the caches
  // (the keys of INFO and FORMAT, the FILTER, the contig) in one quick pass; false also when it
  // cannot tell, and the full checks then run. Changes nothing but its scratch index.
  bool known_clean(std::string_view line, const TabOffsets<7>& tabs, std::string_view chrom,
                   std::optional<std::uint64_t> pos) const;
  // known_clean() for the columns from INFO on (`tail`), whose bytes `classes` has classified.
  template <class Classes>
  bool tail_known_clean(const Classes& classes, std::string_view tail,
                        std::uint64_t alt_count) const;
  void check_contig(LintContext& ctx, std::string_view line, std::string_view chrom,
                    std::optional<std::uint64_t> pos);
  // The first run of records of a chunk against its ##contig line; true when it was.
  bool defer_first_contig_run(LintContext& ctx, std::string_view line, std::string_view chrom,
                              std::optional<std::uint64_t> pos);
  // Reports an invalid CHROM once per run of records.
  void check_chrom_name(LintContext& ctx, std::string_view line, std::string_view chrom);
  std::uint64_t check_alt(LintContext& ctx, std::string_view line, std::string_view alt,
                          std::size_t col);
  void check_qual(LintContext& ctx, std::string_view line, std::string_view qual, std::size_t col);
  void check_filter(LintContext& ctx, std::string_view line, std::string_view filter,
                    std::size_t col);
  void check_info(LintContext& ctx, std::string_view line, std::string_view info, std::size_t col,
                  std::uint64_t alt_count);
  // Returns false when the FORMAT keys are unusable for the samples.
  bool read_format(LintContext& ctx, std::string_view line, std::string_view format,
                   std::size_t col);
  void check_samples(LintContext& ctx, std::string_view line, std::string_view samples,
                     std::size_t col, std::uint64_t alt_count);
  // Warns once per file about an undeclared key of `kind` (INFO, FORMAT, FILTER).
  void report_undeclared(LintContext& ctx, std::string_view line, std::string_view kind,
                         std::string_view key, std::size_t col);
  std::string sample_name(std::size_t index) const;

  const VcfHeader& header_;
  std::size_t header_columns_ = 0;  // 0 until the #CHROM line is read
  bool genotype_phase_prefix_ = false;
  bool assembly_contigs_ = false;

  std::vector<CachedKey> info_keys_;  // the INFO keys of the last record, by position
  std::size_t info_key_count_ = 0;
  bool info_keys_distinct_ = false;  // the last record's INFO keys were checked for repeats

  enum class FormatFault { kNone, kInvalidKey, kGenotypeNotFirst, kRepeatedKey };
  std::string format_;  // the last FORMAT column read, and what it resolved to
  std::vector<std::string_view> format_keys_;  // views into format_
  std::vector<const VcfFieldDefinition*> format_definitions_;
  std::vector<VcfValueKind> format_kinds_;  // by the same index
  FormatFault format_fault_ = FormatFault::kNone;
  std::string_view fault_key_;
  std::size_t gt_key_ = SIZE_MAX;  // the position of GT among the FORMAT keys

  std::string last_chrom_;  // the CHROM whose name was checked last
  bool chrom_checked_ = false;
  std::string last_filter_ = "PASS";  // the FILTER found declared last
  // The contig of the current run of records, as the header declares it.
  struct CurrentContig {
    std::string name;
    bool known = false;
    std::optional<std::uint64_t> length;  // absent: not declared
    bool warned = false;                  // a position beyond its length was reported
  };
  CurrentContig contig_;
  StringSet reported_undeclared_;  // "INFO/DP", "FILTER/q10", "contig/chr2", ...
  // A chunk's copy: where its deferred checks go, and whether it is still in the chunk's first
  // run of records, which may continue a run of the chunk before.
  ChunkEvents<VcfEvent>* deferred_ = nullptr;
  bool in_first_run_ = false;
  mutable ByteClasses tail_classes_;  // known_clean()'s index of the columns from INFO on
};

}  // namespace seqvet
