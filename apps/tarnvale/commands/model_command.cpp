/*
 * Registers `tarnvale model` with its train, info and evaluate subcommands and runs each. Train
 * and evaluate both read a table of decided surfaces, open a portal archive and survey the decided
 * surfaces for their decoded facts. Train gathers labelled surfaces over several archive and table
 * pairs and hands them to MaterialModel::train, then saves the result. Evaluate predicts with the
 * chosen model and compares the model and the heuristic against the decisions. Info only loads a
 * model file and prints what it records.
 */
#include "commands/model_command.hpp"

#include <ostream>

#include <fmt/format.h>
#include <fmt/ostream.h>

#include "commands/counted.hpp"
#include "commands/model_choice.hpp"
#include "commands/shared_options.hpp"
#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/material_model.hpp"
#include "tarnvale/workbench/archive/archive_role.hpp"
#include "tarnvale/workbench/model/decided_surfaces.hpp"
#include "tarnvale/workbench/model/model_evaluation.hpp"

namespace tarnvale::workbench {

namespace {

// The decided surfaces of one archive and table, surveyed on `jobs` workers.
tools::RunResult<std::vector<LabelledSurface>> labelled_from(const std::filesystem::path& portal_dat,
                                                             const std::filesystem::path& table, unsigned jobs,
                                                             std::size_t& skipped, std::ostream& err) {
  // The table is read before the archive is opened, so a bad table fails without loading an
  // archive. Any failing step returns its error through TRY.
  const std::vector<DecidedSurface> decided = TRY(read_decided_surfaces(table));
  const DatDatabase portal = TRY(load_portal_archive(portal_dat, err));
  const std::vector<SurveyRow> rows = TRY(survey_decided(portal, decided, jobs, err));
  return labelled_surfaces(rows, decided, table.string(), skipped);
}

// A missing accuracy reads "not measured (one source)"; otherwise it shows two decimals, e.g.
// 0.8734 prints as 0.87.
std::string accuracy_text(const std::optional<double>& accuracy) {
  return accuracy ? fmt::format("{:.2f}", *accuracy) : std::string("not measured (one source)");
}

}  // namespace

ModelCommands add_model_commands(CLI::App& app, ModelTrainOptions& train, ModelInfoOptions& info,
                                 ModelEvaluateOptions& evaluate) {
  CLI::App* group = app.add_subcommand("model", "Train and inspect material models");
  // `tarnvale model` given alone, without exactly one subcommand, is rejected by the parser.
  group->require_subcommand(1);
  ModelCommands commands;
  commands.train = group->add_subcommand(
      "train", "Train a material model on archives and the categories decided for their surfaces");
  // --portal-dat and --table are collected as two separate repeated options. Their pairing by
  // position is checked in run_model_train, not by the parser.
  commands.train
      ->add_option("--portal-dat", train.portal_dats, "A portal archive; give one before each --table")
      ->type_name("FILE")
      ->required();
  commands.train
      ->add_option("--table", train.tables,
                   "The decisions for the archive before it: an override table, or a labels.csv of tarnvale-gen")
      ->type_name("FILE")
      ->required();
  commands.train->add_option("--out", train.out, "Where to write the model")->type_name("FILE")->required();
  // Optional. When given, the model is loaded and passed to training as the starting point.
  commands.train
      ->add_option("--from", train.from,
                   "Start from this model: keep what it knows and learn what the tables add (they may name only its "
                   "categories)")
      ->type_name("MODEL");
  add_jobs_option(*commands.train, train.jobs, "Surfaces decoded at once");
  commands.info = group->add_subcommand("info", "Print a model's categories, inputs, training sources and accuracy");
  // A positional argument, not an option.
  commands.info->add_option("MODEL", info.model, "The model file")->type_name("FILE")->required();
  commands.evaluate = group->add_subcommand(
      "evaluate", "Measure a model and the heuristic on the categories decided in a table: accuracy, per category, "
                  "where the model is sure, and the confusion matrices");
  add_portal_dat_option(*commands.evaluate, evaluate.portal_dat);
  commands.evaluate
      ->add_option("--table", evaluate.table, "The decisions: an override table, or a labels.csv of tarnvale-gen")
      ->type_name("FILE")
      ->required();
  // Without --model, run_model_evaluate falls back to the built-in model, because it never sets
  // .none.
  commands.evaluate->add_option("--model", evaluate.model, "The model file (default: the built-in model)")
      ->type_name("FILE");
  commands.evaluate->add_flag("--json", evaluate.json, "Print the figures as one JSON object");
  add_jobs_option(*commands.evaluate, evaluate.jobs, "Surfaces decoded at once");
  return commands;
}

tools::RunResult<void> run_model_train(const ModelTrainOptions& options, std::ostream& out, std::ostream& err) {
  // Archives and tables pair by index, so their counts must match; e.g. two --portal-dat with
  // three --table fails here, before any file is read.
  if (options.portal_dats.size() != options.tables.size()) {
    return std::unexpected(tools::RunError(fmt::format(
        "give one --portal-dat for each --table ({} and {} given)", options.portal_dats.size(), options.tables.size())));
  }
  // The starting model is loaded before any archive is surveyed, so a bad --from fails early.
  std::optional<MaterialModel> from;
  if (options.from) {
    auto loaded = MaterialModel::load(*options.from);
    if (!loaded) return std::unexpected(tools::RunError(loaded.error()));
    from = std::move(*loaded);
  }
  std::vector<LabelledSurface> surfaces;
  // One counter is passed to every pair, so the summary reports the skipped decisions of all
  // tables together.
  std::size_t skipped = 0;
  for (std::size_t i = 0; i < options.tables.size(); ++i) {
    const auto more = TRY(labelled_from(options.portal_dats[i], options.tables[i], options.jobs, skipped, err));
    surfaces.insert(surfaces.end(), more.begin(), more.end());
  }
  // from is passed as a pointer that is null when there is no --from.
  auto model = MaterialModel::train(surfaces, from ? &*from : nullptr);
  if (!model) return std::unexpected(tools::RunError("cannot train a model: " + model.error()));
  // The model is saved before anything is printed, so the summary appears only after a successful
  // write.
  if (auto saved = model->save(options.out); !saved) return std::unexpected(tools::RunError(saved.error()));
  fmt::print(out, "Trained on {} of {} from {}\n", counted(surfaces.size(), "surface"),
             counted(model->categories().size(), "category", "categories"), counted(options.tables.size(), "table"));
  if (options.from) fmt::print(out, "Started from {}\n", options.from->string());
  if (skipped) fmt::print(out, "Skipped {} that did not decode or are not in the archive\n", counted(skipped, "decision"));
  // The held-out accuracy can be absent; its line is printed only when it is present.
  if (model->held_out_accuracy()) {
    fmt::print(out, "Accuracy on each table by a model trained on the others: {:.2f}\n", *model->held_out_accuracy());
  }
  fmt::print(out, "Wrote {}\n", options.out.string());
  return {};
}

tools::RunResult<void> run_model_info(const ModelInfoOptions& options, std::ostream& out) {
  const auto model = MaterialModel::load(options.model);
  if (!model) return std::unexpected(tools::RunError(model.error()));
  const auto& categories = model->categories();
  fmt::print(out, "Model:       {}\n", options.model.string());
  fmt::print(out, "Categories:  {} ({})\n", fmt::join(categories, ", "), categories.size());
  fmt::print(out, "Inputs:      {}\n", material_inputs_description());
  fmt::print(out, "Trained on:\n");
  for (const ModelSource& source : model->sources()) {
    std::size_t total = 0;
    std::vector<std::string> counts;
    // Index c matches counts to categories. Zero counts are left out of the list, e.g. counts {3,
    // 0, 2} over categories a, b, c read "a 3, c 2" with a total of 5.
    for (std::size_t c = 0; c < categories.size(); ++c) {
      total += source.counts[c];
      if (source.counts[c]) counts.push_back(fmt::format("{} {}", categories[c], source.counts[c]));
    }
    fmt::print(out, "  {}: {} ({}); held-out accuracy {}\n", source.name, counted(total, "surface"),
               fmt::join(counts, ", "), accuracy_text(source.held_out_accuracy));
  }
  fmt::print(out, "Leave-one-source-out accuracy: {}\n", accuracy_text(model->held_out_accuracy()));
  return {};
}

tools::RunResult<void> run_model_evaluate(const ModelEvaluateOptions& options, std::ostream& out, std::ostream& err) {
  // .none is false, so evaluate always has a model, built-in or from the file, and get() below is
  // used without a null check.
  const ChosenModel model = TRY(ChosenModel::from({.file = options.model, .none = false}));
  const std::vector<DecidedSurface> decided = TRY(read_decided_surfaces(options.table));
  const DatDatabase portal = TRY(load_portal_archive(options.portal_dat, err));
  const std::vector<SurveyRow> rows = TRY(survey_decided(portal, decided, options.jobs, err));

  std::vector<EvaluatedSurface> surfaces;
  std::vector<MaterialFeatures> features;
  for (const DecidedSurface& d : decided) {
    // Decisions whose surface did not decode are dropped, which keeps surfaces, features and the
    // predictions index-aligned.
    const SurfaceFacts* facts = decoded_facts(rows, d.did);
    if (!facts) continue;
    features.push_back(material_features(material_inputs(*facts)));
    // The model's fields start empty and are filled after prediction; the heuristic's category
    // comes from the decoded assessment.
    surfaces.push_back({d.category, {}, 0, std::string(category_name(facts->assessment.category))});
  }
  // Every feature is predicted in one call on jobs workers; probabilities[i] belongs to
  // surfaces[i].
  const auto probabilities = model.get()->predict(features, options.jobs);
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    // proposal.category indexes the model's own category list, which turns it into a name.
    const ModelProposal proposal = most_probable(probabilities[i]);
    surfaces[i].model = model.get()->categories()[proposal.category];
    surfaces[i].model_probability = proposal.probability;
  }
  const ModelEvaluation evaluation = evaluate_proposals(surfaces);
  // Unlike ls and show, nothing flushes out here.
  out << (options.json ? evaluation_json(evaluation) : evaluation_text(evaluation));
  return {};
}

}  // namespace tarnvale::workbench
