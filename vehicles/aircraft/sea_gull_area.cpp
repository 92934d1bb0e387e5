// A sea gull an ambient-life area made: lifted into the air where it
// appears, flying off toward the area's centre, and flying away from the
// camera as far as the area wants it gone.

#include <cmath>

#include "config/param_archive.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "objects/object_keys.h"
#include "vehicles/aircraft/sea_gull.h"

namespace sea_gull_area {
namespace {

constexpr int kTargetDraws = 5;
// Below this the area lets the bird stay.
constexpr float kLeastLeaveFactor = 0.0001f;

}  // namespace
}  // namespace sea_gull_area

LSError SeaGullAuto::Serialize(ParamArchive& archive) {
  // A bird restored into its area stays where it was saved.
  restoring_ = archive.IsLoading();
  // The flag is up just for the base call, so a SetAmbient made while loading takes the plain
  // branch and the saved place is kept.
  const LSError result = SeaGull::Serialize(archive);
  restoring_ = false;
  return result;
}

void SeaGullAuto::SetAmbient(AmbientController* area) {
  // Being handed the area it already has must not start the bird again, or it would be lifted by
  // another random height.
  if (area == nullptr || restoring_ || Ambient() == area) {
    SeaGull::SetAmbient(area);
    return;
  }
  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  // Without a camera the centre is the bird's own position. The distance to beat is then 0, no
  // draw can be nearer, and the fifth point is taken.
  StartInArea(*area,
              camera != nullptr ? camera->GetVisualState().Position() : CurrentState().Position());
}

void SeaGullAuto::StartInArea(AmbientController& area, const Vector3& centre) {
  using namespace sea_gull_area;
  SeaGull::SetAmbient(&area);
  const SeaGullType& type = Type();
  RandomGenerator& random = GlobalRandomGenerator();
  const float height = random.RandomValue3(type.minHeight, type.avgHeight, type.maxHeight);
  Matrix4 lifted = CurrentState().Transform();
  lifted.position.y += height;
  Move(lifted);
  SetDestructType(DestructType::Man);
  TakeOff(height);
  const Vector3 at = lifted.position;
  // Squared horizontal distances are enough for the comparison, so no root is taken.
  const float from = (at.x - centre.x) * (at.x - centre.x) + (at.z - centre.z) * (at.z - centre.z);
  Vector3 target = at;
  for (int i = 0; i < kTargetDraws; ++i) {
    target.x = at.x + type.straightDistance * (2.0f * random.RandomFloat() - 1.0f);
    target.z = at.z + type.straightDistance * (2.0f * random.RandomFloat() - 1.0f);
    const float to = (target.x - centre.x) * (target.x - centre.x) +
                     (target.z - centre.z) * (target.z - centre.z);
    if (to < from) break;
  }
  target.y = SurfaceAboveWaterAt(target.x, target.z) +
             random.RandomValue3(type.minHeight, type.avgHeight, type.maxHeight);
  SetMoveTarget(target);
}

bool SeaGullAuto::FleeCamera() {
  using namespace sea_gull_area;
  AmbientController* const area = Ambient();
  if (area == nullptr) return false;
  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  if (camera == nullptr) return false;
  const float leave = area->LeaveFactor(*this, camera);
  // Written as a negated test so that a NaN factor also lets the bird stay.
  if (!(leave > kLeastLeaveFactor)) return false;
  const Vector3 at = CurrentState().Position();
  const Vector3 from = camera->GetVisualState().Position();
  Vector3 away(at.x - from.x, 0.0f, at.z - from.z);
  const float distance2 = away.SquaredSize();
  // With the camera straight above or below there is no direction to normalise, so the bird leaves
  // along +z instead of dividing by almost zero.
  away = distance2 < 0.001f ? Vector3(0.0f, 0.0f, 1.0f) : away * (1.0f / std::sqrt(distance2));
  const SeaGullType& type = Type();
  // A factor of 0.5 sends the bird one straightDistance away, a factor of 1 two.
  Vector3 target = at + away * (leave * type.straightDistance * 2.0f);
  target.y = SurfaceAboveWaterAt(target.x, target.z) + type.avgHeight;
  SetMoveTarget(target);
  // Steering happens here already, which is why Think does nothing more once this returns true.
  FlyTo(target);
  return true;
}
