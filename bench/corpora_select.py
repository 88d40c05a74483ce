"""Chooses the images of every corpus for bench/corpora: labels each texture
of the corpus's packages by data/corpora/<corpus>.rules, converts the
selected ones to PNG where they are not, removes duplicates, and links each
corpus's images into <cache>/<corpus>/images with the rules tarnvale-gen
reads (<cache>/<corpus>/labels.rules: one exact line per image).

A texture's path, which the rules match, is `<package>/<path in the
package>`, without a leading `usr/share/games/`; a file inside a .pk3 has the
archive's path as its directory (.../pak0.pk3/textures/x.jpg). An image
converted to PNG keeps its name with `.png` added in the images tree.

Corpora are taken in the order given, and the paths of a corpus in sorted
order: of two duplicates the first is kept. Exact duplicates are removed
within and between corpora, near duplicates only between packages; each
corpus's duplicates.csv names what was removed and what was kept instead.

usage: corpora_select.py --cache DIR --rules DIR --cap N CORPUS...
       corpora_select.py --packages CORPUS   (prints the corpus's packages)
       corpora_select.py --cache DIR --rules DIR --explain CORPUS
           (prints every texture path of the corpus with its label, `-` where
           a rule leaves it out, `?` where no rule matches: for writing rules)
"""
import argparse
import csv
import hashlib
import io
import json
import os
import pathlib
import sys
from concurrent.futures import ProcessPoolExecutor

import corpora_images
import corpora_rules

PACKAGES = {
    "minetest": ["minetest-data"],
    "nexuiz": ["nexuiz-data", "nexuiz-textures"],
    "openarena": ["openarena-data", "openarena-081-textures", "openarena-085-data", "openarena-088-data"],
    "redeclipse": ["redeclipse-data"],
    "supertuxkart": ["supertuxkart-data"],
    "torcs": ["torcs-data"],
}
IMAGE_SUFFIXES = {".png", ".jpg", ".jpeg", ".tga", ".bmp", ".rgb", ".sgi"}
# tarnvale-gen takes at most 4096 pixels a side; below 8 a texture is hardly
# more than a colour.
MIN_SIDE, MAX_SIDE = 8, 4096


def texture_paths(root: pathlib.Path, package: str) -> dict[str, pathlib.Path]:
    """Every image file of an extracted package, by its texture path."""
    found = {}
    base = root / package
    for directory, _, files in os.walk(base):
        for name in files:
            file = pathlib.Path(directory, name)
            if file.suffix.lower() not in IMAGE_SUFFIXES:
                continue
            relative = file.relative_to(base).as_posix()
            relative = relative.removeprefix("usr/share/games/")
            found[f"{package}/{relative}"] = file
    return dict(sorted(found.items()))


def measure(job):
    """Decodes one texture; writes its PNG when it is not one. Runs in a worker."""
    source, png = job
    try:
        image = corpora_images.decode(source)
        facts = corpora_images.facts_of(image)
        if png is not None and not png.exists():
            png.parent.mkdir(parents=True, exist_ok=True)
            partial = png.with_name(png.name + ".partial")
            if image.mode not in ("1", "L", "LA", "P", "RGB", "RGBA"):
                image = image.convert("RGBA" if "A" in image.getbands() else "RGB")
            image.save(partial, "PNG")
            partial.rename(png)
        return facts, None
    except Exception as error:  # a file PIL cannot read is left out and named
        return None, f"{type(error).__name__}: {error}"


