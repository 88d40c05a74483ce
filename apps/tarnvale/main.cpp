// tarnvale: the workbench. Where surface-dump answers for one surface, its
// subcommands work on a whole archive at once.
#include <filesystem>
#include <iostream>

#include <CLI/CLI.hpp>

#include "run_error.hpp"
#include "show_command.hpp"
#include "survey_command.hpp"

int main(int argc, char** argv) {
  using namespace tarnvale::workbench;
  CLI::App app("Whole-archive tools for a game client's DAT archives", "tarnvale");
  app.require_subcommand(1);
  app.failure_message(CLI::FailureMessage::help);

  SurveyOptions survey;
  ShowOptions show;
  CLI::App* survey_command = add_survey_command(app, survey);
  CLI::App* show_command = add_show_command(app, show);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
  }

  tarnvale::tools::RunResult<void> result;
  if (survey_command->parsed()) result = run_survey(survey, std::cout, std::cerr);
  if (show_command->parsed()) result = run_show(show, std::cout, std::cerr);
  std::cout.flush();
  if (!result) {
    std::cerr << tarnvale::tools::render_run_error(result.error());
    return 1;
  }
  return 0;
}
