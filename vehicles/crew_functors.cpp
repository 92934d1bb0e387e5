/*
 * Handles one crew position, person or turret type per call, tests it and then counts, collects or
 * acts on it. Searches for a first match return true to end the walk, while sums and actions
 * return false so that the remaining positions are seen too. Results leave through public members
 * or through references to the caller's variables, which must outlive the walk. Questions about a
 * person's unit go to CurrentCrewBrains, while seats, drawing and damage go through the vehicle. A
 * context can lack its turret, type or gunner, hence the null tests up front.
 */
#include "vehicles/crew_functors.h"

#include <algorithm>

#include "entities/entity_ai_type.h"
#include "entities/person.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace crew_functors {
namespace {

constexpr float kHiddenThreshold = 0.1f;
const Vector3 kNoOffset(0.0f, 0.0f, 0.0f);

bool HasUnit(const Person* person) { return person != nullptr && CurrentCrewBrains().HasUnit(*person); }

// Names the living states instead of testing for "not Dead", so a number outside the enumeration
// does not count as alive.
bool IsAlive(const Person& person) {
  const UnitLifeState state = CurrentCrewBrains().LifeState(person);
  return state == UnitLifeState::Alive || state == UnitLifeState::Asleep || state == UnitLifeState::Unconscious;
}

// The cast is unchecked and lets a null type through as null, which is why both callers test the
// result.
const EntityAIType* PersonType(const Person& person) {
  return static_cast<const EntityAIType*>(person.GetEntityType());
}

}  // namespace
}  // namespace crew_functors

using namespace crew_functors;

// With three proxies, level 2 is looked up and level 3 is refused before the array is touched. A
// true result also proves the type non-null and the level a valid index, and the gunner walks
// below rely on both.
bool HasGunnerProxy(const TurretType* type, int32_t level) {
  return type != nullptr && level >= 0 && level < type->gunnerProxies.Size() && type->gunnerProxies[level].IsPlaced();
}

bool IsGunnerHidden(const TurretVisualState* state) { return state != nullptr && state->crewHidden > kHiddenThreshold; }

bool CanGetInSomeTurret::operator()(EntityAIFull& entity, const TurretContext& context) {
  Transport& vehicle = static_cast<Transport&>(entity);
  return context.turret != nullptr && vehicle.CanGetInTurret(*context.turret, unit_);
}

bool CleanUpGunner::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turret != nullptr) context.turret->SetGunner(nullptr);
  return false;
}

// Counts placed proxies whether or not anyone sits there; GetGunnerComplexity wants a gunner as
// well.
bool CountGunnerProxy::operator()(EntityAIFull&, const TurretContext& context) {
  if (HasGunnerProxy(context.turretType, level_)) ++counter_;
  return false;
}

// Lets a person functor ride on a turret walk. The inner functor's true ends this walk as well,
// and positions without a turret or a gunner never reach it.
bool CrewInTurretFunc::operator()(EntityAIFull&, const TurretContext& context) {
  return context.turret != nullptr && context.gunner != nullptr && func_(*context.gunner);
}

// The walk goes on after a kill, so each turret gunner visited is dealt the same amount from the
// same source.
bool DamageGunner::operator()(EntityAIFull& entity, const TurretContext& context) {
  if (context.turret == nullptr || context.gunner == nullptr) return false;
  Transport& vehicle = static_cast<Transport&>(entity);
  // Held: the killed person may leave its seat.
  const Ref<Person> gunner(context.gunner);
  if (vehicle.DamageCrewMember(gunner.Get(), source_, amount_, ammo_)) {
    CurrentCrewPerson().KilledInVehicle(*gunner, source_);
  }
  return false;
}

bool EjectAliveGunner::operator()(EntityAIFull& entity, const TurretContext& context) {
  Transport& vehicle = static_cast<Transport&>(entity);
  Person* const gunner = context.gunner;
  if (context.turretType == nullptr || !context.turretType->canEject || gunner == nullptr) return false;
  // Destroyed persons, players and persons without a unit keep their seats. Those who are asleep
  // or unconscious pass IsAlive and are made to leave.
  if (gunner->IsDestroyed() || CurrentCrewBrains().IsAnyPlayer(*gunner) || !HasUnit(gunner)) return false;
  if (IsAlive(*gunner)) vehicle.LeaveVehicle(*gunner);
  return false;
}

