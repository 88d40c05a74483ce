"""Checks the links between the README and the pages of docs/.

Every relative link and picture must name a file that exists, and every
anchor (#...) a heading of the page it points into, by the rule that turns a
heading into an anchor on the usual Markdown hosts: lower case, punctuation
dropped but for '-' and '_', blanks turned into '-', a repeated heading
numbered (-1, -2, ...). Links out of the repository (http:, https:, mailto:)
are left alone. Links inside code blocks and code spans are not links.

usage: link_check.py ROOT   (the repository: ROOT/README.md and ROOT/docs/*.md)
"""

import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^```")


def prose_lines(text: str):
    """Yields (line number, line) outside fenced blocks, code spans blanked."""
    in_block = False
    for number, line in enumerate(text.splitlines(), start=1):
        if FENCE.match(line):
            in_block = not in_block
            continue
        if not in_block:
            yield number, re.sub(r"`[^`]*`", "``", line)


def anchor(heading: str) -> str:
    text = heading.strip().lower().replace("`", "")
    text = re.sub(r"[^\w\- ]", "", text)
    return text.replace(" ", "-")


def anchors(text: str) -> set[str]:
    found: set[str] = set()
    seen: dict[str, int] = {}
    in_block = False
    for line in text.splitlines():
        if FENCE.match(line):
            in_block = not in_block
            continue
        heading = re.match(r"^#{1,6} (.*)$", line)
        if in_block or not heading:
            continue
        name = anchor(heading.group(1))
        count = seen.get(name, 0)
        seen[name] = count + 1
        found.add(name if count == 0 else f"{name}-{count}")
    return found


def problems(page: str) -> list[str]:
    with open(page, encoding="utf-8") as file:
        text = file.read()
    found: list[str] = []
    if sum(1 for line in text.splitlines() if FENCE.match(line)) % 2:
        found.append(f"{page}: a fenced block is not closed")
    for number, line in prose_lines(text):
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue
            path, _, name = target.partition("#")
            linked = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            if not os.path.exists(linked):
                found.append(f"{page}:{number}: {target}: no file {linked}")
            elif name and linked.endswith(".md"):
                with open(linked, encoding="utf-8") as file:
                    if name not in anchors(file.read()):
                        found.append(f"{page}:{number}: {target}: no heading #{name} in {linked}")
    return found


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: link_check.py ROOT", file=sys.stderr)
        return 2
    root = sys.argv[1]
    pages = [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))
    found = [problem for page in pages for problem in problems(page)]
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} broken links in {len(pages)} pages")
        return 1
    print(f"every link of {len(pages)} pages leads somewhere")
    return 0


if __name__ == "__main__":
    sys.exit(main())
