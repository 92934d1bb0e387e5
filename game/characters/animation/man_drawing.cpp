// How a character's levels are animated and drawn: the face and head
// selections of each level, the body (not while its own camera looks
// through optics), and a character seated in a vehicle drawn as the
// vehicle's proxy with the weapons its seat shows. On the server the
// engine draws nothing; the level animation still runs.

#include <optional>

#include "core/profiler/profiler.h"
#include "entities/entity_world.h"
#include "game/characters/animation/man_camera_world.h"
#include "game/characters/man/man.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "objects/object_drawing.h"

namespace man_drawing {
namespace {

constexpr int32_t kOpticsCameraType = 1;
constexpr int32_t kExternalCameraType = 2;
constexpr int32_t kGroupCameraType = 3;
// A moving body reaches past its rest pose's level: the animated bounds
// grow about the level's centre.
constexpr float kBoundsScaleX = 2.0f;
constexpr float kBoundsScaleY = 1.2f;
constexpr float kBoundsScaleZ = 3.0f;
constexpr float kRadiusScale = 3.0f;

Vector3 ScaledAbout(const Vector3& point, const Vector3& centre) {
  const Vector3 offset = point - centre;
  return centre + Vector3(offset.x * kBoundsScaleX, offset.y * kBoundsScaleY, offset.z * kBoundsScaleZ);
}

// Restores a shown flag of the character when the draw is over.
class ShownFlagRestore {
 public:
  using Setter = void (Man::*)(bool);
  ShownFlagRestore(Man& man, Setter setter, bool during) : man_(man), setter_(setter) { (man_.*setter_)(during); }
  ~ShownFlagRestore() { (man_.*setter_)(true); }
  ShownFlagRestore(const ShownFlagRestore&) = delete;
  ShownFlagRestore& operator=(const ShownFlagRestore&) = delete;

 private:
  Man& man_;
  Setter setter_;
};

}  // namespace
}  // namespace man_drawing

void Man::AnimateLevel(AnimationContext& context, int32_t level, bool shadowPass, Object* parent) {
  const ManType& type = Type();
  const LODShape* const model = GetShape();
  if (model != nullptr) {
    // The face layer keeps its texture and material as it made them.
    if (faceMaterial != nullptr) {
      type.personalitySection.SetMaterialLevel(context, *model, level,
                                               static_cast<TexMaterial*>(const_cast<void*>(faceMaterial)));
    }
    type.personalitySection.SetTextureLevel(context, *model, level, static_cast<Texture*>(const_cast<void*>(face)));
    if (showHead) {
      type.headHideSection.UnhideLevel(context, *model, level);
    } else {
      type.headHideSection.HideLevel(context, *model, level);
    }
    if (const Shape* const shape = model->LevelShape(level)) {
      const Vector3 centre = shape->SphereCenter();
      context.SetBounds(man_drawing::ScaledAbout(shape->BoxMinimum(), centre),
                        man_drawing::ScaledAbout(shape->BoxMaximum(), centre), centre,
                        shape->SphereRadius() * man_drawing::kRadiusScale);
    }
  }
  Person::Animate(context, level, shadowPass, parent);
}

void Man::Draw(Engine& engine, int32_t level, const ObjectDrawContext& context) {
  if (level == kNoDrawLevel) return;
  if (HierParent() != nullptr) {
    DrawAsProxy(engine, level, context);
  } else {
    DrawBody(engine, level, context);
  }
}

void Man::DrawBody(Engine& engine, int32_t level, const ObjectDrawContext& context) {
  if (ShowBodyInFirstPerson()) Person::Draw(engine, level, context);
}

void Man::DrawAsProxy(Engine& engine, int32_t level, const ObjectDrawContext& context) {
  const ProfilerScope scope("manDrwProxy", "Man::DrawAsProxy");
  using man_drawing::ShownFlagRestore;
  const ShownFlagRestore weapons(*this, &Man::SetWeaponShown, !SeatHidesWeapons());
  const EntityWorld& world = CurrentEntityWorld();
  const int32_t cameraType = world.GetCameraSwitch().newType;
  const bool fromTheseEyes = world.GetCameraObject() == this && cameraType != man_drawing::kExternalCameraType &&
                             cameraType != man_drawing::kGroupCameraType &&
                             !CurrentManCameraWorld().RenderTargetCameraSet();
  std::optional<ShownFlagRestore> head;
  if (fromTheseEyes) head.emplace(*this, &Man::SetHeadShown, false);
  DrawBody(engine, level, context);
}

bool Man::ShowBodyInFirstPerson() const {
  const EntityWorld& world = CurrentEntityWorld();
  const CameraSwitch camera = world.GetCameraSwitch();
  if (camera.oldType != man_drawing::kOpticsCameraType && camera.newType != man_drawing::kOpticsCameraType) return true;
  if (world.GetCameraObject() != this) return true;
  if (!CanUseOpticsInMove(ManState())) return true;
  if (!GetGunnerViewBlend(nullptr, nullptr)) return true;
  return GetOpticsModel() == nullptr;
}
