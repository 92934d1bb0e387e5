/*
 * Answers the camera's questions about a seated person from the human character's current
 * ManState, read afresh on each call. A person who is not a Man gets an empty optional, the
 * identity matrix or -1, depending on the return type. InstallManCrewView registers the one shared
 * instance, which holds no data of its own.
 */
#include "vehicles/world_link/man_crew_view.h"

#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"
#include "game/characters/man/man_visual_state.h"

namespace man_crew_view {
namespace {

const Man* ManOf(const Person& person) {
  return person.IsKindOf(NetworkObjectKind::Man) ? static_cast<const Man*>(&person) : nullptr;
}

}  // namespace
}  // namespace man_crew_view

std::optional<Vector3> ManCrewView::CameraPoint(const Person& person, int32_t) const {
  const Man* const man = man_crew_view::ManOf(person);
  // Index 0 is a valid pilot point; a negative one means the type has none, and the empty answer
  // is given before any position is asked for.
  if (man == nullptr || man->Type().pilotPointIndex < 0) return std::nullopt;
  return man->GetPilotPosition(man->ManState());
}

Matrix3 ManCrewView::HeadOrientation(const Person& person, int32_t cameraType) const {
  const Man* const man = man_crew_view::ManOf(person);
  // This return type cannot be empty, so the identity stands for no head turn.
  if (man == nullptr) return kIdentityMatrix3;
  return man->GetCameraOrientation(man->ManState(), cameraType, true);
}

std::optional<Vector3> ManCrewView::LookDirection(const Person& person) const {
  const Man* const man = man_crew_view::ManOf(person);
  if (man == nullptr) return std::nullopt;
  const ManVisualState& state = man->ManState();
  // His look is kept in the world; the camera wants it seen from his body.
  return man->GetWorldTransform(state).orientation.Transform(man->GetLookDirection(state));
}

std::optional<CrewHeadPose> ManCrewView::HeadPose(const Person& person) const {
  const Man* const man = man_crew_view::ManOf(person);
  if (man == nullptr) return std::nullopt;
  const ManVisualState& state = man->ManState();
  CrewHeadPose pose;
  // The offsets are picked by name into x sideways, y vertical and z forward, so the result does
  // not depend on their order in the array.
  pose.offset = Vector3(state.headOffsets[ManVisualState::kHeadSideways], state.headOffsets[ManVisualState::kHeadVertical],
                        state.headOffsets[ManVisualState::kHeadForward]);
  // A character's type sets no lean range or radius for the camera: its
  // lean is shown by the body's own lean, and the camera stays upright.
  pose.lean.value = man->leanZRot;
  return pose;
}

int32_t ManCrewView::InsideViewLevel(const Person& person) const {
  const Man* const man = man_crew_view::ManOf(person);
  return man != nullptr ? man->GetPilotLevel() : -1;
}

std::optional<CrewViewPoints> ManCrewView::ViewPoints(const Person& person) const {
  const Man* const man = man_crew_view::ManOf(person);
  if (man == nullptr) return std::nullopt;
  const ManVisualState& state = man->ManState();
  // One transform serves both the eye and the head, so the two points belong to the same moment.
  const Matrix4 world = man->GetWorldTransform(state);
  CrewViewPoints points;
  points.eye = man->EyePoint(world);
  Vector3 axis;
  // The axis is in model space and is used only when the call reports success. Otherwise the head
  // falls back to the eye, which must therefore be set first.
  points.head = man->GetHeadAxisPosition(state, axis) ? world.TransformPoint(axis) : points.eye;
  points.direction = man->GetEyeDirection(state);
  return points;
}

const CrewPersonView* InstallManCrewView() {
  static const ManCrewView view;
  return InstallCrewPersonView(&view);
}
