#!/usr/bin/env python3
"""Runs the Snakemake workflow and holds its merged report against one `seqvet check` run.

    test_workflow.py SEQVET      (from the repository root; needs snakemake on PATH)

Every case compares the merged report with seqvet's own JSON byte for byte (elapsed_seconds
aside) and the workflow's exit status with seqvet's exit policy; others hold what the workflow
names, logs and says.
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
SNAKEFILE = os.path.join(HERE, "workflow", "Snakefile")
ELAPSED = re.compile(r'^  "elapsed_seconds": (null|-?\d+\.\d+|-?\d(\.\d+)?e[+-]\d+)\n}\n\Z', re.M)

failures = []


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL {case}: {message}", file=sys.stderr)


last_output = ""


def snakemake(work, *arguments, target=None):
    """Runs the workflow in WORK; returns its exit status (its output is kept in last_output and
    in WORK/snakemake.log)."""
    global last_output
    command = ["snakemake", "-s", SNAKEFILE, "--cores", "2"]
    command += [target] if target else []
    command += ["--config", f"seqvet={SEQVET}", *arguments]
    result = subprocess.run(command, cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    last_output = result.stdout.decode("utf-8", "replace")
    with open(os.path.join(work, "snakemake.log"), "ab") as log:
        log.write(f"$ {' '.join(command)}\n".encode() + result.stdout)
    return result.returncode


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
    counts = [int(re.search(rb'^  "' + key + rb'": (\d+),$', expected, re.M).group(1))
              for key in (b"files_checked", b"total_errors", b"total_warnings")]
    should_fail = expected_status != 0 or (strict and counts[2] > 0)
    # The run ends saying where the report is and what it holds.
    plural = lambda count, word: f"{count} {word}{'' if count == 1 else 's'}"
    summary = (f"seqvet: {plural(counts[0], 'file')} checked: {plural(counts[1], 'error')}, "
               f"{plural(counts[2], 'warning')}; the report is in {os.path.abspath(report)}")
    # (Snakemake's own last line names its log.)
    lines = [line for line in last_output.splitlines() if not line.startswith("Complete log")]
    if lines[-1:] != [summary]:
        fail(case, f"the run does not end with: {summary}")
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


def check_fix(work, sort):
    """The fix target writes, beside each file with a repairable finding, what `seqvet fix`
    writes (with sort=true what `seqvet fix --sort` writes), touches nothing else, and does not
    repair its own copies on the next run."""
    case = "fix-sort" if sort else "fix"
    tree = f"{work}/{case}"
    shutil.copytree(os.path.join(ROOT, "examples"), tree)
    write(f"{tree}/sub/crlf.fa.gz", gzip.compress(b">s\r\nACGT\r\n"))
    before = tree_hashes(tree)
    options = ["--sort"] if sort else []
    config = [f"input={case}", f"report={work}/{case}-check.json", f"sort={str(sort).lower()}"]
    for attempt in ("first", "second"):
        if snakemake(work, *config, target="fix") != 0:
            return fail(case, f"{attempt} run failed; see {work}/snakemake.log")
    after = tree_hashes(tree)
    for name, digest in before.items():
        if after.get(name) != digest:
            fail(case, f"{name} changed")
    expected_copies = set()
    for name in before:
        status, report = seqvet(work, f"{case}/{name}")
        if b'"auto_fixable": true' not in report or name.endswith(".sam"):
            continue
        stem, dot, extension = name.rpartition(".")
        copy = f"{stem}.fixed.{extension}"
        expected_copies.add(copy)
        reference = f"{work}/reference-{extension}"
        subprocess.run([SEQVET, "fix", *options, "-o", reference, f"{tree}/{name}"],
                       check=True, capture_output=True)
        with open(reference, "rb") as f:
            if after.get(copy) != hashlib.sha256(f.read()).hexdigest():
                fail(case, f"{copy} is not what seqvet fix writes")
    if len(expected_copies) < 4:
        fail(case, f"only {sorted(expected_copies)} have repairable findings")
    extra = set(after) - set(before) - expected_copies
    if extra:
        fail(case, f"unexpected files {sorted(extra)}")

    if sort:
        return
    # A fix that fails half way (gzip data cut short) fails the run and leaves no copy.
    data = gzip.compress(b">s\r\n" + b"ACGT\r\n" * 20000)
    write(f"{work}/fixcut/cut.fa.gz", data[:-30])
    if snakemake(work, "input=fixcut", target="fix") == 0:
        fail(case, "a failed fix passed")
    if os.listdir(f"{work}/fixcut") != ["cut.fa.gz"]:
        fail(case, f"a failed fix left {sorted(os.listdir(f'{work}/fixcut'))}")


def check_outputs(work):
    """Each file's report, log and benchmark are named after it; a bad setting is refused."""
    case = "outputs"
    # (last_output is that of the run over examples/.)
    for piece in ["seqvet check examples/messy.vcf (threads 1, 257 MB)",
                  "Missing output files: .seqvet-workflow/check/examples/messy.vcf.json"]:
        if piece not in last_output:
            fail(case, f"the jobs do not show {piece!r}")
    for name in ["examples/messy.vcf", "examples/reads.fastq.gz"]:
        for path in [f"check/{name}.json", f"logs/check/{name}.log",
                     f"benchmarks/check/{name}.tsv"]:
            if not os.path.isfile(f"{work}/.seqvet-workflow/{path}"):
                fail(case, f"no .seqvet-workflow/{path}")
    if not os.path.isfile(f"{work}/.seqvet-workflow/logs/merge.log"):
        fail(case, "no log of the merge")
    for setting, word in [("threads=0", "threads"), ("chr_style=UCSC", "chr_style"),
                          ("strict=maybe", "strict"), ("colour=red", "colour")]:
        if snakemake(work, "input=examples", setting) == 0:
            fail(case, f"{setting} passed")
        elif word not in last_output or "Error validating config" not in last_output:
            fail(case, f"{setting} was refused without naming it: {last_output[-500:]}")


