// The character's moves outside the ordinary requests: switching to an
// action at once with the posture reset, playing a move with its random
// variants, the phases contexts give their moves, the bow draw and the fire
// input of a character under direct control.

#include <cctype>
#include <string>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/characters/input_actions.h"
#include "game/characters/man/close_range_melee.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_type.h"
#include "game/inventory/close_range_pars.h"
#include "game/inventory/inventory_item_type.h"
#include "objects/object_network.h"

namespace man_move_switching {
namespace {

// Blend factors this close to one count as complete, so rounding does not leave a finished blend
// looking unfinished.
constexpr float kFullyBlended = 0.999999f;
// How long the variant timer waits before trying again after no variant was found.
constexpr float kVariantRetry = 0.6f;

bool IsBowContext(const Man& man, std::initializer_list<int32_t> functions) {
  for (const int32_t function : functions) {
    if (man.IsActionInProgress(function, false)) return true;
  }
  return false;
}

// The action name of the character's own melee: its format's first "%d"
// filled with the number. The format is configuration text, never handed
// to printf.
RString FilledMeleeAction(const RString& format, int32_t number) {
  // "Hit%d" with 2 gives "Hit2"; a second "%d" stays as plain text, and a format without one is
  // returned unchanged.
  const std::string_view text(format.CStr());
  const size_t at = text.find("%d");
  if (at == std::string_view::npos) return format;
  const std::string name =
      std::string(text.substr(0, at)) + std::to_string(number) + std::string(text.substr(at + 2));
  return RString(name.c_str());
}

// The melee of the item in the hands, or of the character's own type.
const CloseRangePars* MeleeDefinition(const Man& man, const EntityAI* item) {
  // An item without a melee definition yields null; it does not fall back to the character's
  // bare-handed one.
  if (item != nullptr) {
    const auto* const type = dynamic_cast<const InventoryItemType*>(item->GetEntityType());
    return type != nullptr ? type->CloseRange() : nullptr;
  }
  const auto* const own = dynamic_cast<const CharacterCloseRangePars*>(man.Type().melee.Get());
  return own != nullptr ? own->pars.Get() : nullptr;
}

// The last step of the melee input on the machine of the character's own
// player, when it is authoritative: the attack's action is queued.
bool StartMeleeAttack(Man& man, bool startAllowed) {
  // False lets the caller go on to firing. True, from the point where the start time is set,
  // claims the input even if no attack gets queued.
  if (!CurrentObjectNetwork().IsServer()) return false;
  const bool meleeMove = man.TestDominantMove(man.ManState(), [](const MoveInfoMan& move) { return move.allowMelee; });
  if (!meleeMove && man.animGraphInstance == nullptr) return false;
  const PersonBrain* const brain = man.Brain();
  if (brain == nullptr || brain->lifeState != static_cast<int32_t>(LifeState::Alive)) return false;
  EntityAI* const item = man.GetEntityInHands();
  const CloseRangePars* const melee = MeleeDefinition(man, item);
  if (melee == nullptr) return false;
  man.closeRangeStart = GlobalGameTime;
  // The weapon must be raised or still have raise time left; the caller asks for that just before,
  // when a start is allowed.
  if (startAllowed && (man.weaponRaised || man.weaponRaiseTime > 0.0f)) {
    RString action = melee->action;
    if (item == nullptr) {
      // Brings the counter to 0 or 1 even from a negative value: -1 % 2 is -1, plus 2 is 1, and 1
      // % 2 is 1. The action number is therefore 1 or 2.
      man.closeRangeAttacks = (man.closeRangeAttacks % 2 + 2) % 2;
      action = FilledMeleeAction(melee->action, man.closeRangeAttacks + 1);
    }
    const ActionMapEntry entry = man.GetActionEntryByName(action.CStr());
    if (entry.move != -1) {
      auto* const context = new ActionContextCloseRange();
      context->function = context_function::kMeleeStart;
      context->man = ManLink(&man);
      context->requestFlag = true;
      context->moveId = entry.move;
      man.QueueMove(entry, context, true);
      CurrentManActionSteps().SendPlayRequest(man, action, context_function::kMeleeStart, true);
      CurrentManActionSteps().TakeMeleeWeapon(man, item);
    }
  }
  return true;
}

}  // namespace
}  // namespace man_move_switching

// --- switching at once ---

