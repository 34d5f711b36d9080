"""SAM: a generator of valid alignment files and field-aware mutations."""

from .textutil import join_lines, pick_index, random_bases, random_quals, replace_field, split_lines

SUFFIX = ".sam"

UCSC_REFS = [("chr1", 248956422), ("chr2", 242193529), ("chrX", 156040895), ("chrM", 16569)]
ENSEMBL_REFS = [("1", 248956422), ("2", 242193529), ("X", 156040895), ("MT", 16569)]
SMALL_REFS = [("ctg1", 5000), ("ctg2", 3000), ("scaffold_7", 1200)]


def _cigar(rng, read_len):
    """A CIGAR whose query length is read_len, with its reference span."""
    ops = []
    left = read_len
    if rng.random() < 0.25:
        ops.append((rng.randint(1, 30), "H"))
    if rng.random() < 0.3 and left > 10:
        n = rng.randint(1, min(8, left - 5))
        ops.append((n, "S"))
        left -= n
    tail_clip = 0
    if rng.random() < 0.3 and left > 10:
        tail_clip = rng.randint(1, min(8, left - 5))
        left -= tail_clip
    body = []
    while left > 0:
        n = rng.randint(1, left)
        kind = rng.choice("MMMM=X")
        body.append((n, kind))
        left -= n
        if left > 0 and rng.random() < 0.4:
            extra = rng.choice("IDNP")
            if extra == "I":
                k = rng.randint(1, min(3, left))
                body.append((k, "I"))
                left -= k
            else:
                body.append((rng.randint(1, 50 if extra == "N" else 3), extra))
    ops.extend(body)
    if tail_clip:
        ops.append((tail_clip, "S"))
    if rng.random() < 0.2:
        ops.append((rng.randint(1, 30), "H"))
    span = sum(n for n, op in ops if op in "MDN=X")
    return "".join(f"{n}{op}" for n, op in ops), span


def _tags(rng, rg_ids, refs, read_len):
    tags = []
    pool = [
        lambda: f"NM:i:{rng.randint(0, 10)}",
        lambda: f"AS:i:{rng.randint(-50, 150)}",
        lambda: f"XS:i:{rng.randint(0, 150)}",
        lambda: f"MD:Z:{rng.randint(1, read_len)}A{rng.randint(0, 20)}",
        lambda: f"RG:Z:{rng.choice(rg_ids)}" if rg_ids else "CO:Z:no read group",
        lambda: f"XA:Z:{rng.choice(refs)[0]},+{rng.randint(1, 1000)},{read_len}M,1;",
        lambda: f"XT:A:{rng.choice('UMR')}",
        lambda: f"Xc:c:{rng.randint(-128, 127)}",
        lambda: f"XC:C:{rng.randint(0, 255)}",
        lambda: f"XI:i:{rng.choice([-2147483648, 2147483647, 4294967295, 0, 17])}",
        lambda: f"XU:I:{rng.randint(0, 4294967295)}",
        lambda: f"Xf:f:{rng.choice(['3.14', '-0.5', '1e-05', '2E+3', '0', '-7'])}",
        lambda: f"XH:H:{''.join(rng.choice('0123456789ABCDEF') for _ in range(2 * rng.randint(1, 6)))}",
        lambda: "XB:B:c," + ",".join(str(rng.randint(-128, 127)) for _ in range(rng.randint(1, 5))),
        lambda: "XD:B:C," + ",".join(str(rng.randint(0, 255)) for _ in range(rng.randint(1, 5))),
        lambda: "XE:B:s," + ",".join(str(rng.randint(-32768, 32767)) for _ in range(rng.randint(1, 5))),
        lambda: "XG:B:S," + ",".join(str(rng.randint(0, 65535)) for _ in range(rng.randint(1, 5))),
        lambda: "XJ:B:i," + ",".join(str(rng.randint(-2147483648, 2147483647)) for _ in range(rng.randint(1, 4))),
        lambda: "XK:B:I," + ",".join(str(rng.randint(0, 4294967295)) for _ in range(rng.randint(1, 4))),
        lambda: "XL:B:f," + ",".join(rng.choice(["1.5", "-2", "0.001", "3e2"]) for _ in range(rng.randint(1, 4))),
        lambda: "ML:B:C",
        lambda: f"BC:Z:{random_bases(rng, 8)}-{random_bases(rng, 8)}",
        lambda: f"OQ:Z:{random_quals(rng, read_len)}",
        lambda: f"ZZ:Z:free text with spaces, commas and: colons",
        lambda: f"ZA:Z:",
    ]
    for make in rng.sample(pool, rng.randint(0, 8)):
        tags.append(make())
    # Tag names are unique within a record.
    seen = set()
    unique = []
    for tag in tags:
        if tag[:2] not in seen:
            seen.add(tag[:2])
            unique.append(tag)
    return unique


