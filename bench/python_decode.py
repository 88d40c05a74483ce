"""The Python side of bench/python's decoding figure: Archive.surface timed
in process as decode_call times decode_surface (one warm-up, then the median).

usage: python_decode.py PORTAL DID RUNS   prints the median seconds of a call"""

import statistics
import sys
import time

import tarnvale

portal, did, runs = sys.argv[1], int(sys.argv[2], 0), int(sys.argv[3])
archive = tarnvale.Archive(portal)
seconds = []
for i in range(runs + 1):
    started = time.perf_counter()
    surface = archive.surface(did)
    took = time.perf_counter() - started
    del surface
    if i > 0:
        seconds.append(took)
print(f"{sorted(seconds)[len(seconds) // 2]:.6f}")
