"""bench/python's survey run: tarnvale.survey on the portal archive, the
rows made and dropped, as a whole process beside the command line's.

usage: python_survey.py PORTAL JOBS"""

import sys

import tarnvale

rows = tarnvale.survey(sys.argv[1], jobs=int(sys.argv[2]))
print(len(rows))
