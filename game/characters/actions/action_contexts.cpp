/*
 * Carries out the effects of a character's move requests when a move starts, passes an animation
 * hook, advances its phase or completes. The contexts keep links instead of pointers, so a handler
 * that reads a link tests it for null and does nothing once the object is gone. Where one class
 * serves several kinds of move, the function code picks the branch. Effects on the character go
 * largely through CurrentManActionSteps and those on its weapons through
 * CurrentContextWeaponSteps, both fetched anew at each call. A started flag keeps a repeated start
 * from applying its effect twice.
 */
#include "game/characters/actions/action_contexts.h"

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/entity_object_values.h"
#include "exprscript/game_state.h"
#include "exprscript/game_var_space.h"
#include "exprscript/reported_run.h"
#include "entities/entity_world.h"
#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_item_type.h"
#include "game/inventory/inventory_location_operations.h"
#include "objects/object_network.h"
#include "static_objects/building.h"

namespace action_contexts {
namespace {

void RaiseAnimHook(Man& man, int32_t hookType, const RString& hookParam) {
  // The name is looked up on the first call and the number kept for later ones. The hook type
  // travels as a float, which holds whole numbers exactly up to 16777216.
  static const int32_t kAnimHook = EntityEventTypeFromName("AnimHook");
  man.OnEventWithScalarAndText(kAnimHook, static_cast<float>(hookType), hookParam.CStr());
}

}  // namespace
}  // namespace action_contexts


// --- links and events ---

ManLink::ManLink(Man* man) : link_(static_cast<Object*>(man)) {}

// Gives null for an object that is gone, is no EntityAI or has no network object of the Person
// kind, so callers test the result at each use and don't keep it across calls. The final cast is
// dynamic and can still give null.
Man* ManLink::Get() const {
  Object* const object = link_.Get();
  if (object == nullptr || CastToEntityAI(object) == nullptr) return nullptr;
  NetworkObject* const target = link_.TargetNetworkObject();
  if (target == nullptr || !target->IsKindOf(NetworkObjectKind::Person)) return nullptr;
  return dynamic_cast<Man*>(object);
}

void ActivityEventAnimation::Send() const {
  // The activity may have ended while its move was playing; the event is then dropped without a
  // trace.
  if (EntityActivity* const owner = activity.Get()) owner->OnAnimationEvent(state);
}

// --- close range ---

void ActionContextCloseRange::OnAnimHook(int32_t hookType, const RString&) {
  if (function != context_function::kMeleeStart) return;
  Man* const character = man.Get();
  // Only the local player's own character follows the hooks.
  if (character == nullptr || !character->IsRealPlayer()) return;
  if (hookType == 6) {
    character->closeRangePhase = 0;
  } else if (hookType == 8) {
    // The phase is 2 from OnStart, so a hook 8 that comes first leaves it at 2. After a hook 6
    // sets it to 0, the next hook 8 gives 1 and the one after that gives 2.
    character->closeRangePhase = character->closeRangePhase == 0 ? 1 : 2;
  }
}

void ActionContextCloseRange::OnStart() {
  if (started) return;
  // Set before the character is resolved, so a start without a character is used up and isn't
  // tried again.
  started = true;
  Man* const character = man.Get();
  if (character == nullptr) return;
  if (function == context_function::kMeleeStart) {
    character->closeRangePhase = 2;
    CurrentManActionSteps().SetCloseRangeState(*character, 2);
  } else if (function == context_function::kMeleeHit) {
    // A hit changes the state alone; closeRangePhase keeps what the hooks of the melee start left
    // in it.
    CurrentManActionSteps().SetCloseRangeState(*character, 3);
  }
}

// Whatever the function code, completion puts the phase back to 2, the value OnStart gives a melee
// start, and the state to 0. The character comes from the link, not from the argument.
void ActionContextCloseRange::OnPerform(Man&) {
  Man* const character = man.Get();
  if (character == nullptr) return;
  character->closeRangePhase = 2;
  CurrentManActionSteps().SetCloseRangeState(*character, 0);
}

// --- bow ---

void ActionContextDrawBow::OnAnimHook(int32_t hookType, const RString& hookParam) {
  if (Man* const character = man.Get()) action_contexts::RaiseAnimHook(*character, hookType, hookParam);
}

// The draw state goes to 1 on wind-up, 2 on release and 3 on cancel, and OnPerform brings it back
// to 0. Wind-up and release set started only once they have taken effect, so a release refused
// because the character can't act may still fire on a later call. A cancel counts as started even
// without a character.
void ActionContextDrawBow::OnStart() {
  if (started) return;
  Man* const character = man.Get();
  switch (function) {
    case context_function::kBowWindUp:
      if (character == nullptr) return;
      character->bowDrawn = true;
      character->SetBowDrawState(1);
      started = true;
      return;
    case context_function::kBowRelease:
      if (character == nullptr || character->IsDead() || !character->CanAct() || !weapon.IsValid()) return;
      CurrentContextWeaponSteps().Fire(*character, weapon);
      started = true;
      character->SetBowDrawState(2);
      return;
    case context_function::kBowCancel:
      started = true;
      if (character != nullptr) character->SetBowDrawState(3);
      return;
    default:
      return;
  }
}

