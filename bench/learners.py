"""Compares learners for the material model on the training corpora.

usage: learners.py CORPORA_DIR NAME...

Each NAME is a corpus under CORPORA_DIR with pair/client_portal.dat and
pair/labels.csv (bench/corpora builds them). Every learner is judged leave
one corpus out: trained on the other corpora, it names the materials of the
held-out one, which it has never seen. Printed per learner: accuracy and
balanced accuracy pooled over every held-out corpus, then per corpus.
Needs the tarnvale module on PYTHONPATH, scikit-learn and xgboost.
"""
import csv
import sys
import time

import numpy as np
import tarnvale
import xgboost
from sklearn.ensemble import RandomForestClassifier
from sklearn.linear_model import LogisticRegression
from sklearn.metrics import balanced_accuracy_score
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import StandardScaler


def corpus_rows(directory):
    with open(f"{directory}/pair/labels.csv", newline="", encoding="utf-8") as f:
        labels = [(int(row["did"], 16), row["category"]) for row in csv.DictReader(f) if row["category"]]
    archive = tarnvale.Archive(f"{directory}/pair/client_portal.dat")
    features, categories = [], []
    for did, category in labels:
        try:
            features.append(archive.surface(did).material_features)
        except (tarnvale.DatError, tarnvale.ReadError, tarnvale.TextureDecodeError):
            continue
        categories.append(category)
    return np.array(features), categories


def balanced_weights(y):
    counts = np.bincount(y)
    return len(y) / (len(counts) * counts[y])


class Boosted:
    """The settings the library trains with (material_model_trees.hpp)."""

    def __init__(self, rounds=150, depth=5, eta=0.1):
        self.params = {"objective": "multi:softprob", "tree_method": "hist", "nthread": 1, "seed": 0,
                       "max_depth": depth, "eta": eta, "min_child_weight": 1.0, "lambda": 1.0, "verbosity": 0}
        self.rounds = rounds

    def fit(self, x, y, weights):
        params = dict(self.params, num_class=int(y.max()) + 1)
        self.booster = xgboost.train(params, xgboost.DMatrix(x, label=y, weight=weights), self.rounds)
        return self

    def predict(self, x):
        return self.booster.predict(xgboost.DMatrix(x)).argmax(axis=1)


class Sklearn:
    def __init__(self, model):
        self.model = model

    def fit(self, x, y, weights):
        step = self.model.steps[-1][0] if hasattr(self.model, "steps") else None
        self.model.fit(x, y, **({f"{step}__sample_weight": weights} if step else {"sample_weight": weights}))
        return self

    def predict(self, x):
        return self.model.predict(x)


LEARNERS = {
    "boosted trees (xgboost, the library's settings)": lambda: Boosted(),
    "boosted trees (xgboost, 300 rounds, depth 4)": lambda: Boosted(300, 4, 0.05),
    "random forest (500 trees)": lambda: Sklearn(RandomForestClassifier(500, min_samples_leaf=2, random_state=0,
                                                                         n_jobs=2)),
    "logistic regression (standardised)": lambda: Sklearn(make_pipeline(
        StandardScaler(), LogisticRegression(C=0.1, max_iter=3000))),
}


def main(root, names):
    data = {name: corpus_rows(f"{root}/{name}") for name in names}
    categories = sorted({c for _, cats in data.values() for c in cats})
    index = {c: i for i, c in enumerate(categories)}
    for name, (x, cats) in data.items():
        print(f"{name}: {len(cats)} surfaces")
    for learner_name, make in LEARNERS.items():
        started = time.time()
        truths, guesses, lines = [], [], []
        for held in names:
            x_train = np.concatenate([data[n][0] for n in names if n != held])
            y_train = np.array([index[c] for n in names if n != held for c in data[n][1]])
            x_test, y_test = data[held][0], np.array([index[c] for c in data[held][1]])
            guess = make().fit(x_train, y_train, balanced_weights(y_train)).predict(x_test)
            truths.append(y_test)
            guesses.append(guess)
            lines.append(f"    {held}: {np.mean(guess == y_test):.2f} / "
                         f"{balanced_accuracy_score(y_test, guess):.2f}")
        truth, guess = np.concatenate(truths), np.concatenate(guesses)
        print(f"{learner_name}: accuracy {np.mean(guess == truth):.3f}, balanced "
              f"{balanced_accuracy_score(truth, guess):.3f} ({time.time() - started:.0f} s)")
        print("\n".join(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