void Man::SwitchToAction(float time, int32_t action) {
  // Death overrides whatever was asked, so a dead character cannot be switched to another action.
  // A negative action means the default one, which also resets the posture.
  if (IsDead()) {
    action = static_cast<int32_t>(ManAction::Die);
  } else if (action < 0) {
    action = static_cast<int32_t>(ManAction::Default);
  }
  const MovesTypeMan* const type = Type().moveType.Get();
  // Without a moves type the index is -1; the switch still resets the character, but finds no
  // move.
  const int32_t index = type != nullptr ? type->ActionIndex(static_cast<ManAction>(action)) : -1;
  SwitchToActionIndex(time, index, action == static_cast<int32_t>(ManAction::Default));
}

// Follows the rules of SwitchToAction with a name: the dead get Die and an empty name gets the
// default action and posture.
void Man::SwitchToActionByName(float time, const RString& action) {
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return;
  if (IsDead()) {
    SwitchToActionIndex(time, type->ActionIndex(ManAction::Die), false);
  } else if (action.IsEmpty()) {
    SwitchToActionIndex(time, type->ActionIndex(ManAction::Default), true);
  } else {
    std::string lower(action.CStr());
    // The lookup is given lower case. The cast to unsigned char is needed because tolower is
    // undefined for negative values other than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    SwitchToActionIndex(time, type->GetActionId(lower.c_str()), false);
  }
}

// Chooses the move for the action and posture, puts the layer straight on it, then clears motion,
// aim, look and lean so that nothing from the old move carries over.
void Man::SwitchToActionIndex(float time, int32_t action, bool useDefaultPosture) {
  ResetStateHistory();
  const MovesTypeMan* const type = Type().moveType.Get();
  ManVisualState& state = ManState();
  const MoveInfoMan* const current = ResolvedMove(state.movesState.primary.move);
  int32_t upDegree = -1;
  // The posture comes from the current move's map unless the default is wanted; a missing or
  // negative one falls back to the default.
  if (!useDefaultPosture && current != nullptr && current->actionMap) upDegree = current->actionMap->upDegree;
  if (upDegree < 0) upDegree = GetDefaultUpperBodyPosition();

  int32_t move = -1;
  if (type != nullptr && action >= 0) {
    move = PrimaryMoveOf(type->FindActionByUpDegree(upDegree, action));
    // When the current map has the default posture degree, its own entry replaces the move found
    // above, provided it has a move and no secondary part.
    if (current != nullptr && current->actionMap && current->actionMap->upDegree == kDefaultUpDegree) {
      const ActionMapEntry own = current->actionMap->GetEntry(action);
      if (own.secondary != 0) {
        ErrF("%s", "Secondary layer not supported here");
      } else if (own.move != -1) {
        move = own.move;
      }
    }
  }

  netMove = move;
  // The layer is reset to the move rather than given it as a target, as PlayPrimaryMove does, so
  // the switch does not wait for a transition.
  if (type != nullptr) movesLayer.Reset(state.movesState, *type, MoveRequest(move));

  EntityAI* const coming = GetEntityTakenToHands();
  // A hand change still pending is handed over now instead of being queued as another move.
  if (coming != nullptr && coming != GetEntityInHands()) CurrentManActionSteps().ChangeHandItem(*this, *coming);

  turnSpeedWanted = 0.0f;
  collisionWithMovable = false;
  tired = 0.0f;
  SetSpeed(Vector3());
  SetModelSpeed(Vector3());
  ClearAngularMotion();
  // Adding the negative of the gathered force and torque brings their sum to zero, so an earlier
  // push does not move the character after the switch.
  AddImpulse(-ImpulseForce(), -ImpulseTorque());
  // Wanted angles are cleared together with the actual ones; otherwise the next steps would turn
  // the gun back towards the old aim.
  gunYRot = gunXRot = gunYRotWanted = gunXRotWanted = 0.0f;
  freeLookSavedYaw = 0.0f;
  aimLagX = aimLagY = aimLagOffsetX = aimLagOffsetY = 0.0f;
  recoilRateX = recoilRateY = 0.0f;
  headYRot = headYRotWanted = headYRotWantedCont = headYRotWantedPan = 0.0f;
  headXRot = headXRotWanted = headXRotWantedCont = headXRotWantedPan = 0.0f;
  lookDirYaw = lookDirPitch = 0.0f;
  headPanChanged = false;
  lookYRot = lookYRotWanted = lookXRot = lookXRotWanted = 0.0f;
  state.turnAndAim.fill(0.0f);
  leanZRot = leanZRotWanted = 0.0f;
  swimming = false;
  // Comes last because the adjustments have to be worked out from the cleared values.
  CurrentManActionSteps().RecomputeAdjustments(*this);
}

