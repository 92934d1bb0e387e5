// Damage and destruction of a crewed vehicle: the crew's share of a hit,
// the destruction, impacts turned into damage, and the two destruction
// timers (the crew put out, the vehicle wrecked).

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "landscape/landscape.h"
#include "objects/collision_buffer.h"
#include "models/lod_shape.h"
#include "network/manager/client_requests.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_damage.h"
#include "objects/object_network.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"

namespace transport_damage {
namespace {

// How far ahead an armed eject time may lie before more damage brings it
// nearer, and the delay a new one is drawn from.
constexpr float kEjectHorizon = 15.0f;
constexpr float kEjectDelayMin = 1.5f;
constexpr float kEjectDelayMiddle = 3.0f;
constexpr float kEjectDelayMax = 7.0f;
// Who damaged a vehicle last is credited with its wreck for this long.
constexpr float kKillerCredit = 60.0f;
// The damage a wreck's crew takes when the vehicle goes for good.
constexpr float kWreckCrewDamage = 10.0f;
// The side reported for a vehicle without a living crew.
constexpr int32_t kSideCivilian = 3;

// A game time in the vehicle's 32-bit stamps, short of never.
int32_t StampOf(Time time) {
  const int64_t ms = time.Milliseconds();
  // Clamped while still 64 bits wide, as narrowing first could wrap a long time round. The upper
  // bound is one below kNeverTime, so that a real time is not mistaken for a disarmed timer.
  return static_cast<int32_t>(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min() + 1, kNeverTime - 1));
}

// The clock the entity's damage records use.
Time GameNow() { return CurrentEntityWorld().GetGameTime(); }

// A standing person's room: a column this wide and high over the place.
constexpr float kPersonRadius = 0.3f;
constexpr float kPersonHeight = 1.8f;

// Whether nothing but the vehicle and the person stands at the place.
bool IsPlaceClear(const Vector3& place, const Object& vehicle, const Object& person) {
  const Landscape* const landscape = CurrentLandscape();
  // Without a landscape or with a non-finite place nothing can be tested, and the place counts as
  // clear.
  if (landscape == nullptr || !place.IsFinite()) return true;
  CollisionBuffer hits;
  const Landscape::FilterIgnoreTwo filter(&vehicle, &person);
  // The ends are drawn in by the radius, since the line is tested with that thickness: from 0.3 to
  // 1.5 above the place, it covers 0 to 1.8.
  const Vector3 foot = place + Vector3(0.0f, kPersonRadius, 0.0f);
  const Vector3 head = place + Vector3(0.0f, kPersonHeight - kPersonRadius, 0.0f);
  landscape->ObjectCollisionLine(0.0f, hits, filter, foot, head, kPersonRadius, IntersectionLevel::Geom,
                                 IntersectionLevel::View, 0);
  for (int32_t i = 0; i < hits.Size(); ++i) {
    // Hits that carry no object do not block the place.
    if (hits[i].object != nullptr) return false;
  }
  return true;
}

// The comparison is strict: a stamp of 5000 has not passed at 5000 ms but has at 5001. A disarmed
// stamp does not pass.
bool Passed(int32_t stamp, Time now) { return stamp != kNeverTime && now.Milliseconds() > stamp; }

// A plain object, or an entity of a static class, is never the one to
// blame for an impact.
bool IsStaticObject(const Object& object) {
  // The kind is tested first because the cast below is valid only for an EntityAI.
  if (!object.IsKindOf(NetworkObjectKind::EntityAI)) return true;
  const EntityAIType* const type = static_cast<const EntityAI&>(object).GetAIType();
  return type != nullptr && type->IsStaticKind();
}

}  // namespace
}  // namespace transport_damage

// Passes a hit on to cargo, driver and gunners, with a separate random share for each cargo member
// and the driver. If the vehicle can no longer be entered, it then arms the eject timer or brings
// it nearer.
void Transport::Damage(Object* source, float amount, const RString& ammo) {
  using namespace transport_damage;
  if (!IsLocal()) LstF("Cannot damage remote transport %s", GetDebugName());
  for (int32_t seat = manCargo_.Size() - 1; seat >= 0; --seat) {
    // Held: a killed person may leave its seat.
    const Ref<Person> man = manCargo_[seat].man;
    if (man && DamageCrewMember(man.Get(), source, amount, ammo)) CurrentCrewPerson().KilledInVehicle(*man, source);
  }
  if (const Ref<Person> driver = driver_; driver && DamageCrewMember(driver.Get(), source, amount, ammo)) {
    CurrentCrewPerson().KilledInVehicle(*driver, source);
  }
  DamageGunner gunners(source, amount, ammo);
  ForEachTurret(gunners);
  if (!CannotBeEntered()) return;
  const Time now = GameNow();
  // Only a time more than 15 s away is replaced, so repeated hits do not keep pushing an imminent
  // ejection back. At 100 s, a stamp at 110 s stays, while one at 120 s is drawn anew.
  if (now.AddSeconds(kEjectHorizon).Milliseconds() < ejectCrewTime) {
    const float delay = GlobalRandomGenerator().RandomValue3(kEjectDelayMin, kEjectDelayMiddle, kEjectDelayMax);
    ejectCrewTime = StampOf(now.AddSeconds(delay));
  }
}