bool EjectDeadGunner::operator()(EntityAIFull& entity, const TurretContext& context) {
  Transport& vehicle = static_cast<Transport&>(entity);
  Person* const gunner = context.gunner;
  if (context.turretType == nullptr || !context.turretType->ejectDeadGunner || gunner == nullptr) return false;
  // Death is read from the person here, not from the unit's life state. A unit is still required,
  // because the brains carry out the getting out.
  if (gunner->IsDestroyed() && HasUnit(gunner)) CurrentCrewBrains().GetOutOfVehicle(*gunner, vehicle, false, kNoOffset);
  return false;
}

bool EjectGunner::operator()(EntityAIFull& entity, const TurretContext& context) {
  Transport& vehicle = static_cast<Transport&>(entity);
  if (context.gunner == nullptr || context.turretType == nullptr || !context.turretType->ejectDeadGunner) return false;
  if (HasUnit(context.gunner)) vehicle.LeaveVehicle(*context.gunner);
  return false;
}

bool FindAliveGunner::operator()(EntityAIFull&, const TurretContext& context) {
  if (!HasUnit(context.gunner)) return false;
  const UnitLifeState state = CurrentCrewBrains().LifeState(*context.gunner);
  // Asleep (2) and Unconscious (3) are accepted as alive. The cast rejects numbers from 4 up,
  // which have no enumerator.
  if (state == UnitLifeState::Dead || static_cast<int32_t>(state) >= 4) return false;
  unit = context.gunner;
  return true;
}

bool FindCommander::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turretType == nullptr || !HasUnit(context.gunner)) return false;
  // The walk never stops early, since a later position may rank higher. Visited with 1, 3, 3, the
  // second position wins: 3 beats 1, and the last 3 fails the strict test. As best starts at
  // -FLT_MAX, a negative rank can win too.
  if (context.turretType->commanding > best) {
    best = context.turretType->commanding;
    unit = context.gunner;
  }
  return false;
}

bool FindPrimaryGunnerTurretFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turretType == nullptr || !context.turretType->primaryGunner) return false;
  found = context;
  return true;
}
// The copy in found holds raw pointers: it can be read after the walk but keeps neither turret nor
// gunner alive. Without a match its pointers stay null.
bool FindPrimaryGunnerTurretFuncVisualState::operator()(Transport&, const TurretContextV& context) {
  if (context.turretType == nullptr || !context.turretType->primaryGunner) return false;
  found = context;
  return true;
}
bool FindPrimaryGunnerTurretFuncEx::operator()(EntityAIFull&, const TurretContextEx& context) {
  if (context.turretType == nullptr || !context.turretType->primaryGunner) return false;
  found = context;
  return true;
}
bool FindPrimaryObserverTurretFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turretType == nullptr || !context.turretType->primaryObserver) return false;
  found = context;
  return true;
}
bool FindPrimaryObserverTurretFuncVisualState::operator()(Transport&, const TurretContextV& context) {
  if (context.turretType == nullptr || !context.turretType->primaryObserver) return false;
  found = context;
  return true;
}
bool FindPrimaryObserverTurretFuncEx::operator()(EntityAIFull&, const TurretContextEx& context) {
  if (context.turretType == nullptr || !context.turretType->primaryObserver) return false;
  found = context;
  return true;
}

// A null turret_ is compared like any other value and finds the first position that has no turret.
bool FindTurretContextFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turret != turret_) return false;
  found = context;
  return true;
}
bool FindTurretContextFuncVisualState::operator()(Transport&, const TurretContextV& context) {
  if (context.turret != turret_) return false;
  found = context;
  return true;
}

bool FindTurretFunc::operator()(EntityAIFull&, const TurretContext& context) {
  // An empty position has a null gunner too, so without the first test a null person would match
  // it.
  if (person_ == nullptr || context.gunner != person_) return false;
  found = context;
  return true;
}
bool FindTurretFuncVisualState::operator()(Transport&, const TurretContextV& context) {
  if (person_ == nullptr || context.gunner != person_) return false;
  found = context;
  return true;
}

