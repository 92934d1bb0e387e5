/*
 * Turns sampled clips and blends into one finished pose, borrowing fixed pose buffers from a pool
 * that the class constructs once and reuses. Evaluate walks the node graph first, filling the
 * command buffer and the list of sampled clips, and then Run replays those commands; RunCommands
 * and RunCommandsOver enter at Run with a different way to find a clip. Run samples through
 * SampleInto and combines through BlendPoses, which leaves the bones to MergePoses and mixes the
 * root motion itself. A pose that is handed out stays taken until ReleasePose gets it back, so
 * callers that keep poses leave fewer for the next run. Bone lists must be in ascending bone
 * order, since merging walks them side by side.
 */
#include "animation/authored/anim_evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "animation/anim_allocator.h"
#include "animation/authored/anim_debug_points.h"
#include "animation/authored/anim_eval_context.h"
#include "animation/authored/anim_node_eval.h"
#include "animation/authored/anim_node.h"
#include "animation/authored/anim_set.h"
#include "animation/authored/anim_graph_controls.h"

namespace zrn {

namespace {

constexpr size_t kPoseBlockAlignment = 32;
// The lowest finite float, which fills the context's stateTime before the graph is walked.
constexpr float kNoTime = -3.4028235e38f;

// Builds the quaternion from the half angle, in radians: axis 2 with an angle of pi/2 gives z and
// w of about 0.7071. An axis outside 0 to 2 leaves the vector part at zero.
Quaternion AxisRotation(int axis, float angle) {
  const float half = angle * 0.5f;
  const float sine = std::sin(half);
  Quaternion q(0.0f, 0.0f, 0.0f, std::cos(half));
  if (axis == 0) q.x = sine;
  if (axis == 1) q.y = sine;
  if (axis == 2) q.z = sine;
  return q;
}

// Serves both as a place on the root track and as a motion between two places; RootStep turns the
// first into the second.
struct RootSample {
  Quaternion rotation;
  Vector3 position;
};

// The frame position of a time, kept inside the clip: commands carry the
// nodes' times, which a bad graph can make anything.
struct ClipFrames {
  int32_t frame0;
  int32_t frame1;
  float position;
};

// Inlined: returned, the two frames were packed into one register through
// memory, and reading that back stalled every call.
[[gnu::always_inline]] inline ClipFrames FramesAt(const Animation& animation, float time) {
  // A clip without frames still gets last frame 0, so the clamps below have a valid range.
  const int32_t last = std::max(animation.FrameCount() - 1, 0);
  float position = static_cast<float>(animation.FrameRate()) * time;
  // Written as a negated test so that NaN also lands on 0; it has to come before the cast to int,
  // which is undefined for NaN.
  if (!(position >= 0.0f)) position = 0.0f;
  position = std::min(position, static_cast<float>(last));
  const int32_t frame0 = static_cast<int32_t>(std::floor(position));
  // With 20 frames at 30 per second, time 0.55 gives position 16.5 between frames 16 and 17. Time
  // 2 is cut to position 19, where both frames are 19.
  return {frame0, std::min(frame0 + 1, last), position};
}

// Takes frames already worked out, so the root and the bones of one sample share a single FramesAt
// result. The first four floats of a sample are the rotation, the next three the translation.
RootSample SampleRootTrackAt(const AnimTrack& track, const ClipFrames& at) {
  float out[kAnimSampleFloats];
  track.Sample(out, at.frame0, at.frame1, at.position);
  return {{out[0], out[1], out[2], out[3]}, {out[4], out[5], out[6]}};
}

RootSample SampleRootTrack(const AnimTrack& track, const Animation& animation, float time) {
  const ClipFrames at = FramesAt(animation, time);
  float out[kAnimSampleFloats];
  track.Sample(out, at.frame0, at.frame1, at.position);
  return {{out[0], out[1], out[2], out[3]}, {out[4], out[5], out[6]}};
}

RootSample RootKey(const AnimTrack& track, bool lastKey) {
  float out[kAnimSampleFloats];
  if (lastKey) {
    track.LastKey(out);
  } else {
    track.FirstKey(out);
  }
  return {{out[0], out[1], out[2], out[3]}, {out[4], out[5], out[6]}};
}

// The motion from one sample to a later one, in the frame of the earlier.
RootSample RootStep(const RootSample& from, const RootSample& to) {
  // The conjugate equals the inverse only for a unit quaternion, so the track's rotations have to
  // be normalized.
  const Quaternion inverse = AnimConjugate(from.rotation);
  return {AnimQuaternionMultiply(inverse, to.rotation), AnimRotateVector(inverse, to.position - from.position)};
}

// Appends a motion to another: the second is given in the frame where the first ends, so its
// translation is turned by the first rotation before it is added. Swapping the arguments gives a
// different path.
RootSample ChainRoot(const RootSample& first, const RootSample& then) {
  return {AnimQuaternionMultiply(first.rotation, then.rotation),
          first.position + AnimRotateVector(first.rotation, then.position)};
}

// nowFrames: the frames of time, which the bones are sampled at too.
void SampleRootMotion(AnimPose& pose, const Animation& animation, float time, const ClipFrames& nowFrames,
                      float rootDeltaTime) {
  const float length = animation.Length();
  const AnimTrack* const root = animation.MovementTrack();
  if (root != nullptr) {
    const RootSample now = SampleRootTrackAt(*root, nowFrames);
    // The motion covers the span from this moment to time. A negative value means the span began
    // before the clip's current loop.
    const float earlier = time - rootDeltaTime;
    RootSample motion;
    if (earlier >= 0.0f) {
      motion = RootStep(SampleRootTrack(*root, animation, earlier), now);
    } else if (length > 0.0f) {
      // Across the loop: the wrapped earlier time to the last key, every
      // further whole loop, then the first key to now.
      const float loops = std::floor(-earlier / length);
      // With length 2, time 0.5 and a delta of 3, earlier is -2.5, loops is 1 and wrapped is 1.5.
      // The pieces are 0.5 to the end, one whole loop of 2 and 0.5 from the start, which add up to
      // 3.
      const float wrapped = earlier + (loops + 1.0f) * length;
      const RootSample first = RootKey(*root, false);
      const RootSample last = RootKey(*root, true);
      motion = RootStep(SampleRootTrack(*root, animation, wrapped), last);
      const RootSample whole = RootStep(first, last);
      // The cap bounds the work for a huge delta and keeps the cast in range; whole loops past 64
      // add no motion.
      const int32_t wholeLoops = static_cast<int32_t>(std::min(loops, 64.0f));
      for (int32_t i = 0; i < wholeLoops; ++i) motion = ChainRoot(motion, whole);
      motion = ChainRoot(motion, RootStep(first, now));
    }
    pose.rootRotation = motion.rotation;
    pose.rootTranslation = motion.position;
    pose.flags |= kAnimPoseRootRotation | kAnimPoseRootTranslation;
  }
  if (length <= 0.0f) return;
  // The entity properties describe movement over the whole clip, so a step gets its fraction: a
  // position x of 8 over length 2 gives 2 for a delta of 0.5. They are applied after the root
  // track and replace what it wrote. Only the first component is tested for absence.
  const float share = rootDeltaTime / length;
  const std::array<float, 3>& position = animation.EntityPosition();
  if (position[0] != kAnimPropertyAbsent) {
    pose.rootTranslation = Vector3(position[0], position[1], position[2]) * share;
    pose.flags |= kAnimPoseRootTranslation;
  }
  const std::array<float, 3>& angles = animation.EntityRotation();
  if (angles[0] != kAnimPropertyAbsent) {
    // The product order is axis 2, then 0, then 1. Quaternion products don't commute, so
    // reordering the factors changes the result.
    pose.rootRotation = AnimQuaternionMultiply(
        AnimQuaternionMultiply(AxisRotation(2, angles[2] * share), AxisRotation(0, angles[0] * share)),
        AxisRotation(1, angles[1] * share));
    pose.flags |= kAnimPoseRootRotation;
  }
}

// One bone of a list whose partner list is exhausted or lacks it.
AnimBoneTransform LoneBone(const AnimBoneTransform& bone, const AnimBoneTransform* reference, bool boneIsA,
                           float weight, bool additiveWithIdentity) {
  // The additive bone is passed its own share of the blend, which is 1 - weight on side a and
  // weight on side b: at weight 0.25 a bone of a gets 0.75.
  if (additiveWithIdentity && bone.Additive()) return BlendBoneWithIdentity(bone, boneIsA ? 1.0f - weight : weight);
  // The reference bone takes the place of the missing partner on the partner's side, so weight
  // keeps its direction. Without a reference the bone passes through unchanged, whatever the
  // weight.
  if (reference != nullptr) return boneIsA ? BlendBone(bone, *reference, weight) : BlendBone(*reference, bone, weight);
  return bone;
}

// Walks a sorted reference pose forward to the bone, answering it when held.
const AnimBoneTransform* ReferenceBone(const AnimPose* reference, uint32_t& cursor, uint32_t boneIndex) {
  // The cursor belongs to the caller and never moves back, so one merge must ask for bones in
  // ascending order. It stays on a match, and a whole merge passes over the reference just once.
  if (reference == nullptr) return nullptr;
  while (cursor < reference->count && reference->bones[cursor].BoneIndex() < boneIndex) ++cursor;
  if (cursor < reference->count && reference->bones[cursor].BoneIndex() == boneIndex) return &reference->bones[cursor];
  return nullptr;
}

}  // namespace

IAnimEvaluator::IAnimEvaluator(AnimCore* core, AnimAllocator& allocator)
    : core_(core), allocator_(&allocator), commands_(allocator) {
  void* const block = allocator.Allocate(sizeof(AnimPose) * kAnimEvaluatorPoseCount, kPoseBlockAlignment);
  // After a failed allocation the object remains usable but has no free poses, so TakePose returns
  // null and each sampling or blending call that needs a pose fails the same way.
  if (block == nullptr) return;
  poseBlock_ = static_cast<AnimPose*>(block);
  for (uint32_t i = 0; i < kAnimEvaluatorPoseCount; ++i) {
    AnimPose* const pose = new (poseBlock_ + i) AnimPose();
    freePoses_[freeCount_++] = pose;
    freeMask_ |= 1u << i;
  }
}

IAnimEvaluator::~IAnimEvaluator() {
  if (poseBlock_ == nullptr) return;
  // The poses were built by placement new, so their destructors are called by hand before the
  // memory goes back. This covers poses still held by callers too, which therefore must not
  // outlive the evaluator.
  for (uint32_t i = 0; i < kAnimEvaluatorPoseCount; ++i) poseBlock_[i].~AnimPose();
  allocator_->Free(poseBlock_);
}

// Pops the pose released last. The free list and freeMask_ change together here and in
// ReleasePose, and clearing happens on taking, so a released pose keeps its old content until
// then.
AnimPose* IAnimEvaluator::TakePose() {
  if (freeCount_ == 0) return nullptr;
  AnimPose* const pose = freePoses_[--freeCount_];
  freeMask_ &= ~(1u << (pose - poseBlock_));
  pose->Clear();
  return pose;
}

void IAnimEvaluator::ReleasePose(AnimPose* pose) {
  if (pose == nullptr || poseBlock_ == nullptr) return;
  const auto index = pose - poseBlock_;
  if (index < 0 || index >= static_cast<std::ptrdiff_t>(kAnimEvaluatorPoseCount)) return;
  // A pose given back twice would hand one buffer to two users.
  const uint32_t bit = 1u << index;
  if ((freeMask_ & bit) != 0) return;
  freeMask_ |= bit;
  freePoses_[freeCount_++] = pose;
}

// Appends to the bones already in the pose, so callers pass a cleared one. Root motion is written
// only for a positive, finite delta and a finite time; otherwise the root flags are left as they
// were.
void IAnimEvaluator::SampleInto(AnimPose& pose, const Animation& animation, float time, float rootDeltaTime) {
  const ClipFrames at = FramesAt(animation, time);
  if (rootDeltaTime > 0.0f && std::isfinite(rootDeltaTime) && std::isfinite(time))
    SampleRootMotion(pose, animation, time, at, rootDeltaTime);
  for (const AnimTrack& track : animation.Tracks()) {
    if (pose.count >= pose.capacity) break;
    const int32_t index = track.BoneIndex();
    // A track whose bone lies outside the pose's range is skipped without using a slot. The rest
    // keep the order of Tracks(), on which merging depends.
    if (index < 0 || index >= static_cast<int32_t>(kAnimPoseBoneCapacity)) continue;
    float out[kAnimSampleFloats];
    track.Sample(out, at.frame0, at.frame1, at.position);
    AnimBoneTransform& bone = pose.bones[pose.count++];
    bone.rotation = {out[0], out[1], out[2], out[3]};
    bone.translation = {out[4], out[5], out[6]};
    // Plain assignment drops whatever an earlier use left in the slot, and the marks are added to
    // the index afterwards. A channel without keys isn't marked, though its sampled values are
    // stored.
    bone.flags = static_cast<uint32_t>(index);
    if (track.Flag() != 0) bone.flags |= kAnimBoneAdditive;
    if (track.Rotation().KeyCount() > 0) bone.flags |= kAnimBoneHasRotation;
    if (track.Position().KeyCount() > 0) bone.flags |= kAnimBoneHasTranslation;
  }
}

// The caller owns the returned pose until ReleasePose. The delta of 0 passed to SampleInto means
// no root motion is produced. A clip without length, or a time that isn't finite, is sampled at 0.
AnimPose* IAnimEvaluator::SampleAnimation(const Animation& animation, float time, int32_t loopMode) {
  AnimPose* const pose = TakePose();
  if (pose == nullptr) return nullptr;
  const float length = animation.Length();
  float at = 0.0f;
  if (length > 0.0f && std::isfinite(time)) {
    if (loopMode == 1) {
      // fmod keeps the sign of the time: -0.5 in a clip of length 2 stays -0.5 and becomes 1.5 by
      // adding the length.
      at = std::fmod(time, length);
      if (at < 0.0f) at += length;
    } else {
      at = std::clamp(time, 0.0f, length);
    }
  }
  SampleInto(*pose, animation, at, 0.0f);
  return pose;
}

// Merges two sorted lists: with bones 1 and 4 in a and 1 and 2 in b, bone 1 is blended, 2 goes
// through LoneBone and 4 comes from the rest of a. The output must be a different pose from both
// inputs, since its count is reset before theirs are read.
void IAnimEvaluator::MergePoses(AnimPose& out, const AnimPose& a, const AnimPose& b, float weight,
                                const AnimPose* reference) {
  out.count = 0;
  uint32_t ia = 0;
  uint32_t ib = 0;
  uint32_t ir = 0;
  const uint32_t room = out.capacity;
  while (ia < a.count && ib < b.count && out.count < room) {
    const AnimBoneTransform& boneA = a.bones[ia];
    const AnimBoneTransform& boneB = b.bones[ib];
    const uint32_t indexA = boneA.BoneIndex();
    const uint32_t indexB = boneB.BoneIndex();
    if (indexA == indexB) {
      // Called only to move the cursor along; where both poses hold the bone, the reference plays
      // no part.
      ReferenceBone(reference, ir, indexA);
      out.bones[out.count++] = BlendBone(boneA, boneB, weight);
      ++ia;
      ++ib;
    } else if (indexA < indexB) {
      out.bones[out.count++] = LoneBone(boneA, ReferenceBone(reference, ir, indexA), true, weight, true);
      ++ia;
    } else {
      out.bones[out.count++] = LoneBone(boneB, ReferenceBone(reference, ir, indexB), false, weight, true);
      ++ib;
    }
  }
  const bool restIsA = ia < a.count;
  const AnimPose& rest = restIsA ? a : b;
  uint32_t ir2 = restIsA ? ia : ib;
  if (reference == nullptr) {
    // When the loop above stopped because the output was full, room - out.count is 0 and nothing
    // is copied.
    const uint32_t copied = std::min(rest.count - ir2, room - out.count);
    std::copy_n(rest.bones.begin() + ir2, copied, out.bones.begin() + out.count);
    out.count += copied;
    return;
  }
  for (; ir2 < rest.count && out.count < room; ++ir2) {
    const AnimBoneTransform& bone = rest.bones[ir2];
    out.bones[out.count++] = LoneBone(bone, ReferenceBone(reference, ir, bone.BoneIndex()), restIsA, weight, false);
  }
}

AnimPose* IAnimEvaluator::BlendPoses(const AnimPose& a, const AnimPose& b, float weight, int32_t /*flag*/,
                                     const AnimPose* reference) {
  AnimPose* const out = TakePose();
  if (out == nullptr) return nullptr;
  MergePoses(*out, a, b, weight, reference);
  // Root motion that only one side has is taken over at full strength, without applying the
  // weight; the translation below follows the same rule.
  if (a.HasRootRotation() && b.HasRootRotation()) {
    out->rootRotation = AnimSlerp(a.rootRotation, b.rootRotation, weight);
    out->flags |= kAnimPoseRootRotation;
  } else if (a.HasRootRotation() || b.HasRootRotation()) {
    out->rootRotation = a.HasRootRotation() ? a.rootRotation : b.rootRotation;
    out->flags |= kAnimPoseRootRotation;
  }
  if (a.HasRootTranslation() && b.HasRootTranslation()) {
    const Vector3& ta = a.rootTranslation;
    const Vector3& tb = b.rootTranslation;
    const float lengthA = std::sqrt(ta.SquaredSize());
    const float lengthB = std::sqrt(tb.SquaredSize());
    // The straight mix stays in force when a length is zero or the directions are nearly parallel
    // or opposite, where the division by the sine further down would break.
    Vector3 mixed = ta + (tb - ta) * weight;
    if (lengthA > 0.0f && lengthB > 0.0f) {
      const Vector3 unitA = ta * (1.0f / lengthA);
      const Vector3 unitB = tb * (1.0f / lengthB);
      // For unit vectors the length of the cross product is the sine of the angle between them.
      const float sine = std::sqrt(unitA.Cross(unitB).SquaredSize());
      if (sine >= 0.001f) {
        // Directions apart: turn on the sphere, the length mixed linearly.
        float angle = std::asin(std::fmin(sine, 1.0f));
        // asin yields at most a quarter turn, so a negative dot product selects the obtuse angle:
        // at 120 degrees the sine 0.866 gives 60, which becomes 120. The fmin above guards against
        // rounding past 1, which would yield NaN.
        if (unitA.Dot(unitB) < 0.0f) angle = 3.14159265f - angle;
        const float sinAngle = std::sin(angle);
        const Vector3 direction = unitA * (std::sin((1.0f - weight) * angle) / sinAngle) +
                                  unitB * (std::sin(weight * angle) / sinAngle);
        mixed = direction * (lengthA + (lengthB - lengthA) * weight);
      }
    }
    out->rootTranslation = mixed;
    out->flags |= kAnimPoseRootTranslation;
  } else if (a.HasRootTranslation() || b.HasRootTranslation()) {
    out->rootTranslation = a.HasRootTranslation() ? a.rootTranslation : b.rootTranslation;
    out->flags |= kAnimPoseRootTranslation;
  }
  return out;
}

template <typename SlotLookup>
AnimPose* IAnimEvaluator::Run(const AnimCommandBuffer& commands, const SlotLookup& lookup) {
  // The lookup receives the command's animation id and the running number of the sample command,
  // and may return null. An empty buffer gives a null result, as a failure does.
  if (commands.Empty()) return nullptr;
  int32_t referenceId = -1;
  stackSize_ = 0;
  bool failed = false;
  size_t sample = 0;  // the sample commands met so far
  for (AnimCommandBuffer::Iterator it = commands.Begin(); !it.Done() && !failed; it.Next()) {
    switch (it.Kind()) {
      case kAnimCommandSample: {
        AnimSampleCommand command;
        std::memcpy(&command, it.Command(), kAnimSampleCommandBytes);
        AnimPose* const pose = stackSize_ < kAnimEvaluatorPoseCount ? TakePose() : nullptr;
        if (pose == nullptr) {
          failed = true;
          break;
        }
        const Animation* const animation =
            command.animation != -1 ? lookup(command.animation, sample) : nullptr;
        ++sample;
        if (animation != nullptr) SampleInto(*pose, *animation, command.time, command.rootDeltaTime);
        stack_[stackSize_++] = pose;
        break;
      }
      case kAnimCommandBlend: {
        AnimBlendCommand command;
        std::memcpy(&command, it.Command(), kAnimBlendCommandBytes);
        if (stackSize_ < 2) {
          failed = true;
          break;
        }
        // The pose pushed last is b, so the operands come off in reverse; weight 0 stands for a.
        AnimPose* const b = stack_[--stackSize_];
        AnimPose* const a = stack_[--stackSize_];
        const AnimPose* reference = nullptr;
        if (referenceId != -1) {
          // Searches from the top, so the newest pose with that name wins. Both operands are
          // already off the stack and can't be their own reference.
          for (uint32_t i = stackSize_; i-- > 0;) {
            if (stack_[i]->bufferId == referenceId) {
              reference = stack_[i];
              break;
            }
          }
        }
        AnimPose* const blended = BlendPoses(*a, *b, command.weight, command.extra, reference);
        // The inputs are released after the blend has read them, so a blend needs a third free
        // pose and fails when ten are in use. They are released on failure too, because the
        // cleanup at the end sees only poses on the stack.
        ReleasePose(b);
        ReleasePose(a);
        if (blended == nullptr) {
          failed = true;
          break;
        }
        stack_[stackSize_++] = blended;
        break;
      }
      case kAnimCommandNamePose: {
        AnimBufferIdCommand command;
        std::memcpy(&command, it.Command(), kAnimBufferIdCommandBytes);
        if (stackSize_ == 0) {
          failed = true;
          break;
        }
        stack_[stackSize_ - 1]->bufferId = command.bufferId;
        break;
      }
      case kAnimCommandReferencePose: {
        AnimBufferIdCommand command;
        std::memcpy(&command, it.Command(), kAnimBufferIdCommandBytes);
        // Stays in effect for every later blend until another such command; -1 turns it off. The
        // name is resolved at each blend, not here.
        referenceId = command.bufferId;
        break;
      }
      default:
        failed = true;
        break;
    }
  }
  AnimPose* result = nullptr;
  // Exactly one pose must be left. Setting the size to 0 hands it to the caller and keeps the
  // cleanup loop from releasing it.
  if (!failed && stackSize_ == 1) {
    result = stack_[0];
    stackSize_ = 0;
  }
  while (stackSize_ > 0) ReleasePose(stack_[--stackSize_]);
  return result;
}

AnimPose* IAnimEvaluator::RunCommands(const AnimCommandBuffer& commands, const IAnimSetInstance* animSet) {
  // Sample commands carry the resolved source id, which names a slot only
  // through the template: group 0 without columns is the one case where the
  // two agree.
  return Run(commands, [animSet](int32_t resolvedId, size_t) -> const Animation* {
    return animSet != nullptr ? animSet->AnimationAt(resolvedId) : nullptr;
  });
}

AnimPose* IAnimEvaluator::RunCommandsOver(const AnimCommandBuffer& commands, std::span<const Animation* const> slots) {
  return Run(commands, [slots](int32_t slot, size_t) -> const Animation* {
    // A slot outside the span yields null, which Run turns into an empty pose instead of a
    // failure.
    return slot >= 0 && static_cast<size_t>(slot) < slots.size() ? slots[static_cast<size_t>(slot)] : nullptr;
  });
}

AnimPose* IAnimEvaluator::Evaluate(float time, float dt, IAnimSetInstance* animSet, IAnimGraphControl* control,
                                   AnimNode* root, AnimEvalInfo* info, AnimDebugPointList* debugger) {
  commands_.Reset();
  firedEvents_.clear();
  sampledClips_.clear();
  if (debugger != nullptr) debugger->Clear();
  AnimEvalContext context;
  context.control = control;
  context.animSet = animSet;
  context.animSetTemplate = animSet != nullptr ? animSet->Template() : nullptr;
  const uint32_t groups = context.animSetTemplate != nullptr ? context.animSetTemplate->GroupCount() : 0;
  // The selection lives on the stack for every template of ordinary size.
  std::array<int32_t, 64> smallSelection;
  // Both stores sit at function scope because the context keeps a span into one of them during the
  // walk. Exactly 64 groups still use the array.
  std::vector<int32_t> largeSelection;
  if (groups > smallSelection.size()) {
    largeSelection.assign(groups, 0);
  } else {
    std::fill_n(smallSelection.begin(), groups, 0);
  }
  context.groupSelection = groups > smallSelection.size() ? std::span<int32_t>(largeSelection)
                                                          : std::span<int32_t>(smallSelection.data(), groups);
  context.stateTime = kNoTime;
  context.time = time;
  context.deltaTime = dt;
  context.commands = &commands_;
  context.sampledClips = &sampledClips_;
  context.eventList = &firedEvents_;
  context.points = debugger;
  // The graph control remembers one root handle; the key is fixed, since a
  // saved control state keeps only the value.
  const int32_t rootHandle = control != nullptr ? control->GetRememberedValue(-1) : -1;
  if (root != nullptr) {
    EvaluateAnimInput(*root, root, context, rootHandle);
  }
  // The control is updated and closed before any command runs, so its state changes even when the
  // run yields no pose. Without a root the remembered handle is reset to -1.
  if (control != nullptr) control->SetRememberedValue(-1, root != nullptr ? context.outgoingHandle : -1);
  if (info != nullptr) {
    // Events and tags beyond the capacity are dropped, and the counts tell how many entries were
    // copied.
    info->eventCount = static_cast<uint32_t>(std::min<size_t>(context.firedEvents.size(), kAnimEvalInfoCapacity));
    std::copy_n(context.firedEvents.begin(), info->eventCount, info->events.begin());
    info->tagCount = std::min(context.tagCount, kAnimEvalInfoCapacity);
    std::copy_n(context.tags.begin(), info->tagCount, info->tags.begin());
  }
  if (debugger != nullptr) debugger->Close();
  if (control != nullptr) control->EndEvaluation();
  if (info != nullptr) info->commandBytes = commands_.TakeTotal();
  // The clip each source found on the walk, where its entry still names
  // the command's animation; any other is looked up as RunCommands does.
  return Run(commands_, [this, animSet](int32_t resolvedId, size_t sample) -> const Animation* {
    // The sample number Run counts is the index into sampledClips_, so this holds only while the
    // walk records clips in the order of its sample commands; the id comparison catches an entry
    // that doesn't fit.
    if (sample < sampledClips_.size()) {
      const AnimSampledClip& sampled = sampledClips_[sample];
      if (sampled.animation == resolvedId && sampled.clip != nullptr) return sampled.clip;
    }
    return animSet != nullptr ? animSet->AnimationAt(resolvedId) : nullptr;
  });
}

}  // namespace zrn
