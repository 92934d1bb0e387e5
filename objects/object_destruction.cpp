// What a destroyed object becomes: the entities its destruction creates and
// the collapse that deforms it as its destroy phase rises.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/readers/sound_pars.h"
#include "core/random/random_generator.h"
#include "network/messages/network_object.h"
#include "objects/destruction_entities.h"
#include "objects/object.h"
#include "objects/object_destroy_anim.h"
#include "objects/object_landscape.h"

namespace {

// Stands in while no implementation is installed. It reports the call and returns null, which the
// callers take as no entity to attach.
class NoDestructionEntities final : public DestructionEntities {
 public:
  Object* CreateObjectDestructed(Object&, float) override {
    notice_.Report();
    return nullptr;
  }
  Object* CreateDestructionEffects(Object&, const ObjectType&, Object*, const DestructionParameters&, bool,
                                   bool) override {
    notice_.Report();
    return nullptr;
  }
  Object* CreateEngineSmoke(Object&, Object*, float, float, const Vector3&) override {
    notice_.Report();
    return nullptr;
  }
  Object* CreateListEffects(Object&, Object*, std::span<const DestructionEffectInfo>, const DestructionParameters&,
                            const Vector3&, bool) override {
    notice_.Report();
    return nullptr;
  }

 private:
  MissingHookNotice notice_{"The destruction's entities"};
};

NoDestructionEntities gNoEntities;
std::atomic<DestructionEntities*> gEntities{nullptr};

Matrix4 Translation(const Vector3& offset) { return Matrix4{kIdentityMatrix3, offset}; }

Matrix4 ScaleY(float factor) {
  Matrix4 scale;
  scale.SetScale(1.0f, factor, 1.0f);
  return scale;
}

Matrix4 RotationX(float angle) {
  Matrix4 rotation;
  rotation.SetRotationX(angle);
  return rotation;
}

float StandardRandom() { return RandomFloat(); }

}  // namespace

// Never null, so callers need no check. The acquire load pairs with the release store in
// InstallDestructionEntities: a thread that sees the new pointer also sees the object set up
// before it was installed.
DestructionEntities& CurrentDestructionEntities() {
  DestructionEntities* const entities = gEntities.load(std::memory_order_acquire);
  return entities != nullptr ? *entities : gNoEntities;
}

// The pointer is not owned, so the object must outlive its use here. Installing null brings back
// the fallback.
void InstallDestructionEntities(DestructionEntities* entities) { gEntities.store(entities, std::memory_order_release); }

DestructionParameters ComputeDestructionParameters(float size, float fuel, float (*random)()) {
  size = std::min(size, 10.0f);
  fuel = std::min(fuel, 1000.0f);
  // Without fuel an amount is drawn: for a random value from 0 to 1 it is positive only above 0.8,
  // so 0.9 gives 10 and about one wreck in five burns. The rest only smoke.
  if (!(fuel > 0.0f)) fuel = 100.0f * random() - 80.0f;
  DestructionParameters parameters;
  float lifeBase = 0.0f;
  if (fuel > 0.0f) {
    parameters.fireIntensity = 0.005f * fuel + 0.3f * size;
    parameters.smokeIntensity = 0.6f * size + 0.005f * fuel;
    lifeBase = 0.001f * fuel + 0.1f * size;
  } else {
    parameters.smokeIntensity = 0.3f * size;
    lifeBase = 0.1f * size;
  }
  // With size 5 and fuel 100, lifeBase is 0.1 + 0.5 = 0.6; a draw of 0.5 then gives a life of 36.
  // The draws range the life from half to one and a half times the base.
  parameters.lifeTime = (random() + 0.5f) * lifeBase * 60.0f;
  parameters.fireInterval = 0.03f * parameters.fireIntensity;
  parameters.smokeInterval = 0.03f * parameters.smokeIntensity;
  return parameters;
}

