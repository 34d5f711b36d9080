#!/usr/bin/env python3
"""Builds one seed directory per fuzz target from examples/, tests/data and ../shared/corpus.

Usage: make_seeds.py OUT_DIR
       make_seeds.py --formats   (prints the names of the text formats, one a line)
       make_seeds.py --endings   (prints each text format with its file name endings)
Each seed is at most MAX_SEED bytes; targets that read a selector byte get a few selector
variants in front of the file's bytes. The formats and their file name endings are read from
the program's own tables (src/diagnostics/file_format.h, src/format/detect_format.cc).
"""
import gzip
import hashlib
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCES = [os.path.join(ROOT, "examples"), os.path.join(ROOT, "tests", "data"),
           os.path.join(ROOT, "..", "shared", "corpus")]
MAX_SEED = 16384
PER_TARGET = 400

FORMAT_TABLE = os.path.join(ROOT, "src", "diagnostics", "file_format.h")
ENDINGS_TABLE = os.path.join(ROOT, "src", "format", "detect_format.cc")


def read_rows(path, pattern):
    with open(path) as f:
        rows = re.findall(pattern, f.read())
    if not rows:
        sys.exit(f"make_seeds.py: no rows of the form {pattern} in {path}")
    return rows


def text_formats():
    """Enumerator -> name of the formats read as lines of text, in table order."""
    rows = read_rows(FORMAT_TABLE,
                     r'FileFormatInfo\{FileFormat::(\w+),\s*"(\w+)",\s*"\w+",\s*(true|false)\}')
    return {enumerator: name for enumerator, name, binary in rows if binary == "false"}


def extensions():
    """Text format name -> the file name endings that name it."""
    formats = text_formats()
    endings = {name: [] for name in formats.values()}
    for suffix, enumerator in read_rows(ENDINGS_TABLE, r'\{"(\.\w+)",\s*FileFormat::(\w+)\}'):
        if enumerator in formats:
            endings[formats[enumerator]].append(suffix)
    unnamed = [name for name, suffixes in endings.items() if not suffixes]
    if unnamed:
        sys.exit(f"make_seeds.py: no file name ending in {ENDINGS_TABLE} for {unnamed}")
    return endings


def format_of(name, endings):
    name = name.lower()
    for suffix in (".gz", ".bgz"):
        if name.endswith(suffix):
            name = name[: -len(suffix)]
    for fmt, exts in endings.items():
        if any(name.endswith(e) for e in exts):
            return fmt
    return None


def files():
    for base in SOURCES:
        for dirpath, _, names in os.walk(base):
            for n in sorted(names):
                yield os.path.join(dirpath, n)


def main():
    if sys.argv[1:] == ["--formats"]:
        print("\n".join(text_formats().values()))
        return
    if sys.argv[1:] == ["--endings"]:
        print("\n".join(" ".join([name] + suffixes) for name, suffixes in extensions().items()))
        return
    out = sys.argv[1]
    endings = extensions()
    by_format = {f: [] for f in endings}
    raw = []
    for path in files():
        try:
            with open(path, "rb") as f:
                data = f.read(1 << 20)
        except OSError:
            continue
        raw.append(data[:MAX_SEED])
        text = data
        if data[:2] == b"\x1f\x8b":
            try:
                text = gzip.decompress(data)
            except Exception:
                text = data
        fmt = format_of(os.path.basename(path), endings)
        if fmt:
            by_format[fmt].append(text[:MAX_SEED])

    def write(target, blobs):
        d = os.path.join(out, target)
        os.makedirs(d, exist_ok=True)
        for blob in blobs:
            name = hashlib.sha1(blob).hexdigest()
            with open(os.path.join(d, name), "wb") as f:
                f.write(blob)

    def spread(blobs, n=PER_TARGET):
        step = max(1, len(blobs) // n)
        return blobs[::step][:n]

    everything = [b for blobs in by_format.values() for b in spread(blobs, 60)]
    small_raw = [b for b in raw if len(b) <= 4096]
    write("fuzz_detect_format", spread(everything + small_raw[:200]))
    write("fuzz_line_source", [bytes([s]) + b for s in (0, 4, 12) for b in spread(raw, 130)])
    # BGZF of the text in blocks of each size, undamaged (damage byte 0) and damaged.
    write("fuzz_bgzf", [bytes([s]) + d + b for s in (0x81, 0x85, 0x89, 0x63)
                        for d in (bytes(4), b"\x00\x00\x40\x21")
                        for b in spread(raw, 40)])
    # Text compressed in single members (level 6, 9 filtered, Huffman only, RLE, fixed codes;
    # without flushes and with two flush intervals), undamaged and damaged; gzip files as stored.
    write("fuzz_parallel_gzip",
          [bytes([s, m]) + d + b for s in (0x01, 0x8B, 0xFF) for m in (6, 19, 26, 35, 41)
           for d in (bytes(4), b"\x00\x00\x40\x21") for b in spread(everything, 12)]
          + [bytes([0]) + b for b in raw if b[:2] == b"\x1f\x8b"][:40])
    for fmt, blobs in by_format.items():
        write("fuzz_lint_" + fmt, [bytes([s]) + b for s in (0, 0x91) for b in spread(blobs, 200)])
    tabular = []
    for fmt, sel in (("vcf", 0x44), ("bed", 0x84), ("gff3", 0x10), ("gtf", 0x20)):
        tabular += [bytes([sel]) + b for b in spread(by_format[fmt], 100)]
    write("fuzz_fix_tabular", tabular)
    write("fuzz_fix_fastq", [bytes([0]) + b for b in spread(by_format["fastq"], 300)])
    write("fuzz_fix_fasta", [bytes([s]) + b for s in (0, 8) for b in spread(by_format["fasta"], 150)])


if __name__ == "__main__":
    main()
