#!/usr/bin/env python3
"""Helpers of the seqvet Snakemake workflow (Python standard library only).

The Snakefile imports it to list the input files; its jobs run it as a program:
  seqvet_reports.py merge LISTING REPORT_DIR OUT.json   one report over all files, as seqvet's
  seqvet_reports.py verdict [--strict] REPORT.json      exit 1 when the report has errors
  seqvet_reports.py fix [--seqvet S] [--chr-style C] -- CHECK.json FILE RECORD
"""

import argparse
import contextlib
import decimal
import hashlib
import json
import math
import os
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


def file_key(path):
    """Names a file's job outputs: a digest, so any path (spaces, quotes, braces) is safe."""
    return hashlib.sha256(os.fsencode(path)).hexdigest()[:32]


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
        # A path that is not valid UTF-8 cannot be named in JSON: seqvet then prints no report.
        raise WorkflowFailure(
            f"seqvet could not list the input files (status {result.returncode}): "
            + (stderr or "it printed no report; a path that is not valid UTF-8 cannot be reported")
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


def format_seconds(value):
    """A float as seqvet writes it: shortest round-trip digits, positional for 1e-5 <= |x| < 1e16."""
    if not math.isfinite(value):
        return "null"
    sign, digits, exponent = decimal.Decimal(repr(float(value))).as_tuple()
    digits = list(digits)
    while len(digits) > 1 and digits[-1] == 0:
        digits.pop()
        exponent += 1
    minus = "-" if sign else ""
    if digits == [0]:
        return minus + "0.0"
    text = "".join(map(str, digits))
    lead = exponent + len(digits) - 1  # the power of ten of the first digit
    if lead < -5 or lead > 15:
        mantissa = text[0] + ("." + text[1:] if len(text) > 1 else "")
        return f"{minus}{mantissa}e{'-' if lead < 0 else '+'}{abs(lead)}"
    if lead < 0:
        return f"{minus}0.{'0' * (-lead - 1)}{text}"
    whole = text[: lead + 1].ljust(lead + 1, "0")
    return f"{minus}{whole}.{text[lead + 1:] or '0'}"


def render_summary(summary):
    """The JSON document of a check summary, laid out exactly as `seqvet check` prints it."""
    body = dict(summary)
    seconds = body.pop("elapsed_seconds")
    body["elapsed_seconds"] = None
    text = json.dumps(body, indent=2, ensure_ascii=False)
    tail = '  "elapsed_seconds": null\n}'
    assert text.endswith(tail)
    value = "null" if seconds is None else format_seconds(seconds)
    return f'{text[: -len(tail)]}  "elapsed_seconds": {value}\n}}\n'


def merge_reports(expected_paths, report_files):
    """One summary from per-file summaries, each the report of one `seqvet check FILE`.

    The files keep the order given; totals are summed; elapsed_seconds is the sum of the per-file
    times (the time seqvet spent over all jobs, not the workflow's wall time).
    """
    merged = {"files_checked": 0, "total_errors": 0, "total_warnings": 0, "file_reports": []}
    seconds = 0.0
    for expected, report_file in zip(expected_paths, report_files, strict=True):
        summary = read_report(report_file)
        reports = summary["file_reports"]
        if len(reports) != 1 or reports[0]["path"] != expected:
            raise WorkflowFailure(f"{report_file} is not the report of one check of '{expected}'")
        merged["file_reports"].append(reports[0])
        merged["files_checked"] += 1
        merged["total_errors"] += reports[0]["errors"]
        merged["total_warnings"] += reports[0]["warnings"]
        if summary["elapsed_seconds"] is not None:
            seconds += summary["elapsed_seconds"]
    merged["elapsed_seconds"] = seconds
    return merged


def write_text(path, text):
    """Writes through a temporary name and a rename, so readers never see half a file."""
    with _renamed_into_place(path) as temporary:
        with open(temporary, "w", encoding=ENCODING, errors=ERRORS, newline="") as f:
            f.write(text)


def verdict(summary, strict):
    """None when the run passes seqvet's exit policy, else the reason it fails."""
    errors, warnings = summary["total_errors"], summary["total_warnings"]
    if errors > 0 or (strict and warnings > 0):
        return f"{errors} errors and {warnings} warnings in {summary['files_checked']} files"
    return None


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


def merge_listed(listing, report_dir, out):
    """Merges REPORT_DIR/KEY.json of every file of the LISTING, in its order, into OUT."""
    paths = [path for path, _ in read_listing(listing)]
    files = [os.path.join(report_dir, f"{file_key(path)}.json") for path in paths]
    write_text(out, render_summary(merge_reports(paths, files)))


def main(argv):
    parser = argparse.ArgumentParser(description="Helpers of the seqvet Snakemake workflow.")
    commands = parser.add_subparsers(dest="command", required=True)
    merge = commands.add_parser("merge", help="one report over the listed files")
    merge.add_argument("listing", help="JSON list of [path, format], in seqvet's order")
    merge.add_argument("report_dir", help="directory of the per-file reports KEY.json")
    merge.add_argument("out")
    judge = commands.add_parser("verdict", help="exit 1 when the report has errors")
    judge.add_argument("--strict", action="store_true", help="warnings fail too")
    judge.add_argument("report")
    fix = commands.add_parser("fix", help="a repaired copy beside a file with findings to repair")
    fix.add_argument("--seqvet", default="seqvet")
    fix.add_argument("--chr-style", choices=["ucsc", "ensembl"])
    fix.add_argument("check_report")
    fix.add_argument("path")
    fix.add_argument("record")
    args = parser.parse_args(argv)
    # Snakemake stops jobs with SIGTERM: unwind, so that no temporary file is left behind.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    try:
        if args.command == "merge":
            merge_listed(args.listing, args.report_dir, args.out)
        elif args.command == "verdict":
            failure = verdict(read_report(args.report), args.strict)
            if failure:
                print(f"seqvet: {failure} (see {args.report})", file=sys.stderr)
                return 1
        else:
            options = ["--chr-style", args.chr_style] if args.chr_style else []
            fix_file(args.seqvet, args.check_report, args.path, args.record, options)
    except (OSError, ValueError, KeyError, WorkflowFailure) as e:
        print(f"seqvet_reports: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
