/*
 * Blends two snapshots of a character's body into a third, and turns packed poses into bone
 * transforms on demand. Interpolation mixes the scalars, points and matrices at once, but for the
 * pose it only stores both packed streams with the blend factor. PreparePose does the decoding and
 * mixing later, so it has to run before poseBones is read. When the Man is at hand, the blended
 * adjustments are also turned about axis points taken from the blended state itself.
 */
#include "game/characters/man/man_visual_state.h"

#include <algorithm>
#include <cstring>

#include "core/math/frame_base.h"
#include "core/math/quaternion.h"
#include "game/characters/man/man.h"

ManVisualState::ManVisualState(const EntityType* type) : EntityVisualState(type) {}

Matrix4 InterpolateTransform(const Matrix4& a, const Matrix4& b, float t) {
  Matrix4 result;
  InterpolateTransform(result, a, b, t);
  return result;
}

// Choosing position = p - R * p leaves p where it is, since R * p + (p - R * p) = p. For a half
// turn about the vertical axis and p = (1, 0, 0), R * p is (-1, 0, 0) and the position becomes (2,
// 0, 0), which carries p back to (1, 0, 0). The position of the given transform is dropped.
Matrix4 RotationAboutPoint(const Matrix4& transform, const Vector3& point) {
  Matrix4 result;
  result.orientation = transform.orientation;
  result.position = point - transform.orientation * point;
  return result;
}

namespace {

float LerpManValue(float a, float b, float t) { return a + (b - a) * t; }

// A plain weighted sum without a quaternion step. Between two different rotations the result is
// not a pure rotation: halfway through a quarter turn its turning axes are only about 0.71 long.
Matrix4 BlendManMatrices(const Matrix4& a, const Matrix4& b, float t) {
  Matrix4 first;
  first.Scale(a, 1.0f - t);
  Matrix4 second;
  second.Scale(b, t);
  return first + second;
}

}  // namespace

// Writes only what can be blended or must travel with the pose. The layer lists, the head offsets
// and poseBones are not touched, so out keeps its own.
void ManVisualState::InterpolateMembers(const ManVisualState& other, float t, ManVisualState& out) const {
  MoveState::Interpolate(movesState, other.movesState, t, out.movesState);
  MoveState::Interpolate(gesturesState, other.gesturesState, t, out.gesturesState);
  out.gestureWeight = LerpManValue(gestureWeight, other.gestureWeight, t);
  out.interpolatedValue = LerpManValue(interpolatedValue, other.interpolatedValue, t);
  out.pilotPointPosition = pilotPointPosition + (other.pilotPointPosition - pilotPointPosition) * t;
  out.aimPointPosition = aimPointPosition + (other.aimPointPosition - aimPointPosition) * t;
  out.eyePointPosition = eyePointPosition + (other.eyePointPosition - eyePointPosition) * t;
  for (size_t i = 0; i < turnAndAim.size(); ++i) out.turnAndAim[i] = LerpManValue(turnAndAim[i], other.turnAndAim[i], t);
  out.fieldOfView = LerpManValue(fieldOfView, other.fieldOfView, t);

  const ManAimAdjustments& aim = aimAdjustments;
  const ManAimAdjustments& otherAim = other.aimAdjustments;
  out.aimAdjustments.SetAim(InterpolateTransform(aim.Aim(), otherAim.Aim(), t));
  out.aimAdjustments.SetAimBody(InterpolateTransform(aim.AimBody(), otherAim.AimBody(), t));
  out.aimAdjustments.SetHead(InterpolateTransform(aim.Head(), otherAim.Head(), t));
  out.aimAdjustments.SetLook(InterpolateTransform(aim.Look(), otherAim.Look(), t));
  out.leanTransform = InterpolateTransform(leanTransform, other.leanTransform, t);
  out.legsTransform = BlendManMatrices(legsTransform, other.legsTransform, t);
  out.inertiaTransform = BlendManMatrices(inertiaTransform, other.inertiaTransform, t);
  out.shakeBodyTransform = BlendManMatrices(shakeBodyTransform, other.shakeBodyTransform, t);
  out.shakeHandsTransform = BlendManMatrices(shakeHandsTransform, other.shakeHandsTransform, t);

  // A blend counts as identity only when both ends do. If one end carries a real adjustment, the
  // mix does too, and a flag left true would misstate it.
  out.aimAdjustments.SetAimIdentity(aim.AimIdentity() && otherAim.AimIdentity());
  out.aimAdjustments.SetHeadIdentity(aim.HeadIdentity() && otherAim.HeadIdentity());
  out.leanIdentity = leanIdentity && other.leanIdentity;
  out.shakeBodyIdentity = shakeBodyIdentity && other.shakeBodyIdentity;
  out.shakeHandsIdentity = shakeHandsIdentity && other.shakeHandsIdentity;
  out.inertiaIdentity = inertiaIdentity && other.inertiaIdentity;
  out.gettingOut = gettingOut && other.gettingOut;

  // Decoding waits until someone reads the bones.
  out.packedPose = packedPose;
  // The two ends' packed poses now sit side by side: PreparePose weighs packedPose by 1 - t and
  // this one by t.
  out.partnerPackedPose = other.packedPose;
  out.poseFormat = kPoseToBlend;
  out.poseBlend = t;
  // Both streams are later decoded with this side's bone count and skeleton.
  out.poseBoneCount = poseBoneCount;
  out.poseSkeleton = poseSkeleton;
}

