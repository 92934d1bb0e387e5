// Where ground clutter may grow: the world file's per-terrain-point flags,
// and the working copy from which the points under roads and walkable
// objects are cleared.

#include <algorithm>

#include "landscape/landscape.h"
#include "landscape/terrain_grid.h"
#include "models/lod_shape.h"
#include "objects/object_visual_state.h"

namespace {

// The cell flag of a road standing in the cell.
constexpr uint8_t kRoadInCell = 0x10;
// The radius from which a walkable object clears the clutter under it.
constexpr float kClearingRadius = 4.0f;
// The world file version up to which a road cell clears its whole area.
constexpr int32_t kLastWholeCellVersion = 19;

}  // namespace

void Landscape::ResetClutterMask() {
  const int range = _scenery->_terrainRange;
  _terrainCellFlags.Dim(range, range);
  _terrainCellFlags.Fill(0);
  _clutterMask = _terrainCellFlags;
}

void Landscape::ReleaseClutterMask() {
  _terrainCellFlags.Dim(0, 0);
  _clutterMask.Dim(0, 0);
}

bool Landscape::ClearClutterRect(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  bool cleared = false;
  for (int z = firstRow; z <= lastRow; ++z) {
    for (int x = firstColumn; x <= lastColumn; ++x) {
      uint8_t& flags = _clutterMask(x, z);
      cleared |= flags != 0;
      flags = 0;
    }
  }
  return cleared;
}

void Landscape::RefreshClutterExclusion(int x, int z) {
  if (_clutterMask.Width() == 0) return;
  const Scenery& scenery = *_scenery;
  const int last = std::min({scenery._terrainRangeMask, _clutterMask.Width() - 1, _clutterMask.Height() - 1});
  const auto clamp = [last](int value) { return std::clamp(value, 0, last); };
  const bool roadCell = x < _objectCellFlags.Width() && z < _objectCellFlags.Height() &&
                        (_objectCellFlags(x, z) & kRoadInCell) != 0;
  if (roadCell) {
    // Older files kept no clutter flags of their own under roads.
    if (!_objectsOnDemand || _worldVersion > kLastWholeCellVersion) return;
    const int shift = scenery._terrainRangeLog - scenery._landRangeLog;
    ClearClutterRect(clamp(z << shift), clamp((z + 1) << shift), clamp(x << shift), clamp((x + 1) << shift));
    return;
  }
  const ObjectListFull* const list = _objectGrid.Get(x, z);
  if (list == nullptr || list->RoadwayCount() <= 0) return;
  const float k = scenery._invTerrainGrid;
  bool cleared = false;
  for (const Ref<Object>& object : list->Objects()) {
    if (IsWorldFileKind(*object) || !IsRoadwayObject(*object)) continue;
    float r = object->GetVisualState().Scale() * object->GetShape()->boundingSphere;
    if (r < kClearingRadius) continue;
    if (object->GetObjectKind() == ObjectKind::Effect) r *= 0.1f;
    const Vector3& position = object->GetVisualState().Position();
    cleared |= ClearClutterRect(clamp(NearestCell((position.z - r) * k - 0.5f)),
                                clamp(NearestCell((position.z + r) * k + 0.5f)),
                                clamp(NearestCell((position.x - r) * k - 0.5f)),
                                clamp(NearestCell((position.x + r) * k + 0.5f)));
  }
  // The segment over the cell is meshed again with the new clutter values.
  if (cleared) _segCache->InvalidateSegmentAt(x, z);
}

void Landscape::RebuildClutterExclusion() {
  if (_terrainCellFlags.Width() == 0) return;
  FlushSegmentCache();
  _clutterMask = _terrainCellFlags;
  const int range = _scenery->_landRange;
  for (int z = 0; z < range; ++z) {
    for (int x = 0; x < range; ++x) RefreshClutterExclusion(x, z);
  }
}
