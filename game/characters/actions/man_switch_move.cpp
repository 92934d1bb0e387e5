// Switching a character's move at once (a script's switch, a move a
// network update brings, a seat in a vehicle) and the moves that play the
// user actions.

#include "core/diagnostics.h"
#include "entities/entity_user_actions.h"
#include "entities/person_get_out.h"
#include "objects/object_world.h"
#include "static_objects/flag_carrier.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/man/man.h"

namespace man_switch_move {
namespace {

// The user-action types whose moves this layer picks.
enum UserActionType : int32_t {
  kHeal = 5,
  kRepair = 6,
  kRefuel = 7,
  kUseWeapon = 14,
  kTakeFlag = 19,
  kReturnFlag = 20,
  kHideBody = 32,
  kStartTimer = 34,
  kSetTimer = 35,
  kDeactivate = 36,
  kLadderUp = 45,
  kLadderDown = 46,
  kLadderOnDown = 47,
  kLadderOnUp = 48,
  kLadderOff = 49,
  kFireInflame = 50,
  kFirePutDown = 51,
  kTakeMine = 66,
  kDeactivateMine = 67,
  kGear = 69,
  kPutMagazine = 108,
};

bool UnitAbleToAct(const PersonBrain* unit) {
  return unit != nullptr && (unit->lifeState == static_cast<int32_t>(LifeState::Alive) ||
                             unit->lifeState == static_cast<int32_t>(LifeState::Asleep));
}

// Healing and first aid run after the world's step.
class PostponedHealing final : public PostponedObjectEvent {
 public:
  // The event outlives the call that queues it, so it holds references to both the healer and the
  // action until Process runs. The cast is there because Ref<Action> takes a non-const pointer.
  PostponedHealing(Man& healer, const Action& action, bool firstAid)
      : healer_(&healer), action_(const_cast<Action*>(&action)), firstAid_(firstAid) {}
  void Process() override {
    if (firstAid_) {
      healer_->FirstAidTarget(*action_);
    } else {
      healer_->HealTarget(*action_);
    }
  }

 private:
  Ref<Man> healer_;
  Ref<Action> action_;
  bool firstAid_;
};

bool PlaysPutDown(int32_t type) {
  switch (type) {
    case kRepair: case kRefuel: case kUseWeapon: case kHideBody: case kStartTimer: case kSetTimer:
    case kDeactivate: case kFireInflame: case kFirePutDown: case kTakeMine: case kDeactivateMine:
    case kPutMagazine:
      return true;
    default:
      return false;
  }
}

// The move a user action plays; false for an action that plays none here.
bool UserActionMove(int32_t type, bool flagCarrier, ManAction& move) {
  // The flag types are settled first because their move depends on the target: a flag carrier
  // gives TakeFlag, anything else PutDown. When the answer is false, move keeps the value the
  // caller gave it.
  if (type == kTakeFlag || type == kReturnFlag) {
    move = flagCarrier ? ManAction::TakeFlag : ManAction::PutDown;
    return true;
  }
  if (PlaysPutDown(type)) {
    move = ManAction::PutDown;
    return true;
  }
  switch (type) {
    case kLadderUp:
    case kLadderOnUp:
      move = ManAction::LadderOnUp;
      return true;
    case kLadderDown:
    case kLadderOnDown:
      move = ManAction::LadderOnDown;
      return true;
    case kLadderOff:
      move = ManAction::LadderOff;
      return true;
    case kGear:
      move = ManAction::Gear;
      return true;
    default:
      return false;
  }
}

}  // namespace
}  // namespace man_switch_move

