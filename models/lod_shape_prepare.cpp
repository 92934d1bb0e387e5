// Level preparation the terrain's preload asks for: the drawing side's
// preparation of a level's buffers. A side that draws no level (the
// dedicated server) prepares nothing, since remaking a buffer reads the
// level's geometry only for a draw.

#include "models/frame_duration_predictor.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"

bool LODShape::PrepareLevelBuffer(int32_t level, float distance, bool flag) {
  const ShapeRefLock lock(LevelRef(level));
  if (lock.GetShape() == nullptr) return false;
  if (!(GetFrameDurationPredictor().Available(FrameDurationPredictor::kPrepareLevels) > 0.0f))
    return false;
  if (GetLevelChoiceLinks().DrawsLevels()) RecreateVBuffer(level);
  return true;
}

bool LODShape::PreloadShadowBufferLevel(float distance) {
  if (firstShadowBufferLevel < 0) return true;
  if (!CheckLevelLoaded(firstShadowBufferLevel, true)) return false;
  return PrepareLevelBuffer(firstShadowBufferLevel, distance, false);
}
