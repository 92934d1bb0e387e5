// What a crewed vehicle answers as a combat object: what it is worth with
// its crew, whether its crew can be hit and where a round is aimed at it
// (a weak bullet at its most exposed crew member), whether a player drives it,
// which attached parts may be taken off while it runs, and the damage of
// its crashes.

#include <cmath>
#include <cstring>
#include <limits>

#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "models/lod_shape.h"
#include "objects/object_damage.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"

namespace transport_combat_answers {
namespace {

// As deep as a turret type tree may nest.
constexpr int32_t kMaxTurretDepth = 8;

float PersonCost(const Person* person) {
  if (person == nullptr) return 0.0f;
  const EntityAIType* const type = person->GetAIType();
  return type != nullptr ? type->Values().cost : 0.0f;
}

bool SameTypeName(const EntityAI& item, const char* name) {
  const EntityType* const type = item.GetEntityType();
  return type != nullptr && std::strcmp(type->GetClassName().CStr(), name) == 0;
}

int32_t Listed(const AutoArray<RString>& names, const char* name) {
  int32_t count = 0;
  for (const RString& listed : names) count += std::strcmp(listed.CStr(), name) == 0 ? 1 : 0;
  return count;
}

// The exposed crew member nearest in angle to the attack direction (in
// the vehicle's model space) among the seats offered.
class ExposedCrewPick {
 public:
  explicit ExposedCrewPick(const Vector3& reference) : reference_(reference.Normalized()) {}

  // A seat counts while it has a placement in the level, a person with a
  // unit that is neither dead nor beyond, and is hidden less than half.
  void Offer(const ManProxy& placement, const Person* person, float hidden) {
    if (!placement.IsPlaced() || person == nullptr || hidden >= 0.5f) return;
    const PersonBrain* const brain = person->Brain();
    if (brain == nullptr || brain->lifeState == kDeadState || brain->lifeState >= kFirstGoneState) return;
    const Vector3 seat = placement.transform.position;
    const float length = seat.Size();
    const float cosine = length > 0.0f ? seat.Dot(reference_) / length : 0.0f;
    // The first of equal seats stays.
    if (!std::isfinite(cosine) || -cosine >= bestScore_) return;
    bestScore_ = -cosine;
    placement_ = &placement;
    person_ = person;
  }
  const ManProxy* Placement() const { return placement_; }
  const Person* Chosen() const { return person_; }

 private:
  static constexpr int32_t kDeadState = 1;
  static constexpr int32_t kFirstGoneState = 4;
  const Vector3 reference_;
  float bestScore_ = std::numeric_limits<float>::max();
  const ManProxy* placement_ = nullptr;
  const Person* person_ = nullptr;
};

void OfferGunners(const Turret& turret, const TurretVisualState& state, int32_t level, ExposedCrewPick& pick,
                  int32_t depth) {
  const AutoArray<ManProxy>& proxies = turret.Type().gunnerProxies;
  if (level < proxies.Size()) pick.Offer(proxies[level], turret.Gunner(), state.crewHidden);
  if (depth >= kMaxTurretDepth) return;
  for (int32_t i = 0; i < turret.NestedCount() && i < state.NestedCount(); ++i) {
    OfferGunners(turret.Nested(i), state.Nested(i), level, pick, depth + 1);
  }
}

}  // namespace
}  // namespace transport_combat_answers

float Transport::GetCost() {
  using namespace transport_combat_answers;
  float cost = Type().Values().cost + PersonCost(Driver());
  GetGunnerCost gunners(cost);
  ForEachTurret(gunners);
  for (const ManCargoItem& seat : manCargo_) cost += PersonCost(seat.man.Get());
  return cost;
}

bool Transport::CanCrewBeHit() const { return Type().hideProxyInCombat || Type().crewVulnerable; }

bool Transport::IsDrivenByPlayer(int32_t player) const {
  const Person* const driver = Driver();
  return driver != nullptr && driver->RemotePlayer() == player;
}

