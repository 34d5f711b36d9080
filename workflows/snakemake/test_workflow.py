#!/usr/bin/env python3
"""Runs the Snakemake workflow and holds its merged report against one `seqvet check` run.

    test_workflow.py SEQVET      (from the repository root; needs snakemake on PATH)

Every case compares the merged report with seqvet's own JSON byte for byte (elapsed_seconds
aside) and the workflow's exit status with seqvet's exit policy.
"""

import gzip
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SNAKEFILE = os.path.join(HERE, "Snakefile")
ELAPSED = re.compile(r'^  "elapsed_seconds": (null|-?\d+\.\d+|-?\d(\.\d+)?e[+-]\d+)\n}\n\Z', re.M)

failures = []


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL {case}: {message}", file=sys.stderr)


def snakemake(work, *arguments, target=None):
    """Runs the workflow in WORK; returns its exit status (its log is kept in WORK)."""
    command = ["snakemake", "-s", SNAKEFILE, "--cores", "2"]
    command += [target] if target else []
    command += ["--config", f"seqvet={SEQVET}", *arguments]
    with open(os.path.join(work, "snakemake.log"), "ab") as log:
        log.write(f"$ {' '.join(command)}\n".encode())
        log.flush()
        return subprocess.run(command, cwd=work, stdout=log, stderr=subprocess.STDOUT).returncode


def seqvet(work, *arguments):
    result = subprocess.run(
        [SEQVET, "check", "--output-format", "json", "--", *arguments], cwd=work,
        capture_output=True,
    )
    return result.returncode, result.stdout


def without_elapsed(document):
    if not ELAPSED.search(document.decode("utf-8", "replace")):
        return None
    return document[: document.rindex(b'  "elapsed_seconds": ')]


