"""tarnvale.Model and Surface.model: predictions for surfaces and feature
rows agree, a model trained from Python names what it was taught, a model
file survives the round trip, and bad files and arguments raise the tools'
errors."""

import math
import re
import struct
import threading
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import numpy as np
import pytest

import tarnvale
from conftest import TARNVALE, run_tool

SHIPPED_MODEL = Path(__file__).resolve().parents[2] / "data" / "material-model.tvm"
FEATURES = 102


def decoded_surfaces(pair):
    archive = tarnvale.Archive(pair.portal)
    broken = set(pair.damaged.values())
    return [archive.surface(did) for did in sorted(pair.surfaces) if did not in broken]


@pytest.fixture(scope="module")
def surfaces(small_pair):
    found = decoded_surfaces(small_pair)
    assert len(found) > 10
    return found


def synthetic_set(per_category, seed):
    """Three kinds of rows that differ in their own block of features, over
    noise in all of them; each row's source is one of three tables."""
    rng = np.random.default_rng(seed)
    names = ["Metal", "Stone", "Wood"]
    rows, categories, sources = [], [], []
    for k, name in enumerate(names):
        block = rng.random((per_category, FEATURES), dtype=np.float32)
        block[:, 10 * k : 10 * k + 10] += 1.5
        rows.append(block)
        categories += [name] * per_category
        sources += [f"table-{i % 3}.csv" for i in range(per_category)]
    return np.concatenate(rows), categories, sources


@pytest.fixture(scope="module")
def trained():
    features, categories, sources = synthetic_set(40, seed=7)
    return tarnvale.Model.train(features, categories, sources), categories, sources


def two_decimals(p):
    return math.floor(float(np.float32(p)) * 100 + 0.5) / 100


def test_predict_a_surface_as_its_features_one_by_one_and_all_at_once(surfaces):
    model = tarnvale.Model.default()
    features = np.stack([s.material_features for s in surfaces])
    matrix = model.predict(features)
    assert matrix.dtype == np.float32 and matrix.shape == (len(surfaces), len(model.categories))
    assert np.allclose(matrix.sum(axis=1), 1, atol=1e-5)
    for surface, row in zip(surfaces, matrix):
        by_surface = model.predict(surface)
        assert list(by_surface) == model.categories
        assert by_surface == model.predict(surface.material_features)
        # A list of Python floats is converted as the array is.
        assert by_surface == model.predict(surface.material_features.tolist())
        assert np.array_equal(np.float32(list(by_surface.values())), row), hex(surface.did)
    # The surfaces are not all alike to the model.
    assert len({int(np.argmax(row)) for row in matrix}) > 1
    assert model.predict(np.zeros((0, FEATURES))).shape == (0, len(model.categories))


def test_surface_model_is_the_default_models_most_probable_category(surfaces):
    model = tarnvale.Model.default()
    for surface in surfaces:
        probabilities = model.predict(surface)
        best = max(probabilities, key=lambda c: (probabilities[c], -model.categories.index(c)))
        assert surface.model == best, hex(surface.did)
        assert surface.model_confidence == two_decimals(probabilities[best])
        assert surface.model_confidence == round(surface.model_confidence, 2)


def test_surface_model_from_several_threads_equals_it_from_one(small_pair, surfaces):
    expected = [(s.model, s.model_confidence, s.material_features.tobytes()) for s in surfaces]
    model = tarnvale.Model.default()
    matrix = model.predict(np.stack([s.material_features for s in surfaces]))
    start = threading.Barrier(4)

    def judge(_):
        # Fresh surfaces, so that each thread measures and predicts itself.
        start.wait()
        fresh = decoded_surfaces(small_pair)
        return [(s.model, s.model_confidence, model.predict(s)) for s in fresh]

    with ThreadPoolExecutor(4) as pool:
        for judged in pool.map(judge, range(4)):
            assert [(m, c) for m, c, _ in judged] == [(m, c) for m, c, _ in expected]
            assert all(np.array_equal(np.float32(list(p.values())), row) for (_, _, p), row in zip(judged, matrix))


