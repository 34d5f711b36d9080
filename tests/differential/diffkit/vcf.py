"""VCF: a generator of valid variant files (4.2 and 4.3) and field-aware mutations."""

from .textutil import join_lines, pick_index, random_bases, replace_field, split_lines

SUFFIX = ".vcf"

CONTIG_SETS = [
    [("chr1", 248956422), ("chr2", 242193529), ("chrX", 156040895)],
    [("1", 248956422), ("2", 242193529), ("MT", 16569)],
    [("ctg1", 9000), ("ctg2", 7000)],
]

# (ID, Number, Type, Description)
INFO_DEFS = [
    ("DP", "1", "Integer", "Total depth"),
    ("AF", "A", "Float", "Allele frequency"),
    ("AC", "A", "Integer", "Allele count"),
    ("AN", "1", "Integer", "Total number of alleles"),
    ("DB", "0", "Flag", "dbSNP membership"),
    ("H2", "0", "Flag", "HapMap2 membership"),
    ("MQ", "1", "Float", "RMS mapping quality"),
    ("RC", "R", "Integer", "Read count per allele"),
    ("GC", "G", "Integer", "Genotype counts"),
    ("CSQ", ".", "String", "Consequence annotations"),
    ("CH", "1", "Character", "A single character"),
    ("SVTYPE", "1", "String", "Type of structural variant"),
    ("END", "1", "Integer", "End position of the variant"),
    ("SVLEN", ".", "Integer", "Length of the structural variant"),
    ("CIPOS", "2", "Integer", "Confidence interval around POS"),
    ("MATEID", ".", "String", "ID of the mate breakend"),
]

FORMAT_DEFS = [
    ("GT", "1", "String", "Genotype"),
    ("GQ", "1", "Integer", "Genotype quality"),
    ("DP", "1", "Integer", "Read depth"),
    ("AD", "R", "Integer", "Allelic depths"),
    ("PL", "G", "Integer", "Phred-scaled genotype likelihoods"),
    ("GL", "G", "Float", "Genotype likelihoods"),
    ("HQ", "2", "Integer", "Haplotype qualities"),
    ("FT", "1", "String", "Sample filter"),
    ("PS", "1", "Integer", "Phase set"),
    ("VF", ".", "Float", "Variant fractions"),
    ("XC", "1", "Character", "A single character"),
]

FILTER_DEFS = [("q10", "Quality below 10"), ("s50", "Less than 50% of samples have data")]


def _meta_lines(rng, version, contigs):
    lines = [f"##fileformat=VCFv{version}", "##fileDate=20240102", "##source=field-agreement-generator"]
    lines.append("##reference=file:///data/ref/genome.fa")
    for name, length in contigs:
        extra = ',assembly=GRCh38' if rng.random() < 0.3 else ""
        lines.append(f"##contig=<ID={name},length={length}{extra}>")
    lines.append('##ALT=<ID=DEL,Description="Deletion">')
    lines.append('##ALT=<ID=INS,Description="Insertion">')
    for fid, desc in FILTER_DEFS:
        lines.append(f'##FILTER=<ID={fid},Description="{desc}">')
    for fid, number, ftype, desc in INFO_DEFS:
        src = ',Source="dbsnp",Version="138"' if fid == "DB" and rng.random() < 0.5 else ""
        lines.append(f'##INFO=<ID={fid},Number={number},Type={ftype},Description="{desc}"{src}>')
    for fid, number, ftype, desc in FORMAT_DEFS:
        lines.append(f'##FORMAT=<ID={fid},Number={number},Type={ftype},Description="{desc}">')
    if rng.random() < 0.3:
        lines.append('##bcftools_viewCommand=view -Oz -o out.vcf.gz in.vcf; Date=Tue Jan  2 10:00:00 2024')
    if rng.random() < 0.3:
        lines.append("##SAMPLE=<ID=S1,Description=\"First sample\">")
    return lines


def _allele_count_values(rng, number, n_alt, ploidy, make):
    n_alleles = n_alt + 1
    if number == "A":
        count = n_alt
    elif number == "R":
        count = n_alleles
    elif number == "G":
        count = n_alleles if ploidy == 1 else n_alleles * (n_alleles + 1) // 2
    elif number == ".":
        count = rng.randint(1, 3)
    else:
        count = int(number)
    return ",".join(make() for _ in range(count)) if count > 0 else None


