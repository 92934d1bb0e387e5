/*
 * Keeps the terrain's square height grid together with two summaries of it, an upper bound per
 * block and an overall range, and answers height queries at points inside or beyond the grid.
 * SetDimensions sizes the arrays and derives the masks on which the inside tests rely, so it comes
 * before heights are stored. SetHeight then maintains both summaries. Beyond the grid, a read
 * prefers an overlay block to the outside data, and falls back to the nearest edge point when
 * there is no outside data.
 */
#include "landscape/scenery.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Rounds down for sizes between powers of two: 20 halves to 10, 5, 2, 1 and gives 4. Sizes of 1 or
// less give 0.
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
  _blockMaxHeights.Dim(1, 1);
  _blockMaxHeights.Fill(kCreationHeight);
  _minHeight = _maxHeight = kCreationHeight;
}

void Scenery::SetDimensions(int landRange, int terrainRange) {
  _landRange = landRange;
  // With a power of two, range - 1 has exactly the bits of valid indices: 256 gives 255. An index
  // of 256 or a negative one has bits outside the mask.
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
  // Rounds up so that a partial block still gets an entry, and at least one exists: 256 points
  // give 32 blocks, 4 points give 1.
  const int blocks = (std::max(terrainRange, 1) + (1 << kHeightBlockLog) - 1) >> kHeightBlockLog;
  _blockMaxHeights.Dim(blocks, blocks);
  _minHeight = _maxHeight = 0;
}

void Scenery::SetHeight(int x, int z, float height) {
  _heights(x, z) = height;
  // The range and the block bounds only grow here. Lowering a former peak leaves them loose but
  // still valid.
  _minHeight = std::min(_minHeight, height);
  _maxHeight = std::max(_maxHeight, height);
  // A point on a block's first row or column is also the last of the
  // block before.
  const int last = _blockMaxHeights.Width() - 1;
  // For z = 8 this visits blocks 0 and 1, for z = 9 only block 1.
  for (int bz = std::max(z - 1, 0) >> kHeightBlockLog; bz <= std::min(z >> kHeightBlockLog, last);
       ++bz) {
    for (int bx = std::max(x - 1, 0) >> kHeightBlockLog; bx <= std::min(x >> kHeightBlockLog, last);
         ++bx) {
      _blockMaxHeights(bx, bz) = std::max(_blockMaxHeights(bx, bz), height);
    }
  }
}

void Scenery::RebuildHeightBlocks() {
  const int blocks = _blockMaxHeights.Width();
  const int lastPoint = _heights.Width() - 1;
  for (int bz = 0; bz < blocks; ++bz) {
    for (int bx = 0; bx < blocks; ++bx) {
      float highest = -std::numeric_limits<float>::infinity();
      const int x0 = bx << kHeightBlockLog;
      const int z0 = bz << kHeightBlockLog;
      // The inclusive end takes in the next block's first row, clipped at the grid's last point.
      for (int z = z0; z <= std::min(z0 + (1 << kHeightBlockLog), lastPoint); ++z) {
        for (int x = x0; x <= std::min(x0 + (1 << kHeightBlockLog), lastPoint); ++x) {
          highest = std::max(highest, _heights(x, z));
        }
      }
      _blockMaxHeights(bx, bz) = highest;
    }
  }
}

void Scenery::ClearHeights() {
  _heights.Fill(0.0f);
  _blockMaxHeights.Fill(0.0f);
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
      // Masking yields the position inside the block and needs kSide to be a power of two.
      const int localX = (x - overlay->firstX) & (TerrainOverlayBlock::kSide - 1);
      const int localZ = (z - overlay->firstZ) & (TerrainOverlayBlock::kSide - 1);
      return block->heights[localZ * TerrainOverlayBlock::kSide + localX];
    }
  }
  return _outsideData->Height(x, z);
}
