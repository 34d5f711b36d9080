"""Where seqvet is stricter than the field's parser on purpose.

A file the oracle accepts may still get a seqvet error when every error it gets is listed here:
the rule implements what the format's specification says where the parser is lenient. Each entry
names the format, the rule code, optionally a pattern its message must match (to keep the entry
narrow), and why the strictness is deliberate. Anything not listed is a disagreement: a bug in
seqvet, or a strictness to be argued for and added here.
"""

import re


class Allowance:
    def __init__(self, fmt, code, reason, message=None):
        self.fmt = fmt
        self.code = code
        self.reason = reason
        self.message = re.compile(message) if message else None

    def covers(self, fmt, diagnostic):
        if self.fmt != fmt or self.code != diagnostic["code"]:
            return False
        return self.message is None or bool(self.message.search(diagnostic["message"]))


ALLOWED = [
    # --- every text format ----------------------------------------------------------------
    *[Allowance(f, "GLB003", "Text formats are ASCII/UTF-8; the parsers pass other bytes through "
                "unexamined into names and free text, where they break the next tool.")
      for f in ("sam", "vcf", "gff3", "gtf", "fasta", "bed")],
    *[Allowance(f, "GLB005", "A NUL byte ends a line for C readers, which lose the rest of it "
                "without a word (in a FASTA header, a GFF3 attribute, a VCF INFO value).")
      for f in ("sam", "vcf", "gff3", "gtf", "fasta", "bed")],

    # --- SAM: samtools view accepts these and stores something else than the file says ---------
    Allowance("sam", "SAM002", "FLAG above 65535 does not fit the 16-bit field; htslib keeps "
              "the low bits without a word.", message="Invalid FLAG"),
    Allowance("sam", "SAM003", "An empty POS is no number; htslib reads it as 0 (unmapped) and "
              "only warns that a mapped read has no position."),
    Allowance("sam", "SAM006", "MAPQ above 255 does not fit the 8-bit field; htslib wraps it "
              "without a word."),
    Allowance("sam", "SAM008", "QUAL given while SEQ is '*', or QUAL outside Phred+33: the "
              "quality cannot belong to any base; htslib converts it regardless."),
    Allowance("sam", "SAM007", "A CIGAR is '*' or length/operation pairs; htslib reads a CIGAR "
              "that begins with '*' as '*' on an unmapped read.", message=r"CIGAR string '\*."),
    Allowance("sam", "SAM012", "Clips only at the ends of a read (H outermost, then S); samtools "
              "accepts clips inside a CIGAR.", message="clip"),
    Allowance("sam", "SAM027", "POS is at most 2147483647; htslib stores 2147483648 as the "
              "0-based 2147483647 without a word (one more is refused).", message=r"POS 2147483648 "),
    Allowance("sam", "SAM013", "PNEXT is an integer in [0, 2^31-1]; htslib reads an empty PNEXT "
              "as 0 and lets a large one through for an unplaced mate."),
    Allowance("sam", "SAM014", "TLEN is an integer in [-2^31+1, 2^31-1]; htslib reads an empty "
              "TLEN as 0."),
    Allowance("sam", "SAM016", "Optional field values of their type and range: htslib widens an "
              "out-of-range c/C/s/S value, reads floats, A and H values and B array elements "
              "leniently, accepts any tag characters, and ignores an empty trailing field."),
    Allowance("sam", "SAM017", "A tag occurs once per record; htslib keeps both copies and a "
              "reader gets either."),
    Allowance("sam", "SAM018", "QNAME is 1 to 254 printable characters other than '@' (no "
              "blank); htslib stores any text up to 254 bytes."),
    Allowance("sam", "SAM019", "SEQ is '*' or letters, '=' and '.'; htslib stores any other "
              "character as N."),
    Allowance("sam", "SAM020", "Header structure: @HD first and once, each tag once per line, "
              "TAG:VALUE fields; htslib keeps what it can."),
    Allowance("sam", "SAM021", "Required header tags (VN on @HD); htslib accepts @HD without VN."),
    Allowance("sam", "SAM022", "Header tag values of their kind (LN an integer, M5 32 lower-case "
              "hex digits, VN/SO/GO from their lists); htslib reads the leading digits of LN and "
              "ignores the rest."),
    Allowance("sam", "SAM023", "@RG and @PG IDs are unique; htslib only warns about a repeated "
              "@RG ID and keeps both @PG lines."),
    Allowance("sam", "SAM024", "Reference names are printable, without blanks and the characters "
              "\\ , \" ' ( ) [ ] { } < >, and do not start with '*' or '='; htslib treats an unknown "
              "or empty name as unmapped with a warning."),

    # --- VCF: bcftools view reads these without a word, into values the file does not hold -----
    Allowance("vcf", "VCF001", "A record of fewer than 8 TAB-separated columns (spaces inside): "
              "bcftools takes the missing INFO as empty."),
    Allowance("vcf", "VCF008", "A record of fewer than 8 columns: bcftools takes the missing "
              "INFO as empty; the format requires all 8."),
    Allowance("vcf", "VCF003", "POS that is not a positive integer ('x', '-1', '1.5', empty): "
              "bcftools converts what it can and carries on. POS 0 (telomere) is also flagged by "
              "this long-standing rule."),
    Allowance("vcf", "VCF006", "REF bases other than A, C, G, T, N: the format allows only those; "
              "bcftools stores any text."),
    Allowance("vcf", "VCF011", "A record has exactly the columns of the #CHROM line; bcftools "
              "ignores columns beyond the samples it knows."),
    Allowance("vcf", "VCF012", "At most one value per FORMAT key; bcftools ignores the values of "
              "columns beyond the samples it knows."),
    Allowance("vcf", "VCF013", "GT allele indexes name REF or an ALT allele; bcftools stores any "
              "index, and reads a sign or junk leniently."),
    Allowance("vcf", "VCF014", "INFO and FORMAT values of their declared Type (Integer within 32 "
              "bits, Float, one Character, a value for every non-Flag key); bcftools reads INFO "
              "values leniently and takes a valueless key as a Flag."),
    Allowance("vcf", "VCF015", "As many values as the declared Number (fixed, A, R, G by ploidy); "
              "bcftools does not count them."),
    Allowance("vcf", "VCF017", "ALT alleles are bases, <ID>, '*', breakends or '.'; bcftools "
              "stores any text."),
    Allowance("vcf", "VCF024", "A ## line or a second #CHROM line after #CHROM; bcftools reads "
              "it as a record of an undeclared contig when the file has no samples."),
    Allowance("vcf", "VCF026", "Contig names are printable, without the reserved characters, and "
              "do not begin with '*' or '='; bcftools only warns about an invalid contig name."),
    Allowance("vcf", "VCF025", "An empty sample name between others; bcftools refuses only a "
              "trailing one.", message="Empty sample name"),
    Allowance("vcf", "VCF021", "QUAL is a number or '.'; bcftools reads anything else as missing."),
    Allowance("vcf", "VCF022", "INFO and FORMAT keys are well formed, each once per record, GT "
              "first; bcftools keeps the first of a repeated key and takes GT anywhere."),

    # --- GFF3: gt gff3validator --------------------------------------------------------------
    Allowance("gff3", "GFF004", "A negative start: gt resets it to 1 with a warning; GFF3 is "
              "1-based.", message=r"'-\d"),
    Allowance("gff3", "GFF003", "A blank inside a coordinate: gt skips leading blanks.",
              message=r"'\s|\s'"),
    Allowance("gff3", "GFF011", "Derives_from names an ID of the file, as Parent does; gt does not "
              "resolve Derives_from.", message="^Derives_from"),
    Allowance("gff3", "GFF013", "A negative start lies outside the region; gt resets it to 1.",
              message=r"Feature -"),
    Allowance("gff3", "GFF015", "The score is a number; gt reads the number at the start of '1.5.5' "
              "or '1e5x' and ignores the rest."),
    Allowance("gff3", "FA006", "The ##FASTA section holds sequence characters; gt does not look at "
              "them."),
    Allowance("gff3", "GFF005", "A negative end: gt resets it to 1 with a warning.",
              message=r"> end \(-"),
    Allowance("gff3", "GFF007", "A type written 'cds' (any case) is taken as CDS and needs a phase; "
              "gt only checks the exact spelling 'CDS'.", message="for CDS feature"),

    # --- GTF: gt gtf_to_gff3 skips gene, transcript and UTR lines ("unknown feature") and does
    # not check coordinates or CDS phases on the lines it keeps; seqvet checks every line. --------
    Allowance("gtf", "GFF001", "Nine TAB-separated columns on every line; gt skips the lines it "
              "does not convert before counting their columns."),
    Allowance("gtf", "GFF002", "Columns separated by TABs, not spaces, on every line; gt skips the "
              "lines it does not convert."),
    Allowance("gtf", "GFF003", "Coordinates must be integers; gt skips or half-reads them."),
    Allowance("gtf", "GFF004", "GTF is 1-based; gt accepts a start below 1."),
    Allowance("gtf", "GFF005", "start <= end; gt accepts an inverted interval on lines it skips."),
    Allowance("gtf", "GFF007", "CDS frames are 0, 1 or 2 in GTF too; gt accepts '.'."),
    Allowance("gtf", "GFF015", "The score is a number or '.'; gt does not read it on the lines it "
              "skips."),
    Allowance("gtf", "GFF016", "gene_id on every line and transcript_id on transcript-level lines; "
              "gt skips gene, transcript and UTR lines unread."),
    Allowance("gtf", "GFF018", "Strand and phase values gt refuses on the lines it reads; it skips "
              "gene, transcript and UTR lines unread."),
    Allowance("gtf", "GFF012", "One gene_id on one seqid and strand; gt compares only the lines "
              "it reads and skips gene and transcript lines."),
    Allowance("gtf", "GFF010", "Attributes are a key and a quoted value; gt reads an unterminated "
              "quote to the end of the line."),

    # --- FASTA: samtools faidx indexes any byte as sequence -----------------------------------
    Allowance("fasta", "FA006", "Sequence characters are letters, '*', '-' and '.'; faidx counts "
              "digits, punctuation and blanks as bases."),

    # --- BED: bedtools converts the leading digits of a coordinate ('3x' -> 3, '1.5' -> 1) -----
    Allowance("bed", "BED003", "Coordinates must be integers; bedtools reads their leading digits."),
    Allowance("bed", "BED010", "Coordinates are plain digits; bedtools refuses a '+' on the first "
              "record, where it decides the format, and reads it on the others."),
    Allowance("bed", "BED005", "start <= end; bedtools sort holds start against end only for ends "
              "it reads as plain non-negative numbers ('-1' and '+5' pass)."),
    Allowance("bed", "BED002", "A data line of fewer than 3 columns; bedtools skips every line that "
              "begins with 'browser' or 'track', even without the blank after the word."),
    Allowance("bed", "BED001", "A data line of blank-separated words; bedtools skips every line that "
              "begins with 'browser' or 'track', even without the blank after the word."),
]


# A line with bytes the parsers cut or pass through (an allowed GLB003 or GLB005) may get more
# errors from the same bytes; those follow from the first and are not judged on their own.
ENCODING_CODES = {"GLB003", "GLB005"}


def unexplained_errors(fmt, diagnostics):
    """The error diagnostics no allowance covers."""
    allowed = [d for d in diagnostics if d["severity"] == "Error" and any(a.covers(fmt, d) for a in ALLOWED)]
    encoding_lines = {d["line_number"] for d in allowed if d["code"] in ENCODING_CODES}
    return [d for d in diagnostics if d["severity"] == "Error" and d not in allowed
            and d["line_number"] not in encoding_lines]


def explaining(fmt, diagnostic):
    for a in ALLOWED:
        if a.covers(fmt, diagnostic):
            return a
    return None