// Subtracts weights from r until it reaches 0 or less. With weights {0.2, 0.3, 0.5} and r = 0.4,
// the remainder is 0.2 and then -0.1, so entry 1 is chosen. The last entry takes whatever is left
// and its weight is never read. An empty list gives -1, so callers check the size first.
int ChooseWeightedEntry(std::span<const float> weights, float r) {
  const int last = static_cast<int>(weights.size()) - 1;
  for (int i = 0; i < last; ++i) {
    r -= weights[static_cast<size_t>(i)];
    if (r <= 0.0f) return i;
  }
  return last;
}

int ChooseDestroyAnimEntry(const ObjectDestroyAnim& animations, float r) {
  std::vector<float> weights;
  weights.reserve(static_cast<size_t>(animations.Size()));
  for (int i = 0; i < animations.Size(); ++i) weights.push_back(animations[i].first);
  return ChooseWeightedEntry(weights, r);
}

// Besides the flag, this refuses smoke under water: both the centre of mass and the ground below
// it must be under sea level. An object lying low on dry land can still smoke.
bool Object::CanSmoke() const {
  if ((objectFlags_ & kCanSmoke) == 0) return false;
  const Vector3 centre = GetCenterOfMass(GetVisualState());
  ObjectLandscape& landscape = CurrentObjectLandscape();
  return !(centre.y < landscape.SeaLevel() && landscape.SurfaceY(centre.x, centre.z) < landscape.SeaLevel());
}

bool Object::IsDestroyAnimated() const { return destroyPhase_ != 0 && GetDestroyAnim() != nullptr; }

// The counterpart of IsDestroyAnimated: a type with a destruction animation is not deformed
// through its transform, so at most one of the two is true.
bool Object::IsDeformedByDestruction() const {
  const DestructType type = GetDestructType();
  return destroyPhase_ != 0 && GetDestroyAnim() == nullptr &&
         (type == DestructType::Building || type == DestructType::Tree || type == DestructType::Tent);
}

ObjectDestroyAnim* Object::GetDestroyAnim() const { return type_ != nullptr ? type_->GetDestroyAnim() : nullptr; }

const ObjectType* Object::GetDestructionEffectsType() const {
  return type_ != nullptr && type_->HasDestructionEffects() ? type_.Get() : nullptr;
}

// The result tells whether the type has its own effects, not whether an entity was made. Destroy
// relies on this to fall back to plain engine smoke only for types without effects.
bool Object::CreateDestructionEffects(Object* killer, bool start, bool flag) {
  const ObjectType* const type = GetDestructionEffectsType();
  if (type == nullptr) return false;
  const float size = GetVisualState().Scale() * (shape_ != nullptr ? shape_->boundingSphere : 0.0f);
  const DestructionParameters parameters = ComputeDestructionParameters(size, GetFuel(), &StandardRandom);
  Object* const effect = CurrentDestructionEntities().CreateDestructionEffects(*this, *type, killer, parameters, start, flag);
  if (effect != nullptr) AttachEffectEntity(*effect);
  return true;
}

float Object::CollapseDuration() const {
  const float r = CurrentObjectLandscape().ObjectRandom(*this, creationId_);
  // The same draw picks the entry and scales its second value.
  if (const ObjectDestroyAnim* const animations = GetDestroyAnim(); animations != nullptr && animations->Size() > 0)
    return (*animations)[ChooseDestroyAnimEntry(*animations, r)].second * r;
  const ObjectVisualState& state = GetVisualState();
  const Vector3 position = state.Position();
  // Height of the top of the bounding sphere above the ground. The time grows with its root:
  // height 25 with r = 0.5 gives 5 * 0.8 * 0.44 = 1.76. A top below the ground counts as 0, which
  // keeps the root valid.
  const float height = GetVisualState().Scale() * (shape_ != nullptr ? shape_->boundingSphere : 0.0f) + position.y -
                       CurrentObjectLandscape().SurfaceY(position.x, position.z);
  return std::sqrt(std::max(height, 0.0f)) * ((r * 0.8f + 0.4f) * 0.44f);
}

