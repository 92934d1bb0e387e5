// The entity's part in the World's camera choice: the model levels a view
// needs before it is shown.

#include "entities/entity_ai.h"
#include "models/lod_shape.h"

namespace entity_ai_camera {
namespace {

constexpr int32_t kGunnerView = 1;
constexpr int32_t kOutsideView = 2;

// The first of the model's view levels, else its first level.
int32_t ViewLevel(const LODShape& shape) {
  for (int32_t level = 0; level < shape.LevelCount(); ++level)
    if (shape.IsViewLevel(level)) return level;
  return 0;
}

// A model with no levels has nothing to wait for.
bool RequestLevel(LODShape* shape, int32_t level) {
  if (shape == nullptr || shape->LevelCount() == 0) return true;
  return shape->CheckLevelLoaded(level, true);
}

}  // namespace
}  // namespace entity_ai_camera

bool EntityAI::PreloadView(const Entity* person, int32_t cameraType) {
  using namespace entity_ai_camera;
  if (cameraType == kGunnerView) return RequestLevel(GetInternalViewShape(person), 0);
  LODShape* const own = GetShape();
  if (cameraType == kOutsideView) return RequestLevel(own, 0);
  return RequestLevel(own, own != nullptr ? ViewLevel(*own) : 0);
}
