// The character's action requests: finding the move of an action, making
// its context and queueing both on a moves layer; the tests of what is in
// progress; and the requests that build their own contexts.

#include "core/diagnostics.h"
#include "core/clock.h"
#include "entities/entity_network.h"
#include "entities/entity_ai.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/man/man.h"
#include "game/inventory/inventory_item_type.h"
#include "objects/object_network.h"

namespace man_action_requests {
namespace {

// Decides below who makes play contexts that carry a move; the server alone does.
bool Authoritative() { return CurrentObjectNetwork().IsServer(); }

// An empty reference matches no function, so callers can pass any context slot without testing it
// first.
bool HasFunction(const Ref<ActionContextBase>& context, int32_t function) {
  return context && context->GetFunction() == function;
}

// The layer's current move, its blend partner while blending out, its
// pending context and every queued request.
bool LayerHasFunction(const MoveQueue& layer, const MoveState& state, int32_t function, bool includeBlendingOut) {
  // The current move counts however far its blend has got, even at a primaryFactor of 0.
  if (HasFunction(state.primary.context, function)) return true;
  // At a primaryFactor of 1 the blend is over, so a context left in the secondary slot no longer
  // counts.
  if (includeBlendingOut && state.primaryFactor < 1.0f && HasFunction(state.secondary.context, function)) return true;
  if (HasFunction(layer.PendingFinishRequest().context, function)) return true;
  // Requests that have not started count as well. The guards of the requests below rely on this: a
  // second throw is refused even while the first still waits in the queue.
  for (const MoveRequest& request : layer.WaitingFinishRequests()) {
    if (HasFunction(request.context, function)) return true;
  }
  for (const MoveRequest& request : layer.GetPath()) {
    if (HasFunction(request.context, function)) return true;
  }
  return false;
}

int32_t NowMilliseconds() { return static_cast<int32_t>(GetPerformanceTime(1000.0)); }

}  // namespace
}  // namespace man_action_requests


// Hands a move and its context to the layer the entry names: gestures when secondary is nonzero,
// the body otherwise. True means the layer took the request or the gesture entry had no move.
// performIfMissing is read only for a body entry without a move.
bool Man::QueueMove(const ActionMapEntry& move, Ref<ActionContextBase> context, bool performIfMissing) {
  if (move.secondary != 0) {
    const MovesTypeGestureMan* const gestures = Type().gestureType.Get();
    if (gestures == nullptr) {
      ErrF("%s", "No gestures available");
      return false;
    }
    // A gesture entry without a move counts as handled: nothing is queued and the context is
    // dropped without being performed.
    if (move.move == -1) return true;
    MoveState& state = ManState().gesturesState;
    // With no gesture playing there is nothing to blend from, so the move is set directly and
    // starts at time 0. Otherwise the layer gets it as a target and finds its own way from the
    // current gesture.
    if (state.primary.move == -1) {
      gesturesLayer.SetInitialMove(state, MoveRequest(move.move, std::move(context)));
      state.primary.time = 0.0f;
    } else {
      bool changed = false;
      gesturesLayer.SetTarget(state, *gestures, changed, MoveRequest(move.move, std::move(context)));
    }
    return true;
  }
  if (move.move != -1) {
    const MovesTypeMan* const type = Type().moveType.Get();
    if (type == nullptr) return false;
    bool changed = false;
    movesLayer.SetTarget(ManState().movesState, *type, changed, MoveRequest(move.move, std::move(context)));
    return true;
  }
  // There is no move whose progress could perform the context, so its effect happens here at once.
  // The result is still false, because nothing was queued.
  if (context && performIfMissing) PerformContext(context.Get());
  return false;
}

// Entries without a move are turned away before QueueMove sees them, so a context passed here is
// never performed on the spot; on false it is simply released. The flag given to QueueMove
// therefore makes no difference in either call.
bool Man::QueueMoveOnLayer(const ActionMapEntry& move, Ref<ActionContextBase> context) {
  if (move.move == -1) return false;
  if (move.secondary != 0) return QueueMove(move, std::move(context), true);
  return QueueMove(move, std::move(context), false);
}

// --- the play requests ---

ActionMapEntry Man::MoveEntryByName(const RString& move) const {
  // Without a move type or a name the entry keeps its default values, and the lookup is skipped.
  const MovesTypeMan* const type = Type().moveType.Get();
  ActionMapEntry entry;
  if (type != nullptr && !move.IsEmpty()) entry.move = type->GetMoveId(move.CStr());
  return entry;
}

