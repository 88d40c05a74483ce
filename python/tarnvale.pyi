"""Readers for a game client's DAT archives: records, surfaces as numpy arrays,
the survey, the world's use counts, the category override table and the
material model."""

import os
import pathlib
from types import TracebackType
from typing import Any, Iterable, Mapping, Sequence, TypedDict, overload

import numpy
import numpy.typing

_Path = str | os.PathLike[str]

class Error(Exception):
    """Base class of the errors this module raises itself."""

class DatError(Error):
    """An archive that cannot be used (not an archive, damaged, of the wrong kind),
    or cannot give a record: missing, a broken block chain, a failed read."""
    messages: list[str]

class ReadError(Error):
    """A record that was read and cannot be unpacked; str() is the text the tools print."""
    messages: list[str]

class TextureDecodeError(Error):
    """A texture whose pixels cannot be converted to RGBA."""
    messages: list[str]

class OverrideTableError(Error, ValueError):
    """An override table with errors, every problem as "FILE:LINE: error: MESSAGE"."""
    problems: list[str]

class BaselineError(Error, ValueError):
    """A baseline that cannot be used; str() is the text the tools print."""
    messages: list[str]

class ModelError(Error, ValueError):
    """A material model file that cannot be used (damaged, truncated, of another version,
    not a model); str() is the text the tools print, naming the file."""
    messages: list[str]

class Surface:
    """A decoded Surface: its pixels, its facts and what the report says of it."""
    @property
    def did(self) -> int: ...
    @property
    def rgba(self) -> numpy.typing.NDArray[numpy.uint8]:
        """Read-only (height, width, 4) RGBA view of the decoded buffer."""
    @property
    def width(self) -> int: ...
    @property
    def height(self) -> int: ...
    @property
    def format(self) -> str | None:
        """The texture's pixel format ("Dxt5", "R8G8B8", "P8", ...); None for a solid colour."""
    @property
    def solid(self) -> bool: ...
    @property
    def surface_type(self) -> int: ...
    @property
    def texture(self) -> int | None: ...
    @property
    def stats(self) -> dict[str, float]:
        """mean_r, mean_g, mean_b, std_r, std_g, std_b, luminance, luminance_variance, dominant_hue, saturation."""
    @property
    def category(self) -> str: ...
    @property
    def suggestion(self) -> str: ...
    @property
    def descriptor(self) -> numpy.typing.NDArray[numpy.float32]:
        """The appearance descriptor: look-alikes lie close in Euclidean distance."""
    @property
    def material_features(self) -> numpy.typing.NDArray[numpy.float32]:
        """What a material model reads: descriptor, colour statistics, heuristic category one-hot."""
    @property
    def model(self) -> str:
        """The built-in model's most probable category (the survey's `model`)."""
    @property
    def model_confidence(self) -> float:
        """Its probability, two decimals with halves rounded up (the survey's `model_confidence`)."""

class Archive:
    """An archive opened for reading; a context manager."""
    def __init__(self, path: _Path) -> None: ...
    @property
    def path(self) -> pathlib.Path:
        """The path the archive was opened from, as a pathlib.Path."""
    @property
    def closed(self) -> bool: ...
    def close(self) -> None: ...
    def __enter__(self) -> Archive: ...
    def __exit__(self, exc_type: type[BaseException] | None, exc: BaseException | None,
                 tb: TracebackType | None) -> None: ...
    def __len__(self) -> int: ...
    def __contains__(self, did: object) -> bool: ...
    def ids(self) -> list[int]:
        """Every identifier in the directory, ascending."""
    def read(self, did: int) -> bytes:
        """The record's bytes, decompressed. KeyError if absent, DatError if the archive
        cannot give it (a block chain running past the end of the file, a failed read)."""
    def surface(self, did: int) -> Surface:
        """Decodes a Surface. ValueError for another kind of record, KeyError if absent;
        DatError where the archive cannot give a record it needs (its SurfaceTexture,
        Texture or palette is missing, a block chain is broken, a read fails),
        ReadError for a record that was read and does not parse, TextureDecodeError
        for pixels that cannot be converted."""

