// What the current action of a character allows, and what it does when it
// is destroyed or leaves the simulation.

#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man.h"
#include "game/weapons/ammunition/ammo_type.h"

bool Man::IsNextAmmoMissile() const {
  const AmmoType* const ammo = GetNextAmmoType();
  return ammo != nullptr && ammo->simulationKind == AmmoSimulation::kMissile;
}

bool Man::AreWeaponsDisabled() const {
  const ManVisualState& state = ManState();
  const MoveState& moves = state.movesState;
  // While the blend is below half the previous move still rules.
  const MoveInfoMan* const primary = ResolvedMove(moves.primaryFactor >= 0.5f ? moves.primary.move : moves.secondary.move);
  if (primary != nullptr && primary->disableWeapons) return true;
  if (state.gestureWeight > 0.0f && Type().gestureType) {
    const MoveInfoGestureMan* const gesture = GestureMove(DominantMove(state.gesturesState));
    if (gesture != nullptr && gesture->disableWeapons) return true;
  }
  return false;
}

bool Man::IsInPlayerAction() const {
  if (IsDestroyed() || !IsLocalPlayerPerson() || AIUnit() == nullptr || UnitInVehicle()) return false;
  const ActionContextBase* const context = GetCurrentActionContext();
  if (context == nullptr) return false;
  switch (context->function) {
    case context_function::kActivity:
    case context_function::kThrow:
    case context_function::kTakeInHands:
      return true;
    case context_function::kUserAction: {
      const auto* const user = dynamic_cast<const ActionContextUIAction*>(context);
      return user != nullptr && user->actionType == action_type::kGear;
    }
    default:
      return false;
  }
}

void Man::Destroy(Object* killer, float damage) {
  EntityAI::Destroy(killer, damage);
  if (AIUnit() != nullptr) ReportKilled(killer);
}

void Man::ReleaseLinks() {
  ClearPostProcessEffects();
  SetIRLaser(false);
  UpdateJoinedRegistration();
  SwitchLightOff();
  Person::ReleaseLinks();
}

// A door being closed or a way out being opened keeps the vehicle from
// taking its driver's input.
bool Man::CanControlVehicle() const { return !ManState().gettingOut; }

bool Man::CanUseWeaponStance() const {
  if (!IsNextAmmoMissile()) return true;
  // A launcher is fired only from its own stance.
  return CurrentUpDegree() == static_cast<int32_t>(UpDegree::Weapon);
}

void Man::AttachToLadder(Object* building, int32_t ladder, bool fromTop) {
  if (building != nullptr) {
    TurnToLadder(*building, ladder);
    Move(ManState().Transform());
    ResetStateHistory();
  }
  ladderBuilding.Set(building);
  ladderIndex = ladder;
  onLadder = true;
  ladderPosition = fromTop ? 1.0f : 0.0f;
  ladderDirection = fromTop ? -1 : 1;
}

namespace man_action_answers {
namespace {

// The gestures from "Salute" to "Shave" keep the hands busy until done.
constexpr int32_t kFirstBusyGesture = 83;
constexpr int32_t kLastBusyGesture = 104;

}  // namespace
}  // namespace man_action_answers

bool Man::CanAddEntityInHands(EntityAI* entity) {
  if (swimming) return false;
  const ActionContextBase* const context = GetCurrentActionContext();
  if (context != nullptr && !context->performed) {
    const int32_t action = context->GetActionIndex();
    if (action >= man_action_answers::kFirstBusyGesture && action <= man_action_answers::kLastBusyGesture) return false;
  }
  return Person::CanAddEntityInHands(entity);
}
