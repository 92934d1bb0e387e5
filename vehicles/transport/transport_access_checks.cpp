/*
 * Decides, from a vehicle's present state, who may take a seat, who counts as hidden or inside,
 * how sounds are muffled for a listener, and who may select, aim and fire its weapons. Boarding
 * queries combine CanBeEntered, locks, the moves a person knows and the seat's occupant, and
 * CanGetInAnywhere joins them. Queries about a crew member look for the person as driver, then in
 * a turret, and only then fall back to a passenger rule, comparing the position's hiding value
 * with shared limits. Weapon checks work on a turret context supplied by the caller. Nothing here
 * seats anyone, and SelectWeaponMode alone passes a change on to the weapons.
 */
#include <algorithm>
#include <optional>

#include "entities/weapons_state.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_access_checks {
namespace {

// Compared strictly on the hiding scale: a position at exactly 0.1 still counts as exposed.
constexpr float kHiddenLimit = 0.1f;

// A dead occupant does not hold a seat, so callers must expect that a position reported as free
// may still contain a body.
bool PositionFree(const Person* occupant) { return occupant == nullptr || occupant->IsDead(); }

bool Knows(const Person& person, const RString& move) { return CurrentCrewPerson().KnowsMove(person, move); }

// Sleeping and unconscious units pass along with living ones; any other life state fails. HasUnit
// is asked first, so LifeState is read only for a person who has a unit.
bool AbleUnit(Person* person) {
  if (person == nullptr || !CurrentCrewBrains().HasUnit(*person)) return false;
  const UnitLifeState state = CurrentCrewBrains().LifeState(*person);
  return state == UnitLifeState::Alive || state == UnitLifeState::Asleep || state == UnitLifeState::Unconscious;
}

// The downcast relies on this functor being handed only to a Transport's own turret walk, as
// CanAnyTurretFire does. A context without a turret answers false.
class CanSomeTurretFire final : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override {
    return context.turret != nullptr && static_cast<Transport&>(entity).CanFire(context);
  }
};

// The vehicle's queries on positions do not change it; its turret walks
// are written for the mutable vehicle.
Transport& Walkable(const Transport& vehicle) { return const_cast<Transport&>(vehicle); }

}  // namespace
}  // namespace transport_access_checks

bool Transport::CanGetInDriver(const Person& person) const {
  using namespace transport_access_checks;
  if (driverLocked || !CanBeEntered() || !Type().hasDriver) return false;
  if (!Knows(person, DriverSeatAction())) return false;
  return PositionFree(driver_.Get());
}

bool Transport::CanGetInTurret(const Turret& turret, const Person& person) const {
  using namespace transport_access_checks;
  if (turret.locked || !CanBeEntered()) return false;
  TurretContextV context;
  // The context serves only to establish that the turret is found in this vehicle's current state;
  // its contents are not read afterwards.
  if (Walkable(*this).FindTurretContext(TransportState(), turret, context) && !Knows(person, GunnerSeatAction(turret))) {
    return false;
  }
  return PositionFree(turret.Gunner());
}

bool Transport::CanGetInPrimaryGunner(const Person& person) const {
  const Turret* const turret = transport_access_checks::Walkable(*this).PrimaryGunnerTurret();
  return turret != nullptr && CanGetInTurret(*turret, person);
}

bool Transport::CanGetInObserver(const Person& person) const {
  const Turret* const turret = transport_access_checks::Walkable(*this).PrimaryObserverTurret();
  return turret != nullptr && CanGetInTurret(*turret, person);
}

// Picks a seat index in three steps: the requested seat, then the first empty one, then the first
// held by a dead person; -1 means none. With seats {living, dead, empty}, all usable, asking for 0
// returns 2, asking for 1 returns 1 at once, and asking for -1 returns 2. The bounds tests must
// stay ahead of the indexing, since callers pass -1 for no preference.
int32_t Transport::CanGetInCargo(const Person& person, int32_t seat) const {
  using namespace transport_access_checks;
  if (!CanBeEntered()) return -1;
  const auto usable = [&](int32_t index) {
    return !manCargo_[index].locked && Knows(person, GetCargoAction(index));
  };
  if (seat >= 0 && seat < manCargo_.Size() && PositionFree(manCargo_[seat].man.Get()) && usable(seat)) return seat;
  for (int32_t i = 0; i < manCargo_.Size(); ++i) {
    if (manCargo_[i].man.Get() == nullptr && usable(i)) return i;
  }
  for (int32_t i = 0; i < manCargo_.Size(); ++i) {
    const Person* const man = manCargo_[i].man.Get();
    if (man != nullptr && man->IsDead() && usable(i)) return i;
  }
  return -1;
}

