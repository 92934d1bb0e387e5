// Where a vehicle is put down, whether a script may move it, and the force
// feedback of its engine.

#include <array>
#include <cmath>

#include "core/math/matrix3.h"
#include "models/lod_shape.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"

void Transport::PlaceOnSurface(Matrix4& transform, bool ignoreWater) const {
  EntityAIFull::PlaceOnSurface(transform, ignoreWater);
  const LODShape* const model = GetShape();
  if (model == nullptr || model->LevelCount() == 0 || !transform.IsFinite()) return;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  transform.position.y = CurrentObjectLandscape().SurfaceYWithSlope(transform.position.x, transform.position.z,
                                                                    &slopeX, &slopeZ, nullptr);
  if (!Type().hasDriver) {
    transform.position += transform.orientation * model->boundingCenter;
    return;
  }
  const Vector3 up = Vector3(-slopeX, 1.0f, -slopeZ).Normalized();
  Vector3 direction = transform.orientation.Direction();
  // A vehicle standing on its nose or tail keeps its heading from its up axis.
  if (std::fabs(direction.Normalized().Dot(up)) > 0.999f) direction = transform.orientation.Up() * -1.0f;
  transform.orientation.SetUpAndDirection(up, direction);
  transform.position -= up * model->LowestGroundY();
}

bool Transport::CanBePositioned() const { return CurrentObjectNetwork().IsServer(); }

std::array<float, 2> Transport::GetForceFeedback() const {
  float value = 0.0f;
  const float answer = GetRpmSoundValue(value);
  return {value * 50.0f, (value > 0.001f ? answer : 0.0f) * 0.09f};
}
