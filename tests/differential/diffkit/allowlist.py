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

    # --- SAM: samtools view accepts these and stores something else than the file says ---------
    Allowance("sam", "SAM002", "FLAG above 65535 does not fit the 16-bit field; htslib keeps "
              "the low bits without a word.", message="Invalid FLAG"),
    Allowance("sam", "SAM003", "An empty POS is no number; htslib reads it as 0 (unmapped) and "
              "only warns that a mapped read has no position."),
    Allowance("sam", "SAM006", "MAPQ above 255 does not fit the 8-bit field; htslib wraps it "
              "without a word."),
    Allowance("sam", "SAM008", "QUAL given while SEQ is '*', or QUAL outside Phred+33: the "
              "quality cannot belong to any base; htslib converts it regardless."),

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

    # --- GFF3: gt gff3validator --------------------------------------------------------------
    Allowance("gff3", "GFF004", "A negative start: gt resets it to 1 with a warning; GFF3 is "
              "1-based.", message=r"'-\d"),
    Allowance("gff3", "GFF007", "A type written 'cds' (any case) is taken as CDS and needs a phase; "
              "gt only checks the exact spelling 'CDS'.", message="for CDS feature"),

    # --- GTF: gt gtf_to_gff3 skips gene, transcript and UTR lines ("unknown feature") and does
    # not check coordinates or CDS phases on the lines it keeps; seqvet checks every line. --------
    Allowance("gtf", "GFF003", "Coordinates must be integers; gt skips or half-reads them."),
    Allowance("gtf", "GFF004", "GTF is 1-based; gt accepts a start below 1."),
    Allowance("gtf", "GFF005", "start <= end; gt accepts an inverted interval on lines it skips."),
    Allowance("gtf", "GFF007", "CDS frames are 0, 1 or 2 in GTF too; gt accepts '.'."),

    # --- FASTA: samtools faidx indexes any byte as sequence -----------------------------------
    Allowance("fasta", "FA006", "Sequence characters are letters, '*', '-' and '.'; faidx counts "
              "digits, punctuation and blanks as bases."),

    # --- BED: bedtools converts the leading digits of a coordinate ('3x' -> 3, '1.5' -> 1) -----
    Allowance("bed", "BED003", "Coordinates must be integers; bedtools reads their leading digits."),
    Allowance("bed", "BED005", "A negative end: bedtools sort only holds start against end when "
              "both are non-negative.", message=r"> chromEnd \(-"),
]


def unexplained_errors(fmt, diagnostics):
    """The error diagnostics no allowance covers."""
    return [d for d in diagnostics if d["severity"] == "Error" and not any(a.covers(fmt, d) for a in ALLOWED)]


def explaining(fmt, diagnostic):
    for a in ALLOWED:
        if a.covers(fmt, diagnostic):
            return a
    return None