def compare(case, work, arguments, config, strict=False):
    """The workflow over CONFIG against `seqvet check ARGUMENTS`."""
    report = os.path.join(work, f"{case}.json")
    status = snakemake(work, f"report={report}", *config, *(["strict=true"] if strict else []))
    expected_status, expected = seqvet(work, *arguments)
    if not os.path.exists(report):
        fail(case, f"no merged report (workflow status {status}); see {work}/snakemake.log")
        return expected
    with open(report, "rb") as f:
        merged = f.read()
    if without_elapsed(merged) is None:
        fail(case, "the merged report does not end in a well-formed elapsed_seconds member")
    elif without_elapsed(merged) != without_elapsed(expected):
        fail(case, f"merged report differs from seqvet check {' '.join(arguments)}: diff {report}")
    warnings = re.search(rb'^  "total_warnings": (\d+),$', expected, re.M)
    should_fail = expected_status != 0 or (strict and int(warnings.group(1)) > 0)
    if (status != 0) != should_fail:
        fail(case, f"workflow status {status}, but seqvet says {'fail' if should_fail else 'pass'}")
    return expected


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_tree(root):
    """About 50 files: every format, gzip, CR LF, read failures, names that need quoting,
    component-wise order (dir/ before dir-2/), hidden files, links, files seqvet does not take."""
    examples = {}
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        with open(os.path.join(ROOT, "examples", name), "rb") as f:
            examples[name] = f.read()
    plain = {n: d for n, d in examples.items() if not n.endswith(".gz")}
    for i, (name, data) in enumerate(sorted(plain.items())):
        write(f"{root}/dir/{name}", data)
        write(f"{root}/dir-2/{i:02d}-{name}", data.replace(b"\n", b"\r\n"))
        write(f"{root}/dir.x/nested/deep/{name}.gz", gzip.compress(data))
    reads = examples["reads.fastq.gz"]
    write(f"{root}/fail/corrupt.vcf.gz", reads[:10] + b"\xff" * 64)
    write(f"{root}/fail/truncated.fq.gz", reads[: len(reads) // 2])
    write(f"{root}/fail/empty.vcf", b"")
    vcf = examples["clean.vcf"]
    for name in ["with space.vcf", "quote'\"$(false).vcf", "brace {key}.vcf", "ünï.vcf", "-dash.vcf",
                 ".hidden.vcf", "UPPER.VCF", "twice.vcf.gz.gz"]:
        write(f"{root}/names/{name}", vcf)
    write(f"{root}/names/readme", b"chr1\t10\t20\n")  # BED by its content
    write(f"{root}/names/notes.txt", b"plain prose, not taken\n")
    write(f"{root}/names/blank-first.bed.txt", b"\nchr1\t1\t2\n")
    os.symlink("../dir", f"{root}/names/link-to-dir")
    os.symlink("..", f"{root}/names/loop")
    os.symlink("missing.vcf", f"{root}/names/broken-link.vcf")
    if os.geteuid() != 0:  # root reads any file
        write(f"{root}/fail/unreadable.vcf", vcf)
        os.chmod(f"{root}/fail/unreadable.vcf", 0)


def tree_hashes(root):
    hashes = {}
    for directory, _, names in os.walk(root):
        for name in names:
            path = os.path.join(directory, name)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    hashes[os.path.relpath(path, root)] = hashlib.sha256(f.read()).hexdigest()
    return hashes


def check_fix(work):
    """The fix target writes, beside each file with a repairable finding, what `seqvet fix`
    writes, touches nothing else, and does not repair its own copies on the next run."""
    case = "fix"
    shutil.copytree(os.path.join(ROOT, "examples"), f"{work}/fixme")
    write(f"{work}/fixme/sub/crlf.fa.gz", gzip.compress(b">s\r\nACGT\r\n"))
    before = tree_hashes(f"{work}/fixme")
    config = ["input=fixme", f"report={work}/fix-check.json"]
    for attempt in ("first", "second"):
        if snakemake(work, *config, target="fix") != 0:
            return fail(case, f"{attempt} run failed; see {work}/snakemake.log")
    after = tree_hashes(f"{work}/fixme")
    for name, digest in before.items():
        if after.get(name) != digest:
            fail(case, f"{name} changed")
    expected_copies = set()
    for name in before:
        status, report = seqvet(work, f"fixme/{name}")
        if b'"auto_fixable": true' not in report or name.endswith(".sam"):
            continue
        stem, dot, extension = name.rpartition(".")
        copy = f"{stem}.fixed.{extension}"
        expected_copies.add(copy)
        reference = f"{work}/reference-{extension}"
        subprocess.run([SEQVET, "fix", "-o", reference, f"{work}/fixme/{name}"], check=True,
                       capture_output=True)
        with open(reference, "rb") as f:
            if after.get(copy) != hashlib.sha256(f.read()).hexdigest():
                fail(case, f"{copy} is not what seqvet fix writes")
    if len(expected_copies) < 4:
        fail(case, f"only {sorted(expected_copies)} have repairable findings")
    extra = set(after) - set(before) - expected_copies
    if extra:
        fail(case, f"unexpected files {sorted(extra)}")

    # A fix that fails half way (gzip data cut short) fails the run and leaves no copy.
    data = gzip.compress(b">s\r\n" + b"ACGT\r\n" * 20000)
    write(f"{work}/fixcut/cut.fa.gz", data[:-30])
    if snakemake(work, "input=fixcut", target="fix") == 0:
        fail(case, "a failed fix passed")
    if os.listdir(f"{work}/fixcut") != ["cut.fa.gz"]:
        fail(case, f"a failed fix left {sorted(os.listdir(f'{work}/fixcut'))}")


def check_helpers():
    """The names fix gives its copies and the way seqvet writes a time, case by case."""
    sys.path.insert(0, HERE)
    import seqvet_reports

    names = {"calls.vcf": "calls.fixed.vcf", "calls.vcf.gz": "calls.vcf.fixed.gz",
             "reads": "reads.fixed", "d.x/.hidden": "d.x/.hidden.fixed", "a.": "a.fixed",
             "t//x.bed": "t//x.fixed.bed", "/r.fa": "/r.fixed.fa"}
    for path, copy in names.items():
        if seqvet_reports.fixed_copy_path(path) != copy:
            fail("helpers", f"copy of {path} named {seqvet_reports.fixed_copy_path(path)}")
    times = {0.0: "0.0", 2.0: "2.0", 0.001234: "0.001234", 1e-5: "0.00001", 1e-7: "1e-7",
             1.5e16: "1.5e+16", 1e15: "1000000000000000.0", 123.45: "123.45", float("inf"): "null"}
    for seconds, text in times.items():
        if seqvet_reports.format_seconds(seconds) != text:
            fail("helpers", f"{seconds!r} written as {seqvet_reports.format_seconds(seconds)}")


def main():
    work = tempfile.mkdtemp(prefix="seqvet-workflow-")
    started = time.monotonic()
    check_helpers()

    shutil.copytree(os.path.join(ROOT, "examples"), f"{work}/examples")
    compare("examples", work, ["examples"], ["input=examples"])

    make_tree(f"{work}/tree")
    expected = compare("tree", work, ["tree"], ["input=tree"])
    for needed in [b'"code": "GLB002"', b'"code": "GLB001"', b'"path": "tree/names/readme"']:
        if needed not in expected:
            fail("tree", f"the generated tree lacks {needed.decode()}")
    files = expected.count(b'"lines_scanned"')
    if not 40 <= files <= 80:
        fail("tree", f"{files} files checked")

    # The file list is taken afresh on every run: new and removed files count.
    os.remove(f"{work}/tree/dir/clean.vcf")
    write(f"{work}/tree/dir/sub/added.fa", b">added\nACGT\n")
    compare("tree-changed", work, ["tree"], ["input=tree"])

    # Warnings alone pass, unless strict.
    write(f"{work}/warn/crlf.fa", b">s\r\nACGT\r\n")
    compare("warnings", work, ["warn"], ["input=warn"])
    compare("warnings-strict", work, ["warn"], ["input=warn"], strict=True)

    # A sample sheet names files and directories like arguments of seqvet check.
    write(f"{work}/-lead.vcf", b"##fileformat=VCFv4.2\n")
    sheet = ["# comment", "examples/messy.vcf", "-lead.vcf", "", "tree/names/notes.txt", "warn",
             "examples/clean.vcf", "examples/clean.vcf"]
    write(f"{work}/sheet.txt", "\n".join(sheet).encode() + b"\n")
    compare("sheet", work, [line for line in sheet if line and line[0] != "#"],
            ["samples=sheet.txt"])

    # No file: a report of none, as seqvet gives.
    os.makedirs(f"{work}/empty/sub")
    compare("empty", work, ["empty"], ["input=empty"])

    # A missing input fails the run before any file is checked, as seqvet does.
    if snakemake(work, "input=missing", f"report={work}/missing.json") == 0:
        fail("missing", "the workflow passed over a missing input")
    if os.path.exists(f"{work}/missing.json"):
        fail("missing", "a report was written for a missing input")

    check_fix(work)

    print(f"workflow tests: {len(failures)} failures, {time.monotonic() - started:.1f} s")
    if failures:
        print(f"kept {work} for inspection", file=sys.stderr)
        return 1
    shutil.rmtree(work)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    SEQVET = os.path.abspath(sys.argv[1])
    sys.exit(main())
