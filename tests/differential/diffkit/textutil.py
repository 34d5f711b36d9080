"""Small helpers shared by the generators and mutators.

Non-ASCII text in the generators is written as its UTF-8 bytes ("\\xc3\\xa9" for é).

Files are handled as `str` decoded from Latin-1, so every byte maps to one character and back:
byte-level mutations (including invalid UTF-8) survive the round trip unchanged.
"""


def to_bytes(text):
    return text.encode("latin-1")


def split_lines(text):
    """Lines without terminators; a final newline does not make an extra empty line."""
    if text.endswith("\n"):
        text = text[:-1]
    return text.split("\n")


def join_lines(lines):
    return "\n".join(lines) + "\n"


def pick_index(rng, lines, predicate):
    """A random index of a line that satisfies predicate, or None."""
    candidates = [i for i, line in enumerate(lines) if predicate(line)]
    return rng.choice(candidates) if candidates else None


def replace_field(line, index, value, sep="\t"):
    fields = line.split(sep)
    if index >= len(fields):
        return None
    fields[index] = value
    return sep.join(fields)


def random_bases(rng, n, alphabet="ACGT"):
    return "".join(rng.choice(alphabet) for _ in range(n))


def random_quals(rng, n):
    return "".join(chr(rng.randint(35, 74)) for _ in range(n))


def wrap(seq, width):
    return [seq[i:i + width] for i in range(0, len(seq), width)] or [""]
