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

float TerrainHeightUnder(const Scenery& scenery, float x, float z) {
  const int last = scenery._terrainRange - 1;
  if (last < 0) return 0;
  const auto grid = [&](float at) {
    const float scaled = at * scenery._invTerrainGrid;
    return std::isfinite(scaled) ? std::clamp(scaled, 0.0f, static_cast<float>(last)) : 0.0f;
  };
  const float gx = grid(x);
  const float gz = grid(z);
  const int x0 = static_cast<int>(gx);
  const int z0 = static_cast<int>(gz);
  const int x1 = std::min(x0 + 1, last);
  const int z1 = std::min(z0 + 1, last);
  const float fx = gx - static_cast<float>(x0);
  const float fz = gz - static_cast<float>(z0);
  const float near = scenery.Height(x0, z0) + (scenery.Height(x1, z0) - scenery.Height(x0, z0)) * fx;
  const float far = scenery.Height(x0, z1) + (scenery.Height(x1, z1) - scenery.Height(x0, z1)) * fx;
  return near + (far - near) * fz;
}
