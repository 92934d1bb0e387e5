// What a light AI character's graph calls on it (death, damage spheres,
// noises, agent events, sounds, steps, the playing move), the step of its
// damage spheres and its choice of an attack.

#include <atomic>
#include <limits>

#include "core/name_hash_crc.h"
#include "entities/ai_noise.h"
#include "game/characters/light_ai/light_ai.h"
#include "landscape/hit_info.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_network.h"

namespace light_ai_character_functions {
namespace {

// Damage spheres are opened and aged, and noises from AddNoise are made, only where this holds;
// elsewhere those calls return before they touch any state.
bool OnAuthoritativeSide() { return CurrentObjectNetwork().IsServer(); }

// The landscape's answers: the objects' geometry near the centre (the
// character and dead persons left out) and the ammunition's damage as an
// explosion on the target.
class LandscapeLightAIDamageWorld final : public LightAIDamageWorld {
 public:
  // Appends to hits and never clears them, so the caller passes an empty list. Without a landscape
  // nothing is appended, which SphereReaches treats as no target.
  void FindSphereHits(const LightAI& character, const Vector3& centre, float radius,
                      std::vector<LightAISphereHit>& hits) const override {
    const Landscape* const landscape = CurrentLandscape();
    if (landscape == nullptr) return;
    CollisionBuffer found;
    const Landscape::FilterIgnoreOneAndDead filter(&character);
    // Both ends of the line are the centre, so the sweep shrinks to a single sphere of the given
    // radius.
    landscape->ObjectCollisionLine(0.0f, found, filter, centre, centre, radius, IntersectionLevel::Geom,
                                   IntersectionLevel::Fire, 0);
    for (const CollisionResult& result : found) {
      if (result.object == nullptr) continue;
      hits.push_back(LightAISphereHit{result.object, result.position, result.component, false});
    }
  }

  // A negative hitpointsLevel means the shape has no such level, and a negative component names
  // none; either one rules the hit out.
  bool IsHitComponent(const Object& target, int32_t component) const override {
    const LODShape* const shape = target.GetShape();
    return shape != nullptr && shape->hitpointsLevel >= 0 && component >= 0;
  }

  void ApplyDamage(LightAI& character, Object& target, const Vector3& modelPosition, const AmmoType& ammo,
                   int32_t component) override {
    Landscape* const landscape = CurrentLandscape();
    if (landscape == nullptr) return;
    HitInfo hit;
    // Ammunition without values leaves these four fields as HitInfo sets them up; the damage call
    // is still made.
    if (const AmmoValues* const values = AmmoValuesOf(&ammo)) {
      hit.hit = values->hit;
      hit.indirectHit = values->indirectHit;
      hit.indirectHitRange = values->indirectHitRange;
      hit.explosive = values->explosive;
    }
    hit.ammo = Ref<ObjectType>(const_cast<AmmoType*>(&ammo));
    // The hit carries the world position while the call below also takes the model-space one, so
    // both must come from the same modelPosition.
    hit.position = target.PositionModelToWorld(modelPosition);
    landscape->ExplosionDamage(&character, Vector3(), &target, modelPosition, hit, &target, component, 1.0f, 1.0f,
                               0.0f);
  }
};

// Not owned. Null means that TheLightAIDamageWorld answers with the landscape's world.
LightAIDamageWorld* gInstalledDamageWorld = nullptr;

}  // namespace
}  // namespace light_ai_character_functions

// The landscape world is built on the first call and lasts as long as the program. The installed
// pointer is read on each call, so a change of world shows at the next call, while a reference
// already taken keeps to the old one.
LightAIDamageWorld& TheLightAIDamageWorld() {
  static light_ai_character_functions::LandscapeLightAIDamageWorld landscapeWorld;
  LightAIDamageWorld* const installed = light_ai_character_functions::gInstalledDamageWorld;
  return installed != nullptr ? *installed : landscapeWorld;
}

// The installed world must outlive its installation, since only its address is kept. The previous
// pointer is returned so that a caller can put it back; passing null brings back the landscape's
// world.
LightAIDamageWorld* InstallLightAIDamageWorld(LightAIDamageWorld* world) {
  LightAIDamageWorld* const previous = light_ai_character_functions::gInstalledDamageWorld;
  light_ai_character_functions::gInstalledDamageWorld = world;
  return previous;
}

