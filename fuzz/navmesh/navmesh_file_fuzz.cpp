// Feeds arbitrary bytes as a ".nm" navigation mesh file: whatever is read
// must leave a mesh that Detour can query, and a mesh that loads must save.

#include <cstddef>
#include <cstdint>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "navmesh/navmesh_path_query.h"
#include "navmesh/path_graph_navmesh.h"
#include "src/system/engine_log.h"
#include "src/system/streams.h"

namespace navmesh_file_fuzz {

namespace {

void DropLine(uint32_t, uint32_t, const char*) {}

// Queries every loaded tile's centre and a path between the first two.
void QueryMesh(zrn::PathGraphNavMesh& mesh) {
  // The reference is taken without a null check, so call this only after ReadNavMeshFile has
  // returned true.
  const dtNavMesh& detour = *mesh.DetourMesh();
  zrn::PathGraphFilter filter = zrn::PathGraphFilter::AgentDefault();
  zrn::PathGraphPosition first;
  // The bound is the number of tile slots, not of loaded tiles, so empty slots turn up here and
  // are skipped by their null header.
  for (int slot = 0; slot < detour.getMaxTiles(); ++slot) {
    const dtMeshTile* const tile = detour.getTile(slot);
    if (tile == nullptr || tile->header == nullptr) continue;
    const Vector3 centre((tile->header->bmin[0] + tile->header->bmax[0]) * 0.5f,
                         (tile->header->bmin[1] + tile->header->bmax[1]) * 0.5f,
                         (tile->header->bmin[2] + tile->header->bmax[2]) * 0.5f);
    const zrn::PathGraphPosition nearest = mesh.Query().NearestPathPoint(centre, filter);
    // Polygon 0 means the search found nothing near the centre; such a tile can be neither end of
    // the path.
    if (nearest.polygon == 0) continue;
    // The first tile that answers is only remembered. The second one runs the path, ray, wall and
    // free-point queries once and ends the loop, so a mesh with a single answering tile gets
    // nearest-point searches alone.
    if (first.polygon == 0) {
      first = nearest;
      continue;
    }
    const Ref<zrn::PathResult> path = mesh.Query().FindPath(first, nearest, filter);
    zrn::NavmeshRaycastHit hit;
    mesh.Query().Raycast(first, first.point, nearest.point, filter, hit);
    zrn::NavmeshSegment walls[16];
    // The last argument is the length of walls; change both together, or the query may write past
    // the array.
    mesh.Query().FindAreaSegments(first, filter, 5.0f, 0, walls, 16);
    zrn::NavmeshFreePoint free;
    mesh.Query().FindNearestFreePoint(nearest.point, 1.0f, filter, free);
    break;
  }
}

// Counts what a save writes.
class CountingOutput final : public zrn::COutputStream {
 public:
  bool IsOpen() const override { return true; }
  uint64_t Seek(uint64_t position) override { return position; }
  uint64_t Tell() const override { return written_; }
  void Close() override {}
  // Every byte is reported as taken, so a failed save comes from the mesh and not from the output.
  uint32_t Write(const void*, uint64_t count) override {
    written_ += count;
    return static_cast<uint32_t>(count);
  }

 private:
  uint64_t written_ = 0;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(navmesh_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  const zrn::EngineLogSink previous = zrn::SetEngineLogSink(&DropLine);
  {
    // The inner block destroys the mesh before the earlier log sink returns, so lines logged
    // during its teardown are dropped too.
    zrn::PathGraphNavMesh mesh(nullptr, nullptr);
    zrn::CBufferInputStream in(data, size);
    if (mesh.ReadNavMeshFile(in)) {
      QueryMesh(mesh);
      CountingOutput out;
      if (!mesh.WriteNavMeshFile(out)) __builtin_trap();
    }
  }
  zrn::SetEngineLogSink(previous);
  return 0;
}

}  // namespace navmesh_file_fuzz
