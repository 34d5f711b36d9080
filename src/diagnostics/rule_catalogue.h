/*
 * Holds the fixed table of rules that findings refer to, and resolves a rule code to its row while
 * the program is compiled. RULE_CATALOGUE is one constant array of RuleInfo rows.
 * codes_are_unique() compares their codes under a static_assert, so the first match rule() finds
 * is also the only one. A call such as rule("VCF004") leaves a plain pointer to a row, which a
 * Finding carries into its Diagnostic. The order of the parts matters: the array has to be defined
 * before the check and the lookup, because both read it during compilation.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diagnostics/severity.h"

namespace seqvet {

// One row of the rule catalogue shown by `seqvet rules`. Findings refer to their row: the code
// and whether `fix` repairs a finding of the rule come from it.
struct RuleInfo {
  // The key of the row, and the one field that is checked for duplicates. It is matched whole and
  // with regard to case, so rule("vcf004") or rule("VCF4") finds nothing and does not compile. The
  // prefix has two or three letters (FQ001, VCF001), so code that splits it from the number cannot
  // assume a fixed width. Rows are not in alphabetical order either: VCF comes first and BED
  // follows FASTA, so a binary search by code would miss rows. Changing a code breaks the build of
  // each rule() call that still names the old one.
  std::string_view code;
  // A label for people, held as plain text and not tied to FileFormat by the type system: a
  // misspelt label still compiles. It cannot be derived from the code, since FQ stands beside
  // "FASTQ", FA beside "FASTA" and GLB beside "ALL". GFF and GTF share one label, so the label
  // alone does not tell which of the two a rule is about; GFF009 speaks of GFF3 files and GFF016
  // of GTF features. Rows with the same label stand together, so a new row belongs at the end of
  // its group, not at the end of the array.
  std::string_view format_label;  // "VCF", "FASTQ", "FASTA", "BED", "GFF/GTF", "SAM" or "ALL"
  // A short name for the rule, not an identifier. Titles repeat between formats: VCF028 and BED011
  // are both "Contig not in the reference", and BED005 and GFF005 are both "Inverted interval
  // (start > end)". Code that needs to tell rules apart therefore has to use the code or the row's
  // address. Rows are filled by position and this field sits among four of the same type, so
  // swapping it with a neighbour compiles without complaint and shows up only in what is printed.
  std::string_view title;
  // The longer explanation, often written as several literals that the compiler joins with nothing
  // between them. A piece that continues needs its own space at the end: in VCF001 "Spaces " and
  // "were detected." become "Spaces were detected.", and without that space the words would run
  // together. The same joining happens if the comma after a title is forgotten; the row then has
  // one text too few and the bool lands on this field, which does not compile. Literals last for
  // the whole run, so the view needs no owner and no copy.
  std::string_view description;
  // Belongs to the rule as a whole, so it cannot say that one finding is repairable and another of
  // the same rule is not. It does not follow from the severity: VCF001 is an error and true,
  // VCF007 a warning and false. Nor does it follow from the kind of fault: a blank line is true in
  // VCF009 but false in FA008 and SAM026, and mixed contig naming is true in VCF005, BED006 and
  // GFF008 but false in SAM005. Set it for each new row on its own merits instead of copying it
  // from a similar rule.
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
    RuleInfo{"VCF010", "VCF", "Duplicate sample name",
             "Every sample column of the #CHROM line must have its own name.", false,
             Severity::Error},
    RuleInfo{"VCF011", "VCF", "Record columns do not match the header",
             "Each record has the columns of the #CHROM line: FORMAT and one per sample, or the "
             "eight fixed columns alone, the last not empty. Stricter than bcftools for records "
             "with extra columns.",
             false, Severity::Error},
    RuleInfo{"VCF012", "VCF", "More sample values than FORMAT keys",
             "A sample column holds at most one value per FORMAT key.", false, Severity::Error},
    RuleInfo{"VCF013", "VCF", "Invalid genotype",
             "GT is allele indexes or '.' separated by '/' or '|', each index at most the number "
             "of ALT alleles. Stricter than bcftools for indexes beyond the alleles.",
             false, Severity::Error},
    RuleInfo{"VCF014", "VCF", "Value does not match its declared Type",
             "INFO and FORMAT values must be of the Type their ##INFO or ##FORMAT line declares: "
             "Integer within 32 bits (the lowest eight values are reserved), Float, Character, "
             "a Flag without a value. Stricter than bcftools, which reads INFO values leniently.",
             false, Severity::Error},
    RuleInfo{"VCF015", "VCF", "Wrong number of values",
             "INFO and FORMAT fields hold as many values as their declared Number: a fixed count, "
             "A one per ALT allele, R one per allele, G one per genotype. Stricter than bcftools.",
             false, Severity::Error},
    RuleInfo{"VCF016", "VCF", "Malformed meta-information line",
             "##INFO and ##FORMAT lines need ID, Number, Type and Description, ##FILTER lines ID "
             "and Description, ##contig lines an ID and a positive length if any; values are "
             "key=value pairs inside <>.",
             false, Severity::Warning},
    RuleInfo{"VCF017", "VCF", "Invalid ALT allele",
             "ALT alleles are bases (A, C, G, T, N), a symbolic <ID>, '*' or breakends, "
             "separated by commas; '.' when there is none. Stricter than bcftools.",
             false, Severity::Error},
    RuleInfo{"VCF018", "VCF", "Undeclared INFO, FORMAT or FILTER key",
             "Every INFO, FORMAT and FILTER key a record uses should be declared in the header.",
             false, Severity::Warning},
    RuleInfo{"VCF019", "VCF", "Contig not declared in the header",
             "When the header declares contigs, every CHROM should be one of them.", false,
             Severity::Warning},
    RuleInfo{"VCF020", "VCF", "Position beyond the contig length",
             "POS should lie within the length the ##contig line declares.", false,
             Severity::Warning},
    RuleInfo{"VCF021", "VCF", "Invalid QUAL",
             "QUAL must be a number or '.'. Stricter than bcftools, which reads anything else as "
             "missing.",
             false, Severity::Error},
    RuleInfo{"VCF022", "VCF", "Malformed INFO or FORMAT keys",
             "INFO and FORMAT keys are a letter or '_' followed by letters, digits, '_' and '.', "
             "each once per record, and GT is the first FORMAT key.",
             false, Severity::Error},
    RuleInfo{"VCF023", "VCF", "File does not begin with ##fileformat",
             "VCF readers take a file for VCF by its first line, ##fileformat=VCF followed by "
             "the version; without it bcftools cannot open the file.",
             false, Severity::Error},
    RuleInfo{"VCF024", "VCF", "Line out of place",
             "A VCF file holds ## lines, then one #CHROM line, then the records: no comment "
             "line, no record before #CHROM, no header line after it.",
             false, Severity::Error},
    RuleInfo{"VCF025", "VCF", "Malformed #CHROM line",
             "The #CHROM line names the columns #CHROM, POS, ID, REF, ALT, QUAL, FILTER and INFO, "
             "then FORMAT and one named column per sample when there are samples.",
             false, Severity::Error},
    RuleInfo{"VCF026", "VCF", "Invalid CHROM",
             "Contig names are printable characters other than \\ , \" ' ( ) [ ] { } < >, and "
             "do not begin with * or =. Before VCF 4.3 a CHROM may also name a contig of the "
             "assembly file in angle brackets (<ctg1>).",
             false, Severity::Error},
    RuleInfo{"VCF027", "VCF", "Blank line among records with samples",
             "In a file with sample columns, bcftools reads a blank line as a record without them "
             "and refuses the file (VCF009 also describes the blank line).",
             true, Severity::Error},
    RuleInfo{"VCF028", "VCF", "Contig not in the reference",
             "With --reference or --genome, every CHROM is a contig of the reference; the message "
             "names the reference's name in the other naming style (chr1 or 1) when it has one.",
             false, Severity::Error},
    RuleInfo{"VCF029", "VCF", "Record beyond the end of the reference contig",
             "With --reference or --genome, POS and the bases of REF lie within the contig's "
             "length. Stricter than bcftools norm --check-ref, which compares a REF past the end "
             "with the contig's last bases.",
             false, Severity::Error},
    RuleInfo{"VCF030", "VCF", "##contig length differs from the reference",
             "With --reference or --genome, the length a ##contig line gives a contig of the "
             "reference is the reference's length.",
             false, Severity::Error},
    RuleInfo{"VCF031", "VCF", "REF differs from the reference",
             "With --reference, REF is the reference's bases at POS, compared without regard to "
             "case, as bcftools norm --check-ref e compares them; unlike bcftools, an N on either "
             "side matches any base (other IUPAC codes of the reference count as N).",
             false, Severity::Error},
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
    RuleInfo{"FQ007", "FASTQ", "Paired files out of step",
             "The two files of a pair (names that differ only by _R1/_R2, _1/_2 or .1/.2, or "
             "--pairs) hold the mates of one read at the same record: the same read name, up to "
             "the first blank and without a trailing /1 or /2. Reported once, at the first record "
             "where they differ, in the second file.",
             false, Severity::Error},
    RuleInfo{"FQ008", "FASTQ", "Paired file ends early",
             "The two files of a pair hold the same number of records; the file that ends first "
             "is reported.",
             false, Severity::Error},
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
    RuleInfo{"FA007", "FASTA", "Line length changes inside a sequence",
             "Every sequence line of a record but the last has one length and the last is no "
             "longer; otherwise samtools faidx cannot index the file.",
             false, Severity::Warning},
    RuleInfo{"FA008", "FASTA", "Blank line inside a sequence",
             "A blank line between the header and the last sequence line of a record keeps "
             "samtools faidx from indexing the file.",
             false, Severity::Warning},
    RuleInfo{"FA009", "FASTA", "No header before the sequence",
             "A FASTA file begins with a '>' header, after any blank lines, and holds at least one "
             "record; otherwise samtools faidx cannot index it.",
             false, Severity::Warning},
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
    RuleInfo{"BED009", "BED", "Column count changes between records",
             "Every record of a BED file has the same number of columns; bedtools stops at the "
             "first record that differs.",
             false, Severity::Error},
    RuleInfo{"BED010", "BED", "Coordinate written with a '+' sign",
             "chromStart and chromEnd are plain digits; bedtools cannot read a leading '+'.", false,
             Severity::Error},
    RuleInfo{"BED011", "BED", "Contig not in the reference",
             "With --reference or --genome, every chrom is a contig of the reference; the message "
             "names the reference's name in the other naming style (chr1 or 1) when it has one.",
             false, Severity::Error},
    RuleInfo{"BED012", "BED", "Interval beyond the end of the reference contig",
             "With --reference or --genome, chromEnd is at most the contig's length.", false,
             Severity::Error},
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
    RuleInfo{"GFF009", "GFF/GTF", "Missing ##gff-version 3 directive",
             "A GFF3 file begins with the line ##gff-version 3.", false, Severity::Error},
    RuleInfo{"GFF010", "GFF/GTF", "Malformed attribute",
             "GFF3 attributes are tag=value pairs separated by ';', each with exactly one '=', a "
             "tag and a value, each tag once per feature, upper-case tags only those GFF3 "
             "defines; GTF attributes are a key and a value separated by ';'.",
             false, Severity::Error},
    RuleInfo{"GFF011", "GFF/GTF", "Parent or Derives_from names no feature",
             "Parent and Derives_from name the ID of a feature of the same file, before or after, "
             "with no ### line between; a feature is not its own Parent. Stricter than "
             "GenomeTools for Derives_from.",
             false, Severity::Error},
    RuleInfo{"GFF012", "GFF/GTF", "ID shared by different features",
             "Lines that share a GFF3 ID form one feature: the same seqid, type and source, with "
             "no ### line between them; the lines of a GTF gene_id or transcript_id lie on one "
             "seqid and strand.",
             false, Severity::Error},
    RuleInfo{"GFF013", "GFF/GTF", "Feature outside its ##sequence-region",
             "A feature lies within the ##sequence-region declared for its seqid.", false,
             Severity::Error},
    RuleInfo{"GFF014", "GFF/GTF", "Malformed or repeated ##sequence-region",
             "##sequence-region takes a seqid, a start and an end (1 <= start <= end), once per "
             "seqid.",
             false, Severity::Error},
    RuleInfo{"GFF015", "GFF/GTF", "Invalid score", "The score is a number, or '.'.", false,
             Severity::Error},
    RuleInfo{"GFF016", "GFF/GTF", "GTF feature without gene_id or transcript_id",
             "Every GTF feature has a gene_id, and every feature of a transcript (transcript, "
             "exon, CDS, UTR, start and stop codons) a transcript_id.",
             false, Severity::Error},
    RuleInfo{"GFF017", "GFF/GTF", "Feature on another seqid than its Parent",
             "A feature and its Parent lie on the same seqid.", false, Severity::Error},
    RuleInfo{"GFF018", "GFF/GTF", "Strand or phase that parsers refuse",
             "The strand is one of + - . ? and the phase one of 0 1 2 . ; GenomeTools refuses "
             "any other value (GFF006 and GFF007 also describe these faults).",
             false, Severity::Error},
    RuleInfo{"GFF019", "GFF/GTF", "Seqid not in the reference",
             "With --reference or --genome, every seqid is a contig of the reference; the message "
             "names the reference's name in the other naming style (chr1 or 1) when it has one.",
             false, Severity::Error},
    RuleInfo{"GFF020", "GFF/GTF", "Feature beyond the end of the reference contig",
             "With --reference or --genome, a feature's end is at most the contig's length.", false,
             Severity::Error},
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
    RuleInfo{"SAM011", "SAM", "CIGAR and SEQ length mismatch",
             "The bases CIGAR consumes from the read (its M, I, S, = and X operations) must add "
             "up to the length of SEQ when SEQ is not '*'.",
             false, Severity::Error},
    RuleInfo{"SAM012", "SAM", "Misplaced or overlong CIGAR operation",
             "H may only be the first or last operation, only H may lie between S and the ends, "
             "and no operation may be longer than 268435455. Stricter than samtools, which "
             "accepts clips inside a read.",
             false, Severity::Error},
    RuleInfo{"SAM013", "SAM", "Invalid PNEXT", "PNEXT must be an integer in [0, 2147483647].",
             false, Severity::Error},
    RuleInfo{"SAM014", "SAM", "Invalid TLEN",
             "TLEN must be an integer in [-2147483647, 2147483647].", false, Severity::Error},
    RuleInfo{"SAM015", "SAM", "RNEXT not declared in @SQ header",
             "If @SQ header lines are present, RNEXT must be '=', '*' or match an SN tag.", false,
             Severity::Warning},
    RuleInfo{"SAM016", "SAM", "Invalid optional field",
             "Optional fields are TAG:TYPE:VALUE: a tag of a letter and a letter or digit, a type "
             "of A, c, C, i, I, f, Z, H or B, and a value of that type within its range. "
             "Stricter than samtools for values it reads leniently (floats, A, H digits).",
             false, Severity::Error},
    RuleInfo{"SAM017", "SAM", "Duplicate optional field tag",
             "A tag may occur only once among the optional fields of a record. Stricter than "
             "samtools, which keeps both.",
             false, Severity::Error},
    RuleInfo{"SAM018", "SAM", "Invalid QNAME",
             "QNAME is 1 to 254 printable characters other than '@'. Stricter than samtools for "
             "empty names and '@'.",
             false, Severity::Error},
    RuleInfo{"SAM019", "SAM", "Invalid SEQ",
             "SEQ must be '*' or consist of letters, '=' and '.'. Stricter than samtools, which "
             "stores other characters as N.",
             false, Severity::Error},
    RuleInfo{"SAM020", "SAM", "Malformed header line",
             "Header lines begin with @HD, @SQ, @RG, @PG or @CO, come before the alignment "
             "records, hold TAB-separated TAG:VALUE fields with each tag once, and @HD is the "
             "first line.",
             false, Severity::Error},
    RuleInfo{"SAM021", "SAM", "Missing required header tag",
             "@HD needs VN, @SQ needs SN and LN, @RG and @PG need ID.", false, Severity::Error},
    RuleInfo{"SAM022", "SAM", "Invalid header tag value",
             "Header tags hold values of their kind: @SQ LN in [1, 2147483647], M5 as 32 "
             "lower-case hex digits, TP linear or circular; @HD VN as a version, SO, GO and SS "
             "as defined. Stricter than samtools, which ignores most of them.",
             false, Severity::Error},
    RuleInfo{"SAM023", "SAM", "Duplicate header identifier",
             "@SQ SN, @RG ID and @PG ID values must each be unique.", false, Severity::Error},
    RuleInfo{"SAM024", "SAM", "Invalid reference name",
             "Reference names (@SQ SN, RNAME, RNEXT) are printable characters other than \\ , \" "
             "' ( ) [ ] { } < > that do not begin with * or =. Stricter than samtools.",
             false, Severity::Error},
    RuleInfo{"SAM025", "SAM", "POS beyond reference length",
             "A mapped record's POS lies within the length its @SQ line gives the reference.",
             false, Severity::Warning},
    RuleInfo{"SAM026", "SAM", "Blank line in SAM file",
             "A SAM file has no blank lines; samtools stops reading at one.", false,
             Severity::Error},
    RuleInfo{"SAM027", "SAM", "POS out of range",
             "POS is at most 2147483647, the largest position BAM can store.", false,
             Severity::Error},
    RuleInfo{"SAM028", "SAM", "References without @SQ header",
             "Records that name a reference need @SQ lines declaring it; without a header they "
             "cannot be converted to BAM.",
             false, Severity::Error},
    RuleInfo{"SAM029", "SAM", "Reference name not in the reference",
             "With --reference or --genome, every RNAME and RNEXT other than '*' and '=' is a "
             "contig of the reference; the message names the reference's name in the other naming "
             "style (chr1 or 1) when it has one.",
             false, Severity::Error},
    RuleInfo{"SAM030", "SAM", "Alignment beyond the end of the reference contig",
             "With --reference or --genome, an alignment ends within the contig's length: POS "
             "plus the bases CIGAR takes from the reference (its M, D, N, = and X operations). "
             "Circular references (@SQ TP:circular) may be passed over.",
             false, Severity::Error},
    RuleInfo{"SAM031", "SAM", "@SQ length differs from the reference",
             "With --reference or --genome, the LN of an @SQ line naming a contig of the "
             "reference is the reference's length.",
             false, Severity::Error},
    RuleInfo{"SAM032", "SAM", "@SQ MD5 differs from the reference",
             "With --reference, the M5 of an @SQ line is the MD5 of the reference contig's bases "
             "in upper case; CRAM records are decoded with these bases.",
             false, Severity::Error},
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
    RuleInfo{"GLB005", "ALL", "NUL byte in text",
             "Text files of these formats hold no NUL bytes; samtools, bcftools, GenomeTools and "
             "other readers stop a line at one and lose the rest.",
             false, Severity::Error},
};

namespace rule_catalogue_detail {

// Compares each pair of rows once and stops at the first two with equal codes. It is constexpr so
// that the static_assert below can run it, which also means the array it reads must be constexpr
// and defined above it. The 117 rows make 117 * 116 / 2 = 6786 comparisons, all done by the
// compiler. The work grows with the square of the row count: twice as many rows would take about
// four times as many comparisons in each source file that includes this header. The nested
// namespace keeps the helper's name out of seqvet itself.
constexpr bool codes_are_unique() {
  // The bound comes from the array, whose length is in turn deduced from its rows, so a row can be
  // added or removed without touching a number here. Rows sit at indexes 0 to 116: VCF001 is 0,
  // FQ001 is 31, FA001 is 39, BED001 is 48, GFF001 is 60, SAM001 is 80 and GLB001 is 112. The last
  // pass, with i at 116, has no later row to compare with and its inner loop does not run, so no
  // special case or size() - 1 is needed.
  for (std::size_t i = 0; i < RULE_CATALOGUE.size(); ++i) {
    // Starting at i + 1 does two things. It keeps a row from being compared with itself, which
    // would make the function return false at the very first step, since a code always equals
    // itself. It also leaves out pairs already seen: rows 3 and 8 are compared when i is 3 and not
    // again when i is 8. The first pass therefore makes 116 comparisons, the second 115, and so on
    // down to 1 for the last two rows.
    for (std::size_t j = i + 1; j < RULE_CATALOGUE.size(); ++j) {
      // Only the codes count, because other fields repeat by design: labels are shared by a whole
      // group and some titles by several formats. The two rows need not be neighbours, so a code
      // reused in another group is found too. Suppose the row of BED011, at index 58, is copied to
      // the line below it and its code left unchanged: with i at 58 and j at 59 both codes are
      // "BED011", and the function returns false. Codes that differ in case alone count as
      // different, as they do in rule().
      if (RULE_CATALOGUE[i].code == RULE_CATALOGUE[j].code) return false;
    }
  }
  // Reached when no pair matched. The result is a bare bool, so on failure the compiler reports
  // that some code is repeated but this function does not pass on which one; searching the
  // catalogue for the code of the row added last is the quickest way to find it. Uniqueness is all
  // that true stands for: gaps in the numbering, rows outside their group or a label that does not
  // fit the code leave the result unchanged.
  return true;
}

}  // namespace rule_catalogue_detail

// Evaluated wherever the header is included, at no cost to the running program. rule() depends on
// it: that function stops at the first row with the code, so with two such rows the second could
// never be reached by its code, and findings meant for it would take their code and fixable flag
// from the first. The assertion has to stay below both the array and the function, since a
// constexpr function can be evaluated only after its definition.
static_assert(rule_catalogue_detail::codes_are_unique(), "rule codes must be unique");

// The catalogue row of `code`, found while the program is built: a code that is not in the
// catalogue fails to build.
consteval const RuleInfo* rule(std::string_view code) {
  // A plain walk from the first row is enough, since the search happens in the compiler and the
  // program holds just its result. The loop variable has to be a reference: with a copy, the
  // address taken below would be that of a local object, which is gone when the function returns
  // and is not allowed as the result of a consteval call. For "VCF004" the walk passes VCF001,
  // VCF002 and VCF003 and stops at the fourth row, index 3.
  for (const RuleInfo& info : RULE_CATALOGUE) {
    // The address is that of the array element itself, which lives as long as the program, so
    // holders of the pointer neither own nor free it. Because RULE_CATALOGUE is an inline
    // variable, all source files share one array: rule("VCF004") gives the same address
    // everywhere, and two rows can be compared by pointer. The row's severity does not travel with
    // it: a Finding names its own, and ReportBuilder uses that one, so a call site has to state
    // the severity even when it equals the row's.
    if (info.code == code) return &info;
  }
  // Nothing is ever thrown in the running program. A consteval call has to be a constant
  // expression, and reaching a throw means that it is not one, so the compiler rejects the call at
  // the place where the code is written. Returning nullptr instead would compile, and a mistyped
  // code would pass as a Finding without a rule, which is what the default of Finding::rule
  // already looks like. For the same reason the argument must be known during compilation: a code
  // read from the command line or a file cannot be looked up with this function.
  throw "no rule has this code";
}

}  // namespace seqvet