// --- variants ---

namespace man_move_switching {
namespace {

// Maps a variant to the move it stands for, so variants of one move compare as equal. A move
// without an equivalent stands for itself.
int32_t EquivalentMove(const Man& man, int32_t move) {
  const MoveInfoMan* const info = man.ResolvedMove(move);
  return info != nullptr && info->equivalentTo >= 0 ? info->equivalentTo : move;
}

// The next move of the wanted one: a random variant, or its equivalent.
int32_t NextVariant(const Man& man, bool chooseVariant) {
  // The choice starts from the wanted move, not the one playing, so one variant does not lead to
  // variants of its own. -1 means there is none.
  const MoveInfoMan* const info = man.ResolvedMove(man.moveWanted);
  if (info == nullptr) return -1;
  if (!chooseVariant) return info->equivalentTo;
  return man.IsPlayer() ? info->ChooseVariantPlayer() : info->ChooseVariantAI();
}

// Zero, also given for an unknown move, turns the variants off, since both users of the delay
// require it to be positive.
float VariantAfter(const Man& man, int32_t move) {
  const MoveInfoMan* const info = man.ResolvedMove(move);
  return info != nullptr ? info->GetVariantAfter(man.inputTimestamp) : 0.0f;
}

}  // namespace
}  // namespace man_move_switching


// Requests a move and, for a local character, keeps the variant timer: moveWanted holds what was
// asked for, while the layer may be playing a variant of it. A character that is not local goes
// straight to the layer.
bool Man::PlayMoveQueued(MoveRequest move, bool chooseVariant) {
  if (move.move == -1) {
    // With no move to carry it, the context is performed at once, so its effect is not lost; the
    // result is still false.
    if (move.context) PerformContext(move.context.Get());
    return false;
  }
  if (IsLocal()) {
    // If move 12 has 10 as its equivalent and 12 is wanted, a request for 10 is the same move and
    // does not restart the timer.
    const bool same = moveWanted != -1 && man_move_switching::EquivalentMove(*this, move.move) == man_move_switching::EquivalentMove(*this, moveWanted);
    if (!same) {
      moveWanted = move.move;
      variantDelay = man_move_switching::VariantAfter(*this, moveWanted);
      simulatedTime = 0.0f;
    }
    // With a delay of 5, a simulated time of 5.1 picks a variant and restarts the timer with that
    // variant's delay; if none is found, the next try comes after kVariantRetry.
    if (variantDelay > 0.0f && simulatedTime >= variantDelay) {
      const int32_t next = man_move_switching::NextVariant(*this, chooseVariant);
      if (next == -1) {
        variantDelay = man_move_switching::kVariantRetry;
        simulatedTime = 0.0f;
      } else {
        variantDelay = man_move_switching::VariantAfter(*this, next);
        simulatedTime = 0.0f;
        move.move = next;
      }
    } else if (same && move.move == moveWanted) {
      // The move is already wanted, so it is not played again. A new context replaces the last one
      // on the path; with an empty path there is no step to carry it, and the move is played after
      // all.
      if (move.context) {
        if (movesLayer.GetPath().Empty()) return PlayPrimaryMove(std::move(move));
        movesLayer.SetLastContext(std::move(move.context));
      }
      return true;
    }
  }
  return PlayPrimaryMove(std::move(move));
}

// Advances the variants when no new request arrives. The timer restarts whether or not one is
// found, and moveWanted stays as it was. The variant is played without a context.
void Man::StepMoveVariant(bool chooseVariant) {
  if (variantDelay <= 0.0f || simulatedTime < variantDelay) return;
  const int32_t next = man_move_switching::NextVariant(*this, chooseVariant);
  simulatedTime = 0.0f;
  if (next == -1) {
    variantDelay = man_move_switching::kVariantRetry;
    return;
  }
  variantDelay = man_move_switching::VariantAfter(*this, next);
  PlayPrimaryMove(MoveRequest(next));
}

bool Man::PlayPrimaryMove(MoveRequest move) {
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return false;
  bool changed = false;
  return movesLayer.SetTarget(ManState().movesState, *type, changed, std::move(move));
}

// --- phases ---