class FactsCache:
    """Facts of decoded textures, kept between runs, keyed by path, size and time."""

    def __init__(self, file: pathlib.Path):
        self.file = file
        self.entries = json.loads(file.read_text()) if file.exists() else {}

    @staticmethod
    def key(source: pathlib.Path) -> str:
        stat = source.stat()
        return f"{source}|{stat.st_size}|{stat.st_mtime_ns}"

    def get(self, source):
        entry = self.entries.get(self.key(source))
        if entry is None:
            return None
        return corpora_images.Facts(entry[0], entry[1], entry[2], bytes.fromhex(entry[3]), tuple(entry[4]))

    def put(self, source, facts):
        self.entries[self.key(source)] = [facts.width, facts.height, facts.pixels, facts.signature.hex(),
                                          list(facts.mean)]

    def save(self):
        partial = self.file.with_name(self.file.name + ".partial")
        partial.write_text(json.dumps(self.entries))
        partial.rename(self.file)


def tree_name(path: str) -> str:
    return path if path.lower().endswith(".png") else path + ".png"


def measure_all(candidates, cache_dir, facts_cache, jobs):
    """Facts for every candidate (path -> source), decoding only what the cache lacks."""
    facts, failed, todo = {}, {}, []
    for path, source in candidates.items():
        known = facts_cache.get(source)
        png = None if source.suffix.lower() == ".png" else cache_dir / "png" / tree_name(path)
        if known is not None and (png is None or png.exists()):
            facts[path] = known
        else:
            todo.append((path, source, png))
    if todo:
        print(f"corpora: decoding {len(todo)} textures", file=sys.stderr)
        with ProcessPoolExecutor(max_workers=jobs) as pool:
            results = pool.map(measure, [(source, png) for _, source, png in todo], chunksize=8)
            for (path, source, _), (result, error) in zip(todo, results):
                if result is None:
                    failed[path] = error
                else:
                    facts[path] = result
                    facts_cache.put(source, result)
        facts_cache.save()
    return facts, failed


def capped(paths: list[str], cap: int) -> list[str]:
    """At most `cap` paths, chosen by a hash of each path so that every part
    of the corpus keeps its share, in path order."""
    if cap <= 0 or len(paths) <= cap:
        return paths
    chosen = set(sorted(paths, key=lambda p: hashlib.sha1(p.encode()).hexdigest())[:cap])
    return [p for p in paths if p in chosen]


def write_if_changed(file: pathlib.Path, text: str) -> bool:
    if file.exists() and file.read_text() == text:
        return False
    partial = file.with_name(file.name + ".partial")
    partial.write_text(text)
    partial.rename(file)
    return True


def write_duplicates(corpus_dir: pathlib.Path, removed) -> None:
    """duplicates.csv: each texture removed, how, and the texture kept in its place."""
    corpus_dir.mkdir(parents=True, exist_ok=True)
    table = io.StringIO()
    writer = csv.writer(table, lineterminator="\n")
    writer.writerow(["texture", "duplicate", "kept"])
    writer.writerows(removed)
    write_if_changed(corpus_dir / "duplicates.csv", table.getvalue())


def write_corpus(corpus_dir: pathlib.Path, cache_dir: pathlib.Path, chosen, sources):
    """The images tree, its exact rules and selection.csv; untouched when the selection is the same."""
    corpus_dir.mkdir(parents=True, exist_ok=True)
    table = io.StringIO()
    writer = csv.writer(table, lineterminator="\n")
    writer.writerow(["image", "category", "source"])
    rules = io.StringIO()
    rules_writer = csv.writer(rules, lineterminator="\n")
    rules_writer.writerow(["pattern", "category"])
    for path, category in chosen:
        writer.writerow([tree_name(path), category, path])
        rules_writer.writerow([corpora_rules.glob_escape(tree_name(path)), category])
    selection = corpus_dir / "selection.csv"
    if selection.exists() and selection.read_text() == table.getvalue():
        return
    images = corpus_dir / "images"
    if images.exists():
        for directory, _, files in os.walk(images, topdown=False):
            for name in files:
                os.unlink(os.path.join(directory, name))
            os.rmdir(directory)
    for path, _ in chosen:
        source = sources[path]
        target = source if source.suffix.lower() == ".png" else cache_dir / "png" / tree_name(path)
        link = images / tree_name(path)
        link.parent.mkdir(parents=True, exist_ok=True)
        link.symlink_to(target.resolve())
    write_if_changed(corpus_dir / "labels.rules", rules.getvalue())
    # Written last: a run stopped before this point builds the tree again.
    write_if_changed(selection, table.getvalue())