void ActionContextDrawBow::OnPerform(Man&) {
  // A completed wind-up leaves bowDrawn set: the bow stays drawn between moves until a release or
  // a cancel completes.
  if (function != context_function::kBowRelease && function != context_function::kBowCancel) return;
  Man* const character = man.Get();
  if (character == nullptr) return;
  character->bowDrawn = false;
  character->SetBowDrawState(0);
}

// --- door locks ---

namespace action_contexts {
namespace {

// The item in the hands when it picks locks and is not ruined.
EntityAI* UsableLockpick(Man& character) {
  EntityAI* const item = character.GetEntityInHands();
  if (item == nullptr) return nullptr;
  // An item whose type is not an InventoryItemType gives null here and so counts as no lockpick.
  const auto* const type = dynamic_cast<const InventoryItemType*>(item->GetEntityType());
  if (type == nullptr || !type->IsLockpick()) return nullptr;
  if (item->IsDestroyed()) return nullptr;
  return item;
}

}  // namespace
}  // namespace action_contexts


void LockUnlockWithLockpick(EntityAI& lockpick, Object* house, int32_t door, bool lock) {
  if (Object* const building = CastToBuilding(house)) static_cast<Building*>(building)->LockDoor(lock, door);
  // Worn by a tenth of its type's inverse armor.
  const auto* const type = dynamic_cast<const EntityAIType*>(lockpick.GetEntityType());
  // A type that is no EntityAIType has no values to read, so the item's own inverse armor is used.
  // With an inverse armor of 0.5, a pick at damage 0.3 goes to 0.35. The wear is added even when
  // the house was no building.
  const float invArmor = type != nullptr ? type->Values().invArmor : lockpick.GetInvArmor();
  lockpick.SetDamage(lockpick.GetDamage() + 0.1f * invArmor, false);
}

// The pick is looked for when the move completes, not when it was requested, so one that was put
// away or ruined during the move leaves the door as it was.
void ActionContextLockUnlockDoor::OnPerform(Man& character) {
  EntityAI* const lockpick = action_contexts::UsableLockpick(character);
  if (lockpick == nullptr) {
    LstF("%s", "unable to lock/unlock door with no lockpick");
    return;
  }
  if (function == context_function::kLockDoor || function == context_function::kUnlockDoor) {
    LockUnlockWithLockpick(*lockpick, house.Get(), door, function == context_function::kLockDoor);
  }
}

// --- reload ---

ActionContextReload::ActionContextReload(Man* character, float reloadTime, bool loadChamber, int32_t reloadLimit)
    : man(character), time(reloadTime), chamber(loadChamber), limit(reloadLimit) {}

void ActionContextReload::OnPerform(Man& character) {
  // ReloadPhase may have put the magazine in during the move and set finished; loading here as
  // well would do it twice. This covers a move that completes before that point.
  if (!weapon.IsValid() || finished) return;
  CurrentContextWeaponSteps().ReloadMuzzle(character, weapon, chamber, limit);
}

float ActionContextReload::GetPhase(float currentPhase) {
  Man* const character = man.Get();
  if (character == nullptr) return -1.0f;
  // The reload is begun at most once, on the first call that finds a character, and only if the
  // move isn't yet at its end. A first call with a phase of 1 or more still sets started, so no
  // later call begins it.
  if (!started && currentPhase < 1.0f) CurrentContextWeaponSteps().StartReload(weapon);
  started = true;
  return CurrentContextWeaponSteps().ReloadPhase(*character, weapon, currentPhase, finished, time, chamber, limit);
}

// --- hands ---

void ActionContextTakeInHands::OnStart() {
  if (started) return;
  Man* const character = man.Get();
  EntityAI* const taken = item.Get() != nullptr ? static_cast<EntityAI*>(CastToEntityAI(item.Get())) : nullptr;
  if (!putAway && character != nullptr && taken != nullptr) {
    // The item can be deleted between the request and the start of the move. The change is then
    // given up and the link cleared, so nothing later reaches the item through this context.
    if (taken->IsMarkedDeleted()) {
      CurrentManActionSteps().AbandonHandsChange(*character);
      item = ObjectLink();
    } else {
      const InventoryLocation current = taken->CurrentLocation();
      // The item leaves its old place before it enters the hands, or two places would hold it at
      // once. An item already recorded in the hands has no other place to leave.
      if (current.IsValid() && current.type != InventoryPlace::kHands) LocationRemoveEntity(current);
      CurrentManActionSteps().TakeIntoHands(*character, *taken);
      InventoryLocation hands;
      hands.SetHands(character, taken);
      taken->SetCurrentInventoryLocation(hands);
      if (taken->NetworkLocation().IsValid()) taken->ClearInventoryLocation();
      CurrentManActionSteps().OwnerChanged(*taken, *character);
    }
  }
  started = true;
}