// Off the server the result is empty, so the move is queued without a context and a missing move
// has nothing to perform.
Ref<ActionContextBase> Man::NewPlayActionContext(const RString& name) {
  if (!man_action_requests::Authoritative()) return Ref<ActionContextBase>();
  auto* const context = new PlayActionContext(this);
  context->moveId = GetActionEntryByName(name.CStr());
  return context;
}

// Unlike the variants by name, this one also stores the action's index in the context, next to the
// move entry.
Ref<ActionContextBase> Man::NewPlayActionContext(ManAction action) {
  if (!man_action_requests::Authoritative()) return Ref<ActionContextBase>();
  auto* const context = new PlayActionContext(this);
  context->moveId = GetActionEntry(action);
  context->actionIndex = static_cast<int32_t>(action);
  return context;
}

// Here a client does get a context, but one that holds just the code: no move entry is stored in
// it. The server's context holds both.
Ref<ActionContextBase> Man::NewPlayActionContext(const RString& name, const GameDataCode& code) {
  if (!man_action_requests::Authoritative()) return new PlayActionHandlerContext(this, code);
  auto* const context = new PlayActionContext(this, code);
  context->moveId = GetActionEntryByName(name.CStr());
  return context;
}

Ref<ActionContextBase> Man::NewPlayMoveContext(const RString& move) {
  if (!man_action_requests::Authoritative()) return Ref<ActionContextBase>();
  auto* const context = new PlayActionContext(this);
  context->moveId = MoveEntryByName(move);
  return context;
}

// Same split as for actions with code: the server stores code and move, a client the code alone.
Ref<ActionContextBase> Man::NewPlayMoveContext(const RString& move, const GameDataCode& code) {
  if (!man_action_requests::Authoritative()) return new PlayActionHandlerContext(this, code);
  auto* const context = new PlayActionContext(this, code);
  context->moveId = MoveEntryByName(move);
  return context;
}

bool Man::PlayActionWithContext(const RString& name, Ref<ActionContextBase> context, bool performIfMissing) {
  return QueueMove(GetActionEntryByName(name.CStr()), std::move(context), performIfMissing);
}

bool Man::PlayActionWithContext(ManAction action, Ref<ActionContextBase> context, bool performIfMissing) {
  return QueueMove(GetActionEntry(action), std::move(context), performIfMissing);
}

// The request joins the layer's queue exactly as in PlayActionWithContext. To replace the current
// move at once, SwitchToActionNow is the method to use.
bool Man::PlayActionNowWithContext(const RString& name, Ref<ActionContextBase> context, bool performIfMissing) {
  return PlayActionWithContext(name, std::move(context), performIfMissing);
}

bool Man::PlayActionNowWithContext(ManAction action, Ref<ActionContextBase> context, bool performIfMissing) {
  return PlayActionWithContext(action, std::move(context), performIfMissing);
}

// A move name that resolves to nothing makes QueueMove perform the context immediately, since
// performIfMissing is fixed to true here.
bool Man::PlayMoveWithContext(const RString& move, Ref<ActionContextBase> context) {
  return QueueMove(MoveEntryByName(move), std::move(context), true);
}

bool Man::PlayMoveNowWithContext(const RString& move, Ref<ActionContextBase> context) {
  return PlayMoveWithContext(move, std::move(context));
}

// The name is resolved twice on the server, once for the context's moveId and once for the queue;
// both go through GetActionEntryByName.
bool Man::PlayActionGlobal(const RString& name) { return PlayActionWithContext(name, NewPlayActionContext(name), true); }

bool Man::PlayActionNowGlobal(const RString& name) {
  return PlayActionNowWithContext(name, NewPlayActionContext(name), true);
}

bool Man::PlayMoveGlobal(const RString& name) { return PlayMoveWithContext(name, NewPlayMoveContext(name)); }

bool Man::PlayMoveNowGlobal(const RString& name) { return PlayMoveNowWithContext(name, NewPlayMoveContext(name)); }

bool Man::PlayActionWithHandler(const RString& name, const GameDataCode& code) {
  return QueueMove(GetActionEntryByName(name.CStr()), NewPlayActionContext(name, code), true);
}

bool Man::PlayMoveWithHandler(const RString& name, const GameDataCode& code) {
  return QueueMove(MoveEntryByName(name), NewPlayMoveContext(name, code), true);
}

