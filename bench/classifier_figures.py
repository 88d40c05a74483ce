"""Prints how the survey's categories and suggestions compare with the labels.

usage: classifier_figures.py LABELS_CSV SURFACES_CSV

LABELS_CSV is tarnvale-gen's labels.csv (did,category,image), SURFACES_CSV a
survey's surfaces.csv (did,category,suggested,...). Surfaces without a label
are left out.
"""
import csv
import sys

CATEGORIES = ["Stone", "Wood", "Metal", "Sand", "Lava", "Water", "Foliage", "Dirt", "Snow", "Generic"]


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f))


def percent(part, whole):
    return f"{100 * part / whole:5.1f} %" if whole else "    -  "


def main(labels_path, survey_path):
    labels = {row["did"]: row["category"] for row in read_rows(labels_path) if row["category"]}
    survey = {row["did"]: row for row in read_rows(survey_path)}
    pairs = [(label, survey[did]) for did, label in labels.items() if did in survey]
    right = sum(1 for label, row in pairs if row["category"] == label)
    print(f"Labelled surfaces: {len(pairs)} (of {len(survey)} surveyed)")
    print(f"Heuristic right:   {right} of {len(pairs)} ({percent(right, len(pairs)).strip()})")
    # Each image once, by its first surface: the one without the flags that
    # the surfaces sharing its texture add.
    first = {}
    for row in read_rows(labels_path):
        if row["category"] and row["did"] in survey:
            first.setdefault(row["image"], (row["category"], survey[row["did"]]))
    right_first = sum(1 for label, row in first.values() if row["category"] == label)
    print(f"Per image (its first surface): {right_first} of {len(first)} ({percent(right_first, len(first)).strip()})")

    print("\nPer category (label: right of labelled)")
    labelled = [c for c in CATEGORIES if any(label == c for label, _ in pairs)]
    labelled += sorted({label for label, _ in pairs} - set(CATEGORIES))
    for category in labelled:
        rows = [row for label, row in pairs if label == category]
        hits = sum(1 for row in rows if row["category"] == category)
        print(f"  {category:<8} {hits:3d} of {len(rows):3d}  {percent(hits, len(rows))}")

    print("\nConfusion (rows: label, columns: the heuristic's category)")
    columns = [c for c in CATEGORIES if any(row["category"] == c for _, row in pairs)]
    columns += sorted({row["category"] for _, row in pairs} - set(CATEGORIES))
    print("  " + " " * 8 + "".join(f"{c[:7]:>8}" for c in columns))
    for category in labelled:
        counts = [sum(1 for label, row in pairs if label == category and row["category"] == c) for c in columns]
        print(f"  {category:<8}" + "".join(f"{n:8d}" if n else f"{'.':>8}" for n in counts))

    wrong = [(label, row) for label, row in pairs if row["category"] != label]
    flagged = sum(1 for _, row in wrong if row["suggested"])
    suggestions = [(label, row) for label, row in pairs if row["suggested"]]
    right_suggestions = sum(1 for label, row in suggestions if row["suggested"] == label)
    print(f"\nWrong categories flagged by a suggestion: {flagged} of {len(wrong)}")
    print(f"Suggestions that name the label:          {right_suggestions} of {len(suggestions)}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
