"""survey(..., baseline=DIR) gives what `tarnvale survey --baseline DIR` writes."""

import csv
import json

import pytest

import tarnvale
from conftest import TARNVALE, TARNVALE_GEN, run_tool


@pytest.fixture(scope="module")
def update(small_pair, tmp_path_factory):
    """The small pair's survey as the baseline, and a revision of the pair."""
    root = tmp_path_factory.mktemp("update")
    run_tool(TARNVALE, "survey", "--portal-dat", small_pair.portal, "--out", root / "first", "--no-thumbnails")
    run_tool(TARNVALE_GEN, "--revise", small_pair.dir, "--out", root / "revised", "--seed", "5")
    return root


@pytest.mark.parametrize("jobs", [1, 2])
def test_rows_and_removed_equal_the_files(update, tmp_path, jobs):
    revised = update / "revised" / "client_portal.dat"
    run_tool(TARNVALE, "survey", "--portal-dat", revised, "--out", tmp_path, "--no-thumbnails",
             "--baseline", update / "first")
    expected = [json.loads(line) for line in (tmp_path / "surfaces.jsonl").read_text().splitlines()]
    with open(tmp_path / "removed.csv", newline="") as file:
        expected_removed = [{k: v or None for k, v in line.items()} for line in csv.DictReader(file)]

    rows, removed = tarnvale.survey(revised, jobs=jobs, baseline=update / "first")
    assert rows == expected
    assert [list(row) for row in rows] == [list(line) for line in expected]  # keys in the same order
    assert removed == expected_removed
    assert {row["change"] for row in rows} >= {"new", "picture", "flags", "same", "failed"}
    assert any(r["moved_to"] for r in removed)


def test_without_a_baseline_the_rows_come_alone(small_pair):
    rows = tarnvale.survey(small_pair.portal)
    assert isinstance(rows, list)
    assert "change" not in rows[0]
    assert len(rows[0]["picture"]) == 32


def test_a_bad_baseline_raises_baseline_error(small_pair, tmp_path):
    with pytest.raises(tarnvale.BaselineError) as raised:
        tarnvale.survey(small_pair.portal, baseline=tmp_path)
    message = f"the baseline {tmp_path} holds no surfaces.jsonl: give the output directory of an earlier survey"
    assert str(raised.value) == f"Error: {message}"  # as the tools print it
    assert raised.value.messages == [message]
    assert isinstance(raised.value, ValueError)
    (tmp_path / "surfaces.jsonl").write_text('{"did": "0x08000001"}\n')
    with pytest.raises(tarnvale.BaselineError, match='has no "picture" keys'):
        tarnvale.survey(small_pair.portal, baseline=tmp_path)