def generate(rng):
    refs = rng.choice([UCSC_REFS, ENSEMBL_REFS, SMALL_REFS])
    refs = refs[: rng.randint(1, len(refs))]
    sort_order = rng.choice(["coordinate", "coordinate", "unsorted", "queryname", None])
    lines = []
    if sort_order is not None or rng.random() < 0.5:
        hd = f"@HD\tVN:{rng.choice(['1.6', '1.5', '1.4', '1.0'])}"
        if sort_order:
            hd += f"\tSO:{sort_order}"
        if rng.random() < 0.2:
            hd += "\tGO:query"
        lines.append(hd)
    for name, length in refs:
        sq = f"@SQ\tSN:{name}\tLN:{length}"
        if rng.random() < 0.4:
            sq += "\tAS:GRCh38"
        if rng.random() < 0.3:
            sq += "\tM5:" + "".join(rng.choice("0123456789abcdef") for _ in range(32))
        if rng.random() < 0.2:
            sq += "\tSP:Homo sapiens"
        if rng.random() < 0.2:
            sq += f"\tUR:file:///ref/genome.fa"
        lines.append(sq)
    rg_ids = []
    for i in range(rng.randint(0, 3)):
        rg = f"rg{i + 1}"
        rg_ids.append(rg)
        line = f"@RG\tID:{rg}\tSM:sample{rng.randint(1, 2)}\tPL:{rng.choice(['ILLUMINA', 'ONT', 'PACBIO'])}"
        if rng.random() < 0.5:
            line += f"\tLB:lib{i}\tPU:flowcell.{i + 1}"
        if rng.random() < 0.3:
            line += "\tDS:a description with spaces"
        lines.append(line)
    if rng.random() < 0.8:
        lines.append("@PG\tID:bwa\tPN:bwa\tVN:0.7.17-r1188\tCL:bwa mem -t 8 ref.fa r1.fq r2.fq")
        if rng.random() < 0.5:
            lines.append("@PG\tID:samtools\tPN:samtools\tPP:bwa\tVN:1.16.1\tCL:samtools sort -o out.bam")
    if rng.random() < 0.4:
        lines.append("@CO\tfree comment\twith a TAB inside")

    records = []
    for i in range(rng.randint(1, 12)):
        read_len = rng.randint(5, 60)
        qname = rng.choice([f"read{i}", f"HWI-ST1234:8:1101:{rng.randint(1000, 9999)}:{rng.randint(1000, 9999)}#0", f"m64011_{i}/ccs"])
        unmapped = rng.random() < 0.15
        paired = rng.random() < 0.5
        flag = 0
        if paired:
            flag |= 0x1 | rng.choice([0x40, 0x80])
            if rng.random() < 0.5:
                flag |= 0x2
            if rng.random() < 0.5:
                flag |= 0x20
        if rng.random() < 0.4:
            flag |= 0x10
        seq = random_bases(rng, read_len, rng.choice(["ACGT", "ACGTN", "acgtn", "ACGTRYKMN"]))
        qual = random_quals(rng, read_len) if rng.random() < 0.85 else "*"
        if unmapped:
            flag |= 0x4
            flag &= ~0x10 & ~0x2
            if paired and rng.random() < 0.5:
                # An unmapped mate placed at its mapped mate's position.
                rname_idx = rng.randrange(len(refs))
                rname = refs[rname_idx][0]
                pos = rng.randint(1, refs[rname_idx][1])
                rnext, pnext = "=", pos
            else:
                rname_idx, rname, pos = None, "*", 0
                rnext, pnext = "*", 0
            mapq, cigar, tlen = 0, "*", 0
        else:
            rname_idx = rng.randrange(len(refs))
            rname, length = refs[rname_idx]
            cigar, span = _cigar(rng, read_len)
            pos = rng.randint(1, max(1, length - span))
            mapq = rng.choice([0, 1, 30, 60, 255, rng.randint(0, 254)])
            if rng.random() < 0.1:
                flag |= rng.choice([0x100, 0x800])
                if flag & 0x100 and rng.random() < 0.5:
                    seq, qual = "*", "*"
            if rng.random() < 0.05:
                flag |= rng.choice([0x200, 0x400])
            if paired:
                if rng.random() < 0.7:
                    rnext = "="
                    pnext = max(1, pos + rng.randint(-300, 300))
                    tlen = (pnext - pos) + (read_len if pnext >= pos else -read_len)
                else:
                    mate = rng.randrange(len(refs))
                    rnext = refs[mate][0] if mate != rname_idx else "="
                    pnext = rng.randint(1, refs[mate][1])
                    tlen = 0
            else:
                rnext, pnext, tlen = "*", 0, 0
        fields = [qname, str(flag), rname, str(pos), str(mapq), cigar, rnext, str(pnext), str(tlen), seq, qual]
        fields += _tags(rng, rg_ids, refs, read_len)
        key = (rname_idx if rname_idx is not None else len(refs) + 1, pos if rname != "*" else 0)
        records.append((key, "\t".join(fields)))
    if sort_order == "coordinate":
        records.sort(key=lambda r: r[0])
    lines.extend(line for _, line in records)
    return join_lines(lines)


