/*
 * Picks the linter for a source by its format and hands back that linter's report unchanged;
 * formats that share a linter share a case.
 */
#include "linters/lint_as.h"

#include "linters/bed.h"
#include "linters/fasta.h"
#include "linters/fastq.h"
#include "linters/gff.h"
#include "linters/sam.h"
#include "linters/vcf.h"

namespace seqvet {

FileReport lint_as(FileFormat format, std::string_view path, LineSource& source,
                   const CheckOptions& options, ReadPairSide* pair) {
  switch (format) {
    case FileFormat::Vcf:
      return lint_vcf(path, source, options);
    case FileFormat::Fastq:
      return lint_fastq(path, source, options, pair);
    case FileFormat::Fasta:
      return lint_fasta(path, source, options);
    case FileFormat::Bed:
      return lint_bed(path, source, options);
    // Only lint_gff is told the format, as it serves both of these.
    case FileFormat::Gff3:
    case FileFormat::Gtf:
      return lint_gff(path, source, options, format);
    case FileFormat::Sam:
    case FileFormat::Bam:
    case FileFormat::Cram:
      return lint_sam(path, source, options);
    case FileFormat::Bcf:
      return lint_vcf(path, source, options);
  }
  // The switch has no default, so a value outside its cases gets a default report.
  return {};
}

}  // namespace seqvet