bool Transport::CanRemoveFromLocation(const EntityAI& item) const {
  using namespace transport_combat_answers;
  const TransportType& type = Type();
  const bool running = !engineOff;
  const bool lit = IsPilotLight() || IsCollisionLight();
  if ((!running || type.engineVitalParts.Size() == 0) && (!lit || type.electricalVitalParts.Size() == 0)) return true;
  const EntityType* const itemType = item.GetEntityType();
  // Only what is attached is held on.
  if (itemType == nullptr || !HasAttachment(&item)) return true;
  const char* const name = itemType->GetClassName().CStr();
  int32_t attached = 0;
  for (int32_t i = 0; i < AttachmentsCount(); ++i) {
    const EntityAI* const attachment = GetAttachmentFromIndex(i);
    attached += attachment != nullptr && SameTypeName(*attachment, name) ? 1 : 0;
  }
  // Only the parts the type lists are held: a part it does not name is
  // free to go whatever its slot.
  if (lit && Listed(type.electricalVitalParts, name) >= attached && Listed(type.electricalVitalParts, name) > 0) {
    return false;
  }
  if (running) {
    const int32_t listed = Listed(type.engineVitalParts, name);
    return listed == 0 || listed < attached;
  }
  return true;
}

void Transport::ApplyCrashDamage(float amount, const Vector3& modelPosition, float radius) {
  if (!IsLocal() || !std::isfinite(amount) || !(amount > 0.0f)) return;
  Person* const driver = Driver();
  Object* const source = driver != nullptr && CurrentCrewBrains().HasUnit(*driver) ? static_cast<Object*>(driver)
                                                                                   : static_cast<Object*>(this);
  const TransportVisualState& state = TransportState();
  if (!(radius > 0.0f)) {
    const LODShape* const model = GetShape();
    radius = model != nullptr ? model->boundingSphere * state.Scale() : 0.0f;
  }
  const Vector3 offset = state.Transform().orientation * modelPosition;
  DoDamageResult result;
  DoDamage(result, offset, amount * GetInvArmor(), radius, nullptr, false);
  ApplyDoDamageDelayed(*this, result, source, nullptr, HitContext{offset, Ref<ObjectType>()});
}

Vector3 Transport::GetAimPointFor(const Matrix4& world, const AimRound& round, const Vector3& attackDirection) const {
  const EntityAIType* const type = GetAIType();
  const float invArmor = type != nullptr ? type->Values().invArmor : 1.0f;
  if (round.bullet && round.hit * invArmor < 0.5f) return GetExposedCrewAimPoint(world, attackDirection);
  return GetAimPoint(world);
}

Vector3 Transport::GetExposedCrewAimPoint(const Matrix4& world, const Vector3& attackDirection) const {
  using namespace transport_combat_answers;
  const LODShape* const model = GetShape();
  const int32_t level = model != nullptr ? model->fireGeometryLevel : -1;
  if (level < 0 || !CanCrewBeHit() || !world.IsFinite() || !attackDirection.IsFinite()) return GetAimPoint(world);
  const TransportVisualState& state = TransportState();
  ExposedCrewPick pick(world.orientation.Transform(attackDirection));
  for (int32_t i = 0; i < TurretCount() && i < state.TurretCount(); ++i) {
    OfferGunners(GetTurret(i), state.Turret(i), level, pick, 0);
  }
  const AutoArray<CrewLevelProxies>& levels = Type().levelProxies;
  if (level < levels.Size()) pick.Offer(levels[level].driver, Driver(), state.driverHidden != 0.0f ? 1.0f : 0.0f);
  if (pick.Placement() == nullptr) return GetAimPoint(world);
  // The person's own aim point as he sits, animated with the vehicle.
  Matrix4 seat = pick.Placement()->transform;
  AnimateCrewPlacement(state, level, *pick.Placement(), seat);
  return world.TransformPoint(pick.Chosen()->GetAimPoint(seat));
}