# ---------------------------------------------------------------------------------------------
# Mutations: each takes (rng, text) and returns the mutated text, or None when it does not apply.

def _is_record(line):
    return line and not line.startswith("@")


def _mutate_record_field(index, values):
    def mutate(rng, text):
        lines = split_lines(text)
        i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 10)
        if i is None:
            return None
        value = rng.choice(values) if not callable(values) else values(rng, lines[i].split("\t"))
        new = replace_field(lines[i], index, value)
        if new is None:
            return None
        lines[i] = new
        return join_lines(lines)
    return mutate


def _cigar_bad(rng, fields):
    seq = fields[9]
    n = len(seq) if seq != "*" else rng.randint(1, 50)
    return rng.choice([
        f"{n + rng.randint(1, 3)}M",
        f"{max(0, n - 1)}M",
        f"{n}m",
        f"{n}Q",
        f"M{n}",
        f"{n}",
        "",
        f"{n}M5",
        f"{n}M*",
        f"-{n}M",
        f"{n}M2H1S",
        f"{n}M{rng.randint(1, 3)}I",
        f"{n}M{rng.randint(1, 3)}D",
        f"{n}M{rng.randint(1, 3)}S",
        f"{n}M0M",
        f"{n}.0M",
        f"{n} M",
        "99999999999M",
        f"{n // 2}M{n - n // 2}M",
        f"{n}=",
        f"{n}X",
        "*",
    ])


def _seq_bad(rng, fields):
    seq = fields[9]
    if seq == "*":
        return rng.choice(["ACGT", "*", ""])
    k = rng.randrange(len(seq))
    return rng.choice([
        seq[:-1],
        seq + "A",
        seq[:k] + rng.choice("1.-*= #xU") + seq[k + 1:],
        seq.lower(),
        "",
        "*",
    ])


def _qual_bad(rng, fields):
    qual = fields[10]
    seq = fields[9]
    n = len(seq) if seq != "*" else 4
    if qual == "*":
        return rng.choice(["I" * n, "I" * (n + 1), "*", ""])
    k = rng.randrange(len(qual))
    return rng.choice([
        qual[:-1],
        qual + "I",
        qual[:k] + " " + qual[k + 1:],
        qual[:k] + "\x7f" + qual[k + 1:],
        qual[:k] + "~" + qual[k + 1:],
        "",
        "*",
        "!" * len(qual),
    ])