bool Transport::DamageCrewMember(Person* person, Object* source, float amount, const RString& ammo) {
  if (person == nullptr) return false;
  // Scales the amount by half of one plus a random number: a draw of 0.5 turns an amount of 10
  // into 7.5.
  const float share = (RandomFloat() + 1.0f) * 0.5f * amount;
  if (share >= 0.0f) CurrentCrewPerson().ApplyCrewHit(*person, source, share, ammo);
  // Read after the hit, since the hit may kill. Only the machine on which the person is local gets
  // true and so reports the death.
  return person->IsDestroyed() && person->IsLocal();
}

// After the base class's destruction the crew takes the same damage, and each hit point is set to
// full damage.
void Transport::Destroy(Object* killer, float damage) {
  EntityAIFull::Destroy(killer, damage);
  Damage(killer, damage, RString());
  for (int32_t i = 0; i < HitPoints().Size(); ++i) ChangeHit(killer, i, 1.0f, true);
  SetPilotLight(false);
  SetCollisionLight(false);
}

void Transport::SetDamage(float value, bool local) {
  EntityAIFull::SetDamage(value, local);
  // Reads the damage back after the base call instead of trusting the argument. Any result below 1
  // disarms both timers, so a repaired vehicle does not later eject its crew or turn into a wreck.
  if (GetDamage() < 1.0f) {
    ejectCrewTime = kNeverTime;
    wreckTime = kNeverTime;
  }
}

// Turns the impulse into a speed change and that into an energy with a square and a linear term.
// An impulse of 10000 at inverse mass 0.001 gives dv 10 and energy 2.4 + 0.6 = 3; with invArmor 1
// the amounts are 3.03 and 1.545.
Transport::ImpactAmounts Transport::ImpactDamageAmounts(float impulse) const {
  const double dv = static_cast<double>(impulse) * static_cast<double>(GetInvMass());
  const auto energy = static_cast<float>(0.024 * dv * dv + 0.06 * dv);
  const EntityAIType* const type = GetAIType();
  const float invArmor = type != nullptr ? type->Values().invArmor : 1.0f;
  return ImpactAmounts{(invArmor + 0.01f) * energy, (invArmor + 0.03f) * energy * 0.5f};
}

void Transport::DamageOnImpulse(Object* other, float impulse, const Vector3& position) {
  using namespace transport_damage;
  const ImpactAmounts amounts = ImpactDamageAmounts(impulse);
  // Weak impacts end here, before anyone is blamed or a request is sent.
  if (!amounts.Reaches()) return;
  Object* responsible = this;
  if (other != nullptr) {
    responsible = other;
    if (other->IsKindOf(NetworkObjectKind::Transport)) {
      // For another vehicle the blame goes to its driver, if GetDriverBrain gives one.
      if (Person* const driver = static_cast<Transport*>(other)->GetDriverBrain()) responsible = driver;
    }
    // Hitting something static is put down to this vehicle itself.
    if (IsStaticObject(*responsible)) responsible = this;
  }
  // Only the server works out and applies the damage. Elsewhere the raw impulse is sent, and not
  // the amounts.
  if (CurrentObjectNetwork().IsServer()) {
    DoDamageResult result;
    ComputeImpulseDamage(result, responsible, impulse, position);
    ApplyDamageResult(result, responsible, nullptr, HitContext{position, Ref<ObjectType>()});
    return;
  }
  NetworkManagerForwarding::Of(GetNetworkManager()).Request([&](ClientRequests& requests) {
    return requests.AskForDamageOnImpulse(this, responsible, impulse, position);
  });
}

// The hull's part is only gathered in the result, for the caller to apply, but the crew's part
// takes effect at once through Damage. Calling this twice for one impact would therefore hurt the
// crew twice.
void Transport::ComputeImpulseDamage(DoDamageResult& result, Object* other, float impulse, const Vector3& position) {
  using namespace transport_damage;
  const ImpactAmounts amounts = ImpactDamageAmounts(impulse);
  if (!CurrentObjectNetwork().IsServer()) return;
  if (amounts.HurtsHull()) {
    const LODShape* const shape = GetShape();
    // Half the scaled bounding sphere: a sphere of 8 at scale 1 gives a radius of 4. Without a
    // shape the radius is 0.
    const float radius = 0.5f * CurrentState().Scale() * (shape != nullptr ? shape->boundingSphere : 0.0f);
    DoDamage(result, position, amounts.direct, radius, nullptr, false);
  }
  if (amounts.HurtsCrew()) Damage(other, amounts.indirect, RString());
}

