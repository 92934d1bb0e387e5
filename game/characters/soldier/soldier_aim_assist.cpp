/*
 * Answers the aim helper's questions about the world on behalf of one soldier and passes the
 * soldier's aim steps on to that helper. Control enters through Arm, Update and Correct, and the
 * helper reads eye, weapon, optics and nearby objects back through the private owner queries.
 * Those queries look up the current state on each call, so nothing is cached between frames.
 */
#include "game/characters/soldier/soldier_aim_assist.h"

#include "core/name_hash_crc.h"
#include "entities/entity_world.h"
#include "entities/turret_context.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/soldier/soldier.h"
#include "game/inventory/optics_mode_record.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "src/physics/debug_shape_sink.h"

namespace soldier_aim_assist_impl {
namespace {

// The cast is unchecked: an object for which IsCreature is false must not reach IsDead, PositionOf
// or BonePosition.
const LightAI& AsCreature(const Object& object) {
  // The helper asks only about objects it was told are light-AI creatures.
  return static_cast<const LightAI&>(object);
}

}  // namespace
}  // namespace soldier_aim_assist_impl

// The helper receives a reference to an object still under construction. The owner reference is
// declared before the helper and is therefore bound first.
SoldierAimAssist::SoldierAimAssist(Soldier& owner) : owner_(owner), helper_(*this) {}

void SoldierAimAssist::Arm(const WeaponModePtr&) { helper_.BeginAim(); }

void SoldierAimAssist::Update(float) { helper_.DrawDebug(zrn::InstalledDebugShapeSink()); }

void SoldierAimAssist::Correct(float& pitchStep, float& yawStep) {
  if (!helper_.IsSnapping()) return;
  const AimSnapStep step = helper_.ComputeSnapStep(0.0f);
  pitchStep = step.pitch;
  yawStep = step.yaw;
}

Vector3 SoldierAimAssist::EyePosition() const { return owner_.EyePoint(owner_.GetTransform()); }

Vector3 SoldierAimAssist::CameraDirection() const {
  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  // Without a camera object the soldier's own eye direction is used, so the helper still gets a
  // direction.
  return camera != nullptr ? camera->GetViewDirection() : owner_.GetEyeDirection(owner_.ManState());
}

Vector3 SoldierAimAssist::WeaponDirection() const {
  TurretContextEx context;
  context.weapons = owner_.GetWeaponsState();
  return owner_.GetWeaponDirection(context, WeaponModePtr());
}

Vector3 SoldierAimAssist::WeaponPosition() const {
  TurretContextEx context;
  context.weapons = owner_.GetWeaponsState();
  return owner_.GetWeaponPositionWorld(context, owner_.Weapons().CurrentWeapon());
}

std::optional<float> SoldierAimAssist::OpticsZoomMin() const {
  const OpticsModeRecord* const optics = owner_.GetOpticsModel();
  if (optics == nullptr) return std::nullopt;
  return optics->distanceZoomMin;
}

std::vector<Object*> SoldierAimAssist::ObjectsAlong(const Vector3& from, const Vector3& to, float radius,
                                                    AimLineQuery query) const {
  std::vector<Object*> objects;
  const Landscape* const landscape = CurrentLandscape();
  // Without a landscape the answer is the same empty list as for a line that meets nothing.
  if (landscape == nullptr) return objects;
  CollisionBuffer hits;
  // A line that starts at the player could otherwise report the player's own body as a hit.
  const Landscape::FilterIgnoreOne filter(CurrentEntityWorld().GetRealPlayer());
  // The search meets the creatures' fire geometry; the sight test the
  // geometry that stops a look.
  const IntersectionLevel level = query == AimLineQuery::Search ? IntersectionLevel::Fire : IntersectionLevel::Geom;
  landscape->ObjectCollisionLine(0.0f, hits, filter, from, to, radius, level, IntersectionLevel::None, 0u);
  for (const CollisionResult& hit : hits) {
    if (hit.object == nullptr) continue;
    // One object can give several hits in a row, and such a run is listed once. Only the last
    // entry is compared, so hits A, A, B, A give A, B, A.
    if (!objects.empty() && objects.back() == hit.object) continue;
    objects.push_back(hit.object);
  }
  return objects;
}

bool SoldierAimAssist::IsCreature(const Object& object) const {
  return object.IsKindOf(NetworkObjectKind::LightAI);
}

bool SoldierAimAssist::IsDead(const Object& creature) const {
  return !soldier_aim_assist_impl::AsCreature(creature).IsAlive();
}

bool SoldierAimAssist::IsAnimal(const Object& creature) const {
  return creature.IsKindOf(NetworkObjectKind::Animal);
}

Vector3 SoldierAimAssist::PositionOf(const Object& creature) const {
  return soldier_aim_assist_impl::AsCreature(creature).GetTransform().position;
}

std::optional<Vector3> SoldierAimAssist::BonePosition(const Object& creature, std::string_view bone) const {
  const LightAI& character = soldier_aim_assist_impl::AsCreature(creature);
  // A string view need not end in a null character, so it is copied into a string before its
  // characters go to the hash. The temporary lives until the whole statement is done.
  const int32_t index = character.FindPointIndex(CalcNameHash(std::string(bone).c_str()));
  // A negative index means the character has no such point, which the caller sees as an empty
  // optional and not as a position at the origin.
  if (index < 0) return std::nullopt;
  return character.GetBonePosition(index);
}
