// How a character's levels are animated and drawn: the face and head
// selections of each level, the body (not while its own camera looks
// through optics), and a character seated in a vehicle drawn as the
// vehicle's proxy with the weapons its seat shows. On the server the
// engine draws nothing; the level animation still runs.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/profiler/profiler.h"
#include "entities/cargo.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "entities/proxy_objects.h"
#include "entities/proxy_types.h"
#include "game/characters/animation/man_camera_world.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_head_object.h"
#include "game/weapons/weapon.h"
#include "models/animation_context.h"
#include "models/lod_shape.h"
#include "objects/object_drawing.h"

namespace man_drawing {
namespace {

constexpr int32_t kOpticsCameraType = 1;
constexpr int32_t kExternalCameraType = 2;
constexpr int32_t kGroupCameraType = 3;
// Proxy kinds (their types' kind numbers): one that shows its own object,
// and the head.
constexpr int32_t kOwnObjectProxyKind = 1;
constexpr int32_t kHeadProxyKind = 3;
// A moving body reaches past its rest pose's level: the animated bounds
// grow about the level's centre.
constexpr float kBoundsScaleX = 2.0f;
constexpr float kBoundsScaleY = 1.2f;
constexpr float kBoundsScaleZ = 3.0f;
// The sphere takes the largest of the axis factors, so a sphere that enclosed the rest box also
// encloses the grown one.
constexpr float kRadiusScale = 3.0f;

// Scales the offset, not the point, so the centre stays put: with a centre at height 0.9, a top at
// 1.8 moves to 0.9 + 0.9 * 1.2 = 1.98.
Vector3 ScaledAbout(const Vector3& point, const Vector3& centre) {
  const Vector3 offset = point - centre;
  return centre +
         Vector3(offset.x * kBoundsScaleX, offset.y * kBoundsScaleY, offset.z * kBoundsScaleZ);
}

// A model made mirrored (its turned load flag) is drawn mirrored in x.
bool IsMirroredModel(const Object& shown) {
  const LODShape* const model = shown.GetShape();
  return model != nullptr && (model->loadFlags & 1) != 0;
}

// Restores a shown flag of the character when the draw is over.
class ShownFlagRestore {
 public:
  using Setter = void (Man::*)(bool);
  ShownFlagRestore(Man& man, Setter setter, bool during) : man_(man), setter_(setter) {
    (man_.*setter_)(during);
  }
  // Puts back true, not the value found at construction, so true is the resting state of a flag
  // handled this way.
  ~ShownFlagRestore() { (man_.*setter_)(true); }
  // A copy's destructor would set the flag back while the draw still needs it changed.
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
    // The material is set only when the character has one, while the face texture is passed on
    // every call, even when it is null.
    if (faceMaterial) type.personalitySection.SetMaterialLevel(context, *model, level, faceMaterial.Get());
    type.personalitySection.SetTextureLevel(context, *model, level, face.Get());
    if (showHead) {
      type.headHideSection.UnhideLevel(context, *model, level);
    } else {
      type.headHideSection.HideLevel(context, *model, level);
    }
    // A level may have no shape; the context's bounds are then left as they came. The character's
    // own selections and bounds are set before the person's animation runs.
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
  // Having a parent in the hierarchy is what counts as being carried, and it alone picks the proxy
  // path.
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
  // Both guards must be named locals that outlive DrawBody: they change the character itself, and
  // their destructors run only when this method ends.
  const ShownFlagRestore weapons(*this, &Man::SetWeaponShown, !SeatHidesWeapons());
  const EntityWorld& world = CurrentEntityWorld();
  const int32_t cameraType = world.GetCameraSwitch().newType;
  const bool fromTheseEyes = world.GetCameraObject() == this &&
                             cameraType != man_drawing::kExternalCameraType &&
                             cameraType != man_drawing::kGroupCameraType &&
                             !CurrentManCameraWorld().RenderTargetCameraSet();
  // Left empty, the guard neither sets nor restores the head flag. It is filled only when the view
  // comes from this character's eyes: not for the external or group camera, nor while a render
  // target camera is set.
  std::optional<ShownFlagRestore> head;
  if (fromTheseEyes) head.emplace(*this, &Man::SetHeadShown, false);
  DrawBody(engine, level, context);
}

bool Man::ShowBodyInFirstPerson() const {
  const EntityWorld& world = CurrentEntityWorld();
  const CameraSwitch camera = world.GetCameraSwitch();
  // Both ends of a camera switch are looked at, so the body can already be hidden while the view
  // moves into or out of the optics.
  if (camera.oldType != man_drawing::kOpticsCameraType &&
      camera.newType != man_drawing::kOpticsCameraType)
    return true;
  // From here each test that fails shows the body. It is hidden only for the camera's own
  // character, in a move that allows optics, with a gunner view blend and an optics model present.
  if (world.GetCameraObject() != this) return true;
  if (!CanUseOpticsInMove(ManState())) return true;
  if (!GetGunnerViewBlend(nullptr, nullptr)) return true;
  return GetOpticsModel() == nullptr;
}

EntityAI* Man::ProxiedItem(int32_t kind, int32_t slot) const {
  if (kind == man_drawing::kOwnObjectProxyKind || kind == man_drawing::kHeadProxyKind || slot < 0) return nullptr;
  EntityAI* const held = GetEntityInHands();
  // The hands slot is answered here in full, so an empty hand never falls through to attachments
  // or cargo.
  if (slot == kHandsSlot) return weaponShown ? held : nullptr;
  if (!weaponShown) {
    // Hiding weapons also empties these carrying slots; items in other slots are still looked up
    // below.
    const InventorySlotTable& slots = CurrentInventorySlots();
    for (const char* const hidden : {"Shoulder", "Melee", "Back", "Hands"}) {
      if (slots.FindSlot(hidden) == slot) return nullptr;
    }
  }
  EntityAI* const attached = FindAttachment(slot);
  // An attachment that is also the item in hands is passed over, or it would be drawn twice; the
  // search then goes on to the cargo.
  if (attached != nullptr && attached != held) return attached;
  // Else the first item carried in a proxy cargo that the slot takes.
  for (int32_t index = 0; index < ProxyCargoCount(); ++index) {
    for (const CargoEntry& entry : GetProxyCargo(index)->Entries()) {
      const EntityAIType* const type = entry.item != nullptr ? entry.item->GetAIType() : nullptr;
      if (type != nullptr && type->HasInventorySlot(slot)) return entry.item.Get();
    }
  }
  return nullptr;
}

int32_t Man::ShownWeaponMode(const EntityAI& weapon) const {
  constexpr int32_t kNone = -1;
  // The mode is told only for the item in hands, and only if its type is the one last fired, so a
  // weapon just swapped in does not show the flash of the previous one.
  if (&weapon != GetEntityInHands() || !lastFiredWeaponType) return kNone;
  const RefCount* const type = weapon.GetAIType();
  if (type != lastFiredWeaponType.Get()) return kNone;
  // The server keeps no drawing frame count: the fire time alone says it.
  if (!Weapons().IsFiringRecently(std::numeric_limits<int32_t>::max())) return kNone;
  return Weapons().CurrentWeapon().mode;
}

Man::ShownProxy Man::GetProxyObject(int32_t level, int32_t proxyIndex, const Matrix4& parentTransform,
                                    bool drawableCopy) const {
  ShownProxy shown;
  const ProxyRecords& proxies = Type().LevelProxies();
  // An index outside the level's proxies yields an empty result, as does a slot with nothing to
  // show; callers must test the object.
  if (level < 0 || proxyIndex < 0 || proxyIndex >= proxies.Count(level)) return shown;
  const ProxyObjectTyped& proxy = proxies.Get(level, proxyIndex);
  if (proxy.kind == man_drawing::kHeadProxyKind) {
    // The head is built on request, so a caller that does not ask for a drawable copy gets no
    // object for this proxy.
    if (drawableCopy) shown.object = CreateHeadObject();
  } else if (EntityAI* const item = ProxiedItem(proxy.kind, proxy.slot >= 0 ? proxy.slot : proxy.typeSlot)) {
    if (item->IsKindOf(NetworkObjectKind::Weapon)) {
      // Though this method is const, it writes to the weapon itself: -1 clears the flash when
      // there was no recent shot.
      static_cast<Weapon*>(item)->SetFireFlashIndex(ShownWeaponMode(*item));
    }
    shown.object = Ref<Object>(item);
  }
  if (!shown.object) return shown;
  // An object that shares the character's shape is owned by the character; others own themselves.
  shown.owner = shown.object->GetShape() == GetShape() ? static_cast<const Object*>(this) : shown.object.Get();
  // A proxy without a bone sits fixed in the parent; one with a bone follows the current pose.
  if (proxy.bone < 0) {
    shown.transform = parentTransform * proxy.transform;
  } else {
    Matrix4 animated = GetAnimatedTransform(ManState(), level, proxy.transform, proxy.bone);
    animated.orientation.SetDirectionAndUpFromSelf();
    shown.transform = parentTransform * animated;
  }
  if (man_drawing::IsMirroredModel(*shown.object)) {
    Matrix4 mirror;
    mirror.SetScale(-1.0f, 1.0f, 1.0f);
    // Multiplied on the right, the mirror flips x in the model's own space before it is placed, so
    // the position stays.
    shown.transform = shown.transform * mirror;
  }
  return shown;
}

void Man::UpdateCoverGrass(const CoverGrassView& view) {
  constexpr float kTallClutter = 0.5f;
  constexpr float kDeepestCover = 0.35f;
  // Written as a negated comparison so that a NaN distance also ends here. The height drops to
  // zero at once instead of through the wanted value.
  if (!view.camera || !(view.distance > view.nearDistance)) {
    coverGrassHeight = 0.0f;
    return;
  }
  const float g = view.clutterHeight;
  const float wanted =
      g < 0.0f ? 0.0f : (g > kTallClutter ? kDeepestCover : g / kTallClutter * kDeepestCover);
  // With clutter 0.25 the full depth is 0.25 / 0.5 * 0.35 = 0.175. For a near distance of 50, far
  // distances of 100 and 120 and a view at 75, the fade is 25 / 50, which gives 0.0875.
  const float far = std::min(view.farDistanceA, view.farDistanceB);
  const float fadeStart = far < view.nearDistance ? 0.7f * far : view.nearDistance;
  float fade = 1.0f;
  if (view.distance < fadeStart) {
    fade = 0.0f;
  } else if (view.distance <= far && far > fadeStart) {
    fade = (view.distance - fadeStart) / (far - fadeStart);
  }
  // A NaN or infinite input becomes no cover, so it cannot spread into the drawn position.
  coverGrassHeightWanted = std::isfinite(wanted * fade) ? wanted * fade : 0.0f;
}

Matrix4 Man::GetDrawingTransform() const {
  constexpr float kNoCover = 0.001f;
  // Works on a copy: only the drawn body sinks into the grass, and the visual state keeps its
  // height.
  Matrix4 transform = GetVisualState().Transform();
  if (coverGrassHeight > kNoCover) transform.position.y -= coverGrassHeight;
  return transform;
}
