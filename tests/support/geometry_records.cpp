/*
 * Writes gfx_obj, setup model, env_cell and landblock_info fixtures as little-endian bytes, field
 * by field, with ByteWriter. The put_ helpers write shared pieces such as vectors, frames,
 * variable-width counts, BSP trees, polygons and hooks, and each *_bytes function combines them
 * for one record. Flag bits decide which optional sections appear. Fields the structs do not carry
 * are written as fixed placeholder values.
 */
#include "geometry_records.hpp"

namespace tarnvale::testing {

void put_vector3(ByteWriter& w, Vector3 v) { w.f32(v.x).f32(v.y).f32(v.z); }

// The quaternion's w component comes first, before x, y and z.
void put_quaternion(ByteWriter& w, Quaternion q) { w.f32(q.w).f32(q.x).f32(q.y).f32(q.z); }

void put_plane(ByteWriter& w, Plane p) {
  put_vector3(w, p.normal);
  w.f32(p.d);
}

void put_sphere(ByteWriter& w, Sphere s) {
  put_vector3(w, s.center);
  w.f32(s.radius);
}

// A frame is the origin's three floats followed by the four of the quaternion, 28 bytes in all.
void put_frame(ByteWriter& w, Vector3 origin, Quaternion orientation) {
  put_vector3(w, origin);
  put_quaternion(w, orientation);
}

void put_compressed_u32(ByteWriter& w, std::uint32_t value, int width) {
  // Width 0 picks the smallest form: below 0x80 one byte, below 0x4000 two, otherwise four; 300
  // (0x12C) becomes 0x81 0x2C. A nonzero width forces that form.
  if (width == 0) width = value < 0x80 ? 1 : value < 0x4000 ? 2 : 4;
  if (width == 1) {
    w.u8(static_cast<std::uint8_t>(value));
  } else if (width == 2) {
    w.u8(static_cast<std::uint8_t>(0x80 | (value >> 8))).u8(static_cast<std::uint8_t>(value));
  } else {
    // The four-byte form is the top byte ORed with 0xC0, then bits 16 to 23, then the low 16 bits
    // as a little-endian u16, so 0x12345 gives C0 01 45 23.
    w.u8(static_cast<std::uint8_t>(0xC0 | (value >> 24))).u8(static_cast<std::uint8_t>(value >> 16));
    w.u16(static_cast<std::uint16_t>(value));
  }
}

void put_bsp(ByteWriter& w, const BspFields& node, BspTreeKind kind) {
  // Drawing and physics trees differ in what follows a node's children or a leaf index; the node
  // code, written as a tag, decides the layout.
  const bool drawing = kind == BspTreeKind::Drawing;
  w.tag(node.code);
  if (node.code == "LEAF") {
    w.u32(node.leaf_index);
    // A drawing leaf is only its tag and index; a physics leaf adds solid, a zero sphere and its
    // u16 polygon list.
    if (drawing) return;
    w.u32(node.solid);
    put_sphere(w, {});
    w.u32(static_cast<std::uint32_t>(node.polygons.size()));
    for (auto id : node.polygons) w.u16(id);
    return;
  }
  // Every internal node gets the same placeholder plane, then its children written depth-first in
  // order.
  put_plane(w, {{0, 0, 1}, 0});
  for (const auto& child : node.children) put_bsp(w, child, kind);
  if (node.code == "PORT") {
    // A physics PORT node ends after its children; a drawing one adds a sphere, polygon and portal
    // counts, then both lists.
    if (!drawing) return;
    put_sphere(w, {});
    w.u32(static_cast<std::uint32_t>(node.polygons.size()));
    w.u32(static_cast<std::uint32_t>(node.portals.size()));
    for (auto id : node.polygons) w.u16(id);
    for (auto [portal_index, poly_id] : node.portals) w.u16(portal_index).u16(poly_id);
    return;
  }
  // Other internal codes add a sphere, and a drawing tree adds a polygon list after it.
  put_sphere(w, {});
  if (!drawing) return;
  w.u32(static_cast<std::uint32_t>(node.polygons.size()));
  for (auto id : node.polygons) w.u16(id);
}

void put_polygon(ByteWriter& w, const PolygonFields& p) {
  const auto n = static_cast<std::uint8_t>(p.vertex_ids.size());
  w.u8(n).u8(p.flags).u32(p.sides_mode).i16(p.pos_surface).i16(p.neg_surface);
  for (auto id : p.vertex_ids) w.u16(id);
  // Unless flag bit 0x04 is set, one byte per vertex follows, written as 0, 1, ..., n - 1.
  if (n > 0 && (p.flags & 0x04) == 0) {
    for (std::uint8_t i = 0; i < n; ++i) w.u8(i);
  }
  // A second run of such bytes appears only when sides_mode is 2 and flag bit 0x08 is clear.
  if (n > 0 && (p.flags & 0x08) == 0 && p.sides_mode == 2) {
    for (std::uint8_t i = 0; i < n; ++i) w.u8(i);
  }
}

namespace {

void put_polygon_section(ByteWriter& w, const std::vector<PolygonFields>& polygons, const BspFields& tree,
                         BspTreeKind kind) {
  // Each polygon is preceded by its own u16 id, and the section ends with its BSP tree.
  put_compressed_u32(w, static_cast<std::uint32_t>(polygons.size()));
  for (const auto& p : polygons) {
    w.u16(p.id);
    put_polygon(w, p);
  }
  put_bsp(w, tree, kind);
}

}  // namespace

Bytes gfx_obj_bytes(const GfxObjFields& fields) {
  ByteWriter w;
  w.u32(fields.id).u32(fields.flags);
  put_compressed_u32(w, static_cast<std::uint32_t>(fields.surfaces.size()));
  for (auto s : fields.surfaces) w.u32(s);
  w.u32(fields.vertex_type).u32(static_cast<std::uint32_t>(fields.vertices.size()));
  // Vertex data is written only for vertex_type 1; any other type writes the count with no
  // vertices after it.
  if (fields.vertex_type == 1) {
    for (const auto& v : fields.vertices) {
      w.u16(v.id).u16(v.num_uvs);
      put_vector3(w, {1, 2, 3});
      put_vector3(w, {0, 0, 1});
      // Every vertex has the same position (1, 2, 3) and normal (0, 0, 1), and every UV pair is
      // (0.5, 0.25).
      for (std::uint16_t i = 0; i < v.num_uvs; ++i) w.f32(0.5f).f32(0.25f);
    }
  }
  // A zero vector always sits between the physics section (flag 0x1) and the drawing section (flag
  // 0x2); flag 0x8 adds extra_id at the end.
  if (fields.flags & 0x1) put_polygon_section(w, fields.physics_polygons, fields.physics_bsp, BspTreeKind::Physics);
  put_vector3(w, {0, 0, 0});
  if (fields.flags & 0x2) put_polygon_section(w, fields.drawing_polygons, fields.drawing_bsp, BspTreeKind::Drawing);
  if (fields.flags & 0x8) w.u32(fields.extra_id);
  return w.take();
}

Bytes simple_gfx_obj(std::uint32_t id, const std::vector<std::uint32_t>& surfaces) {
  GfxObjFields fields;
  fields.id = id;
  fields.surfaces = surfaces;
  // Three vertices with one UV each, and one drawing polygon per surface over vertices 0, 1 and 2,
  // polygon i naming surface i.
  fields.vertices = {{0, 1}, {1, 1}, {2, 1}};
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    fields.drawing_polygons.push_back(
        {static_cast<std::uint16_t>(i), 0, 1, static_cast<std::int16_t>(i), -1, {0, 1, 2}});
  }
  return gfx_obj_bytes(fields);
}

