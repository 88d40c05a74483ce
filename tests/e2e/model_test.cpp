// tarnvale model train and model info: a material model learned from an
// archive's decided surfaces (override tables and the generator's
// labels.csv), written the same whatever the workers, and described.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "survey_files.hpp"
#include "file_text.hpp"
#include "run_process.hpp"
#include "temp_dir.hpp"

namespace tarnvale {
namespace {

using testing::csv_rows_by_did;
using testing::read_file;
using testing::run_process;
using testing::TempDir;

// A generated archive whose decoded surfaces are labelled with the
// heuristic's own category (something the trees can learn), every other
// one in an override table and the rest in a labels.csv with a solid
// colour's empty category among them.
struct Decided {
  // dir must be declared before portal, because portal's initializer reads dir and members are
  // initialized in declaration order.
  TempDir dir;
  std::filesystem::path portal = dir / "gen" / "client_portal.dat";
  // Keys are "table.csv" or "labels.csv"; the fixed solid-colour row in labels.csv is never
  // counted.
  std::map<std::string, std::map<std::string, int>> counts;  // table -> category -> surfaces
  // Every category written to either file, kept sorted, which is the order model info is expected
  // to list them.
  std::set<std::string> categories;

  Decided() {
    // The generator uses a fixed seed; the survey below decides each surface's heuristic category.
    EXPECT_EQ(run_process(TARNVALE_GEN_PATH, {"--out", (dir / "gen").string(), "--seed", "5"}).status, 0);
    const auto surveyed = run_process(TARNVALE_PATH, {"survey", "--portal-dat", portal.string(), "--out",
                                                      (dir / "s").string(), "--no-thumbnails"});
    EXPECT_EQ(surveyed.status, 0) << surveyed.err;
    // labels.csv starts with an extra row whose category is empty. Neither counts nor categories
    // include it.
    std::string table = "did,category,note\n", labels = "did,category,image\n0x08FFFFF0,,solid colour\n";
    std::size_t n = 0;
    for (const auto& [did, row] : csv_rows_by_did(dir / "s" / "surfaces.csv")) {
      // Rows with an empty category are surfaces that did not decode; they go to neither file.
      if (row.at("category").empty()) continue;
      // n counts only the kept rows, so kept rows 0, 2, 4, ... go to table.csv and rows 1, 3, 5,
      // ... go to labels.csv.
      const bool in_table = n++ % 2 == 0;
      (in_table ? table : labels) += fmt::format("{},{},{}\n", did, row.at("category"), "x");
      ++counts[in_table ? "table.csv" : "labels.csv"][row.at("category")];
      categories.insert(row.at("category"));
    }
    std::ofstream(dir / "table.csv") << table;
    std::ofstream(dir / "labels.csv") << labels;
  }

