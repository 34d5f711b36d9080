#!/usr/bin/env python3
"""Helpers of the seqvet Snakemake workflow (Python standard library only).

The Snakefile imports it to list the input files and name their outputs; the fix jobs run it:
  seqvet_workflow.py fix [--seqvet S] [--chr-style C] [--sort] -- CHECK.json FILE RECORD
"""

import argparse
import contextlib
import csv
import hashlib
import json
import os
import re
import secrets
import signal
import subprocess
import sys

# seqvet's JSON is UTF-8, but a line it quotes may not be: such bytes pass through unchanged.
ENCODING = "utf-8"
ERRORS = "surrogateescape"


class WorkflowFailure(Exception):
    """A failure the workflow reports in one line and stops on."""


def _decode(data):
    return json.loads(data.decode(ENCODING, ERRORS))


def read_report(path):
    with open(path, "rb") as f:
        return _decode(f.read())


def digest(text):
    return hashlib.sha256(os.fsencode(text)).hexdigest()[:32]


_UNSAFE = re.compile(r"[^\w.+-]")


def file_keys(paths):
    """Names for the outputs of each path, in order, after the path itself: data/a.vcf gives
    data/a.vcf (its report is check/data/a.vcf.json). Characters that are not letters, digits,
    '.', '_', '+' or '-' become '_' (Snakemake reads braces as patterns; shells dislike the
    rest), '..' becomes '_up_' and a leading '/' '_root_'; a name already taken gets '~2', '~3'."""
    keys = []
    taken = set()
    for path in paths:
        parts = ["_root_"] if path.startswith("/") else []
        for part in path.split("/"):
            if part in ("", "."):
                continue
            parts.append("_up_" if part == ".." else _UNSAFE.sub("_", part))
        key = "/".join(parts) or "_"
        unique, number = key, 1
        while unique in taken:
            number += 1
            unique = f"{key}~{number}"
        taken.add(unique)
        keys.append(unique)
    return keys


def sample_sheet(path, columns):
    """The paths of a tab-separated sample sheet with a header row: the cells of COLUMNS (every
    column but `sample` when COLUMNS is empty), row by row, empty cells and blank rows skipped."""
    try:
        with open(path, newline="", encoding=ENCODING, errors=ERRORS) as f:
            rows = [row for row in csv.reader(f, delimiter="\t") if any(cell.strip() for cell in row)]
    except OSError as e:
        raise WorkflowFailure(f"cannot read the sample sheet {path}: {e.strerror}") from e
    if not rows:
        raise WorkflowFailure(f"the sample sheet {path} has no header row")
    header = rows[0]
    wanted = list(columns) or [name for name in header if name != "sample"]
    missing = [name for name in wanted if name not in header]
    if missing or not wanted:
        raise WorkflowFailure(
            f"the sample sheet {path} has no column {', '.join(missing) or 'of paths'}"
            f" (its header: {', '.join(header)})"
        )
    indexes = [header.index(name) for name in wanted]
    return [row[i] for row in rows[1:] for i in indexes if i < len(row) and row[i]]


def list_files(seqvet, arguments):
    """Returns [(path, format)] of the files `seqvet check ARGUMENTS` checks, in its order.

    seqvet itself walks the directories, picks the files whose format it recognises and sorts the
    list; --max-errors 0 stops reading each file after its first record, so this costs little.
    """
    command = [seqvet, "check", "--max-errors", "0", "--output-format", "json", "--", *arguments]
    try:
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True)
    except OSError as e:
        raise WorkflowFailure(f"cannot run seqvet ({seqvet}): {e}") from e
    stderr = result.stderr.decode(ENCODING, "replace").strip()
    if result.returncode not in (0, 1) or not result.stdout:
        raise WorkflowFailure(
            f"seqvet could not list the input files (status {result.returncode}): "
            + (stderr or "it printed no report")
        )
    summary = _decode(result.stdout)
    return [(r["path"], r["format"]) for r in summary["file_reports"]]


def write_listing(listing, files):
    os.makedirs(os.path.dirname(listing) or ".", exist_ok=True)
    write_text(listing, json.dumps(files, ensure_ascii=False))


def read_listing(listing):
    return [(path, file_format) for path, file_format in read_report(listing)]