bool Transport::CanGetInAnywhere(const Person& person) const {
  // Passing -1 skips the requested-seat step, so any usable cargo seat will do. The turret walk
  // runs only when both the driver's seat and the cargo fail.
  if (CanGetInDriver(person) || CanGetInCargo(person, -1) >= 0) return true;
  CanGetInSomeTurret someTurret(person);
  return transport_access_checks::Walkable(*this).ForEachTurret(someTurret);
}

// Reads the driver's hiding from the state the caller passes in, whereas IsPersonInside uses the
// vehicle's current state.
bool Transport::IsPersonHidden(TransportVisualState& state, const Person& person) {
  using namespace transport_access_checks;
  if (driver_.Get() == &person) return state.driverHidden > kHiddenLimit;
  TurretContextV context;
  if (FindTurret(state, person, context) && context.turret != nullptr) {
    return context.turretState != nullptr && context.turretState->crewHidden > kHiddenLimit;
  }
  return !CurrentCrewBrains().HasUnit(person);
}

// When the type does not hide its crew in combat, the driver and turret gunners count as inside
// whatever their hiding value. When it does, a driver at 0.05 is outside and one at 0.5 is inside.
// Anyone else is inside if this is the vehicle they are seated in.
bool Transport::IsPersonInside(const Person& person) const {
  using namespace transport_access_checks;
  const bool hidesCrew = Type().hideProxyInCombat;
  const TransportVisualState& state = TransportState();
  if (driver_.Get() == &person) return !hidesCrew || state.driverHidden > kHiddenLimit;
  TurretContextV context;
  if (Walkable(*this).FindTurret(TransportState(), person, context) && context.turret != nullptr) {
    // No turret type seats its gunner outside the hull.
    return !hidesCrew || (context.turretState != nullptr && context.turretState->crewHidden > kHiddenLimit);
  }
  return SeatedVehicleOf(person) == this;
}

bool Transport::SeesInsideView(const Person& person) const {
  using namespace transport_access_checks;
  const bool hidesCrew = Type().hideProxyInCombat;
  if (driver_.Get() == &person) return !hidesCrew || TransportState().driverHidden > kHiddenLimit;
  TurretContextV context;
  if (Walkable(*this).FindTurret(TransportState(), person, context) && context.turret != nullptr) {
    // This exception is what separates the gunner's view from IsPersonInside: such a gunner can be
    // inside the hull and still get the outside view, however far the crew is hidden.
    if (context.turretType != nullptr && context.turretType->viewGunnerInExternal) return false;
    return !hidesCrew || (context.turretState != nullptr && context.turretState->crewHidden > kHiddenLimit);
  }
  return person.HierParent() == this;
}

Person* Transport::GetObserverPerson() const { return transport_access_checks::Walkable(*this).GetPrimaryObserver(); }

bool Transport::IsLocalPlayerControlling() const {
  const Entity* const player = CurrentVehicleWorld().PlayerEntity();
  // Needed before the comparisons: an empty copilot seat is also null, so a missing player would
  // otherwise match it and appear to be in control.
  if (player == nullptr) return false;
  return player == GetObserverPerson() || player == driver_.Get() || player == copilot_.Get();
}

bool Transport::IsLocalPlayerCrew() const {
  const Entity* const player = CurrentVehicleWorld().PlayerEntity();
  if (player == nullptr) return false;
  // The primary gunner counts as crew here but not as controlling, unless the same person also
  // observes, drives or is copilot.
  return IsLocalPlayerControlling() || player == transport_access_checks::Walkable(*this).GetPrimaryGunner();
}

