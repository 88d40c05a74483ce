"""docs/updates.md's examples run as they are written: its shell blocks in a
scratch directory with the built programs on the PATH, then its Python block."""

import os
import re
import subprocess
from pathlib import Path

from conftest import TARNVALE, TARNVALE_GEN

DOC = Path(__file__).resolve().parents[2] / "docs" / "updates.md"


def blocks(language):
    return re.findall(rf"```{language}\n(.*?)```", DOC.read_text(), re.S)


def test_the_update_workflow_runs_as_written(tmp_path, monkeypatch):
    programs = {str(Path(p).resolve().parent) for p in (TARNVALE, TARNVALE_GEN) if os.sep in str(p)}
    env = dict(os.environ, PATH=os.pathsep.join([*programs, os.environ["PATH"]]))
    shell = blocks("sh")
    assert len(shell) >= 3
    for block in shell:
        run = subprocess.run(["bash", "-e", "-c", block], cwd=tmp_path, env=env, capture_output=True, text=True)
        assert run.returncode == 0, block + run.stdout + run.stderr
    carried = (tmp_path / "survey-v2" / "overrides.carried.csv").read_text()
    assert "moved from 0x" in carried

    monkeypatch.chdir(tmp_path)
    for block in blocks("python"):
        namespace = {}
        exec(block, namespace)
        assert namespace["changed"] and namespace["moved"]
