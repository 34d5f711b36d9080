/*
 * Looks up record contigs in the reference genome and words the findings for names it lacks and
 * for records past a contig's end. check_contig calls look_up when the name changes and otherwise
 * returns the remembered result, and check_end calls report_end on an overrun.
 */
#include "linters/reference_contigs.h"

#include "utils/chr/conversion.h"
#include "utils/chr/naming_style.h"

namespace seqvet {

void ReferenceContigs::look_up(LintContext& ctx, std::string_view line, std::string_view name,
                               const ReferenceTexts& texts) {
  current_name_.assign(name);
  current_known_ = true;
  current_ = genome_->find(name);
  // The null result stays remembered and the name goes into reported_, so a name that comes back
  // later in the file is not reported again.
  if (current_ != nullptr || !reported_.emplace(name).second) return;
  // For example, chrM becomes MT and 2 becomes chr2; the hint is given only when the reference has
  // that other name.
  const std::string other = has_chr_prefix(name) ? to_ensembl(name) : to_ucsc(name);
  if (other != name && genome_->find(other) != nullptr) {
    ctx.add({.rule = texts.missing_rule,
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = texts.missing_help},
            texts.renamed_message, name, std::string_view(other));
  } else {
    ctx.add({.rule = texts.missing_rule,
             .severity = Severity::Error,
             .col = 1,
             .content = line,
             .help = texts.missing_help},
            texts.missing_message, name);
  }
}

void ReferenceContigs::report_end(LintContext& ctx, std::string_view line, std::uint64_t col,
                                  const FastaIndexEntry& contig, std::uint64_t end,
                                  const ReferenceTexts& texts) {
  ctx.add({.rule = texts.end_rule,
           .severity = Severity::Error,
           .col = col,
           .content = line,
           .help = texts.end_help},
          texts.end_message, end, contig.length, std::string_view(contig.name));
}

}  // namespace seqvet
