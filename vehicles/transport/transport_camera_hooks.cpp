// The cameras of the player's view a vehicle places: its render targets'
// cameras (a mirror, a screen), the zoom hold of the camera person's seat,
// and the view reset when the world switches camera type.

#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "models/lod_shape.h"
#include "network/manager/network_input.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"
#include "vehicles/vehicle_world.h"

namespace transport_camera_hooks {
namespace {

// The input action "LockTarget" of the player's input table.
constexpr int32_t kLockTargetAction = 38;

Vector3 Normalized(const Vector3& vector) {
  const float size = vector.Size();
  return size > 0.0f ? vector * (1.0f / size) : vector;
}

}  // namespace
}  // namespace transport_camera_hooks

void Transport::UpdateRenderTargetCamera(int32_t index) {
  using transport_camera_hooks::Normalized;
  if (index < 0 || index >= renderTargets_.Size()) return;
  render_targets::R2TTgtPars& target = *renderTargets_[index];
  // The World resolves the camera when it sets the target up; a vehicle
  // asked before that resolves it itself.
  target.Resolve();
  const render_targets::R2TCameraDescription* const resolved = target.Camera();
  if (resolved == nullptr) return;
  const render_targets::R2TCameraDescription& camera = *resolved;
  const Matrix4 transform = CurrentState().Transform();
  Vector3 position = camera.position;
  Vector3 direction = camera.direction;
  const LODShape* const model = GetShape();
  const int32_t memory = model != nullptr ? model->memoryLevel : -1;
  if (camera.positionIndex != -1 && camera.directionIndex != -1 && memory >= 0) {
    position = AnimatePoint(memory, camera.positionIndex);
    const Vector3 toward =
        camera.positionIndex == camera.directionIndex ? Vector3(0.0f, 0.0f, 1.0f) : AnimatePoint(memory, camera.directionIndex);
    direction = Normalized(toward - position);
  }
  target.transform.position = transform.TransformPoint(position);
  target.transform.orientation.SetDirectionAndUp(transform.orientation.Transform(direction),
                                                   transform.orientation.Up());
}

Matrix4 Transport::GetRenderTargetCamera(int32_t index) {
  UpdateRenderTargetCamera(index);
  if (index < 0 || index >= renderTargets_.Size()) return kIdentityMatrix4;
  return renderTargets_[index]->transform;
}

OpticsZoom* Transport::ZoomOf(const Person& person) {
  if (Driver() == &person) return &zoom;
  TurretContextV context;
  if (FindTurret(TransportState(), person, context) && context.turret != nullptr) return &context.turret->zoom;
  return nullptr;
}

void Transport::UpdateZoomHold(Person* unit, InputInterface& input) {
  Person* const cameraPerson = CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  OpticsZoom* const held = cameraPerson != nullptr ? ZoomOf(*cameraPerson) : nullptr;
  if (held == nullptr) return;
  held->hold = false;
  if (unit == nullptr || input.Analog(transport_camera_hooks::kLockTargetAction) == 0.0f) return;
  const CameraSwitch camera = CurrentEntityWorld().GetCameraSwitch();
  const auto internalOrExternal = [](int32_t type) { return type == kCameraInternal || type == kCameraExternal; };
  held->hold = internalOrExternal(camera.newType) || internalOrExternal(camera.oldType);
}

void Transport::OnCameraTypeChanged(Entity* unit) {
  Person* const person = unit != nullptr && unit->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(unit)
                                                                                       : nullptr;
  ApplyLookInput(0.0f, 0.0f, 0.0f, GetAIType()->ViewPilot(), person);
}
