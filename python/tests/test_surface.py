"""Archive.surface: the pixels and facts equal the workbench's, and a surface
that cannot be decoded raises the tools' error."""

import json

import numpy as np
import pytest
from PIL import Image

import tarnvale
from conftest import TARNVALE, run_tool


def show(pair, did, *args):
    return run_tool(TARNVALE, "show", "--did", hex(did), "--portal-dat", pair.portal, *args, check=False)


def test_pixels_and_facts_equal_show(small_pair, tmp_path):
    archive = tarnvale.Archive(small_pair.portal)
    formats = set()
    for did, (_, fmt, _) in small_pair.surfaces.items():
        png = tmp_path / f"{did:08X}.png"
        shown = show(small_pair, did, "--png", png)
        assert shown.returncode == 0, shown.stderr
        row = json.loads(shown.stdout)
        surface = archive.surface(did)
        rgba = surface.rgba
        assert rgba.dtype == np.uint8 and rgba.shape == (surface.height, surface.width, 4)
        expected = np.asarray(Image.open(png).convert("RGBA"))
        assert np.array_equal(rgba, expected), f"0x{did:08X} ({fmt})"
        facts = (surface.did, surface.width, surface.height, surface.solid)
        assert facts == (did, row["width"], row["height"], row["solid"])
        assert surface.format == row["format"]
        assert surface.category == row["category"]
        assert surface.suggestion == row["suggestion"]
        assert surface.stats == {name: row[name] for name in surface.stats} and len(surface.stats) == 10
        formats.add(fmt)
    # Palettized, DXT, uncompressed and solid surfaces are all among them.
    assert {"solid", "DXT1", "DXT5", "P8"} <= formats


def test_rgba_is_a_read_only_view_of_one_buffer(small_pair):
    surface = tarnvale.Archive(small_pair.portal).surface(small_pair.showcase)
    first, second = surface.rgba, surface.rgba
    assert np.shares_memory(first, second)
    assert not first.flags.writeable and not first.flags.owndata
    del surface  # the arrays keep the pixels alive
    assert first.sum() > 0 and np.array_equal(first, second)


def test_damaged_surfaces_raise_the_tools_error(small_pair):
    archive = tarnvale.Archive(small_pair.portal)
    kinds = {}
    for reason, did in small_pair.damaged.items():
        with pytest.raises((tarnvale.DatError, tarnvale.ReadError, tarnvale.TextureDecodeError)) as raised:
            archive.surface(did)
        shown = show(small_pair, did)
        assert shown.returncode == 1
        # show names the archive first, then prints the error.
        assert shown.stderr.endswith(str(raised.value) + "\n"), reason
        assert raised.value.messages[0] in str(raised.value)
        kinds[reason] = type(raised.value)
    # A record the archive does not hold is the archive's failure, wherever
    # the decoding met it; a record that was read and does not parse is not.
    assert kinds["missing-texture"] is tarnvale.DatError
    assert kinds["missing-palette"] is tarnvale.DatError
    assert kinds["truncated-surface"] is tarnvale.ReadError
    assert kinds["short-source"] is tarnvale.TextureDecodeError
    assert kinds["unsupported-format"] is tarnvale.TextureDecodeError


@pytest.mark.parametrize(
    "did,kind", [(0x01000001, "a GfxObj"), (0x02000001, "a SetupModel"), (0x7F000001, "a record of kind 0x7F")]
)
def test_a_did_of_another_kind_is_value_error(small_pair, did, kind):
    with pytest.raises(ValueError, match=f"^0x{did:08X} names {kind}, not a Surface"):
        tarnvale.Archive(small_pair.portal).surface(did)


def test_descriptor_is_what_the_survey_finds_look_alikes_with(small_pair):
    archive = tarnvale.Archive(small_pair.portal)
    rows = {int(row["did"], 16): row for row in tarnvale.survey(archive) if row["similar"]}
    did, row = next(iter(rows.items()))
    descriptor = archive.surface(did).descriptor
    assert descriptor.dtype == np.float32 and descriptor.ndim == 1
    assert np.array_equal(descriptor, archive.surface(did).descriptor)
    # The survey's distances are the descriptors' Euclidean distances, to four decimals.
    for look_alike in row["similar"]:
        other = archive.surface(int(look_alike["did"], 16)).descriptor
        distance = float(np.sqrt(np.sum((descriptor - other) ** 2, dtype=np.float32)))
        assert abs(distance - look_alike["distance"]) <= 0.00005 + 1e-6


def test_material_features_are_the_descriptor_the_statistics_and_the_category(small_pair):
    archive = tarnvale.Archive(small_pair.portal)
    categories = ["Stone", "Wood", "Metal", "Sand", "Lava", "Water", "Foliage", "Cloth", "Dirt", "Snow", "Brick",
                  "Tile", "Generic"]
    decoded = [row for row in tarnvale.survey(archive) if not row["error"]]
    assert len(decoded) > 10
    for row in decoded:
        surface = archive.surface(int(row["did"], 16))
        features = surface.material_features
        assert features.dtype == np.float32 and features.shape == (78 + 11 + 13,)
        assert np.array_equal(features[:78], surface.descriptor)
        stats = surface.stats
        assert np.allclose(features[78:81], [stats["mean_r"], stats["mean_g"], stats["mean_b"]], atol=1e-6)
        hue = np.radians(stats["dominant_hue"])
        assert np.allclose(features[87:89], [np.cos(hue) * stats["saturation"], np.sin(hue) * stats["saturation"]],
                           atol=1e-4)
        one_hot = features[89:]
        assert one_hot.sum() == 1 and categories[int(np.argmax(one_hot))] == surface.category
