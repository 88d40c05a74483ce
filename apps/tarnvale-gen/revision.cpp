/*
 * Makes a later version of a portal archive. It surveys every surface, picks disjoint small sets
 * to edit, re-flag, remove or move, and adds a few new textured surfaces. Replacement and new
 * records collect in one map keyed by identifier. The builder then copies every untouched earlier
 * entry and adds that map, so each identifier is either copied or written anew, never both. Every
 * choice comes from the seed, so the plan and the new pictures repeat for the same input.
 */
#include "revision.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include <fmt/format.h>

#include "archive_builder.hpp"
#include "materials.hpp"
#include "random.hpp"
#include "tarnvale/dat/dat_database.hpp"
#include "tarnvale/dat/file_type/surface.hpp"
#include "tarnvale/dat/picture_digest.hpp"
#include "tarnvale/dat/surface_decode.hpp"
#include "tarnvale/workbench/output/output_file.hpp"
#include "tarnvale/workbench/runtime/parallel_for.hpp"
#include "texture_records.hpp"

namespace tarnvale_gen {

namespace {

using tarnvale::DatDatabase;
using tarnvale::tools::RunError;
using tarnvale::tools::RunResult;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSurfaceType = 0x08;
constexpr std::uint32_t kLuminous = tarnvale::Surface::kLuminous;
// An edited picture is stored uncompressed as A8R8G8B8; larger ones are left alone.
constexpr std::uint64_t kMaxEditedPixels = 1024 * 1024;
// The side of the square picture drawn for each added surface.
constexpr std::uint32_t kNewSide = 64;

// The record type is the identifier's top byte. Example: 0x08000012 gives 0x08.
std::uint32_t type_of(std::uint32_t id) { return id >> 24; }

// What the earlier version's survey knows of a surface.
struct Before {
  std::uint32_t did = 0;
  std::optional<tarnvale::PictureDigest> picture;  // absent when it fails
  bool editable = false;                           // textured, with pixels, small enough
};

// Decodes every surface in parallel. Each task writes only its own slot, so the results keep the
// order of ids whatever the thread count. A failed decode leaves picture empty and editable false.
std::vector<Before> decode_all(const DatDatabase& portal, const std::vector<std::uint32_t>& ids) {
  std::vector<Before> surfaces(ids.size());
  tarnvale::workbench::parallel_for(ids.size(), tarnvale::workbench::default_jobs(), [&](unsigned, std::size_t i) {
    surfaces[i].did = ids[i];
    const auto decoded = tarnvale::decode_surface(portal, ids[i]);
    if (!decoded) return;
    surfaces[i].picture = tarnvale::picture_digest(decoded->pixels, decoded->width, decoded->height);
    // Solid surfaces have no pixels to edit. The product is widened to 64 bits before it is
    // compared with the limit.
    surfaces[i].editable = !decoded->solid && decoded->width > 0 && decoded->height > 0 &&
                           std::uint64_t{decoded->width} * decoded->height <= kMaxEditedPixels;
  });
  return surfaces;
}

// The surfaces picked for each change; disjoint.
struct Plan {
  std::vector<std::uint32_t> edited, flagged, removed, moved;
  std::size_t added = 0;
};

// Counts how many surfaces share each picture, then walks a seeded shuffle of the surfaces. Each
// surface joins at most one change, in priority order: moved, edited, flagged, removed. Edited is
// capped at 2 % of the surfaces and the others at 1 %, each at least one. Example: 250 surfaces
// give 5 edited and 2 of each other change, plus 2 added. Surfaces met after every cap is full
// stay the same.
Plan plan_revision(const std::vector<Before>& surfaces, std::uint64_t seed) {
  std::map<tarnvale::PictureDigest, std::size_t> holders;
  for (const Before& s : surfaces) {
    if (s.picture) ++holders[*s.picture];
  }
  std::vector<const Before*> order;
  for (const Before& s : surfaces) order.push_back(&s);
  tarnvale_gen::Random random(seed);
  // The shuffle decides which surfaces change; it moves pointers, so the survey itself stays in
  // identifier order.
  random.shuffle(order);

  const std::size_t n = surfaces.size();
  const std::size_t two_percent = std::max<std::size_t>(1, n / 50), one_percent = std::max<std::size_t>(1, n / 100);
  Plan plan;
  plan.added = one_percent;
  for (const Before* s : order) {
    // A moved surface's picture must be its own, or the move is ambiguous or
    // looks like a surface that stays.
    if (plan.moved.size() < one_percent && s->picture && holders[*s->picture] == 1) {
      plan.moved.push_back(s->did);
    } else if (plan.edited.size() < two_percent && s->editable) {
      plan.edited.push_back(s->did);
    } else if (plan.flagged.size() < one_percent && s->picture) {
      plan.flagged.push_back(s->did);
    } else if (plan.removed.size() < one_percent) {
      plan.removed.push_back(s->did);
    }
  }
  // Sorted so each list, and the work done from it below, goes in identifier order.
  for (auto* list : {&plan.edited, &plan.flagged, &plan.removed, &plan.moved}) std::ranges::sort(*list);
  return plan;
}

// Identifiers above every one of their type in the archive.
class FreshIds {
 public:
  // Keeps the largest identifier stored for each record type.
  explicit FreshIds(const DatDatabase& portal) {
    for (const auto& entry : portal.entries()) last_[type_of(entry.id)] = std::max(last_[type_of(entry.id)], entry.id);
  }
  std::uint32_t next(std::uint32_t type) {
    std::uint32_t& last = last_[type];
    // For a type with nothing stored, the first identifier is type << 24 plus one; otherwise it is
    // one above the largest. Example: a last identifier of 0x08000010 gives 0x08000011.
    last = std::max(last, type << 24) + 1;
    return last;
  }

