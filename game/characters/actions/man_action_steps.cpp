/*
 * Gives the character's action contexts and requests one replaceable object to call for work that
 * lies outside them. The base class passes some steps straight on to the character, fills in the
 * melee weapon fields itself, and for the rest does nothing but log the step's name once.
 * CurrentManActionSteps returns the installed object, or a shared base instance when none is
 * installed, so callers never have to test for null.
 */
#include "game/characters/actions/man_action_steps.h"

#include <atomic>

#include "core/diagnostics.h"
#include "entities/proxy_objects.h"
#include "game/characters/man/man.h"
#include "models/lod_shape.h"
#include "game/characters/simulation/melee_sweep.h"

namespace {

// One line per missing step, the first time it is asked for.
void ReportManStepStandIn(std::atomic<bool>& reported, const char* step) {
  // The exchange lets exactly one caller see false, so the line appears once even if several
  // threads ask for the step together.
  if (!reported.exchange(true)) LstF("Character step %s not present: nothing is done", step);
}

// The static flag belongs to the function the macro is used in, which gives every step its own
// single report. It expands to two statements, so it must not be the body of an unbraced if.
#define VORN_MAN_STEP_STAND_IN(step)   \
  static std::atomic<bool> reported{false}; \
  ReportManStepStandIn(reported, step)

ManActionSteps& ManStepsStandIn() {
  static ManActionSteps standIn;
  return standIn;
}

// Not owned: whoever installs an object must keep it alive until it has been replaced.
std::atomic<ManActionSteps*> gManSteps{nullptr};

}  // namespace

void ManActionSteps::SetCloseRangeState(Man& man, int32_t state) { man.SetCloseRangeState(state); }
// The character's own hands steps.
void ManActionSteps::DropHandItem(Man& man, float, const RString&) { man.DropHandItem(0.0f); }
void ManActionSteps::ReleaseThrownObject(Man& man, EntityAI* object) { man.ReleaseThrownObject(object); }
void ManActionSteps::ReleaseHandItemIfAny(Man& man) {
  // Guarded so that empty hands cause no inventory work.
  if (man.GetEntityInHands() != nullptr) man.ReturnItemInHandsToInventory();
}
void ManActionSteps::AbandonHandsChange(Man& man) { man.DropItemToHands(); }
void ManActionSteps::TakeIntoHands(Man& man, EntityAI& item) { man.SetEntityInHands(&item); }
void ManActionSteps::EmptyHands(Man&) { VORN_MAN_STEP_STAND_IN("EmptyHands"); }
void ManActionSteps::ChangeHandItem(Man& man, EntityAI&) { man.ChangeHandItem(); }
// A temporary raise of 14 s, unless the weapon is raised for good.
void ManActionSteps::KeepWeaponRaised(Man& man) {
  if (!man.weaponRaised) man.weaponRaiseTime = 14.0f;
}
void ManActionSteps::CommitSuicide(Man& man) { man.CommitSuicide(); }
void ManActionSteps::MeleeAttackHit(Man& man) { man.MeleeAttackHit(); }
void ManActionSteps::OwnerChanged(EntityAI&, Man&) { VORN_MAN_STEP_STAND_IN("OwnerChanged"); }

void ManActionSteps::PrepareThrow(EntityAI&, int32_t) { VORN_MAN_STEP_STAND_IN("PrepareThrow"); }
void ManActionSteps::SendBowDrawState(Man&, int32_t) { VORN_MAN_STEP_STAND_IN("SendBowDrawState"); }
void ManActionSteps::SpillBlood(Man&) { VORN_MAN_STEP_STAND_IN("SpillBlood"); }
void ManActionSteps::CloseVehicleDoor(Man&, int32_t) { VORN_MAN_STEP_STAND_IN("CloseVehicleDoor"); }
void ManActionSteps::RecomputeAdjustments(Man&) { VORN_MAN_STEP_STAND_IN("RecomputeAdjustments"); }

void ManActionSteps::FireRequest(Man&, const WeaponModePtr&) { VORN_MAN_STEP_STAND_IN("FireRequest"); }
bool ManActionSteps::MayUseOptics(Man&) { return false; }
// The weapon fields of an attack's start: the item (none for the fists) and
// where its blade line lies in its model; the sweep reads them every frame.
void ManActionSteps::TakeMeleeWeapon(Man& man, EntityAI* item) {
  man.meleeWeapon = Ref<Entity>(item);
  // Everything is reset first, so that the early returns below leave -1 and null for what was not
  // found and nothing of the previous weapon stays behind.
  man.meleeWeaponLevel = man.meleeRangeStartPoint = man.meleeRangeEndPoint = -1;
  man.meleeProxyLevel = man.meleeProxyIndex = -1;
  man.meleeProxy = nullptr;
  if (item == nullptr || item->GetShape() == nullptr) return;
  const melee_sweep::BladePoints points = melee_sweep::FindBladePoints(*item->GetShape());
  man.meleeWeaponLevel = points.level;
  man.meleeRangeStartPoint = points.start;
  man.meleeRangeEndPoint = points.end;
  // The hands proxy of the character's memory level holds the item.
  const LODShape* const model = man.GetShape();
  const ProxyRecords& proxies = man.Type().LevelProxies();
  const int32_t level = model != nullptr ? model->memoryLevel : -1;
  const int32_t index = man.Type().handsProxyIndex;
  // Level and index must both lie inside the records: with 3 proxies on the level, index 2 is
  // taken, while 3 or -1 leaves the proxy fields unset.
  if (level < 0 || index < 0 || level >= proxies.LevelCount() || index >= proxies.Count(level)) return;
  man.meleeProxyLevel = level;
  man.meleeProxyIndex = index;
  // Points into the records of the character's type, which keep ownership.
  man.meleeProxy = &proxies.Get(level, index);
}
void ManActionSteps::SendPlayRequest(Man&, const RString&, int32_t, bool) {
  VORN_MAN_STEP_STAND_IN("SendPlayRequest");
}

#undef VORN_MAN_STEP_STAND_IN

ManActionSteps& CurrentManActionSteps() {
  ManActionSteps* const steps = gManSteps.load(std::memory_order_acquire);
  return steps != nullptr ? *steps : ManStepsStandIn();
}

ManActionSteps* InstallManActionSteps(ManActionSteps* steps) {
  return gManSteps.exchange(steps, std::memory_order_acq_rel);
}