void Man::ApplyContextPhases(MoveState& state) {
  using man_move_switching::kFullyBlended;
  // A primary move with almost no weight is left alone, as is a context that answers with a
  // negative phase.
  if (state.primary.context && state.primaryFactor > 1e-6f) {
    const float phase = state.primary.context->GetPhase(state.primary.time);
    if (phase >= 0.0f) {
      if (state.primaryFactor >= kFullyBlended) {
        // A copy is needed because the call below overwrites the primary playback it reads from.
        const MovePlayback old = state.primary;
        // The jump becomes a blend of the move with itself. With the move at 0.3 and a phase of
        // 0.5, the secondary keeps 0.3 at full weight and the primary starts at 0.5 with factor 0,
        // then fades in.
        SetMoveLayerState(state, old.move, old.context, phase, old.dtime, old.move, old.time, old.dtime, 0.0f, false);
        state.blendProgress = 0.0f;
      } else {
        // A blend is already running, so the time is set directly; the zero step keeps it from
        // advancing past the phase.
        state.primary.time = phase;
        state.primary.dtime = 0.0f;
      }
    }
  }
  // The secondary matters only while the primary does not cover it. After the split above it
  // carries no context, so this step is skipped.
  if (state.secondary.context && state.primaryFactor < kFullyBlended) {
    const float phase = state.secondary.context->GetPhase(state.secondary.time);
    if (phase >= 0.0f) {
      state.secondary.time = phase;
      state.secondary.dtime = 0.0f;
    }
  }
}

void Man::SetMoveLayerState(MoveState& state, int32_t primary, Ref<ActionContextBase> primaryContext,
                            float primaryTime, float primaryStep, int32_t secondary, float secondaryTime,
                            float secondaryStep, float primaryFactor, bool finished) {
  // Only the primary takes the context; the secondary is set without one, so a single context is
  // not attached to both.
  state.primary.SetMove(MoveRequest(primary, std::move(primaryContext)), false);
  state.primary.time = primaryTime;
  state.primary.dtime = primaryStep;
  state.secondary.SetMove(MoveRequest(secondary), false);
  state.secondary.time = secondaryTime;
  state.secondary.dtime = secondaryStep;
  state.primaryFactor = primaryFactor;
  state.finished = finished;
}

void Man::ClearPendingMove() { movesLayer.ClearPendingFinishRequest(); }

// --- bow and fire input ---

bool Man::UpdateBow() {
  using man_move_switching::IsBowContext;
  // The result tells ProcessFireInput whether the bow claims the input; true keeps melee and
  // firing from running.
  const bool held = inputDefaultActionHeld;
  // Letting the button go arms the latch, and a draw needs it armed. Cancelling with the button
  // still held disarms it, so the bow is not drawn again until the button has been released.
  if (!held) bowInputLatch = true;
  const WeaponModePtr mode = CurrentContextWeaponSteps().CurrentMode(*this);
  const bool bow = mode.IsValid() && CurrentContextWeaponSteps().IsBow(mode);
  bool result = bow;
  if (bowInputLatch && bow) {
    if (held && !IsBowContext(*this, {7, 8, 9}) && !bowDrawn) {
      const bool lowered = !TestAllCurrentMoves([](const MoveInfoManCommon& move) { return !move.disableWeapons; });
      // Pressing with a lowered bow starts the raise timer, which makes the raised test below true
      // in this same call. The draw still waits while the dominant move disables weapons for long.
      if (lowered && inputDefaultAction && !weaponRaised) weaponRaiseTime = 14.0f;
      const bool raised = weaponRaised || weaponRaiseTime > 0.0f;
      const bool longDisabled =
          !TestDominantMove(ManState(), [](const MoveInfoMan& move) { return !move.disableWeaponsLong; });
      if (raised && !longDisabled) {
        const ActionMapEntry entry = GetActionEntry(ManAction::BowWindUp);
        auto* const context = new ActionContextDrawBow();
        context->function = context_function::kBowWindUp;
        context->man = ManLink(this);
        context->weapon = mode;
        context->moveId = entry.move;
        QueueMoveOnLayer(entry, context);
      }
      result = true;
    } else if (bowDrawn && !IsBowContext(*this, {8, 9})) {
      const bool cancelled = !bow || inputReload;
      if (!held || cancelled) {
        // Letting go wins over reload: if both happen together the arrow is released, not
        // cancelled.
        const bool release = !held;
        const ActionMapEntry entry = GetActionEntry(release ? ManAction::BowRelease : ManAction::BowCancel);
        auto* const context = new ActionContextDrawBow();
        context->function = release ? context_function::kBowRelease : context_function::kBowCancel;
        context->man = ManLink(this);
        context->weapon = mode;
        context->moveId = entry.move;
        QueueMoveOnLayer(entry, context);
        bowInputLatch = !held;
        // Without a move no context can finish the draw, so the false result makes the block below
        // clear the drawn state.
        if (entry.move == -1) result = false;
      }
    }
  }
  // Also reached when the current weapon is no longer a bow, so the drawn state does not outlast
  // the weapon.
  if (!result && bowDrawn) {
    bowDrawn = false;
    SetBowDrawState(0);
  }
  return result;
}