bool GetGetInTurretActionsLeader::operator()(EntityAIFull& entity, const TurretContext& context) {
  Transport& vehicle = static_cast<Transport&>(entity);
  if (context.turret == nullptr || context.turretType == nullptr || !context.turretType->hasGunner) return false;
  if (!vehicle.CanGetInTurret(*context.turret, person_)) return false;
  // The entry is a temporary that ends with this call, so a list that keeps it must copy it. One
  // entry is offered for each turret that would admit the person.
  actions_(VehicleActionEntry{"GetInTurret", context.turret, 0});
  return false;
}

bool GetGunnerCost::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turret == nullptr || context.gunner == nullptr) return false;
  // Adds to the caller's total without resetting it, so the caller sets the starting value.
  if (const EntityAIType* const type = PersonType(*context.gunner)) total_ += type->Values().cost;
  return false;
}

bool GetMoveToTurretActions::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turret == nullptr || context.turretType == nullptr) return false;
  if (context.gunner == &unit_) return false;
  // A turret held by another player is not offered, but one held by an AI gunner is.
  if (context.gunner != nullptr && CurrentCrewBrains().IsAnyPlayer(*context.gunner)) return false;
  // One shared compartment bit is enough: a mask of 2 against compartments 6 gives 2 and passes,
  // against 4 it gives 0 and the turret is skipped.
  if ((context.turretType->gunnerCompartments & positionMask_) == 0) return false;
  actions_(VehicleActionEntry{"MoveToTurret", context.turret, 0});
  return false;
}

bool GunnerFlagTexture::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turret == nullptr || context.gunner == nullptr) return false;
  // Overwritten for each gunner visited, so texture is null after a walk in which nobody carried a
  // flag. The first flag found ends the walk.
  texture = CurrentCrewPerson().CarriedFlagTexture(*context.gunner);
  return texture != nullptr;
}

bool IsAbleToFireTurret::operator()(EntityAIFull& entity, const TurretContext& context) {
  Transport& vehicle = static_cast<Transport&>(entity);
  return vehicle.IsAbleToFire(context);
}

bool IsBetterCommander::operator()(EntityAIFull&, const TurretContext& context) {
  // An equal rank is not better, and a higher-ranking turret counts only while its gunner has a
  // unit.
  return context.turretType != nullptr && HasUnit(context.gunner) && context.turretType->commanding > commanding_;
}

bool IsCrewEnemyInside::operator()(Person& person) {
  // The relation is asked from the entering unit's view, and the unit is never compared with
  // itself.
  return &person != &unit_ && CurrentCrewBrains().IsEnemyOf(unit_, person);
}

bool IsEnemyFunc::operator()(EntityAIFull&, const TurretContext& context) {
  if (context.turret == nullptr || context.gunner == nullptr) return false;
  const EntityAIType* const type = PersonType(*context.gunner);
  return type != nullptr && isEnemy_(type->Values().side);
}

bool IsSomeGunner::operator()(EntityAIFull&, const TurretContext& context) {
  return context.turret != nullptr && context.gunner != nullptr && !context.gunner->IsDestroyed();
}

bool GetGunnerComplexity::operator()(Transport&, const TurretContextV& context) {
  if (context.gunner == nullptr || !HasGunnerProxy(context.turretType, level_)) return false;
  // Here skipHidden_ drops every gunner turned in; viewGunnerInExternal plays no part, unlike in
  // SkipsGunner.
  if (skipHidden_ && IsGunnerHidden(context.turretState)) return false;
  ++sum_;
  return false;
}

bool GetGunnerProxy::operator()(Transport&, const TurretContextV& context) {
  if (!HasGunnerProxy(context.turretType, level_)) return false;
  // Counts down over placed proxies, including empty and hidden ones, so the numbering does not
  // shift when a gunner turns in. Starting at 1, the first placed proxy lowers it to 0 and the
  // second is the one chosen. If that one is hidden, the counter is already at -1 and no later
  // proxy matches.
  if (countdown_-- != 0) return false;
  if (IsGunnerHidden(context.turretState) && !context.turretType->viewGunnerInExternal) return false;
  // The chosen place may be empty: the walk then stops with true while person is null.
  person = context.gunner;
  return true;
}

