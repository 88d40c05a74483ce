"""Unpacks the zip archives (.pk3) of an extracted package in place: each
archive becomes a directory of the same name holding its members, so a
texture inside one has a path like any other (.../pak0.pk3/textures/x.jpg).

usage: corpora_unpack.py ROOT
"""
import os
import pathlib
import shutil
import sys
import zipfile


def unpack(archive: pathlib.Path) -> None:
    staging = archive.with_name(archive.name + ".unpacking")
    shutil.rmtree(staging, ignore_errors=True)
    with zipfile.ZipFile(archive) as zipped:
        for member in zipped.infolist():
            # Members naming a path outside the archive's own directory are
            # never written.
            target = (staging / member.filename).resolve()
            if member.is_dir() or not target.is_relative_to(staging.resolve()):
                continue
            target.parent.mkdir(parents=True, exist_ok=True)
            with zipped.open(member) as source, open(target, "wb") as sink:
                shutil.copyfileobj(source, sink)
    archive.unlink()
    staging.rename(archive)


def main() -> None:
    root = pathlib.Path(sys.argv[1])
    archives = sorted(p for p in root.rglob("*") if p.suffix.lower() == ".pk3" and p.is_file())
    for archive in archives:
        unpack(archive)
        print(f"unpacked {archive}", file=sys.stderr)


if __name__ == "__main__":
    main()
