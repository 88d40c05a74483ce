// A landblock scan over a generated cell archive of about 300,000 entries
// with one landblock holding 300 interior cells and 300 placed objects,
// beside the time to open that archive. A second scan decodes every
// placed object again for each reference (no reuse of decoded records), as
// the baseline for the per-scan cache.
#include <benchmark/benchmark.h>

#include "archive_builder.hpp"
#include "geometry_records.hpp"
#include "tarnvale/dat/polygon_refs.hpp"
#include "tarnvale/dat/file_type/env_cell.hpp"
#include "tarnvale/dat/landblock.hpp"
#include "temp_dir.hpp"

namespace {

using tarnvale::PolygonRefCounts;
using tarnvale::DatDatabase;
using namespace tarnvale::testing;

// Entry ids put the landblock in the high 16 bits: base is 0xA9B40000, cell 5 is 0xA9B40005 and
// the landblock's info record is 0xA9B4FFFE.
constexpr std::uint16_t kLandblock = 0xA9B4;
constexpr std::uint32_t kCells = 300;
constexpr std::uint32_t kObjects = 300;
constexpr std::uint32_t kFillerEntries = 300000;
constexpr std::uint32_t kGfxObjects = 40;
constexpr std::uint32_t kSetups = 10;

// Indices wrap, so many references share few objects: gfx_id(45) is 0x01000005 and setup_id(12) is
// 0x02000002, giving repeated ids that a per-scan cache can reuse.
std::uint32_t gfx_id(std::uint32_t i) { return 0x01000000u + i % kGfxObjects; }
std::uint32_t setup_id(std::uint32_t i) { return 0x02000000u + i % kSetups; }

// A graphics object of 64 drawing polygons over 8 surfaces.
Bytes bench_gfx(std::uint32_t id) {
  GfxObjFields fields;
  fields.id = id;
  // Surface ids stay within the 50 ids starting at 0x08000000, so graphics objects overlap in the
  // surfaces they use.
  for (std::uint32_t s = 0; s < 8; ++s) fields.surfaces.push_back(0x08000000u + (id + s) % 50);
  for (std::uint16_t v = 0; v < 32; ++v) fields.vertices.push_back({v, 1});
  auto vertex = [](int i) { return static_cast<std::uint16_t>(i % 32); };
  for (std::uint16_t p = 0; p < 64; ++p) {
    // Each polygon takes three consecutive vertices modulo 32; its two surface indices, p % 8 and
    // (p + 3) % 8, together reach all 8 surfaces.
    fields.drawing_polygons.push_back({p, 0, 2, static_cast<std::int16_t>(p % 8), static_cast<std::int16_t>((p + 3) % 8),
                                     {vertex(p), vertex(p + 1), vertex(p + 2)}});
  }
  fields.drawing_bsp = {"BPIN", 0, 0, {1, 2}, {}, {{"LEAF", 1, 0, {}, {}, {}}, {"LEAF", 2, 0, {}, {}, {}}}};
  return gfx_obj_bytes(fields);
}

struct Fixture {
  TempDir dir;

