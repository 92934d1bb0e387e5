// Level preparation the terrain's preload asks for: the drawing side's
// preparation of a level's buffers, which the dedicated server's engine
// keeps none of.

#include "models/frame_duration_predictor.h"
#include "models/lod_shape.h"

bool LODShape::PrepareLevelBuffer(int32_t level, float distance, bool flag) {
  const ShapeRefLock lock(LevelRef(level));
  if (lock.GetShape() == nullptr) return false;
  // Recreating the level's vertex buffer is nothing on the server; the
  // answer says whether the frame had time for it.
  return GetFrameDurationPredictor().Available(FrameDurationPredictor::kPrepareLevels) > 0.0f;
}

bool LODShape::PreloadShadowBufferLevel(float distance) {
  if (firstShadowBufferLevel < 0) return true;
  if (!CheckLevelLoaded(firstShadowBufferLevel, true)) return false;
  return PrepareLevelBuffer(firstShadowBufferLevel, distance, false);
}
