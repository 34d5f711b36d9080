"""Generate cases, ask the oracles and seqvet, and hold the verdicts against each other."""

import os
import random
import concurrent.futures

from . import allowlist
from .formats import FORMATS, make_case
from .oracles import is_generic, key_message
from .seqvet import check_files
from .textutil import to_bytes


class Case:
    def __init__(self, index, fmt, text, mutations, path):
        self.index = index
        self.fmt = fmt
        self.text = text
        self.mutations = mutations
        self.path = path
        self.verdict = None
        self.report = None
        self.outcome = None  # "agree", "missed_refusal", "false_error", "seqvet_failure", "no_verdict"
        self.unexplained = []
        self.allowed = []


# Mutations that keep a valid file valid.
VALID_PRESERVING = {"gff3.forward_reference"}


def case_rng(seed, index):
    return random.Random(f"{seed}:{index}")


def build_cases(seed, count, formats, workdir, only_index=None):
    weights = [FORMATS[f].weight for f in formats]
    cases = []
    indexes = [only_index] if only_index is not None else range(count)
    for index in indexes:
        rng = case_rng(seed, index)
        fmt = FORMATS[rng.choices(formats, weights)[0]]
        text, mutations = make_case(fmt, rng)
        path = os.path.join(workdir, f"case{index:06d}{fmt.suffix}")
        with open(path, "wb") as out:
            out.write(to_bytes(text))
        cases.append(Case(index, fmt, text, mutations, path))
    return cases


def judge(case):
    """Sets case.outcome from case.verdict and case.report."""
    fmt, verdict, report = case.fmt, case.verdict, case.report
    if report.failure:
        case.outcome = "seqvet_failure"
    elif verdict.crashed:
        case.outcome = "no_verdict"
    elif verdict.refused:
        found = report.errors + (report.warnings if fmt.index_fault_is_warning else 0)
        case.outcome = "agree" if found > 0 else "missed_refusal"
    elif not any(m not in VALID_PRESERVING for m in case.mutations):
        # A generated file that no mutation has touched is valid by construction: no error at
        # all, allowed strictness or not.
        case.unexplained = [d for d in report.diagnostics if d["severity"] == "Error"]
        case.outcome = "false_error" if case.unexplained else "agree"
    else:
        case.unexplained = allowlist.unexplained_errors(fmt.name, report.diagnostics)
        case.allowed = [d for d in report.diagnostics if d["severity"] == "Error" and d not in case.unexplained]
        case.outcome = "false_error" if case.unexplained else "agree"
    return case.outcome


def group_key(case):
    if case.outcome == "missed_refusal":
        key = key_message(case.verdict.message)
        if is_generic(key):
            key += " [" + ",".join(sorted(set(case.mutations))) + "]"
        return (case.fmt.name, case.outcome, key)
    if case.outcome == "false_error":
        # The first unexplained code; report.groups files the case under every one of them.
        return (case.fmt.name, case.outcome, false_codes(case)[0])
    if case.outcome == "seqvet_failure":
        return (case.fmt.name, case.outcome, case.report.failure[:80])
    return (case.fmt.name, case.outcome, "")


def false_codes(case):
    return sorted({d["code"] for d in case.unexplained})


def evaluate(cases, binary, jobs):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        verdicts = list(pool.map(lambda c: c.fmt.oracle.run(c.path), cases))
    reports = check_files(binary, [c.path for c in cases])
    for case, verdict in zip(cases, verdicts):
        case.verdict = verdict
        case.report = reports[case.path]
        judge(case)
    return cases


def recheck(fmt, text, path, binary, mutations, index=-1):
    """Oracle and seqvet on one text that came from these mutations; returns a judged Case."""
    with open(path, "wb") as out:
        out.write(to_bytes(text))
    case = Case(index, fmt, text, mutations, path)
    case.verdict = fmt.oracle.run(path)
    case.report = check_files(binary, [path])[path]
    judge(case)
    return case