Time Transport::GetDeathTime() {
  using namespace transport_damage;
  // A living vehicle answers with the largest time, so it sorts after any that has died.
  if (!IsDead()) return Time(Time::kMax);
  const Time destroyed = WhenDestroyed();
  // An armed wreck time counts if it is past or less than 60 s ahead, and the earlier of the two
  // times is returned: destroyed at 50 s with a wreck time of 40 s gives 40 s.
  if (wreckTime != kNeverTime && Time(wreckTime) < GameNow().AddSeconds(kKillerCredit)) {
    return std::min(destroyed, Time(wreckTime));
  }
  return destroyed;
}

int32_t Transport::EffectiveSide() const {
  // A destroyed vehicle keeps its own side here even when empty, unlike in Side, where an empty
  // one is civilian in either case.
  if (IsDestroyed() || const_cast<Transport*>(this)->IsCrewed()) return EntityAIFull::EffectiveSide();
  return transport_damage::kSideCivilian;
}

int32_t Transport::Side() const {
  return const_cast<Transport*>(this)->IsCrewed() ? EntityAIFull::Side() : transport_damage::kSideCivilian;
}

void Transport::UpdateDestruction() {
  using namespace transport_damage;
  // A vehicle on its roof is shut down only once it has stopped moving.
  if (IsDead() || (IsUpsideDown() && !IsMoving())) {
    EngineOff();
    SetPilotLight(false);
    SetCollisionLight(false);
  } else if (const int32_t engine = EngineHitPoint(); engine >= 0 && IsHitPointBroken(engine)) {
    EngineOff();
  }

  const Time now = GameNow();
  // A passed eject time stays armed until the ground is clear, so the ejection is put off, not
  // dropped.
  if (Passed(ejectCrewTime, now) && IsClearGround()) {
    const EntityAIType* const type = GetAIType();
    if (type != nullptr && type->Values().cargoCanEject) EjectCargo();
    if (const Ref<Person> driver = driver_; driver && type != nullptr && type->Values().driverCanEject) {
      EjectPerson(*driver);
    }
    EjectAliveGunner gunners;
    ForEachTurret(gunners);
    ejectCrewTime = kNeverTime;
  }

  // The wreck time is not cleared in this block; the damage test is what keeps the wrecking from
  // running again once the damage is 1.
  if (Passed(wreckTime, now) && GetDamage() < 1.0f) {
    Object* killer = this;
    // At 100 s, a source whose damage came after 40 s is credited; with an older one or none, the
    // vehicle is its own killer.
    if (Object* const last = LastDamageSource(); last != nullptr && LastDamageTime() > now.SubSeconds(kKillerCredit)) {
      killer = last;
    }
    // Held: the crew's damage may drop the last reference to the killer.
    const Ref<Object> keep(killer);
    Damage(killer, kWreckCrewDamage, RString());
    Destroy(killer, 1.0f);
    SetDamageRaw(1.0f);
    for (int32_t i = 0; i < HitPoints().Size(); ++i) ChangeHit(killer, i, 1.0f, true);
  }
}

void Transport::RunDueDestructionTimers() {
  using namespace transport_damage;
  // Leaves early while both timers are disarmed, without reading the clock.
  if (ejectCrewTime == kNeverTime && wreckTime == kNeverTime) return;
  const Time now = GameNow();
  if (Passed(ejectCrewTime, now) || (Passed(wreckTime, now) && GetDamage() < 1.0f)) UpdateDestruction();
}

// Keeps the offset if a person has room at the get-out place; otherwise changes it to aim for a
// point above the vehicle. That second point is not tested for room.
Vector3 Transport::ClearGetOutOffset(const Person& person, const Vector3& offset) {
  using namespace transport_damage;
  const Matrix4& frame = CurrentState().Transform();
  const Vector3 place = GetGetOutPointForUnit(person).position + frame.TransformDirection(offset);
  if (IsPlaceClear(place, *this, person)) return offset;
  // The vehicle's radius above its position: with a radius of 4, that is 4 higher than the
  // position.
  const Vector3 raised = CurrentState().Position() + Vector3(0.0f, GetRadius(), 0.0f);
  return offset + frame.orientation.Transform(raised - place);
}