bool GunnerCanBeHit::operator()(Transport&, const TurretContextV& context) {
  if (context.gunner == nullptr || !HasGunnerProxy(context.turretType, level_)) return false;
  // Gunners turned in are not filtered out; the collector gets the hidden value and decides. A
  // missing turret state reports 0, fully shown.
  collector_(*context.gunner, context.turretState != nullptr ? context.turretState->crewHidden : 0.0f);
  return false;
}

namespace crew_functors {
namespace {

constexpr int32_t kPreciseGetInOut = 2;

// The skip rule of the gunner walks of a level: a gunner turned in is
// left out unless his turret shows him outside.
bool SkipsGunner(bool skipHidden, const TurretContextV& context) {
  // Reads turretType without a null test, so call it only after HasGunnerProxy has returned true.
  return skipHidden && IsGunnerHidden(context.turretState) && !context.turretType->viewGunnerInExternal;
}

}  // namespace
}  // namespace crew_functors

bool PreloadGunner::operator()(Transport& vehicle, const TurretContextV& context) {
  if (context.gunner == nullptr || !HasGunnerProxy(context.turretType, level_)) return false;
  if (crew_functors::SkipsGunner(skipHidden_, context)) return false;
  // The flag is only ever cleared here, so the caller must start it as true. The walk continues
  // after a gunner who is not ready, so the others are preloaded in the same pass.
  if (!vehicle.PreloadCrewPerson(*context.gunner, distance_, skipHidden_)) allReady_ = false;
  return false;
}

bool PrepareGunnerForDrawing::operator()(Transport& vehicle, const TurretContextV& context) {
  if (context.gunner == nullptr || !HasGunnerProxy(context.turretType, level_)) return false;
  if (crew_functors::SkipsGunner(skipHidden_, context)) return false;
  // Both conditions are needed: once the get-in or get-out animation is over, he is drawn at his
  // proxy again.
  const bool atOrigin = context.turretType->preciseGetInOut == crew_functors::kPreciseGetInOut &&
                        CurrentCrewPerson().IsPlayingGetInOut(*context.gunner);
  vehicle.DrawCrewPerson(*context.gunner, context.turretType->gunnerProxies[level_], atOrigin,
                         arguments_.vehicleTransform, level_, arguments_.pass, arguments_.flags, arguments_.parameters);
  return false;
}

bool SimulateGunnerFunc::operator()(EntityAIFull&, const TurretContextEx& context) {
  // The gunner's AI step comes with the unit layer.
  static_cast<void>(deltaT_);
  static_cast<void>(importance_);
  static_cast<void>(context);
  return false;
}

bool HasPrimaryObserver::operator()(const TransportType&, const TurretType& type, const AutoArray<int32_t>&) {
  return type.primaryObserver;
}

bool ScanWeaponRange::operator()(const TransportType&, const TurretType& type, const AutoArray<int32_t>&) {
  // The caller's starting value takes part: from 0, ranges of 800, 2000 and 1200 leave 2000.
  maximum_ = std::max(maximum_, type.maxWeaponRange);
  return false;
}

// The boundary is strict: a camera position value of 0.4 counts as inside, 0.5 does not.
bool CrewSoundFunc::operator()(Person& person) {
  // A person rides with the vehicle: his own sounds are heard as from
  // inside it when the listener sits in it.
  person.Sound(vehicle_.GetCamPosValue() < 0.5f, argument_);
  return false;
}

// A person with a unit gets out through the brains, marked as ejected. One without a unit cannot
// be ordered out and is taken off the world's lists instead.
bool EjectCrewFunctor::operator()(Person& person) {
  if (HasUnit(&person)) {
    CurrentCrewBrains().GetOutOfVehicle(person, vehicle_, true, kNoOffset);
  } else {
    CurrentVehicleWorld().RemoveFromLists(person);
  }
  return false;
}

bool EjectRemainingFunc::operator()(Person& person) {
  if (!HasUnit(&person)) return false;
  CurrentCrewBrains().GetOutOfVehicle(person, vehicle_, false, kNoOffset);
  // Runs after the getting out, and only for the player's own entity, so the view turns external
  // on a person who has been told to leave.
  if (&person == CurrentVehicleWorld().PlayerEntity()) CurrentVehicleWorld().SwitchCamera(person, kCameraExternal);
  return false;
}
