"""Summaries of a run: plain text for the test log, Markdown for the findings file."""

import collections
import re

from .engine import false_codes, group_key
from .oracles import excerpt, is_generic, key_message, main_line

# What a missed refusal suggests seqvet should check, by the oracle's message.
SUGGESTIONS = [
    # SAM (samtools view -b)
    (r"CIGAR and query sequence are of different length", "SAM: the query length of CIGAR (M, I, S, =, X) must equal the length of SEQ when SEQ is not '*' (error)."),
    (r"SEQ and QUAL are of different length", "SAM: SEQ and QUAL lengths must agree, and SEQ '*' takes QUAL '*' (error)."),
    (r"CIGAR length too long", "SAM: a CIGAR operation length must fit 28 bits (at most 268435455) (error)."),
    (r"No CIGAR operations|Unrecognized CIGAR operator", "SAM: CIGAR is '*' or length+operation pairs of MIDNSHP=X (error)."),
    (r"invalid aux tag id", "SAM: an optional field's tag is a letter then a letter or digit (error)."),
    (r"B aux field type not followed|sam_parse_B_vals|B array", "SAM: a 'B' array is B:subtype,values with a subtype of cCsSiIf and numbers within its range (error)."),
    (r"unrecognized type|incomplete aux field|Incomplete aux field", "SAM: optional fields must be TAG:TYPE:VALUE with a known type (A i f Z H B; samtools also takes c C I but refuses s S in text) and a non-empty value where the type needs one (error)."),
    (r"numeric value out of allowed range", "SAM: an 'i' value must lie within [-2147483648, 4294967295] (error)."),
    (r"hex field does not have an even number", "SAM: an 'H' value must hold an even number of hex digits (error)."),
    (r"query name too long", "SAM: QNAME is at most 254 characters (error)."),
    (r"no SQ lines present in the header", "SAM: a record whose RNAME is not '*' needs @SQ lines; samtools refuses mapped references when the header declares none (error)."),
    (r"Duplicate entry|Duplicated sequence", "SAM: @SQ SN names (and @RG/@PG IDs) must be unique (error)."),
    (r"no LN|missing LN|bad or missing LN", "SAM: every @SQ line needs a positive integer LN (error)."),
    (r"no SN|missing SN", "SAM: every @SQ line needs an SN (error)."),
    (r"@RG line with no ID", "SAM: every @RG line needs an ID (error)."),
    (r"failed to add PG line", "SAM: @PG lines need a unique ID, and PP must name an existing @PG ID (error)."),
    (r"Positional data is too large", "SAM: POS, PNEXT and TLEN must fit a signed 32-bit integer (error)."),
    (r"Malformed key:value pair", "SAM: header fields are TAG:VALUE with a two-character tag (error)."),
    (r"Missing tab", "SAM: a header line's record type is followed by a TAB (error)."),
    (r"Invalid header line: must start with|Header line does not start with", "SAM: header lines are @HD, @SQ, @RG, @PG or @CO (error)."),
    (r"fail to read the header", "SAM: samtools cannot read the header at all (see the reproducer) (error)."),
    # VCF (bcftools view)
    (r"Number of columns .* does not match the number of samples|number of columns at .* does not match", "VCF: each record needs FORMAT plus one column per sample of the #CHROM line; a '##' line after #CHROM is a record to bcftools (error)."),
    (r"Incorrect number of FORMAT fields", "VCF: a sample column may not hold more values than FORMAT has keys (error)."),
    (r"Couldn't read GT data", "VCF: GT must be allele indexes or '.', separated by '/' or '|' (error)."),
    (r"Invalid character .* FORMAT field", "VCF: Integer and Float FORMAT values must be numbers (error)."),
    (r"FORMAT column with no sample columns", "VCF: a FORMAT column needs at least one sample column (error)."),
    (r"Duplicated sample name", "VCF: sample names in the #CHROM line must be unique (error)."),
    (r"Empty sample name", "VCF: no empty sample name in the #CHROM line (a trailing TAB) (error)."),
    (r"Could not parse the \"#CHROM", "VCF: the #CHROM line holds the 8 fixed TAB-separated columns, then FORMAT before any sample (error)."),
    (r"No sample line", "VCF: the file needs a #CHROM line before its records (error)."),
    (r"unknown file type", "VCF: bcftools cannot read a file whose first line is not ##fileformat=VCF...; today only the VCF007 warning says so (a new error rule?)."),
    (r"Could not parse the header line", "VCF: a structured meta line is ##KEY=<ID=...,...> with balanced quotes and a closing '>' (error)."),
    # GFF3 (gt gff3validator)
    (r"multi-feature .* has a different", "GFF3: the lines of a multi-line feature (one ID) must agree on seqid, source, type and attributes other than Parent (error)."),
    (r"separated from its (counterpart|corresponding Parent)", "GFF3: '###' closes every reference: no child, Parent or multi-line feature part may refer across it (error)."),
    (r"was not defined", "GFF3: Parent/Derives_from must name an ID of the file (resolved at ### or end of file) (error)."),
    (r"does not begin with \"##gff-version\"", "GFF3: the first line must be '##gff-version 3' (error)."),
    (r"GFF version .* does not equal required version", "GFF3: the version in ##gff-version must be 3 (3.x) (error)."),
    (r"does not contain exactly one '='", "GFF3: each attribute is tag=value with exactly one '=' (error)."),
    (r"has no value", "GFF3: an attribute needs a value after '=' (error)."),
    (r"has no tag", "GFF3: an attribute needs a tag before '=' (error)."),
    (r"more than one .* attribute", "GFF3: a tag may appear only once per feature (error)."),
    (r"illegal uppercase attribute", "GFF3: tags beginning with an upper-case letter are reserved; only ID, Name, Alias, Parent, Target, Gap, Derives_from, Note, Dbxref, Ontology_term, Is_circular are allowed (error)."),
    (r"is not contained in range", "GFF3: features must lie within their ##sequence-region (error)."),
    (r"sequence region .* has already been defined", "GFF3: a seqid's ##sequence-region may be given once (error)."),
    (r"has different sequence id than its parent|has a different sequence id", "GFF3: a child and its parent, and the lines of one ID, must be on one seqid (error)."),
    (r"could not parse number", "GFF3: start and end must be integers (error)."),
    (r"tab \(\\t\) separated fields", "GFF3: a feature line has 9 TAB-separated columns (error)."),
    (r"could not parse score", "GFF/GTF: score must be '.' or a number (error)."),
    (r"wrong phase", "GFF3: CDS features need phase 0, 1 or 2 (error)."),
    (r"phase", "GFF/GTF: phase must be one character of 0, 1, 2 or '.' (error where gt refuses; GFF007 is only a warning on non-CDS lines)."),
    (r"but the parent .* has strand", "GTF: the lines of one transcript_id, and the transcripts of one gene_id, must share a strand (error)."),
    (r"strand", "GFF/GTF: strand must be one of + - . ? (error where gt refuses; GFF006 is only a warning today)."),
    # GTF (gt gtf_to_gff3)
    (r"missing attribute \"gene_id\"", "GTF: gene_id is required on every feature line (error)."),
    (r"missing attribute \"transcript_id\"", "GTF: transcript_id is required on transcript-level lines (error)."),
    (r"missing attribute", "GTF: gene_id and transcript_id are required on exon/CDS-level lines (error)."),
    (r"missing value to attribute", "GTF: each attribute is a key followed by a value, separated by ';' (error)."),
    (r"refer to different genomic sequences", "GTF: one gene_id on one seqid (error)."),
    # FASTA (samtools faidx)
    (r"Different line length|unexpected", "FASTA: all lines of a sequence but the last must have one length, with no blank line inside (warning)."),
    # BED (bedtools sort)
    (r"Differing number of BED fields", "BED: every record of a file has the same number of columns (error)."),
    (r"non-integer starts or ends|illegal number|stoll", "BED: start and end must be integers (error)."),
    (r"Start Coordinate detected that is < 0|Start was greater than end", "BED: 0 <= start <= end (error)."),
    (r"less than 3 columns|fewer than 3", "BED: at least 3 TAB-separated columns (error)."),
]