void Object::Destroy(Object* killer, float damage) {
  DestructionEntities& entities = CurrentDestructionEntities();
  // Effect entities are created only for a local object or a map object.
  const bool mayCreate = IsLocal() || GetNetworkId().creator == 1;
  switch (GetDestructType()) {
    case DestructType::Building:
    case DestructType::Default:
      // An effect already attached means the destruction is under way, so nothing more is created,
      // but the neighbours are still told below.
      if (EffectEntity() != nullptr) break;
      if (CanSmoke() && GetDestructionEffectsType() != nullptr) {
        if (mayCreate) CreateDestructionEffects(killer, false, true);
      } else {
        entities.CreateObjectDestructed(*this, CollapseDuration());
      }
      break;
    case DestructType::Engine:
    case DestructType::Wreck:
      if (!CanSmoke() || EffectEntity() != nullptr || !mayCreate) break;
      if (!CreateDestructionEffects(killer, false, true)) {
        // A third of the scaled radius sets the smoke's two values, with different upper limits
        // and up to 20 percent variation each. A radius of 9 gives 3, which stays 3 for a and
        // becomes 2 for b before the variation.
        const double c = GetVisualState().Scale() * (shape_ != nullptr ? shape_->boundingSphere : 0.0f) / 3.0;
        const float a = static_cast<float>(std::min(std::max(c, 0.25), 4.0)) * (0.8f + 0.4f * RandomFloat());
        const float b = static_cast<float>(std::min(std::max(c, 0.25), 2.0)) * (0.8f + 0.4f * RandomFloat());
        const Vector3 centre = shape_ != nullptr ? shape_->centerOfMass : Vector3{};
        if (Object* const smoke = entities.CreateEngineSmoke(*this, killer, b, a, centre)) AttachEffectEntity(*smoke);
      }
      {
        const ObjectDestroyAnim* const animations = GetDestroyAnim();
        const float r = CurrentObjectLandscape().ObjectRandom(*this, creationId_);
        // Here the entry's second value is used as it is, not scaled by the draw as in
        // CollapseDuration.
        entities.CreateObjectDestructed(*this, animations != nullptr && animations->Size() > 0
                                                   ? (*animations)[ChooseDestroyAnimEntry(*animations, r)].second
                                                   : 0.5f);
      }
      break;
    case DestructType::Tree:
      entities.CreateObjectDestructed(*this, 1.5f);
      break;
    case DestructType::Tent:
      entities.CreateObjectDestructed(*this, 0.75f);
      break;
    default:
      break;
  }
  TellNeighboursOfDestruction();
}

void Object::TellNeighboursOfDestruction() {
  const float reach = GetRadius();
  const Vector3 position = GetVisualState().Position();
  // The search is widened by 25 because a neighbour's own radius is not known until it is found.
  // The exact test follows: with reach 5 and a neighbour of radius 3, centres up to 8 apart count.
  CurrentObjectLandscape().ForEachObjectNear(position, reach + 25.0f, [&](Object& neighbour) {
    if (&neighbour == this) return;
    const ObjectVisualState& state = neighbour.GetVisualState();
    const float dx = state.Position().x - position.x;
    const float dz = state.Position().z - position.z;
    const float within = neighbour.GetRadius() + reach;
    if ((state.Position() - position).SquaredSize() > within * within) return;
    // The neighbour gets the squared horizontal offsets, so their signs are lost.
    neighbour.OnNeighbourDestroyed(state, dx * dx, dz * dz);
  });
}

// Takes a phase from 0 to 1 and, unlike ApplyDestroyPhase, also sets the destroyed flag to match.
// 0.5 becomes 128; a value that is not finite becomes 0, and others are clamped before narrowing
// to a byte.
void Object::SetDestroyPhase(float value) {
  const float scaled = std::isfinite(value) ? std::rint(value * 255.0f) : 0.0f;
  ApplyDestroyPhase(static_cast<uint8_t>(std::clamp(scaled, 0.0f, 255.0f)));
  objectFlags_ = static_cast<uint8_t>(destroyPhase_ != 0 ? objectFlags_ | kDestroyed : objectFlags_ & ~kDestroyed);
}

