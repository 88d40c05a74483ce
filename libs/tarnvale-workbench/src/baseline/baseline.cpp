#include "tarnvale/workbench/baseline/baseline.hpp"

#include <algorithm>
#include <map>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tarnvale/dat/archive_file.hpp"
#include "tarnvale/dat/hex_identifier.hpp"
#include "tarnvale/workbench/runtime/interrupt.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"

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

// Reads a line of JSON keeping only the top-level keys a baseline needs,
// with their values when those are null, booleans or text: the look-alike
// lists and statistics that make up most of a line are read past without
// building anything. The result is an object, or discarded (not JSON, or not
// an object at the top).
class NeededKeys : public nlohmann::json_sax<json> {
 public:
  json object = json::object();
  bool is_object = false;

  bool null() override { return keep(json(nullptr)); }
  bool boolean(bool value) override { return keep(json(value)); }
  bool number_integer(number_integer_t value) override { return keep(json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return keep(json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return keep(json(value)); }
  bool string(string_t& value) override { return keep(json(value)); }
  bool binary(binary_t&) override { return keep(json()); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) is_object = true;
    return open();
  }
  bool key(string_t& name) override {
    if (depth_ == 1) key_ = name;
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    is_object = false;
    return false;
  }

 private:
  static bool needed(const std::string& key) {
    return key == "did" || key == "picture" || key == "surface_type" || key == "solid" || key == "texture";
  }
  // A value at the top level of the object; a nested one (or one at the
  // very top, which is no object) leaves nothing.
  bool keep(json value) {
    if (depth_ == 1 && needed(key_)) object[key_] = std::move(value);
    return true;
  }
  bool open() {
    keep(json::object());  // a container under a needed key is kept as such, and fails its check
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  std::string key_;
};

// The needed keys of a line, or a discarded value.
json parse_needed_keys(std::string_view line) {
  NeededKeys keys;
  const bool parsed = json::sax_parse(line, &keys, json::input_format_t::json, true, false);
  if (!parsed || !keys.is_object) return json(json::value_t::discarded);
  return std::move(keys.object);
}

// A line's identifier written as a survey writes it: text the tools read as --did.
std::optional<std::uint32_t> identifier(const json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto id = parse_hex_identifier(value.get_ref<const std::string&>());
  return id ? std::optional(*id) : std::nullopt;
}

// What one line holds, read on its own: the lines of a file are read on
// several workers, then judged in order (read_lines), so that the first
// problem of the file is the one reported.
struct LineReading {
  std::size_t number = 0;
  std::optional<std::string> did_problem;      // no usable "did": nothing else is looked at
  BaselineSurface surface{};
  bool has_picture = false;
  std::optional<std::string> surface_problem;  // its picture or flags not as a survey writes them
};

// The flag word, the solid flag and the texture: what tells a surface
// whose flags changed from one that is the same.
std::optional<std::string> read_flags(const json& object, BaselineSurface& surface) {
  const auto surface_type = identifier(object.value("surface_type", json()));
  const auto solid = object.find("solid");
  const auto texture = object.find("texture");
  const bool texture_ok = texture != object.end() && (texture->is_null() || identifier(*texture));
  if (!surface_type || solid == object.end() || !solid->is_boolean() || !texture_ok) {
    return "a decoded surface needs its \"surface_type\", \"solid\" and \"texture\" as a survey writes them";
  }
  surface.surface_type = *surface_type;
  surface.solid = solid->get<bool>();
  if (!texture->is_null()) surface.texture = identifier(*texture);
  return std::nullopt;
}

LineReading read_line(std::string_view line, std::size_t number) {
  LineReading reading;
  reading.number = number;
  const json object = parse_needed_keys(line);
  const auto did_key = object.is_object() ? object.find("did") : object.end();
  if (!object.is_object() || did_key == object.end()) {
    reading.did_problem = "the line is not a JSON object with a \"did\"";
    return reading;
  }
  const std::optional<std::uint32_t> did = identifier(*did_key);
  if (!did) {
    reading.did_problem = "the \"did\" is not a hexadecimal identifier";
    return reading;
  }
  reading.surface.did = *did;
  const auto picture = object.find("picture");
  reading.has_picture = picture != object.end();
  if (!reading.has_picture || picture->is_null()) return reading;
  reading.surface.picture =
      picture->is_string() ? parse_picture_digest(picture->get_ref<const std::string&>()) : std::nullopt;
  if (!reading.surface.picture) {
    reading.surface_problem = "the \"picture\" is not 32 lower-case hexadecimal digits";
    return reading;
  }
  reading.surface_problem = read_flags(object, reading.surface);
  return reading;
}

// The lines that are not blank, with their 1-based numbers.
std::vector<std::pair<std::string_view, std::size_t>> split_lines(std::string_view text) {
  std::vector<std::pair<std::string_view, std::size_t>> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") != std::string_view::npos) lines.emplace_back(line, number);
  }
  return lines;
}

// The readings judged in line order: the first problem wins, an identifier
// may be listed once, and a file whose lines have no "picture" from the
// start was written before surveys recorded pictures.
RunResult<Baseline> judge(std::span<const LineReading> readings, const std::string& file) {
  auto problem = [&](std::size_t number, std::string_view message) {
    return std::unexpected(RunError(fmt::format("{}:{}: {}", file, number, message)));
  };
  std::vector<BaselineSurface> surfaces;
  std::map<std::uint32_t, std::size_t> first_lines;  // identifier -> its line
  bool pictured = false;                             // a line so far had a "picture"
  for (const LineReading& r : readings) {
    if (r.did_problem) return problem(r.number, *r.did_problem);
    if (const auto [first, added] = first_lines.try_emplace(r.surface.did, r.number); !added) {
      return problem(r.number, fmt::format("0x{:08X} is listed twice: on line {} and on this line", r.surface.did,
                                           first->second));
    }
    if (!r.has_picture && !pictured) {
      return std::unexpected(RunError(fmt::format(
          "{} has no \"picture\" keys: it was written before surveys recorded each surface's picture; survey "
          "the earlier archive again to make it a baseline",
          file)));
    }
    if (!r.has_picture) return problem(r.number, "the line has no \"picture\"");
    pictured = true;
    if (r.surface_problem) return problem(r.number, *r.surface_problem);
    surfaces.push_back(r.surface);
  }
  std::ranges::sort(surfaces, {}, &BaselineSurface::did);
  return Baseline(std::move(surfaces));
}

}  // namespace

Baseline::Baseline(std::vector<BaselineSurface> surfaces) : surfaces_(std::move(surfaces)) {}

const BaselineSurface* Baseline::find(std::uint32_t did) const {
  const auto it = std::ranges::lower_bound(surfaces_, did, {}, &BaselineSurface::did);
  return it != surfaces_.end() && it->did == did ? &*it : nullptr;
}

RunResult<Baseline> read_baseline(const std::filesystem::path& dir, unsigned jobs) {
  if (auto checked = check_directory(dir); !checked) return std::unexpected(checked.error());
  const std::filesystem::path path = dir / kBaselineFile;
  const auto text = read_whole(path);
  if (!text) return std::unexpected(text.error());
  const auto lines = split_lines(*text);
  std::vector<LineReading> readings(lines.size());
  parallel_for(lines.size(), jobs, [&](unsigned, std::size_t i) { readings[i] = read_line(lines[i].first, lines[i].second); });
  if (interrupted()) return std::unexpected(interrupted_error());
  return judge(readings, path.string());
}

}  // namespace tarnvale::workbench