# A message that names no field: the mutation that led to it says which.
MUTATION_SUGGESTIONS = {
    "sam.pnext": "SAM: PNEXT must be an integer within [0, 2147483647] (error).",
    "sam.tlen": "SAM: TLEN must be an integer within [-2147483647, 2147483647] (error).",
    "sam.rnext": "SAM: RNEXT must be '*', '=' or a reference name (error).",
    "sam.column": "SAM: a record has 11 mandatory TAB-separated fields (error).",
    "sam.header": "SAM: header lines must be well formed (see the reproducer) (error).",
    "generic.blank_line": "SAM: samtools refuses an empty line among the records (error).",
}


def suggestion(case):
    if case.outcome == "missed_refusal":
        line = main_line(case.verdict.message)
        for pattern, text in SUGGESTIONS:
            if re.search(pattern, line):
                return text
        for kind in case.mutations:
            if kind in MUTATION_SUGGESTIONS:
                return MUTATION_SUGGESTIONS[kind]
        return "A rule that refuses what the oracle refuses (see its message)."
    if case.outcome == "false_error":
        codes = sorted({d["code"] for d in case.unexplained})
        return (f"{', '.join(codes)} should not be an error on a file the oracle accepts; if the strictness is "
                "deliberate, add it to tests/differential/diffkit/allowlist.py with the reason.")
    if case.outcome == "seqvet_failure":
        return "seqvet must never fail on an input: fix the crash or the inconsistent report."
    return ""


