#include "landscape/scenery.h"

#include <algorithm>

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
