#!/usr/bin/env python3
"""Conformance: seqvet over the SAM and VCF test files of the format maintainers.

The corpus holds files sorted into passed/ (valid) and failed/ (invalid) directories. Every
passed file must get no seqvet error. A failed file must get at least one error when the field's
parser (samtools view -b, bcftools view) refuses it too; a failed file the parser accepts is
listed, not failed, since seqvet follows the parsers where the two part.

The corpus lives outside the repository (../shared/corpus beside the source tree); without it the
test is skipped. Exit status: 0 agreement, 1 disagreement, 77 skipped.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from diffkit.oracles import ORACLES, main_line  # noqa: E402
from diffkit.seqvet import check_files  # noqa: E402

SKIP = 77


def collect(root):
    """(format, expectation, path) for every file under root/{sam,vcf}/**/{passed,failed}/."""
    out = []
    for fmt in ("sam", "vcf"):
        base = os.path.join(root, fmt)
        for dirpath, _, names in os.walk(base):
            parts = os.path.relpath(dirpath, base).split(os.sep)
            expectation = "passed" if "passed" in parts else "failed" if "failed" in parts else None
            if expectation is None:
                continue
            for name in sorted(names):
                if name.endswith("." + fmt):
                    out.append((fmt, expectation, os.path.join(dirpath, name)))
    return sorted(out, key=lambda t: t[2])


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--binary", required=True)
    p.add_argument("--source-dir", help="the repository; the corpus is looked for at ../shared/corpus beside it")
    p.add_argument("--corpus", help="the directory holding sam/ and vcf/ (overrides --source-dir)")
    args = p.parse_args()

    root = args.corpus
    if root is None and args.source_dir:
        root = os.path.join(args.source_dir, "..", "shared", "corpus", "hts-specs", "test")
    if root is None or not os.path.isdir(root):
        print(f"SKIPPED: conformance corpus not found at {root}")
        return SKIP
    missing = sorted({t for f in ("sam", "vcf") for t in ORACLES[f].missing()})
    if missing:
        print(f"SKIPPED: oracle tool(s) not installed: {', '.join(missing)}")
        return SKIP
    files = collect(root)
    if not files:
        print(f"SKIPPED: no passed/ or failed/ files under {root}")
        return SKIP

    reports = check_files(args.binary, [path for _, _, path in files])
    failures, unflagged, ok = [], [], 0
    for fmt, expectation, path in files:
        report = reports[path]
        rel = os.path.relpath(path, root)
        codes = ",".join(report.codes()) or "none"
        if report.failure:
            failures.append(f"{rel}: seqvet failed: {report.failure}")
        elif expectation == "passed":
            if report.errors:
                failures.append(f"{rel}: valid file, seqvet errors: {', '.join(report.error_codes())} "
                                f"({report.diagnostics[0]['message'] if report.diagnostics else ''})")
            else:
                ok += 1
        elif report.errors:
            ok += 1
        else:
            verdict = ORACLES[fmt].run(os.path.abspath(path))
            if verdict.refused:
                failures.append(f"{rel}: invalid file refused by {ORACLES[fmt].name} "
                                f"({main_line(verdict.message)}), seqvet: no error (findings: {codes})")
            else:
                unflagged.append(f"{rel}: {ORACLES[fmt].name} accepts it too (seqvet findings: {codes})")
                ok += 1

    print(f"conformance: {len(files)} files under {root}")
    for line in unflagged:
        print(f"  note: invalid by the maintainers, not flagged: {line}")
    for line in failures:
        print(f"  FAIL: {line}")
    print()
    print(f"{ok} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