// Scales the two values in place or leaves them alone. A missing listener counts as inside, a
// person is tested with IsPersonInside, and any other entity is outside.
void Transport::ApplySoundOcclusion(const Entity* listener, float& occlusion, float& obstruction,
                                    int32_t kind) const {
  constexpr int32_t kOutsideKind = 1;
  constexpr int32_t kOwnOutsideKind = 2;
  bool inside = true;
  if (listener != nullptr && listener->IsKindOf(NetworkObjectKind::Person)) {
    inside = IsPersonInside(static_cast<const Person&>(*listener));
  } else if (listener != nullptr) {
    inside = false;
  }
  // Kind 1 is scaled only for a listener outside, every other kind only for one inside. So kind 2
  // heard from outside returns here unchanged.
  if ((kind == kOutsideKind) == inside) return;
  float occlusionFactor = Type().occludeSoundsWhenIn;
  float obstructionFactor = Type().obstructSoundsWhenIn;
  // The factors are multipliers, so these minimums limit the muffling: a type factor of 0.2
  // becomes 0.5 for occlusion and 0.8 for obstruction, while 0.9 stays 0.9 in both.
  if (kind == kOwnOutsideKind) {
    occlusionFactor = std::max(occlusionFactor, 0.5f);
    obstructionFactor = std::max(obstructionFactor, 0.8f);
  }
  occlusion *= occlusionFactor;
  obstruction *= obstructionFactor;
}

bool Transport::CanFire(const TurretContext& context) {
  using namespace transport_access_checks;
  // The assigned gunner is a network link that may name any kind of object, hence the kind test
  // before the cast to Person.
  NetworkObject* const assignedObject = context.turret != nullptr ? context.turret->gunnerAssigned.Get() : nullptr;
  Person* const assigned = assignedObject != nullptr && assignedObject->IsKindOf(NetworkObjectKind::Person)
                               ? static_cast<Person*>(assignedObject)
                               : nullptr;
  // One able unit is enough, and it need not sit in the turret: the observer, the driver or the
  // assigned gunner also qualifies.
  const bool anyUnit = AbleUnit(context.gunner) || AbleUnit(GetObservingBrain()) || AbleUnit(GetDriverBrain()) ||
                       AbleUnit(assigned);
  if (!anyUnit || context.weapons == nullptr) return false;
  // The callback accepts whichever magazine it is given, which turns the walk into a test for
  // having one. Magazines without a weapon therefore still count as armed.
  const bool armed = context.weapons->HasAnyWeapon() ||
                     context.weapons->ForEachMagazine([](EntityAI&) { return true; });
  return armed && CanBeEntered();
}

bool Transport::CanAnyTurretFire() {
  transport_access_checks::CanSomeTurretFire canFire;
  return ForEachTurret(canFire);
}

bool Transport::HasGunnerUnit(const TurretContext& context) {
  // Under manual fire the observer stands in for the gunner, so an occupied gunner's seat no
  // longer matters.
  if (manualFire) return GetObservingBrain() != nullptr;
  return context.gunner != nullptr && CurrentCrewBrains().HasUnit(*context.gunner);
}

// --- weapon control --------------------------------------------------------------------------------

namespace transport_access_checks {
namespace {

constexpr int32_t kUseCursor = 1;
constexpr float kTurnedOutLimit = 0.5f;

// Falls back to 0, fully exposed, when there is no turret, no matching context or no turret state.
float TurretHidden(Transport& vehicle, const Turret* turret) {
  if (turret == nullptr) return 0.0f;
  TurretContextV context;
  if (!vehicle.FindTurretContext(vehicle.TransportState(), *turret, context) || context.turretState == nullptr) {
    return 0.0f;
  }
  return context.turretState->crewHidden;
}

// The position's optics show a cursor in the state they are in now; any
// position without a turret type passes.
bool CursorShown(Transport& vehicle, const TurretContext& context) {
  if (context.turretType == nullptr) return true;
  // This limit is higher than the one for being hidden. A gunner at 0.3 is hidden for
  // IsPersonHidden, yet still uses the turned-out optics setting here.
  const bool turnedOut = vehicle.Type().hideProxyInCombat && TurretHidden(vehicle, context.turret) < kTurnedOutLimit;
  return turnedOut ? context.turretType->gunnerOutOpticsShowCursor : context.turretType->gunnerOpticsShowCursor;
}

}  // namespace
}  // namespace transport_access_checks

