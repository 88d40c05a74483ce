"""survey, world_uses and count_refs give what the command-line tools write."""

import csv
import json
import re

import numpy
import pytest

import tarnvale
from conftest import SURFACE_DUMP, TARNVALE, run_tool

TABLE = """# reviewed
did,category,note
0x08000001,Stone,agrees or not
0x08000003,Glass,"stained, red"
0x01000001,Metal,not a surface
"""


@pytest.fixture(scope="module")
def table(tmp_path_factory):
    path = tmp_path_factory.mktemp("table") / "overrides.csv"
    path.write_text(TABLE)
    return path


def cli_rows(pair, out, *args):
    run_tool(TARNVALE, "survey", "--portal-dat", pair.portal, "--out", out, "--no-thumbnails", *args)
    return [json.loads(line) for line in (out / "surfaces.jsonl").read_text().splitlines()]


@pytest.mark.parametrize("with_cell,with_table,jobs", [(False, False, 1), (True, True, 2), (True, False, 0)])
def test_survey_equals_surfaces_jsonl(small_pair, table, tmp_path, with_cell, with_table, jobs):
    args = (["--cell-dat", small_pair.cell] if with_cell else []) + (["--overrides", table] if with_table else [])
    expected = cli_rows(small_pair, tmp_path, *args)
    rows = tarnvale.survey(small_pair.portal, small_pair.cell if with_cell else None, jobs=jobs,
                           overrides=table if with_table else None)
    assert len(rows) == small_pair.surface_count
    for row, line in zip(rows, expected):
        assert list(row) == list(line)  # the same keys in the same order
        assert row == line
    assert [r["error"] is not None for r in rows].count(True) == len(small_pair.damaged)


def test_survey_model_is_the_commands(small_pair, tmp_path):
    """model=False is --no-model, a Model is --model FILE, and Surface.model is the default's row."""
    rows = tarnvale.survey(small_pair.portal, model=False)
    assert rows == cli_rows(small_pair, tmp_path / "none", "--no-model")
    assert all(row["model"] is None and row["model_probabilities"] is None for row in rows)

    labelled = [row for row in tarnvale.survey(small_pair.portal) if row["error"] is None]
    with tarnvale.Archive(small_pair.portal) as archive:
        surfaces = [archive.surface(int(row["did"], 16)) for row in labelled]
        features = numpy.stack([s.material_features for s in surfaces])
        for surface, row in zip(surfaces, labelled):
            assert (surface.model, surface.model_confidence) == (row["model"], row["model_confidence"])
    # A model of the heuristic's own categories, as a team might train on its table.
    own = tarnvale.Model.train(features, [row["category"] for row in labelled])
    path = tmp_path / "own.model"
    own.save(path)
    assert tarnvale.survey(small_pair.portal, model=own) == cli_rows(small_pair, tmp_path / "own", "--model", path)
    assert {row["model"] for row in tarnvale.survey(small_pair.portal, model=own) if row["model"]} <= set(own.categories)
    with pytest.raises(TypeError, match="model must be a Model"):
        tarnvale.survey(small_pair.portal, model="built-in")


def test_survey_takes_open_archives_and_leaves_them_open(small_pair):
    with tarnvale.Archive(small_pair.portal) as portal, tarnvale.Archive(small_pair.cell) as cell:
        assert tarnvale.survey(portal, cell) == tarnvale.survey(small_pair.portal, small_pair.cell)
        assert portal.surface(small_pair.showcase).width > 0


def read_by_landblock(path):
    uses = {}
    with open(path, newline="") as file:
        for row in csv.DictReader(file):
            uses.setdefault(int(row["landblock"], 16), {})[int(row["surface"], 16)] = int(row["refs"])
    return uses


def test_world_uses_equals_by_landblock_csv(small_pair, tmp_path):
    run_tool(TARNVALE, "uses", "--portal-dat", small_pair.portal, "--cell-dat", small_pair.cell, "--out", tmp_path)
    expected = read_by_landblock(tmp_path / "by_landblock.csv")
    assert tarnvale.world_uses(small_pair.portal, small_pair.cell, jobs=1) == expected
    assert tarnvale.world_uses(tarnvale.Archive(small_pair.portal), small_pair.cell, jobs=2) == expected


def test_count_refs_equals_sample_uses(small_pair):
    uses = tarnvale.world_uses(small_pair.portal, small_pair.cell)
    dumped = run_tool(SURFACE_DUMP, "--did", hex(small_pair.showcase), "--portal-dat", small_pair.portal,
                      "--cell-dat", small_pair.cell, "--landblock", hex(small_pair.landblock), "--sample-uses",
                      "--no-preview")
    printed = int(re.search(r"^Polygons in LB 0x[0-9A-F]{4} referencing 0x[0-9A-F]{8}: (\d+)$", dumped.stdout, re.M)[1])
    count = tarnvale.count_refs(small_pair.portal, small_pair.cell, small_pair.landblock, small_pair.showcase)
    assert count == printed == uses[small_pair.landblock][small_pair.showcase] > 0
    # Every landblock's pairs, and a surface a landblock does not use.
    for landblock, refs in list(uses.items())[:5]:
        for surface, n in refs.items():
            assert tarnvale.count_refs(small_pair.portal, small_pair.cell, landblock, surface) == n
        assert tarnvale.count_refs(small_pair.portal, small_pair.cell, landblock, 0x08FFFFFF) == 0


@pytest.mark.parametrize(
    "call,error,text",
    [
        (lambda p: tarnvale.survey(p.cell), tarnvale.DatError, "looks like a cell archive"),
        (lambda p: tarnvale.survey(p.portal, p.portal), tarnvale.DatError, "looks like a portal archive"),
        (lambda p: tarnvale.world_uses(p.cell, p.cell), tarnvale.DatError, "looks like a cell archive"),
        (lambda p: tarnvale.world_uses(p.portal, p.dir / "absent.dat"), FileNotFoundError, "No such file"),
        (lambda p: tarnvale.survey(p.portal, jobs=-1), ValueError, "jobs must be"),
        (lambda p: tarnvale.survey(p.portal, jobs=1025), ValueError, "jobs must be"),
        (lambda p: tarnvale.survey(p.portal, overrides=p.dir / "absent.csv"), FileNotFoundError, "No such file"),
        (lambda p: tarnvale.survey(p.portal, overrides=p.dir), IsADirectoryError, "Is a directory"),
        (lambda p: tarnvale.count_refs(p.portal, p.cell, 0x10000, p.showcase), ValueError, "not a landblock"),
        (lambda p: tarnvale.count_refs(p.portal, p.cell, p.landblock, 0x01000001), ValueError, "not a Surface"),
        (lambda p: tarnvale.survey(42), TypeError, ""),
    ],
    ids=["cell-as-portal", "portal-as-cell", "uses-cell-as-portal", "missing-cell", "negative-jobs", "too-many-jobs",
         "missing-table", "table-is-dir", "landblock-range", "surface-kind", "not-a-path"],
)
def test_wrong_arguments_raise(small_pair, call, error, text):
    with pytest.raises(error, match=re.escape(text)):
        call(small_pair)


def test_wrong_kind_text_is_the_tools(small_pair, tmp_path):
    with pytest.raises(tarnvale.DatError) as raised:
        tarnvale.survey(small_pair.cell)
    shown = run_tool(TARNVALE, "survey", "--portal-dat", small_pair.cell, "--out", tmp_path, check=False)
    assert shown.returncode == 1 and shown.stderr.endswith(str(raised.value) + "\n")
