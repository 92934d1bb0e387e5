/*
 * Drives the player's camera for one step: the script handler names a camera id, a changed id
 * pushes a new camera, the stack writes the blended result, and a collision line then shortens its
 * distance. The order matters, since the pull-in works on the distance the stack has just written.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "game/characters/player/vorn_player.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"

bool VornPlayer::PushCamera(int32_t id, float blendTime) {
  std::unique_ptr<VornPlayerCamera> camera = CurrentVornPlayerCameraFactory().MakeCamera(*this, id);
  if (camera == nullptr) return false;
  cameraStack_.Push(std::move(camera), blendTime, cameraResult_);
  return true;
}

void VornPlayer::UpdateCameraStack(float dt) { cameraStack_.Update(dt, cameraResult_, GetCameraTransform(0)); }

void VornPlayer::UpdateCamera(float dt, bool force) {
  if (MainCommand() == nullptr) return;
  const std::optional<int32_t> wanted = CurrentVornPlayerScriptCalls().CallCameraHandler(*this, cameraHandler_, dt);
  // Without an answer the stack does not advance and the last result stands.
  if (!wanted) return;
  // The script may have ended the character's commands or cameras from
  // inside its handler: read the stack only now.
  const VornPlayerCamera* const current = GetCurrentCamera();
  // Pushing only on a changed id keeps a running blend from restarting each step. The first camera
  // gets time 0, having nothing to blend from. If no camera can be made, the existing ones carry
  // on.
  if (force || current == nullptr || current->Id() != *wanted)
    PushCamera(*wanted, current != nullptr ? kCameraBlendSeconds : 0.0f);
  UpdateCameraStack(dt);
  PullCameraIn();
}

void VornPlayer::PullCameraIn() {
  if (!(cameraResult_.distance > 0.0f) || !std::isfinite(cameraResult_.distance)) return;
  const Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return;
  const Matrix4& placed = GetTransform();
  // The result is relative to the character, while the collision line needs world positions.
  const Vector3 start = placed.TransformPoint(cameraResult_.transform.position);
  const Vector3 direction = cameraResult_.WorldDirection(placed.orientation);
  const Vector3 end = start - direction * cameraResult_.distance;
  CollisionBuffer hits;
  // The character's own body would otherwise block the line.
  const Landscape::FilterIgnoreOne filter(this);
  landscape->ObjectCollisionLine(0.0f, hits, filter, start, end, kCameraPullInRadius, IntersectionLevel::View,
                                 IntersectionLevel::None, 2);
  if (hits.Size() == 0) return;
  // The hit's depth along the view line, not its straight distance: looking along +z from z = 0, a
  // hit at z = -1.2 gives 1.2, so a distance of 3 becomes 1.2.
  const float reached = (start - hits[0].position).Dot(direction);
  // A hit reported beside the line keeps the camera within its own reach.
  if (std::isfinite(reached)) cameraResult_.distance = std::clamp(reached, 0.0f, cameraResult_.distance);
}

bool VornPlayer::CurrentCameraAngles(float& pitch, float& yaw) const {
  const VornPlayerCamera* const camera = GetCurrentCamera();
  if (camera == nullptr) return false;
  const std::array<float, 3> angles = camera->GetBaseAngles();
  pitch = angles[0];
  yaw = angles[1];
  return true;
}

Matrix4 VornPlayer::CameraSubjectOf::BoneTransform(int32_t bone) const {
  Matrix4 transform = kIdentityMatrix4;
  // Identity is returned afresh, so nothing a failed query may have written gets through.
  if (!player_.GetGraphBoneTransform(bone, BoneSpace::kModel, transform)) return kIdentityMatrix4;
  return transform;
}
