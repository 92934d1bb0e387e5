// The animated change of the item in a character's hands: "Disarm" puts
// the held item away and the new one arrives when that action's context is
// performed. Also the magazine a character puts on the ground and the
// projectiles stuck in it.

#include <algorithm>

#include "core/diagnostics.h"
#include "entities/entity_world.h"
#include "entities/inventory_location.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_location_operations.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"

namespace man_hands_change {
namespace {

// A person without a brain counts as able to act. The dead and the unconscious do not, so their
// hands empty without an animation.
bool UnitLetsGo(const PersonBrain* unit) {
  if (unit == nullptr) return true;
  return unit->lifeState != static_cast<int32_t>(LifeState::Dead) &&
         unit->lifeState != static_cast<int32_t>(LifeState::Unconscious);
}

// The coming item may be null, which means the hands end up empty. The previous location is filled
// only when something is held.
Ref<ActionContextTakeInHands> PutAwayContext(Man& man, EntityAI* coming, EntityAI* held) {
  Ref<ActionContextTakeInHands> context(new ActionContextTakeInHands());
  context->function = context_function::kTakeInHands;
  context->item = ObjectLink(coming);
  context->man = ManLink(&man);
  context->putAway = true;
  if (held != nullptr) context->previousLocation = held->CurrentLocation();
  return context;
}

}  // namespace
}  // namespace man_hands_change

// Works in one of two ways: an item with its own take-in move gets that move queued and the hands
// stay as they are for now; otherwise the swap is done here at once.
void Man::ChangeHandItem() {
  EntityAI* const wanted = GetEntityTakenToHands();
  if (wanted != nullptr) {
    const RString action = TakeInHandsActionName(*wanted);
    const ActionMapEntry entry = action.IsEmpty() ? ActionMapEntry() : GetActionEntryByName(action.CStr());
    if (entry.move != -1) {
      Ref<ActionContextTakeInHands> context(new ActionContextTakeInHands());
      context->function = context_function::kTakeInHands;
      context->item = ObjectLink(wanted);
      context->man = ManLink(this);
      QueueMoveOnLayer(entry, context);
      return;
    }
  }
  // The layers told of the change may release the items: keep both.
  const Ref<EntityAI> keptWanted(wanted);
  const Ref<EntityAI> held(GetEntityInHands());
  if (held != nullptr) {
    if (held.Get() == wanted) return;
    // The held item goes first, then the wanted one is set; a null wanted item simply leaves the
    // hands empty.
    RemoveEntityInHands(held.Get());
    SetEntityInHands(wanted);
    return;
  }
  if (wanted == nullptr) return;
  const InventoryLocation current = wanted->CurrentLocation();
  // The item must leave its old place before it is given the hands location, or that place would
  // still list it. A location already in hands is not removed.
  if (current.IsValid() && current.type != InventoryPlace::kHands) LocationRemoveEntity(current);
  InventoryLocation hands;
  hands.SetHands(this, wanted);
  wanted->SetCurrentInventoryLocation(hands);
  SetEntityInHands(wanted);
  // The place it was on its way to is reached.
  if (wanted->NetworkLocation().IsValid()) wanted->ClearInventoryLocation();
}

// Brings the held item in line with the target. It can be called repeatedly: it returns when both
// agree and while a change is playing.
void Man::UpdateHandsChange() {
  if (throwStartTime != 0) return;
  EntityAI* const coming = GetEntityTakenToHands();
  EntityAI* const held = GetEntityInHands();
  if (coming == held) return;
  // A target deleted on its way is given up, and the held item stays.
  if (coming != nullptr && coming->IsMarkedDeleted()) {
    DropItemToHands();
    return;
  }
  // Without this test each call during the animation would queue the change again.
  if (IsActionInProgress(context_function::kTakeInHands, false)) return;
  const MoveInfoMan* const current = ResolvedMove(ManState().movesState.primary.move);
  if (current != nullptr && current->disableweaponchange) return;
  const ActionMapEntry disarm = GetActionEntry(ManAction::Disarm);
  if (held == nullptr) {
    // Empty hands have nothing to put away, so the change runs directly, but only without a Disarm
    // move or when the item has a valid network location.
    if (disarm.move == -1 || (coming != nullptr && coming->NetworkLocation().IsValid())) ChangeHandItem();
    return;
  }
  if (disarm.move == -1) {
    if (held->NetworkLocation().IsValid() && animGraphInstance == nullptr) {
      CurrentManActionSteps().ReleaseHandItemIfAny(*this);
    }
    ChangeHandItem();
    return;
  }
  QueueMoveOnLayer(disarm, man_hands_change::PutAwayContext(*this, coming, held));
}

// Gives up the pending item: its network location is cleared first, then the target. What is held
// is not touched.
void Man::DropItemToHands() {
  EntityAI* const coming = GetEntityTakenToHands();
  if (coming == nullptr) return;
  if (coming->NetworkLocation().IsValid()) coming->ClearInventoryLocation();
  SetEntityTakenToHands(nullptr);
}

// The item leaves the hands before the move plays, so the context queued for Disarm names no item.
// The result is true whether or not a move follows.
bool Man::RemoveHandItemAnimated(EntityAI* item) {
  AbortThrow();
  const Ref<EntityAI> kept(item);
  if (item != nullptr) RemoveEntityInHands(item);
  ClearHandLinks();
  if (IsDead() || !man_hands_change::UnitLetsGo(Brain())) return true;
  const ActionMapEntry disarm = GetActionEntry(ManAction::Disarm);
  if (disarm.move != -1) QueueMoveOnLayer(disarm, man_hands_change::PutAwayContext(*this, nullptr, nullptr));
  return true;
}

void Man::ClearHandLinks() {
  EntityAI* const coming = GetEntityTakenToHands();
  EntityAI* const held = GetEntityInHands();
  // A target that differs from the held item survives: with A held and B coming, A is unlinked and
  // B is still expected.
  if (coming == held && (coming == nullptr || !coming->NetworkLocation().IsValid())) SetEntityTakenToHands(nullptr);
  SetEntityInHands(nullptr);
}

void Man::SetItemToHands(EntityAI* item) {
  EntityAI* const coming = GetEntityTakenToHands();
  // With A held and B coming, a request for C is ignored; with empty hands C replaces B.
  EntityAI* const held = GetEntityInHands();
  // A change under way is not overtaken while something is held.
  if (coming != nullptr && held != nullptr && coming != held) return;
  SetEntityTakenToHands(item);
}

int32_t Man::PullOutProjectiles(int32_t start, int32_t count) {
  const int32_t size = landscapeObjects.Size();
  if (start < 0 || start >= size || count <= 0) return 0;
  // Subtracting avoids the overflow that start + count could cause: of 5 entries, start 3 and
  // count 10 give 2.
  const int32_t n = std::min(count, size - start);
  Landscape* const landscape = ServerLandscape();
  for (int32_t i = 0; i < n; ++i) {
    // The index stays at start because each deletion brings the next entry to it. Null entries are
    // deleted and counted too.
    Object* const stuck = landscapeObjects[start];
    if (stuck != nullptr && landscape != nullptr) landscape->RemoveObject(*stuck);
    landscapeObjects.Delete(start);
  }
  return n;
}
