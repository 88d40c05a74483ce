"""The override table: it round-trips, and a table with errors raises with
every problem as `tarnvale overrides check` prints it."""

import pytest

import tarnvale
from conftest import TARNVALE, run_tool

ROWS = [
    {"did": 0x08000001, "category": "Stone", "note": "grey cliff"},
    {"did": 0x08000003, "category": "Glass", "note": 'stained, "red"\nsecond line'},
    {"did": 0x08000005, "category": "Cloth", "note": "#not a comment"},
    {"did": 0x0800000A, "category": "my-class_2", "note": "ünïcödé"},
    {"did": 0x08000011, "category": "Generic", "note": ""},
]


def test_rows_round_trip(tmp_path):
    path = tmp_path / "overrides.csv"
    tarnvale.write_override_table(path, ROWS)
    assert tarnvale.read_override_table(path) == ROWS
    assert path.read_text().startswith("did,category,note\n")
    # A note is optional in what is written.
    tarnvale.write_override_table(path, [{"did": 0x08000002, "category": "Wood"}])
    assert tarnvale.read_override_table(path) == [{"did": 0x08000002, "category": "Wood", "note": ""}]


def test_reads_a_hand_written_table(tmp_path):
    path = tmp_path / "overrides.csv"
    path.write_bytes(b"\xef\xbb\xbf# kept in git\r\n\r\ncategory,did\r\nStone,0x08000001\r\nDirt,8000002\r\n")
    assert tarnvale.read_override_table(path) == [
        {"did": 0x08000001, "category": "Stone", "note": ""},
        {"did": 0x08000002, "category": "Dirt", "note": ""},
    ]


BAD_TABLE = """did,category,note
0x08000001,stone,spelled in lower case
0x08zz,Stone,not a number
0x08000003,Wood,
0x08000003,Metal,twice
0x08000004,,no category
"""


def test_a_table_with_errors_lists_them_as_overrides_check(small_pair, tmp_path):
    path = tmp_path / "bad.csv"
    path.write_text(BAD_TABLE)
    with pytest.raises(tarnvale.OverrideTableError) as raised:
        tarnvale.read_override_table(path)
    checked = run_tool(TARNVALE, "overrides", "check", path, "--portal-dat", small_pair.portal, check=False)
    errors = [line for line in checked.stdout.splitlines() if ": error: " in line]
    assert raised.value.problems == errors and len(errors) == 4
    assert str(raised.value) == "\n".join(errors)
    assert isinstance(raised.value, ValueError)
    # survey refuses the same table before any work.
    with pytest.raises(tarnvale.OverrideTableError) as surveyed:
        tarnvale.survey(small_pair.portal, overrides=path)
    assert surveyed.value.problems == errors


@pytest.mark.parametrize(
    "rows,error",
    [
        ([{"did": 1, "category": "stone"}], tarnvale.OverrideTableError),
        ([{"did": 1, "category": "Stone"}, {"did": 1, "category": "Wood"}], tarnvale.OverrideTableError),
        ([{"did": 1, "category": "Stone, Wood"}], tarnvale.OverrideTableError),
        ([{"did": 1, "category": "x" * 65}], tarnvale.OverrideTableError),
        ([{"did": 1 << 32, "category": "Stone"}], ValueError),
        ([{"did": "0x08000001", "category": "Stone"}], TypeError),
        ([{"did": 1, "category": 3}], TypeError),
        ([("did", 1)], TypeError),
        ([{"category": "Stone"}], KeyError),
    ],
    ids=["lower-case", "duplicate", "comma", "too-long", "did-range", "did-text", "category-int", "tuple", "no-did"],
)
def test_rejected_rows_write_nothing(tmp_path, rows, error):
    path = tmp_path / "overrides.csv"
    tarnvale.write_override_table(path, ROWS)
    before = path.read_bytes()
    with pytest.raises(error):
        tarnvale.write_override_table(path, rows)
    assert path.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["overrides.csv"]  # no temporary left


def test_reading_paths_the_system_refuses(tmp_path):
    with pytest.raises(FileNotFoundError):
        tarnvale.read_override_table(tmp_path / "absent.csv")
    with pytest.raises(IsADirectoryError):
        tarnvale.read_override_table(tmp_path)
    with pytest.raises(OSError):
        tarnvale.write_override_table(tmp_path / "absent" / "overrides.csv", ROWS)
