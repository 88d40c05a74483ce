#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

#include <CLI/CLI.hpp>

#include "commands/model_choice.hpp"
#include "tarnvale/tools/run_error.hpp"

namespace tarnvale::workbench {

struct SurveyOptions {
  std::filesystem::path portal_dat;
  std::optional<std::filesystem::path> cell_dat;  // with it, the world's use counts join the table
  std::optional<std::filesystem::path> overrides;  // with it, each surface's override and final category
  std::optional<std::filesystem::path> baseline;   // with it, what changed since that earlier survey
  std::filesystem::path out;
  unsigned jobs = 1;
  bool no_thumbnails = false;
  ModelChoice model;
};

// `tarnvale survey`: every Surface of an archive in one run, written as a
// table (surfaces.csv, surfaces.jsonl), thumbnails, a contact sheet and a
// draft of the override table (overrides.draft.csv); with a cell archive,
// each surface's use across the world as well; with an override table, the
// category each surface finally gets; with a baseline (an earlier survey's
// directory), what changed since, the removed surfaces (removed.csv) and,
// with a table too, the table carried across the update.
CLI::App* add_survey_command(CLI::App& app, SurveyOptions& options);

// Paths written go to out, progress and the summary to err.
tools::RunResult<void> run_survey(const SurveyOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tarnvale::workbench
