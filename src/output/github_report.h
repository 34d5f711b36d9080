#pragma once

#include <string>

#include "diagnostics/diagnostic.h"

namespace seqvet {

// One GitHub Actions workflow command for a finding, which the runner shows as an annotation:
// "::error file=calls.vcf,line=12,col=5,title=VCF003::message\n" ("::warning" for warnings). The
// line is left out for a finding about the whole file (line 0), the column when the rule knows
// none. In the message "%", CR and LF are written %25, %0D and %0A; in the properties also ":" and
// "," (%3A, %2C), so that neither ends the command early.
std::string github_annotation(const Diagnostic& diagnostic);

}  // namespace seqvet