 private:
  std::map<std::uint32_t, std::uint32_t> last_;
};

// A textured Surface record pointing at a new SurfaceTexture of one Texture
// of the given RGBA pixels (stored as A8R8G8B8), written into `records`.
Bytes textured_with(std::map<std::uint32_t, Bytes>& records, FreshIds& ids, const tarnvale::Surface& surface,
                    std::uint32_t width, std::uint32_t height, const Bytes& rgba) {
  using namespace tarnvale::testing;
  // Each call takes a texture identifier and a surface texture identifier from ids and adds both
  // records to records, beside the surface bytes it returns.
  TextureRecord texture{.id = ids.next(0x06), .width = static_cast<std::int32_t>(width),
                        .height = static_cast<std::int32_t>(height), .format = format_code::kA8R8G8B8};
  texture.source.reserve(rgba.size());
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Reorders each RGBA pixel into B, G, R, A bytes for A8R8G8B8 storage.
    texture.source.insert(texture.source.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
  }
  records[texture.id] = texture.bytes();
  const std::uint32_t chain = ids.next(0x05);
  records[chain] = SurfaceTextureRecord{.id = chain, .textures = {texture.id}}.bytes();
  // Keeps the original palette when the surface has texture references, else 0. Translucency,
  // luminosity and diffuse carry over.
  const std::uint32_t palette = surface.texture_refs ? surface.texture_refs->orig_palette_id : 0;
  return textured_surface(surface.surface_type, chain, palette,
                          {.translucency = surface.translucency, .luminosity = surface.luminosity,
                           .diffuse = surface.diffuse});
}

// The surface's picture with the colours of its top-left quarter inverted:
// every pixel there changes, its alpha stays.
RunResult<Bytes> edited_surface(const DatDatabase& portal, std::uint32_t did, std::map<std::uint32_t, Bytes>& records,
                                 FreshIds& ids) {
  std::optional<tarnvale::Surface> surface;
  if (const auto bytes = portal.get_file(did)) {
    if (auto unpacked = tarnvale::Surface::unpack(*bytes)) surface = std::move(*unpacked);
  }
  auto decoded = tarnvale::decode_surface(portal, did);
  // Both the record and its pixels are read again; if either fails, the whole revision ends with
  // an error.
  if (!surface || !decoded) return std::unexpected(RunError(fmt::format("cannot read the surface 0x{:08X} again", did)));
  Bytes& rgba = decoded->pixels;
  // The (n + 1) / 2 bounds include the middle row and column of odd sizes. Example: a 5 x 3
  // picture inverts 3 x 2 pixels. Only bytes 0 to 2 flip; alpha, at byte 3, stays.
  for (std::uint32_t y = 0; y < (decoded->height + 1) / 2; ++y) {
    for (std::uint32_t x = 0; x < (decoded->width + 1) / 2; ++x) {
      const std::size_t at = (std::size_t{y} * decoded->width + x) * 4;
      for (std::size_t c = 0; c < 3; ++c) rgba[at + c] = static_cast<std::uint8_t>(255 - rgba[at + c]);
    }
  }
  return textured_with(records, ids, *surface, decoded->width, decoded->height, rgba);
}

// A new textured surface of a material drawn for it.
Bytes new_surface(std::map<std::uint32_t, Bytes>& records, FreshIds& ids, tarnvale_gen::Random& random) {
  // The material and the drawing seed both come from random, so each added surface uses its draws
  // in turn.
  const Material material = kMaterials[random.below(static_cast<std::uint32_t>(std::size(kMaterials)))];
  const Image image = draw_material(material, kNewSide, kNewSide, random.next());
  // A bare surface without texture references, so textured_with gives it palette 0.
  tarnvale::Surface surface;
  surface.surface_type = 0x2;
  surface.luminosity = 1.0f;
  surface.diffuse = 1.0f;
  return textured_with(records, ids, surface, image.width, image.height, image.rgba);
}

// A copy made beside its name and renamed into place, like every file written.
RunResult<void> copy_whole(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Writes beside the target first, so `to` appears only once it is whole. The error message is
  // saved before remove reuses ec, and the part file is removed on any failure.
  std::filesystem::path part = to;
  part += ".part";
  std::error_code ec;
  std::filesystem::copy_file(from, part, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(part, to, ec);
  if (ec) {
    const std::string why = ec.message();
    std::filesystem::remove(part, ec);
    return std::unexpected(RunError(fmt::format("cannot copy {} to {}: {}", from.string(), to.string(), why)));
  }
  return {};
}

// Rows come out in identifier order because the map is sorted. moved_from is left empty when it is
// zero.
std::string revision_csv(const std::map<std::uint32_t, std::pair<std::string, std::uint32_t>>& changes) {
  std::string text = "did,change,moved_from\n";
  for (const auto& [did, change] : changes) {
    text += fmt::format("0x{:08X},{},{}\n", did, change.first,
                        change.second ? fmt::format("0x{:08X}", change.second) : std::string());
  }
  return text;
}

}  // namespace

RunResult<void> revise_pair(const std::filesystem::path& pair_dir, const std::filesystem::path& out,
                            std::uint64_t seed) {
  const std::filesystem::path portal_path = pair_dir / "client_portal.dat";
  auto opened = DatDatabase::open(portal_path);
  if (!opened) {
    return std::unexpected(RunError(fmt::format("cannot open {}: {}", portal_path.string(), opened.error().message())));
  }
  const DatDatabase& portal = *opened;
  std::vector<std::uint32_t> surface_ids;
  for (const auto& entry : portal.entries()) {
    if (type_of(entry.id) == kSurfaceType) surface_ids.push_back(entry.id);
  }
  // Sorted, so the order fed to the survey and the plan does not depend on the order in which
  // entries are listed.
  std::ranges::sort(surface_ids);
  const std::vector<Before> before = decode_all(portal, surface_ids);
  const Plan plan = plan_revision(before, seed);

  // What the later version holds in place of the earlier records, and adds.
  std::map<std::uint32_t, Bytes> records;
  std::set<std::uint32_t> dropped(plan.removed.begin(), plan.removed.end());
  std::map<std::uint32_t, std::pair<std::string, std::uint32_t>> changes;  // did -> change, moved from
  // Every surface starts as same, or as failed if it did not decode; the loops below overwrite the
  // ones that change.
  for (const Before& s : before) changes[s.did] = {s.picture ? "same" : "failed", 0};
  FreshIds ids(portal);
  // Edited surfaces keep their identifier, and their new record replaces the old one.
  for (std::uint32_t did : plan.edited) {
    auto edited = edited_surface(portal, did, records, ids);
    if (!edited) return std::unexpected(edited.error());
    records[did] = std::move(*edited);
    changes[did].first = "picture";
  }
  for (std::uint32_t did : plan.flagged) {
    auto bytes = portal.get_file(did);
    if (!bytes || bytes->size() < 4) return std::unexpected(RunError(fmt::format("cannot read 0x{:08X} again", did)));
    (*bytes)[0] ^= static_cast<std::uint8_t>(kLuminous);
    records[did] = std::move(*bytes);
    changes[did].first = "flags";
  }
  // Removed surfaces are only in dropped and get no record.
  for (std::uint32_t did : plan.removed) changes[did] = {"removed", 0};
  // A moved surface keeps its bytes under a fresh identifier above every stored surface. The old
  // identifier is dropped and reported removed; the new one is reported new, naming the old one.
  for (std::uint32_t did : plan.moved) {
    auto bytes = portal.get_file(did);
    if (!bytes) return std::unexpected(RunError(fmt::format("cannot read 0x{:08X} again", did)));
    const std::uint32_t to = ids.next(kSurfaceType);
    records[to] = std::move(*bytes);
    dropped.insert(did);
    changes[did] = {"removed", 0};
    changes[to] = {"new", did};
  }
  // A forked stream for the new pictures, kept apart from the planning shuffle that used the same
  // seed.
  Random random = Random(seed).fork(1);
  for (std::size_t i = 0; i < plan.added; ++i) {
    Bytes surface = new_surface(records, ids, random);
    // The surface identifier is taken after its texture records, so identifiers are handed out in
    // the same order on every run.
    const std::uint32_t did = ids.next(kSurfaceType);
    records[did] = std::move(surface);
    changes[did] = {"new", 0};
  }

  // Keeps the earlier archive's block size.
  tarnvale::testing::ArchiveBuilder builder({.block_size = portal.header().block_size, .entries_per_node = 61,
                                             .scatter_blocks = false, .seed = seed});
  for (const auto& entry : portal.entries()) {
    // Dropped and replaced entries are skipped here. Copied entries keep their compression flag,
    // while replacements and additions come from records afterwards.
    if (dropped.contains(entry.id) || records.contains(entry.id)) continue;
    auto bytes = portal.get_file(entry.id);
    if (!bytes) return std::unexpected(RunError(fmt::format("cannot copy 0x{:08X}: {}", entry.id, bytes.error().message())));
    builder.add(entry.id, std::move(*bytes), entry.compressed());
  }
  for (auto& [id, bytes] : records) builder.add(id, std::move(bytes));

  // The directory is made before the archive is built; the other files are written only after the
  // portal archive succeeds.
  if (auto made = tarnvale::workbench::create_directory_tree(out); !made) return made;
  const auto archive = builder.build();
  if (auto written = tarnvale::workbench::write_file(out / "client_portal.dat",
                                                     std::span(archive.bytes.data(), archive.bytes.size()));
      !written) {
    return written;
  }
  // The cell archive and the manifest are copied byte for byte.
  for (const char* name : {"client_cell_1.dat", "manifest.txt"}) {
    if (auto copied = copy_whole(pair_dir / name, out / name); !copied) return copied;
  }
  if (auto written = tarnvale::workbench::write_file(out / kRevisionFile, revision_csv(changes)); !written) return written;
  fmt::print("Wrote a revision of {} into {}: pictures edited {}, flags changed {}, new {}, removed {}, moved {}\n",
             pair_dir.string(), out.string(), plan.edited.size(), plan.flagged.size(), plan.added,
             plan.removed.size(), plan.moved.size());
  return {};
}

}  // namespace tarnvale_gen
