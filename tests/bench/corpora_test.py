"""bench/corpora's selection on a tiny tree of made-up packages: how the rules
read and match, and which duplicates go. Needs neither the packages nor the
network."""
import contextlib
import csv
import io
import pathlib
import sys
import tempfile
import unittest
from types import SimpleNamespace

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))

from PIL import Image, ImageDraw  # noqa: E402

import corpora_rules  # noqa: E402
import corpora_select  # noqa: E402


class GlobTest(unittest.TestCase):
    def test_matches_as_fnmatch_with_pathname(self):
        # (pattern, path, matches): what fnmatch(3) with FNM_PATHNAME answers.
        cases = [
            ("a/*.png", "a/b.png", True),
            ("a/*.png", "a/c/b.png", False),        # '*' never crosses '/'
            ("a?b", "a/b", False),                  # nor does '?'
            ("a[/]b", "a/b", False),                # nor a bracket
            ("a[!x]b", "a/b", False),
            ("a[!x]b", "ayb", True),
            ("[!]]x", "ax", True),                  # a leading ']' is a member
            ("[!]]x", "]x", False),
            ("x[a-c]y", "xby", True),
            ("x[a-c]y", "xdy", False),
            ("*Rock*", "stk_rock_a.png", False),    # case matters
            ("*[rR]ock*", "stk_rock_a.png", True),
            ("a\\*", "a*", True),
            ("a\\*", "ab", False),
            ("*_n.*", "stone_n.jpg", True),
            ("*_n.*", "stone_nm.jpg", False),
            ("x[", "x[", True),                     # an unclosed bracket is itself
        ]
        for pattern, path, expected in cases:
            with self.subTest(pattern=pattern, path=path):
                self.assertEqual(bool(corpora_rules.glob_regex(pattern).match(path)), expected)

    def test_escaped_path_matches_only_itself(self):
        for path in ["plain/a.png", "odd/a[1]*?.png", "back\\slash.png"]:
            with self.subTest(path=path):
                regex = corpora_rules.glob_regex(corpora_rules.glob_escape(path))
                self.assertTrue(regex.match(path))
                self.assertFalse(regex.match(path + "x"))
                self.assertFalse(regex.match(path.replace("a", "b", 1)))


