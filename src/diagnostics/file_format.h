#pragma once

#include <array>
#include <string_view>

#include "utils/enum_table.h"

namespace seqvet {

// Bam, Cram and Bcf are binary containers of SAM and VCF records, read through htslib. A new
// format needs its row in kFileFormats below.
enum class FileFormat { Vcf, Fastq, Fasta, Bed, Gff3, Gtf, Sam, Bam, Cram, Bcf };

struct FileFormatInfo {
  FileFormat value;
  std::string_view cli_name;      // as typed after --format: "vcf"
  std::string_view display_name;  // as written in the JSON report: "Vcf"
  bool binary;                    // a container read through htslib, not lines of text
};

// Every format, one row each in the order of FileFormat; the --format choices and their help list
// them in this order. fuzz/make_seeds.py reads these rows (the fuzz targets of the text linters
// come from them), so each keeps the form FileFormatInfo{FileFormat::X, "x", "X", bool}.
inline constexpr std::array kFileFormats = {
    FileFormatInfo{FileFormat::Vcf, "vcf", "Vcf", false},
    FileFormatInfo{FileFormat::Fastq, "fastq", "Fastq", false},
    FileFormatInfo{FileFormat::Fasta, "fasta", "Fasta", false},
    FileFormatInfo{FileFormat::Bed, "bed", "Bed", false},
    FileFormatInfo{FileFormat::Gff3, "gff3", "Gff3", false},
    FileFormatInfo{FileFormat::Gtf, "gtf", "Gtf", false},
    FileFormatInfo{FileFormat::Sam, "sam", "Sam", false},
    FileFormatInfo{FileFormat::Bam, "bam", "Bam", true},
    FileFormatInfo{FileFormat::Cram, "cram", "Cram", true},
    FileFormatInfo{FileFormat::Bcf, "bcf", "Bcf", true},
};
static_assert(rows_follow_enumeration(kFileFormats));

// "vcf", "fastq", ... as typed on the command line.
constexpr std::string_view format_cli_name(FileFormat format) {
  return row_of(kFileFormats, format).cli_name;
}
// "Vcf", "Fastq", ... as written in the JSON report.
constexpr std::string_view format_display_name(FileFormat format) {
  return row_of(kFileFormats, format).display_name;
}

}  // namespace seqvet