def _tag_mutation(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 10)
    if i is None:
        return None
    fields = lines[i].split("\t")
    bad = rng.choice([
        "XX:Z:", "XX:A:", "XX:A:ab", "XX:i:", "XX:i", "XX:i:1.5", "XX:i:abc", "XX:i:+5", "XX:i:-2147483648",
        "XX:i:2147483648", "XX:i:4294967295", "XX:i:4294967296", "XX:i:-2147483649", "XX:c:200", "XX:c:-129",
        "XX:C:-1", "XX:C:256", "XX:s:5", "XX:S:5", "XX:I:5", "XX:I:-1", "XX:f:", "XX:f:abc", "XX:f:1.5.2",
        "XX:f:nan", "XX:f:inf", "XX:H:ABC", "XX:H:GG", "XX:H:", "XX:H:0a1b", "XX:B:c", "XX:B:c,", "XX:B:c,1,x",
        "XX:B:c,300", "XX:B:C,-1", "XX:B:q,1", "XX:B:", "XX:B:f,1.5,nan", "XX:B:i,1,,2", "XX:B:I,-5",
        "XX:B:s,70000", "XX:B:S,1", "XX:B:c,1.5", "XX:B:,1", "XXX:i:1", "X:i:1", "1X:i:1", "xx:i:1", "X-:i:1",
        "XX:Q:1", "XX:z:text", "XX::1", "XXi:1", "XX:i:1:2", "XX:Z:a:b:c", "XX:Z:with space", "",
        "XX:Z:\xc3\xa9", "NM:i:0", "RG:Z:nosuchgroup",
    ])
    kind = rng.random()
    if kind < 0.7:
        fields.insert(rng.randint(11, len(fields)), bad)
    elif len(fields) > 11:
        # Break an existing tag.
        j = rng.randint(11, len(fields) - 1)
        tag = fields[j]
        choice = rng.randrange(5)
        if choice == 0:
            fields[j] = tag[:5]  # value removed
        elif choice == 1 and len(tag) > 3:
            fields[j] = tag[:3] + rng.choice("QzZiAfHB") + tag[4:]
        elif choice == 2:
            fields[j] = tag.replace(":", "", 1)
        elif choice == 3:
            fields.insert(j, tag)  # duplicate tag
        else:
            fields[j] = tag + rng.choice([",", ",x", "1", ":", " "])
    else:
        fields.append(bad)
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _header_mutation(rng, text):
    lines = split_lines(text)
    header_end = 0
    while header_end < len(lines) and lines[header_end].startswith("@"):
        header_end += 1
    sq = [i for i in range(header_end) if lines[i].startswith("@SQ")]
    rg = [i for i in range(header_end) if lines[i].startswith("@RG")]
    pg = [i for i in range(header_end) if lines[i].startswith("@PG")]
    hd = [i for i in range(header_end) if lines[i].startswith("@HD")]
    choice = rng.randrange(22)
    if choice == 0 and sq:
        i = rng.choice(sq)
        lines.insert(i + 1, lines[i])  # duplicated @SQ
    elif choice == 1 and sq:
        i = rng.choice(sq)
        name = lines[i].split("\t")[1]
        lines.insert(i + 1, f"@SQ\t{name}\tLN:{rng.randint(1, 10000)}")  # same SN, other LN
    elif choice == 2 and sq:
        i = rng.choice(sq)
        lines[i] = "\t".join(f for f in lines[i].split("\t") if not f.startswith("LN:"))
    elif choice == 3 and sq:
        i = rng.choice(sq)
        lines[i] = "\t".join(f for f in lines[i].split("\t") if not f.startswith("SN:"))
    elif choice == 4 and sq:
        i = rng.choice(sq)
        value = rng.choice(["0", "-5", "abc", "1.5", "", "2147483648", "4294967296", "+100", "1e3"])
        lines[i] = "\t".join(("LN:" + value) if f.startswith("LN:") else f for f in lines[i].split("\t"))
    elif choice == 5 and rg:
        i = rng.choice(rg)
        lines.insert(i + 1, lines[i])  # duplicated @RG ID
    elif choice == 6 and rg:
        i = rng.choice(rg)
        lines[i] = "\t".join(f for f in lines[i].split("\t") if not f.startswith("ID:"))
    elif choice == 7:
        lines.insert(rng.randint(0, header_end), rng.choice(["@XY\tAB:cd", "@sq\tSN:x\tLN:5", "@\tSN:x", "@SQ", "@HD", "@RG", "@PG", "@CO"]))
    elif choice == 8 and header_end:
        i = rng.randrange(header_end)
        fields = lines[i].split("\t")
        if len(fields) > 1 and not lines[i].startswith("@CO"):
            j = rng.randint(1, len(fields) - 1)
            fields[j] = rng.choice([fields[j].replace(":", "", 1), fields[j][:2], ":" + fields[j], fields[j][:1] + ":" + fields[j][3:], fields[j].lower()])
            lines[i] = "\t".join(fields)
        else:
            return None
    elif choice == 9 and hd:
        i = hd[0]
        lines[i] = rng.choice(["@HD\tVN:abc", "@HD\tSO:coordinate", "@HD\tVN:1.6\tSO:sorted", "@HD\tVN:1.6\tVN:1.5", "@HD\tVN:"])
    elif choice == 10 and pg:
        i = rng.choice(pg)
        lines.insert(i + 1, lines[i])  # duplicated @PG ID
    elif choice == 11 and pg:
        i = rng.choice(pg)
        lines[i] = "\t".join(f for f in lines[i].split("\t") if not f.startswith("ID:"))
    elif choice == 12 and pg:
        i = rng.choice(pg)
        lines[i] = lines[i] + "\tPP:missing"
    elif choice == 13 and header_end < len(lines):
        # A header line after the records.
        lines.append(rng.choice(["@SQ\tSN:late\tLN:100", "@CO\tlate comment", "@RG\tID:late"]))
    elif choice == 14 and header_end:
        i = rng.randrange(header_end)
        lines[i] = lines[i].replace("\t", " ", 1)
    elif choice == 15 and sq:
        # Remove every @SQ line: mapped records name undeclared references.
        lines = [l for l in lines if not l.startswith("@SQ")]
    elif choice == 16 and sq:
        i = rng.choice(sq)
        lines[i] = lines[i] + rng.choice(["\tLN:100", "\tSN:other", "\tXX:yy", "\tAH:*", "\tsn:x"])
    elif choice == 17 and sq:
        i = rng.choice(sq)
        new_name = rng.choice(["chr 1", "*chr", "=x", "chr1,alt", "", "a\\b", "c{}"])
        lines[i] = "\t".join(("SN:" + new_name) if f.startswith("SN:") else f for f in lines[i].split("\t"))
    elif choice == 18 and rg:
        i = rng.choice(rg)
        lines[i] = lines[i] + "\tID:other"
    elif choice == 19 and header_end:
        i = rng.randrange(header_end)
        lines[i] = lines[i] + "\t"
    elif choice == 20 and header_end:
        i = rng.randrange(header_end)
        del lines[i]
    elif choice == 21 and hd:
        del lines[hd[0]]
        lines.insert(rng.randint(0, max(0, header_end - 1)), "@HD\tVN:1.6\tSO:coordinate")
    else:
        return None
    return join_lines(lines)


