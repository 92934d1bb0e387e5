// Level preparation the terrain's preload asks for: whether a level is in
// memory (reading it when the frame's budget for level loading has time)
// and the drawing side's preparation of its buffers, which the dedicated
// server's engine keeps none of.

#include "models/frame_duration_predictor.h"
#include "models/lod_shape.h"

bool LODShape::CheckLevelLoaded(int32_t level, bool request) {
  ShapeRef* const reference = LevelRef(level);
  if (reference == nullptr) return false;
  if (reference->IsLoaded()) return true;
  if (!request || GetFrameDurationPredictor().Available(FrameDurationPredictor::kLoadLevels) <= 0.0f) return false;
  reference->RequestLoading(true);
  return reference->IsLoaded();
}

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
