/*
 * Settles who controls a crewed aircraft and which actions a player aboard is offered, and adds
 * missile counting, height and leaving in flight. ControllerUnit is the base of the two questions
 * about control, which ask the crew brains about the unit it names. GetActions extends the
 * transport's list with the hand-over offers and then the light switch, and both go out through
 * Offer. CountMissilesLeft feeds the position's magazines to a GuidedMissileTally, whose total
 * depends on the order they come in.
 */
#include "vehicles/aircraft/plane_or_heli.h"

#include "core/strings/enum_name_table.h"
#include "entities/entity_user_actions.h"
#include "entities/turret_context.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/landscape.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_actions.h"
#include "vehicles/turret/turret_type.h"

namespace plane_or_heli {
namespace {

const EnumName kStopModeNames[] = {
    {PlaneOrHeli::kStopNone, RString("None")},   {PlaneOrHeli::kStopLand, RString("Land")},
    {PlaneOrHeli::kStopGetIn, RString("GetIn")}, {PlaneOrHeli::kStopGetOut, RString("GetOut")},
    {-1, RString()},
};

}  // namespace
}  // namespace plane_or_heli

const EnumName* GetStopModeNames() { return plane_or_heli::kStopModeNames; }

PlaneOrHeli::PlaneOrHeli(TransportType* type, bool flag) : Transport(type, flag) {}

Person* PlaneOrHeli::ControllerUnit() const {
  Person* const copilot = GetCopilotBrain();
  return copilot != nullptr ? copilot : GetDriverBrain();
}

bool PlaneOrHeli::ControlledByPlayer() const {
  const Person* const unit = ControllerUnit();
  return unit != nullptr && CurrentCrewBrains().IsAnyPlayer(*unit);
}

bool PlaneOrHeli::HasAbleController() const {
  const Person* const unit = ControllerUnit();
  // HasUnit comes first so that LifeState is asked just for a person who has a unit.
  if (unit == nullptr || !CurrentCrewBrains().HasUnit(*unit)) return false;
  const UnitLifeState state = CurrentCrewBrains().LifeState(*unit);
  return state == UnitLifeState::Alive || state == UnitLifeState::Asleep || state == UnitLifeState::Unconscious;
}

void PlaneOrHeli::Offer(const ActionCollector& collect, int32_t type) {
  UIAction entry;
  entry.action = Ref<Action>(new ActionBasic(type, this));
  entry.radius = Type().getInRadius;
  collect(entry);
}

void PlaneOrHeli::GetActions(const ActionCollector& collect, EntityAI* person) {
  Transport::GetActions(collect, person);
  if (person == nullptr || !person->IsKindOf(NetworkObjectKind::Person)) return;
  Person& unit = static_cast<Person&>(*person);
  CrewBrains& brains = CurrentCrewBrains();
  // The asking player is the local player of the request being handled.
  if (!brains.IsAnyPlayer(unit) || !IsCrewMember(unit)) return;
  GetControlHandOverActions(collect, unit);
  // The hand-over offers come before this test, so cargo state withholds just the light switch.
  if (brains.IsInCargoState(unit, *this)) return;
  const bool isPilot = &unit == Driver();
  if (!isPilot && &unit != Copilot()) return;
  if (isPilot && Copilot() != nullptr) return;
  if (!LightGroups().HasGroups()) return;
  Offer(collect, IsPilotLight() ? action_type::kLightOff : action_type::kLightOn);
}

namespace plane_or_heli {
namespace {

// Finds whether a copilot's position is manned by a player other than the
// one asking, or whether the unit itself sits at one.
class CopilotSeats final : public ITurretFunc {
 public:
  CopilotSeats(const Person& asking, CrewBrains& brains) : asking_(asking), brains_(brains) {}
  bool operator()(EntityAIFull&, const TurretContext& context) override {
    // A match still returns false, since a later turret may set the other flag.
    if (context.turretType == nullptr || !context.turretType->isCopilot || context.gunner == nullptr) return false;
    if (context.gunner == &asking_) askingSeated = true;
    if (context.gunner != &asking_ && brains_.IsAnyPlayer(*context.gunner)) otherPlayer = true;
    return false;
  }
  bool askingSeated = false;
  bool otherPlayer = false;

