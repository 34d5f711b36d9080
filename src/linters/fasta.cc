/*
 * Lints one FASTA source by running the shared line loop over rules created anew for each call, so
 * no identifiers or record state carry over between files.
 */
#include "linters/fasta.h"

#include <string_view>

#include "linters/chunked_line_loop.h"
#include "linters/fasta_rules.h"

namespace seqvet {
namespace {

struct FastaFileRules : FastaRules {
  static constexpr std::string_view kCrlfHelp = kCrlfHelpWithNewline;
};

}  // namespace

FileReport lint_fasta(std::string_view path, LineSource& source, const CheckOptions& options) {
  FastaFileRules rules;
  return run_line_loop(path, source, options, FileFormat::Fasta, rules);
}

}  // namespace seqvet
