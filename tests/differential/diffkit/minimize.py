"""Shrinks a disagreeing file while the same disagreement holds."""

import os

from .engine import false_codes, group_key, recheck
from .textutil import join_lines, split_lines


class Budget:
    def __init__(self, calls):
        self.calls = calls

    def spend(self):
        self.calls -= 1
        return self.calls >= 0


def minimize(case, binary, workdir, key, calls=200):
    """The smallest text found that keeps the case in the group of key, and the judged case for it."""
    budget = Budget(calls)
    path = os.path.join(workdir, "minimize" + case.fmt.suffix)
    best = case

    def holds(text):
        nonlocal best
        if not budget.spend():
            return False
        candidate = recheck(case.fmt, text, path, binary, case.mutations, case.index)
        if _belongs(candidate, key):
            best = candidate
            return True
        return False

    trailing_newline = case.text.endswith("\n")

    def assemble(lines):
        return join_lines(lines) if trailing_newline else "\n".join(lines)

    lines = split_lines(case.text)
    # Delta debugging over lines: drop chunks, halving the chunk size.
    chunk = max(1, len(lines) // 2)
    while chunk >= 1 and budget.calls > 0:
        i = 0
        changed = False
        while i < len(lines) and budget.calls > 0:
            trial = lines[:i] + lines[i + chunk:]
            if trial and holds(assemble(trial)):
                lines = trial
                changed = True
            else:
                i += chunk
        if not changed:
            chunk //= 2
    # Within lines: drop TAB-separated trailing fields, then items of ';' and ',' lists.
    for sep in ("\t", ";", ","):
        for li in range(len(lines)):
            k = len(lines[li].split(sep)) - 1
            while k >= 1 and budget.calls > 0:
                parts = lines[li].split(sep)
                if k >= len(parts):
                    k = len(parts) - 1
                    continue
                if sep == "\t" and k < _min_columns(case.fmt.name):
                    break
                trial_line = sep.join(parts[:k] + parts[k + 1:])
                trial = lines[:li] + [trial_line] + lines[li + 1:]
                if holds(assemble(trial)):
                    lines = trial
                k -= 1
    return assemble(lines), best


def _belongs(case, key):
    fmt, outcome, detail = key
    if case.outcome != outcome:
        return False
    if outcome == "false_error":
        return detail in false_codes(case)
    if group_key(case) == key:
        return True
    # A multi-mutation case filed under the group of one of its mutations.
    base, _, kinds = detail.rpartition(" [")
    return bool(base) and group_key(case)[2].startswith(base + " [")


def _min_columns(fmt):
    return {"sam": 11, "vcf": 8, "gff3": 9, "gtf": 9, "bed": 3, "fasta": 1}[fmt]