bool Man::PlayActionByIndex(ManAction action) {
  return PlayActionWithContext(action, NewPlayActionContext(action), true);
}

// Refused while a gesture from Salute to Shave is unfinished, or when one of the current moves
// forbids gestures. Nothing is queued then and no context is made.
bool Man::PlayActionNowByIndex(ManAction action) {
  if (IsGestureActionRunning()) return false;
  if (!TestAllCurrentMoves([](const auto& move) { return move.canUseGestures; })) return false;
  return PlayActionNowWithContext(action, NewPlayActionContext(action), true);
}

void Man::PlayActionWithCode(const RString& name, const GameDataCode& code) {
  QueueMove(GetActionEntryByName(name.CStr()), NewPlayActionContext(name, code), true);
}

// Passing a default-built code selects the overload with code, so a client makes a handler context
// here where PlayActionGlobal would make none.
void Man::PlayRequestedAction(const RString& name) { PlayActionWithCode(name, GameDataCode()); }

// Accepts three functions: play, melee start and melee hit. Any other code is ignored without a
// report. The flag reaches only the melee contexts.
void Man::PlayRequestedActionWithContext(const RString& name, int32_t function, bool flag) {
  if (function == context_function::kPlay) {
    PlayRequestedAction(name);
    return;
  }
  if (function != context_function::kMeleeStart && function != context_function::kMeleeHit) return;
  const ActionMapEntry move = GetActionEntryByName(name.CStr());
  auto* const context = new ActionContextCloseRange();
  context->function = function;
  context->man = ManLink(this);
  context->moveId = move.move;
  context->requestFlag = flag;
  // With performIfMissing set, a melee action that has no body move still performs its context at
  // once.
  QueueMove(move, context, true);
}

// --- what is in progress ---

bool Man::HasAction(const RString& name) const {
  // Answers for the body layer only: an action that maps to a gesture is reported in the log and
  // counts as absent.
  const ActionMapEntry entry = GetActionEntryByName(name.CStr());
  if (entry.secondary != 0) {
    ErrF("%s", "Secondary layer not supported here");
    return false;
  }
  return entry.move != -1;
}

// includeBlendingOut applies to the body layer alone; a gesture that is blending out is not
// counted, whatever the caller asks for. Characters without a gesture type stop after the body
// layer.
bool Man::IsActionInProgress(int32_t function, bool includeBlendingOut) const {
  const ManVisualState& state = ManState();
  if (man_action_requests::LayerHasFunction(movesLayer, state.movesState, function, includeBlendingOut)) return true;
  if (!Type().gestureType) return false;
  return man_action_requests::LayerHasFunction(gesturesLayer, state.gesturesState, function, false);
}

bool Man::IsHandsBusy() const {
  // The two differ while an item is on its way into the hands or out of them, so the hands are
  // busy before any move is looked at.
  if (GetEntityTakenToHands() != GetEntityInHands()) return true;
  // Body moves that are blending out count here, so the hands become free only when the blend has
  // finished.
  for (const int32_t function : {4, 6, 2, 13, 14, 15}) {
    if (IsActionInProgress(function, true)) return true;
  }
  return false;
}

bool Man::IsGestureActionRunning() const {
  const ActionContextBase* const context = GetCurrentActionContext();
  // A context that has been performed has done its work, so the gesture no longer blocks others
  // even if its move is still playing.
  if (context == nullptr || context->performed) return false;
  const int32_t index = context->GetActionIndex();
  // Both ends are included. The test depends on the order of ManAction: a value inserted between
  // Salute and Shave becomes a busy gesture too.
  return index >= static_cast<int32_t>(ManAction::Salute) && index <= static_cast<int32_t>(ManAction::Shave);
}

// --- throwing ---

bool Man::ThrowObject(EntityAI* item) {
  // One throw at a time, counting one that is still queued.
  if (IsActionInProgress(context_function::kThrow, false)) return false;
  const ActionMapEntry entry = GetActionEntry(ManAction::ThrowGrenade);
  if (entry.secondary != 0) {
    ErrF("%s", "Secondary layer not supported here");
    return false;
  }
  if (entry.move == -1) return false;
  auto* const context = new ActionContextThrow();
  context->function = context_function::kThrow;
  context->man = ManLink(this);
  context->moveId = entry.move;
  // The item is held through a link and looked up again when PerformContext handles kThrow, which
  // copes with a link that has become null.
  context->item = ObjectLink(static_cast<Object*>(item));
  QueueMove(entry, context, false);
  return true;
}