def _value_maker(rng, ftype):
    if ftype == "Integer":
        return lambda: str(rng.choice([0, 1, 7, 30, 99, -3, 12345]))
    if ftype == "Float":
        return lambda: rng.choice(["0.5", "1", "0.01", "1e-05", "-2.5", "3.0E2", "0.333"])
    if ftype == "Character":
        return lambda: rng.choice("ACGTx")
    return lambda: rng.choice(["PASS", "q10", "A|missense_variant|MODERATE", "text", "ENSG00000012048"])


def _record(rng, contig, pos, n_samples, version):
    kind = rng.choice(["snv", "snv", "multi", "indel", "del", "symbolic", "bnd", "star", "ref"])
    ref = rng.choice("ACGT")
    info = []
    if kind == "snv":
        alts = [rng.choice([b for b in "ACGT" if b != ref])]
    elif kind == "multi":
        alts = rng.sample([b for b in "ACGT" if b != ref], rng.randint(2, 3))
    elif kind == "indel":
        alts = [ref + random_bases(rng, rng.randint(1, 4))]
        if rng.random() < 0.3:
            alts.append(ref + random_bases(rng, 2))
    elif kind == "del":
        ref = ref + random_bases(rng, rng.randint(1, 5))
        alts = [ref[0]]
    elif kind == "symbolic":
        alts = [rng.choice(["<DEL>", "<INS>"])]
        info += ["SVTYPE=" + alts[0][1:-1], f"END={pos + 100}", "SVLEN=-100" if alts[0] == "<DEL>" else "SVLEN=100"]
        if rng.random() < 0.5:
            info.append("CIPOS=-10,10")
    elif kind == "bnd":
        mate = rng.randint(1, 9000)
        alts = [rng.choice([f"{ref}]{contig}:{mate}]", f"{ref}[{contig}:{mate}[", f"]{contig}:{mate}]{ref}", f"[{contig}:{mate}[{ref}", f".{ref}", f"{ref}."])]
        info += ["SVTYPE=BND", "MATEID=bnd_2"]
    elif kind == "star":
        alts = [rng.choice([b for b in "ACGT" if b != ref]), "*"]
    else:
        alts = []
    n_alt = len(alts)
    alt_text = ",".join(alts) if alts else "."
    for fid, number, ftype, _ in INFO_DEFS:
        if fid in ("SVTYPE", "END", "SVLEN", "CIPOS", "MATEID") or rng.random() < 0.6:
            continue
        if ftype == "Flag":
            info.append(fid)
            continue
        value = _allele_count_values(rng, number, n_alt, 2, _value_maker(rng, ftype))
        if value is not None:
            info.append(f"{fid}={value}")
    if rng.random() < 0.1:
        info = []
    info_text = ";".join(info) if info else "."
    ident = rng.choice([".", f"rs{rng.randint(1, 10 ** 8)}", f"rs{rng.randint(1, 999)};rs{rng.randint(1000, 9999)}", f"var_{pos}"])
    qual = rng.choice([".", "50", "29.5", "0", "1e3", str(rng.randint(0, 999))])
    filt = rng.choice(["PASS", ".", "q10", "q10;s50", "PASS"])
    fields = [contig, str(pos), ident, ref, alt_text, qual, filt, info_text]
    if n_samples > 0:
        keys = ["GT"] + [f for f, *_ in FORMAT_DEFS[1:] if rng.random() < 0.4]
        if rng.random() < 0.1:
            keys = keys[1:] or ["DP"]
        fields.append(":".join(keys))
        for _ in range(n_samples):
            ploidy = rng.choice([2, 2, 2, 1])
            values = []
            for key in keys:
                number, ftype = next((n, t) for f, n, t, _ in FORMAT_DEFS if f == key)
                if key == "GT":
                    if rng.random() < 0.1:
                        values.append("/".join(["."] * ploidy))
                    else:
                        sep = rng.choice("/|")
                        values.append(sep.join(str(rng.randint(0, n_alt)) for _ in range(ploidy)))
                elif key == "FT":
                    values.append(rng.choice(["PASS", "q10", "."]))
                elif rng.random() < 0.1:
                    values.append(".")
                else:
                    value = _allele_count_values(rng, number, n_alt, ploidy, _value_maker(rng, ftype))
                    values.append(value if value is not None else ".")
            # Trailing fields may be dropped.
            if rng.random() < 0.15 and len(values) > 1:
                values = values[: rng.randint(1, len(values) - 1)]
            fields.append(":".join(values))
    return "\t".join(fields)


