#include "game/characters/soldier/soldier_action_steps.h"

#include "entities/person_get_out.h"
#include "game/characters/soldier/soldier.h"

void SoldierActionSteps::FireRequest(Man& man, const WeaponModePtr& mode) {
  // Asked once per trigger pull or held auto-fire step, not per frame.
  if (auto* const soldier = dynamic_cast<Soldier*>(&man)) soldier->TryFire(mode);
}

void SoldierActionSteps::RecomputeAdjustments(Man& man) {
  man.UpdateAimAdjustments();
  man.UpdateLeanAdjustment();
  man.UpdateShakeAdjustments();
  man.UpdateHunchAdjustment();
}

void SoldierActionSteps::CloseVehicleDoor(Man& man, int32_t door) {
  // Once per finished get-in move, not per frame.
  if (auto* const vehicle = dynamic_cast<IGetOutTransport*>(man.HierParent()))
    vehicle->CloseDoor(door);
}
