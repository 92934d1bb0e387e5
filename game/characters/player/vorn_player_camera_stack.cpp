/*
 * Keeps a short list of cameras and folds them into one camera result per frame. Push puts a
 * camera on top with a countdown; Update runs the countdowns, drops cameras covered by a finished
 * one, then evaluates from the bottom up, blending each higher camera over the sum of those below.
 * Index order is therefore blend order, and a removal has to preserve it.
 */
#include "game/characters/player/vorn_player_camera_stack.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/math/quaternion.h"

namespace {

// The accumulated result moved towards the fresh one by the weight:
// orientation along the shorter arc, the rest linearly.
void BlendCameraResultTowards(VornPlayerCamera::SCameraResult& accumulated,
                              const VornPlayerCamera::SCameraResult& fresh, float weight) {
  const Quaternion from = QuaternionFromMatrix(accumulated.transform.orientation);
  const Quaternion to = QuaternionFromMatrix(fresh.transform.orientation);
  const Quaternion blended = QuaternionSlerp(from, to, weight).Normalize();
  const Vector3 position =
      accumulated.transform.position + (fresh.transform.position - accumulated.transform.position) * weight;
  // The conversion from a matrix answers the conjugate of what
  // SetFromQuaternion takes; interpolating conjugates and conjugating back
  // is the same interpolation.
  accumulated.transform.orientation.SetFromQuaternion({-blended.x, -blended.y, -blended.z, blended.w});
  accumulated.transform.position = position;
  accumulated.fov += (fresh.fov - accumulated.fov) * weight;
  accumulated.distance += (fresh.distance - accumulated.distance) * weight;
}

// The share of the blend already done: 0.075 left of 0.3 gives 0.75. A countdown below 0 clamps to
// 1, and a zero blend time, which divides to infinity or NaN, counts as finished.
float CameraBlendProgress(float remaining, float blendTime) {
  const float progress = 1.0f - remaining / blendTime;
  if (!std::isfinite(progress)) return 1.0f;
  return std::clamp(progress, 0.0f, 1.0f);
}

// Not owned: an installed factory has to stay alive until another one, or null, replaces it.
VornPlayerCameraFactory* installedCameraFactory = nullptr;

}  // namespace

VornPlayerCameraFactory& CurrentVornPlayerCameraFactory() {
  static VornPlayerCameraFactory standIn;
  return installedCameraFactory != nullptr ? *installedCameraFactory : standIn;
}

void InstallVornPlayerCameraFactory(VornPlayerCameraFactory* factory) { installedCameraFactory = factory; }

void VornPlayerCameraStack::Push(std::unique_ptr<VornPlayerCamera> camera, float blendTime,
                                 const VornPlayerCamera::SCameraResult& current) {
  if (camera == nullptr) return;
  // Released cameras live until the new one has been activated, as the
  // previous top may be among them.
  std::array<std::unique_ptr<VornPlayerCamera>, kCapacity> released{};
  const VornPlayerCamera* const previous = Current();
  // The negated comparison also catches NaN, for which a plain "<= 0" would be false.
  if (!(blendTime > 0.0f) || !std::isfinite(blendTime)) {
    for (int32_t i = 0; i < count_; ++i) released[i] = std::move(entries_[i].camera);
    count_ = 0;
    blendTime = 0.0f;
  } else if (count_ == kCapacity) {
    released[0] = std::move(entries_[0].camera);
    std::move(entries_.begin() + 1, entries_.end(), entries_.begin());
    count_ = kCapacity - 1;
  }
  Entry& entry = entries_[count_++];
  entry.camera = std::move(camera);
  entry.blendTime = blendTime;
  entry.remaining = blendTime;
  // The new entry is already on top here, so Current() answers the new camera; the old top arrives
  // only as the argument.
  entry.camera->OnActivate(previous, current);
  for (std::unique_ptr<VornPlayerCamera>& old : released) old.reset();
}

void VornPlayerCameraStack::Update(float dt, VornPlayerCamera::SCameraResult& result,
                                   const Matrix4& ownCameraTransform) {
  if (count_ == 0) {
    result.transform = ownCameraTransform;
    return;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i + 1 < count_; ++i) {
    // The entry above is judged by its time before this pass reduces it.
    if (entries_[i + 1].remaining <= 0.0f) {
      entries_[i].camera.reset();
      continue;
    }
    entries_[i].remaining -= dt;
    // Survivors slide down over released slots in order. With A, B, C and B's time used up, A is
    // released, B moves to 0 and the top, C, to 1.
    if (kept != i) entries_[kept] = std::move(entries_[i]);
    ++kept;
  }
  entries_[count_ - 1].remaining -= dt;
  if (kept != count_ - 1) entries_[kept] = std::move(entries_[count_ - 1]);
  count_ = kept + 1;

  result.Reset();
  // The bottom camera fills the result unweighted, whatever is left of its own countdown, as
  // nothing lies below it to blend from.
  entries_[0].camera->OnUpdate(dt, result);
  for (int32_t i = 1; i < count_; ++i) {
    const float c = CameraBlendProgress(entries_[i].remaining, entries_[i].blendTime);
    VornPlayerCamera::SCameraResult fresh;
    entries_[i].camera->OnUpdate(dt, fresh);
    // Smoothstep eases the blend at both ends: progress 0.25 weighs about 0.156, 0.5 weighs 0.5.
    BlendCameraResultTowards(result, fresh, 3.0f * c * c - 2.0f * c * c * c);
  }
}

void VornPlayerCameraStack::Clear() {
  for (int32_t i = 0; i < count_; ++i) entries_[i].camera.reset();
  count_ = 0;
}