def generate(rng):
    version = rng.choice(["4.2", "4.3", "4.1"])
    contigs = rng.choice(CONTIG_SETS)
    n_samples = rng.choice([0, 1, 2, 3, 4])
    lines = _meta_lines(rng, version, contigs)
    header = ["#CHROM", "POS", "ID", "REF", "ALT", "QUAL", "FILTER", "INFO"]
    if n_samples > 0:
        header.append("FORMAT")
        header += [rng.choice(["S", "NA", "sample_"]) + str(k + 1) for k in range(n_samples)]
    lines.append("\t".join(header))
    n_records = rng.randint(1, 10)
    used = [c for c in contigs[: rng.randint(1, len(contigs))]]
    positions = []
    for _ in range(n_records):
        idx = rng.randrange(len(used))
        positions.append((idx, rng.randint(1, min(used[idx][1], 8000))))
    positions.sort()
    for idx, pos in positions:
        lines.append(_record(rng, used[idx][0], pos, n_samples, version))
    return join_lines(lines)


# ---------------------------------------------------------------------------------------------

def _is_record(line):
    return line and not line.startswith("#")


def _header_index(lines):
    for i, line in enumerate(lines):
        if line.startswith("#CHROM"):
            return i
    return None


def _record_field(index, values):
    def mutate(rng, text):
        lines = split_lines(text)
        i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") > index)
        if i is None:
            return None
        fields = lines[i].split("\t")
        fields[index] = values(rng, fields) if callable(values) else rng.choice(values)
        lines[i] = "\t".join(fields)
        return join_lines(lines)
    return mutate


def _sample_columns(rng, text):
    lines = split_lines(text)
    h = _header_index(lines)
    if h is None:
        return None
    choice = rng.randrange(6)
    if choice == 0:
        i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 9)
        if i is None:
            return None
        lines[i] = lines[i].rsplit("\t", 1)[0]  # one sample column fewer
    elif choice == 1:
        i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 8)
        if i is None:
            return None
        lines[i] = lines[i] + "\t" + rng.choice(["0/1", "./.", "0|0:12"])  # one column more
    elif choice == 2:
        cols = lines[h].split("\t")
        if len(cols) < 11:
            return None
        cols[-1] = cols[rng.randint(9, len(cols) - 2)]  # duplicated sample name
        lines[h] = "\t".join(cols)
    elif choice == 3:
        cols = lines[h].split("\t")
        if len(cols) < 10:
            return None
        lines[h] = "\t".join(cols[:-1])  # a sample name removed from the header
    elif choice == 4:
        cols = lines[h].split("\t")
        lines[h] = "\t".join(cols + [rng.choice(["EXTRA", "S1"])])
    else:
        cols = lines[h].split("\t")
        if len(cols) < 9:
            return None
        # FORMAT column without samples, or header without FORMAT.
        lines[h] = "\t".join(cols[:9] if rng.random() < 0.5 else cols[:8])
    return join_lines(lines)