class OverrideRow(TypedDict):
    did: int
    category: str
    note: str

class RemovedRow(TypedDict):
    """A line of removed.csv: a surface of the baseline that is gone."""
    did: str
    picture: str | None      # None when it failed to decode in the baseline
    moved_to: str | None     # the new surface with its picture (the lowest of several)
    note: str | None         # "one of N new surfaces with this picture" when ambiguous

class ModelSource(TypedDict):
    """A model's training source: counts by category, and the accuracy on it of a
    model trained without it (None when the model had one source)."""
    name: str
    counts: dict[str, int]
    held_out_accuracy: float | None

class Model:
    """A material model: a probability for each category from a surface's material features."""
    @staticmethod
    def load(path: _Path) -> Model:
        """Reads a model file. ModelError for a damaged, truncated, foreign or other-version
        file; FileNotFoundError, IsADirectoryError, ... where the path is refused."""
    @staticmethod
    def default() -> Model:
        """The built-in model, which the survey and Surface.model use."""
    @staticmethod
    def from_bytes(data: bytes) -> Model:
        """A model from a model file's bytes; ModelError as for load."""
    @staticmethod
    def train(features: numpy.typing.ArrayLike, categories: Sequence[str],
              sources: Sequence[str] | str | None = None) -> Model:
        """Trains on an (n, 102) array of material features, each row's category and,
        optionally, its source (one str for all rows; None: one unnamed source). ValueError
        with the library's reason for rows it cannot learn from."""
    @property
    def categories(self) -> list[str]:
        """The categories in byte order: predict's columns."""
    @property
    def sources(self) -> list[ModelSource]: ...
    @property
    def held_out_accuracy(self) -> float | None:
        """Pooled accuracy of models trained without each source; None for one source."""
    @overload
    def predict(self, x: Surface) -> dict[str, float]:
        """The probability of each category for the surface."""
    @overload
    def predict(self, x: numpy.typing.ArrayLike) -> dict[str, float] | numpy.typing.NDArray[numpy.float32]:
        """For a vector of 102 material features a dict category -> probability; for an
        (n, 102) array an (n, len(categories)) float32 array. ValueError for another shape."""
    def save(self, path: _Path) -> None:
        """Writes the model file atomically; OSError where it cannot."""
    def to_bytes(self) -> bytes:
        """The model file's bytes."""

@overload
def survey(portal: Archive | _Path, cell: Archive | _Path | None = None, *, jobs: int = 0,
           overrides: _Path | None = None, baseline: None = None,
           model: Model | bool | None = True) -> list[dict[str, Any]]:
    """The rows of `tarnvale survey`'s surfaces.jsonl, one dict per surface; writes no file.
    model and model_confidence are the material model's opinion (the built-in one, or the
    Model given), None with model=False."""
@overload
def survey(portal: Archive | _Path, cell: Archive | _Path | None = None, *, jobs: int = 0,
           overrides: _Path | None = None, baseline: _Path,
           model: Model | bool | None = True) -> tuple[list[dict[str, Any]], list[RemovedRow]]:
    """With a baseline (an earlier survey's output directory), a pair: the rows, each with its
    `change` as `tarnvale survey --baseline` writes it, and alongside them the removed surfaces
    as removed.csv lists them, in ascending did order. Raises BaselineError for a baseline
    that cannot be used."""

def world_uses(portal: Archive | _Path, cell: Archive | _Path, *, jobs: int = 0) -> dict[int, dict[int, int]]:
    """{landblock: {surface: refs}}, the counts of `tarnvale uses`' by_landblock.csv."""

def count_refs(portal: Archive | _Path, cell: Archive | _Path, landblock: int, surface: int) -> int:
    """One surface's references in one landblock, as surface-dump --sample-uses counts them."""

def read_override_table(path: _Path) -> list[OverrideRow]:
    """The table's overrides in line order."""

def write_override_table(path: _Path, rows: Iterable[Mapping[str, Any]]) -> None:
    """Writes rows as a table (header did,category,note), atomically."""
