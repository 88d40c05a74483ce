"""What the selection needs to know of one texture, and when two textures
are the same picture.

Exact duplicates have the same decoded pixels (and size). Near duplicates are
the same picture rescaled or saved again with loss (a .tga beside its .jpg):
the image shrunk to 8x8 grey by box averaging is its signature; two textures
of the same aspect ratio are near duplicates when their signatures differ by
at most NEAR_GREY on average (0-255 scale), follow each other (a correlation
of at least NEAR_CORRELATION: dark, low-contrast textures are all close in
the average alone), and their mean colours differ by at most NEAR_COLOUR in
every channel (a recoloured copy is another material as often as not). Candidates are found through a 64-bit average
hash of the signature (a bit per cell: brighter than the mean): two near
duplicates rarely differ in more than 3 of those bits, so by pigeonhole they
share one of its four 16-bit bands exactly.
"""
import hashlib
from dataclasses import dataclass

from PIL import Image

NEAR_GREY = 6.0
NEAR_CORRELATION = 0.9
NEAR_COLOUR = 6.0
BANDS = 4


@dataclass(frozen=True)
class Facts:
    width: int
    height: int
    pixels: str          # sha1 of the decoded RGBA pixels and the size
    signature: bytes     # 8x8 grey, box-averaged
    mean: tuple          # mean R, G, B


def decode(path) -> Image.Image:
    image = Image.open(path)
    image.load()
    return image


def facts_of(image: Image.Image) -> Facts:
    rgba = image.convert("RGBA")
    digest = hashlib.sha1(f"{rgba.width}x{rgba.height}:".encode())
    digest.update(rgba.tobytes())
    rgb = rgba.convert("RGB")
    signature = rgb.convert("L").resize((8, 8), Image.BOX).tobytes()
    mean = tuple(rgb.resize((1, 1), Image.BOX).getpixel((0, 0)))
    return Facts(rgba.width, rgba.height, digest.hexdigest(), signature, mean)


def average_hash(signature: bytes) -> int:
    mean = sum(signature) / len(signature)
    return sum(1 << i for i, v in enumerate(signature) if v > mean)


def bands(signature: bytes) -> list[tuple[int, int]]:
    value = average_hash(signature)
    width = 64 // BANDS
    return [(band, (value >> (band * width)) & ((1 << width) - 1)) for band in range(BANDS)]


def near(a: Facts, b: Facts) -> bool:
    if a.width * b.height != b.width * a.height:
        return False
    grey = sum(abs(x - y) for x, y in zip(a.signature, b.signature)) / len(a.signature)
    colour = max(abs(x - y) for x, y in zip(a.mean, b.mean))
    return grey <= NEAR_GREY and colour <= NEAR_COLOUR and correlation(a.signature, b.signature) >= NEAR_CORRELATION


def correlation(a: bytes, b: bytes) -> float:
    """Pearson's correlation of two signatures; 0 where one is flat."""
    n = len(a)
    mean_a, mean_b = sum(a) / n, sum(b) / n
    covariance = sum((x - mean_a) * (y - mean_b) for x, y in zip(a, b))
    spread = (sum((x - mean_a) ** 2 for x in a) * sum((y - mean_b) ** 2 for y in b)) ** 0.5
    return covariance / spread if spread > 0 else 0.0


class NearIndex:
    """The textures kept so far, by band, to look up near duplicates."""

    def __init__(self):
        self._by_band: dict[tuple[int, int], list[tuple[str, str, Facts]]] = {}

    def find(self, facts: Facts, owner: str):
        """The name of the first kept near duplicate of another owner (a package), or None."""
        for key in bands(facts.signature):
            for other_owner, name, other in self._by_band.get(key, ()):
                if other_owner != owner and near(facts, other):
                    return name
        return None

    def add(self, facts: Facts, owner: str, name: str) -> None:
        for key in bands(facts.signature):
            self._by_band.setdefault(key, []).append((owner, name, facts))
