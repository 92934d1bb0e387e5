// Two questions about a model's levels that the vehicles, the scene and
// the characters ask: where its graphical levels end and which shape
// holds its hit points.

#include "models/lod_shape.h"
#include "models/shape_ref.h"

int32_t LODShape::LastGraphicalLevel() const {
  // Levels past 900 are the special ones (geometry, memory, shadows...).
  constexpr float kLastGraphicalResolution = 900.0f;
  int32_t graphical = 0;
  while (graphical < levelCount && !(resolutions[static_cast<size_t>(graphical)] > kLastGraphicalResolution)) {
    ++graphical;
  }
  return graphical - 1;
}

Shape* LODShape::HitpointsLevelShape() const {
  const ShapeRef* const reference = LevelRef(hitpointsLevel);
  if (reference == nullptr || !reference->IsLoaded()) return nullptr;
  return reference->GetShape();
}