def test_default_is_the_shipped_model_as_model_info_reads_it():
    model = tarnvale.Model.default()
    assert model.to_bytes() == SHIPPED_MODEL.read_bytes()
    loaded = tarnvale.Model.load(SHIPPED_MODEL)
    assert (loaded.categories, loaded.sources, loaded.held_out_accuracy) == (
        model.categories, model.sources, model.held_out_accuracy)
    info = run_tool(TARNVALE, "model", "info", SHIPPED_MODEL).stdout
    listed = re.search(r"^Categories:\s+(.*) \((\d+)\)$", info, re.M)
    assert listed.group(1).split(", ") == model.categories and int(listed.group(2)) == len(model.categories)
    assert f"Leave-one-source-out accuracy: {model.held_out_accuracy:.2f}\n" in info
    assert len(model.sources) > 1
    for source in model.sources:
        assert list(source["counts"]) == model.categories
        assert f"  {source['name']}: {sum(source['counts'].values())} surfaces (" in info
        assert f"held-out accuracy {source['held_out_accuracy']:.2f}" in info


def test_a_trained_model_names_rows_it_never_saw(trained):
    model, categories, sources = trained
    assert model.categories == ["Metal", "Stone", "Wood"]
    assert [s["name"] for s in model.sources] == ["table-0.csv", "table-1.csv", "table-2.csv"]
    for source in model.sources:
        taught = [c for c, s in zip(categories, sources) if s == source["name"]]
        assert source["counts"] == {c: taught.count(c) for c in model.categories}
        assert 0.9 <= source["held_out_accuracy"] <= 1
    assert 0.9 <= model.held_out_accuracy <= 1

    unseen, truth, _ = synthetic_set(15, seed=8)
    named = [model.categories[i] for i in np.argmax(model.predict(unseen), axis=1)]
    assert named == truth
    first = model.predict(unseen[0])
    assert max(first, key=first.get) == truth[0] and first[truth[0]] > 0.5


def test_training_is_deterministic_and_names_its_sources(trained):
    model, categories, sources = trained
    features, _, _ = synthetic_set(40, seed=7)
    assert tarnvale.Model.train(features, categories, sources).to_bytes() == model.to_bytes()
    # As a tuple and an array of str, the rows are the same rows.
    again = tarnvale.Model.train(features.astype(np.float64), tuple(categories), np.array(sources))
    assert again.to_bytes() == model.to_bytes()

    unnamed = tarnvale.Model.train(features, categories)
    assert [s["name"] for s in unnamed.sources] == [""]
    assert unnamed.held_out_accuracy is None and unnamed.sources[0]["held_out_accuracy"] is None
    one = tarnvale.Model.train(features, categories, sources="team.csv")
    assert [(s["name"], sum(s["counts"].values())) for s in one.sources] == [("team.csv", 120)]


def test_save_load_and_bytes_give_the_same_model(trained, tmp_path):
    model, _, _ = trained
    rows, _, _ = synthetic_set(5, seed=9)
    path = tmp_path / "team.tvm"
    model.save(path)
    assert path.read_bytes() == model.to_bytes()
    assert not list(tmp_path.glob("*.partial"))
    for copy in (tarnvale.Model.load(path), tarnvale.Model.load(str(path)),
                 tarnvale.Model.from_bytes(model.to_bytes())):
        assert np.array_equal(copy.predict(rows), model.predict(rows))
        assert (copy.categories, copy.sources, copy.held_out_accuracy) == (
            model.categories, model.sources, model.held_out_accuracy)
        assert copy.to_bytes() == model.to_bytes()
    with pytest.raises(OSError, match="cannot write the material model"):
        model.save(tmp_path / "no-such-directory" / "team.tvm")


