// The material model file, little-endian:
//   "TVMATMDL"                 magic
//   u32 version                1
//   u32 feature count          the inputs the trees read (kMaterialFeatureCount)
//   u32 category count, then per category: u8 length, the name's bytes
//   u32 source count, then per source: u8 length, the name's bytes,
//       u32 count per category, u8 has held-out accuracy, f64 accuracy
//   u8 has pooled held-out accuracy, f64 accuracy
//   u32 tree count, then per tree: u32 category, u32 node count, then per
//       node: i32 left, i32 right (-1 both for a leaf), u32 input,
//       f32 threshold or leaf score, u8 missing inputs go left
//   u64 XXH3-64 of every byte before it
// The checksum turns away damage before anything is read; the counts are
// still checked against the bytes that remain, and the trees' shape so
// that a walk through them always ends, as a file need not come from here.
#include <cmath>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "material_model_trees.hpp"
#include "override_category.hpp"
#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

namespace {

// The file's first eight bytes; from_bytes compares them before anything else.
constexpr std::string_view kMagic = "TVMATMDL";
constexpr std::uint32_t kVersion = 1;
// read_categories refuses a count outside 2 to 64, and read_sources a count above 1024.
constexpr std::uint32_t kMaxCategories = 64;
constexpr std::uint32_t kMaxSources = 1024;
// Far above any model (a few megabytes); a larger file is not one.
constexpr std::uintmax_t kMaxFileSize = 256u << 20;

// Appends each value's in-memory bytes as they are; Reader copies them back the same way.
class Writer {
 public:
  template <class T>
  void put(T value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
  }
  void put_name(const std::string& name) {
    // The length is a single byte; to_bytes cuts source names to 255 bytes before they get here.
    put(static_cast<std::uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
  }
  void put_accuracy(const std::optional<double>& accuracy) {
    put(static_cast<std::uint8_t>(accuracy.has_value()));
    // An absent accuracy still writes 0.0, so every accuracy field is 9 bytes and the reader needs
    // no branch to find the next field.
    put(accuracy.value_or(0.0));
  }
  std::vector<std::uint8_t> bytes;
};

// Reads the fields after the checksum has vouched for them; a failure here
// is a file written by a faulty program, still reported and never trusted.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> body) : cursor_(body) {}

  template <class T>
  std::expected<T, std::string> get() {
    // Every short read becomes the same message; the cursor's own error is not passed on.
    auto value = cursor_.read<T>();
    if (!value) return std::unexpected("it ends inside a field");
    return *value;
  }
  std::expected<std::string, std::string> get_name() {
    const auto length = get<std::uint8_t>();
    if (!length) return std::unexpected(length.error());
    const auto bytes = cursor_.read_bytes(*length);
    if (!bytes) return std::unexpected("it ends inside a name");
    return std::string(bytes->begin(), bytes->end());
  }
  std::expected<std::optional<double>, std::string> get_accuracy() {
    const auto has = get<std::uint8_t>();
    // Both parts are read before either is checked, so any truncation inside the field gives one
    // message.
    const auto value = get<double>();
    if (!has || !value) return std::unexpected("it ends inside an accuracy");
    // The flag must be 0 or 1, and the value must lie in [0, 1] even when absent; the negated test
    // also turns away NaN.
    if (*has > 1 || !(*value >= 0.0 && *value <= 1.0)) return std::unexpected("an accuracy is out of range");
    return *has ? std::optional<double>(*value) : std::nullopt;
  }
  std::size_t remaining() const { return cursor_.remaining(); }

