"""Runs seqvet on many files at once and reads its JSON report."""

import json
import os
import subprocess
import time

TIMEOUT = 120


class Report:
    def __init__(self, errors, warnings, diagnostics, failure=None):
        self.errors = errors
        self.warnings = warnings
        self.diagnostics = diagnostics  # list of dicts: code, severity, message, line_number
        self.failure = failure  # text when seqvet itself failed on this file

    def error_codes(self):
        return sorted({d["code"] for d in self.diagnostics if d["severity"] == "Error"})

    def codes(self):
        return sorted({d["code"] for d in self.diagnostics})


def _invoke(binary, paths):
    argv = [binary, "check", "--output-format", "json", "-j", "2", *paths]
    last = None
    for attempt in range(5):
        if not os.access(binary, os.X_OK):
            # The binary may be in the middle of a rebuild.
            last = f"{binary} is not executable"
            time.sleep(2)
            continue
        try:
            proc = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
        except OSError as err:  # ETXTBSY or ENOENT during a rebuild
            last = str(err)
            time.sleep(2)
            continue
        except subprocess.TimeoutExpired:
            return None, "timeout"
        if proc.returncode in (0, 1):
            try:
                return json.loads(proc.stdout.decode("utf-8", "replace")), None
            except ValueError as err:
                return None, f"status {proc.returncode}, invalid JSON ({err})"
        return None, f"status {proc.returncode}: {proc.stderr.decode('utf-8', 'replace').strip()[:300]}"
    return None, last


def check_files(binary, paths, chunk=400):
    """A Report per path. A run that fails as a whole is retried file by file to find the culprit."""
    reports = {}
    for start in range(0, len(paths), chunk):
        part = paths[start:start + chunk]
        doc, failure = _invoke(binary, part)
        if doc is None and len(part) > 1:
            for path in part:
                reports.update(check_files(binary, [path], chunk=1))
            continue
        if doc is None:
            reports[part[0]] = Report(0, 0, [], failure=failure)
            continue
        by_path = {r["path"]: r for r in doc.get("file_reports", [])}
        for path in part:
            r = by_path.get(path)
            if r is None:
                reports[path] = Report(0, 0, [], failure="no report for this file")
                continue
            diags = [{"code": d["code"], "severity": d["severity"], "message": d["message"],
                      "line_number": d.get("line_number")} for d in r["diagnostics"]]
            count_err = sum(1 for d in diags if d["severity"] == "Error")
            count_warn = len(diags) - count_err
            failure = None
            if (count_err, count_warn) != (r["errors"], r["warnings"]):
                failure = f"counts {r['errors']}/{r['warnings']} differ from the diagnostics {count_err}/{count_warn}"
            reports[path] = Report(r["errors"], r["warnings"], diags, failure=failure)
    return reports


def rule_codes(binary):
    """The codes `seqvet rules` lists, with their titles."""
    try:
        out = subprocess.run([binary, "rules"], capture_output=True, timeout=30, env={**os.environ, "NO_COLOR": "1"}).stdout
    except (OSError, subprocess.TimeoutExpired):
        return {}
    codes = {}
    for line in out.decode("utf-8", "replace").splitlines():
        parts = line.split(None, 2)
        if len(parts) == 3 and parts[0][:1].isupper() and parts[0][-3:].isdigit():
            codes[parts[0]] = parts[2].replace("[auto-fixable]", "").strip()
    return codes