 private:
  const Person& asking_;
  CrewBrains& brains_;
};

}  // namespace
}  // namespace plane_or_heli

// Example with two players, one flying and one at a copilot's seat, and locked controls: the pilot
// is offered the unlock. Once unLockedControls is set, the pilot is offered the lock instead and
// the seated player the take-over. When that player has become Copilot(), he is offered to suspend
// control, and the take-over is offered to nobody.
void PlaneOrHeli::GetControlHandOverActions(const ActionCollector& collect, Person& unit) {
  using namespace vehicle_action;
  if (!enableCopilots) return;
  CrewBrains& brains = CurrentCrewBrains();
  plane_or_heli::CopilotSeats seats(unit, brains);
  ForEachTurret(seats);
  Person* const driver = Driver();
  if (&unit == driver) {
    if (Copilot() != nullptr || unLockedControls) {
      Offer(collect, kLockVehicleControl);
    } else if (seats.otherPlayer) {
      Offer(collect, kUnlockVehicleControl);
    }
  }
  if (&unit == Copilot()) Offer(collect, kSuspendVehicleControl);
  // With no driver, or one who is no player, a seated player can take the controls without any
  // unlock.
  const bool mayTake = unLockedControls || driver == nullptr || !brains.IsAnyPlayer(*driver);
  if (mayTake && &unit != driver && Copilot() == nullptr && seats.askingSeated) {
    Offer(collect, kTakeVehicleControl);
  }
}

int32_t PlaneOrHeli::CountMissilesLeft(const TurretContextEx& context, const WeaponModePtr& mode) const {
  const Magazine* const current = GetMagazine(mode);
  if (current == nullptr || current->Type() == nullptr || current->Type()->Ammo() == nullptr) return -1;
  if (context.weapons == nullptr) return -1;
  GuidedMissileTally tally(*current->Type()->Ammo());
  context.weapons->ForEachMagazine([&](EntityAI& item) {
    if (!item.IsKindOf(NetworkObjectKind::Magazine)) return false;
    const Magazine& magazine = static_cast<const Magazine&>(item);
    if (magazine.Type() == nullptr) return false;
    // The current magazine is recognised by its address, so another of the same type is not
    // mistaken for it.
    return tally.Visit(magazine.Type()->Ammo(), magazine.Type()->Count(), magazine.GetAmmoCount(), &magazine == current);
  });
  return tally.Result();
}

bool GuidedMissileTally::Visit(const AmmoType* ammo, int32_t typeCount, int32_t roundsLeft, bool current) {
  // These tests also apply to the current magazine: if it holds unguided rockets, reached_ stays
  // false and Result gives -1.
  if (ammo == nullptr || ammo->simulationKind != AmmoSimulation::kMissile || ammo->maxControlRange < 10.0f ||
      ammo->maverickweaponIndexOffset != offset_) {
    return false;
  }
  if (current) {
    total_ += roundsLeft;
    reached_ = true;
    return true;
  }
  // An earlier magazine counts by its type's capacity, whatever is left in it: two of capacity 4,
  // then the current one with 1 round, give 9.
  total_ += typeCount;
  return false;
}

float PlaneOrHeli::HeightAboveSurface() const {
  const Vector3 at = TransportState().Position();
  const Landscape* const landscape = CurrentLandscape();
  // Without a landscape this is the plain height coordinate.
  return at.y - (landscape != nullptr ? landscape->SurfaceYAboveWater(at.x, at.z, nullptr, nullptr, nullptr) : 0.0f);
}

// The height is not tested here, so comparing it with kParachuteHeight is the caller's part.
void PlaneOrHeli::LeaveWithParachute(Person& unit, const Vector3& offset) {
  CrewBrains& brains = CurrentCrewBrains();
  // Dead is the one life state excluded, so an unconscious unit still leaves under a parachute.
  const bool able = brains.HasUnit(unit) && brains.LifeState(unit) != UnitLifeState::Dead;
  if (!able || !IsCrewMember(unit)) {
    Transport::LeaveVehicle(unit, offset);
    return;
  }
  brains.GetOutOfVehicle(unit, *this, true, offset);
  MarkNetworkDirty(0);
}