// The members are blended first because the Man's axis points are asked for on out, the blended
// body, not on either end. An axis the Man cannot give leaves its adjustments as blended. The
// aiming body and the lean share the leaning axis, the head and the look share the head axis.
void ManVisualState::Interpolate(const Man& man, const ManVisualState& other, float t, ManVisualState& out) const {
  EntityVisualState::Interpolate(other, t, out);
  InterpolateMembers(other, t, out);
  Vector3 point;
  ManAimAdjustments& aim = out.aimAdjustments;
  if (man.GetAimingAxisPosition(out, point)) aim.SetAim(RotationAboutPoint(aim.Aim(), point));
  if (man.GetLeaningAxisPosition(out, point)) {
    aim.SetAimBody(RotationAboutPoint(aim.AimBody(), point));
    out.leanTransform = RotationAboutPoint(out.leanTransform, point);
  }
  if (man.GetHeadAxisPosition(out, point)) {
    aim.SetHead(RotationAboutPoint(aim.Head(), point));
    aim.SetLook(RotationAboutPoint(aim.Look(), point));
  }
}

// No Man is passed here, so the adjustments are not turned about the axis points. If either
// argument is not a character state, only the entity part is blended.
void ManVisualState::Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const {
  EntityVisualState::Interpolate(later, t, result);
  const auto* const other = dynamic_cast<const ManVisualState*>(&later);
  auto* const out = dynamic_cast<ManVisualState*>(&result);
  if (other != nullptr && out != nullptr) InterpolateMembers(*other, t, *out);
}

// The entity part is copied from any source, the rest only from another character state. The
// members are listed by hand, so a new one must be added here too; Clone picks it up by itself
// through the copy constructor.
void ManVisualState::CopyFrom(const ObjectVisualState& other) {
  EntityVisualState::CopyFrom(other);
  const auto* const source = dynamic_cast<const ManVisualState*>(&other);
  if (source == nullptr) return;
  movesState = source->movesState;
  gesturesState = source->gesturesState;
  gestureWeight = source->gestureWeight;
  movesLayerList = source->movesLayerList;
  gesturesLayerList = source->gesturesLayerList;
  interpolatedValue = source->interpolatedValue;
  pilotPointPosition = source->pilotPointPosition;
  aimPointPosition = source->aimPointPosition;
  eyePointPosition = source->eyePointPosition;
  aimAdjustments = source->aimAdjustments;
  leanTransform = source->leanTransform;
  legsTransform = source->legsTransform;
  inertiaTransform = source->inertiaTransform;
  shakeHandsTransform = source->shakeHandsTransform;
  shakeBodyTransform = source->shakeBodyTransform;
  // The decoded bones, both packed streams, the format and the blend factor go together, so the
  // copy stands at the same stage of decoding as its source.
  poseBones = source->poseBones;
  poseBoneCount = source->poseBoneCount;
  packedPose = source->packedPose;
  partnerPackedPose = source->partnerPackedPose;
  poseSkeleton = source->poseSkeleton;
  poseFormat = source->poseFormat;
  poseBlend = source->poseBlend;
  leanIdentity = source->leanIdentity;
  shakeBodyIdentity = source->shakeBodyIdentity;
  shakeHandsIdentity = source->shakeHandsIdentity;
  inertiaIdentity = source->inertiaIdentity;
  gettingOut = source->gettingOut;
  turnAndAim = source->turnAndAim;
  fieldOfView = source->fieldOfView;
  headOffsets = source->headOffsets;
  headOffsetsDigital = source->headOffsetsDigital;
}