def damaged(data: bytes, how: str) -> bytes:
    if how == "foreign":
        return b"did,category,note\n0x08000001,Stone,\n"
    if how == "empty":
        return b""
    if how == "truncated":
        return data[: len(data) // 2]
    if how == "flipped byte":
        middle = len(data) // 2
        return data[:middle] + bytes([data[middle] ^ 0x10]) + data[middle + 1 :]
    if how == "other version":
        return data[:8] + struct.pack("<I", 99) + data[12:]
    raise AssertionError(how)


@pytest.mark.parametrize(
    "how,reason",
    [
        ("foreign", "it is not a material model file"),
        ("empty", "it is not a material model file"),
        ("truncated", "it is damaged or truncated (its checksum does not match)"),
        ("flipped byte", "it is damaged or truncated (its checksum does not match)"),
        ("other version", "it is of version 99; this build reads version 1"),
    ],
)
def test_a_bad_model_file_raises_what_model_info_prints(trained, tmp_path, how, reason):
    model, _, _ = trained
    bad = damaged(model.to_bytes(), how)
    path = tmp_path / "bad.tvm"
    path.write_bytes(bad)
    with pytest.raises(tarnvale.ModelError) as raised:
        tarnvale.Model.load(path)
    assert isinstance(raised.value, ValueError)
    assert str(raised.value) == f"{path} is not a usable material model: {reason}"
    assert raised.value.messages == [str(raised.value)]
    info = run_tool(TARNVALE, "model", "info", path, check=False)
    assert info.returncode != 0 and info.stderr.endswith(str(raised.value) + "\n")
    with pytest.raises(tarnvale.ModelError, match=f"^the data is not a usable material model: {re.escape(reason)}$"):
        tarnvale.Model.from_bytes(bad)


def test_a_path_the_system_refuses_is_os_error(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        tarnvale.Model.load(tmp_path / "missing.tvm")
    assert missing.value.filename == str(tmp_path / "missing.tvm")
    with pytest.raises(IsADirectoryError):
        tarnvale.Model.load(tmp_path)


@pytest.mark.parametrize(
    "x,shape",
    [
        (np.zeros(FEATURES - 1), "(101,)"),
        (np.zeros((2, FEATURES + 1)), "(2, 103)"),
        (np.zeros((2, 3, FEATURES)), "(2, 3, 102)"),
        (np.zeros((FEATURES, 2)), "(102, 2)"),
        (1.5, "()"),
        ([], "(0,)"),
    ],
)
def test_predict_refuses_another_shape(x, shape):
    message = f"x must be a Surface, a vector of 102 material features or an array of shape (n, 102), not an array of shape {shape}"
    with pytest.raises(ValueError, match=f"^{re.escape(message)}$"):
        tarnvale.Model.default().predict(x)


def test_predict_refuses_what_is_not_numbers():
    with pytest.raises(TypeError, match="convertible to float32"):
        tarnvale.Model.default().predict(["stone"] * FEATURES)
    with pytest.raises(TypeError, match="convertible to float32"):
        tarnvale.Model.default().predict(object())


@pytest.mark.parametrize(
    "change,error,message",
    [
        (lambda f, c, s: (f[0], c, s), ValueError, r"^features must be an array of shape \(n, 102\), not of shape \(102,\)$"),
        (lambda f, c, s: (f, c[:-1], s), ValueError, r"^categories has 119 items for 120 rows of features$"),
        (lambda f, c, s: (f, c, s[1:]), ValueError, r"^sources has 119 items for 120 rows of features$"),
        (lambda f, c, s: (f, "Stone" * 120, s), TypeError, r"^categories must be a sequence of str"),
        (lambda f, c, s: (f, [*c[:-1], 3], s), TypeError, r"^categories must hold only str$"),
        (lambda f, c, s: (f[:0], [], []), ValueError, r"^cannot train a model: no labelled surfaces to learn from$"),
        (lambda f, c, s: (f, ["Stone"] * 120, s), ValueError,
         r"^cannot train a model: the surfaces name only one category; a model needs two$"),
        (lambda f, c, s: (f, [*c[:-1], "stone"], s), ValueError,
         r'^cannot train a model: the category "stone" is spelled "Stone"$'),
        (lambda f, c, s: (f, [*c[:-1], "Rock,Moss"], s), ValueError,
         r"^cannot train a model: the category \"Rock,Moss\" holds ','"),
    ],
)
def test_train_refuses_rows_it_cannot_learn_from(change, error, message):
    features, categories, sources = synthetic_set(40, seed=7)
    with pytest.raises(error, match=message):
        tarnvale.Model.train(*change(features, categories, sources))
