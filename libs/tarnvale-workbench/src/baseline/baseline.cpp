#include "tarnvale/workbench/baseline/baseline.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tarnvale/dat/archive_file.hpp"
#include "tarnvale/dat/hex_identifier.hpp"

namespace tarnvale::workbench {

namespace {

using tools::RunError;
using tools::RunResult;
using nlohmann::json;

// Far above the surfaces.jsonl of any client (a few thousand surfaces take a
// few megabytes), so that a wrong file is refused before it is read whole.
constexpr std::uint64_t kMaxBaselineBytes = 1ull << 30;

RunResult<std::string> read_whole(const std::filesystem::path& path) {
  const auto file = ArchiveFile::open(path);
  if (!file) return std::unexpected(RunError(fmt::format("cannot open {}: {}", path.string(), file.error().message)));
  if (file->size() > kMaxBaselineBytes) {
    return std::unexpected(RunError(fmt::format("{} has {} bytes, more than a survey's table may have ({})",
                                                path.string(), file->size(), kMaxBaselineBytes)));
  }
  std::string text(file->size(), '\0');
  if (const auto read = file->read_exact_at(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
      !read) {
    return std::unexpected(RunError(fmt::format("cannot read {}: {}", path.string(), read.error().message)));
  }
  return text;
}

RunResult<void> check_directory(const std::filesystem::path& dir) {
  std::error_code ec;
  const auto status = std::filesystem::status(dir, ec);
  if (!std::filesystem::exists(status)) {
    return std::unexpected(RunError(fmt::format("the baseline {} does not exist", dir.string())));
  }
  if (!std::filesystem::is_directory(status)) {
    return std::unexpected(RunError(fmt::format("the baseline {} is not a directory", dir.string())));
  }
  if (!std::filesystem::exists(dir / kBaselineFile, ec)) {
    return std::unexpected(RunError(fmt::format(
        "the baseline {} holds no {}: give the output directory of an earlier survey", dir.string(), kBaselineFile)));
  }
  return {};
}

// Of a line's keys, only those a baseline needs are kept: the look-alike
// lists and statistics that make up most of a line are read past without
// being stored.
bool keep_needed_keys(int depth, json::parse_event_t event, json& parsed) {
  if (event != json::parse_event_t::key || depth != 1) return true;
  const std::string& key = parsed.get_ref<const std::string&>();
  return key == "did" || key == "picture" || key == "surface_type" || key == "solid" || key == "texture";
}

// A line's identifier written as a survey writes it: text the tools read as --did.
std::optional<std::uint32_t> identifier(const json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto id = parse_hex_identifier(value.get_ref<const std::string&>());
  return id ? std::optional(*id) : std::nullopt;
}

// Reads the lines of one file, each with what went wrong in it.
class BaselineReader {
 public:
  explicit BaselineReader(std::string file) : file_(std::move(file)) {}

  RunResult<Baseline> read(std::string_view text) {
    std::size_t number = 0;
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      ++number;
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
      if (auto read = read_line(line, number); !read) return std::unexpected(read.error());
    }
    std::ranges::sort(surfaces_, {}, &BaselineSurface::did);
    return Baseline(std::move(surfaces_));
  }

 private:
  RunError line_error(std::size_t number, std::string_view message) const {
    return RunError(fmt::format("{}:{}: {}", file_, number, message));
  }

  RunResult<void> read_line(std::string_view line, std::size_t number) {
    const json object = json::parse(line, keep_needed_keys, false);
    const auto did_key = object.is_object() ? object.find("did") : object.end();
    if (!object.is_object() || did_key == object.end()) {
      return std::unexpected(line_error(number, "the line is not a JSON object with a \"did\""));
    }
    const std::optional<std::uint32_t> did = identifier(*did_key);
    if (!did) return std::unexpected(line_error(number, "the \"did\" is not a hexadecimal identifier"));
    if (const auto [first, added] = first_lines_.try_emplace(*did, number); !added) {
      return std::unexpected(
          line_error(number, fmt::format("0x{:08X} is listed twice: on line {} and on this line", *did, first->second)));
    }
    const auto picture = object.find("picture");
    if (picture == object.end()) {
      if (!pictured_) {
        return std::unexpected(RunError(fmt::format(
            "{} has no \"picture\" keys: it was written before surveys recorded each surface's picture; survey "
            "the earlier archive again to make it a baseline",
            file_)));
      }
      return std::unexpected(line_error(number, "the line has no \"picture\""));
    }
    pictured_ = true;
    BaselineSurface surface{.did = *did, .picture = {}, .surface_type = 0, .solid = false, .texture = {}};
    if (picture->is_null()) {
      surfaces_.push_back(surface);
      return {};
    }
    surface.picture = picture->is_string() ? parse_picture_digest(picture->get_ref<const std::string&>()) : std::nullopt;
    if (!surface.picture) return std::unexpected(line_error(number, "the \"picture\" is not 32 lower-case hexadecimal digits"));
    return read_flags(object, number, surface);
  }

  // The flag word, the solid flag and the texture: what tells a surface
  // whose flags changed from one that is the same.
  RunResult<void> read_flags(const json& object, std::size_t number, BaselineSurface& surface) {
    const auto surface_type = identifier(object.value("surface_type", json()));
    const auto solid = object.find("solid");
    const auto texture = object.find("texture");
    const bool texture_ok = texture != object.end() && (texture->is_null() || identifier(*texture));
    if (!surface_type || solid == object.end() || !solid->is_boolean() || !texture_ok) {
      return std::unexpected(line_error(
          number, "a decoded surface needs its \"surface_type\", \"solid\" and \"texture\" as a survey writes them"));
    }
    surface.surface_type = *surface_type;
    surface.solid = solid->get<bool>();
    if (!texture->is_null()) surface.texture = identifier(*texture);
    surfaces_.push_back(surface);
    return {};
  }

  std::string file_;
  std::vector<BaselineSurface> surfaces_;
  std::map<std::uint32_t, std::size_t> first_lines_;  // identifier -> its line
  bool pictured_ = false;                             // a line so far had a "picture"
};

}  // namespace

Baseline::Baseline(std::vector<BaselineSurface> surfaces) : surfaces_(std::move(surfaces)) {}

const BaselineSurface* Baseline::find(std::uint32_t did) const {
  const auto it = std::ranges::lower_bound(surfaces_, did, {}, &BaselineSurface::did);
  return it != surfaces_.end() && it->did == did ? &*it : nullptr;
}

RunResult<Baseline> read_baseline(const std::filesystem::path& dir) {
  if (auto checked = check_directory(dir); !checked) return std::unexpected(checked.error());
  const std::filesystem::path path = dir / kBaselineFile;
  const auto text = read_whole(path);
  if (!text) return std::unexpected(text.error());
  return BaselineReader(path.string()).read(*text);
}

}  // namespace tarnvale::workbench