class RulesTest(unittest.TestCase):
    def read(self, text):
        with tempfile.NamedTemporaryFile("w", suffix=".rules", delete=False) as file:
            file.write(text)
        self.addCleanup(pathlib.Path(file.name).unlink)
        return corpora_rules.read_rules(file.name)

    def test_first_match_wins_and_empty_category_leaves_out(self):
        rules = self.read("pattern,category\n*_n.*,\n*stone*,Stone\n*,Generic\n")
        self.assertEqual(corpora_rules.label("stone_n.jpg", rules), "")
        self.assertEqual(corpora_rules.label("stone.jpg", rules), "Stone")
        self.assertEqual(corpora_rules.label("glass.jpg", rules), "Generic")
        self.assertEqual(corpora_rules.label("dir/glass.jpg", rules), "")  # no rule matches

    def test_bad_files_are_named(self):
        cases = [
            ("glob,label\n*,Stone\n", "the first line must be pattern,category"),
            ("pattern,category\n*,Granite\n", "line 2 is not a pattern and a category"),
            ("pattern,category\n*,Stone,extra\n", "line 2 is not a pattern and a category"),
            ("pattern,category\n,Stone\n", "line 2 is not a pattern and a category"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(corpora_rules.RulesError, message):
                    self.read(text)


def bricks(size, colour=(150, 60, 40)):
    """A brick pattern: enough structure that a rescaled copy stays near."""
    image = Image.new("RGB", (size, size), colour)
    draw = ImageDraw.Draw(image)
    row = size // 4
    for y in range(0, size, row):
        draw.line([(0, y), (size, y)], fill=(200, 200, 190), width=max(1, size // 32))
        offset = 0 if (y // row) % 2 == 0 else size // 4
        for x in range(offset, size, size // 2):
            draw.line([(x, y), (x, y + row)], fill=(200, 200, 190), width=max(1, size // 32))
    return image


def stripes(size):
    image = Image.new("RGB", (size, size), (30, 120, 30))
    draw = ImageDraw.Draw(image)
    for x in range(0, size, 8):
        draw.line([(x, 0), (x, size)], fill=(90, 200, 90), width=3)
    return image


class SelectTest(unittest.TestCase):
    """Two corpora: `first` of package pkg-a, `second` of pkg-b and pkg-c."""

    def setUp(self):
        self.cache = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(lambda: __import__("shutil").rmtree(self.cache))
        rules = self.cache / "rules"
        rules.mkdir()
        (rules / "first.rules").write_text(
            "pattern,category\n*/*/*_n.*,\n*/*/*brick*,Stone\n*/*/*grass*,Foliage\n")
        (rules / "second.rules").write_text(
            "pattern,category\n*/*/*_n.*,\n*/*/*brick*,Stone\n*/*/*grass*,Foliage\n*/*/*wall*,Stone\n")
        self.save("pkg-a/usr/share/games/a/brick.png", bricks(64))
        self.save("pkg-a/usr/share/games/a/brick_n.png", stripes(64))       # a map: left out
        self.save("pkg-a/usr/share/games/a/grass_tiny.png", stripes(4))     # too small
        # The same brick picture twice in pkg-b: rescaled and saved as jpg
        # (near), and its exact pixels under another name (exact).
        self.save("pkg-b/usr/share/games/b/brick_big.jpg", bricks(64).resize((128, 128)), quality=90)
        self.save("pkg-b/usr/share/games/b/wall.png", bricks(64))
        self.save("pkg-b/usr/share/games/b/grass.tga", stripes(64))
        # A near duplicate of pkg-b's grass in pkg-c: removed (another
        # package); pkg-b's own rescaled grass stays (the same package).
        self.save("pkg-b/usr/share/games/b/grass_big.png", stripes(64).resize((128, 128)))
        self.save("pkg-c/c/grass_again.jpg", stripes(64), quality=92)
        corpora_select.PACKAGES = {"first": ["pkg-a"], "second": ["pkg-b", "pkg-c"]}

    def save(self, relative, image, **options):
        file = self.cache / "root" / relative
        file.parent.mkdir(parents=True, exist_ok=True)
        image.save(file, **options)

    def select(self):
        args = SimpleNamespace(cache=str(self.cache), rules=str(self.cache / "rules"), cap=0, jobs=1,
                               corpora=["first", "second"])
        with contextlib.redirect_stdout(io.StringIO()), contextlib.redirect_stderr(io.StringIO()):
            corpora_select.select(args)

    def selection(self, corpus):
        with open(self.cache / corpus / "selection.csv", newline="") as file:
            return [tuple(row) for row in csv.reader(file)][1:]

    def test_selection_labels_converts_and_removes_duplicates(self):
        self.select()
        self.assertEqual(self.selection("first"), [("pkg-a/a/brick.png", "Stone", "pkg-a/a/brick.png")])
        self.assertEqual(self.selection("second"), [
            ("pkg-b/b/grass.tga.png", "Foliage", "pkg-b/b/grass.tga"),
            ("pkg-b/b/grass_big.png", "Foliage", "pkg-b/b/grass_big.png"),
        ])
        # The tree links each image (the converted one to its PNG in the cache)
        # and the rules given to the generator name each image exactly.
        converted = self.cache / "second" / "images" / "pkg-b/b/grass.tga.png"
        with Image.open(converted) as image:
            self.assertEqual(image.format, "PNG")
            self.assertEqual(image.tobytes(), stripes(64).tobytes())
        rules = corpora_rules.read_rules(self.cache / "second" / "labels.rules")
        self.assertEqual(corpora_rules.label("pkg-b/b/grass.tga.png", rules), "Foliage")
        self.assertEqual(corpora_rules.label("pkg-b/b/grass.png", rules), "")

    def test_second_run_reuses_the_cache_and_gives_the_same_selection(self):
        self.select()
        before = (self.cache / "second" / "selection.csv").stat().st_mtime_ns
        self.select()
        self.assertEqual((self.cache / "second" / "selection.csv").stat().st_mtime_ns, before)
        self.assertEqual(len(self.selection("second")), 2)

    def test_near_duplicates_need_the_same_picture(self):
        from corpora_images import facts_of, near
        self.assertTrue(near(facts_of(bricks(64)), facts_of(bricks(64).resize((256, 256)))))
        self.assertFalse(near(facts_of(bricks(64)), facts_of(stripes(64))))
        self.assertFalse(near(facts_of(bricks(64)), facts_of(bricks(64, colour=(60, 60, 160)))))
        self.assertFalse(near(facts_of(bricks(64)), facts_of(bricks(64).resize((64, 32)))))


class CapTest(unittest.TestCase):
    def test_cap_keeps_a_fixed_share_in_path_order(self):
        paths = [f"p/{i:03}.png" for i in range(100)]
        chosen = corpora_select.capped(paths, 30)
        self.assertEqual(len(chosen), 30)
        self.assertEqual(chosen, sorted(chosen))
        self.assertEqual(chosen, corpora_select.capped(list(paths), 30))
        # Spread over the corpus, not its first 30 paths.
        self.assertGreater(max(chosen), "p/050.png")
        self.assertEqual(corpora_select.capped(paths, 0), paths)


if __name__ == "__main__":
    unittest.main()
