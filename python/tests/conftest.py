"""Fixtures of the module's tests: archive pairs made by tarnvale-gen, and the
command-line tools whose output the module must match."""

import os
import subprocess
from dataclasses import dataclass, field
from pathlib import Path

import pytest

TARNVALE = os.environ.get("TARNVALE_EXE", "tarnvale")
TARNVALE_GEN = os.environ.get("TARNVALE_GEN_EXE", "tarnvale-gen")
SURFACE_DUMP = os.environ.get("SURFACE_DUMP_EXE", "surface-dump")


def pytest_configure(config):
    config.addinivalue_line("markers", "large: needs the large archive pair (generated once, about 500 MB)")


@dataclass
class Pair:
    """A generated portal and cell archive and what their manifest names."""

    dir: Path
    portal: Path
    cell: Path
    surfaces: dict[int, tuple[str, str, str]] = field(default_factory=dict)  # did -> (material, format, size)
    damaged: dict[str, int] = field(default_factory=dict)  # reason -> did
    showcase: int = 0
    landblock: int = 0
    surface_count: int = 0


def generate(out: Path, *extra: str) -> Pair:
    if not (out / "manifest.txt").exists():
        subprocess.run([TARNVALE_GEN, "--out", str(out), *extra], check=True, capture_output=True)
    pair = Pair(out, out / "client_portal.dat", out / "client_cell_1.dat")
    for line in (out / "manifest.txt").read_text().splitlines():
        kind, *rest = line.split(" ")
        if kind == "surface":
            pair.surfaces[int(rest[0], 16)] = (rest[1], rest[2], rest[3])
        elif kind == "damaged":
            pair.damaged[rest[1]] = int(rest[0], 16)
        elif kind == "showcase":
            pair.showcase = int(rest[0], 16)
        elif kind == "landblock":
            pair.landblock = int(rest[0], 16)
        elif kind == "count" and rest[0] == "surfaces":
            pair.surface_count = int(rest[1])
    return pair


@pytest.fixture(scope="session")
def small_pair(tmp_path_factory) -> Pair:
    return generate(tmp_path_factory.mktemp("small"))


@pytest.fixture(scope="session")
def large_pair() -> Pair:
    """The large pair, generated once into the build tree and kept for later runs."""
    return generate(Path(os.environ.get("TARNVALE_TEST_DATA", "data")) / "large", "--scale", "large")


def run_tool(*args, check=True) -> subprocess.CompletedProcess:
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, check=check)
