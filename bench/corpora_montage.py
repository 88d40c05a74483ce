"""A montage of a corpus's selected images, one row per category, to check
its rules by eye: a sample spread evenly over the category's images in path
order, each drawn as a square thumbnail.

usage: corpora_montage.py CORPUS_DIR OUT.png [PER_CATEGORY]   (default 24)
"""
import csv
import pathlib
import sys

from PIL import Image, ImageDraw

THUMB = 64
LABEL = 80


def sample(items, count):
    if len(items) <= count:
        return items
    return [items[i * len(items) // count] for i in range(count)]


def main() -> None:
    corpus = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    per_category = int(sys.argv[3]) if len(sys.argv) > 3 else 24
    by_category: dict[str, list[str]] = {}
    with open(corpus / "selection.csv", newline="") as file:
        for row in csv.DictReader(file):
            by_category.setdefault(row["category"], []).append(row["image"])
    rows = sorted(by_category.items())
    sheet = Image.new("RGB", (LABEL + per_category * THUMB, max(1, len(rows)) * THUMB), (40, 40, 40))
    draw = ImageDraw.Draw(sheet)
    for y, (category, images) in enumerate(rows):
        draw.text((4, y * THUMB + 4), f"{category}\n{len(images)}", fill=(255, 255, 255))
        for x, image in enumerate(sample(images, per_category)):
            with Image.open(corpus / "images" / image) as picture:
                thumb = picture.convert("RGB").resize((THUMB, THUMB), Image.BOX)
            sheet.paste(thumb, (LABEL + x * THUMB, y * THUMB))
    sheet.save(out)


if __name__ == "__main__":
    main()
