/*
 * Reads the geometry values field by field through a RecordReader, so a short buffer fails with
 * the end-of-data error framed by the field and record that ran out.
 */
#include "tarnvale/common/math.hpp"

#include "tarnvale/common/record_reader.hpp"
#include "tarnvale/common/try.hpp"

namespace tarnvale {

ReadResult<Vector3> Vector3::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Vector3");
  Vector3 v;
  v.x = TRY(r.f32("x"));
  v.y = TRY(r.f32("y"));
  v.z = TRY(r.f32("z"));
  return v;
}

ReadResult<Quaternion> Quaternion::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Quaternion");
  Quaternion q;
  q.w = TRY(r.f32("w"));
  q.x = TRY(r.f32("x"));
  q.y = TRY(r.f32("y"));
  q.z = TRY(r.f32("z"));
  return q;
}

ReadResult<Plane> Plane::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Plane");
  Plane p;
  // A short normal gets two frames: the inner field in Vector3 first, then 'normal' in Plane
  // outside it.
  p.normal = TRY(r.field("normal", Vector3::read));
  p.d = TRY(r.f32("d"));
  return p;
}

ReadResult<Sphere> Sphere::read(ByteCursor& cursor) {
  RecordReader r(cursor, "Sphere");
  Sphere s;
  s.center = TRY(r.field("center", Vector3::read));
  s.radius = TRY(r.f32("radius"));
  return s;
}

}  // namespace tarnvale