void put_hook(ByteWriter& w, const HookFields& hook) {
  const std::size_t start = w.size();
  w.u32(hook.type).u32(hook.param).bytes(hook.payload);
  while ((w.size() - start) % 4 != 0) w.u8(0);
}

Bytes setup_model_bytes(const SetupModelFields& fields) {
  ByteWriter w;
  const auto n = static_cast<std::uint32_t>(fields.parts.size());
  w.u32(fields.id).u32(fields.flags).u32(n);
  for (auto part : fields.parts) w.u32(part);
  // Flag 0x1 adds one u32 per part counting 0 to n - 1; flag 0x2 adds a (1, 1, 1) vector per part.
  if (fields.flags & 0x1) {
    for (std::uint32_t i = 0; i < n; ++i) w.u32(i);
  }
  if (fields.flags & 0x2) {
    for (std::uint32_t i = 0; i < n; ++i) put_vector3(w, {1, 1, 1});
  }
  // Holding locations and connection points share a layout: a count, then for each a key, a part
  // id and a default frame.
  for (const auto* locations : {&fields.holding_locations, &fields.connection_points}) {
    w.u32(static_cast<std::uint32_t>(locations->size()));
    for (auto [key, part_id] : *locations) {
      w.u32(key).u32(part_id);
      put_frame(w);
    }
  }
  // When placement_count is set it is written in place of the real count, so the stated count can
  // differ from the placements that follow.
  w.i32(fields.placement_count.value_or(static_cast<std::int32_t>(fields.placements.size())));
  for (const auto& placement : fields.placements) {
    w.u32(placement.key);
    // Each placement carries one frame per part, with part i's origin at (i, 0, 0).
    for (std::uint32_t i = 0; i < n; ++i) put_frame(w, {static_cast<float>(i), 0, 0});
    w.u32(static_cast<std::uint32_t>(placement.hooks.size()));
    for (const auto& hook : placement.hooks) put_hook(w, hook);
  }
  w.u32(fields.cyl_spheres);
  for (std::uint32_t i = 0; i < fields.cyl_spheres; ++i) {
    put_vector3(w, {});
    w.f32(1).f32(2);
  }
  w.u32(fields.spheres);
  for (std::uint32_t i = 0; i < fields.spheres; ++i) put_sphere(w, {{}, 1});
  // Four fixed floats, then two spheres of radius 3 and 4, come between the sphere lists and the
  // lights.
  w.f32(2.0f).f32(0.5f).f32(0.25f).f32(0.125f);
  put_sphere(w, {{}, 3});
  put_sphere(w, {{}, 4});
  w.u32(static_cast<std::uint32_t>(fields.light_keys.size()));
  for (auto key : fields.light_keys) {
    w.u32(key);
    put_frame(w);
    w.u32(0xFFFFFFFF).f32(1).f32(2).f32(3);
  }
  // The default ids are written with no count in front of them.
  for (auto id : fields.default_ids) w.u32(id);
  return w.take();
}

