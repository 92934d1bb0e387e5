/*
 * Walks the chunk front to back: Load takes a fixed-size header, ReadBody turns the bytes after it
 * into a Bullet shape, and AddPart joins the two into a part of the geometry. No record length is
 * read, so each body reader has to consume exactly its own bytes, even for a record it then
 * refuses; otherwise the next header would start in the wrong place. Running out of bytes ends the
 * walk, while a bad value drops just that record. Materials are resolved by name through the
 * manager, which creates those it lacks.
 */
#include "src/physics/collision_chunk.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/physics_material.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {


// The values as stored in the chunk's kind byte, so they must not be renumbered. GeometryPart has
// its own kinds, and ReadBody maps one to the other; both mesh records become kTriangleMesh.
enum RecordKind : uint8_t {
  kSphere = 1,
  kCapsule = 2,
  kBox = 3,
  kHull = 4,
  kMesh = 5,
  kRangedMesh = 6,
  kCylinder = 7,
};

// Little-endian reads inside the chunk; a read past its end fails and
// leaves the position where it was.
class ChunkReader {
 public:
  ChunkReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Position() const { return position_; }
  // Cannot wrap below zero, because position_ moves only after a check that the bytes are there.
  size_t Left() const { return size_ - position_; }
  bool AtEnd() const { return position_ >= size_; }
  bool Skip(size_t bytes) {
    // Compared with what is left rather than added to the position, so a huge count cannot
    // overflow past the check.
    if (bytes > Left()) return false;
    position_ += bytes;
    return true;
  }
  bool ReadU8(uint8_t& value) {
    if (Left() < 1) return false;
    value = data_[position_++];
    return true;
  }
  bool ReadU16(uint16_t& value) {
    if (Left() < 2) return false;
    value = static_cast<uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
    position_ += 2;
    return true;
  }
  bool ReadFloat(float& value) {
    if (Left() < 4) return false;
    // Built byte by byte, so neither the alignment of the data nor the byte order of the host
    // matters: 00 00 80 3F gives 0x3F800000, which is 1.0f.
    const uint32_t bits = static_cast<uint32_t>(data_[position_]) | (static_cast<uint32_t>(data_[position_ + 1]) << 8) |
                          (static_cast<uint32_t>(data_[position_ + 2]) << 16) |
                          (static_cast<uint32_t>(data_[position_ + 3]) << 24);
    std::memcpy(&value, &bits, sizeof value);
    position_ += 4;
    return true;
  }
  bool ReadFloats(float* values, size_t count) {
    // Tested once for the whole run, so either all the values are read or none, and the reads in
    // the loop cannot fail.
    if (count * 4 > Left()) return false;
    for (size_t i = 0; i < count; ++i) ReadFloat(values[i]);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

bool AllFinite(const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

// Zero passes. The finite test is needed for infinity, which would satisfy the comparison alone;
// NaN fails both.
bool IsSize(float value) { return std::isfinite(value) && value >= 0.0f; }

struct Header {
  uint8_t kind = 0;
  uint8_t flags = 0;
  float rotation[9] = {};
  float position[3] = {};
  uint16_t nameIndex = 0;
  uint16_t materialIndex = 0;
};

// The fields add up to kSize: 1 + 1 + 2 skipped + 36 + 12 + 4 skipped + 2 + 2 = 60 bytes. The
// single check at the top therefore covers every read below, and their results can be ignored.
bool ReadHeader(ChunkReader& reader, Header& header) {
  if (reader.Left() < CollisionRecordHeader::kSize) return false;
  reader.ReadU8(header.kind);
  reader.ReadU8(header.flags);
  reader.Skip(2);
  reader.ReadFloats(header.rotation, 9);
  reader.ReadFloats(header.position, 3);
  reader.Skip(4);
  reader.ReadU16(header.nameIndex);
  reader.ReadU16(header.materialIndex);
  return true;
}

// Keeps a view of the resource name and references to the rest, so it must not outlive the
// arguments it was built from.
class ChunkLoader {
 public:
  ChunkLoader(BulletManager& manager, std::string_view resource, const std::vector<std::string>& names,
              BulletObjectGeometry& geometry)
      : manager_(manager), resource_(resource), names_(names), geometry_(geometry) {}

  void Load(ChunkReader& reader) {
    Header header;
    while (!reader.AtEnd() && ReadHeader(reader, header)) {
      // Raised before the body is read, so log lines count records from 1 and include those left
      // out.
      ++record_;
      // An index past the table gives an empty name here, so that messages about the body can
      // still be logged; AddPart refuses such a record later.
      geometryName_ = header.nameIndex < names_.size() ? names_[header.nameIndex] : std::string();
      std::unique_ptr<btCollisionShape> shape;
      int32_t kind = 0;
      // Parts added before this point stay in the geometry.
      if (!ReadBody(reader, header, shape, kind)) return;
      if (shape == nullptr) continue;
      AddPart(header, std::move(shape), kind);
    }
  }

 private:
  // False when the body runs past the chunk (the loop ends); a refused
  // record answers true without a shape.
  bool ReadBody(ChunkReader& reader, const Header& header, std::unique_ptr<btCollisionShape>& shape, int32_t& kind) {
    switch (header.kind) {
      case kSphere: {
        float radius = 0.0f;
        if (!reader.ReadFloat(radius)) return false;
        if (!IsSize(radius)) return Refuse("a radius that is negative or not a number");
        shape = std::make_unique<btSphereShape>(radius);
        kind = GeometryPart::kSphere;
        return true;
      }
      case kCapsule: {
        float values[2] = {};
        if (!reader.ReadFloats(values, 2)) return false;
        if (!IsSize(values[0]) || !IsSize(values[1])) return Refuse("a size that is negative or not a number");
        // Bullet's capsule height is the distance between the centres of its two end spheres, and
        // the record holds half of it. Values 0.5 and 1 give a height of 2 and a total length of
        // 3.
        shape = std::make_unique<btCapsuleShape>(values[0], 2.0f * values[1]);
        kind = GeometryPart::kCapsule;
        return true;
      }
      case kBox: {
        float half[3] = {};
        if (!reader.ReadFloats(half, 3)) return false;
        if (!IsSize(half[0]) || !IsSize(half[1]) || !IsSize(half[2])) {
          return Refuse("a size that is negative or not a number");
        }
        shape = std::make_unique<btBoxShape>(btVector3(half[0], half[1], half[2]));
        kind = GeometryPart::kBox;
        return true;
      }
      case kHull:
        return ReadHull(reader, shape, kind);
      case kMesh:
      case kRangedMesh:
        return ReadMesh(reader, header.kind == kRangedMesh, shape, kind);
      case kCylinder: {
        float values[2] = {};
        if (!reader.ReadFloats(values, 2)) return false;
        if (!IsSize(values[0]) || !IsSize(values[1])) return Refuse("a size that is negative or not a number");
        shape = std::make_unique<btCylinderShape>(btVector3(values[0], values[0], values[1]));
        kind = GeometryPart::kCylinder;
        return true;
      }
      default:
        // Records of other kinds are the header alone.
        return true;
    }
  }

  bool ReadHull(ChunkReader& reader, std::unique_ptr<btCollisionShape>& shape, int32_t& kind) {
    uint16_t counts[4] = {};
    for (uint16_t& count : counts) {
      if (!reader.ReadU16(count)) return false;
    }
    const size_t points = counts[0];
    std::vector<float> vertices(points * 3);
    if (!reader.ReadFloats(vertices.data(), vertices.size())) return false;
    // Three further arrays follow the points and are stepped over unused. With counts 8, 6, 12 and
    // 36, the points take 96 bytes and this skips 96 + 72 + 24 = 192.
    const size_t skipped = size_t{counts[2]} * 8 + size_t{counts[3]} * 2 + size_t{counts[1]} * 4;
    if (!reader.Skip(skipped)) return false;
    // Refusals wait until the whole body is consumed, which leaves the reader at the next record.
    if (points == 0) return Refuse("a hull without points");
    if (!AllFinite(vertices.data(), vertices.size())) return Refuse("a point that is not a number");
    // Bullet copies the points into the shape, so the local vector may go away afterwards.
    shape = std::make_unique<btConvexHullShape>(vertices.data(), static_cast<int>(points), 3 * sizeof(float));
    kind = GeometryPart::kConvexHull;
    return true;
  }

  bool ReadMesh(ChunkReader& reader, bool ranged, std::unique_ptr<btCollisionShape>& shape, int32_t& kind) {
    uint16_t vertexCount = 0;
    uint16_t triangleCount = 0;
    uint16_t rangeCount = 0;
    if (!reader.ReadU16(vertexCount) || !reader.ReadU16(triangleCount)) return false;
    std::vector<std::pair<uint16_t, uint16_t>> ranges;
    if (ranged) {
      if (!reader.ReadU16(rangeCount) || !reader.Skip(2)) return false;
      // Checked before the table is sized, so the reads in the loop below cannot run out.
      if (size_t{rangeCount} * 4 > reader.Left()) return false;
      ranges.resize(rangeCount);
      for (auto& [material, end] : ranges) {
        reader.ReadU16(material);
        reader.ReadU16(end);
      }
    }
    // Twelve bytes per vertex and six per triangle, tested before the mesh is allocated: 4
    // vertices and 2 triangles need 48 + 12 = 60 bytes.
    if (size_t{vertexCount} * 12 + size_t{triangleCount} * 6 > reader.Left()) return false;
    auto mesh = std::make_unique<BulletTriangleMeshShape>(vertexCount, 3 * triangleCount);
    reader.ReadFloats(mesh->Vertices().data(), mesh->Vertices().size());
    for (uint16_t& index : mesh->Indices()) reader.ReadU16(index);
    if (!AllFinite(mesh->Vertices().data(), mesh->Vertices().size())) return Refuse("a vertex that is not a number");
    // Indices are checked before ComputeBox and Finish see the mesh. With no vertices, any
    // triangle at all is refused.
    for (const uint16_t index : mesh->Indices()) {
      if (index >= vertexCount) return Refuse("a triangle index past the vertices");
    }
    int32_t last = 0;
    for (const auto& [material, end] : ranges) {
      if (material >= names_.size()) return Refuse("a range material index past the name table");
      // Each end is a triangle number one past the range, and the range starts where the previous
      // one ended. With 30 triangles, ends 10, 25, 30 pass and 25, 10 do not; equal ends make an
      // empty range.
      if (end < last || end > triangleCount) return Refuse("material ranges out of order or past the triangles");
      last = end;
    }
    // A second pass, so that a mesh refused for a later range has not already created materials in
    // the manager for the earlier ones.
    for (const auto& [material, end] : ranges) {
      mesh->AddRange(Resolve(names_[material]).Get(), end);
    }
    btVector3 minimum;
    btVector3 maximum;
    mesh->ComputeBox(minimum, maximum);
    mesh->Finish(minimum, maximum, true);
    shape = std::move(mesh);
    kind = GeometryPart::kTriangleMesh;
    return true;
  }

  // An unknown name is logged but does not cost the part: the manager makes a material under that
  // name and the part uses it.
  Ref<PhysicsMaterial> Resolve(const std::string& name) {
    if (PhysicsMaterial* const found = manager_.FindMaterial(name)) return AdoptRef(found);
    EngineLog(kLogError, kPhysicsLogChannel, "PhysicsGeometry '%s' has undefined material '%s' on geometry '%s'",
              std::string(resource_).c_str(), name.c_str(), geometryName_.c_str());
    return AdoptRef(manager_.GetOrCreateMaterial(name));
  }

  // Returns true so that ReadBody's callees can refuse and report "carry on" in one statement. The
  // resource name is copied to a string because a view need not end in a zero, which %s requires.
  bool Refuse(const char* why) {
    EngineLog(kLogError, kPhysicsLogChannel, "PhysicsGeometry '%s': record %d left out: %s",
              std::string(resource_).c_str(), record_, why);
    return true;
  }

  // Takes ownership of the shape; on the early returns it is destroyed with the parameter.
  void AddPart(const Header& header, std::unique_ptr<btCollisionShape> shape, int32_t kind) {
    if (header.nameIndex >= names_.size() || header.materialIndex >= names_.size()) {
      Refuse("a name or material index past the name table");
      return;
    }
    if (!AllFinite(header.rotation, 9) || !AllFinite(header.position, 3)) {
      Refuse("a transform that is not a number");
      return;
    }
    GeometryPart part;
    part.kind = kind;
    part.name = geometryName_;
    for (int row = 0; row < 3; ++row) {
      // The nine rotation floats are stored row by row, so row 1 takes elements 3 to 5; the
      // position becomes the fourth row.
      part.transform.rows[row] =
          Vector3(header.rotation[row * 3], header.rotation[row * 3 + 1], header.rotation[row * 3 + 2]);
    }
    part.transform.rows[3] = Vector3(header.position[0], header.position[1], header.position[2]);
    // A stored 255 becomes no flags at all; other values pass unchanged.
    part.flags = header.flags == 255 ? 0 : header.flags;
    part.material = Resolve(names_[header.materialIndex]);
    part.collisionGroup = -1;
    // Ownership leaves the unique_ptr only here, after every check that could refuse the record.
    part.shape = shape.release();
    geometry_.AddPart(std::move(part));
  }

  BulletManager& manager_;
  std::string_view resource_;
  const std::vector<std::string>& names_;
  BulletObjectGeometry& geometry_;
  std::string geometryName_;
  int32_t record_ = 0;
};

}  // namespace

Ref<BulletObjectGeometry> LoadCollisionChunk(BulletManager& manager, std::string_view resourceName,
                                             const uint8_t* chunk, size_t size,
                                             const std::vector<std::string>& names, const Vector3& centre) {
  Ref<BulletObjectGeometry> geometry = AdoptRef(new BulletObjectGeometry(manager, resourceName, centre));
  // A null chunk counts as empty whatever size is passed, and the geometry is still registered,
  // without parts.
  ChunkReader reader(chunk, chunk != nullptr ? size : 0);
  ChunkLoader(manager, resourceName, names, *geometry).Load(reader);
  manager.RegisterGeometry(*geometry);
  return geometry;
}

}  // namespace zrn
