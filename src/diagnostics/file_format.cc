/*
 * Maps a file format to its lower-case command-line name or its capitalised display name, each
 * through a switch over the enumerators.
 */
#include "diagnostics/file_format.h"

namespace seqvet {

std::string_view format_cli_name(FileFormat format) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point to a
  // format added without a case.
  switch (format) {
    case FileFormat::Vcf:
      return "vcf";
    case FileFormat::Fastq:
      return "fastq";
    case FileFormat::Fasta:
      return "fasta";
    case FileFormat::Bed:
      return "bed";
    case FileFormat::Gff3:
      return "gff3";
    case FileFormat::Gtf:
      return "gtf";
    case FileFormat::Sam:
      return "sam";
    case FileFormat::Bam:
      return "bam";
    case FileFormat::Cram:
      return "cram";
    case FileFormat::Bcf:
      return "bcf";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "";
}

std::string_view format_display_name(FileFormat format) {
  switch (format) {
    case FileFormat::Vcf:
      return "Vcf";
    case FileFormat::Fastq:
      return "Fastq";
    case FileFormat::Fasta:
      return "Fasta";
    case FileFormat::Bed:
      return "Bed";
    case FileFormat::Gff3:
      return "Gff3";
    case FileFormat::Gtf:
      return "Gtf";
    case FileFormat::Sam:
      return "Sam";
    case FileFormat::Bam:
      return "Bam";
    case FileFormat::Cram:
      return "Cram";
    case FileFormat::Bcf:
      return "Bcf";
  }
  return "";
}

}  // namespace seqvet