def _sample_value(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 9)
    if i is None:
        return None
    fields = lines[i].split("\t")
    keys = fields[8].split(":")
    s = rng.randint(9, len(fields) - 1)
    values = fields[s].split(":")
    choice = rng.randrange(5)
    if choice == 0:
        values.append(rng.choice(["1", ".", "x"]))  # more values than keys
    elif choice == 1 and "GT" in keys and keys.index("GT") < len(values):
        k = keys.index("GT")
        values[k] = rng.choice(["0/x", "0//1", "/1", "01", "0|", "a", "0/9", "-1/0", "0 /1", "", "1/.", ".|1",
                                 "0/1/2", "0", ".", "2", "3|3", "0\\1", "0/1a", "+1/0", "00/01"])
    elif choice == 2 and len(values) >= 1:
        k = rng.randrange(len(values))
        values[k] = rng.choice(["abc", "1.5", "1,2,3", "", ".", ",", "1,,2", "-", "1e5", "NaN", "2147483648", "-2147483649", "99999999999999999999", "ab"])
    elif choice == 3:
        keys.append(rng.choice(["ZZ", "GT", "DP", ""]))  # undeclared or repeated key
        fields[8] = ":".join(keys)
    else:
        fields[8] = ":".join(keys[1:] + keys[:1]) if len(keys) > 1 else "DP:GT"  # GT not first
    fields[s] = ":".join(values)
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _info(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 7)
    if i is None:
        return None
    fields = lines[i].split("\t")
    items = [] if fields[7] == "." else fields[7].split(";")
    choice = rng.randrange(4)
    if choice == 0 or not items:
        items.insert(rng.randint(0, len(items)), rng.choice([
            "DP=abc", "DP=1.5", "DP=1,2", "DP=", "DP", "AF=x", "AF=0.1,0.2,0.3,0.4", "AC=1,2,3,4,5", "DB=1", "DB=",
            "CH=ab", "CH=", "MQ=1e400", "DP=2147483648", "DP=-2147483649", "ZZ=1", "ZZ", "=5", "DP=1=2",
            "CIPOS=1", "CIPOS=1,2,3", "RC=1", "END=x", "SVLEN=1,a", "DP==1", "AF=.", "DP=.", "CSQ=a b", "DP=1;DP=2",
        ]))
    elif choice == 1:
        k = rng.randrange(len(items))
        items.insert(k, items[k])  # repeated key
    elif choice == 2:
        k = rng.randrange(len(items))
        items[k] = items[k].split("=")[0]  # value removed
    else:
        items.append("")  # empty item (";;" or trailing ";")
    fields[7] = ";".join(items)
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _alt_bad(rng, fields):
    ref = fields[3] or "A"
    return rng.choice(["Z", "A,,C", ",A", "A,", "<DEL", "DEL>", "<>", "<NOVEL>", "<DEL>", ref, "a", "N", "AC GT", "*",
                       "A,*", "-", "0", "A]chr1:100", "A]chr1:x]", "A[chr1:100[", "]chr1:100]A", "A[ctg1:100]", ".A",
                       "A.", "A,A", "<*>", "<NON_REF>", "<INS:ME:ALU>", "", "."])


def _meta_mutation(rng, text):
    lines = split_lines(text)
    meta = [i for i, l in enumerate(lines) if l.startswith("##")]
    if not meta:
        return None
    kinds = [i for i in meta if lines[i].startswith(("##INFO", "##FORMAT", "##FILTER", "##contig", "##ALT"))]
    choice = rng.randrange(12)
    if choice == 0 and kinds:
        i = rng.choice(kinds)
        lines.insert(i + 1, lines[i])  # duplicated definition
    elif choice == 1 and kinds:
        i = rng.choice(kinds)
        lines[i] = lines[i].rstrip(">")  # unterminated
    elif choice == 2 and kinds:
        i = rng.choice(kinds)
        part = rng.choice(["ID=", "Number=", "Type=", "Description="])
        body = lines[i][lines[i].index("<") + 1:-1] if "<" in lines[i] else ""
        items = [p for p in _split_meta(body) if not p.startswith(part)]
        lines[i] = lines[i][: lines[i].index("<") + 1] + ",".join(items) + ">" if "<" in lines[i] else lines[i]
    elif choice == 3 and kinds:
        i = rng.choice(kinds)
        lines[i] = lines[i].replace("Type=Integer", rng.choice(["Type=Int", "Type=integer", "Type=", "Type=Long"]), 1) \
            .replace("Number=A", rng.choice(["Number=X", "Number=-1", "Number=", "Number=a"]), 1)
    elif choice == 4 and kinds:
        i = rng.choice(kinds)
        lines[i] = lines[i].replace("<", "", 1)
    elif choice == 5 and kinds:
        i = rng.choice(kinds)
        lines[i] = lines[i].replace('Description="', "Description=", 1)
    elif choice == 6:
        del lines[meta[0]]  # no ##fileformat
    elif choice == 7:
        lines[meta[0]] = rng.choice(["##fileformat=VCFv4.4", "##fileformat=VCFv5.0", "##fileformat=VCF", "##fileformat=vcfv4.2", "##fileformat=VCFv4.2 ", "#fileformat=VCFv4.2", "##fileformat=BCFv2"])
    elif choice == 8 and kinds:
        i = rng.choice(kinds)
        lines[i] = lines[i].replace("ID=", rng.choice(["ID=1bad", "ID=a b", "ID=", "ID=A.B"]), 1)
    elif choice == 9 and len(meta) > 1:
        i = rng.choice(meta[1:])
        j = rng.choice(meta[1:])
        lines[i], lines[j] = lines[j], lines[i]
    elif choice == 10:
        h = _header_index(lines)
        if h is None:
            return None
        lines.insert(h + 1, rng.choice(['##INFO=<ID=LATE,Number=1,Type=Integer,Description="x">', "##late=meta", "#comment"]))
    elif choice == 11 and kinds:
        i = rng.choice(kinds)
        lines[i] = lines[i].replace("length=", rng.choice(["length=-5", "length=abc", "length=", "length=0"]), 1)
    else:
        return None
    return join_lines(lines)


