"""Runs the README's tour, so that the front page cannot rot.

The tour is the part of README.md between "<!-- tour" and "<!-- /tour -->".
Its ```sh blocks are transcripts: a line "$ COMMAND" is run by bash in a
fresh directory (standard error joined to standard output) and must exit 0;
the lines after it, up to the next "$ " line, are what it must print, where a
line "..." stands for any number of lines and "..." within a line for any text. Its ```pycon blocks are Python
sessions, run by doctest in the same directory. A block of any other kind in
the tour fails the test: everything the tour shows is run.

usage: tour_test.py README.md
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
    line: int  # in README.md, from 1
    text: str
    expected: list[str] = field(default_factory=list)


@dataclass
class Session:
    line: int
    text: str


def tour_lines(readme: str) -> tuple[int, list[str]]:
    """The tour's lines and the README line number of the first one."""
    lines = readme.splitlines()
    starts = [i for i, line in enumerate(lines) if line.startswith(TOUR_START)]
    ends = [i for i, line in enumerate(lines) if line.strip() == TOUR_END]
    if len(starts) != 1 or len(ends) != 1 or ends[0] < starts[0]:
        raise SystemExit(f"README.md must mark one tour: a line starting with '{TOUR_START}', then '{TOUR_END}'")
    return starts[0] + 2, lines[starts[0] + 1 : ends[0]]


def fenced_blocks(first_line: int, lines: list[str]):
    """Yields (language, README line of the block's first line, its lines)."""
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
            raise SystemExit(f"README.md:{first_line + i}: the block opened here is not closed in the tour")
        yield opening.group(1), first_line + i + 1, lines[i + 1 : end]
        i = end + 1


def transcript(first_line: int, lines: list[str]) -> list[Command]:
    commands: list[Command] = []
    for offset, line in enumerate(lines):
        if line.startswith("$ "):
            commands.append(Command(first_line + offset, line[2:]))
        elif not commands:
            raise SystemExit(f"README.md:{first_line + offset}: a transcript starts with a '$ ' command")
        else:
            commands[-1].expected.append(line)
    return commands


def parse_tour(readme: str) -> list[Command | Session]:
    first_line, lines = tour_lines(readme)
    steps: list[Command | Session] = []
    for language, line, block in fenced_blocks(first_line, lines):
        if language == "sh":
            steps.extend(transcript(line, block))
        elif language == "pycon":
            steps.append(Session(line, "\n".join(block) + "\n"))
        else:
            raise SystemExit(f"README.md:{line - 1}: the tour's blocks are ```sh transcripts or ```pycon sessions,"
                             f" not ```{language}")
    if not steps:
        raise SystemExit("README.md: the tour shows no command")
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
    """None when the command succeeds and prints what the README shows, else why not."""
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
        return f"printed what the README does not show.\n--- the README shows:\n{shown}\n--- it printed:\n{printed}"
    return None


def run_session(session: Session, directory: str) -> str | None:
    """None when every example of the session prints what the README shows, else the report."""
    test = doctest.DocTestParser().get_doctest(session.text, {}, "tour", "README.md", session.line - 1)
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
    if len(sys.argv) != 2:
        print("usage: tour_test.py README.md", file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as file:
        steps = parse_tour(file.read())
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tarnvale-tour-") as directory:
        for step in steps:
            if isinstance(step, Command):
                what, problem = f"$ {step.text}", run_command(step, directory)
            else:
                what, problem = "the Python session", run_session(step, directory)
            if problem:
                failures += 1
                print(f"README.md:{step.line}: {what}\n{problem}")
    if failures:
        print(f"{failures} of {len(steps)} steps of the tour failed")
        return 1
    print(f"the tour's {len(steps)} steps ran as the README shows them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