Bytes env_cell_bytes(const EnvCellFields& fields) {
  ByteWriter w;
  w.u32(fields.id).u32(fields.flags).u32(fields.unknown);
  // The surface and portal counts are single bytes and the visible-cell count is a u16, all
  // written before any of the lists.
  w.u8(static_cast<std::uint8_t>(fields.surfaces.size())).u8(static_cast<std::uint8_t>(fields.portals.size()));
  w.u16(static_cast<std::uint16_t>(fields.visible_cells.size()));
  for (auto s : fields.surfaces) w.u16(s);
  w.u16(fields.environment_id).u16(fields.cell_structure);
  put_frame(w);
  for (const auto& p : fields.portals) w.u16(p.flags).u16(p.polygon_id).u16(p.other_cell_id).u16(p.other_portal_id);
  for (auto c : fields.visible_cells) w.u16(c);
  // Flag 0x2 adds the static objects, each with a frame; flag 0x8 adds restriction_obj.
  if (fields.flags & 0x2) {
    w.u32(static_cast<std::uint32_t>(fields.static_objects.size()));
    for (auto id : fields.static_objects) {
      w.u32(id);
      put_frame(w);
    }
  }
  if (fields.flags & 0x8) w.u32(fields.restriction_obj);
  return w.take();
}

Bytes landblock_info_bytes(const LandblockInfoFields& fields) {
  ByteWriter w;
  w.u32(fields.id).u32(fields.num_cells).u32(static_cast<std::uint32_t>(fields.objects.size()));
  for (auto id : fields.objects) {
    w.u32(id);
    put_frame(w);
  }
  w.u16(static_cast<std::uint16_t>(fields.buildings.size())).u16(fields.pack_mask);
  for (const auto& b : fields.buildings) {
    w.u32(b.model_id);
    put_frame(w);
    w.u32(b.num_leaves).u32(static_cast<std::uint32_t>(b.portals.size()));
    for (const auto& p : b.portals) {
      w.u16(p.flags).u16(p.other_cell_id).u16(p.other_portal_id).u16(static_cast<std::uint16_t>(p.stab_list.size()));
      for (auto s : p.stab_list) w.u16(s);
      // An odd stab list gets one zero u16, so each portal ends on a 4-byte boundary: 8 header
      // bytes plus an even number of u16 entries.
      if (p.stab_list.size() % 2 == 1) w.u16(0);
    }
  }
  if (fields.pack_mask & 0x1) {
    // The restrictions come only with pack_mask bit 0x1: a u16 count, then a fixed u16 8, then the
    // key/value pairs.
    w.u16(static_cast<std::uint16_t>(fields.restrictions.size())).u16(8);
    for (auto [key, value] : fields.restrictions) w.u32(key).u32(value);
  }
  return w.take();
}

}  // namespace tarnvale::testing
