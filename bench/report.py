#!/usr/bin/env python3
"""Turns the manifest written by bench/run.sh and the hyperfine JSON files
into one Markdown report on standard output."""

import argparse
import json
import statistics

MIB = 1024 * 1024

# kind -> (time target as a ratio to the first limit, description of that target)
TIME_TARGETS = {
    "plain": (2.0, "≤ 2× wc -l"),
    "gz": (1.15, "≤ 1.15× igzip -dc"),
    "bgz": (0.75, "≤ 0.75× igzip -dc"),
    "fix": (2.0, "≤ 2× cat > out"),
    "fixbgzf": (1.1, "≤ 1.1× igzip -dc | bgzip -@2 -l 6"),
    "fixgz": (1.1, "≤ 1.1× igzip -dc | pigz -6 -p 2"),
    "sort": (None, "—"),
    "small": (3.0, "≤ 3× cat"),
    "pair": (0.6, "≤ 0.6× one after the other"),
}


def fmt_s(x):
    return f"{x:.3f}" if x < 10 else f"{x:.2f}"


def fmt_mb(b):
    return f"{b / 1e6:.1f}"


def memory_target(kind, peak_kib, data_bytes, longest):
    """Returns (target text, verdict) for the peak memory of seqvet's command."""
    if peak_kib is None:
        return "—", ""
    peak = peak_kib * 1024
    if kind in ("plain", "gz"):
        limit = 32 * MIB + longest
        return f"≤ {limit / MIB:.1f} MiB (32 MiB + longest line)", "ok" if peak <= limit else "MISS"
    if kind == "sort":
        limit = 2 * data_bytes
        return (f"≤ 2× data ({peak / data_bytes:.2f}× now)", "ok" if peak <= limit else "MISS")
    return "—", ""


