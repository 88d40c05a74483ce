/*
 * Scores the model's and the heuristic's category proposals against decided categories, and
 * reports the scores as text or JSON. evaluate_proposals first builds the sorted list of decided
 * categories and the wider sorted list of every label any side used. score then fills per-category
 * hits and a confusion matrix indexed by those lists, and the sure table checks the model's
 * accuracy at or above each probability threshold. evaluation_text and evaluation_json only format
 * a finished ModelEvaluation.
 */
#include "tarnvale/workbench/model/model_evaluation.hpp"

#include <algorithm>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tarnvale::workbench {

namespace {

std::size_t index_of(const std::vector<std::string>& names, const std::string& name) {
  // Gives a position by binary search in a sorted list; callers look up only names the list was
  // built from.
  return static_cast<std::size_t>(std::ranges::lower_bound(names, name) - names.begin());
}

double share(std::size_t part, std::size_t whole) {
  // An empty whole gives 0 rather than a division by zero, as for a threshold that no surface
  // reaches.
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

ProposerScore score(const std::vector<EvaluatedSurface>& surfaces, const ModelEvaluation& e,
                    std::string EvaluatedSurface::*proposal) {
  ProposerScore s;
  s.right.assign(e.categories.size(), 0);
  s.confusion.assign(e.labels.size(), std::vector<std::size_t>(e.labels.size(), 0));
  std::size_t right = 0;
  for (const EvaluatedSurface& surface : surfaces) {
    const std::string& proposed = surface.*proposal;
    // Rows of the matrix are the decided label and columns the proposed one; both index labels,
    // because a proposal may name a category that no surface was decided as.
    ++s.confusion[index_of(e.labels, surface.decided)][index_of(e.labels, proposed)];
    if (proposed != surface.decided) continue;
    ++right;
    ++s.right[index_of(e.categories, surface.decided)];
  }
  s.accuracy = share(right, surfaces.size());
  double recall = 0;
  // Balanced accuracy averages each category's recall. With A at 8 of 10 right and B at 1 of 2, it
  // is (0.8 + 0.5) / 2 = 0.65, while plain accuracy is 9 / 12 = 0.75.
  for (std::size_t c = 0; c < e.categories.size(); ++c) recall += share(s.right[c], e.decided[c]);
  s.balanced_accuracy = e.categories.empty() ? 0.0 : recall / static_cast<double>(e.categories.size());
  return s;
}

std::string fixed(double x) { return fmt::format("{:.2f}", x); }

void confusion_text(std::string& out, const char* who, const ModelEvaluation& e, const ProposerScore& s) {
  std::size_t width = 9;
  // Columns are at least nine wide and one wider than the longest label, so neighbouring labels
  // never touch.
  for (const auto& l : e.labels) width = std::max(width, l.size() + 1);
  out += fmt::format("\nConfusion of the {} (rows: decided, columns: proposed)\n{:<{}}", who, "", width);
  for (const auto& l : e.labels) out += fmt::format("{:>{}}", l, width);
  out += '\n';
  for (std::size_t r = 0; r < e.labels.size(); ++r) {
    out += fmt::format("{:<{}}", e.labels[r], width);
    for (std::size_t c = 0; c < e.labels.size(); ++c) out += fmt::format("{:>{}}", s.confusion[r][c], width);
    out += '\n';
  }
}

nlohmann::json score_json(const ModelEvaluation& e, const ProposerScore& s) {
  nlohmann::json per_category = nlohmann::json::object();
  for (std::size_t c = 0; c < e.categories.size(); ++c) {
    per_category[e.categories[c]] = {{"right", s.right[c]}, {"accuracy", share(s.right[c], e.decided[c])}};
  }
  return {{"accuracy", s.accuracy},
          {"balanced_accuracy", s.balanced_accuracy},
          {"per_category", per_category},
          {"confusion", s.confusion}};
}

}  // namespace

ModelEvaluation evaluate_proposals(const std::vector<EvaluatedSurface>& surfaces) {
  ModelEvaluation e;
  e.surfaces = surfaces.size();
  std::set<std::string> categories, labels;
  for (const EvaluatedSurface& s : surfaces) {
    categories.insert(s.decided);
    labels.insert({s.decided, s.model, s.heuristic});
  }
  e.categories.assign(categories.begin(), categories.end());
  e.labels.assign(labels.begin(), labels.end());
  e.decided.assign(e.categories.size(), 0);
  for (const EvaluatedSurface& s : surfaces) ++e.decided[index_of(e.categories, s.decided)];
  e.model = score(surfaces, e, &EvaluatedSurface::model);
  e.heuristic = score(surfaces, e, &EvaluatedSurface::heuristic);
  for (double threshold : kSureThresholds) {
    std::size_t sure = 0, right = 0;
    for (const EvaluatedSurface& s : surfaces) {
      // A surface is sure when its probability is at least the threshold; accuracy is measured
      // over sure surfaces and share over all of them.
      if (static_cast<double>(s.model_probability) < threshold) continue;
      ++sure;
      right += s.model == s.decided;
    }
    // For example, if 40 of 100 surfaces reach 0.9 and 36 of those are right, accuracy is 0.9 and
    // share is 0.4.
    e.sure.push_back({threshold, share(right, sure), share(sure, surfaces.size()), sure});
  }
  return e;
}

std::string evaluation_text(const ModelEvaluation& e) {
  std::string out = fmt::format("Surfaces:          {}\n{:<18}{:>10}{:>11}\n", e.surfaces, "", "model", "heuristic");
  out += fmt::format("{:<18}{:>10}{:>11}\n", "Accuracy", fixed(e.model.accuracy), fixed(e.heuristic.accuracy));
  out += fmt::format("{:<18}{:>10}{:>11}\n", "Balanced accuracy", fixed(e.model.balanced_accuracy),
                     fixed(e.heuristic.balanced_accuracy));
  out += "\nPer category (surfaces, then the share each names right)\n";
  for (std::size_t c = 0; c < e.categories.size(); ++c) {
    out += fmt::format("  {:<16}{:>6}{:>10}{:>11}\n", e.categories[c], e.decided[c],
                       fixed(share(e.model.right[c], e.decided[c])), fixed(share(e.heuristic.right[c], e.decided[c])));
  }
  out += "\nWhere the model is sure\n";
  for (const SureAccuracy& s : e.sure) {
    out += fmt::format("  probability {:.1f} or more: accuracy {} on {} of the surfaces ({})\n", s.threshold,
                       fixed(s.accuracy), fixed(s.share), s.surfaces);
  }
  confusion_text(out, "model", e, e.model);
  confusion_text(out, "heuristic", e, e.heuristic);
  return out;
}

std::string evaluation_json(const ModelEvaluation& e) {
  nlohmann::json sure = nlohmann::json::array();
  for (const SureAccuracy& s : e.sure) {
    sure.push_back({{"threshold", s.threshold}, {"accuracy", s.accuracy}, {"share", s.share}, {"surfaces", s.surfaces}});
  }
  const nlohmann::json out = {{"surfaces", e.surfaces},   {"categories", e.categories},
                              {"decided", e.decided},     {"labels", e.labels},
                              {"model", score_json(e, e.model)}, {"heuristic", score_json(e, e.heuristic)},
                              {"sure", sure}};
  return out.dump() + "\n";
}

}  // namespace tarnvale::workbench