Ref<ObjectVisualState> ManVisualState::Clone() const { return Ref<ObjectVisualState>(new ManVisualState(*this)); }

void ManVisualState::DecodePackedPose(std::span<const uint8_t> packed, std::span<zrn::AnimPoseEntry> out) const {
  if (out.empty()) return;
  // The program writes one entry per skeleton bone; the pose keeps the
  // first poseBoneCount of them.
  std::array<zrn::AnimPoseEntry, kMaxPoseBones> decoded{};
  const size_t skeletonBones = std::min(poseSkeleton.bones.size(), decoded.size());
  // Without skeleton bones nothing is written, and out keeps what it held.
  if (skeletonBones == 0) return;
  zrn::AnimPoseSkeleton skeleton = poseSkeleton;
  // These are narrowed views of the same arrays, not copies. The parents get their own limit
  // because their span may be shorter than the bones'.
  skeleton.bones = poseSkeleton.bones.first(skeletonBones);
  skeleton.parents = poseSkeleton.parents.first(std::min(poseSkeleton.parents.size(), skeletonBones));
  zrn::AnimPoseProgram program;
  program.Run(packed, skeleton, std::span<zrn::AnimPoseEntry>(decoded.data(), skeletonBones));
  // With 80 skeleton bones and room for 60, all 80 are decoded and the first 60 kept. With 40
  // bones and room for 60, the last 20 entries of out stay as they were.
  const size_t copied = std::min(out.size(), skeletonBones);
  std::copy_n(decoded.begin(), copied, out.begin());
}

void ManVisualState::PreparePose() {
  if (poseFormat == kPoseReady) return;
  // Keeps the count within the arrays: 300 becomes 255, and a negative count becomes 0, which
  // skips the decoding.
  const size_t count = static_cast<size_t>(std::clamp(poseBoneCount, 0, kMaxPoseBones));
  if (count > 0) {
    if (poseFormat == kPoseToDecode) {
      DecodePackedPose(packedPose, std::span<zrn::AnimPoseEntry>(poseBones.data(), count));
    } else {
      std::array<zrn::AnimPoseEntry, kMaxPoseBones> first{};
      std::array<zrn::AnimPoseEntry, kMaxPoseBones> second{};
      DecodePackedPose(packedPose, std::span<zrn::AnimPoseEntry>(first.data(), count));
      DecodePackedPose(partnerPackedPose, std::span<zrn::AnimPoseEntry>(second.data(), count));
      for (size_t i = 0; i < count; ++i) {
        zrn::AnimPoseEntry& bone = poseBones[i];
        for (int axis = 0; axis < 3; ++axis) {
          // At a blend of 0.25, positions 2 and 6 give 0.75 * 2 + 0.25 * 6 = 3.
          bone.position[axis] = (1.0f - poseBlend) * first[i].position[axis] + poseBlend * second[i].position[axis];
        }
        const Quaternion a(first[i].rotation[0], first[i].rotation[1], first[i].rotation[2], first[i].rotation[3]);
        const Quaternion b(second[i].rotation[0], second[i].rotation[1], second[i].rotation[2], second[i].rotation[3]);
        // Rotations go along the arc, because a linear mix of two unit quaternions would lose its
        // unit length.
        const Quaternion q = QuaternionSlerp(a, b, poseBlend);
        bone.rotation[0] = q.x;
        bone.rotation[1] = q.y;
        bone.rotation[2] = q.z;
        bone.rotation[3] = q.w;
      }
    }
  }
  // Set even when there are no bones, so the next call returns at once. Whoever stores a new
  // packed pose must set poseFormat back, or the old bones stay in use.
  poseFormat = kPoseReady;
}
