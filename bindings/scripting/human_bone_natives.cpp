/*
 * Gives scripts a character's bone indexes and the position, rotation or transform of a bone in
 * local, model or world space. The entry points for one quantity differ only in the space they
 * pass to a shared helper, and the three helpers read the bone's matrix through one lookup.
 * Positions are the native's result, while rotations and transforms are written into the script's
 * own array, argument 1, which stays as it was when the bone cannot be read.
 */
#include "bindings/scripting/human_bone_natives.h"

#include <cstring>
#include <string_view>

#include "animation/animation_system.h"
#include "game/characters/animphys/anim_phys_binder.h"
#include "game/characters/human/human_temp.h"
#include "src/script/classes/native_args.h"
#include "src/script/classes/native_arguments.h"

namespace game {
namespace human_bone_natives {
namespace {

using Space = HumanTemp::BoneSpace;

// The natives are bound on "Human", whose native part is always a
// character on the graph.
HumanTemp* SelfHuman(zrn::Instance* self) { return dynamic_cast<HumanTemp*>(self); }

// Argument 0 is the bone index for every native that comes through here. The matrix may be used
// only after a true answer.
bool BoneOf(zrn::Instance* self, void** arguments, Space space, Matrix4& out) {
  const HumanTemp* const human = SelfHuman(self);
  return human != nullptr &&
         human->GetGraphBoneTransform(zrn::NativeArguments(arguments).Int(0), space, out);
}

void Position(zrn::Instance* self, void** arguments, zrn::Variable* result, Space space) {
  Matrix4 transform = kIdentityMatrix4;
  // A failed lookup answers the zero vector, which a script cannot tell from a bone that sits at
  // the origin.
  const Vector3 position = BoneOf(self, arguments, space, transform) ? transform.position : Vector3(0, 0, 0);
  const float xyz[3] = {position.x, position.y, position.z};
  zrn::native_args::ResultVector(result, xyz);
}

void Rotation(zrn::Instance* self, void** arguments, Space space) {
  const zrn::NativeArguments args(arguments);
  const zrn::NativeArguments::ArrayArgument out = args.WritableArray(1);
  // The copy below writes raw memory, so the array must hold floats and have room for all four:
  // one of 3 is refused whole, and in one of 6 the last two keep their values.
  if (out.storage == nullptr || out.declared == nullptr || out.declared->Kind() != zrn::kKindFloat ||
      out.count < 4)
    return;
  Matrix4 transform;
  if (!BoneOf(self, arguments, space, transform)) return;
  const Quaternion rotation = gamelib::AnimPhysRotationOf(transform);
  // The script's array gets the quaternion in the order x, y, z, w.
  const float xyzw[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
  std::memcpy(out.storage, xyzw, sizeof xyzw);
}

void Transform(zrn::Instance* self, void** arguments, Space space) {
  const zrn::NativeArguments args(arguments);
  const zrn::NativeArguments::ArrayArgument out = args.WritableArray(1);
  if (out.storage == nullptr || out.declared == nullptr || out.declared->Kind() != zrn::kKindVector) return;
  Matrix4 transform;
  if (!BoneOf(self, arguments, space, transform)) return;
  auto* const rows = reinterpret_cast<float*>(out.storage);
  // Rows are bounded by the script's array and by the four there are: an array of 2 vectors gets
  // the first two orientation rows, one of 6 keeps its last two.
  for (uint32_t row = 0; row < out.count && row < 4; ++row) {
    // Rows 0 to 2 come from the orientation, three floats each, so row 2 starts at m[6]; row 3 is
    // the position and lands at float 9 of the array.
    const float* const source = row < 3 ? &transform.orientation.m[3 * row] : &transform.position.x;
    std::memcpy(rows + 3 * row, source, 3 * sizeof(float));
  }
}

}  // namespace
}  // namespace human_bone_natives

namespace hbn = human_bone_natives;

void HumanGetBoneIndexByName(zrn::Instance*, void** arguments, zrn::Variable* result) {
  const zrn::AnimationSystem* const bones = zrn::CurrentAnimationSystem();
  const char* const name = zrn::NativeArguments(arguments).Text(0);
  // Without an animation system the answer is -1. The instance is not used, so the index does not
  // depend on the character asked.
  zrn::native_args::ResultInt(result, bones != nullptr ? bones->FindBoneIndex(std::string_view(name)) : -1);
}

void HumanGetBonePositionLS(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  hbn::Position(self, arguments, result, hbn::Space::kLocal);
}
void HumanGetBonePositionMS(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  hbn::Position(self, arguments, result, hbn::Space::kModel);
}
void HumanGetBonePositionWS(zrn::Instance* self, void** arguments, zrn::Variable* result) {
  hbn::Position(self, arguments, result, hbn::Space::kWorld);
}
void HumanGetBoneRotationLS(zrn::Instance* self, void** arguments, zrn::Variable*) {
  hbn::Rotation(self, arguments, hbn::Space::kLocal);
}
void HumanGetBoneRotationMS(zrn::Instance* self, void** arguments, zrn::Variable*) {
  hbn::Rotation(self, arguments, hbn::Space::kModel);
}
void HumanGetBoneRotationWS(zrn::Instance* self, void** arguments, zrn::Variable*) {
  hbn::Rotation(self, arguments, hbn::Space::kWorld);
}
void HumanGetBoneTransformLS(zrn::Instance* self, void** arguments, zrn::Variable*) {
  hbn::Transform(self, arguments, hbn::Space::kLocal);
}
void HumanGetBoneTransformMS(zrn::Instance* self, void** arguments, zrn::Variable*) {
  hbn::Transform(self, arguments, hbn::Space::kModel);
}
void HumanGetBoneTransformWS(zrn::Instance* self, void** arguments, zrn::Variable*) {
  hbn::Transform(self, arguments, hbn::Space::kWorld);
}

}  // namespace game
