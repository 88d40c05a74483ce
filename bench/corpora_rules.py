"""Label rules of a corpus: a CSV with the header `pattern,category`, one
glob a line, read as tarnvale-gen --labels reads them (`*` and `?` never
cross a `/`, case matters, the first matching line wins), with one addition:
an empty category leaves the matching textures out. So a rules file can say
first what is no surface material (skies, normal maps...) and then name the
materials of the rest; a texture no line matches is left out too.
"""
import csv
import re

CATEGORIES = ("Stone", "Wood", "Metal", "Sand", "Lava", "Water", "Foliage", "Dirt", "Snow", "Generic")


class RulesError(Exception):
    pass


def glob_regex(pattern: str) -> re.Pattern:
    """The regular expression of a glob matched as fnmatch(3) with
    FNM_PATHNAME does: no wildcard or bracket expression matches a '/'."""
    out = []
    i = 0
    while i < len(pattern):
        c = pattern[i]
        if c == "*":
            out.append("[^/]*")
        elif c == "?":
            out.append("[^/]")
        elif c == "\\" and i + 1 < len(pattern):
            i += 1
            out.append(re.escape(pattern[i]))
        elif c == "[":
            start = i + 1
            start += pattern[start:start + 1] in ("!", "^")
            start += pattern[start:start + 1] == "]"  # a leading ']' is a member
            end = pattern.find("]", start)
            if end < 0:
                out.append(re.escape(c))
            else:
                body = pattern[i + 1:end]
                negate = body[:1] in ("!", "^")
                if negate:
                    body = body[1:]
                body = body.replace("\\", "\\\\").replace("^", "\\^").replace("[", "\\[").replace("]", "\\]")
                out.append(f"[^/{body}]" if negate else f"(?!/)[{body}]")
                i = end
        else:
            out.append(re.escape(c))
        i += 1
    return re.compile("".join(out) + r"\Z", re.DOTALL)


def glob_escape(path: str) -> str:
    """A glob that matches exactly `path`."""
    return re.sub(r"([\[\]*?\\])", r"[\1]", path).replace("[\\]", "\\\\")


def read_rules(path) -> list[tuple[re.Pattern, str]]:
    with open(path, newline="", encoding="utf-8") as file:
        rows = [[field.rstrip("\r") for field in row] for row in csv.reader(file)]
    if not rows or rows[0] != ["pattern", "category"]:
        raise RulesError(f"{path}: the first line must be pattern,category")
    rules = []
    for line, row in enumerate(rows[1:], start=2):
        if row == [] or row == [""]:
            continue
        if len(row) != 2 or not row[0] or (row[1] and row[1] not in CATEGORIES):
            raise RulesError(f"{path}: line {line} is not a pattern and a category (or an empty one)")
        rules.append((glob_regex(row[0]), row[1]))
    return rules


def label(path: str, rules) -> str:
    """The category of the first rule matching `path`; empty: left out."""
    for regex, category in rules:
        if regex.match(path):
            return category
    return ""