def fixed_copy_path(path):
    """The name `seqvet fix PATH` writes by default: calls.vcf -> calls.fixed.vcf beside it."""
    head, _, name = path.rpartition("/")
    dot = name.rfind(".")
    if dot <= 0:  # no dot, or only a leading one (.hidden)
        name += ".fixed"
    elif dot == len(name) - 1:
        name = name[:dot] + ".fixed"
    else:
        name = f"{name[:dot]}.fixed.{name[dot + 1:]}"
    return f"{head}/{name}" if head or path.startswith("/") else name


def summary_line(report):
    """Where the merged report is and what it holds, for the end of a run."""
    summary = read_report(report)
    files, errors, warnings = (
        summary["files_checked"], summary["total_errors"], summary["total_warnings"])
    plural = lambda count, word: f"{count} {word}{'' if count == 1 else 's'}"
    return (f"seqvet: {plural(files, 'file')} checked: {plural(errors, 'error')}, "
            f"{plural(warnings, 'warning')}; the report is in {os.path.abspath(report)}")


def write_text(path, text):
    """Writes through a temporary name and a rename, so readers never see half a file."""
    with _renamed_into_place(path) as temporary:
        with open(temporary, "w", encoding=ENCODING, errors=ERRORS, newline="") as f:
            f.write(text)


def has_repairable_finding(summary):
    return any(d["auto_fixable"] for r in summary["file_reports"] for d in r["diagnostics"])


def _plain_environment():
    environment = dict(os.environ, NO_COLOR="1")
    environment.pop("CLICOLOR_FORCE", None)
    return environment


@contextlib.contextmanager
def _renamed_into_place(target):
    """Yields a new empty file beside TARGET (mode 0666 less the umask, as a plain create) to
    fill; renames it onto TARGET when the block succeeds and removes it when it fails."""
    directory, name = os.path.split(target)
    for _ in range(100):
        temporary = os.path.join(directory, f".{name}.{secrets.token_hex(4)}.tmp")
        try:
            os.close(os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666))
            break
        except FileExistsError:
            continue
    else:
        raise WorkflowFailure(f"cannot create a temporary file in {directory or '.'}")
    try:
        yield temporary
        os.replace(temporary, target)
    except BaseException:
        with contextlib.suppress(FileNotFoundError):
            os.unlink(temporary)
        raise


def write_fixed_copy(seqvet, path, copy, options):
    """Runs `seqvet fix PATH` into a temporary file beside COPY and renames it to COPY.

    The input is only read; COPY appears whole or not at all, whatever happens to the fix.
    Returns seqvet's summary.
    """
    with _renamed_into_place(copy) as temporary:
        command = [seqvet, "fix", "--output", temporary, *options, "--", path]
        result = subprocess.run(
            command, stdin=subprocess.DEVNULL, capture_output=True, env=_plain_environment()
        )
        if result.returncode != 0:
            raise WorkflowFailure(result.stderr.decode(ENCODING, "replace").strip())
    # The summary names the temporary file; the copy is what stays.
    return result.stdout.decode(ENCODING, ERRORS).replace(temporary, copy)


def fix_file(seqvet, check_report, path, record, options):
    """Writes the repaired copy of PATH when its check report lists a finding fix repairs, and
    the record of what was done."""
    if has_repairable_finding(read_report(check_report)):
        summary = write_fixed_copy(seqvet, path, fixed_copy_path(path), options)
    else:
        summary = f"nothing to repair in '{path}'\n"
    write_text(record, summary)


def main(argv):
    parser = argparse.ArgumentParser(description="Helpers of the seqvet Snakemake workflow.")
    commands = parser.add_subparsers(dest="command", required=True)
    fix = commands.add_parser("fix", help="a repaired copy beside a file with findings to repair")
    fix.add_argument("--seqvet", default="seqvet")
    fix.add_argument("--chr-style", choices=["ucsc", "ensembl"])
    fix.add_argument("--sort", action="store_true")
    fix.add_argument("check_report")
    fix.add_argument("path")
    fix.add_argument("record")
    args = parser.parse_args(argv)
    # Snakemake stops jobs with SIGTERM: unwind, so that no temporary file is left behind.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    options = (["--chr-style", args.chr_style] if args.chr_style else []) + (
        ["--sort"] if args.sort else [])
    try:
        fix_file(args.seqvet, args.check_report, args.path, args.record, options)
    except (OSError, ValueError, KeyError, WorkflowFailure) as e:
        print(f"seqvet_workflow: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
