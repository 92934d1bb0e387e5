// How a character's levels are animated and drawn: the face and head
// selections of each level, the body (not while its own camera looks
// through optics), and a character seated in a vehicle drawn as the
// vehicle's proxy with the weapons its seat shows. On the server the
// engine draws nothing; the level animation still runs.

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/profiler/profiler.h"
#include "entities/entity_world.h"
#include "entities/proxy_objects.h"
#include "entities/proxy_types.h"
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
  return centre +
         Vector3(offset.x * kBoundsScaleX, offset.y * kBoundsScaleY, offset.z * kBoundsScaleZ);
}

// Restores a shown flag of the character when the draw is over.
class ShownFlagRestore {
 public:
  using Setter = void (Man::*)(bool);
  ShownFlagRestore(Man& man, Setter setter, bool during) : man_(man), setter_(setter) {
    (man_.*setter_)(during);
  }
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
      type.personalitySection.SetMaterialLevel(
          context, *model, level, static_cast<TexMaterial*>(const_cast<void*>(faceMaterial)));
    }
    type.personalitySection.SetTextureLevel(context, *model, level,
                                            static_cast<Texture*>(const_cast<void*>(face)));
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
  const bool fromTheseEyes = world.GetCameraObject() == this &&
                             cameraType != man_drawing::kExternalCameraType &&
                             cameraType != man_drawing::kGroupCameraType &&
                             !CurrentManCameraWorld().RenderTargetCameraSet();
  std::optional<ShownFlagRestore> head;
  if (fromTheseEyes) head.emplace(*this, &Man::SetHeadShown, false);
  DrawBody(engine, level, context);
}

bool Man::ShowBodyInFirstPerson() const {
  const EntityWorld& world = CurrentEntityWorld();
  const CameraSwitch camera = world.GetCameraSwitch();
  if (camera.oldType != man_drawing::kOpticsCameraType &&
      camera.newType != man_drawing::kOpticsCameraType)
    return true;
  if (world.GetCameraObject() != this) return true;
  if (!CanUseOpticsInMove(ManState())) return true;
  if (!GetGunnerViewBlend(nullptr, nullptr)) return true;
  return GetOpticsModel() == nullptr;
}

EntityAI* Man::ProxiedItem(int32_t kind, int32_t slot) const {
  constexpr int32_t kNothingKind = 1;
  constexpr int32_t kHeadKind = 3;
  if (kind == kNothingKind || kind == kHeadKind || slot < 0) return nullptr;
  EntityAI* const held = GetEntityInHands();
  if (slot == kHandsSlot) return weaponShown ? held : nullptr;
  if (!weaponShown) {
    const InventorySlotTable& slots = CurrentInventorySlots();
    for (const char* const hidden : {"Shoulder", "Melee", "Back", "Hands"}) {
      if (slots.FindSlot(hidden) == slot) return nullptr;
    }
  }
  EntityAI* const attached = FindAttachment(slot);
  return attached != held ? attached : nullptr;
}

EntityAI* Man::GetProxyObject(int32_t level, int32_t proxyIndex, const Matrix4& parentTransform,
                              Matrix4& transform) const {
  const ProxyRecords& proxies = Type().LevelProxies();
  if (level < 0 || proxyIndex < 0 || proxyIndex >= proxies.Count(level)) return nullptr;
  const ProxyObjectTyped& proxy = proxies.Get(level, proxyIndex);
  EntityAI* const item = ProxiedItem(0, proxy.slot);
  if (item == nullptr) return nullptr;
  if (proxy.bone < 0) {
    transform = parentTransform * proxy.transform;
    return item;
  }
  Matrix4 animated = GetAnimatedTransform(ManState(), level, proxy.transform, proxy.bone);
  animated.orientation.SetDirectionAndUpFromSelf();
  transform = parentTransform * animated;
  return item;
}

void Man::UpdateCoverGrass(const CoverGrassView& view) {
  constexpr float kTallClutter = 0.5f;
  constexpr float kDeepestCover = 0.35f;
  if (!view.camera || !(view.distance > view.nearDistance)) {
    coverGrassHeight = 0.0f;
    return;
  }
  const float g = view.clutterHeight;
  const float wanted =
      g < 0.0f ? 0.0f : (g > kTallClutter ? kDeepestCover : g / kTallClutter * kDeepestCover);
  const float far = std::min(view.farDistanceA, view.farDistanceB);
  const float fadeStart = far < view.nearDistance ? 0.7f * far : view.nearDistance;
  float fade = 1.0f;
  if (view.distance < fadeStart) {
    fade = 0.0f;
  } else if (view.distance <= far && far > fadeStart) {
    fade = (view.distance - fadeStart) / (far - fadeStart);
  }
  coverGrassHeightWanted = std::isfinite(wanted * fade) ? wanted * fade : 0.0f;
}

Matrix4 Man::GetDrawingTransform() const {
  constexpr float kNoCover = 0.001f;
  Matrix4 transform = GetVisualState().Transform();
  if (coverGrassHeight > kNoCover) transform.position.y -= coverGrassHeight;
  return transform;
}