namespace man_action_requests {
namespace {

// Start, release and cancel share this context type; the function code is what tells them apart in
// IsActionInProgress.
Ref<ActionContextBase> NewThrowItemContext(Man& man, int32_t function, const ActionMapEntry& entry) {
  auto* const context = new ActionContextThrowItem();
  context->function = function;
  context->man = ManLink(&man);
  context->moveId = entry.move;
  return context;
}

}  // namespace
}  // namespace man_action_requests


bool Man::StartThrow(EntityAI* item) {
  for (const int32_t function : {4, 5, 6, 13}) {
    if (IsActionInProgress(function, false)) return false;
  }
  const ActionMapEntry entry = GetActionEntry(ManAction::ThrowStart);
  if (entry.move == -1) {
    // Zero stands for no throw under way, which is what AbortThrow tests.
    throwStartTime = 0;
    return false;
  }
  QueueMoveOnLayer(entry, man_action_requests::NewThrowItemContext(*this, context_function::kThrowStart, entry));
  throwStartTime = man_action_requests::NowMilliseconds();
  throwForce = -1.0f;
  // A throw can start without an item; only the item's preparation is skipped then. The item gets
  // the same start time that the character keeps.
  if (item != nullptr) CurrentManActionSteps().PrepareThrow(*item, throwStartTime);
  return true;
}

bool Man::StartThrowRelease() {
  if (IsActionInProgress(context_function::kThrowCancel, false)) return false;
  const ActionMapEntry entry = GetActionEntry(ManAction::ThrowRelease);
  if (entry.move == -1) return false;
  QueueMoveOnLayer(entry, man_action_requests::NewThrowItemContext(*this, context_function::kThrowRelease, entry));
  // The throw is now committed: with the start time back at zero, a later AbortThrow returns
  // without doing anything.
  throwStartTime = 0;
  return true;
}

void Man::CancelThrow() {
  // Keeps a second cancel from being queued behind the first. The throw's start time and force are
  // left as they are; AbortThrow is the one that resets them.
  if (IsActionInProgress(context_function::kThrowCancel, false)) return;
  const ActionMapEntry entry = GetActionEntry(ManAction::ThrowCancel);
  if (entry.move == -1) return;
  QueueMoveOnLayer(entry, man_action_requests::NewThrowItemContext(*this, context_function::kThrowCancel, entry));
}

void Man::AbortThrow() {
  // Nothing to abort before a throw has started, nor once its release is queued or playing.
  if (throwStartTime == 0 || IsActionInProgress(context_function::kThrowRelease, false)) return;
  // Reset before CancelThrow, which may return early: the throw is over even if there is no cancel
  // move to play.
  throwStartTime = 0;
  throwForce = -1.0f;
  CancelThrow();
}

// --- doors ---

void Man::CloseVehicleDoor(const RString& actionName, const RString& closeActionName, int32_t door) {
  if (IsActionInProgress(context_function::kCloseDoor, false)) return;
  auto* const context = new ActionContextCloseDoor();
  context->function = context_function::kCloseDoor;
  context->doorIndex = door;
  context->actionName = closeActionName;
  // Holds the context through the failed switch below, which releases its own copy; PerformContext
  // then still has a live object.
  const Ref<ActionContextBase> held(context);
  // Without the move the person would wait for an end that never comes.
  if (!SwitchToActionNow(actionName, held)) return PerformContext(context);
  // Set only when the move really started. It blocks CanControlVehicle until PerformContext
  // handles the close-door context and clears it.
  ManState().gettingOut = true;
}

void Man::AllowGetOut(const RString& actionName) {
  if (IsActionInProgress(context_function::kAllowGetOut, false)) return;
  auto* const context = new ActionContextAllowGetOut();
  context->function = context_function::kAllowGetOut;
  const Ref<ActionContextBase> held(context);
  if (!SwitchToActionNow(actionName, held)) return PerformContext(context);
  // Sent after the switch, so netMove already holds the new move.
  if (man_action_requests::Authoritative()) CurrentEntityNetwork().SendObjectStateNow(*this);
  ManState().gettingOut = true;
}

bool Man::SwitchToActionNow(const RString& actionName, Ref<ActionContextBase> context) {
  // Replaces the body move at once instead of queueing it. Without a move it returns false before
  // anything is changed, so the caller can still perform its context.
  const int32_t move = PrimaryMoveOf(GetActionEntryByName(actionName.CStr()));
  if (move == -1) return false;
  netMove = move;
  movesLayer.SwitchMove(ManState().movesState, move, std::move(context));
  return true;
}

