"""Long calls on the large pair: Ctrl-C interrupts a survey promptly and the
archive stays usable; the GIL is released while the C++ code works."""

import os
import signal
import subprocess
import sys
import threading
import time

import pytest

import tarnvale

pytestmark = pytest.mark.large

CHILD = """
import sys, time, tarnvale
portal, cell, showcase = sys.argv[1], sys.argv[2], int(sys.argv[3])
archive = tarnvale.Archive(portal)
print("surveying", flush=True)
try:
    tarnvale.survey(archive, cell, jobs=2)
    print("finished", flush=True)
except KeyboardInterrupt:
    print("interrupted", time.monotonic(), flush=True)
    # The archive is still open and whole, and a new survey runs to its end.
    print("usable", archive.surface(showcase).width, len(tarnvale.survey(archive, jobs=2)), flush=True)
"""


def test_ctrl_c_interrupts_a_survey_promptly(large_pair):
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(large_pair.portal), str(large_pair.cell),
                              str(large_pair.showcase)], stdout=subprocess.PIPE, text=True, env=os.environ)
    try:
        assert child.stdout.readline().strip() == "surveying"
        # Past the first surface, the 4096x4096 one, which takes a worker most of a second: a worker
        # finishes the item it is on, so an interrupt during that one waits for it.
        time.sleep(1.0)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        word, at = child.stdout.readline().split()
        assert word == "interrupted", "the survey ended before the interrupt"
        # Tens of milliseconds on a quiet machine; the bound leaves room for a busy one.
        assert float(at) - sent < 2.0, f"KeyboardInterrupt {float(at) - sent:.2f} s after SIGINT"
        assert child.stdout.readline().split() == ["usable", "4096", str(large_pair.surface_count)]
        assert child.wait(timeout=120) == 0
    finally:
        child.kill()


def test_the_gil_is_released_while_c_plus_plus_works(large_pair):
    archive = tarnvale.Archive(large_pair.portal)
    results = []
    # The calls' own work, not the conversion of a large result into Python objects, which needs the GIL.
    worker = threading.Thread(target=lambda: results.append(
        (tarnvale.count_refs(archive, large_pair.cell, large_pair.landblock, large_pair.showcase),
         archive.surface(large_pair.showcase).width, len(tarnvale.survey(archive, jobs=1)))))
    worker.start()
    started = last = time.monotonic()
    longest_gap = 0.0
    while worker.is_alive():
        now = time.monotonic()
        longest_gap, last = max(longest_gap, now - last), now
        time.sleep(0.001)
    assert results and results[0][1:] == (4096, large_pair.surface_count)
    # A held GIL would stop this loop for the whole survey, three quarters of the time; what
    # remains is the rows' conversion into dicts, which needs it, and a busy machine's scheduler.
    elapsed = time.monotonic() - started
    assert elapsed > 1.0
    assert longest_gap < 0.3 * elapsed, f"the loop stood still {longest_gap:.2f} s of {elapsed:.2f} s"
