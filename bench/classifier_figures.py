"""Prints the material model beside the heuristic on each corpus, from what
`tarnvale model evaluate --json` printed, and pooled over a set of corpora.

usage: classifier_figures.py [--pool NAME]... --corpus NAME MODEL JSON [--corpus ...]

MODEL says which model measured the corpus (it is printed, not read). The
pooled figures are counted over the surfaces of the pooled corpora together:
accuracy is all their right answers over all their surfaces, and balanced
accuracy the mean over categories of each category's right answers over its
surfaces, every corpus's surfaces of that category counted together.
"""
import argparse
import json

PROPOSERS = ("model", "heuristic")


def read_evaluation(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def counts(evaluation):
    """The counts behind one evaluation: surfaces per category, the right
    answers per category for each proposer, and per threshold the sure
    surfaces and the right answers among them."""
    decided = dict(zip(evaluation["categories"], evaluation["decided"]))
    right = {p: {c: evaluation[p]["per_category"][c]["right"] for c in decided} for p in PROPOSERS}
    sure = {s["threshold"]: (s["surfaces"], round(s["accuracy"] * s["surfaces"])) for s in evaluation["sure"]}
    return {"decided": decided, "right": right, "sure": sure}


def pool(evaluations):
    """Counts of several corpora added up, category by category."""
    pooled = {"decided": {}, "right": {p: {} for p in PROPOSERS}, "sure": {}}
    for c in map(counts, evaluations):
        for category, n in c["decided"].items():
            pooled["decided"][category] = pooled["decided"].get(category, 0) + n
            for p in PROPOSERS:
                pooled["right"][p][category] = pooled["right"][p].get(category, 0) + c["right"][p][category]
        for threshold, (sure, right) in c["sure"].items():
            before = pooled["sure"].get(threshold, (0, 0))
            pooled["sure"][threshold] = (before[0] + sure, before[1] + right)
    return pooled


def share(part, whole):
    return part / whole if whole else 0.0


def scores(c, proposer):
    """(accuracy, balanced accuracy) of one proposer from counts."""
    right = c["right"][proposer]
    surfaces = sum(c["decided"].values())
    recalls = [share(right[k], n) for k, n in c["decided"].items()]
    return share(sum(right.values()), surfaces), share(sum(recalls), len(recalls))


def table(title, c):
    """One corpus's (or a pool's) figures as lines of text."""
    surfaces = sum(c["decided"].values())
    model, heuristic = scores(c, "model"), scores(c, "heuristic")
    lines = [f"== {title}: {surfaces} labelled surfaces",
             f"{'':<20}{'model':>16}{'heuristic':>16}",
             f"{'Accuracy':<20}{model[0]:>16.2f}{heuristic[0]:>16.2f}",
             f"{'Balanced accuracy':<20}{model[1]:>16.2f}{heuristic[1]:>16.2f}",
             "Per category (surfaces; the share each names right, with its count)"]
    for category in sorted(c["decided"]):
        n = c["decided"][category]
        right = [c["right"][p][category] for p in PROPOSERS]
        cells = "".join(f"{f'{share(r, n):.2f} ({r})':>16}" for r in right)
        lines.append(f"  {category:<10}{n:>8}{cells}")
    sure = [f"{t:.1f}: {share(right, n):.2f} on {share(n, surfaces):.0%}"
            for t, (n, right) in sorted(c["sure"].items())]
    if sure:
        lines.append("The model where it is sure (probability at least: accuracy on its share) " + ", ".join(sure))
    return lines


def summary(rows):
    """One line per corpus and pool: surfaces and the four scores."""
    lines = [f"{'':<14}{'surfaces':>9}{'model':>16}{'heuristic':>16}",
             f"{'':<14}{'':>9}{'acc. / bal.':>16}{'acc. / bal.':>16}"]
    for name, c in rows:
        model, heuristic = scores(c, "model"), scores(c, "heuristic")
        lines.append(f"{name:<14}{sum(c['decided'].values()):>9}"
                     f"{model[0]:>9.2f} / {model[1]:.2f}{heuristic[0]:>9.2f} / {heuristic[1]:.2f}")
    return lines


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--corpus", nargs=3, action="append", default=[], metavar=("NAME", "MODEL", "JSON"))
    parser.add_argument("--pool", action="append", default=[], metavar="NAME")
    args = parser.parse_args(argv)

    evaluations = {name: read_evaluation(path) for name, _, path in args.corpus}
    rows = []
    for name, model, _ in args.corpus:
        rows.append((name, counts(evaluations[name])))
        print("\n".join(table(f"{name} (model: {model})", rows[-1][1])), end="\n\n")
    pooled = [name for name in args.pool if name in evaluations]
    if pooled:
        c = pool(evaluations[name] for name in pooled)
        title = f"pooled over {len(pooled)} corpora, each by its model ({', '.join(pooled)})"
        print("\n".join(table(title, c)), end="\n\n")
        rows.append(("pooled", c))
    print("\n".join(summary(rows)))


if __name__ == "__main__":
    main()