def select(args) -> None:
    cache_dir = pathlib.Path(args.cache)
    facts_cache = FactsCache(cache_dir / "facts.json")
    seen_pixels: dict[str, str] = {}
    near_index = corpora_images.NearIndex()
    for corpus in args.corpora:
        rules = corpora_rules.read_rules(pathlib.Path(args.rules) / f"{corpus}.rules")
        sources, labels, owner = {}, {}, {}
        for package in PACKAGES[corpus]:
            found = texture_paths(cache_dir / "root", package)
            sources.update(found)
            owner.update((path, package) for path in found)
        for path in sources:
            category = corpora_rules.label(path, rules)
            if category:
                labels[path] = category
        facts, failed = measure_all({p: sources[p] for p in labels}, cache_dir, facts_cache, args.jobs)
        counts = {"size": 0, "exact": 0, "near": 0}
        kept, removed = [], []
        for path in sorted(facts):
            f = facts[path]
            if not (MIN_SIDE <= min(f.width, f.height) and max(f.width, f.height) <= MAX_SIDE):
                counts["size"] += 1
            elif f.pixels in seen_pixels:
                counts["exact"] += 1
                removed.append((path, "exact", seen_pixels[f.pixels]))
            elif (twin := near_index.find(f, owner[path])) is not None:
                counts["near"] += 1
                removed.append((path, "near", twin))
            else:
                seen_pixels[f.pixels] = path
                near_index.add(f, owner[path], path)
                kept.append(path)
        write_duplicates(cache_dir / corpus, removed)
        chosen = [(p, labels[p]) for p in capped(kept, args.cap)]
        write_corpus(cache_dir / corpus, cache_dir, chosen, sources)
        report(corpus, len(sources), len(labels), failed, counts, kept, chosen)


def report(corpus, found, labelled, failed, counts, kept, chosen):
    per_category = {c: 0 for c in corpora_rules.CATEGORIES}
    for _, category in chosen:
        per_category[category] += 1
    print(f"{corpus}: {found} images found, {labelled} labelled by the rules, {len(failed)} unreadable, "
          f"{counts['size']} of unusable size, {counts['exact']} exact duplicates, "
          f"{counts['near']} near duplicates removed, {len(chosen)} selected"
          + (f" (capped from {len(kept)})" if len(chosen) < len(kept) else ""))
    print(f"{corpus}: " + ", ".join(f"{c} {n}" for c, n in per_category.items()))
    for path, error in sorted(failed.items()):
        print(f"{corpus}: unreadable {path}: {error}", file=sys.stderr)


def explain(args) -> None:
    rules = corpora_rules.read_rules(pathlib.Path(args.rules) / f"{args.explain}.rules")
    for package in PACKAGES[args.explain]:
        for path in texture_paths(pathlib.Path(args.cache) / "root", package):
            match = next((category or "-" for regex, category in rules if regex.match(path)), "?")
            print(f"{match}\t{path}")


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--packages")
    parser.add_argument("--explain")
    parser.add_argument("--cache")
    parser.add_argument("--rules")
    parser.add_argument("--cap", type=int, default=0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("corpora", nargs="*")
    args = parser.parse_args()
    for corpus in [args.packages, args.explain, *args.corpora]:
        if corpus is not None and corpus not in PACKAGES:
            sys.exit(f"corpora: unknown corpus {corpus} (one of: {' '.join(PACKAGES)})")
    if args.packages:
        print(" ".join(PACKAGES[args.packages]))
        return
    if args.explain:
        explain(args)
        return
    try:
        select(args)
    except corpora_rules.RulesError as error:
        sys.exit(f"corpora: {error}")


if __name__ == "__main__":
    main()