void Transport::SelectWeaponMode(const Person* unit, const TurretContextEx& context, const WeaponModePtr& mode) {
  // The null test keeps a missing unit from matching an empty gunner's seat.
  const bool ownGunner = unit != nullptr && unit == context.gunner;
  const bool manualPrimary = manualFire && context.turretType != nullptr && context.turretType->primaryGunner;
  if ((!ownGunner && !manualPrimary) || context.weapons == nullptr) return;
  // Only a mode of the position's own weapons is ever selected.
  const WeaponModePtr owned = context.weapons->FindOwnedWeaponMode(mode);
  if (owned.IsValid()) context.weapons->SelectWeapon(owned, false);
}

bool Transport::CanUseWeapon(const TurretContext& context, const WeaponModePtr& mode, int32_t useKind,
                             const Person* requester) {
  using namespace transport_access_checks;
  if (useKind == kUseCursor && !CursorShown(*this, context)) return false;
  // Must precede the identity tests below, because an absent observer or gunner could equal a null
  // requester.
  if (requester == nullptr) return false;
  if (requester != GetObservingBrain() && requester != GetTurretBrain(context)) return false;
  // The entity's own rule: the cursor is never the firer's, fire needs a
  // weapon, and the position's person must command, drive or be the one
  // firing.
  if (useKind == kUseCursor) return false;
  // Only use kind 0 demands a valid mode; other kinds go on to the test of the gunner.
  if (useKind == 0 && !mode.IsValid()) return false;
  const Person* const gunner = context.gunner;
  return gunner != nullptr && (gunner == GetCommanderBrain() || gunner == Driver() || gunner == requester);
}

bool Transport::CanControlWeapon(const TurretContext& context, const Person* unit, int32_t useKind,
                                 const Person* person) {
  using namespace transport_access_checks;
  if (useKind == kUseCursor && !CursorShown(*this, context)) return false;
  Person* const driverUnit = GetDriverBrain();
  if (person != nullptr && person == driverUnit) {
    const Person* const observing = GetObservingBrain();
    const Person* const commander = GetCommanderBrain();
    // The driver is refused only when an observer and a commander are both present and neither is
    // the driver. If either is missing, or is the driver, control is not refused here.
    if (observing != nullptr && observing != person && commander != nullptr && commander != person) return false;
  }
  // An exposed gunner, at 0.1 or below, needs the turret type's permission to fire from outside.
  // Types that do not hide their crew skip this test.
  if (context.turret != nullptr && context.turretType != nullptr && Type().hideProxyInCombat &&
      TurretHidden(*this, context.turret) <= kHiddenLimit && !context.turretType->OutGunnerMayFire(context.gunner)) {
    return false;
  }
  if (driverUnit != nullptr && CurrentCrewBrains().HasVehicleControl(*driverUnit) && useKind != kUseCursor) {
    return false;
  }
  return true;
}

bool Transport::MayContextFire(const TurretContextEx& context) {
  if (!EntityAIFull::MayContextFire(context)) return false;
  // Only a type that hides its crew and forbids firing from inside reaches the last test. There a
  // gunner with crewHidden at 0.6 is refused, one at 0.05 may fire, and an empty seat passes.
  if (context.turretType == nullptr || !Type().hideProxyInCombat || context.turretType->inGunnerMayFire) return true;
  return context.gunner == nullptr || !IsPersonHidden(TransportState(), *context.gunner);
}

Vector3 Transport::CorrectAimForBallistics(const TurretContextEx& context, const WeaponModePtr& mode,
                                           const Vector3& direction) const {
  if (context.turret == nullptr || context.turretType == nullptr) return direction;
  const AutoArray<float>& distances = context.turretType->discreteDistance;
  if (distances.Size() == 0) return direction;
  // The stored index is clamped into the list, so an index of 7 with four distances uses the last
  // one. The list must not be empty here, which the size test above ensures.
  const float distance = distances[std::clamp(context.turret->distanceIndex, 0, distances.Size() - 1)];
  // Written as a negation so that NaN is rejected along with zero and negative distances; the
  // division below depends on it.
  if (!(distance > 0.0f)) return direction;
  const std::optional<float> drop = CurrentWeaponItems().BallisticsComputerDrop(mode, direction * distance);
  if (!drop) return direction;
  // Dividing by the distance turns a drop in metres into a slope. A drop of 2 at 400 adds 0.005 to
  // y, which raises the aim by 2 at that range. The result is not normalised again.
  return Vector3(direction.x, direction.y + *drop / distance, direction.z);
}
