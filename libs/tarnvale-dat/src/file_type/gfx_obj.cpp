/*
 * Parses graphics object records, either fully with GfxObj::unpack or partially with
 * GfxObjDrawingSides::read. The partial reader keeps the surfaces and the drawing polygons' side
 * data and skips the vertex array, physics section, reference point and BSP trees. Both follow one
 * order: header, surfaces, vertices, optional physics section, reference point, optional drawing
 * section, optional extra id.
 */
#include "tarnvale/dat/file_type/gfx_obj.hpp"

#include "tarnvale/common/try.hpp"
#include "tarnvale/dat/packed.hpp"

namespace tarnvale {

ReadResult<GfxObj> GfxObj::unpack(ByteCursor& cursor) {
  GfxObj g;
  g.id = TRY(cursor.read<std::uint32_t>());
  g.flags = TRY(cursor.read<std::uint32_t>());
  g.surfaces = TRY(read_smart_vec(cursor));
  g.vertex_array = TRY(CVertexArray::read(cursor));
  // The physics polygons and BSP tree come before the reference point and the drawing ones after
  // it; each pair is present only when its flag bit is set.
  if (g.flags & kHasPhysics) {
    g.physics_polygons = TRY(read_polygon_map(cursor));
    g.physics_bsp = TRY(BspNode::read(cursor, BspTreeKind::Physics));
  }
  g.reference_point = TRY(Vector3::read(cursor));
  if (g.flags & kHasDrawing) {
    g.drawing_polygons = TRY(read_polygon_map(cursor));
    g.drawing_bsp = TRY(BspNode::read(cursor, BspTreeKind::Drawing));
  }
  if (g.flags & kHasExtraId) g.extra_id = TRY(cursor.read<std::uint32_t>());
  return g;
}

ReadResult<GfxObjDrawingSides> GfxObjDrawingSides::read(ByteCursor& cursor) {
  // The reference point is a Vector3 of three 4-byte floats.
  constexpr std::size_t kReferencePointSize = 12;
  GfxObjDrawingSides g;
  (void)TRY(cursor.read<std::uint32_t>());  // id
  const auto flags = TRY(cursor.read<std::uint32_t>());
  g.surfaces = TRY(read_smart_vec(cursor));
  (void)TRY(CVertexArray::skip(cursor));
  if (flags & GfxObj::kHasPhysics) {
    (void)TRY(skip_polygon_map(cursor));
    (void)TRY(BspNode::skip(cursor, BspTreeKind::Physics));
  }
  (void)TRY(cursor.skip(kReferencePointSize));
  if (flags & GfxObj::kHasDrawing) {
    g.drawing_polygons = TRY(read_polygon_sides(cursor));
    (void)TRY(BspNode::skip(cursor, BspTreeKind::Drawing));
  }
  if (flags & GfxObj::kHasExtraId) (void)TRY(cursor.read<std::uint32_t>());
  return g;
}

}  // namespace tarnvale
