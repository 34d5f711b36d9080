#pragma once

#include <array>
#include <string_view>

namespace seqvet {

// The order is the order of the values accepted by --format.
// Bam, Cram and Bcf are binary containers of SAM and VCF records, read through htslib.
enum class FileFormat { Vcf, Fastq, Fasta, Bed, Gff3, Gtf, Sam, Bam, Cram, Bcf };

inline constexpr std::array<FileFormat, 10> kAllFileFormats = {
    FileFormat::Vcf, FileFormat::Fastq, FileFormat::Fasta, FileFormat::Bed,  FileFormat::Gff3,
    FileFormat::Gtf, FileFormat::Sam,   FileFormat::Bam,   FileFormat::Cram, FileFormat::Bcf};

// "vcf", "fastq", ... as typed on the command line.
std::string_view format_cli_name(FileFormat format);
// "Vcf", "Fastq", ... as written in the JSON report.
std::string_view format_display_name(FileFormat format);

}  // namespace seqvet
