#include "game/characters/soldier/soldier_action_steps.h"

#include "game/characters/soldier/soldier.h"

void SoldierActionSteps::FireRequest(Man& man, const WeaponModePtr& mode) {
  // Asked once per trigger pull or held auto-fire step, not per frame.
  if (auto* const soldier = dynamic_cast<Soldier*>(&man)) soldier->TryFire(mode);
}