 private:
  ByteCursor cursor_;
};

// XXH3 64-bit hash, appended by to_bytes and compared in from_bytes.
std::uint64_t checksum(std::span<const std::uint8_t> bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

struct Fields {
  std::vector<std::string> categories;
  std::vector<ModelSource> sources;
  std::optional<double> pooled;
  TreeEnsemble trees;
};

// Two i32 child links, a u32 input, an f32 value and a u8 flag: 17 bytes per node.
constexpr std::size_t kNodeBytes = 4 + 4 + 4 + 4 + 1;

std::expected<TreeNode, std::string> read_node(Reader& in) {
  auto left = TRY(in.get<std::int32_t>());
  auto right = TRY(in.get<std::int32_t>());
  auto feature = TRY(in.get<std::uint32_t>());
  auto value = TRY(in.get<float>());
  auto missing_left = TRY(in.get<std::uint8_t>());
  // Any nonzero byte means missing inputs go left.
  return TreeNode{left, right, feature, value, missing_left != 0};
}

std::expected<TreeEnsemble, std::string> read_trees(Reader& in, std::size_t categories) {
  TreeEnsemble ensemble{static_cast<std::uint32_t>(categories), static_cast<std::uint32_t>(kMaterialFeatureCount), {}};
  auto count = TRY(in.get<std::uint32_t>());
  // Each tree needs at least 8 bytes for its category and node count, so a count above remaining /
  // 8 cannot fit and is refused before looping.
  if (count > in.remaining() / 8) return std::unexpected("its tree count is larger than the file");
  for (std::uint32_t t = 0; t < count; ++t) {
    DecisionTree tree;
    auto category = TRY(in.get<std::uint32_t>());
    auto nodes = TRY(in.get<std::uint32_t>());
    // The same bound at 17 bytes per node: 170 remaining bytes allow at most 10 nodes, which also
    // caps how far the vector can grow.
    if (nodes > in.remaining() / kNodeBytes) return std::unexpected("a tree's node count is larger than the file");
    tree.class_index = category;
    for (std::uint32_t n = 0; n < nodes; ++n) {
      auto node = TRY(read_node(in));
      tree.nodes.push_back(node);
    }
    ensemble.trees.push_back(std::move(tree));
  }
  // The trees are the last field, so any leftover byte means the body does not follow the layout.
  if (in.remaining() != 0) return std::unexpected("bytes follow the trees");
  // fault() inspects the assembled trees, and any text it returns becomes the error.
  if (const char* fault = ensemble.fault()) return std::unexpected(fault);
  return ensemble;
}

std::expected<std::vector<std::string>, std::string> read_categories(Reader& in) {
  auto count = TRY(in.get<std::uint32_t>());
  // Fewer than two categories cannot make a model, matching train's own refusal.
  if (count < 2 || count > kMaxCategories) return std::unexpected(fmt::format("it has {} categories", count));
  std::vector<std::string> categories;
  for (std::uint32_t c = 0; c < count; ++c) {
    auto name = TRY(in.get_name());
    if (const auto problem = category_problem(name)) return std::unexpected(*problem);
    // Strictly ascending rules out duplicates and keeps binary-search lookups of categories
    // correct.
    if (!categories.empty() && !(categories.back() < name)) return std::unexpected("its categories are out of order");
    categories.push_back(std::move(name));
  }
  return categories;
}

std::expected<std::vector<ModelSource>, std::string> read_sources(Reader& in, std::size_t categories) {
  auto count = TRY(in.get<std::uint32_t>());
  // Sources are capped by a fixed limit rather than by the remaining bytes; each read still fails
  // once the body runs out.
  if (count > kMaxSources) return std::unexpected(fmt::format("it has {} training sources", count));
  std::vector<ModelSource> sources;
  for (std::uint32_t s = 0; s < count; ++s) {
    ModelSource source;
    auto name = TRY(in.get_name());
    source.name = std::move(name);
    // One u32 count per category, so the categories must be read before the sources.
    for (std::size_t c = 0; c < categories; ++c) {
      auto n = TRY(in.get<std::uint32_t>());
      source.counts.push_back(n);
    }
    auto accuracy = TRY(in.get_accuracy());
    source.held_out_accuracy = accuracy;
    sources.push_back(std::move(source));
  }
  return sources;
}

std::expected<Fields, std::string> read_fields(Reader& in) {
  Fields f;
  auto features = TRY(in.get<std::uint32_t>());
  // The count must equal this build's exactly, because trees address inputs by position.
  if (features != kMaterialFeatureCount) {
    return std::unexpected(fmt::format("its trees read {} inputs; this build gives {}", features, kMaterialFeatureCount));
  }
  auto categories = TRY(read_categories(in));
  f.categories = std::move(categories);
  auto sources = TRY(read_sources(in, f.categories.size()));
  f.sources = std::move(sources);
  auto pooled = TRY(in.get_accuracy());
  f.pooled = pooled;
  auto trees = TRY(read_trees(in, f.categories.size()));
  f.trees = std::move(trees);
  return f;
}

}  // namespace

std::vector<std::uint8_t> MaterialModel::to_bytes() const {
  Writer out;
  // Magic and version form the first 12 bytes, which from_bytes reads directly before checking the
  // hash.
  out.bytes.assign(kMagic.begin(), kMagic.end());
  out.put(kVersion);
  out.put(static_cast<std::uint32_t>(kMaterialFeatureCount));
  out.put(static_cast<std::uint32_t>(categories_.size()));
  for (const std::string& c : categories_) out.put_name(c);
  out.put(static_cast<std::uint32_t>(sources_.size()));
  for (const ModelSource& s : sources_) {
    // Long source names are cut to fit the one-byte length; category names are written whole.
    out.put_name(s.name.size() > 255 ? s.name.substr(0, 255) : s.name);
    for (std::uint32_t n : s.counts) out.put(n);
    out.put_accuracy(s.held_out_accuracy);
  }
  out.put_accuracy(held_out_accuracy_);
  const TreeEnsemble& ensemble = trees_->ensemble;
  out.put(static_cast<std::uint32_t>(ensemble.trees.size()));
  for (const DecisionTree& tree : ensemble.trees) {
    out.put(tree.class_index);
    out.put(static_cast<std::uint32_t>(tree.nodes.size()));
    for (const TreeNode& node : tree.nodes) {
      out.put(node.left);
      out.put(node.right);
      out.put(node.feature);
      out.put(node.value);
      out.put(static_cast<std::uint8_t>(node.missing_left));
    }
  }
  // The hash covers everything before it, including the magic and version.
  out.put(checksum(out.bytes));
  return std::move(out.bytes);
}

std::expected<MaterialModel, std::string> MaterialModel::from_bytes(std::span<const std::uint8_t> bytes,
                                                                    const std::string& file_name) {
  const auto fail = [&](std::string_view why) {
    return std::unexpected(fmt::format("{} is not a usable material model: {}", file_name, why));
  };
  // A short or wrong prefix is reported as not a model file at all, before any size is checked.
  if (bytes.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
    return fail("it is not a material model file");
  }
  // Magic, version and checksum: 8 + 4 + 8 = 20 bytes is the least that can be checked.
  constexpr std::size_t kSmallest = kMagic.size() + 4 + 8;
  if (bytes.size() < kSmallest) return fail("it is truncated");
  std::uint32_t version = 0;
  std::memcpy(&version, bytes.data() + kMagic.size(), sizeof version);
  if (version != kVersion) {
    return fail(fmt::format("it is of version {}; this build reads version {}", version, kVersion));
  }
  // The version is checked before the hash, so a file of another version gets a version message
  // rather than a damage one.
  const auto body = bytes.subspan(0, bytes.size() - 8);
  std::uint64_t stored = 0;
  std::memcpy(&stored, bytes.data() + body.size(), sizeof stored);
  if (stored != checksum(body)) return fail("it is damaged or truncated (its checksum does not match)");

  // Fields begin after magic and version, and the Reader sees only the body, so the checksum is
  // never read as data.
  Reader in(body.subspan(kMagic.size() + 4));
  auto fields = read_fields(in);
  if (!fields) return fail(fields.error());
  return MaterialModel(std::move(fields->categories), std::move(fields->sources), fields->pooled,
                       std::make_unique<Trees>(Trees{std::move(fields->trees)}));
}

std::expected<MaterialModel, std::string> MaterialModel::load(const std::filesystem::path& path) {
  std::error_code error;
  // The size is taken first, so an oversized file is refused without reading it and the buffer is
  // sized exactly.
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected(fmt::format("cannot read the material model {}: {}", path.string(), error.message()));
  // An oversized file gets the same message as a wrong magic.
  if (size > kMaxFileSize) {
    return std::unexpected(fmt::format("{} is not a usable material model: it is not a material model file",
                                       path.string()));
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  // A file that turns out shorter than its reported size makes the read fail, which is reported
  // without a reason.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return std::unexpected(fmt::format("cannot read the material model {}", path.string()));
  }
  return from_bytes(bytes, path.string());
}

std::expected<void, std::string> MaterialModel::save(const std::filesystem::path& path) const {
  const std::vector<std::uint8_t> bytes = to_bytes();
  // The bytes go to path plus ".partial" and replace path only after a full write and flush, so a
  // failed write leaves an existing model at path as it was.
  std::filesystem::path partial = path;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      std::error_code ignored;
      // The partial file is removed on failure, and an error from removing it is ignored.
      std::filesystem::remove(partial, ignored);
      return std::unexpected(fmt::format("cannot write the material model {}", path.string()));
    }
  }
  // The stream's scope has ended, so the file is closed before it is renamed.
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) return std::unexpected(fmt::format("cannot write the material model {}: {}", path.string(), error.message()));
  return {};
}

}  // namespace tarnvale
