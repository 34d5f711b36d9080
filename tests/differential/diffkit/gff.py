"""GFF3 and GTF: generators of valid annotation files and field-aware mutations."""

from .textutil import join_lines, pick_index, random_bases, split_lines, wrap

GFF3_SUFFIX = ".gff3"
GTF_SUFFIX = ".gtf"


def _transcript_parts(rng, start, end):
    """Exons (2 to 4, in order) inside [start, end] and a CDS range within them."""
    n = rng.randint(1, 4)
    cuts = sorted(rng.sample(range(start + 1, end), 2 * n - 1)) if end - start > 4 * n else []
    if not cuts:
        return [(start, end)]
    bounds = [start] + cuts + [end]
    exons = []
    for k in range(0, len(bounds) - 1, 2):
        a, b = bounds[k], bounds[k + 1]
        exons.append((a, b))
    exons[-1] = (exons[-1][0], end)
    return exons


def _cds_segments(rng, exons, strand):
    """CDS pieces inside the exons with correct phases, plus UTR pieces."""
    total = sum(b - a + 1 for a, b in exons)
    if total < 9:
        return [], []
    offset = rng.randint(0, min(20, total // 3))
    length = max(3, (total - offset - rng.randint(0, min(20, total // 3))) // 3 * 3)
    ordered = exons if strand != "-" else list(reversed(exons))
    cds, utr = [], []
    pos = 0
    done = 0
    for a, b in ordered:
        size = b - a + 1
        lo, hi = max(offset, pos), min(offset + length, pos + size)
        if lo < hi:
            phase = (3 - done % 3) % 3
            if strand != "-":
                cds.append((a + lo - pos, a + hi - pos - 1, phase))
            else:
                cds.append((b - (hi - pos) + 1, b - (lo - pos), phase))
            done += hi - lo
            if lo > pos:
                utr.append(("five_prime_UTR", (a, a + lo - pos - 1) if strand != "-" else (b - (lo - pos) + 1, b)))
            if hi < pos + size:
                utr.append(("three_prime_UTR", (a + hi - pos, b) if strand != "-" else (a, b - (hi - pos))))
        elif hi <= lo and pos + size <= offset:
            utr.append(("five_prime_UTR", (a, b)))
        else:
            utr.append(("three_prime_UTR", (a, b)))
        pos += size
    return cds, utr


def _escape(rng, text):
    return text.replace(";", "%3B").replace("=", "%3D").replace(",", "%2C")


def generate_gff3(rng):
    style = rng.choice(["ensembl", "refseq", "prokka", "maker"])
    seqids = {
        "ensembl": [("1", rng.randint(3000, 6000)), ("2", rng.randint(3000, 6000))],
        "refseq": [("NC_000001.11", rng.randint(3000, 6000)), ("NT_187361.1", rng.randint(2000, 4000))],
        "prokka": [("contig_1", rng.randint(2000, 5000)), ("contig_2", rng.randint(1500, 3000))],
        "maker": [("scaffold_1", rng.randint(3000, 6000))],
    }[style]
    seqids = seqids[: rng.randint(1, len(seqids))]
    lines = [rng.choice(["##gff-version 3", "##gff-version 3", "##gff-version 3.1.26"])]
    with_regions = rng.random() < 0.8
    if with_regions:
        for name, length in seqids:
            lines.append(f"##sequence-region {name} 1 {length}")
    if rng.random() < 0.3:
        lines.append("#!genome-build GRCh38.p14")
    if rng.random() < 0.2:
        lines.append("# a comment line")
    source = {"ensembl": "ensembl_havana", "refseq": "BestRefSeq", "prokka": "Prodigal:002006", "maker": "maker"}[style]
    n_gene = 0
    for name, length in seqids:
        cursor = 1
        while cursor < length - 400 and n_gene < 6:
            n_gene += 1
            start = cursor + rng.randint(0, 100)
            end = min(length, start + rng.randint(150, 900))
            cursor = end + 1
            strand = rng.choice("+-")
            gid = f"gene{n_gene}" if style != "ensembl" else f"gene:ENSG{n_gene:011d}"
            if style == "prokka":
                locus = f"PROKKA_{n_gene:05d}"
                lines.append(f"{name}\tprokka\tgene\t{start}\t{end}\t.\t{strand}\t.\tID={locus}_gene;locus_tag={locus}")
                cds_end = start + ((end - start + 1) // 3) * 3 - 1
                product = rng.choice(["hypothetical protein", "DNA gyrase subunit A", "tRNA-specific 2-thiouridylase MnmA"])
                lines.append(f"{name}\t{source}\tCDS\t{start}\t{cds_end}\t.\t{strand}\t0\tID={locus};Parent={locus}_gene;"
                             f"inference=ab initio prediction:Prodigal:002006;locus_tag={locus};product={product}")
                continue
            gattrs = [f"ID={gid}", f"Name=GENE{n_gene}"]
            if rng.random() < 0.4:
                gattrs.append("Alias=a1,a2")
            if rng.random() < 0.4:
                gattrs.append(f"Dbxref=GeneID:{rng.randint(1, 99999)},HGNC:HGNC:{rng.randint(1, 9999)}")
            if rng.random() < 0.3:
                gattrs.append("Note=" + _escape(rng, "a note; with = signs, and commas"))
            if rng.random() < 0.2:
                gattrs.append("Ontology_term=GO:0046703,GO:0046704")
            gene_type = "gene" if rng.random() < 0.85 else "ncRNA_gene"
            score = rng.choice([".", ".", "0.95", "12"])
            lines.append(f"{name}\t{source}\t{gene_type}\t{start}\t{end}\t{score}\t{strand}\t.\t{';'.join(gattrs)}")
            rnas = []
            for t in range(rng.randint(1, 2)):
                rid = f"rna{n_gene}.{t + 1}" if style != "ensembl" else f"transcript:ENST{n_gene:09d}{t}"
                rnas.append(rid)
                rtype = "mRNA" if gene_type == "gene" else rng.choice(["ncRNA", "lnc_RNA"])
                lines.append(f"{name}\t{source}\t{rtype}\t{start}\t{end}\t.\t{strand}\t.\tID={rid};Parent={gid};Name=T{n_gene}-{t + 1}")
                exons = _transcript_parts(rng, start, end)
                for k, (a, b) in enumerate(exons):
                    parent = rid
                    if t == 1 and k == 0 and rng.random() < 0.5:
                        parent = f"{rnas[0]},{rid}"  # an exon shared by two transcripts
                    lines.append(f"{name}\t{source}\texon\t{a}\t{b}\t.\t{strand}\t.\tID=exon{n_gene}.{t + 1}.{k + 1};Parent={parent}")
                if rtype == "mRNA":
                    cds, utrs = _cds_segments(rng, exons, strand)
                    cid = f"cds{n_gene}.{t + 1}"
                    for a, b, phase in cds:
                        lines.append(f"{name}\t{source}\tCDS\t{a}\t{b}\t.\t{strand}\t{phase}\tID={cid};Parent={rid}")
                    if rng.random() < 0.5:
                        for utype, (a, b) in utrs:
                            if a <= b:
                                lines.append(f"{name}\t{source}\t{utype}\t{a}\t{b}\t.\t{strand}\t.\tParent={rid}")
                    if cds and rng.random() < 0.3:
                        lines.append(f"{name}\t{source}\tpolypeptide\t{min(c[0] for c in cds)}\t{max(c[1] for c in cds)}\t.\t{strand}\t.\tID=prot{n_gene}.{t + 1};Derives_from={rid}")
            if rng.random() < 0.5:
                lines.append("###")
    if style == "prokka" or rng.random() < 0.3:
        lines.append("##FASTA")
        width = rng.choice([60, 70, 80])
        for name, length in seqids:
            lines.append(f">{name}" + rng.choice(["", " some description", " len=" + str(length)]))
            lines.extend(wrap(random_bases(rng, length, "ACGTNacgt"), width))
    return join_lines(lines)


def generate_gtf(rng):
    style = rng.choice(["ensembl", "gencode", "ucsc"])
    lines = []
    if style == "ensembl":
        lines += ["#!genome-build GRCh38.p14", "#!genome-version GRCh38", "#!genome-date 2013-12", "#!genebuild-last-updated 2023-03"]
        seqids = ["1", "2", "MT"]
        src_gene, src_tx = "ensembl_havana", "havana"
    elif style == "gencode":
        lines += ["##description: evidence-based annotation of the human genome (GRCh38), version 44 (Ensembl 110)",
                  "##provider: GENCODE", "##contact: gencode-help@ebi.ac.uk", "##format: gtf", "##date: 2023-03-14"]
        seqids = ["chr1", "chr2", "chrM"]
        src_gene, src_tx = "HAVANA", "HAVANA"
    else:
        seqids = ["chr1", "chr2"]
        src_gene, src_tx = "hg38_knownGene", "hg38_knownGene"
    cursor = {s: 10000 for s in seqids}
    for g in range(rng.randint(1, 4)):
        seqid = rng.choice(seqids)
        start = cursor[seqid] + rng.randint(10, 500)
        end = start + rng.randint(200, 3000)
        cursor[seqid] = end
        strand = rng.choice("+-")
        gene_id = f"ENSG{g + 1:011d}" + (f".{rng.randint(1, 9)}" if style == "gencode" else "")
        gname = rng.choice(["DDX11L1", "WASH7P", "MIR6859-1", "OR4F5", "SAMD11"]) + str(g)
        biotype = rng.choice(["protein_coding", "lncRNA", "transcribed_unprocessed_pseudogene"])
        if style == "ensembl":
            gattr = f'gene_id "{gene_id}"; gene_version "5"; gene_name "{gname}"; gene_source "havana"; gene_biotype "{biotype}";'
        elif style == "gencode":
            gattr = f'gene_id "{gene_id}"; gene_type "{biotype}"; gene_name "{gname}"; level 2; hgnc_id "HGNC:{rng.randint(1, 50000)}"; havana_gene "OTTHUMG{g:011d}.1";'
        if style != "ucsc":
            lines.append(f"{seqid}\t{src_gene}\tgene\t{start}\t{end}\t.\t{strand}\t.\t{gattr}")
        for t in range(rng.randint(1, 2)):
            tid = f"ENST{g + 1:09d}{t}" + (f".{rng.randint(1, 5)}" if style == "gencode" else "")
            if style == "ensembl":
                base = f'gene_id "{gene_id}"; gene_version "5"; transcript_id "{tid}"; transcript_version "1"; gene_name "{gname}"; gene_source "havana"; gene_biotype "{biotype}";'
                tx_extra = f' transcript_name "{gname}-20{t}"; transcript_source "havana"; transcript_biotype "{biotype}"; tag "basic"; transcript_support_level "1";'
            elif style == "gencode":
                base = f'gene_id "{gene_id}"; transcript_id "{tid}"; gene_type "{biotype}"; gene_name "{gname}"; transcript_type "{biotype}"; transcript_name "{gname}-20{t}"; level 2;'
                tx_extra = ' tag "basic"; tag "Ensembl_canonical"; transcript_support_level "NA";'
            else:
                base = f'gene_id "{gname}"; transcript_id "{tid}";'
                tx_extra = ""
            if style != "ucsc":
                lines.append(f"{seqid}\t{src_tx}\ttranscript\t{start}\t{end}\t.\t{strand}\t.\t{base}{tx_extra}")
            exons = _transcript_parts(rng, start, end)
            cds, utrs = _cds_segments(rng, exons, strand) if biotype == "protein_coding" else ([], [])
            order = exons if strand == "+" else list(reversed(exons))
            for k, (a, b) in enumerate(order):
                exon_attr = f' exon_number "{k + 1}"; exon_id "ENSE{g:08d}{t}{k}";' if style != "ucsc" else ""
                lines.append(f"{seqid}\t{src_tx}\texon\t{a}\t{b}\t.\t{strand}\t.\t{base}{exon_attr}")
            for k, (a, b, phase) in enumerate(cds):
                pid = f' protein_id "ENSP{g:09d}{t}";' if style != "ucsc" else ""
                lines.append(f"{seqid}\t{src_tx}\tCDS\t{a}\t{b}\t.\t{strand}\t{phase}\t{base}{pid}")
            if cds and style != "ucsc":
                first, last = (cds[0], cds[-1])
                if strand == "+":
                    lines.append(f"{seqid}\t{src_tx}\tstart_codon\t{first[0]}\t{first[0] + 2}\t.\t{strand}\t0\t{base}")
                else:
                    lines.append(f"{seqid}\t{src_tx}\tstart_codon\t{first[1] - 2}\t{first[1]}\t.\t{strand}\t0\t{base}")
                for utype, (a, b) in utrs:
                    if a <= b:
                        kind = "five_prime_utr" if utype.startswith("five") else "three_prime_utr"
                        if style == "gencode":
                            kind = "UTR"
                        lines.append(f"{seqid}\t{src_tx}\t{kind}\t{a}\t{b}\t.\t{strand}\t.\t{base}")
    return join_lines(lines)


# ---------------------------------------------------------------------------------------------

def _is_feature(line):
    return line and not line.startswith("#") and line.count("\t") == 8


def _in_features(lines):
    """Indexes of feature lines before any ##FASTA directive."""
    out = []
    for i, line in enumerate(lines):
        if line.startswith("##FASTA"):
            break
        if _is_feature(line):
            out.append(i)
    return out


def _column(index, values):
    def mutate(rng, text):
        lines = split_lines(text)
        features = _in_features(lines)
        if not features:
            return None
        i = rng.choice(features)
        fields = lines[i].split("\t")
        fields[index] = values(rng, fields) if callable(values) else rng.choice(values)
        lines[i] = "\t".join(fields)
        return join_lines(lines)
    return mutate


def _coords(rng, fields):
    start, end = int(fields[3]), int(fields[4])
    choice = rng.randrange(3)
    if choice == 0:
        fields[4] = str(start - rng.randint(1, 5))
        return fields[3]
    if choice == 1:
        return rng.choice(["0", "-5", "1.5", "", "x", "+10", "2147483648", "9223372036854775808"])
    fields[4] = rng.choice(["0", "-1", "", "1e3", str(end + 10 ** 6)])
    return fields[3]


def _attribute_gff3(rng, text):
    lines = split_lines(text)
    features = _in_features(lines)
    if not features:
        return None
    i = rng.choice(features)
    fields = lines[i].split("\t")
    attrs = fields[8].split(";") if fields[8] != "." else []
    choice = rng.randrange(12)
    if choice == 0:
        attrs.append(rng.choice(["NoEquals", "Name", "a=b=c", "=value", "Name=", "Note=x=y", "Alias=a,,b", " Name=x", "Name=a b",
                                  "Name=x;", "Is_circular=true", "Target=EST23 1 21", "Gap=M8 D3 M6", "ID", "Name=a%3Bb",
                                  "Name=%zz", "Name=caf\xc3\xa9"]))
    elif choice == 1 and attrs:
        k = rng.randrange(len(attrs))
        attrs.insert(k, attrs[k])  # repeated tag
    elif choice == 2 and attrs:
        k = rng.randrange(len(attrs))
        attrs[k] = attrs[k].replace("=", "", 1)  # attribute without '='
    elif choice == 3:
        parents = [k for k, a in enumerate(attrs) if a.startswith("Parent=")]
        if not parents:
            attrs.append("Parent=" + rng.choice(["nosuchfeature", "gene1", "rna1.1"]))
        else:
            attrs[parents[0]] = "Parent=" + rng.choice(["nosuchfeature", "rna1.1,nosuch", "", ",", "gene1 "])
    elif choice == 4:
        attrs.append("Derives_from=" + rng.choice(["nosuchfeature", "rna1.1", "gene1"]))
    elif choice == 5:
        ids = [k for k, a in enumerate(attrs) if a.startswith("ID=")]
        if ids:
            del attrs[ids[0]]  # the parents' children may lose their target
        else:
            return None
    elif choice == 6:
        fields[8] = rng.choice([".", "", "ID=x;;Name=y", ";", "ID=x; Name=y", 'gene_id "x"; transcript_id "y";'])
        lines[i] = "\t".join(fields)
        return join_lines(lines)
    elif choice == 7:
        # Reuse another feature's ID (possibly on another seqid).
        others = [j for j in features if j != i and "ID=" in lines[j]]
        if not others:
            return None
        other_id = [a for a in lines[rng.choice(others)].split("\t")[8].split(";") if a.startswith("ID=")][0]
        attrs = [a for a in attrs if not a.startswith("ID=")] + [other_id]
    elif choice == 8:
        attrs.append("Parent=" + (fields[8].split("ID=")[1].split(";")[0] if "ID=" in fields[8] else "self"))  # own parent
    elif choice == 9:
        attrs.append(rng.choice(["parent=gene1", "id=x", "PARENT=gene1", "Id=q"]))
    elif choice == 10 and attrs:
        k = rng.randrange(len(attrs))
        attrs[k] = attrs[k].replace("=", "==", 1)
    else:
        attrs.append("ID=" + rng.choice(["", "a b", "x;y", "dup", "dup"]))
    fields[8] = ";".join(attrs)
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _directive(rng, text):
    lines = split_lines(text)
    choice = rng.randrange(10)
    if choice == 0 and lines and lines[0].startswith("##gff-version"):
        del lines[0]
    elif choice == 1 and lines and lines[0].startswith("##gff-version"):
        lines[0] = rng.choice(["##gff-version 2", "##gff-version", "##gff-version 3.0", "##gff-version  3", "##gff-version\t3", "##gff-version 4", "#gff-version 3", "##GFF-version 3", "##gff-version 3 "])
    elif choice == 2 and lines and lines[0].startswith("##gff-version"):
        first = lines.pop(0)
        lines.insert(rng.randint(1, len(lines)), first)
    elif choice == 3:
        regions = [i for i, l in enumerate(lines) if l.startswith("##sequence-region")]
        if not regions:
            return None
        i = rng.choice(regions)
        parts = lines[i].split()
        if len(parts) != 4:
            return None
        end = int(parts[3])
        lines[i] = " ".join(parts[:3] + [str(rng.choice([10, end // 2, max(1, end - 1)]))])  # region too short
    elif choice == 4:
        regions = [i for i, l in enumerate(lines) if l.startswith("##sequence-region")]
        if not regions:
            return None
        i = rng.choice(regions)
        lines.insert(i + 1, lines[i])  # duplicated region
    elif choice == 5:
        regions = [i for i, l in enumerate(lines) if l.startswith("##sequence-region")]
        if not regions:
            return None
        i = rng.choice(regions)
        lines[i] = rng.choice(["##sequence-region", "##sequence-region ctg", "##sequence-region ctg 10 5", "##sequence-region ctg a b", "##sequence-region ctg 0 100"])
    elif choice == 6:
        features = _in_features(lines)
        if len(features) < 2:
            return None
        # A '###' between a parent and its children: forward references end there.
        lines.insert(rng.choice(features[1:]), "###")
    elif choice == 7:
        features = _in_features(lines)
        if not features:
            return None
        lines.insert(rng.choice(features), rng.choice(["##FASTA", "##unknown-directive", "##species http://x", "#!processor x", "##feature-ontology so.obo"]))
    elif choice == 8:
        fasta = [i for i, l in enumerate(lines) if l.startswith("##FASTA")]
        if not fasta:
            lines += ["##FASTA", ">ctg_extra", "ACGTACGTAC", "ACGT"]
        else:
            k = fasta[0]
            tail = [j for j in range(k + 1, len(lines))]
            if len(tail) < 2:
                return None
            j = rng.choice(tail[1:])
            lines.insert(j, rng.choice(["", "ACGT ACGT", "contig_1\tsrc\tgene\t1\t10\t.\t+\t.\tID=late", ">", "NNNN", "AC1T", "#comment"]))
    else:
        features = _in_features(lines)
        if not features:
            return None
        del lines[rng.choice(features)]  # a parent may disappear
    return join_lines(lines)


def _seqid(rng, text):
    lines = split_lines(text)
    features = _in_features(lines)
    if not features:
        return None
    i = rng.choice(features)
    fields = lines[i].split("\t")
    fields[0] = rng.choice(["chrUn", "", "a b", ">ctg", "ctg%201", "ctg;1", "unknown_contig", fields[0] + "x"])
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _multiline(rng, text):
    """Break the agreement of a multi-line feature (lines sharing one ID)."""
    lines = split_lines(text)
    features = _in_features(lines)
    ids = {}
    for i in features:
        attrs = lines[i].split("\t")[8]
        for a in attrs.split(";"):
            if a.startswith("ID="):
                ids.setdefault(a, []).append(i)
    multi = [v for v in ids.values() if len(v) > 1]
    if not multi:
        return None
    i = rng.choice(rng.choice(multi))
    fields = lines[i].split("\t")
    k = rng.choice([0, 2, 6])
    fields[k] = {0: "otherseq", 2: "exon", 6: "-" if fields[6] == "+" else "+"}[k]
    lines[i] = "\t".join(fields)
    return join_lines(lines)


def _forward_reference(rng, text):
    """Move a parent below its children: a forward reference, legal until the next '###'."""
    lines = split_lines(text)
    features = _in_features(lines)
    parents = [i for i in features if "ID=" in lines[i] and any(
        ("Parent=" + lines[i].split("ID=")[1].split(";")[0]) in lines[j] for j in features if j > i)]
    if not parents:
        return None
    i = rng.choice(parents)
    end = i + 1
    while end < len(lines) and lines[end] != "###" and not lines[end].startswith("##FASTA") and lines[end]:
        end += 1
    target = rng.randint(i + 1, end - 1) if end - 1 > i else None
    if target is None:
        return None
    moved = lines.pop(i)
    lines.insert(target, moved)
    return join_lines(lines)


GFF3_MUTATIONS = [
    ("gff3.forward_reference", _forward_reference),
    ("gff3.attribute", _attribute_gff3),
    ("gff3.directive", _directive),
    ("gff3.seqid", _seqid),
    ("gff3.multiline", _multiline),
    ("gff3.coords", _column(3, _coords)),
    ("gff3.score", _column(5, [".", "abc", "1e5", "-1", "", "1.5.5", "0.5", "inf"])),
    ("gff3.strand", _column(6, ["*", "", "++", "x", "?", "."])),
    ("gff3.phase", _column(7, [".", "3", "-1", "", "0", "1", "2", "x"])),
    ("gff3.type", _column(2, ["", "CDS", "cds", "exon", "my type", "SO:0000147", "gene"])),
    ("gff3.source", _column(1, ["", ".", "a b", "src;x"])),
]


def _attribute_gtf(rng, text):
    lines = split_lines(text)
    features = _in_features(lines)
    if not features:
        return None
    i = rng.choice(features)
    fields = lines[i].split("\t")
    attrs = [a.strip() for a in fields[8].split(";") if a.strip()]
    choice = rng.randrange(8)
    if choice == 0:
        attrs = [a for a in attrs if not a.startswith("gene_id ")]
    elif choice == 1:
        attrs = [a for a in attrs if not a.startswith("transcript_id ")]
    elif choice == 2 and attrs:
        k = rng.randrange(len(attrs))
        attrs[k] = attrs[k].replace('"', "")  # unquoted value
    elif choice == 3 and attrs:
        k = rng.randrange(len(attrs))
        attrs[k] = attrs[k].replace(" ", "=", 1)  # GFF3 style
    elif choice == 4:
        fields[8] = fields[8].replace("; ", " ", 1)  # missing separator
        lines[i] = "\t".join(fields)
        return join_lines(lines)
    elif choice == 5:
        attrs.insert(0, rng.choice(['gene_id ""', 'transcript_id ""', "gene_id", 'gene_id "x" "y"', 'gene_id "a;b"']))
    elif choice == 6:
        fields[8] = rng.choice([".", "", "gene_id \"g\"", 'gene_id "g"; transcript_id "t"', "ID=x;Parent=y"])
        lines[i] = "\t".join(fields)
        return join_lines(lines)
    else:
        attrs = [a for a in attrs if not a.startswith(("gene_id ", "transcript_id "))]
    fields[8] = "; ".join(attrs) + (";" if attrs else "")
    lines[i] = "\t".join(fields)
    return join_lines(lines)


GTF_MUTATIONS = [
    ("gtf.attribute", _attribute_gtf),
    ("gtf.coords", _column(3, _coords)),
    ("gtf.strand", _column(6, ["*", "", "++", "x", "?", "."])),
    ("gtf.phase", _column(7, [".", "3", "-1", "", "0", "x"])),
    ("gtf.type", _column(2, ["", "CDS", "exon", "gene", "transcript", "my type"])),
    ("gtf.score", _column(5, [".", "abc", "1e5", "-1", ""])),
]
