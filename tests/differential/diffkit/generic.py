"""Format-blind mutations: lines and bytes."""

from .textutil import join_lines, split_lines

INTERESTING = ["\t", " ", "\n", "\r", "0", "9", "-", ".", "*", ":", "=", ";", ",", "#", "@", ">", "A", "x", "\xff", "\x00", "\"", "%"]


def _lines(fn):
    def mutate(rng, text):
        lines = split_lines(text)
        if not lines:
            return None
        out = fn(rng, lines)
        return None if out is None else join_lines(out)
    return mutate


def _delete_line(rng, lines):
    if len(lines) < 2:
        return None
    del lines[rng.randrange(len(lines))]
    return lines


def _duplicate_line(rng, lines):
    i = rng.randrange(len(lines))
    lines.insert(i, lines[i])
    return lines


def _swap_lines(rng, lines):
    if len(lines) < 2:
        return None
    i = rng.randrange(len(lines) - 1)
    lines[i], lines[i + 1] = lines[i + 1], lines[i]
    return lines


def _blank_line(rng, lines):
    lines.insert(rng.randint(1, len(lines)), "")
    return lines


def _join_lines(rng, lines):
    if len(lines) < 2:
        return None
    i = rng.randrange(len(lines) - 1)
    lines[i: i + 2] = [lines[i] + rng.choice(["", "\t"]) + lines[i + 1]]
    return lines


def _tab_to_space(rng, lines):
    candidates = [i for i, l in enumerate(lines) if "\t" in l]
    if not candidates:
        return None
    i = rng.choice(candidates)
    if rng.random() < 0.5:
        lines[i] = lines[i].replace("\t", " ")
    else:
        k = rng.choice([j for j, c in enumerate(lines[i]) if c == "\t"])
        lines[i] = lines[i][:k] + rng.choice([" ", "  ", "\t\t", ""]) + lines[i][k + 1:]
    return lines


def _crlf(rng, lines):
    if rng.random() < 0.5:
        return [l + "\r" for l in lines]
    i = rng.randrange(len(lines))
    lines[i] += "\r"
    return lines


def _trailing_blank(rng, lines):
    i = rng.randrange(len(lines))
    lines[i] += rng.choice([" ", "\t", "  "])
    return lines


def _field_ops(rng, lines):
    candidates = [i for i, l in enumerate(lines) if "\t" in l]
    if not candidates:
        return None
    i = rng.choice(candidates)
    fields = lines[i].split("\t")
    k = rng.randrange(len(fields))
    op = rng.randrange(3)
    if op == 0:
        del fields[k]
    elif op == 1:
        fields.insert(k, fields[k])
    else:
        fields[k] = ""
    lines[i] = "\t".join(fields)
    return lines


def _bytes(fn):
    def mutate(rng, text):
        if not text:
            return None
        return fn(rng, text)
    return mutate


def _delete_byte(rng, text):
    k = rng.randrange(len(text))
    return text[:k] + text[k + 1:]


def _insert_byte(rng, text):
    k = rng.randrange(len(text) + 1)
    return text[:k] + rng.choice(INTERESTING) + text[k:]


def _replace_byte(rng, text):
    k = rng.randrange(len(text))
    return text[:k] + rng.choice(INTERESTING) + text[k + 1:]


def _truncate(rng, text):
    return text[: rng.randrange(len(text))]


def _no_final_newline(rng, text):
    return text.rstrip("\n")


MUTATIONS = [
    ("generic.delete_line", _lines(_delete_line)),
    ("generic.duplicate_line", _lines(_duplicate_line)),
    ("generic.swap_lines", _lines(_swap_lines)),
    ("generic.blank_line", _lines(_blank_line)),
    ("generic.join_lines", _lines(_join_lines)),
    ("generic.tab_to_space", _lines(_tab_to_space)),
    ("generic.crlf", _lines(_crlf)),
    ("generic.trailing_blank", _lines(_trailing_blank)),
    ("generic.field", _lines(_field_ops)),
    ("generic.delete_byte", _bytes(_delete_byte)),
    ("generic.insert_byte", _bytes(_insert_byte)),
    ("generic.replace_byte", _bytes(_replace_byte)),
    ("generic.truncate", _bytes(_truncate)),
    ("generic.no_final_newline", _bytes(_no_final_newline)),
]
