"""The formats under test: generator, suffix, mutations and oracle of each."""

from . import fasta_bed, generic, gff, sam, vcf
from .oracles import ORACLES


class Format:
    def __init__(self, name, suffix, generate, mutations, weight, index_fault_is_warning=False):
        self.name = name
        self.suffix = suffix
        self.generate = generate
        self.mutations = mutations
        self.weight = weight  # share of the cases
        self.oracle = ORACLES[name]
        # A file the oracle cannot index needs a finding of either severity, not an error.
        self.index_fault_is_warning = index_fault_is_warning


FORMATS = {
    "sam": Format("sam", sam.SUFFIX, sam.generate, sam.MUTATIONS, 25),
    "vcf": Format("vcf", vcf.SUFFIX, vcf.generate, vcf.MUTATIONS, 25),
    "gff3": Format("gff3", gff.GFF3_SUFFIX, gff.generate_gff3, gff.GFF3_MUTATIONS, 18),
    "gtf": Format("gtf", gff.GTF_SUFFIX, gff.generate_gtf, gff.GTF_MUTATIONS, 10),
    "fasta": Format("fasta", fasta_bed.FASTA_SUFFIX, fasta_bed.generate_fasta, fasta_bed.FASTA_MUTATIONS, 12,
                    index_fault_is_warning=True),
    "bed": Format("bed", fasta_bed.BED_SUFFIX, fasta_bed.generate_bed, fasta_bed.BED_MUTATIONS, 10),
}


def make_case(fmt, rng):
    """A valid file of the format, then 0 to 3 mutations; returns (text, list of mutation names).

    One case in ten keeps the valid file as generated: it must get no error at all.
    """
    text = fmt.generate(rng)
    applied = []
    roll = rng.random()
    count = 0 if roll < 0.1 else 1 if roll < 0.75 else 2 if roll < 0.93 else 3
    attempts = 0
    while len(applied) < count and attempts < 20:
        attempts += 1
        pool = fmt.mutations if rng.random() < 0.75 else generic.MUTATIONS
        name, mutate = rng.choice(pool)
        try:
            out = mutate(rng, text)
        except (IndexError, ValueError, KeyError, StopIteration):
            # Field-aware mutations expect the structure the generator made; an earlier
            # mutation may have taken it away.
            continue
        if out is None or out == text:
            continue
        text = out
        applied.append(name)
    return text, applied
