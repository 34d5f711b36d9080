#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diagnostics/severity.h"

namespace seqvet {

// One row of the rule catalogue shown by `seqvet rules`. Findings refer to their row: the code
// and whether `fix` repairs a finding of the rule come from it.
struct RuleInfo {
  std::string_view code;
  std::string_view format_label;  // "VCF", "FASTQ", "FASTA", "BED", "GFF/GTF", "SAM" or "ALL"
  std::string_view title;
  std::string_view description;
  bool auto_fixable;
  // The severity of the rule's findings. A few rules raise both (a CDS phase is an error, a
  // phase on another feature a warning); their row names the more serious one.
  Severity severity;
};

// Every rule code in listing order: VCF, FASTQ, FASTA, BED, GFF/GTF, SAM, then the rules that
// apply to all formats. A backslash followed by a letter in these texts (the CRLF title, the tab
// in the VCF delimiter description) is two printable characters, not a control character.
inline constexpr std::array RULE_CATALOGUE = {
    RuleInfo{"VCF001", "VCF", "Inconsistent delimiter (spaces detected instead of tabs)",
             "VCF specification mandates single tab ('\\t') delimiters between columns. Spaces "
             "were detected.",
             true, Severity::Error},
    RuleInfo{"VCF002", "VCF", "Malformed or missing #CHROM header",
             "Header line must start with #CHROM and contain at least 8 standard columns.", false,
             Severity::Error},
    RuleInfo{"VCF003", "VCF", "Invalid coordinate (POS <= 0)",
             "VCF uses 1-based coordinates; POS must be a positive integer greater than 0.", false,
             Severity::Error},
    RuleInfo{"VCF004", "VCF", "Unsorted genomic coordinates",
             "POS decreases within a contig, or a contig reappears after other contigs (entries "
             "per CHROM must form a contiguous block).",
             true, Severity::Warning},
    RuleInfo{"VCF005", "VCF", "Inconsistent chromosome naming convention",
             "Mixes UCSC ('chr1') and Ensembl ('1') naming styles within the same file.", true,
             Severity::Warning},
    RuleInfo{"VCF006", "VCF", "Invalid REF allele",
             "REF allele is empty or contains non-IUPAC nucleotide characters.", false,
             Severity::Error},
    RuleInfo{"VCF007", "VCF", "Missing ##fileformat declaration",
             "Line 1 should declare the VCF specification version (e.g. ##fileformat=VCFv4.2).",
             false, Severity::Warning},
    RuleInfo{"VCF008", "VCF", "Missing required fields",
             "Data record contains fewer than the 8 mandatory tab-separated columns.", false,
             Severity::Error},
    RuleInfo{"VCF009", "VCF", "Blank line in VCF data section",
             "Empty lines in the data section violate the VCF standard.", true, Severity::Warning},
    RuleInfo{"FQ001", "FASTQ", "Line 1 does not start with '@'",
             "The first line of a 4-line FASTQ block must begin with '@'.", false, Severity::Error},
    RuleInfo{"FQ002", "FASTQ", "Line 3 does not start with '+'",
             "The third line of a 4-line FASTQ block must begin with '+'.", false, Severity::Error},
    RuleInfo{"FQ003", "FASTQ", "Sequence and quality string length mismatch",
             "The length of the sequence bases must match the quality score string length.", false,
             Severity::Error},
    RuleInfo{"FQ004", "FASTQ", "Invalid nucleotide character in sequence",
             "Sequence contains characters outside IUPAC nucleotide notation.", false,
             Severity::Error},
    RuleInfo{"FQ005", "FASTQ", "Quality score outside standard Phred+33 range",
             "Quality score byte is outside ASCII 33 to 126.", false, Severity::Warning},
    RuleInfo{"FQ006", "FASTQ", "Truncated FASTQ record at EOF",
             "File ended mid-record (less than 4 lines in the final record).", true,
             Severity::Error},
    RuleInfo{"FA001", "FASTA", "File must begin with '>'",
             "FASTA file must start with a header identifier line beginning with '>'.", false,
             Severity::Error},
    RuleInfo{"FA002", "FASTA", "Empty sequence identifier",
             "Header line has '>' without a valid sequence identifier.", false, Severity::Warning},
    RuleInfo{"FA003", "FASTA", "Duplicate sequence identifier",
             "Two or more sequence records share the exact same identifier.", false,
             Severity::Warning},
    RuleInfo{"FA004", "FASTA", "Empty sequence body",
             "Header is not followed by any sequence bases.", false, Severity::Warning},
    RuleInfo{"FA005", "FASTA", "Internal whitespace or tab in sequence",
             "Sequence lines should not contain internal spaces or tabs.", true, Severity::Warning},
    RuleInfo{"FA006", "FASTA", "Invalid character in sequence",
             "Sequence contains non-alphabetic or non-standard characters.", false,
             Severity::Error},
    RuleInfo{"BED001", "BED", "Inconsistent delimiter (spaces detected)",
             "BED format requires tab-delimited columns. Multiple spaces detected.", true,
             Severity::Error},
    RuleInfo{"BED002", "BED", "Fewer than 3 required columns",
             "BED records must have at least chrom, chromStart, and chromEnd.", false,
             Severity::Error},
    RuleInfo{"BED003", "BED", "Non-integer coordinates",
             "chromStart or chromEnd cannot be parsed as an integer.", false, Severity::Error},
    RuleInfo{"BED004", "BED", "Negative chromStart coordinate",
             "BED uses 0-based coordinates; chromStart must be >= 0.", false, Severity::Error},
    RuleInfo{"BED005", "BED", "Inverted interval (start > end)",
             "BED intervals are 0-based half-open [start, end); chromStart must be <= chromEnd "
             "(start == end is a valid zero-length insertion).",
             false, Severity::Error},
    RuleInfo{"BED006", "BED", "Inconsistent chromosome naming",
             "Mixes 'chr' prefix and numeric contig styles.", true, Severity::Warning},
    RuleInfo{"BED007", "BED", "Invalid strand value", "Column 6 strand must be '+', '-', or '.'.",
             false, Severity::Warning},
    RuleInfo{"BED008", "BED", "Unsorted BED records",
             "chromStart decreases on the same chromosome contig.", true, Severity::Warning},
    RuleInfo{"GFF001", "GFF/GTF", "Record does not have exactly 9 fields",
             "GFF3 and GTF require exactly 9 tab-separated fields.", false, Severity::Error},
    RuleInfo{"GFF002", "GFF/GTF", "Inconsistent delimiter (spaces detected)",
             "GFF3/GTF columns must be separated by single tabs.", true, Severity::Error},
    RuleInfo{"GFF003", "GFF/GTF", "Non-integer coordinates",
             "Start or end coordinate is not an integer.", false, Severity::Error},
    RuleInfo{"GFF004", "GFF/GTF", "Start coordinate < 1",
             "GFF/GTF uses 1-based coordinates; start must be >= 1.", false, Severity::Error},
    RuleInfo{"GFF005", "GFF/GTF", "Inverted interval (start > end)",
             "Start coordinate must be <= end coordinate.", false, Severity::Error},
    RuleInfo{"GFF006", "GFF/GTF", "Invalid strand value", "Strand must be '+', '-', '.', or '?'.",
             false, Severity::Warning},
    RuleInfo{"GFF007", "GFF/GTF", "Invalid phase",
             "Phase must be 0, 1, or 2 for CDS features (required by the GFF3 spec); non-CDS "
             "features must use '.'.",
             false, Severity::Error},
    RuleInfo{"GFF008", "GFF/GTF", "Inconsistent chromosome naming",
             "Mixes UCSC and Ensembl contig naming styles.", true, Severity::Warning},
    RuleInfo{"SAM001", "SAM", "Record has fewer than 11 mandatory fields",
             "SAM alignment records require 11 tab-separated fields.", false, Severity::Error},
    RuleInfo{"SAM002", "SAM", "Invalid FLAG value",
             "FLAG must be an integer in [0, 65535]; bits above 0x800 are reserved and should not "
             "be set.",
             false, Severity::Error},
    RuleInfo{"SAM003", "SAM", "Non-integer coordinate",
             "POS coordinate is not a non-negative integer.", false, Severity::Error},
    RuleInfo{"SAM004", "SAM", "SEQ and QUAL length mismatch",
             "SEQ length does not match QUAL length when quality scores are provided.", false,
             Severity::Error},
    RuleInfo{"SAM005", "SAM", "Inconsistent chromosome naming in RNAME",
             "Mixes UCSC and Ensembl contig styles in RNAME field.", false, Severity::Warning},
    RuleInfo{"SAM006", "SAM", "Invalid MAPQ value",
             "MAPQ must be an integer in [0, 255] (255 means mapping quality not available).",
             false, Severity::Error},
    RuleInfo{"SAM007", "SAM", "Invalid CIGAR string",
             "CIGAR must be '*' or a sequence of <length><op> pairs with operations MIDNSHP=X.",
             false, Severity::Error},
    RuleInfo{
        "SAM008", "SAM", "Invalid QUAL field",
        "QUAL must be '*' when SEQ is '*', and otherwise contain only ASCII 33..=126 (Phred+33).",
        false, Severity::Error},
    RuleInfo{"SAM009", "SAM", "Record order violates @HD SO:coordinate",
             "Records must be ordered by RNAME (in @SQ header order), then POS, with '*' RNAME "
             "records last.",
             false, Severity::Warning},
    RuleInfo{"SAM010", "SAM", "RNAME not declared in @SQ header",
             "If @SQ header lines are present, every RNAME must match an SN tag.", false,
             Severity::Warning},
    RuleInfo{"GLB001", "ALL", "Windows CRLF (\\r\\n) line endings detected",
             "CRLF line endings can silently break Unix bioinformatics tools.", true,
             Severity::Warning},
    RuleInfo{"GLB002", "ALL", "Failed to read file",
             "The file could not be read completely (I/O error, or corrupt/truncated gzip data).",
             false, Severity::Error},
    RuleInfo{"GLB003", "ALL", "Invalid non-UTF-8 character",
             "File contains invalid UTF-8 byte sequences.", false, Severity::Error},
    RuleInfo{"GLB004", "ALL", "Unknown or unsupported file format",
             "Could not infer format from extension or file header.", false, Severity::Warning},
};

namespace rule_catalogue_detail {

constexpr bool codes_are_unique() {
  for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
    for (std::size_t j = i + 1; j < RULE_CATALOGUE.size(); ++j) {
      if (RULE_CATALOGUE[i].code == RULE_CATALOGUE[j].code) return false;
    }
  }
  return true;
}

}  // namespace rule_catalogue_detail

static_assert(rule_catalogue_detail::codes_are_unique(), "rule codes must be unique");

// The catalogue row of `code`, found while the program is built: a code that is not in the
// catalogue fails to build.
consteval const RuleInfo* rule(std::string_view code) {
  for (const RuleInfo& info : RULE_CATALOGUE) {
    if (info.code == code) return &info;
  }
  throw "no rule has this code";
}

}  // namespace seqvet
