// tarnvale: the workbench. Where surface-dump answers for one surface, its
// subcommands work on a whole archive at once.
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/runtime/memory_policy.hpp"
#include "commands/ls_command.hpp"
#include "commands/model_command.hpp"
#include "commands/overrides_command.hpp"
#include "tarnvale/tools/run_error.hpp"
#include "commands/show_command.hpp"
#include "commands/survey_command.hpp"
#include "commands/uses_command.hpp"

int main(int argc, char** argv) {
  using namespace tarnvale::workbench;
  CLI::App app("Whole-archive tools for a game client's DAT archives", "tarnvale");
  app.require_subcommand(1);
  app.failure_message(CLI::FailureMessage::help);
  app.set_version_flag("--version", fmt::format("tarnvale {}", TARNVALE_VERSION), "Print the version and exit");

  SurveyOptions survey;
  ShowOptions show;
  UsesOptions uses;
  LsOptions ls;
  OverridesCheckOptions overrides_check;
  CLI::App* survey_command = add_survey_command(app, survey);
  CLI::App* show_command = add_show_command(app, show);
  CLI::App* uses_command = add_uses_command(app, uses);
  CLI::App* ls_command = add_ls_command(app, ls);
  CLI::App* overrides_check_command = add_overrides_command(app, overrides_check);
  ModelTrainOptions model_train;
  ModelInfoOptions model_info;
  ModelEvaluateOptions model_evaluate;
  const ModelCommands model_commands = add_model_commands(app, model_train, model_info, model_evaluate);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
  }

  install_interrupt_handlers();
  keep_freed_memory();
  tarnvale::tools::RunResult<void> result;
  if (survey_command->parsed()) result = run_survey(survey, std::cout, std::cerr);
  if (show_command->parsed()) result = run_show(show, std::cout, std::cerr);
  if (uses_command->parsed()) result = run_uses(uses, std::cout, std::cerr);
  if (ls_command->parsed()) result = run_ls(ls, std::cout, std::cerr);
  if (model_commands.train->parsed()) result = run_model_train(model_train, std::cout, std::cerr);
  if (model_commands.info->parsed()) result = run_model_info(model_info, std::cout);
  if (model_commands.evaluate->parsed()) result = run_model_evaluate(model_evaluate, std::cout, std::cerr);
  // A check that runs to its end fails by its findings, which it has printed.
  bool findings_pass = true;
  if (overrides_check_command->parsed()) {
    const auto checked = run_overrides_check(overrides_check, std::cout, std::cerr);
    if (checked) findings_pass = *checked;
    else result = std::unexpected(checked.error());
  }
  std::cout.flush();
  // An interrupted run has stopped its workers and dropped its unfinished
  // files on the way out; its status tells the shell which signal it was.
  if (const int signal = interrupt_signal()) return 128 + signal;
  if (!result) {
    std::cerr << tarnvale::tools::render_run_error(result.error());
    return 1;
  }
  return findings_pass ? 0 : 1;
}
