#include "landscape/scenery.h"

#include <algorithm>
#include <cmath>

int FloorLog2(int size) {
  int log = 0;
  while (size > 1) {
    size >>= 1;
    ++log;
  }
  return log;
}

Scenery::Scenery() {
  _heights.Dim(1, 1);
  _heights.Fill(kCreationHeight);
  _minHeight = _maxHeight = kCreationHeight;
}

void Scenery::SetDimensions(int landRange, int terrainRange) {
  _landRange = landRange;
  _landRangeMask = landRange - 1;
  _landRangeLog = FloorLog2(landRange);
  _terrainRange = terrainRange;
  _terrainRangeMask = terrainRange - 1;
  _terrainRangeLog = FloorLog2(terrainRange);
  _dataGridLog = _terrainRangeLog;
  _invLandRange = 1.0f / static_cast<float>(landRange);
  // The outside data reads the height grid, which is made anew here.
  _outsideData.reset();
  _cellFlags.Dim(landRange, landRange);
  _heights.Dim(terrainRange, terrainRange);
  _minHeight = _maxHeight = 0;
}

void Scenery::SetHeight(int x, int z, float height) {
  _heights(x, z) = height;
  _minHeight = std::min(_minHeight, height);
  _maxHeight = std::max(_maxHeight, height);
}

void Scenery::ClearHeights() {
  _heights.Fill(0.0f);
  _minHeight = std::min(_minHeight, 0.0f);
  _maxHeight = std::max(_maxHeight, 0.0f);
}

void Scenery::CellCornerHeightsOutside(int x, int z, int x1, int z1, float& h00, float& h01, float& h10, float& h11,
                                       const TerrainOverlay* overlay) const {
  // Without terrain beyond the grid the corners repeat the edge's heights:
  // each index is clamped once rather than per corner.
  if (_outsideData == nullptr && _terrainRangeMask >= 0) {
    const int cx = std::clamp(x, 0, _terrainRangeMask);
    const int cx1 = std::clamp(x1, 0, _terrainRangeMask);
    const int cz = std::clamp(z, 0, _terrainRangeMask);
    const int cz1 = std::clamp(z1, 0, _terrainRangeMask);
    h00 = _heights(cx, cz);
    h01 = _heights(cx, cz1);
    h10 = _heights(cx1, cz);
    h11 = _heights(cx1, cz1);
    return;
  }
  h00 = GridSample(x, z, overlay);
  h01 = GridSample(x, z1, overlay);
  h10 = GridSample(x1, z, overlay);
  h11 = GridSample(x1, z1, overlay);
}

float Scenery::GridSample(int x, int z, const TerrainOverlay* overlay) const {
  if (((x | z) & ~_terrainRangeMask) == 0) return _heights(x, z);
  if (_outsideData == nullptr) {
    if (_terrainRangeMask < 0) return 0;
    return _heights(std::clamp(x, 0, _terrainRangeMask), std::clamp(z, 0, _terrainRangeMask));
  }
  if (overlay != nullptr) {
    if (const TerrainOverlayBlock* block = overlay->BlockAt(x, z)) {
      const int localX = (x - overlay->firstX) & (TerrainOverlayBlock::kSide - 1);
      const int localZ = (z - overlay->firstZ) & (TerrainOverlayBlock::kSide - 1);
      return block->heights[localZ * TerrainOverlayBlock::kSide + localX];
    }
  }
  return _outsideData->Height(x, z);
}