  // Both tables come from the same archive, so --portal-dat is repeated and each one is paired
  // with the --table that follows it.
  testing::ProcessResult train(const std::string& out, const std::string& jobs) const {
    return run_process(TARNVALE_PATH, {"model", "train", "--portal-dat", portal.string(), "--table",
                                       (dir / "table.csv").string(), "--portal-dat", portal.string(), "--table",
                                       (dir / "labels.csv").string(), "--out", (dir / out).string(), "--jobs", jobs});
  }
};

TEST(ModelCommands, TrainWritesTheSameModelWhateverTheJobsAndInfoTellsWhatItLearned) {
  Decided d;
  ASSERT_GE(d.categories.size(), 3u);
  const auto one = d.train("one.model", "1");
  ASSERT_EQ(one.status, 0) << one.err;
  // Sums both tables' counts. The empty-category row in labels.csv is not included, so the trained
  // total excludes it.
  const int surfaces = [&] {
    int total = 0;
    for (const auto& [table, by_category] : d.counts) {
      for (const auto& [category, n] : by_category) total += n;
    }
    return total;
  }();
  // Dots in the model path are escaped so they match only a literal '.'. Accuracy must print with
  // two decimals, either 0.xx or 1.00.
  const std::regex expected(fmt::format(
      "Trained on {} surfaces of {} categories from 2 tables\n"
      "Accuracy on each table by a model trained on the others: (0\\.[0-9][0-9]|1\\.00)\n"
      "Wrote {}\n",
      surfaces, d.categories.size(), std::regex_replace((d.dir / "one.model").string(), std::regex("[.]"), "\\.")));
  EXPECT_TRUE(std::regex_match(one.out, expected)) << one.out;
  const auto three = d.train("three.model", "3");
  ASSERT_EQ(three.status, 0) << three.err;
  // A model trained with one worker and one trained with three must be byte-identical.
  EXPECT_EQ(read_file(d.dir / "one.model"), read_file(d.dir / "three.model"));

  const auto info = run_process(TARNVALE_PATH, {"model", "info", (d.dir / "one.model").string()});
  ASSERT_EQ(info.status, 0) << info.err;
  std::vector<std::string> names(d.categories.begin(), d.categories.end());
  // Categories come from the sorted set, joined by ", " and followed by their count. With Sand,
  // Stone and Wood the line would read "Categories:  Sand, Stone, Wood (3)".
  EXPECT_NE(info.out.find(fmt::format("Categories:  {} ({})\n", fmt::join(names, ", "), names.size())),
            std::string::npos)
      << info.out;
  for (const auto& [table, by_category] : d.counts) {
    std::vector<std::string> parts;
    int total = 0;
    for (const auto& [category, n] : by_category) {
      parts.push_back(fmt::format("{} {}", category, n));
      total += n;
    }
    const std::string line =
        fmt::format("  {}: {} surfaces ({}); held-out accuracy ", (d.dir / table).string(), total, fmt::join(parts, ", "));
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
  }
  // The overall accuracy line must end the output.
  EXPECT_TRUE(std::regex_search(info.out, std::regex("\nLeave-one-source-out accuracy: [01]\\.[0-9][0-9]\n$")))
      << info.out;

  // The labels are the heuristic's own categories: it is right on each.
  const auto evaluated = run_process(TARNVALE_PATH, {"model", "evaluate", "--portal-dat", d.portal.string(), "--table",
                                                     (d.dir / "labels.csv").string(), "--model",
                                                     (d.dir / "one.model").string(), "--json"});
  ASSERT_EQ(evaluated.status, 0) << evaluated.err;
  const auto figures = nlohmann::json::parse(evaluated.out);
  int labelled = 0;
  for (const auto& [category, n] : d.counts["labels.csv"]) labelled += n;
  // The evaluated surface count equals the labelled rows alone, so the empty-category row is not
  // scored.
  EXPECT_EQ(figures["surfaces"], labelled);
  EXPECT_EQ(figures["heuristic"]["accuracy"], 1.0);
  EXPECT_GT(figures["model"]["accuracy"].get<double>(), 0.5);

  // Without --model, the built-in one: the committed file's figures.
  const auto evaluate_with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = {"model", "evaluate", "--portal-dat", d.portal.string(), "--table",
                                     (d.dir / "labels.csv").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_process(TARNVALE_PATH, args);
  };
  const auto built_in = evaluate_with({});
  ASSERT_EQ(built_in.status, 0) << built_in.err;
  // Leaving out --model must give the same figures as naming the default model file.
  EXPECT_EQ(built_in.out, evaluate_with({"--model", TARNVALE_DEFAULT_MODEL}).out);
  EXPECT_NE(built_in.out, evaluate_with({"--model", (d.dir / "one.model").string()}).out);
}

TEST(ModelCommands, BadInputIsAClearErrorAndWritesNoModel) {
  Decided d;
  // A table with a single row, the surveyed surface with the lowest did, labelled Stone, so only
  // one category is named.
  std::ofstream(d.dir / "one-category.csv") << "did,category\n" << csv_rows_by_did(d.dir / "s" / "surfaces.csv").begin()->first
                                            << ",Stone\n";
  std::ofstream(d.dir / "bad.csv") << "did,category\nzz,Stone\n";
  const std::string portal = d.portal.string(), out = (d.dir / "m.model").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string error_end;  // the end of standard error
  };
  // Each case must exit with status 1, end standard error with its message, and leave no file at
  // out.
  const std::vector<Case> cases = {
      {"a table without its archive",
       {"model", "train", "--portal-dat", portal, "--table", "a.csv", "--table", "b.csv", "--out", out},
       "Error: give one --portal-dat for each --table (1 and 2 given)\n"},
      {"a bad table line",
       {"model", "train", "--portal-dat", portal, "--table", (d.dir / "bad.csv").string(), "--out", out},
       fmt::format("Error: {}:2: the did \"zz\" is not a hexadecimal identifier: invalid digit found in string\n",
                   (d.dir / "bad.csv").string())},
      {"one category",
       {"model", "train", "--portal-dat", portal, "--table", (d.dir / "one-category.csv").string(), "--out", out},
       "Error: cannot train a model: the surfaces name only one category; a model needs two\n"},
      {"info on a table",
       {"model", "info", (d.dir / "bad.csv").string()},
       fmt::format("Error: {} is not a usable material model: it is not a material model file\n",
                   (d.dir / "bad.csv").string())},
      {"info on nothing",
       {"model", "info", (d.dir / "none.model").string()},
       fmt::format("Error: cannot read the material model {}: No such file or directory\n",
                   (d.dir / "none.model").string())},
  };
  for (const Case& c : cases) {
    const auto r = run_process(TARNVALE_PATH, c.args);
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_TRUE(r.err.ends_with(c.error_end)) << c.what << "\n" << r.err;
    // A failed run must leave no partial model behind.
    EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
  }
}

// A team's table trained from the built-in model: the built-in model's
// categories and games, then the team's table; a file that is no model is
// refused before anything is surveyed.
TEST(ModelCommands, TrainFromAModelKeepsItsCategoriesAndSources) {
  Decided d;
  const std::string table = (d.dir / "table.csv").string(), out = (d.dir / "from.model").string();
  const auto trained = run_process(TARNVALE_PATH, {"model", "train", "--portal-dat", d.portal.string(), "--table",
                                                   table, "--from", TARNVALE_DEFAULT_MODEL, "--out", out});
  ASSERT_EQ(trained.status, 0) << trained.err;
  EXPECT_NE(trained.out.find(fmt::format("Started from {}\n", TARNVALE_DEFAULT_MODEL)), std::string::npos)
      << trained.out;
  const auto info = run_process(TARNVALE_PATH, {"model", "info", out});
  ASSERT_EQ(info.status, 0) << info.err;
  // The team's table names only heuristic categories, but all ten of the built-in model's
  // categories remain.
  EXPECT_NE(info.out.find("Categories:  Dirt, Foliage, Generic, Lava, Metal, Sand, Snow, Stone, Water, Wood (10)\n"),
            std::string::npos)
      << info.out;
  // The built-in model's training sources are listed before the team's table.
  EXPECT_LT(info.out.find("\n  nexuiz: "), info.out.find(fmt::format("\n  {}: ", table))) << info.out;

  const auto refused = run_process(TARNVALE_PATH, {"model", "train", "--portal-dat", d.portal.string(), "--table",
                                                   table, "--from", table, "--out", out + "2"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.err.ends_with(fmt::format("{} is not a usable material model: it is not a material model file\n",
                                                table)))
      << refused.err;
  // The refusal happens before anything is written to the second output path.
  EXPECT_FALSE(std::filesystem::exists(out + "2"));
}

// Survey and show give each decoded surface the chosen model's opinion (the
// built-in one, a file's, or none) in the last two columns, and nothing else
// in the row depends on it.
TEST(ModelCommands, SurveyAndShowGiveEachSurfaceTheChosenModelsOpinion) {
  Decided d;
  ASSERT_EQ(d.train("m.model", "2").status, 0);
  // Each run goes to its own directory; the CSV and JSON Lines rows are returned keyed by did.
  const auto survey = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {"survey", "--portal-dat", d.portal.string(), "--out", (d.dir / name).string(),
                                     "--no-thumbnails", "--jobs", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = run_process(TARNVALE_PATH, args);
    EXPECT_EQ(run.status, 0) << run.err;
    return std::pair(csv_rows_by_did(d.dir / name / "surfaces.csv"), testing::jsonl_rows_by_did(d.dir / name / "surfaces.jsonl"));
  };
  // Three runs: no model, the freshly trained file, and the built-in model (chosen when no flag is
  // given).
  const auto [none, none_json] = survey("none", {"--no-model"});
  const auto [own, own_json] = survey("own", {"--model", (d.dir / "m.model").string()});
  const auto [built_in, built_in_json] = survey("built-in", {});
  const std::set<std::string> built_in_categories = {"Dirt", "Foliage", "Generic", "Lava", "Metal",
                                                     "Sand", "Snow",    "Stone",   "Water", "Wood"};
  // Model confidence is printed with two decimals, from 0.00 to 1.00.
  const std::regex confidence("0\\.[0-9][0-9]|1\\.00");
  ASSERT_EQ(own.size(), none.size());
  std::size_t judged = 0, agreeing = 0;
  for (const auto& [did, row] : none) {
    EXPECT_EQ(row.at("model"), "") << did;
    EXPECT_EQ(row.at("model_confidence"), "") << did;
    EXPECT_TRUE(none_json.at(did)["model_probabilities"].is_null()) << did;
    // Takes a copy so only the two model columns are dropped. All other columns must match across
    // the three runs.
    auto without_model = [](testing::CsvRow r) {
      r.erase("model");
      r.erase("model_confidence");
      return r;
    };
    EXPECT_EQ(without_model(own.at(did)), without_model(row)) << did;
    EXPECT_EQ(without_model(built_in.at(did)), without_model(row)) << did;
    if (row.at("category").empty()) {  // a surface that did not decode
      EXPECT_EQ(own.at(did).at("model"), "") << did;
      EXPECT_TRUE(own_json.at(did)["model"].is_null()) << did;
      continue;
    }
    ++judged;
    const auto& mine = own.at(did);
    EXPECT_TRUE(d.categories.contains(mine.at("model"))) << did << " " << mine.at("model");
    EXPECT_TRUE(std::regex_match(mine.at("model_confidence"), confidence)) << did;
    // The bool adds 1 when the model agrees with the heuristic and 0 otherwise.
    agreeing += mine.at("model") == row.at("category");
    // The JSON gives one probability for each category the trained model knows.
    EXPECT_EQ(own_json.at(did)["model_probabilities"].size(), d.categories.size()) << did;
    EXPECT_TRUE(built_in_categories.contains(built_in.at(did).at("model"))) << did;
  }
  // The file's model learned the heuristic's categories; the built-in one never saw them.
  ASSERT_GT(judged, 10u);
  // Requires at least 80 percent agreement: 40 of 50 passes, since 400 >= 400, but 39 of 50 fails.
  EXPECT_GE(agreeing * 10, judged * 8) << agreeing << " of " << judged;

  // Any surveyed did will do; show must match survey's model fields for it.
  const std::string did = own.begin()->first;
  const auto shown = run_process(TARNVALE_PATH, {"show", "--did", did, "--portal-dat", d.portal.string(), "--model",
                                                 (d.dir / "m.model").string()});
  ASSERT_EQ(shown.status, 0) << shown.err;
  const nlohmann::json object = nlohmann::json::parse(shown.out);
  EXPECT_EQ(object["model"], own_json.at(did)["model"]);
  EXPECT_EQ(object["model_confidence"], own_json.at(did)["model_confidence"]);
  // With --no-model, show prints a null model, just as survey leaves the column empty.
  const auto bare = run_process(TARNVALE_PATH, {"show", "--did", did, "--portal-dat", d.portal.string(), "--no-model"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_TRUE(nlohmann::json::parse(bare.out)["model"].is_null());
}

TEST(ModelCommands, TheCommittedDefaultModelReadsAndNamesItsTrainingGames) {
  const auto info = run_process(TARNVALE_PATH, {"model", "info", TARNVALE_DEFAULT_MODEL});
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Categories:  Dirt, Foliage, Generic, Lava, Metal, Sand, Snow, Stone, Water, Wood (10)\n"),
            std::string::npos)
      << info.out;
  // Each training game must appear as an indented source line in the default model's info.
  for (const char* game : {"nexuiz", "openarena", "redeclipse", "supertuxkart", "torcs"}) {
    EXPECT_NE(info.out.find(fmt::format("\n  {}: ", game)), std::string::npos) << game << "\n" << info.out;
  }
}

}  // namespace
}  // namespace tarnvale
