"""Runs the README's tour, so that the front page cannot rot.

The tour is the part of README.md between "<!-- tour" and "<!-- /tour -->";
the pages given after it go on with it, in parts marked the same way. A
```sh block there is a transcript: a line "$ COMMAND" is run by bash in one
fresh directory for the whole tour (standard error joined to standard
output) and must exit 0; the lines after it, up to the next "$ " line, are
what it must print, where a line "..." stands for any number of lines and
"..." within a line for any text. A ```pycon block is a Python session, run
by doctest in the same directory. A block of any other kind in the tour fails
the test: everything the tour shows is run.

usage: tour_test.py README.md [PAGE.md ...]
The programs are found on the PATH and the Python module on the PYTHONPATH.
"""

import doctest
import os
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

TOUR_START = "<!-- tour"
TOUR_END = "<!-- /tour -->"
ANY_TEXT = "..."
COMMAND_SECONDS = 60


@dataclass
class Command:
    where: str  # PAGE:LINE, lines from 1
    text: str
    expected: list[str] = field(default_factory=list)


@dataclass
class Session:
    page: str
    line: int
    text: str


def tour_parts(page: str, text: str) -> list[tuple[int, list[str]]]:
    """Each marked part of the page: the line number of its first line, and its lines."""
    lines = text.splitlines()
    starts = [i for i, line in enumerate(lines) if line.startswith(TOUR_START)]
    ends = [i for i, line in enumerate(lines) if line.strip() == TOUR_END]
    paired = len(starts) == len(ends) and all(s < e for s, e in zip(starts, ends)) and all(
        e < s for e, s in zip(ends, starts[1:]))
    if not starts or not paired:
        raise SystemExit(f"{page} must mark the tour: a line starting with '{TOUR_START}', then '{TOUR_END}'")
    return [(s + 2, lines[s + 1 : e]) for s, e in zip(starts, ends)]


def fenced_blocks(page: str, first_line: int, lines: list[str]):
    """Yields (language, line number of the block's first line, its lines)."""
    i = 0
    while i < len(lines):
        opening = re.match(r"^```(\S*)\s*$", lines[i])
        if not opening:
            i += 1
            continue
        end = i + 1
        while end < len(lines) and lines[end].rstrip() != "```":
            end += 1
        if end == len(lines):
            raise SystemExit(f"{page}:{first_line + i}: the block opened here is not closed in the tour")
        yield opening.group(1), first_line + i + 1, lines[i + 1 : end]
        i = end + 1


def transcript(page: str, first_line: int, lines: list[str]) -> list[Command]:
    commands: list[Command] = []
    for offset, line in enumerate(lines):
        if line.startswith("$ "):
            commands.append(Command(f"{page}:{first_line + offset}", line[2:]))
        elif not commands:
            raise SystemExit(f"{page}:{first_line + offset}: a transcript starts with a '$ ' command")
        else:
            commands[-1].expected.append(line)
    return commands


def parse_tour(page: str, text: str) -> list[Command | Session]:
    steps: list[Command | Session] = []
    for first_line, lines in tour_parts(page, text):
        for language, line, block in fenced_blocks(page, first_line, lines):
            if language == "sh":
                steps.extend(transcript(page, line, block))
            elif language == "pycon":
                steps.append(Session(page, line, "\n".join(block) + "\n"))
            else:
                raise SystemExit(f"{page}:{line - 1}: the tour's blocks are ```sh transcripts or ```pycon"
                                 f" sessions, not ```{language}")
    if not steps:
        raise SystemExit(f"{page}: the tour shows no command")
    return steps


def line_matches(want: str, line: str) -> bool:
    """Whether a printed line is the one shown, each "..." in it standing for any text."""
    pattern = ".*".join(re.escape(part) for part in want.split(ANY_TEXT))
    return re.fullmatch(pattern, line) is not None


def matches(expected: list[str], actual: list[str]) -> bool:
    """Whether the lines match: a line "..." stands for any number of lines."""
    # reachable[j]: the expected lines so far can match the first j actual lines.
    reachable = [True] + [False] * len(actual)
    for want in expected:
        if want == ANY_TEXT:
            for j in range(1, len(actual) + 1):
                reachable[j] = reachable[j] or reachable[j - 1]
        else:
            reachable = [False] + [reachable[j] and line_matches(want, actual[j]) for j in range(len(actual))]
    return reachable[-1]


def run_command(command: Command, directory: str) -> str | None:
    """None when the command succeeds and prints what the page shows, else why not."""
    try:
        result = subprocess.run(["bash", "-o", "pipefail", "-c", command.text], cwd=directory,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                timeout=COMMAND_SECONDS)
    except subprocess.TimeoutExpired:
        return f"did not end within {COMMAND_SECONDS} s"
    printed = result.stdout.decode("utf-8", errors="replace")
    if result.returncode != 0:
        return f"exited with status {result.returncode}; it printed:\n{printed}"
    actual = printed.splitlines()
    if not matches(command.expected, actual):
        shown = "\n".join(command.expected)
        return f"printed what the page does not show.\n--- the page shows:\n{shown}\n--- it printed:\n{printed}"
    return None


def run_session(session: Session, directory: str) -> str | None:
    """None when every example of the session prints what the page shows, else the report."""
    test = doctest.DocTestParser().get_doctest(session.text, {}, "tour", session.page, session.line - 1)
    if not test.examples:
        return "the session has no '>>>' example"
    report: list[str] = []
    runner = doctest.DocTestRunner(verbose=False)
    previous = os.getcwd()
    os.chdir(directory)
    try:
        runner.run(test, out=report.append, clear_globs=True)
    finally:
        os.chdir(previous)
    return "".join(report) if runner.failures else None


def main() -> int:
    if len(sys.argv) < 2:
        print("usage: tour_test.py README.md [PAGE.md ...]", file=sys.stderr)
        return 2
    steps: list[Command | Session] = []
    for page in sys.argv[1:]:
        with open(page, encoding="utf-8") as file:
            steps.extend(parse_tour(page, file.read()))
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tarnvale-tour-") as directory:
        for step in steps:
            if isinstance(step, Command):
                where, what, problem = step.where, f"$ {step.text}", run_command(step, directory)
            else:
                where, what, problem = f"{step.page}:{step.line}", "the Python session", run_session(step, directory)
            if problem:
                failures += 1
                print(f"{where}: {what}\n{problem}")
    if failures:
        print(f"{failures} of {len(steps)} steps of the tour failed")
        return 1
    print(f"the tour's {len(steps)} steps ran as the pages show them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
