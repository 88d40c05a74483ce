/*
 * Writes a portal archive and a cell archive that together form a small world for the world count.
 * The portal archive holds the surfaces, GfxObjs and setups. The cell archive holds landblock info
 * records (low half 0xFFFE), terrain records (0xFFFF) and interior cells. Each helper fills one
 * record's field struct and serializes it. truncated() cuts a record so that it cannot be
 * unpacked. The identifiers from use_world.hpp tie references in the cell archive to records in
 * the portal archive.
 */
#include "use_world.hpp"

#include "archive_builder.hpp"
#include "geometry_records.hpp"
#include "texture_records.hpp"

namespace tarnvale::testing::use_world {

namespace {

Bytes truncated(Bytes bytes) {
  // Keeps the first half of the bytes, rounded down, so the record ends partway through its
  // fields.
  bytes.resize(bytes.size() / 2);
  return bytes;
}

Bytes setup(std::vector<std::uint32_t> parts) {
  SetupModelFields fields;
  fields.parts = std::move(parts);
  return setup_model_bytes(fields);
}

// Both sides of polygon 0 and the positive side of polygon 1 on S3.
Bytes three_sides_of_s3() {
  GfxObjFields fields;
  fields.id = kG2;
  fields.surfaces = {kS3};
  fields.vertices = {{0, 1}, {1, 1}, {2, 1}};
  fields.drawing_polygons = {{0, 0, 1, 0, 0, {0, 1, 2}}, {1, 0, 1, 0, -1, {0, 1, 2}}};
  return gfx_obj_bytes(fields);
}

Bytes info(std::vector<std::uint32_t> objects, std::vector<std::uint32_t> buildings = {}) {
  LandblockInfoFields fields;
  fields.objects = std::move(objects);
  // Each model named as a building gets one entry, added after the placed objects.
  for (std::uint32_t model : buildings) fields.buildings.push_back({model, 1, {}});
  return landblock_info_bytes(fields);
}

Bytes cell(std::vector<std::uint16_t> surfaces, std::vector<std::uint32_t> statics = {}) {
  EnvCellFields fields;
  // Flag 0x2 is set only when static objects are given, so a cell without them gets flags 0.
  fields.flags = statics.empty() ? 0 : 0x2;
  fields.surfaces = std::move(surfaces);
  fields.static_objects = std::move(statics);
  return env_cell_bytes(fields);
}

}  // namespace

void write(const std::filesystem::path& dir) {
  ArchiveBuilder portal({512, 3, true, 11});
  for (std::uint32_t s : {kS1, kS2, kS3, kS4, kUnused}) portal.add(s, solid_surface(0x1, 0xFF808080));
  portal.add(kG1, simple_gfx_obj(kG1, {kS1, kS2}));
  // The true argument stores kG2 compressed, giving the world one compressed object.
  portal.add(kG2, three_sides_of_s3(), true);
  // kG3 is referenced by kP2 but is truncated here, so it lands in kSkipped.
  portal.add(kG3, truncated(simple_gfx_obj(kG3, {kS1})));
  portal.add(kP1, setup({kG1, kG2, kG1}));
  // kP2 names kG4, which is never added, and the broken kG3, so only its kG2 part can be followed.
  portal.add(kP2, setup({kG2, kG4, kG3}));
  portal.add(kP3, truncated(setup({kG1})));
  portal.build().write(dir / "client_portal.dat");

  ArchiveBuilder c({256, 4, true, 12});
  c.add(0x0000FFFE, info({kG1}));
  c.add(0x0000FFFF, Bytes(20, 0));
  // Placed objects, one not followed (0x03) and one missing; a building.
  c.add(0x1234FFFE, info({kP1, kG1, kG1, 0x03000001, kG4}, {kP2}));
  c.add(0x12340100, cell({0x0101, 0x0404}, {kG2}));
  // A compressed cell whose statics are the good kP1 and the truncated kP3.
  c.add(0x12340101, cell({0x0404}, {kP1, kP3}), true);
  c.add(0x12340102, truncated(cell({0x0202}, {kG1})));
  c.add(0x1234FFFF, Bytes(20, 0));
  // Cells only, at both ends of the cell range.
  c.add(0x12350001, cell({0x0202}));
  // Landblock 0x1235 has cells at low halves 0x0001 and 0xFFFD but no info or terrain record.
  c.add(0x1235FFFD, cell({}, {kP1}));
  c.add(0x1236FFFE, truncated(info({kG1})));
  c.add(0x12360100, cell({0x0101}));
  // An info record with no objects still makes 0x1237 a landblock.
  c.add(0x1237FFFE, info({}));
  c.add(0x1238FFFF, Bytes(20, 0));
  c.add(0x12390000, cell({0x0101}));
  // Landblock 0xFFFF places kP2 and kP4, and kP4 is absent from the portal archive.
  c.add(0xFFFFFFFE, info({kP2, kP4}));
  c.build().write(dir / "client_cell_1.dat");
}

}  // namespace tarnvale::testing::use_world
