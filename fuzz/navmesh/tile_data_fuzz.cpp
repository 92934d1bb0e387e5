// Feeds arbitrary bytes as a stored navigation tile (version 11 with its
// door links): a tile the reader takes must go into Detour's mesh, answer a
// nearest-polygon search and come back out in the stored form.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "navmesh/detour_adapter.h"

namespace tile_data_fuzz {

namespace {

void ExerciseTile(zrn::DetourTileData& tile) {
  const dtMeshHeader* const header = reinterpret_cast<const dtMeshHeader*>(tile.data.get());
  dtNavMeshParams params{};
  const float width = header->bmax[0] - header->bmin[0];
  const float depth = header->bmax[2] - header->bmin[2];
  params.tileWidth = width > 0.0f ? width : 1.0f;
  params.tileHeight = depth > 0.0f ? depth : 1.0f;
  params.orig[0] = header->bmin[0] - params.tileWidth * static_cast<float>(header->x);
  params.orig[2] = header->bmin[2] - params.tileHeight * static_cast<float>(header->y);
  params.maxTiles = 4;
  params.maxPolys = 1 << 20;
  dtNavMesh mesh;
  if (dtStatusFailed(mesh.init(&params))) return;
  dtTileRef ref = 0;
  if (dtStatusFailed(mesh.addTile(tile.data.get(), tile.size, 0, 0, &ref))) return;
  dtNavMeshQuery query;
  if (dtStatusSucceed(query.init(&mesh, 64))) {
    const float centre[3] = {(header->bmin[0] + header->bmax[0]) * 0.5f, (header->bmin[1] + header->bmax[1]) * 0.5f,
                             (header->bmin[2] + header->bmax[2]) * 0.5f};
    const float extents[3] = {width, header->bmax[1] - header->bmin[1] + 1.0f, depth};
    dtQueryFilter filter;
    dtPolyRef nearest = 0;
    float point[3];
    query.findNearestPoly(centre, extents, &filter, &nearest, point);
  }
  unsigned char* data = nullptr;
  int size = 0;
  mesh.removeTile(ref, &data, &size);
  // The mesh gives the data back; the tile still owns it.
  if (data != tile.data.get()) __builtin_trap();
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(tile_data_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::DetourTileData tile;
  std::string error;
  if (!zrn::StoredTileToDetour(data, size, tile, error)) return 0;
  const std::vector<unsigned char> stored =
      zrn::DetourTileToStored(tile.data.get(), static_cast<size_t>(tile.size), tile.extras);
  if (stored.empty()) __builtin_trap();
  ExerciseTile(tile);
  return 0;
}

}  // namespace tile_data_fuzz