def findings_table(path, misses):
    """The memory-per-finding rows: peak memory of check with about a million findings kept
    (text, json) or only counted (quiet)."""
    out = ["Memory per finding (target: 64 MiB + 300 bytes per finding kept; with --quiet nothing "
           "is kept, so 64 MiB):", ""]
    head = ["file", "MB", "output", "findings", "peak MiB", "bytes per finding", "memory target"]
    out.append("| " + " | ".join(head) + " |")
    out.append("|" + "|".join(["---"] * len(head)) + "|")
    with open(path, encoding="utf-8") as fh:
        for line in fh:
            label, output, file_bytes, found, peak = line.rstrip("\n").split("\t")
            found, peak_bytes = int(found), int(peak) * 1024
            kept = 0 if output == "quiet" else found
            limit = 64 * MIB + 300 * kept
            verdict = "ok" if peak_bytes <= limit else "MISS"
            per = f"{(peak_bytes - 64 * MIB) / kept:.0f} over 64 MiB" if kept else "—"
            target = f"≤ {limit / MIB:.0f} MiB {verdict}"
            if verdict == "MISS":
                misses.append(f"{label} ({output}): memory {peak_bytes / MIB:.1f} MiB ({target})")
            out.append("| " + " | ".join([label, fmt_mb(int(file_bytes)), output, str(found),
                                         f"{peak_bytes / MIB:.1f}", per, target]) + " |")
    out.append("")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("manifest")
    ap.add_argument("--findings", help="manifest of the memory-per-finding runs")
    for opt in ("date", "commit", "compiler", "flags", "machine", "load", "tools", "size-mb", "runs", "warmup"):
        ap.add_argument("--" + opt, default="?")
    a = ap.parse_args()

    rows, notes, misses, peers = [], [], [], []
    with open(a.manifest, encoding="utf-8") as fh:
        for line in fh:
            kind, label, file_bytes, data_bytes, path, peak, longest, status, note = line.rstrip("\n").split("\t")
            file_bytes, data_bytes = int(file_bytes), int(data_bytes)
            peak_kib = int(peak) if peak.isdigit() else None
            longest = int(longest) if longest.isdigit() else 0
            with open(path, encoding="utf-8") as jf:
                results = json.load(jf)["results"]
            medians = [r["median"] for r in results]
            seqvet = medians[0]
            if kind == "peer":
                # seqvet first, then the field's tools on the same file in the same run.
                fastest = min(results[1:], key=lambda r: r["median"])
                others = ", ".join(f"{r['command']} {fmt_s(r['median'])}" for r in results[1:])
                peers.append([label, fmt_s(seqvet), others, fastest["command"],
                              f"{fastest['median'] / seqvet:.1f}×" if seqvet > 0 else "—"])
                continue
            if kind == "bgz" and len(results) > 2 and seqvet >= medians[2]:
                misses.append(f"{label}: time {seqvet / medians[2]:.2f}× {results[2]['command']} "
                              "(must be faster)")
            target, target_text = TIME_TARGETS[kind]
            mb = fmt_mb(file_bytes) if file_bytes == data_bytes else f"{fmt_mb(file_bytes)} ({fmt_mb(data_bytes)})"
            for i, r in enumerate(results):
                med = r["median"]
                sd = statistics.stdev(r["times"]) if len(r["times"]) > 1 else 0.0
                mbps = f"{data_bytes / 1e6 / med:.0f}" if med > 0 else "—"
                if i == 0:
                    ratio = seqvet / medians[1]
                    verdict = ""
                    if target is not None:
                        verdict = " ok" if ratio <= target else " MISS"
                        if ratio > target:
                            misses.append(f"{label}: time {ratio:.2f}× ({target_text})")
                    mem_text, mem_verdict = memory_target(kind, peak_kib, data_bytes, longest)
                    if mem_verdict == "MISS":
                        misses.append(f"{label}: memory {peak_kib / 1024:.1f} MiB ({mem_text})")
                    peak_text = f"{peak_kib / 1024:.1f}" if peak_kib is not None else "—"
                    mem_cell = f"{mem_text} {mem_verdict}".strip()
                    rows.append([label, mb, r["command"], fmt_s(med), f"{sd:.3f}", mbps,
                                 f"{ratio:.2f}", f"{target_text}{verdict}", peak_text, mem_cell])
                else:
                    rows.append(["", "", r["command"], fmt_s(med), f"{sd:.3f}", mbps,
                                 f"limit ({seqvet / med:.2f})", "", "", ""])
            if status not in ("-", "clean"):
                notes.append(f"{label}: input {status}; its timing is not representative")
            if note:
                notes.append(f"{label}: {note}")
                if note.startswith("MISS"):
                    misses.append(f"{label}: {note[len('MISS: '):]}")

    head = ["file", "MB", "command", "median s", "σ s", "MB/s", "ratio", "time target", "peak MiB", "memory target"]
    out = []
    out.append("# seqvet benchmark")
    out.append("")
    out.append(f"- date: {a.date}")
    out.append(f"- commit: {a.commit}")
    out.append(f"- compiler: {a.compiler}")
    out.append(f"- flags: {a.flags}")
    out.append(f"- machine: {a.machine}")
    out.append(f"- load average (1, 5, 15 min): {a.load}")
    out.append(f"- tools: {a.tools}")
    out.append(f"- inputs: {a.size_mb} MB per large file; hyperfine {a.warmup} warm-up, {a.runs} runs per command")
    out.append("")
    out.append("ratio = seqvet median / limit median (the limit is the row below the seqvet row; "
               "the value in brackets on a limit row is seqvet / that row). "
               "MB/s counts uncompressed data; for compressed files MB shows file size (data size).")
    out.append("")
    out.append("| " + " | ".join(head) + " |")
    out.append("|" + "|".join(["---"] * len(head)) + "|")
    for r in rows:
        out.append("| " + " | ".join(c.replace("|", "\\|") for c in r) + " |")
    out.append("")
    if peers:
        out.append("The field's tools on the same files, in the same run (median seconds); speed-up = "
                   "the fastest tool's median / seqvet's:")
        out.append("")
        peer_head = ["file", "seqvet check", "tools", "fastest", "seqvet speed-up"]
        out.append("| " + " | ".join(peer_head) + " |")
        out.append("|" + "|".join(["---"] * len(peer_head)) + "|")
        for r in peers:
            out.append("| " + " | ".join(r) + " |")
        out.append("")
    if a.findings:
        out.extend(findings_table(a.findings, misses))
    out.append("Targets missed: " + ("none" if not misses else str(len(misses))))
    for m in misses:
        out.append(f"- {m}")
    if notes:
        out.append("")
        out.append("Notes:")
        for n in notes:
            out.append(f"- {n}")
    print("\n".join(out))


if __name__ == "__main__":
    main()