// Hashes the bone names in order and returns the first match, or -1 without a mesh or a match. The
// sphere functions open nothing on a negative index.
int32_t LightAI::FindPointIndex(uint32_t pointHash) const {
  const CharacterMeshObject* const mesh = Type().meshObject.Get();
  if (mesh == nullptr) return -1;
  // The name is resolved through the mesh's own names, never taken as an
  // index.
  const int32_t count = std::min(mesh->BoneCount(), ManVisualState::kMaxPoseBones);
  for (int32_t bone = 0; bone < count; ++bone) {
    if (CalcNameHash(mesh->BoneName(bone).CStr()) == pointHash) return bone;
  }
  return -1;
}

void LightAI::OnDeath() { FallAsleep(); }

// Leaves attackMemory_.damageAmmo alone, so this sphere deals its damage with whatever ammunition
// was set last.
void LightAI::AddDamageSphere(float duration, float radius, uint32_t point) {
  if (!light_ai_character_functions::OnAuthoritativeSide()) return;
  const int32_t index = FindPointIndex(point);
  if (index < 0) return;
  damageSpheres_.Add(LightAIDamageSphere{index, radius, duration});
}

void LightAI::AddDamageSphereWithAmmo(float duration, float radius, uint32_t point, uint32_t ammo) {
  if (!light_ai_character_functions::OnAuthoritativeSide()) return;
  const int32_t index = FindPointIndex(point);
  if (index < 0) return;
  const Ref<AmmoType>* const found = LightType().damageSphereAmmos.Find(ammo);
  // The ammunition belongs to the character, not to the sphere: spheres that are already open use
  // the new one too. An unknown hash empties it, and a sphere that then finds a target is used up
  // without damage. As the point is looked up first, an unknown point leaves the ammunition
  // unchanged.
  attackMemory_.damageAmmo = found != nullptr ? *found : Ref<AmmoType>();
  damageSpheres_.Add(LightAIDamageSphere{index, radius, duration});
}

void LightAI::AddNoise(uint32_t noise, uint32_t) {
  if (!light_ai_character_functions::OnAuthoritativeSide()) return;
  const auto& templates = Type().noiseTemplates;
  const auto found = templates.find(noise);
  if (found == templates.end()) return;
  TheAINoiseSink().AddNoise(this, ManState().Position(), found->second, 1.0f);
}

void LightAI::AIAnimationEvent(uint32_t event) {
  if (agent_ != nullptr) agent_->OnAnimEvent(event);
}

void LightAI::PlaySound(uint32_t) {
  // Sounds are for the players' machines: a process that hosts the server
  // plays none, and the server is the only process that runs this
  // character.
}

void LightAI::Step(uint32_t foot, uint32_t noise) {
  static const uint32_t kLeftFoot = CalcNameHash("left");
  // The left foot gives 2 and any other name gives 1. The step is recorded even when the noise
  // below has no parameters.
  pendingStep_ = foot == kLeftFoot ? 2 : 1;
  pendingStepNoise_ = noise;
  if (const AINoiseParams* const params = LightType().StepNoise(noise)) {
    TheAINoiseSink().AddNoise(this, ManState().Position(), *params, 1.0f);
  }
}

void LightAI::OnMoveAnimChange(uint32_t move) { moveAnimName_ = move; }

void LightAI::UpdateDamageSpheres(float deltaT) {
  // Without an agent the spheres do not age either; they wait with the time they have left.
  if (agent_ == nullptr || !light_ai_character_functions::OnAuthoritativeSide()) return;
  // The time is reduced before the test, yet the test still runs in the step where it ends. A
  // sphere of 0.1 seconds in a step of 0.25 is therefore tried once, at -0.15, and then removed.
  damageSpheres_.Update(deltaT, [this](const LightAIDamageSphere& sphere) { return SphereReaches(sphere); });
}