// The transform already contains the deformation of the old phase f, so each case applies only the
// change from f to the new phase b. This lets the phase move in steps or back to 0 without a
// stored original transform. It also means destroyPhase_ must always match the transform, and
// every path has to update it.
void Object::ApplyDestroyPhase(uint8_t phase) {
  const float f = destroyPhase_;
  const float b = phase;
  if (phase == destroyPhase_) return;
  // With an animation or without a shape there is nothing to deform here; only the number is kept.
  if (GetDestroyAnim() != nullptr || shape_ == nullptr) {
    destroyPhase_ = phase;
    return;
  }
  const Vector3 c = shape_->boundingCenter;
  const Matrix4 current = GetVisualState().Transform();
  switch (GetDestructType()) {
    case DestructType::Building: {
      const float h = c.y + shape_->minMax[1].y;
      // Read from right to left: undo the old sinking, undo the old flattening, then flatten and
      // sink for the new phase. At 255 the scale is 1 - 0.95 = 0.05 and the sinking is a quarter
      // of h. As the scale never reaches 0, the old one can always be divided out.
      const Matrix4 correction = Translation({0.0f, -3.844675e-6f * b * b * h, 0.0f}) * Translation(-c) *
                                 ScaleY(1.0f - 1.46097655e-5f * b * b) * ScaleY(1.0f / (1.0f - 1.46097655e-5f * f * f)) *
                                 Translation(c) * Translation({0.0f, 3.844675e-6f * f * f * h, 0.0f});
      Matrix4 result = correction * current;
      destroyPhase_ = phase;
      Move(result);
      GetVisualState().SetTransformDetect(GetVisualState().Transform());
      break;
    }
    case DestructType::Tree: {
      constexpr float kQuarter = std::numbers::pi_v<float> / 2.0f;
      // The tilt follows a sine up to a quarter turn: phase 128 is about 64 degrees and 255 is 90.
      // Taking the difference of the two angles makes the steps add up to the same total.
      const float delta = (std::sin(b * kQuarter / 255.0f) - std::sin(f * kQuarter / 255.0f)) * kQuarter;
      destroyPhase_ = phase;
      // Multiplied on the right of the current transform, so the tree turns about its own X axis
      // and the model point -c stays in place.
      Move(current * Translation(-c) * RotationX(delta) * Translation(c));
      break;
    }
    case DestructType::Tent: {
      const Vector3 p = current.TransformPoint(-c);
      // The height shrinks to a tenth at phase 255, so the divisor for the old phase cannot be 0.
      const float scale = (1.0f - b * 0.9f / 255.0f) / (1.0f - f * 0.9f / 255.0f);
      Matrix4 slope{kIdentityMatrix3, {}};
      Matrix4 unslope{kIdentityMatrix3, {}};
      float sx = 0.0f;
      float sz = 0.0f;
      CurrentObjectLandscape().SurfaceSlope(p.x, p.z, sx, sz);
      slope.orientation(1, 0) = sx;
      slope.orientation(1, 2) = sz;
      unslope.orientation(1, 0) = -sx;
      unslope.orientation(1, 2) = -sz;
      destroyPhase_ = phase;
      // Around p, the ground's slope is taken out, the height is scaled and the slope is put back,
      // so the tent sinks onto sloping ground and not onto a level plane.
      Move(Translation(p) * slope * ScaleY(scale) * unslope * Translation(-p) * current);
      GetVisualState().SetTransformDetect(GetVisualState().Transform());
      break;
    }
    default:
      destroyPhase_ = phase;
      break;
  }
}

const char* Object::GetHitSoundName() const {
  const DestructType type = GetDestructType();
  return type == DestructType::Tree || type == DestructType::Tent ? "TreeHit" : "BuildingHit";
}

void Object::GetHitSound(SoundPars& sound) const {
  // Reset first, so that a missing class or entry leaves default parameters and nothing from the
  // caller's earlier use.
  sound = SoundPars();
  const ParamEntryPtr destroy = GlobalConfig().FindEntryNoInheritance("CfgDestroy");
  if (!destroy || !destroy->IsClass()) return;
  const ParamEntryPtr hit = destroy->FindEntry(GetHitSoundName());
  if (!hit || !hit->IsClass()) return;
  if (const ParamEntryPtr entry = hit->FindEntry("sound")) sound.Load(*entry);
}
