#pragma once

#include "tarnvale/common/byte_cursor.hpp"
#include "tarnvale/common/read_error.hpp"

namespace tarnvale {

// Plain geometry values as stored in the geometry records: single-precision
// floats kept bit for bit as read (nothing is normalised or validated).
// Each read() fails with the end-of-data error framed by the field that ran
// out, composite fields adding their own frame outside the inner one.

struct Vector3 {
  float x = 0, y = 0, z = 0;
  static ReadResult<Vector3> read(ByteCursor& cursor);  // 12 bytes
};

// The scalar part comes first on disk: w, then x, y, z.
struct Quaternion {
  float w = 0, x = 0, y = 0, z = 0;
  static ReadResult<Quaternion> read(ByteCursor& cursor);  // 16 bytes
};

// The normal first, the distance term last.
struct Plane {
  Vector3 normal;
  float d = 0;
  static ReadResult<Plane> read(ByteCursor& cursor);  // 16 bytes
};

struct Sphere {
  Vector3 center;
  float radius = 0;
  static ReadResult<Sphere> read(ByteCursor& cursor);  // 16 bytes
};

}  // namespace tarnvale