  Fixture() {
    ArchiveBuilder portal({1024, 61, false, 1});
    for (std::uint32_t i = 0; i < kGfxObjects; ++i) portal.add(gfx_id(i), bench_gfx(gfx_id(i)));
    for (std::uint32_t i = 0; i < kSetups; ++i) {
      SetupModelFields setup;
      setup.id = setup_id(i);
      // Setup i takes graphics objects 4i to 4i+3: setup 0 holds 0 to 3 and setup 9 holds 36 to
      // 39, so the ten setups cover all 40 objects once.
      for (std::uint32_t p = 0; p < 4; ++p) setup.parts.push_back(gfx_id(i * 4 + p));
      portal.add(setup.id, setup_model_bytes(setup));
    }
    portal.build().write(dir / "portal.dat");

    ArchiveBuilder cell({256, 61, false, 2});
    const std::uint32_t base = std::uint32_t{kLandblock} << 16;
    LandblockInfoFields info;
    // Odd indices place a graphics object and even ones a setup: i = 3 gives 0x01000003, i = 4
    // gives 0x02000004.
    for (std::uint32_t i = 0; i < kObjects; ++i) info.objects.push_back(i % 2 ? gfx_id(i) : setup_id(i));
    // Twenty buildings over ten setups, so each setup model appears as two buildings.
    for (std::uint32_t i = 0; i < 20; ++i) info.buildings.push_back({setup_id(i), 0, {{0, 0x0100, 0, {1, 2, 3}}}});
    cell.add(base | 0xFFFE, landblock_info_bytes(info));
    // Interior cells run from base|1 to base|300 (0xA9B4012C).
    for (std::uint32_t c = 1; c <= kCells; ++c) {
      EnvCellFields room;
      room.id = base | c;
      room.flags = 0x2;
      room.surfaces = {static_cast<std::uint16_t>(c % 50), 7, 9};
      room.static_objects = {gfx_id(c), setup_id(c)};
      cell.add(room.id, env_cell_bytes(room));
    }
    // Other landblocks' cells fill the directory.
    for (std::uint32_t i = 0; i < kFillerEntries; ++i) {
      // Filler fills 300 landblocks of 1000 cells: i = 0 gives 0x01000001 and i = 299999 gives
      // 0x022B03E8, all below landblock 0xA9B4, so none collide with the scanned ids.
      const std::uint32_t id = ((0x0100u + i / 1000) << 16) | (1 + i % 1000);
      cell.add(id, {static_cast<std::uint8_t>(i)});
    }
    cell.build().write(dir / "cell.dat");
  }
};

// Both archives are built on the first call and shared by every benchmark, so building happens
// before any timed loop.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// Aborts on failure, because the scans cannot run without both archives.
DatDatabase open_or_die(const std::filesystem::path& path) {
  auto db = DatDatabase::open(path);
  if (!db) std::abort();
  return std::move(*db);
}

void BM_OpenCellArchive(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto db = DatDatabase::open(f.dir / "cell.dat");
    benchmark::DoNotOptimize(db->entries().size());
  }
  // 300,000 filler entries, 300 cells and one info record: 300,301 entries.
  state.counters["entries"] = kFillerEntries + kCells + 1;
}

void BM_ScanLandblock(benchmark::State& state) {
  auto& f = fixture();
  const auto portal = open_or_die(f.dir / "portal.dat");
  const auto cell = open_or_die(f.dir / "cell.dat");
  std::uint64_t total = 0;
  for (auto _ : state) {
    const auto counts = tarnvale::count_polygon_refs_in_landblock(portal, cell, kLandblock);
    // Reset on each iteration so the counter reports the references of one scan, not a sum over
    // iterations.
    total = 0;
    for (const auto& [id, n] : counts) total += n;
    benchmark::DoNotOptimize(total);
  }
  state.counters["refs"] = static_cast<double>(total);
}

// Baseline: the same references, each placed object fetched and decoded
// again at every reference.
void BM_ScanDecodingEveryReference(benchmark::State& state) {
  auto& f = fixture();
  const auto portal = open_or_die(f.dir / "portal.dat");
  const auto cell = open_or_die(f.dir / "cell.dat");
  const std::uint32_t base = std::uint32_t{kLandblock} << 16;
  std::uint64_t total = 0;
  for (auto _ : state) {
    PolygonRefCounts counts;
    // The info record is fetched and unpacked anew on every iteration, with nothing carried over.
    auto info = tarnvale::LandblockInfo::unpack(*cell.get_file(base | 0xFFFE));
    // Every object and building reference triggers its own fetch and decode of the setup or
    // graphics object, even when the same id came up earlier.
    for (const auto& o : info->objects) tarnvale::count_polygon_refs_in_setup_or_gfx(portal, o.id, counts);
    for (const auto& b : info->buildings) tarnvale::count_polygon_refs_in_setup_or_gfx(portal, b.model_id, counts);
    for (std::uint32_t id : tarnvale::interior_cell_ids(cell, kLandblock)) {
      const auto bytes = *cell.get_file(id);
      tarnvale::ByteCursor cursor(bytes);
      const auto room = *tarnvale::EnvCell::unpack(cursor);
      // Cells store surfaces as 16-bit numbers; OR-ing 0x08000000 gives the full id, so 7 becomes
      // 0x08000007.
      for (auto s : room.surfaces) counts[0x08000000u | s] += 1;
      for (const auto& stab : room.static_objects)
        tarnvale::count_polygon_refs_in_setup_or_gfx(portal, stab.stab_id, counts);
    }
    total = 0;
    for (const auto& [id, n] : counts) total += n;
    benchmark::DoNotOptimize(total);
  }
  // Reported like BM_ScanLandblock's refs counter, so the two scans' totals sit side by side.
  state.counters["refs"] = static_cast<double>(total);
}

BENCHMARK(BM_OpenCellArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanLandblock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDecodingEveryReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