// The result points into hits, so it is valid only while that vector lives unchanged. Null means
// that no hit qualified.
const LightAISphereHit* LightAI::ChooseSphereTarget(const std::vector<LightAISphereHit>& hits) const {
  const Vector3 position = ManState().Position();
  const Vector3 forward = ManState().Orientation().Direction();
  const LightAIDamageWorld& world = TheLightAIDamageWorld();
  const LightAISphereHit* best = nullptr;
  float bestDistance2 = std::numeric_limits<float>::infinity();
  for (const LightAISphereHit& hit : hits) {
    if (hit.flagged || hit.object == nullptr || !hit.object->IsKindOf(NetworkObjectKind::Man)) continue;
    const LightAI* const other = CastToLightAICharacter(hit.object);
    // The target's relation to the character decides, as the agent AI
    // asks it: theirs first.
    if (other != nullptr && other->agent_ != nullptr && agent_ != nullptr && other->agent_->IsRelated(*agent_)) {
      // The relation is asked only when both sides have an agent; otherwise the target stays
      // eligible.
      continue;
    }
    if (!world.IsHitComponent(*hit.object, hit.component)) continue;
    // Leaves out light AI characters behind this one; other persons are not tested for it. Facing
    // (0,0,1) from the origin, one at (0,0,-1) gives -1 and is skipped, while one at (1,0,0) gives
    // 0 and stays.
    if (other != nullptr && forward.Dot(other->ManState().Position() - position) < 0.0f) continue;
    // Measured from the character's own position, not from the sphere's centre. The squares order
    // the hits just as the distances would.
    const float distance2 = (position - hit.point).SquaredSize();
    // Equal distances keep the earlier hit.
    if (distance2 < bestDistance2) {
      best = &hit;
      bestDistance2 = distance2;
    }
  }
  return best;
}

// True tells UpdateDamageSpheres to remove the sphere. That follows from finding a target alone,
// even when missing ammunition or a blocked line keeps the damage away.
bool LightAI::SphereReaches(const LightAIDamageSphere& sphere) {
  const Vector3 centre = GetBonePosition(sphere.pointIndex);
  std::vector<LightAISphereHit> hits;
  LightAIDamageWorld& world = TheLightAIDamageWorld();
  world.FindSphereHits(*this, centre, sphere.radius, hits);
  const LightAISphereHit* const target = ChooseSphereTarget(hits);
  if (target == nullptr) return false;
  // Holding its own reference keeps the ammunition alive through the damage call, even if
  // attackMemory_ is given another meanwhile.
  const Ref<AmmoType> ammo = attackMemory_.damageAmmo;
  const Vector3 position = ManState().Position();
  if (ammo && !TheLightAIBrains().IsLineBlocked(position, centre, this)) {
    // The point is pushed 0.5 along the character's facing: a hit at (0,1,2) facing (0,0,1)
    // becomes (0,1,2.5). It must be moved in world space, before the conversion to the target's
    // model space that ApplyDamage expects.
    const Vector3 hitPosition = target->point + ManState().Orientation().Direction() * 0.5f;
    const Vector3 modelPosition = target->object->GetVisualState().GetInvTransform().TransformPoint(hitPosition);
    world.ApplyDamage(*this, *target->object, modelPosition, *ammo, target->component);
    if (agent_ != nullptr) agent_->OnAttackSucceeded();
  }
  return true;
}

// Gathers the situation from this character and the target and leaves the choice to
// ChooseLightAIAttack. A null target, or one that is not a person, gets the default choice.
LightAIAttackChoice LightAI::ChooseAttack(Object* target, float random) {
  LightAIAttackChoice none;
  const Man* const person = target != nullptr && target->IsKindOf(NetworkObjectKind::Man) ? static_cast<Man*>(target)
                                                                                         : nullptr;
  if (person == nullptr) return none;
  const ManVisualState& state = ManState();
  LightAIAttackSituation situation;
  situation.position = state.Position();
  situation.forward = state.Orientation().Direction();
  situation.origin = GetBonePosition(agent_ != nullptr ? agent_->AttackOriginBone() : -1);
  situation.aimPoint = person->AimPoint(person->GetTransform());
  situation.targetPosition = person->ManState().Position();
  // Without a controller the stance is passed as 0.
  situation.stance = controller_ != nullptr ? controller_->StanceHash() : 0u;
  situation.moveAnimName = moveAnimName_;
  situation.totalDamage = GetDamage();
  return ChooseLightAIAttack(LightType().attackActions, situation, attackMemory_, random);
}
