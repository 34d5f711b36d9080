"""The field's own parsers, run as oracles: a nonzero exit is a refusal.

Messages the tools print with a zero exit ("[W::...]" warnings, gt's "skipping line") are not
refusals. A tool killed by a signal or timing out gives no verdict (bcftools exits with 255 on a
header it cannot parse: that is a refusal), except an abort, which is the tool giving up on the
input, unless the tool says the failed assertion is a bug of its own (gt does).
"""

import os
import re
import shutil
import signal
import subprocess

TIMEOUT = 30


class Verdict:
    def __init__(self, refused, message, crashed=False):
        self.refused = refused
        self.message = message
        self.crashed = crashed


class Oracle:
    def __init__(self, name, tools, command, describe, ends_lines=False):
        self.name = name
        self.tools = tools
        self.command = command
        self.describe = describe
        # GenomeTools drops a last line that has no line end, unread: it is given the file with
        # the line end added, so that it judges every line seqvet reads.
        self.ends_lines = ends_lines

    def missing(self):
        return [t for t in self.tools if shutil.which(t) is None]

    def run(self, path):
        judged = path
        if self.ends_lines:
            with open(path, "rb") as f:
                data = f.read()
            if data and not data.endswith(b"\n"):
                root, ext = os.path.splitext(path)
                judged = root + ".ended" + ext
                with open(judged, "wb") as f:
                    f.write(data + b"\n")
        argv = self.command(judged)
        try:
            proc = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT, cwd=os.path.dirname(path))
        except subprocess.TimeoutExpired:
            return Verdict(False, "timeout", crashed=True)
        # The scratch path says nothing about the fault; reports show the file name only.
        message = proc.stderr.decode("utf-8", "replace").replace(judged, os.path.basename(path))
        if proc.returncode == -signal.SIGABRT and "This is a bug" not in message:
            # bedtools ends on an uncaught exception for a coordinate it cannot convert: it gave up.
            # A failed assertion that gt itself calls a bug says nothing about the file.
            return Verdict(True, f"aborted: {message.strip()[:300]}")
        if proc.returncode < 0:
            return Verdict(False, f"killed by signal {-proc.returncode}: {message.strip()[:300]}", crashed=True)
        return Verdict(proc.returncode != 0, message.strip())


def _faidx(path):
    # The index goes to FILE.fai beside the case file, inside the run's scratch directory.
    return ["samtools", "faidx", path]


ORACLES = {
    # Conversion to BAM: the text parser alone does not hold CIGAR against SEQ; encoding does.
    # The @PG line samtools adds makes it check the header's structure (names, IDs) too.
    "sam": Oracle("samtools", ["samtools"], lambda p: ["samtools", "view", "-b", "-o", "/dev/null", p],
                  "samtools view -b -o /dev/null FILE"),
    # Text output: BCF output (-Ob) also refuses undeclared keys and contigs, which are warnings.
    "vcf": Oracle("bcftools", ["bcftools"], lambda p: ["bcftools", "view", "-o", "/dev/null", p],
                  "bcftools view -o /dev/null FILE"),
    "gff3": Oracle("gt gff3validator", ["gt"], lambda p: ["gt", "gff3validator", p],
                   "gt gff3validator FILE (a missing final line end added)", ends_lines=True),
    "gtf": Oracle("gt gtf_to_gff3", ["gt"], lambda p: ["gt", "gtf_to_gff3", p],
                  "gt gtf_to_gff3 FILE > /dev/null (a missing final line end added)", ends_lines=True),
    "fasta": Oracle("samtools faidx", ["samtools"], _faidx, "samtools faidx FILE"),
    # Sorting reads every record without caring for its order.
    "bed": Oracle("bedtools sort", ["bedtools"], lambda p: ["bedtools", "sort", "-i", p],
                  "bedtools sort -i FILE > /dev/null"),
}


_NORMALIZE = [
    (re.compile(r"[^\s\"']*case\d+\.\w+|[^\s\"']*minimize\.\w+"), "FILE"),
    (re.compile(r"number of columns at .*? does not match"), "number of columns at … does not match"),
    (re.compile(r'"[^"]*"'), '"…"'),
    (re.compile(r'"…"\S*"…"'), '"…"'),  # quotes inside quotes
    (re.compile(r"(?<![A-Za-z])'[^']*'"), "'…'"),
    (re.compile(r"\b[\w.]+:-?\d+\b"), "…:N"),
    (re.compile(r"\bENS[A-Z]*\d+(\.\d+)?\b"), "ID"),
    (re.compile(r"(?<![\w.])[-+]?\d+(\.\d+)?\b"), "N"),
    (re.compile(r"strand [-+.?*]"), "strand …"),
    (re.compile(r"\s+"), " "),
]


def excerpt(message, limit=3):
    """The lines of an oracle's message that say what is wrong (not gt's "skipping line" notes)."""
    lines = [l for l in message.splitlines() if l.strip() and not l.startswith("skipping line")]
    return "\n".join(lines[:limit])


def main_line(message):
    """The line of an oracle's message that names the fault: its error, else its first line."""
    lines = [l for l in message.splitlines() if l.strip() and not l.startswith("skipping line")]
    for test in (lambda l: "[E::" in l, lambda l: "error" in l.lower() and "Parse error" not in l, lambda l: True):
        for line in lines:
            if test(line):
                return line
    return ""


def key_message(message):
    """The oracle's message reduced to its kind: file names, values and numbers left out."""
    lines = [l for l in message.splitlines() if l.strip() and not l.startswith("skipping line")]
    errors = [l for l in lines if "[E::" in l or "error" in l.lower()]
    specific = [l for l in errors if "[E::" in l] or [l for l in errors if "Parse error" not in l and "error reading" not in l]
    line = (specific or errors or lines or [""])[0]
    for pattern, repl in _NORMALIZE:
        line = pattern.sub(repl, line)
    return line.strip()[:200]


def is_generic(key):
    """Messages that do not say which field was wrong."""
    return "Parse error at line" in key or "VCF parse error" in key or key == ""