void ActionContextTakeInHands::OnPerform(Man& character) {
  if (!putAway) return;
  EntityAI* const held = character.GetEntityInHands();
  // Read before the release below, which can change both what is in the hands and where it is
  // placed.
  const bool heldWasPlaced = held != nullptr && held->NetworkLocation().IsValid();
  CurrentManActionSteps().ReleaseHandItemIfAny(character);
  EntityAI* const coming = character.GetEntityTakenToHands();
  // The incoming item is taken out of its current place only if the hands held an item with a
  // valid network location; otherwise it stays where it is.
  if (coming == nullptr || !heldWasPlaced) return;
  const InventoryLocation current = coming->CurrentLocation();
  if (current.IsValid()) LocationRemoveEntity(current);
}

// --- throwing ---

void ActionContextThrowItem::OnAnimHook(int32_t hookType, const RString& hookParam) {
  Man* const character = man.Get();
  if (character == nullptr) return;
  // The wind-up passes on each hook it gets, while the release reacts to hook 3 alone. There the
  // item is dropped first, so the script event comes after the throw.
  if (function == context_function::kThrowStart) {
    action_contexts::RaiseAnimHook(*character, hookType, hookParam);
  } else if (function == context_function::kThrowRelease && hookType == 3) {
    CurrentManActionSteps().DropHandItem(*character, character->throwForce, hookParam);
    action_contexts::RaiseAnimHook(*character, hookType, hookParam);
  }
}

void ActionContextThrowItem::OnPerform(Man& character) {
  // A wind-up that completes without a release request does nothing here, and the throw start time
  // is kept until the release itself completes.
  if (function == context_function::kThrowStart && releaseRequested) {
    character.StartThrowRelease();
  } else if (function == context_function::kThrowRelease) {
    character.throwStartTime = 0;
  }
}

void ActionContextForceUnarmed::OnPerform(Man& character) {
  // The server does this for any character, a client only for its own player. On other machines
  // the completed move leaves the hands alone.
  if (CurrentObjectNetwork().IsServer() || (character.IsRealPlayer() && character.IsLocal())) {
    CurrentManActionSteps().EmptyHands(character);
  }
}

// --- activities ---

ActionContextAnimation::ActionContextAnimation()
    : animEvent(nullptr, 0), getInEvent(nullptr, 2), cancelEvent(nullptr, 1) {}

ActionContextAnimation::ActionContextAnimation(EntityActivity* activity, int32_t contextFunction)
    : animEvent(activity, 0), getInEvent(activity, 2), cancelEvent(activity, 1) {
  // A member of the base class can't be set in the initializer list, so it is assigned here.
  function = contextFunction;
}

ActionContextUIAction::ActionContextUIAction(EntityActivity* activity, int32_t contextFunction, int32_t userActionType,
                                             Man* character, ActionMapEntry userActionMove)
    : ActionContextAnimation(activity, contextFunction), actionType(userActionType), man(character),
      moveId(userActionMove) {}

// --- script handlers ---

PlayActionHandlerContext::PlayActionHandlerContext(Man* character) : man(character) {}

PlayActionHandlerContext::PlayActionHandlerContext(Man* character, const GameDataCode& code)
    : handler(code), man(character) {}

void PlayActionHandlerContext::OnAnimHook(int32_t hookType, const RString& hookParam) {
  if (Man* const character = man.Get()) action_contexts::RaiseAnimHook(*character, hookType, hookParam);
}

void PlayActionHandlerContext::OnPerform(Man& character) {
  // A context made without code has no instructions and ends here, before any script state is
  // touched.
  if (handler.Instructions().Empty()) return;
  GameState& state = GlobalGameState();
  // Its own context: "_this" and whatever the code sets stay inside.
  GameVarSpace locals(state.GetLocalVariables());
  // Made after locals and so destroyed before it, which keeps the variable space alive for the
  // whole run. It also has to precede the setting of "_this", so that the variable lands in that
  // space.
  const ReportedRun run(state, "action handler", &locals);
  state.VarSetLocal("_this", EntityObjectValue(&character), false, true);
  state.Evaluate(handler.Text().CStr(), handler.Instructions(), false, false,
                 CurrentEntityWorld().GetMissionNamespace(), "action handler", handler.Text().CStr());
}
