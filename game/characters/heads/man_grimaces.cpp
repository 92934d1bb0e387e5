// A character's face on its skeleton pose: the head type's grimaces for the
// face's current and target grimace, looking where the eyes look.

#include "game/characters/heads/head_type.h"
#include "game/characters/man/man.h"
#include "modelanim/skeletal/animation_blend.h"

namespace {

// The server renders no light: the pupils stay as wide as daylight has them.
constexpr float kLightAtHead = 1.0f;

}  // namespace

void Man::PrepareGrimaces(AutoArray<Matrix4>& matrices, const SkeletalLevelBones* bones, const Matrix4& head,
                          const ManVisualState& state) const {
  if (!headType || bones == nullptr) return;
  const HeadState& face = this->head.face;
  const int32_t target = face.TargetGrimace();
  const int32_t current = face.CurrentGrimace();
  if (target < 0 || current < 0) return;
  GrimacePoseInput input;
  input.head = &face;
  input.bones = this->head.bones;
  input.headFrame = head;
  Matrix3 toModel;
  toModel.SetTransposed(GetWorldTransform(state).orientation);
  input.lookDirection = toModel * GetEyeDirection(state);
  input.light = kLightAtHead;
  headType->PrepareGrimaceMatrices(matrices, *bones, input, target, current, face.GrimaceBlend());
}