void Man::ProcessFireInput() {
  // The order matters: the bow is asked first, melee only if the bow declines, and firing only if
  // both do.
  if (UpdateBow() || ProcessMeleeInput()) return;
  if (inputDefaultAction) fireRequested = true;
  if (!fireRequested || IsDead() || IsUpsideDown()) return;
  const WeaponModePtr mode = CurrentContextWeaponSteps().CurrentMode(*this);
  if (!mode.IsValid()) return;
  const bool automatic = CurrentContextWeaponSteps().FiresWhileHeld(mode) && !mode.GetWeapon()->IsDestroyed() &&
                         CurrentContextWeaponSteps().HasCartridge(mode);
  // A working automatic weapon with a cartridge fires as long as the button is held. When it is
  // empty or destroyed it follows inputDefaultAction, like other weapons.
  if (automatic ? inputDefaultActionHeld : inputDefaultAction) CurrentManActionSteps().FireRequest(*this, mode);
}

// Stores the input in flags that the bow, melee and fire steps share; it has to run before them
// for them to see the current input.
void Man::ReadInputFlags(const ManInput& input) {
  inputDefaultAction = input.Active(input_action::kDefaultAction);
  inputDefaultActionHeld = input.Value(input_action::kDefaultAction) > 0.0f;
  inputReload = input.Active(input_action::kReloadMagazine);
  inputToggleRaise = input.Active(input_action::kToggleRaiseWeapon);
  inputTempRaise = input.Active(input_action::kTempRaiseWeapon);
  inputTempRaiseEdge = input.Changed(input_action::kTempRaiseWeapon);
  const bool optics = CurrentManActionSteps().MayUseOptics(*this);
  // When optics are not permitted, both optics inputs read as not pressed.
  inputOptics = optics && input.Active(input_action::kOptics);
  inputTempOptics = optics && input.Value(input_action::kTempOptics) > 0.0f;
  inputPersonView = input.Active(input_action::kPersonView);
}

// --- melee input ---

bool Man::ProcessMeleeInput() {
  // Returns true when melee claims the input, so firing is skipped. Several exits return
  // closeRangeActive: an attack under way keeps the claim even when nothing new starts.
  ManActionSteps& steps = CurrentManActionSteps();
  const Time now = GlobalGameTime;
  // An attack state older than two seconds is reset, so an attack that never finished cannot block
  // new ones. A start time equal to Time() counts as unset.
  if (closeRangeActive && closeRangeStart != Time() && now.Diff(closeRangeStart) > 2.0f) steps.SetCloseRangeState(*this, 0);
  const bool held = inputDefaultActionHeld;
  const MoveInfoMan* const current = ResolvedMove(ManState().movesState.primary.move);
  const int32_t suicide = current != nullptr ? static_cast<int32_t>(current->isSuicide) : 0;
  if (held && suicide == -1) PlayActionByIndex(ManAction::FireNotPossible);
  const bool busy =
      IsActionInProgress(context_function::kMeleeStart, false) || IsActionInProgress(context_function::kMeleeHit, false);
  bool startAllowed = false;
  if (held && !busy && !closeRangeActive) {
    steps.KeepWeaponRaised(*this);
    // Remembered for the end of the method: a start is allowed only for a held button with no
    // swing playing and no active attack.
    startAllowed = true;
  }
  // The swing is swept where the character's input is replayed: on the
  // server for every player's character, so the server decides each hit
  // from the player's own input and never from a client's word.
  if (!IsRealPlayer() && !(CurrentObjectNetwork().IsServer() && IsLocalPerson())) return closeRangeActive;
  // Has to come before the busy test below, because the hits are looked for while the swing is
  // playing.
  steps.MeleeAttackHit(*this);
  if (busy || !held) return closeRangeActive;
  const WeaponModePtr mode = CurrentContextWeaponSteps().CurrentMode(*this);
  // A weapon with a muzzle type is left to the fire path unless an attack is already active.
  if (mode.IsValid() && CurrentContextWeaponSteps().HasMuzzleType(mode)) return closeRangeActive;
  if (suicide == 2) steps.CommitSuicide(*this);
  return man_move_switching::StartMeleeAttack(*this, startAllowed);
}