def groups(cases):
    out = collections.OrderedDict()
    for case in cases:
        if case.outcome in ("agree", "no_verdict"):
            continue
        if case.outcome == "false_error":
            for code in false_codes(case):
                out.setdefault((case.fmt.name, case.outcome, code), []).append(case)
            continue
        out.setdefault(group_key(case), []).append(case)
    # A message that names no field is keyed by the mutations behind it; a group of several
    # mutations joins the group of one of them alone, when there is one.
    for key in list(out):
        fmt, outcome, detail = key
        if outcome != "missed_refusal" or "[" not in detail:
            continue
        base, _, kinds = detail.rpartition(" [")
        kinds = kinds.rstrip("]").split(",")
        if len(kinds) < 2 or not is_generic(base):
            continue
        for kind in kinds:
            single = (fmt, outcome, f"{base} [{kind}]")
            if single in out and single != key:
                out[single].extend(out.pop(key))
                break
    return out


def counts(cases):
    table = collections.defaultdict(collections.Counter)
    for case in cases:
        table[case.fmt.name][case.outcome] += 1
        table[case.fmt.name]["refused" if case.verdict and case.verdict.refused else "accepted"] += 1
    return table


def allowed_counts(cases):
    counter = collections.Counter()
    for case in cases:
        for d in case.allowed:
            counter[(case.fmt.name, d["code"])] += 1
    return counter


def visible(text):
    """File text made readable in a report: TAB as '→', CR as '␍', other control bytes escaped."""
    out = []
    for ch in text:
        if ch == "\t":
            out.append("→")
        elif ch == "\r":
            out.append("␍")
        elif ch == "\n":
            out.append("\n")
        elif ord(ch) < 32 or 127 <= ord(ch) < 160 or ord(ch) >= 128:
            out.append(f"\\x{ord(ch):02x}")
        else:
            out.append(ch)
    return "".join(out)


def seqvet_summary(report):
    if report.failure:
        return f"seqvet failed: {report.failure}"
    if not report.diagnostics:
        return "no findings"
    return "; ".join(f"{d['code']} {d['severity']} line {d['line_number']}: {d['message']}" for d in report.diagnostics[:6])


def text_summary(cases, grouped, minimized, elapsed, header):
    lines = [header]
    table = counts(cases)
    for fmt in sorted(table):
        c = table[fmt]
        lines.append(f"  {fmt:6} cases {sum(c[o] for o in ('agree', 'missed_refusal', 'false_error', 'seqvet_failure', 'no_verdict')):5}"
                     f"  oracle refused {c['refused']:4}  agree {c['agree']:5}  missed refusals {c['missed_refusal']:4}"
                     f"  false errors {c['false_error']:4}  seqvet failures {c['seqvet_failure']:3}  no verdict {c['no_verdict']:3}")
    allowed = allowed_counts(cases)
    if allowed:
        lines.append("  deliberate strictness (allow-listed errors on accepted files): " +
                     ", ".join(f"{f}:{c} x{n}" for (f, c), n in sorted(allowed.items())))
    lines.append(f"  time {elapsed:.1f} s")
    for key, members in grouped.items():
        fmt, outcome, detail = key
        example = members[0]
        text, judged = minimized.get(key, (example.text, example))
        lines.append("")
        lines.append(f"DISAGREEMENT {outcome} [{fmt}] x{len(members)}: {detail}")
        lines.append(f"  mutations: {', '.join(sorted({m for c in members for m in c.mutations}) or ['none'])}")
        lines.append(f"  oracle: {'refused' if judged.verdict.refused else 'accepted'}: {excerpt(judged.verdict.message).replace(chr(10), ' / ')[:400]}")
        lines.append(f"  seqvet: {seqvet_summary(judged.report)}")
        lines.append(f"  suggested: {suggestion(judged)}")
        lines.append(f"  reproduce: --formats {_FORMATS['value']} --seed {example_seed(example)} --case {example.index} --keep DIR")
        lines.append("  file (TAB shown as →):")
        for l in visible(text).splitlines()[:40]:
            lines.append("    | " + l)
    return "\n".join(lines)


