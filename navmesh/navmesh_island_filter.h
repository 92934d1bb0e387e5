#pragma once
// Marks the polygons that cannot be reached with a flag (0x8000), so every
// filter excluding it ignores roofs, closed yards and tops of objects: over
// the whole mesh from a seed polygon, or over one tile from its links to
// polygons of other tiles not flagged already.

#include <DetourNavMesh.h>

#include <cstdint>
#include <vector>

namespace zrn {

class NavMeshIslandFilter {
 public:
  explicit NavMeshIslandFilter(dtNavMesh& mesh) : mesh_(mesh) {}
  // False for a seed of 0.
  bool Init(dtPolyRef seed, uint16_t flag);
  void Run();

 private:
  dtNavMesh& mesh_;
  uint16_t flag_ = 0x8000;
  dtPolyRef seed_ = 0;
  std::vector<std::vector<uint8_t>> visited_;
};

class NavMeshTileIslandFilter {
 public:
  explicit NavMeshTileIslandFilter(dtNavMesh& mesh) : mesh_(mesh) {}
  // False when the reference names no tile with data.
  bool Init(dtTileRef tile, uint16_t flag);
  void Run();

 private:
  dtNavMesh& mesh_;
  uint16_t flag_ = 0x8000;
  dtTileRef tileRef_ = 0;
  std::vector<uint8_t> visited_;
};

}  // namespace zrn
