// The per-update step of an animated instance's bump slots: advancing each
// slot's time, its events and end event, sampling its clip into the bones
// it claims first, the cross-fades and the root motion.

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <numbers>

#include "core/profiler/profiler.h"
#include "resources/meshes/mesh_instance.h"
#include "src/base_world/entity.h"
#include "src/base_world/entity_flags.h"

namespace zrn {
namespace bump_anim {

static_assert(sizeof(MeshBonePose) == 7 * sizeof(float) && offsetof(MeshBonePose, position) == 4 * sizeof(float),
              "a bone pose is the sampler's seven floats");
// The sampler writes rotation and then position through this one pointer, which works only while
// the layout asserted above holds.
float* PoseFloats(MeshBonePose& pose) { return &pose.rotation.x; }

Quaternion ToQuaternion(const float* pose) { return {pose[0], pose[1], pose[2], pose[3]}; }
Vector3 ToPosition(const float* pose) { return {pose[4], pose[5], pose[6]}; }

// The pose moved towards the fade pose with the smoothstep of the fade's
// remaining part.
[[gnu::always_inline]] inline void BlendTowardsFade(MeshInstancePose& pose, const MeshInstancePose* fade) {
  // The pose's blend is the part of the fade still to run, the fade pose's blend its full length.
  // With 10 left of 40, x is 0.25 and w is 0.15625, so the pose is already close to its target; at
  // the start w is 1 and the fade pose stands alone.
  if (pose.blend <= 0 || fade == nullptr) return;
  const float x = fade->blend > 0 ? std::min(pose.blend / fade->blend, 1.0f) : 1.0f;
  const float w = 3 * x * x - 2 * x * x * x;
  pose.pose.position = pose.pose.position + (fade->pose.position - pose.pose.position) * w;
  pose.pose.rotation = QuaternionSlerp(pose.pose.rotation, fade->pose.rotation, w);
}

// The yaw of a rotation about the up axis, in degrees.
float Yaw(const Quaternion& q) {
  return std::atan2(2 * (q.w * q.y + q.x * q.z), 1 - 2 * (q.x * q.x + q.y * q.y)) * 180.0f /
         std::numbers::pi_v<float>;
}

// Takes the short way round: a turn from 170 to -170 degrees gives a difference of -340, which
// becomes 20.
float WrapDegrees(float angle) {
  while (angle > 180) angle -= 360;
  while (angle < -180) angle += 360;
  return angle;
}

void SampleAt(const AnimationTrackView& track, int32_t frames, float time, float* out) {
  const int32_t last = std::max(frames - 1, 0);
  const float inside = std::clamp(time, 0.0f, static_cast<float>(last));
  const auto f = static_cast<int32_t>(std::floor(inside));
  // On the last frame there is no later key, so both keys are the same one and the time is the
  // whole frame.
  const int32_t next = f + 1 > last ? f : f + 1;
  AnimationKeyHint hint{0xFFFF, 0xFFFF};
  track.SampleFull(out, f, next, next == f ? static_cast<float>(f) : inside, hint);
}

}  // namespace bump_anim

void BumpAnimSlot::FireEvents(Entity* entity, uint32_t /*slotIndex*/, float a, float b) {
  if (events == nullptr || eventIds.empty() || events->times.empty()) return;
  if (b < events->times.front() && a > events->times.back()) return;
  // A handler may put another animation on this slot, which replaces the event ids being walked,
  // so the loop stops as soon as the animation differs.
  const ResourceObject* const playing = animation_.Get();
  const size_t count = std::min(eventIds.size(), events->times.size());
  for (size_t i = 0; i < count; ++i) {
    const float t = events->times[i];
    if (eventIds[i] == -1 || t < a || t > b) continue;
    const BumpAnimFiredEvent fired{0, static_cast<uint32_t>(i), t};
    GetAnimationLink().FireEvent(entity, eventIds[i], &fired);
    if (animation_.Get() != playing) break;
  }
}

// Measures how far the track travels from time a to time b: the position difference goes into the
// first row, the yaw difference into the middle of the second. A missing track leaves the motion
// at its default.
void RootMotion::Compute(RootMotion& out, const AnimationClipView& clip, int32_t shared, float a, float b) {
  out = RootMotion{};
  const AnimationTrackView* const track = clip.GetTrackView(shared);
  if (track == nullptr) return;
  float atA[7];
  float atB[7];
  bump_anim::SampleAt(*track, clip.FrameCount(), a, atA);
  bump_anim::SampleAt(*track, clip.FrameCount(), b, atB);
  Vector3 moved = bump_anim::ToPosition(atB) - bump_anim::ToPosition(atA);
  const Quaternion rotationA = bump_anim::ToQuaternion(atA);
  const Quaternion rotationB = bump_anim::ToQuaternion(atB);
  float yaw = rotationA == rotationB ? 0.0f : bump_anim::Yaw(rotationB) - bump_anim::Yaw(rotationA);
  // With a last frame of 30 and one unit of travel per frame, going from 29.5 to 0.5 measures -29;
  // the 30 units from first to last key bring it to 1.
  if (std::floor(b) < std::floor(a)) {
    // The time wrapped: the whole clip's travel comes on top.
    float first[7];
    float last[7];
    track->FirstKey(first);
    track->LastKey(last);
    moved = moved + (bump_anim::ToPosition(last) - bump_anim::ToPosition(first));
    yaw += bump_anim::Yaw(bump_anim::ToQuaternion(last)) - bump_anim::Yaw(bump_anim::ToQuaternion(first));
  }
  out.moves[0][0] = moved.x;
  out.moves[0][1] = moved.y;
  out.moves[0][2] = moved.z;
  out.moves[1][1] = bump_anim::WrapDegrees(yaw);
}

// Slots run in index order and the lower one wins: each takes the shared bones of its mask that
// are still free. Bones no slot took fall back to the skeleton's own pose. Answers the whole frame
// of the first track sampled, or -1 when there was none.
int32_t Skeleton::BumpAnim(Entity* entity, MeshObjectAnimatedInstance& instance, float dt, RootMotion* root) const {
  const ProfilerScope scope("zrn::Skeleton::BumpAnim", "MESHOBJECT_ANIM");
  const uint32_t boneCount = std::min<uint32_t>(instance.BoneCount(), BoneCount());
  MeshInstancePose* const poses = instance.LocalPoses();
  if (poses == nullptr) return -1;
  BoneMask claimed;
  int32_t result = -1;
  int32_t rootSlot = -1;
  const ResourceObject* rootAnimation = nullptr;
  float rootOldTime = 0;

  for (uint32_t b = 0; b < kBumpAnimSlotCount; ++b) {
    // Once every shared bone is taken, the remaining slots are passed over whole: their times
    // stand still and their events do not fire.
    if ((claimed & sharedMask_) == sharedMask_) break;
    BumpAnimSlot* const slot = instance.FindAnimSlot(b);
    if (slot == nullptr || slot->Clip() == nullptr || slot->boneMask.none()) continue;
    if ((instance.enabledSlots & (1u << b)) == 0) continue;
    if (!std::isfinite(slot->time)) slot->time = 0;
    const float old = slot->time;
    const float g = dt * slot->speed;
    const int32_t last = slot->LastFrame();
    if (g != 0 && (slot->flags & BumpAnimSlot::kPaused) == 0) {
      slot->time = old + g;
      // A step that overflows keeps the former time, so that no infinity reaches the wrapping and
      // the frame arithmetic below.
      if (!std::isfinite(slot->time)) slot->time = old;
      if ((slot->flags & BumpAnimSlot::kNoEvents) == 0) slot->FireEvents(entity, b, old, slot->time);
      // An event handler may have cleared the slot.
      if (slot->Clip() == nullptr) continue;
      const auto lastTime = static_cast<float>(std::max(last, 0));
      if (slot->time > lastTime) {
        if ((slot->flags & BumpAnimSlot::kPlayOnce) != 0) slot->time = lastTime;
        if ((slot->flags & BumpAnimSlot::kNoEndEvent) == 0 && entity != nullptr &&
            (entity->EventMask() & EntityEvents::kAnimEvent) != 0) {
          const BumpAnimEndEvent ended{1, static_cast<int32_t>(b)};
          entity->SendEvent(nullptr, EntityEvents::kAnimEvent, reinterpret_cast<int64_t>(&ended));
        }
        // Past the end, the time comes to equal the last frame through the clamp of kPlayOnce, so
        // this flag works together with that one.
        if ((slot->flags & BumpAnimSlot::kClearAtEnd) != 0 && slot->time == lastTime) {
          // SetAnim overwrites the mask, so it is copied first: the fade needs the bones the slot
          // used to drive.
          const BoneMask former = slot->boneMask;
          const float blendTime = slot->blendTime;
          instance.SetAnim(b, nullptr, nullptr, blendTime, BoneMask{}, 0, 0, entity);
          instance.BlendOutBones(former, blendTime);
        } else if ((slot->flags & BumpAnimSlot::kPlayOnce) == 0) {
          // With a single frame lastTime is 0, and the subtraction below would never end.
          if (last <= 0) {
            slot->time = 0;
          } else {
            // A step of many clip lengths comes back in one division.
            if (slot->time > 1024 * lastTime) slot->time = std::fmod(slot->time, lastTime);
            while (slot->time > lastTime) slot->time -= lastTime;
          }
        }
      }
    }
    if (slot->Clip() == nullptr) continue;
    const AnimationClipView& clip = *slot->Clip();
    // A time a record or a backwards slot left outside the clip samples
    // its nearest end.
    const float inside = std::clamp(slot->time, 0.0f, static_cast<float>(std::max(last, 0)));
    const auto f = static_cast<int32_t>(std::floor(inside));
    // With last at 30, a time of 12.25 samples between frames 12 and 13; a time of 30 gives frame
    // 30 for both keys and no fraction.
    const int32_t next = f + 1 > last ? f : f + 1;
    const float at = next == f ? static_cast<float>(f) : inside;
    if (slot->keyCache.size() < boneCount) slot->keyCache.resize(boneCount, AnimationKeyHint{0xFFFF, 0xFFFF});
    // Read again for each slot, as BlendOutBones above may have made the fade poses just now.
    MeshInstancePose* const fadeNow = instance.FadePoses();
    // The bones this slot takes: those of its mask the mesh has and no
    // lower slot took, each through the mesh bone of its shared index.
    const BoneMask open = slot->boneMask & sharedMask_ & ~claimed;
    claimed |= open;
    AnimationKeyHint* const hints = slot->keyCache.data();
    for (size_t shared = open._Find_first(); shared < kSharedBoneCount; shared = open._Find_next(shared)) {
      const int32_t bone = sharedTable_[shared];
      if (bone < 0 || static_cast<uint32_t>(bone) >= boneCount) continue;
      const auto k = static_cast<uint32_t>(bone);
      const auto s = static_cast<int32_t>(shared);
      if (const AnimationTrackView* const track = clip.GetTrackView(s)) {
        // The seven floats go straight into the pose, which holds them in
        // that order: no copy to read back.
        track->SampleFull(bump_anim::PoseFloats(poses[k].pose), f, next, at, hints[k]);
        if (result == -1) result = f;
      } else {
        poses[k].pose = poses_[k];
      }
      bump_anim::BlendTowardsFade(poses[k], fadeNow != nullptr ? &fadeNow[k] : nullptr);
      // The lowest slot that drives the root bone supplies the root motion, measured from its time
      // before this step.
      if (static_cast<int32_t>(k) == rootMotionBone_ && rootSlot == -1) {
        rootSlot = static_cast<int32_t>(b);
        rootAnimation = slot->Animation();
        rootOldTime = old;
      }
    }
  }

  MeshInstancePose* fadeNow = instance.FadePoses();
  if ((claimed & sharedMask_) != sharedMask_) {
    for (uint32_t k = 0; k < boneCount; ++k) {
      const int32_t s = bones_[k].sharedIndex;
      // A bone without a shared index in range keeps the pose it has.
      if (s < 0 || static_cast<uint32_t>(s) >= kSharedBoneCount || claimed.test(static_cast<size_t>(s))) continue;
      claimed.set(static_cast<size_t>(s));
      poses[k].pose = poses_[k];
      bump_anim::BlendTowardsFade(poses[k], fadeNow != nullptr ? &fadeNow[k] : nullptr);
    }
  }

  // A call with dt 0 only samples again, so fades stand still. Blend runs down by 100 for each
  // unit of dt: a blend of 20 is over after a dt of 0.2.
  if (dt != 0 && fadeNow != nullptr) {
    bool fading = false;
    for (uint32_t k = 0; k < instance.BoneCount(); ++k) {
      if (poses[k].blend <= 0) continue;
      poses[k].blend = std::max(poses[k].blend - 100 * dt, 0.0f);
      fading = fading || poses[k].blend > 0;
    }
    // One array serves all bones, so it goes only when the last of them has finished fading.
    if (!fading) instance.FreeFadePoses();
  }

  if (root != nullptr) {
    *root = RootMotion{};
    const BumpAnimSlot* const slot = rootSlot >= 0 ? instance.FindAnimSlot(static_cast<uint32_t>(rootSlot)) : nullptr;
    // A later slot's event may have changed the root slot's animation, and the old time would then
    // belong to another clip.
    if (slot != nullptr && slot->Clip() != nullptr && slot->Animation() == rootAnimation &&
        rootMotionBone_ >= 0 && static_cast<uint32_t>(rootMotionBone_) < boneCount) {
      RootMotion::Compute(*root, *slot->Clip(), bones_[static_cast<size_t>(rootMotionBone_)].sharedIndex,
                          rootOldTime, slot->time);
      // The travel goes to the caller; left in the bone as well, it would show twice once the
      // caller moves the entity by it.
      poses[rootMotionBone_].pose = MeshBonePose{};
    }
  }

  // The fallback pass claims bones too, so the entity can be marked even when no slot played.
  if (claimed.any() && entity != nullptr) entity->MarkDirty(EntityFlags::kVisualDirty);
  return result;
}

}  // namespace zrn