def _drop_or_add_column(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, _is_record)
    if i is None:
        return None
    fields = lines[i].split("\t")
    if rng.random() < 0.5:
        del fields[rng.randrange(min(11, len(fields)))]
    else:
        fields.insert(rng.randint(0, min(11, len(fields))), rng.choice(["0", "*", "x", "ACGT", ""]))
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _rename_reference(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 10)
    if i is None:
        return None
    lines[i] = replace_field(lines[i], 2, rng.choice(["chrUn", "*", "", "=", "chr1 ", "1", "chr1"]))
    return join_lines(lines)


def _pos_beyond_length(rng, text):
    lines = split_lines(text)
    lengths = {}
    for line in lines:
        if line.startswith("@SQ"):
            fields = dict(f.split(":", 1) for f in line.split("\t")[1:] if ":" in f)
            if "SN" in fields and fields.get("LN", "").isdigit():
                lengths[fields["SN"]] = int(fields["LN"])
    i = pick_index(rng, lines, lambda l: _is_record(l) and l.count("\t") >= 10 and l.split("\t")[2] in lengths)
    if i is None:
        return None
    fields = lines[i].split("\t")
    length = lengths[fields[2]]
    fields[3] = str(rng.choice([length, length + 1, length + 1000, 2 ** 31 - 1, 2 ** 31, 2 ** 40]))
    lines[i] = "\t".join(fields)
    return join_lines(lines)


MUTATIONS = [
    ("sam.flag", _mutate_record_field(1, ["-1", "65535", "65536", "4096", "0x10", "+4", "", "1.0", "99999999999", "00016", "4", "2048", "abc"])),
    ("sam.rname", _rename_reference),
    ("sam.pos", _mutate_record_field(3, ["0", "-1", "+5", "1.5", "", "x", "2147483647", "2147483648", "4294967296", "18446744073709551616", "00010", " 10"])),
    ("sam.pos_beyond_length", _pos_beyond_length),
    ("sam.mapq", _mutate_record_field(4, ["255", "256", "-1", "", "+1", "1.5", "000", "abc", "99999"])),
    ("sam.cigar", _mutate_record_field(5, _cigar_bad)),
    ("sam.rnext", _mutate_record_field(6, ["*", "=", "", "chrUn", "==", "chr1", "1", "* ", "x y"])),
    ("sam.pnext", _mutate_record_field(7, ["0", "-1", "-5", "+5", "", "x", "1.5", "2147483647", "2147483648", "4294967296", "18446744073709551616"])),
    ("sam.tlen", _mutate_record_field(8, ["0", "-100", "+100", "", "x", "1.5", "2147483647", "-2147483647", "2147483648", "-2147483649", "3000000000", "99999999999999999999"])),
    ("sam.seq", _mutate_record_field(9, _seq_bad)),
    ("sam.qual", _mutate_record_field(10, _qual_bad)),
    ("sam.qname", _mutate_record_field(0, ["*", "", "r" * 254, "r" * 255, "r" * 300, "read@1", "read 1", "a\\b"])),
    ("sam.tag", _tag_mutation),
    ("sam.header", _header_mutation),
    ("sam.column", _drop_or_add_column),
]