// Ends the running move's context, settles which move to play, then cuts to it and clears the aim,
// head and lean state. finish matters only when the entry has no move (-1): it decides whether the
// context is performed at once or handed on with the default move.
void Man::SwitchMove(const ActionMapEntry& entry, Ref<ActionContextBase> context, bool finish) {
  if (entry.secondary != 0) {
    LstF("Not implemented");
    return;
  }
  ManVisualState& state = ManState();
  // The interrupted move's action must not be lost, so its context is performed before the new
  // move replaces it. The extra reference keeps it alive even if performing it drops the one in
  // the move state.
  if (ActionContextBase* const running = state.movesState.primary.context.Get()) {
    const Ref<ActionContextBase> kept(running);
    running->GetPhase(1.0f);
    PerformContext(running);
  }
  int32_t move = entry.move;
  if (move == -1) {
    if (context && finish) {
      PerformContext(context.Get());
      // Cleared once performed, so that the default move doesn't carry the same context and
      // perform it a second time.
      context = Ref<ActionContextBase>();
    }
    move = GetDefaultMove();
  }
  // A move the configuration lacks is no move: never an index past it.
  const MovesTypeMan* const type = Type().moveType.Get();
  // GetDefaultMove may itself give -1, which passes this test and goes on to the layer. A return
  // here comes after the old context was performed, but leaves moveWanted and netMove as they
  // were.
  if (type == nullptr || (move != -1 && ResolvedMove(move) == nullptr)) return;
  movesLayer.SwitchMove(state.movesState, move, std::move(context));
  moveWanted = move;
  netMove = move;

  // The new move starts from a neutral pose: actual and wanted angles are zeroed together, as a
  // wanted angle left over would turn the character again. The adjustment updates must follow,
  // since they are to work from the cleared values.
  variantDelay = 0.0f;
  simulatedTime = 0.0f;
  gunYRot = gunXRot = aimLagX = aimLagY = gunYRotWanted = gunXRotWanted = 0.0f;
  freeLookSavedYaw = aimLagOffsetX = aimLagOffsetY = recoilRateX = recoilRateY = 0.0f;
  headYRot = headYRotWanted = headYRotWantedCont = headYRotWantedPan = lookDirYaw = 0.0f;
  headXRot = headXRotWanted = headXRotWantedCont = headXRotWantedPan = lookDirPitch = 0.0f;
  lookYRot = lookYRotWanted = lookXRot = lookXRotWanted = 0.0f;
  headPanChanged = false;
  leanZRot = leanZRotWanted = 0.0f;
  state.turnAndAim.fill(0.0f);

  UpdateAimAdjustments();
  UpdateLeanAdjustment();
  UpdateShakeAdjustments();
  UpdateHunchAdjustment();
  ResetStateHistory();
}

// With finish false, a name that leads to no move still sends its context along with the default
// move. SwitchMoveByNameWithContext passes true, and there the context is performed at once.
void Man::SwitchMoveByName(const RString& move) {
  SwitchMove(MoveEntryByName(move), NewPlayMoveContext(move), false);
}

void Man::SwitchAction(const RString& action) {
  SwitchMove(GetActionEntryByName(action.CStr()), NewPlayActionContext(action), false);
}

void Man::SwitchMoveByNameWithContext(const RString& move, Ref<ActionContextBase> context) {
  SwitchMove(MoveEntryByName(move), std::move(context), true);
}

void Man::SwitchActionNumber(ManAction action, Ref<ActionContextBase> context) {
  SwitchMove(GetActionEntry(action), std::move(context), true);
}

void Man::SwitchActionWithContext(const RString& action, Ref<ActionContextBase> context, bool finish) {
  SwitchMove(GetActionEntryByName(action.CStr()), std::move(context), finish);
}

void Man::SwitchToHandItemMove() {
  EntityAI* const coming = GetEntityTakenToHands();
  if (coming == nullptr) return;
  const RString action = TakeInHandsActionName(*coming);
  if (action.IsEmpty()) return;
  const ActionMapEntry entry = GetActionEntryByName(action.CStr());
  // Without this test SwitchMove would take -1 as a request for the default move and interrupt
  // what is playing.
  if (entry.move == -1) return;
  SwitchMove(entry, Ref<ActionContextBase>(), true);
}

