#!/usr/bin/env python3
"""Differential test: seqvet's verdict against the field's own parsers.

Generates realistic valid SAM, VCF, GFF3, GTF, FASTA and BED files, mutates them (field-aware and
byte-level mutations), and runs each through its oracle (samtools, bcftools, GenomeTools, bedtools)
and through seqvet. Every file the oracle refuses must get at least one seqvet error (a FASTA
samtools faidx cannot index: at least one finding); every file the oracle accepts must get none,
except errors listed in diffkit/allowlist.py as deliberate strictness.

Exit status: 0 when every verdict agrees, 1 on a disagreement, 77 when an oracle is missing.
"""

import argparse
import os
import random
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from diffkit import report  # noqa: E402
from diffkit.engine import build_cases, evaluate, group_key  # noqa: E402
from diffkit.formats import FORMATS  # noqa: E402
from diffkit.minimize import minimize  # noqa: E402
from diffkit.textutil import to_bytes  # noqa: E402

SKIP = 77


def parse_args():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", required=True, help="the seqvet binary")
    p.add_argument("--seed", default="1", help="a fixed seed, or 'random'")
    p.add_argument("--cases", type=int, default=300)
    p.add_argument("--formats", default=",".join(FORMATS), help="comma-separated: " + ",".join(FORMATS))
    p.add_argument("--case", type=int, help="regenerate and judge this one case only")
    p.add_argument("--jobs", type=int, default=2, help="oracle processes at once")
    p.add_argument("--minimize", type=int, default=8, help="disagreement groups to shrink (0: none)")
    p.add_argument("--minimize-calls", type=int, default=150, help="oracle+seqvet runs per shrink")
    p.add_argument("--findings", help="Markdown file to put this run's findings at the top of")
    p.add_argument("--findings-cases", help="directory for the reproducer files named in --findings")
    p.add_argument("--keep", help="keep the generated cases in this directory")
    p.add_argument("--title", help="heading of the findings section")
    return p.parse_args()


def prepend_findings(path, section, keep_runs=2):
    marker = "\n<!-- run -->\n"
    old = ""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            old = f.read()
    head, _, body = old.partition(marker)
    if not _:
        head, body = ("# Differential findings: seqvet against the field's parsers\n\n"
                      "Newest run at the top. Written by tests/differential/field_agreement.py --findings.\n"), ""
    runs = [r for r in body.split(marker) if r.strip()]
    runs = [section] + runs[: keep_runs - 1]
    with open(path, "w", encoding="utf-8") as f:
        f.write(head + marker + marker.join(runs))


def main():
    args = parse_args()
    formats = [f.strip() for f in args.formats.split(",") if f.strip()]
    unknown = [f for f in formats if f not in FORMATS]
    if unknown:
        print(f"unknown format(s): {', '.join(unknown)}", file=sys.stderr)
        return 2
    missing = sorted({t for f in formats for t in FORMATS[f].oracle.missing()})
    if missing:
        print(f"SKIPPED: oracle tool(s) not installed: {', '.join(missing)} (Debian packages: samtools, "
              "bcftools, genometools, bedtools)")
        return SKIP
    if not os.access(args.binary, os.X_OK):
        print(f"seqvet binary not found: {args.binary}", file=sys.stderr)
        return 2
    seed = args.seed if args.seed != "random" else str(random.SystemRandom().randrange(10 ** 9))
    report.set_seed(seed, formats)

    started = time.monotonic()
    workdir = args.keep or tempfile.mkdtemp(prefix="seqvet-diff-")
    os.makedirs(workdir, exist_ok=True)
    try:
        cases = build_cases(seed, args.cases, formats, workdir, only_index=args.case)
        evaluate(cases, args.binary, args.jobs)
        grouped = report.groups(cases)
        minimized = {}
        order = sorted(grouped, key=lambda k: (k[0], k[1], -len(grouped[k])))
        for key in order[: args.minimize]:
            members = grouped[key]
            # Shrink the smallest example with the fewest mutations.
            example = min(members, key=lambda c: (len(c.mutations), len(c.text)))
            grouped[key] = [example] + [c for c in members if c is not example]
            minimized[key] = minimize(example, args.binary, workdir, key, calls=args.minimize_calls)
        elapsed = time.monotonic() - started
        header = (f"field agreement: seed {seed}, {len(cases)} cases, formats {','.join(formats)}, "
                  f"binary {args.binary}")
        print(report.text_summary(cases, grouped, minimized, elapsed, header))
        if args.findings:
            case_dir = args.findings_cases
            if case_dir:
                os.makedirs(case_dir, exist_ok=True)
                for name in os.listdir(case_dir):
                    os.remove(os.path.join(case_dir, name))
                keys = sorted(grouped, key=lambda k: (k[0], k[1], -len(grouped[k])))
                for n, key in enumerate(keys, 1):
                    text = minimized.get(key, (grouped[key][0].text,))[0]
                    with open(os.path.join(case_dir, f"{key[0]}-{n:02d}{grouped[key][0].fmt.suffix}"), "wb") as f:
                        f.write(to_bytes(text))
            title = args.title or time.strftime("Run of %Y-%m-%d %H:%M:%S %Z")
            command = " ".join(os.path.basename(a) if i == 0 else a for i, a in enumerate(sys.argv))
            oracles = {f: FORMATS[f].oracle.describe for f in formats}
            section = report.markdown(cases, grouped, minimized, elapsed, title, args.binary, command, oracles,
                                      case_dir=case_dir)
            prepend_findings(args.findings, section)
        bad = [c for c in cases if c.outcome not in ("agree", "no_verdict")]
        print()
        print(f"{len(cases) - len(bad)} passed, {len(bad)} failed")
        return 1 if bad else 0
    finally:
        if not args.keep:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
