"""bench/classifier's figures on two tiny made-up evaluations in the shape
`tarnvale model evaluate --json` prints: the pooled figures must count the
corpora's surfaces together, not average the corpora. Needs no corpus."""
import contextlib
import io
import json
import pathlib
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "bench"))

import classifier_figures  # noqa: E402


def evaluation(surfaces):
    """An evaluation as model evaluate prints it, from (decided, model,
    heuristic, model probability) per surface, written out by hand here so
    that the test does not share the script's arithmetic."""
    categories = sorted({s[0] for s in surfaces})
    labels = sorted({x for s in surfaces for x in s[:3]})

    def proposer(i):
        right = {c: sum(1 for s in surfaces if s[0] == c and s[i] == c) for c in categories}
        decided = {c: sum(1 for s in surfaces if s[0] == c) for c in categories}
        confusion = [[sum(1 for s in surfaces if s[0] == r and s[i] == p) for p in labels] for r in labels]
        return {"accuracy": sum(right.values()) / len(surfaces),
                "balanced_accuracy": sum(right[c] / decided[c] for c in categories) / len(categories),
                "per_category": {c: {"right": right[c], "accuracy": right[c] / decided[c]} for c in categories},
                "confusion": confusion}

    sure = []
    for t in (0.5, 0.6, 0.8):
        above = [s for s in surfaces if s[3] >= t]
        right = sum(1 for s in above if s[0] == s[1])
        sure.append({"threshold": t, "accuracy": right / len(above) if above else 0.0,
                     "share": len(above) / len(surfaces), "surfaces": len(above)})
    return {"surfaces": len(surfaces), "categories": categories,
            "decided": [sum(1 for s in surfaces if s[0] == c) for c in categories], "labels": labels,
            "model": proposer(1), "heuristic": proposer(2), "sure": sure}


# Corpus a: Stone 3 (model right 2, heuristic 1), Metal 1 (model 0, heuristic 1).
A = evaluation([("Stone", "Stone", "Stone", 0.9), ("Stone", "Stone", "Dirt", 0.55), ("Stone", "Metal", "Generic", 0.3),
                ("Metal", "Stone", "Metal", 0.4)])
# Corpus b: Stone 1 (model right 1, heuristic 0), Wood 4 (model 2, heuristic 4).
B = evaluation([("Stone", "Stone", "Sand", 0.7), ("Wood", "Wood", "Wood", 0.65), ("Wood", "Wood", "Wood", 0.2),
                ("Wood", "Dirt", "Wood", 0.5), ("Wood", "Dirt", "Wood", 0.85)])


class PoolTest(unittest.TestCase):
    def test_counts_the_corpora_together(self):
        pooled = classifier_figures.pool([A, B])
        self.assertEqual(pooled["decided"], {"Stone": 4, "Metal": 1, "Wood": 4})
        self.assertEqual(pooled["right"]["model"], {"Stone": 3, "Metal": 0, "Wood": 2})
        self.assertEqual(pooled["right"]["heuristic"], {"Stone": 1, "Metal": 1, "Wood": 4})
        # Accuracy over all 9 surfaces, balanced over the 3 categories: not the
        # mean of the corpora's (model 0.55 and 0.54, heuristic 0.65 and 0.58).
        for proposer, accuracy, balanced in [("model", 5 / 9, (3 / 4 + 0 + 2 / 4) / 3),
                                             ("heuristic", 6 / 9, (1 / 4 + 1 + 1) / 3)]:
            with self.subTest(proposer=proposer):
                got = classifier_figures.scores(pooled, proposer)
                self.assertAlmostEqual(got[0], accuracy)
                self.assertAlmostEqual(got[1], balanced)

    def test_sure_surfaces_add_up(self):
        # 0.5: a has 2 sure (both right), b 4 (2 right); 0.6: a 1 (right), b 3 (2 right);
        # 0.8: a 1 (right), b 1 (wrong).
        pooled = classifier_figures.pool([A, B])
        self.assertEqual(pooled["sure"], {0.5: (6, 4), 0.6: (4, 3), 0.8: (2, 1)})

    def test_one_corpus_keeps_its_own_scores(self):
        for corpus in (A, B):
            counted = classifier_figures.counts(corpus)
            for proposer in classifier_figures.PROPOSERS:
                with self.subTest(proposer=proposer):
                    got = classifier_figures.scores(counted, proposer)
                    self.assertAlmostEqual(got[0], corpus[proposer]["accuracy"])
                    self.assertAlmostEqual(got[1], corpus[proposer]["balanced_accuracy"])


class OutputTest(unittest.TestCase):
    def run_main(self, *corpora, pools=()):
        with tempfile.TemporaryDirectory() as directory:
            args = [arg for name in pools for arg in ("--pool", name)]
            for name, data in corpora:
                path = pathlib.Path(directory) / f"{name}.json"
                path.write_text(json.dumps(data))
                args += ["--corpus", name, f"without-{name}.tvm", str(path)]
            out = io.StringIO()
            with contextlib.redirect_stdout(out):
                classifier_figures.main(args)
        return out.getvalue().splitlines()

    def test_tables_per_corpus_and_pooled(self):
        lines = self.run_main(("a", A), ("b", B), pools=("a", "b", "c"))
        self.assertIn("== a (model: without-a.tvm): 4 labelled surfaces", lines)
        self.assertIn("== pooled over 2 corpora, each by its model (a, b): 9 labelled surfaces", lines)
        # The pooled Stone line: 4 surfaces, the model 3 right, the heuristic 1.
        pooled = lines[lines.index("== pooled over 2 corpora, each by its model (a, b): 9 labelled surfaces"):]
        self.assertEqual([line.split() for line in pooled if line.startswith("  Stone")][0],
                         ["Stone", "4", "0.75", "(3)", "0.25", "(1)"])
        self.assertIn("0.5: 0.67 on 67%", next(line for line in pooled if line.startswith("The model where")))
        # The summary: one line per corpus, then the pool.
        self.assertEqual([line.split() for line in lines[-3:]],
                         [["a", "4", "0.50", "/", "0.33", "0.50", "/", "0.67"],
                          ["b", "5", "0.60", "/", "0.75", "0.80", "/", "0.50"],
                          ["pooled", "9", "0.56", "/", "0.42", "0.67", "/", "0.75"]])

    def test_no_pool_without_a_pooled_corpus(self):
        lines = self.run_main(("a", A), pools=("b",))
        self.assertFalse(any("pooled" in line for line in lines))
        self.assertEqual(lines[-1].split()[0], "a")


if __name__ == "__main__":
    unittest.main()
