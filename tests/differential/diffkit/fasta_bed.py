"""FASTA and BED: generators of valid files and field-aware mutations."""

from .textutil import join_lines, pick_index, random_bases, split_lines, wrap

FASTA_SUFFIX = ".fa"
BED_SUFFIX = ".bed"

PROTEIN = "ACDEFGHIKLMNPQRSTVWY"


def generate_fasta(rng):
    width = rng.choice([50, 60, 60, 70, 80])
    protein = rng.random() < 0.2
    lines = []
    for k in range(rng.randint(1, 5)):
        name = rng.choice([f"seq{k + 1}", f"chr{k + 1}", f"NC_00000{k + 1}.1", f"sp|P{k:05d}|PROT_HUMAN", f"contig_{k + 1}"])
        description = rng.choice(["", " some description", " len=100 circular=true", "\tafter a tab"])
        lines.append(f">{name}{description}")
        length = rng.randint(1, 4 * width)
        if protein:
            seq = random_bases(rng, length, PROTEIN)
            if rng.random() < 0.3:
                seq = seq[:-1] + "*"
        else:
            alphabet = rng.choice(["ACGT", "ACGTN", "acgtn", "ACGTRYKMSWBDHVN"])
            seq = random_bases(rng, length, alphabet)
            if rng.random() < 0.3 and length > 20:
                a = rng.randrange(length - 10)
                seq = seq[:a] + seq[a:a + 10].lower() + seq[a + 10:]
        lines.extend(wrap(seq, width))
    return join_lines(lines)


def _sequence_lines(lines):
    return [i for i, l in enumerate(lines) if l and not l.startswith(">")]


def _line_length(rng, text):
    lines = split_lines(text)
    seq = _sequence_lines(lines)
    if not seq:
        return None
    i = rng.choice(seq)
    choice = rng.randrange(3)
    if choice == 0 and len(lines[i]) > 1:
        lines[i] = lines[i][:-1]
    elif choice == 1:
        lines[i] = lines[i] + "A"
    else:
        j = rng.choice(seq)
        lines[i], lines[j] = lines[j], lines[i]
    return join_lines(lines)


def _blank(rng, text):
    lines = split_lines(text)
    lines.insert(rng.randint(0, len(lines)), rng.choice(["", "", " ", "\t"]))
    return join_lines(lines)


def _header(rng, text):
    lines = split_lines(text)
    headers = [i for i, l in enumerate(lines) if l.startswith(">")]
    i = rng.choice(headers)
    choice = rng.randrange(6)
    if choice == 0:
        lines[i] = rng.choice([">", "> ", "> seq", ">\tx"])
    elif choice == 1 and len(headers) > 1:
        lines[i] = lines[rng.choice([h for h in headers if h != i])]  # duplicated name
    elif choice == 2:
        del lines[i]
    elif choice == 3:
        lines.insert(i + 1, lines[i])  # empty record
    elif choice == 4:
        lines.append(rng.choice([">last", ">last desc"]))  # empty record at the end
    else:
        lines[i] = lines[i].replace(">", rng.choice([";", " >", ">>", "@"]), 1)
    return join_lines(lines)


def _content(rng, text):
    lines = split_lines(text)
    seq = _sequence_lines(lines)
    if not seq:
        return None
    i = rng.choice(seq)
    k = rng.randrange(len(lines[i]) + 1)
    lines[i] = lines[i][:k] + rng.choice(["1", " ", "\t", ".", "-", "*", "X", "\r", "~", "\xc3\xa9", ">", "u"]) + lines[i][k:]
    return join_lines(lines)


FASTA_MUTATIONS = [
    ("fasta.line_length", _line_length),
    ("fasta.blank", _blank),
    ("fasta.header", _header),
    ("fasta.content", _content),
]


def generate_bed(rng):
    columns = rng.choice([3, 4, 5, 6, 6, 12])
    lines = []
    if rng.random() < 0.2:
        lines.append("browser position chr1:1-10000")
    if rng.random() < 0.3:
        lines.append('track name="regions" description="generated" visibility=2')
    if rng.random() < 0.2:
        lines.append("#chrom\tstart\tend")
    chroms = rng.choice([["chr1", "chr2", "chrX"], ["1", "2", "X"], ["ctg1"]])
    for chrom in chroms[: rng.randint(1, len(chroms))]:
        start = 0
        for k in range(rng.randint(1, 5)):
            start += rng.randint(0, 500)
            end = start + rng.randint(0, 400)
            fields = [chrom, str(start), str(end)]
            if columns >= 4:
                fields.append(f"region{k}")
            if columns >= 5:
                fields.append(str(rng.randint(0, 1000)))
            if columns >= 6:
                fields.append(rng.choice("+-."))
            if columns == 12:
                end = max(end, start + 2)
                fields[2] = str(end)
                fields += [str(start), str(end), "255,0,0", "2", "1,1", f"0,{end - start - 1}"]
            lines.append("\t".join(fields))
    return join_lines(lines)


def _bed_field(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: l and not l.startswith(("#", "track", "browser")))
    if i is None:
        return None
    fields = lines[i].split("\t")
    k = rng.choice([1, 1, 2, 2, 5]) if len(fields) > 5 else rng.choice([1, 2])
    fields[k] = rng.choice(["-1", "x", "", "1.5", "3x", "+5", "9223372036854775808", "0", "*", "++", str(int(fields[2]) + 1000) if fields[2].isdigit() else "5"])
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _bed_columns(rng, text):
    lines = split_lines(text)
    i = pick_index(rng, lines, lambda l: l and not l.startswith(("#", "track", "browser")))
    if i is None:
        return None
    fields = lines[i].split("\t")
    if rng.random() < 0.5:
        del fields[rng.randrange(len(fields))]
    else:
        fields.insert(rng.randint(0, len(fields)), rng.choice(["x", "10", ""]))
    lines[i] = "\t".join(fields) if rng.random() < 0.8 else " ".join(fields)
    return join_lines(lines)


BED_MUTATIONS = [
    ("bed.field", _bed_field),
    ("bed.columns", _bed_columns),
]