def check_helpers():
    """The names of each file's outputs and of fix's copies, and the sample sheet, case by case."""
    sys.path.insert(0, os.path.join(HERE, "workflow", "scripts"))
    import seqvet_workflow

    names = {"calls.vcf": "calls.fixed.vcf", "calls.vcf.gz": "calls.vcf.fixed.gz",
             "reads": "reads.fixed", "d.x/.hidden": "d.x/.hidden.fixed", "a.": "a.fixed",
             "t//x.bed": "t//x.fixed.bed", "/r.fa": "/r.fixed.fa"}
    for path, copy in names.items():
        if seqvet_workflow.fixed_copy_path(path) != copy:
            fail("helpers", f"copy of {path} named {seqvet_workflow.fixed_copy_path(path)}")
    paths = ["data/a.vcf", "./data//a.vcf", "data/a b.vcf", "data/a_b.vcf", "../up/x{1}.bed",
             "/abs/ü.fa", "-dash.vcf", "."]
    keys = ["data/a.vcf", "data/a.vcf~2", "data/a_b.vcf", "data/a_b.vcf~2", "_up_/up/x_1_.bed",
            "_root_/abs/ü.fa", "-dash.vcf", "_"]
    if seqvet_workflow.file_keys(paths) != keys:
        fail("helpers", f"keys {seqvet_workflow.file_keys(paths)}")
    work = tempfile.mkdtemp(prefix="seqvet-sheet-")
    try:
        write(f"{work}/sheet.tsv", b"sample\tvcf\treads\n\ns1\ta.vcf\tr1.fq\ns2\t\tr2.fq\n")
        sheets = {(): ["a.vcf", "r1.fq", "r2.fq"], ("reads",): ["r1.fq", "r2.fq"]}
        for columns, expected in sheets.items():
            got = seqvet_workflow.sample_sheet(f"{work}/sheet.tsv", columns)
            if got != expected:
                fail("helpers", f"sample sheet columns {columns}: {got}")
        try:
            seqvet_workflow.sample_sheet(f"{work}/sheet.tsv", ["bam"])
            fail("helpers", "a missing sample sheet column passed")
        except seqvet_workflow.WorkflowFailure as e:
            if "no column bam" not in str(e):
                fail("helpers", f"missing column: {e}")
    finally:
        shutil.rmtree(work)


def main():
    work = tempfile.mkdtemp(prefix="seqvet-workflow-")
    started = time.monotonic()
    check_helpers()

    shutil.copytree(os.path.join(ROOT, "examples"), f"{work}/examples")
    compare("examples", work, ["examples"], ["input=examples"])
    check_outputs(work)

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

    # A sample sheet: a table whose columns name files and directories, like arguments of
    # seqvet check.
    write(f"{work}/-lead.vcf", b"##fileformat=VCFv4.2\n")
    sheet = [["sample", "calls", "other"], ["s1", "examples/messy.vcf", "-lead.vcf"],
             ["s2", "", "tree/names/notes.txt"], ["s3", "warn", ""],
             ["s4", "examples/clean.vcf", "examples/clean.vcf"]]
    write(f"{work}/sheet.tsv", "".join("\t".join(row) + "\n" for row in sheet).encode())
    compare("sheet", work, [cell for row in sheet[1:] for cell in row[1:] if cell],
            ["samples=sheet.tsv"])
    # With sample_columns, only those; with input besides, both.
    compare("sheet-columns", work, ["examples/messy.vcf", "examples/clean.vcf", "warn"],
            ["samples=sheet.tsv", "sample_columns=[calls]"])
    write(f"{work}/dir0/x.bed", b"chr1\t5\t2\n")
    compare("sheet-and-input", work, ["examples/messy.vcf", "examples/clean.vcf", "warn", "dir0"],
            ["samples=sheet.tsv", "sample_columns=[calls]", "input=dir0"])

    # No file: a report of none, as seqvet gives.
    os.makedirs(f"{work}/empty/sub")
    compare("empty", work, ["empty"], ["input=empty"])

    # A missing input fails the run before any file is checked, as seqvet does.
    if snakemake(work, "input=missing", f"report={work}/missing.json") == 0:
        fail("missing", "the workflow passed over a missing input")
    if os.path.exists(f"{work}/missing.json"):
        fail("missing", "a report was written for a missing input")

    check_fix(work, sort=False)
    check_fix(work, sort=True)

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