void Man::LockUnlockDoor(bool lock, Object* house, int32_t door) {
  // Needs an undestroyed lockpick in the hands; in every other case the request ends without
  // effect.
  EntityAI* const item = GetEntityInHands();
  if (item == nullptr) return;
  const auto* const type = dynamic_cast<const InventoryItemType*>(item->GetEntityType());
  if (type == nullptr || !type->IsLockpick() || item->IsDestroyed()) return;
  const ActionMapEntry entry =
      type->LockpickAction().empty() ? ActionMapEntry() : GetActionEntryByName(type->LockpickAction().c_str());
  // Without a move to wait for, the lock is changed right away. Otherwise the context carries
  // house and door until the move performs it.
  if (entry.move == -1) {
    LockUnlockWithLockpick(*item, house, door, lock);
    return;
  }
  auto* const context = new ActionContextLockUnlockDoor();
  context->function = lock ? context_function::kLockDoor : context_function::kUnlockDoor;
  context->man = ManLink(this);
  context->house = ObjectLink(house);
  context->door = door;
  QueueMoveOnLayer(entry, context);
}

bool Man::StartDoorLockAction(Object& building, int32_t door, bool lock) {
  // The result is true even when LockUnlockDoor turned the request down, so it does not tell
  // whether the lock changes.
  LockUnlockDoor(lock, &building, door);
  return true;
}

// --- bow ---

void Man::SetBowDrawState(int32_t state) {
  // States 1 and 3 count as drawing for the character, but only 1 sets the weapon mode's flag.
  // State 3 thus gives bowDrawing true with the mode's flag cleared, state 2 clears both, and any
  // further state clears bowDrawing and leaves the mode alone.
  bowDrawing = state == 1 || state == 3;
  const WeaponModePtr mode = CurrentContextWeaponSteps().CurrentMode(*this);
  if (mode.IsValid()) {
    if (state == 1) {
      CurrentContextWeaponSteps().SetDrawing(mode, true);
    } else if (state == 2 || state == 3) {
      CurrentContextWeaponSteps().SetDrawing(mode, false);
    }
  }
  // Only the machine that owns the character reports the state, so a copy elsewhere does not send
  // it back.
  if (IsLocal()) {
    CurrentManActionSteps().SendBowDrawState(*this, state);
  }
}

// --- performing ---

void Man::PerformContext(ActionContextBase* context) {
  // Each context is performed at most once. The mark is set before OnPerform, so a nested call for
  // the same context returns here. The caller must hold a reference, because the context is still
  // read after OnPerform.
  if (context == nullptr || context->performed) return;
  context->performed = true;
  context->OnPerform(*this);
  switch (context->GetFunction()) {
    case context_function::kThrow: {
      // A saved context may carry any code: only a throw context throws.
      auto* const thrown = dynamic_cast<ActionContextThrow*>(context);
      Object* const object = thrown != nullptr ? thrown->item.Get() : nullptr;
      if (thrown == nullptr) break;
      CurrentManActionSteps().ReleaseThrownObject(
          *this, object != nullptr ? static_cast<EntityAI*>(CastToEntityAI(object)) : nullptr);
      break;
    }
    case context_function::kVisualEffect:
      CurrentManActionSteps().SpillBlood(*this);
      break;
    case context_function::kCloseDoor: {
      auto* const closing = dynamic_cast<ActionContextCloseDoor*>(context);
      // A person who is no longer in a vehicle has no door to close and no seat action to return
      // to.
      if (closing == nullptr || !UnitInVehicle()) break;
      if (closing->doorIndex >= 0) CurrentManActionSteps().CloseVehicleDoor(*this, closing->doorIndex);
      // As long as a close-door context is still on a layer, gettingOut stays set and the closing
      // action is not switched to.
      if (IsActionInProgress(context_function::kCloseDoor, false)) break;
      ManState().gettingOut = false;
      // The empty context means the closing action has nothing to perform when it plays. The
      // adjustments are recomputed after it, for the new move.
      SwitchToActionNow(closing->actionName, Ref<ActionContextBase>());
      CurrentManActionSteps().RecomputeAdjustments(*this);
      ResetStateHistory();
      break;
    }
    case context_function::kAllowGetOut:
      getOutAllowed = true;
      break;
    default:
      break;
  }
}
