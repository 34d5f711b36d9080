#include "linters/fasta.h"

namespace seqvet {

// Placeholder until the linter lands: fails loudly instead of returning a clean report.
FileReport lint_fasta(std::string_view path, LineSource&, const CheckOptions&) {
  FileReport report;
  report.path = std::string(path);
  Diagnostic d;
  d.code = "GLB002";
  d.message = "linter not built yet";
  d.file_path = report.path;
  report.add(std::move(d));
  return report;
}

}  // namespace seqvet
