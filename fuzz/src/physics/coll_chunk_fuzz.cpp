// Arbitrary "COLL" chunk bytes with a small name table become geometry.
// Nothing may crash or read outside the chunk; every part has a shape,
// every mesh index names a vertex, and what is kept is bounded by the
// chunk's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/physics/bullet_manager.h"
#include "src/physics/bullet_triangle_mesh_shape.h"
#include "src/physics/collision_chunk.h"
#include "src/system/engine_log.h"

namespace coll_chunk_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

void Check(const zrn::BulletObjectGeometry& geometry, size_t size) {
  if (static_cast<size_t>(geometry.PartCount()) > size / zrn::CollisionRecordHeader::kSize) std::abort();
  size_t kept = 0;
  for (int32_t i = 0; i < geometry.PartCount(); ++i) {
    const zrn::GeometryPart* const part = geometry.Part(i);
    if (part == nullptr || part->shape == nullptr || !part->material) std::abort();
    if (part->kind != zrn::GeometryPart::kTriangleMesh) continue;
    const auto& mesh = static_cast<const zrn::BulletTriangleMeshShape&>(*part->shape);
    const size_t vertices = mesh.Vertices().size() / 3;
    for (const uint16_t index : mesh.Indices()) {
      if (index >= vertices) std::abort();
    }
    int32_t last = 0;
    for (const zrn::MaterialRange& range : mesh.Ranges()) {
      if (range.end < last || range.end > mesh.TriangleCount()) std::abort();
      last = range.end;
    }
    kept += mesh.Vertices().size() * sizeof(float) + mesh.Indices().size() * sizeof(uint16_t);
  }
  if (kept > size) std::abort();
}

}  // namespace

}  // namespace coll_chunk_fuzz

extern "C" int VORN_FUZZ_ENTRY(coll_chunk_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  zrn::SetEngineLogSink(coll_chunk_fuzz::Quiet);
  static const std::vector<std::string> kAllNames = {"material/default", "hull", "wheel", "material/wood",
                                                     "undefined", "", "body", "material/ice"};
  // The first byte picks how many names the table has.
  const std::vector<std::string> names(kAllNames.begin(), kAllNames.begin() + (data[0] % (kAllNames.size() + 1)));
  zrn::BulletManager manager;
  {
    const Ref<zrn::BulletObjectGeometry> geometry =
        zrn::LoadCollisionChunk(manager, "fuzz.xob", data + 1, size - 1, names, Vector3());
    if (!geometry || manager.GeometryCount() != 1) std::abort();
    coll_chunk_fuzz::Check(*geometry, size - 1);
  }
  if (manager.GeometryCount() != 0) std::abort();
  return 0;
}