_SEED = {"value": None}
_FORMATS = {"value": None}


def set_seed(seed, formats):
    _SEED["value"] = seed
    _FORMATS["value"] = ",".join(formats)


def example_seed(case):
    return _SEED["value"]


def markdown(cases, grouped, minimized, elapsed, title, binary, command, oracles, case_dir=None):
    out = [f"## {title}", ""]
    out.append(f"Binary: `{binary}`. Command: `{command}`. Time: {elapsed:.1f} s.")
    out.append("")
    out.append("Oracles: " + "; ".join(f"{f}: `{o}`" for f, o in oracles.items()) + ".")
    out.append("")
    out.append("| format | cases | oracle refused | agree | missed refusals | false errors | seqvet failures | no verdict |")
    out.append("|---|---|---|---|---|---|---|---|")
    table = counts(cases)
    for fmt in sorted(table):
        c = table[fmt]
        total = sum(c[o] for o in ("agree", "missed_refusal", "false_error", "seqvet_failure", "no_verdict"))
        out.append(f"| {fmt} | {total} | {c['refused']} | {c['agree']} | {c['missed_refusal']} | {c['false_error']} | {c['seqvet_failure']} | {c['no_verdict']} |")
    out.append("")
    allowed = allowed_counts(cases)
    if allowed:
        out.append("Allow-listed (deliberately stricter) errors on accepted files: " +
                   ", ".join(f"{f} {c} x{n}" for (f, c), n in sorted(allowed.items())) + ".")
        out.append("")
    if not grouped:
        out.append("No disagreement.")
        out.append("")
        return "\n".join(out)
    by_format = collections.OrderedDict()
    for key in sorted(grouped, key=lambda k: (k[0], k[1], -len(grouped[k]))):
        by_format.setdefault(key[0], []).append(key)
    n = 0
    for fmt, keys in by_format.items():
        out.append(f"### {fmt.upper()}")
        out.append("")
        for key in keys:
            n += 1
            members = grouped[key]
            example = members[0]
            text, judged = minimized.get(key, (example.text, example))
            label = {"missed_refusal": "oracle refuses, seqvet reports no error",
                     "false_error": "oracle accepts, seqvet reports an error",
                     "seqvet_failure": "seqvet failed"}[key[1]]
            out.append(f"#### {n}. {label}: {_plain(key[2])} ({len(members)} case{'s' if len(members) != 1 else ''})")
            out.append("")
            out.append(f"- Mutations that led here: {', '.join(sorted({m for c in members for m in c.mutations}) or ['none'])}")
            out.append(f"- Oracle: {'refused' if judged.verdict.refused else 'accepted'}"
                       + (f": `{_one_line(judged.verdict.message)}`" if judged.verdict.message else ""))
            out.append(f"- seqvet: {_md(seqvet_summary(judged.report))}")
            out.append(f"- Suggested: {suggestion(judged)}")
            if case_dir:
                out.append(f"- Reproducer file: `{case_dir}/{key[0]}-{n:02d}{example.fmt.suffix}`")
            out.append(f"- Regenerate: `field_agreement.py --binary BINARY --formats {_FORMATS['value']} --seed {example_seed(example)} --case {example.index} --keep DIR`")
            out.append("")
            out.append("```")
            out.extend(visible(text).splitlines()[:40])
            out.append("```")
            out.append("")
    out.append("(In the reproducers a TAB is shown as →, a CR as ␍.)")
    out.append("")
    return "\n".join(out)


def _one_line(message):
    return _plain(excerpt(message).replace("\n", " / ")[:400].replace("`", "'"))


def _plain(text):
    """One line of report text with its control characters escaped."""
    return "".join(f"\\x{ord(c):02x}" if ord(c) < 32 or 127 <= ord(c) < 160 else c
                   for c in text.replace("\n", " ").replace("\t", "→"))


def _md(text):
    return _plain(text).replace("|", "\\|")
