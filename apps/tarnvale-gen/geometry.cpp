/*
 * Builds the byte records of graphics objects and setup models and writes them to the portal
 * archive under identifiers from the IdAllocator. A graphics object is a strip of quads sharing a
 * vertex list, with drawing polygons that cycle through the given surfaces and a smaller physics
 * set without surfaces. Each polygon set gets its own two-leaf BSP tree from bsp_over. A setup
 * model lists its parts and carries a fixed set of placements, hooks, spheres and a light key.
 */
#include "geometry.hpp"

#include "geometry_records.hpp"

namespace tarnvale_gen {
namespace {

using tarnvale::testing::BspFields;
using tarnvale::testing::GfxObjFields;
using tarnvale::testing::PolygonFields;

// A small balanced tree: one splitting node with two leaves; the drawing
// tree lists the polygons at the root, the physics tree in its leaves.
BspFields bsp_over(const std::vector<PolygonFields>& polygons) {
  BspFields root{.code = "BPIN"};
  // Only the right leaf is marked solid; even polygon ids go left, odd ones right.
  BspFields left{.code = "LEAF", .leaf_index = 0}, right{.code = "LEAF", .leaf_index = 1, .solid = 1};
  for (const auto& p : polygons) {
    root.polygons.push_back(p.id);
    (p.id % 2 == 0 ? left : right).polygons.push_back(p.id);
  }
  // Children are assigned after the loop, so the leaves are copied in with their filled polygon
  // lists.
  root.children = {left, right};
  return root;
}

std::vector<PolygonFields> quads(std::uint32_t count, std::size_t surfaces, std::uint16_t vertices) {
  std::vector<PolygonFields> out;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Every third quad (i % 3 == 2) is double-sided; its negative side takes the next surface in
    // turn. With no surfaces, both sides are -1.
    PolygonFields p{.id = static_cast<std::uint16_t>(i), .sides_mode = i % 3 == 2 ? 2u : 1u,
                  .pos_surface = static_cast<std::int16_t>(surfaces == 0 ? -1 : static_cast<int>(i % surfaces)),
                  .neg_surface = static_cast<std::int16_t>(i % 3 == 2 && surfaces > 0 ? (i + 1) % surfaces : -1)};
    // Quad i uses vertices 2i to 2i + 3, so neighbouring quads share an edge. The modulo keeps ids
    // inside the vertex list: with 0 polygons there are 2 vertices, and the single physics quad
    // gets 0, 1, 0, 1.
    for (std::uint16_t k = 0; k < 4; ++k) p.vertex_ids.push_back(static_cast<std::uint16_t>((i * 2 + k) % vertices));
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> gfx_obj_record(std::uint32_t id, const std::vector<std::uint32_t>& surfaces,
                                         std::uint32_t polygons) {
  GfxObjFields gfx;
  gfx.id = id;
  gfx.flags = 0x1 | 0x2;
  gfx.surfaces = surfaces;
  // 2 * polygons + 2 vertices is exactly enough for the last drawing quad, whose highest vertex is
  // 2 * (polygons - 1) + 3.
  const auto vertex_count = static_cast<std::uint16_t>(2 * polygons + 2);
  for (std::uint16_t v = 0; v < vertex_count; ++v) gfx.vertices.push_back({.id = v, .num_uvs = 1});
  gfx.drawing_polygons = quads(polygons, surfaces.size(), vertex_count);
  gfx.drawing_bsp = bsp_over(gfx.drawing_polygons);
  // The physics set has polygons / 2 + 1 quads, so even an object of 0 polygons has one. Passing 0
  // surfaces leaves both of its sides at -1.
  gfx.physics_polygons = quads(polygons / 2 + 1, 0, vertex_count);
  gfx.physics_bsp = bsp_over(gfx.physics_polygons);
  return tarnvale::testing::gfx_obj_bytes(gfx);
}

std::uint32_t add_gfx_obj(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                          const std::vector<std::uint32_t>& surfaces, std::uint32_t polygons) {
  const std::uint32_t id = ids.gfx_obj();
  // The third argument is true only for objects of at most eight polygons.
  portal.add(id, gfx_obj_record(id, surfaces, polygons), polygons <= 8);
  return id;
}

std::uint32_t add_setup(tarnvale::testing::ArchiveSink& portal, IdAllocator& ids,
                        const std::vector<std::uint32_t>& parts) {
  using tarnvale::testing::HookFields;
  tarnvale::testing::SetupModelFields setup;
  setup.id = ids.setup();
  setup.parts = parts;
  // Hooks of several size classes: an identifier (type 1), a 40-byte one
  // (type 13), an empty one (type 4) and the variable-length type 5.
  setup.placements = {
      {.key = 0, .hooks = {HookFields{.type = 1, .param = 1, .payload = {1, 0, 0, 0}}}},
      {.key = 1, .hooks = {HookFields{.type = 13, .param = 0, .payload = std::vector<std::uint8_t>(40, 0)},
                           HookFields{.type = 4, .param = 2, .payload = {}},
                           HookFields{.type = 5, .param = 0, .payload = {7, 0x12, 0x00}}}}};
  setup.cyl_spheres = 1;
  setup.spheres = 1;
  setup.light_keys = {0};
  portal.add(setup.id, tarnvale::testing::setup_model_bytes(setup));
  return setup.id;
}

}  // namespace tarnvale_gen
