#pragma once
// The snapshot that places a character's body at one moment: the entity's
// frame and speeds, both moves layers, the adjustments aiming, looking,
// leaning and shaking add to the skeleton, and the pose an animation graph
// delivered (packed as its pose commands, decoded only when read). The
// entity's history keeps these and interpolates between two of them.

#include <array>
#include <cstdint>
#include <span>

#include "animation/compiled/anim_pose_program.h"
#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "entities/entity_visual_state.h"
#include "game/characters/man/man_aim_adjustments.h"
#include "modelanim/moves/move_state.h"

class Man;

class ManVisualState final : public EntityVisualState {
 public:
  static constexpr int32_t kMaxPoseBones = 255;
  static constexpr size_t kPackedPoseBytes = 512;
  enum PoseFormat : uint8_t { kPoseToDecode = 0, kPoseToBlend = 1, kPoseReady = 2 };

  explicit ManVisualState(const EntityType* type = nullptr);
  ManVisualState(const ManVisualState& other) = default;

  // The state between this one (t = 0) and other (t = 1); the
  // adjustments are re-anchored on the interpolated body about the
  // character's axis points where it knows them.
  void Interpolate(const Man& man, const ManVisualState& other, float t, ManVisualState& out) const;
  // The entity history's slot: the same without re-anchoring when the
  // states are not both a character's.
  void Interpolate(const ObjectVisualState& later, float t, ObjectVisualState& result) const override;
  void CopyFrom(const ObjectVisualState& other) override;
  Ref<ObjectVisualState> Clone() const override;
  // Calls call with a temporary copy of this state and returns its answer.
  template <class Call>
  auto WithCopy(Call&& call) const {
    ManVisualState copy(*this);
    return call(copy);
  }

  // Decodes the delivered pose into poseBones unless it is up to date.
  void PreparePose();
  // The decoding references: the graph's skeleton (bones, parents and
  // reference pose); they must outlive the state's use of them.
  void SetPoseSkeleton(const zrn::AnimPoseSkeleton& skeleton) { poseSkeleton = skeleton; }

  // --- moves layers ---
  // The primary layer, the identity flags and the aim adjustments lie
  // together: the aim step of every character reads the one and writes
  // the others each frame.
  MoveState movesState;
  // The aim, aiming body, head and look transforms with the aim's and the
  // head's identity flags.
  ManAimAdjustments aimAdjustments;
  bool leanIdentity = true;
  bool shakeBodyIdentity = true;
  bool shakeHandsIdentity = true;
  bool inertiaIdentity = true;
  bool gettingOut = false;
  MoveState gesturesState;
  // The gesture layer counts as active while above 0.
  float gestureWeight = 0.0f;
  AutoArray<int32_t> movesLayerList;
  AutoArray<int32_t> gesturesLayerList;
  float interpolatedValue = 0.0f;
  Vector3 pilotPointPosition;
  Vector3 aimPointPosition;
  // The network position: the eye point of this state.
  Vector3 eyePointPosition;

  // --- adjustments ---
  Matrix4 leanTransform = kIdentityMatrix4;
  Matrix4 legsTransform = kIdentityMatrix4;
  Matrix4 inertiaTransform = kIdentityMatrix4;
  Matrix4 shakeHandsTransform = kIdentityMatrix4;
  Matrix4 shakeBodyTransform = kIdentityMatrix4;

  // Turn and aim values and the field of view the control step copies in.
  std::array<float, 8> turnAndAim{};
  float fieldOfView = 0.0f;

  // --- head offsets of the look input (simulation/man_look_input.cpp) ---
  // Sideways, vertical, forward and roll of the internal view's head, each
  // in [-1, 1]: from the analog actions, and from the digital ones (the
  // vertical and forward of those at least 0).
  static constexpr size_t kHeadSideways = 0;
  static constexpr size_t kHeadVertical = 1;
  static constexpr size_t kHeadForward = 2;
  static constexpr size_t kHeadRoll = 3;
  std::array<float, 4> headOffsets{};
  std::array<float, 4> headOffsetsDigital{};

  // --- delivered pose ---
  // Last: the arrays span pages, and the steps of the legacy moves read
  // the members above.
  std::array<zrn::AnimPoseEntry, kMaxPoseBones> poseBones{};
  // 0: the legacy moves animate the body.
  int32_t poseBoneCount = 0;
  std::array<uint8_t, kPackedPoseBytes> packedPose{};
  std::array<uint8_t, kPackedPoseBytes> partnerPackedPose{};
  zrn::AnimPoseSkeleton poseSkeleton;
  uint8_t poseFormat = kPoseToDecode;
  float poseBlend = 0.0f;

 private:
  void InterpolateMembers(const ManVisualState& other, float t, ManVisualState& out) const;
  // The packed pose through the graph's pose commands, into out.
  void DecodePackedPose(std::span<const uint8_t> packed, std::span<zrn::AnimPoseEntry> out) const;
};

// Position linear; orientation by spherical interpolation of quaternions
// (keeping a uniform scale) when the two orientations differ in any
// element, else b's.
Matrix4 InterpolateTransform(const Matrix4& a, const Matrix4& b, float t);
// The transform's rotation, turned about the point instead of the origin.
Matrix4 RotationAboutPoint(const Matrix4& transform, const Vector3& point);

// The character state of an entity's visual state; null when it is another.
inline ManVisualState* AsManState(ObjectVisualState* state) { return dynamic_cast<ManVisualState*>(state); }
