#pragma once
// The "COLL" chunk of a mesh file: primitive records (spheres, capsules,
// boxes, hulls, triangle meshes, cylinders), each with its name and
// material by index into the mesh's name table, become the parts of one
// geometry. Every count and index is checked against the chunk, the name
// table and the mesh's own sizes; a record that fails is left out with one
// log line naming the resource.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "src/physics/object_geometry.h"

namespace zrn {

class BulletManager;

struct CollisionRecordHeader {
  static constexpr size_t kSize = 60;
};

// A new geometry, possibly without parts, registered with the manager; the
// chunk is the bytes of its records.
Ref<BulletObjectGeometry> LoadCollisionChunk(BulletManager& manager, std::string_view resourceName,
                                             const uint8_t* chunk, size_t size,
                                             const std::vector<std::string>& names, const Vector3& centre);

}  // namespace zrn