// True only if the received move really took hold. With 12 pending and 7 playing, the pending
// value is consumed and 12 is tried; if the configuration lacks 12, the primary move stays 7 and
// the answer is false. With 7 pending nothing restarts.
bool Man::SwitchToReceivedMove() {
  if (pendingNetMove == -1) return false;
  const int32_t move = pendingNetMove;
  pendingNetMove = -1;
  if (move == ManState().movesState.primary.move) return false;
  SwitchMove(ActionMapEntry{move, 0}, Ref<ActionContextBase>(), false);
  return ManState().movesState.primary.move == move;
}

bool Man::PlayUserActionMove(int32_t actionType, Ref<ActionContextBase> context, bool fromMenu,
                             bool targetIsFlagCarrier) {
  using namespace man_switch_move;
  const auto play = [this](ManAction action, Ref<ActionContextBase> with) {
    return PlayActionWithContext(action, std::move(with), true);
  };
  ManAction move = ManAction::Stop;
  if (!UserActionMove(actionType, targetIsFlagCarrier, move)) {
    // The action performs itself.
    if (context) PerformContext(context.Get());
    return true;
  }
  switch (actionType) {
    case kTakeFlag:
    case kReturnFlag:
      // Only the world's own player, lying where "TakeFlag" cannot play, is
      // told it cannot move; a dedicated server has no such player.
      if (move == ManAction::TakeFlag && fromMenu && IsWorldPlayer() && GetActionEntry(ManAction::TakeFlag).move == -1) {
        // The context is left out, so the refusal move doesn't bring the flag action with it.
        return play(ManAction::CanNotMove, Ref<ActionContextBase>());
      }
      return play(move, std::move(context));
    case kLadderOff:
      // Leaving the ladder takes effect at once instead of waiting on the move, which then plays
      // with no context so the action isn't performed twice.
      if (context) PerformContext(context.Get());
      return play(move, Ref<ActionContextBase>());
    case kGear:
      if (!UnitAbleToAct(Brain())) return false;
      return play(move, std::move(context));
    default:
      return play(move, std::move(context));
  }
}

// True means the action was taken on here, even if it has yet to happen; false leaves it to the
// caller, or for gear says that the unit is neither alive nor asleep.
bool Man::PlayUserAction(const Action& action, bool fromMenu) {
  using namespace man_switch_move;
  const int32_t type = action.Type();
  switch (type) {
    case kHeal:
      return BeHealedBy(action);
    case action_type::kHealSoldier:
    case man_healing_action::kFirstAid:
      // Only queued at this point: the answer is true before any healing has been done.
      CurrentObjectWorld().PostponeEvent(Ref<PostponedObjectEvent>(
          new PostponedHealing(*this, action, type == man_healing_action::kFirstAid)));
      return true;
    case action_type::kRepairVehicle:
      return RepairTarget(action);
    // Gear is handled ahead of the general path because it needs the context from
    // CreateGearContext rather than the UI one.
    case kGear:
      if (!UnitAbleToAct(Brain())) return false;
      return PlayActionWithContext(ManAction::Gear, CreateGearContext(action), true);
    default:
      break;
  }
  // A null target also casts to null, so an action without a target counts as having no flag
  // carrier.
  const bool flagCarrier = dynamic_cast<const FlagCarrier*>(action.Target()) != nullptr;
  ManAction move = ManAction::Stop;
  // The others are no moves of this layer: the caller performs them.
  if (!UserActionMove(type, flagCarrier, move)) return false;
  // The move number goes into the context, which is why the move is looked up before the call.
  // PlayUserActionMove repeats the lookup with the same type and flag, so from here it never
  // reaches its branch for actions without a move.
  return PlayUserActionMove(type, CreateUIActionContext(action, static_cast<int32_t>(move)), fromMenu, flagCarrier);
}

// Does nothing outside a vehicle, in a parent that isn't an IGetOutTransport, or when the vehicle
// names no move for this crew member.
void Man::ReplayVehiclePositionMove() {
  if (!UnitInVehicle()) return;
  const auto* const vehicle = dynamic_cast<const IGetOutTransport*>(HierarchyParent());
  if (vehicle == nullptr) return;
  const RString move = vehicle->CrewPositionMove(*this);
  if (!move.IsEmpty()) PlayMoveGlobal(move);
}