def _split_meta(body):
    parts, depth, quoted, current = [], 0, False, ""
    for ch in body:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted:
            parts.append(current)
            current = ""
        else:
            current += ch
    parts.append(current)
    return parts


def _undeclared(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 7)
    if i is None:
        return None
    fields = lines[i].split("\t")
    choice = rng.randrange(4)
    if choice == 0:
        fields[0] = rng.choice(["chrUn_KI270302v1", "chr22", "22", "unplaced"])
    elif choice == 1:
        fields[6] = rng.choice(["lowQ", "q10;lowQ", "PASS;q10", "0"])
    elif choice == 2:
        fields[7] = (fields[7] + ";" if fields[7] != "." else "") + rng.choice(["NEWKEY=3", "NEWFLAG"])
    elif len(fields) > 9:
        fields[8] += ":NK"
        for s in range(9, len(fields)):
            fields[s] += ":5"
    else:
        return None
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _pos_beyond_contig(rng, text):
    lines = split_lines(text)
    lengths = {}
    for line in lines:
        if line.startswith("##contig=<"):
            items = dict(p.split("=", 1) for p in _split_meta(line[10:-1]) if "=" in p)
            if items.get("length", "").isdigit():
                lengths[items.get("ID")] = int(items["length"])
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.split("\t")[0] in lengths)
    if i is None:
        return None
    fields = lines[i].split("\t")
    fields[1] = str(lengths[fields[0]] + rng.choice([0, 1, 100]))
    lines[i] = "\t".join(fields)
    return join_lines(lines)


MUTATIONS = [
    ("vcf.columns", _sample_columns),
    ("vcf.sample_value", _sample_value),
    ("vcf.info", _info),
    ("vcf.meta", _meta_mutation),
    ("vcf.undeclared", _undeclared),
    ("vcf.pos_beyond_contig", _pos_beyond_contig),
    ("vcf.pos", _record_field(1, ["0", "-1", "+5", "1.5", "", "x", "2147483647", "2147483648", "4294967296", "00010"])),
    ("vcf.id", _record_field(2, ["", "a b", "rs1;rs1", ";", "rs1;", "id\xc3\xa9"])),
    ("vcf.ref", _record_field(3, ["", "R", "acgt", "N", "A*", ".", "AC-G", "a", "1"])),
    ("vcf.alt", _record_field(4, _alt_bad)),
    ("vcf.qual", _record_field(5, ["x", "-1", "", "1.5.2", "inf", "nan", "1e400", "-0"])),
    ("vcf.filter", _record_field(6, ["", "q10;", ";", "0", "PASS;PASS", "q10 s50"])),
    ("vcf.chrom", _record_field(0, ["", "chr 1", "<chr1>", "chr1:2", "*"])),
]
