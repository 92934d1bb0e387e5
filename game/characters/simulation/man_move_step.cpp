/*
 * Moves a character through one simulation step and decides whether the result may stand.
 * MoveAndValidate hands free fall to its own routine; otherwise MoveStep applies the animation's
 * displacement and any slide to a working copy, while ManState still holds the place before the
 * step. The copy is then turned, tested against the ground and measured for overlap with objects,
 * where 0 means no contact. ValidateMoveStep tries milder variants when the overlap grew, and
 * MoveAndValidate accepts the outcome or copies the old state back. Contact flags and water depth
 * live on the character, not in the copy, so probes and refusals have to restore them separately.
 */
#include <algorithm>
#include <cmath>

#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "src/base_world/entity_flags.h"

namespace man_move_step {
namespace {

constexpr float kSubStepLength = 0.2f;
constexpr float kSubStepSlack = 0.01f;
constexpr int32_t kMinSubSteps = 2;
constexpr int32_t kMaxSubSteps = 5;
constexpr float kMinTurn = 0.000001f;
constexpr float kFastPeriod = 1.0f / 30.0f;
constexpr float kWakeSeconds = 5.0f;
// A slide faster than this hurts.
constexpr float kSlideHurtSpeed = 8.0f;
// A corpse rests this long after its death and its last move before it hides.
constexpr float kCorpseRestSeconds = 5.0f;
constexpr float kHideBodyRate = 0.1f;
// The safe-shape retry and the ignore-movables retry each run at most once.
constexpr int32_t kMaxValidationRounds = 3;

// The flags a remote sub-step probe must not leave behind.
struct SavedContactFlags {
  explicit SavedContactFlags(const Man& man)
      : staticMain(man.collisionStaticMain),
        onlyPersons(man.collisionOnlyPersons),
        vegetation(man.vegetationContactTime),
        touching(man.HasObjectContact()) {}
  void RestoreTo(Man& man) const {
    man.collisionStaticMain = staticMain;
    man.collisionOnlyPersons = onlyPersons;
    man.vegetationContactTime = vegetation;
    man.SetObjectContact(touching);
  }
  bool staticMain;
  bool onlyPersons;
  Time vegetation;
  bool touching;
};

}  // namespace
}  // namespace man_move_step

// Returns whether the step changed anything, and hands the turn back in radians for the caller to
// apply. Contact with an object counts as a change, so that a touching character is validated even
// when it stands still.
bool Man::MoveStep(ManVisualState& moving, float& turn, float deltaT, int32_t precision) {
  ManVisualState& current = ManState();
  const int32_t moveBefore = current.movesState.primary.move;
  // Taken before the moves advance: MoveAndValidate puts the ground contact, water contact and
  // water depth back when it refuses the step.
  touchingGroundSaved = IsOnLand();
  touchingWaterSaved = IsInWater();
  waterDepthSaved = waterDepth;
  hideBodySaved = hideBody;
  speedSaved = moving.Speed();
  int32_t events = 0;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
  // The layers advanced on the character's own state: the working copy
  // takes them, so that it is validated with this step's pose.
  moving.movesState = current.movesState;
  moving.gesturesState = current.gesturesState;
  moving.gestureWeight = current.gestureWeight;
  // One non-finite value would spread into the position and stay there, so all three are dropped
  // together.
  if (!std::isfinite(offsetX) || !std::isfinite(offsetZ) || !std::isfinite(turn)) {
    CountDroppedInput("moves displacement");
    offsetX = 0.0f;
    offsetZ = 0.0f;
    turn = 0.0f;
  }
  bool result = turn != 0.0f || offsetX != 0.0f || offsetZ != 0.0f ||
                current.movesState.primary.move != moveBefore || HasObjectContact();
  moving.SetSpeed(Vector3());
  ClearAngularMotion();
  if (characterController != nullptr) TurnBody(moving, turn);

  // A default Time means the death is not yet recorded, so this runs once. Setting lastMoveTime as
  // well starts both waits of HideCorpse at the same moment.
  if (deathTime == Time() && IsDestroyed()) {
    const Time now = CurrentEntityWorld().GetGameTime();
    deathTime = now;
    lastMoveTime = now;
    simulationAwake = true;
    fullPrecisionUntil = now.AddSeconds(man_move_step::kWakeSeconds);
  }

  if (characterController == nullptr && IsLocal()) {
    if (StepSlide(deltaT)) {
      // The gradient points uphill, hence the minus: a side gradient of 1 at slide speed 3 moves
      // the character 0.15 downhill in 0.05 s.
      offsetX -= slopeGradientSide * slideSpeed * deltaT;
      offsetZ -= slopeGradientForward * slideSpeed * deltaT;
      if (CurrentObjectNetwork().IsServer() && deltaT > 0.0f) {
        const float speed = std::sqrt(offsetX * offsetX + offsetZ * offsetZ) / deltaT;
        if (speed > man_move_step::kSlideHurtSpeed) LocalDamage(Vector3(), 0.05f * deltaT * speed, 1.0f);
      }
      result = true;
    }
  }

  // A dead posture leaves before the displacement is applied, so a corpse is not carried along by
  // its animation or a slide.
  if (IsDeadPosture()) return HideCorpse(CurrentEntityWorld().GetGameTime(), deltaT, result);
  if (!result) return result;
  const Vector3 displacement = moving.Transform().orientation * Vector3(offsetX, 0.0f, offsetZ);
  moving.SetPosition(moving.Position() + displacement);
  moving.SetSpeed(deltaT > 0.0f ? displacement * (1.0f / deltaT) : Vector3());
  return result;
}

bool Man::StepSlide(float deltaT) {
  if (slideHold) return slideSpeed > 0.0f;
  // The squared steepness decides: at 3 the slide gains 0.5 per second, at 1.5 it loses 1.25. The
  // clamp below stops a slowing slide at zero instead of letting it run uphill.
  const float g = slopeGradientSide * slopeGradientSide + slopeGradientForward * slopeGradientForward;
  // Steep ground speeds a slide up; gentler ground slows it down.
  const float change = (g > 2.0f ? g - 2.0f : g - 4.0f) * 0.5f * deltaT;
  if (!(change > 0.0f) && !(slideSpeed > 0.0f)) return false;
  slideSpeed = std::max(slideSpeed + change, 0.0f);
  return slideSpeed != 0.0f;
}

// Eases hideBody toward its wanted value by at most 0.1 per second, so hiding fully from 0 takes
// ten seconds. Once the corpse has rested and reached that value it reports no movement, and at 1
// it loses its visible flag, which also keeps the removal from running twice.
bool Man::HideCorpse(Time now, float deltaT, bool moved) {
  if (now.Diff(deathTime) > man_move_step::kCorpseRestSeconds &&
      now.Diff(lastMoveTime) > man_move_step::kCorpseRestSeconds && IsOnLand() && hideBody >= hideBodyWanted) {
    if (hideBody >= 1.0f && (Flags() & zrn::EntityFlags::kVisible) != 0) {
      ClearFlags(zrn::EntityFlags::kVisible, false);
      // A corpse seated in a vehicle stays with its crew position.
      if (HierParent() == nullptr && !UnitInVehicle()) SetDelete();
    }
    return false;
  }
  const float before = hideBody;
  hideBody += std::clamp(hideBodyWanted - hideBody, -man_move_step::kHideBodyRate * deltaT,
                         man_move_step::kHideBodyRate * deltaT);
  return hideBody != before || moved;
}

// Counts from the first call that finds the character destroyed, not from deathTime; that call
// returns 0.
float Man::SecondsSinceDeath() {
  if (!IsDestroyed()) return 0.0f;
  const Time now = CurrentEntityWorld().GetGameTime();
  if (deathObservedTime == Time()) {
    deathObservedTime = now;
    return 0.0f;
  }
  return now.Diff(deathObservedTime);
}

// Measures how deep the character already overlapped before this step, as the yardstick for the
// step's own result. It borrows the live state for this, so the moves and flags are saved first
// and put back before returning.
float Man::ValidatePendingMove() {
  ManVisualState& current = ManState();
  const MoveState stepMoves = current.movesState;
  const bool awake = simulationAwake;
  const bool safeActive = safeCollisionActive;
  const bool onLand = IsOnLand();
  // Measuring the state before the step leaves the contacts as they are.
  const bool inWater = IsInWater();
  const float depthInWater = waterDepth;
  const bool wasSwimming = swimming;
  const Ref<Object> standingOn = groundObject;
  // A negative move means no earlier pose is recorded, and the current one is used.
  if (lastPrimaryState.primary.move >= 0) current.movesState = lastPrimaryState;
  simulationAwake = simulationAwakeSaved;
  safeCollisionActive = safeCollisionActiveSaved;
  // Must follow the swap above, since the copy takes its pose from current.
  ManVisualState baseline(current);
  GroundTest(baseline, 0.0f, 0.0f, false);
  const float depth = ValidatePotentialState(baseline, true, nullptr, false);
  current.movesState = stepMoves;
  simulationAwake = awake;
  safeCollisionActive = safeActive;
  SetLandContact(onLand);
  SetWaterContact(inWater);
  waterDepth = depthInWater;
  swimming = wasSwimming;
  groundObject = standingOn;
  return depth;
}

void Man::ApplyFallDamage(float impact) {
  // A character just set down by another (a patient placed for healing)
  // does not take that as a fall.
  if (CurrentEntityWorld().GetGameTime() < fallDamageGraceUntil) return;
  FallDamage(impact);
}

// A character that no player controls falls asleep once fullPrecisionUntil has passed. A contact
// with something movable wakes a sleeper for another five seconds, even in the call that put it to
// sleep; one still awake gets no extension. The contact flag is used up by each call.
void Man::UpdateSleep() {
  const Time now = CurrentEntityWorld().GetGameTime();
  const bool played = IsWorldPlayer() || HasPlayerId();
  if (simulationAwake && !played && now >= fullPrecisionUntil) simulationAwake = false;
  if (!simulationAwake) {
    if (played) simulationAwake = true;
    if (collisionWithMovable) {
      simulationAwake = true;
      fullPrecisionUntil = now.AddSeconds(man_move_step::kWakeSeconds);
      SetSimulationPrecision(man_move_step::kFastPeriod);
    }
  }
  collisionWithMovable = false;
}

void Man::ValidateRemoteSubSteps(ManVisualState& moving, const Vector3& start) {
  const Vector3 end = moving.Position();
  const Vector3 path = end - start;
  const float length = path.Size();
  if (!(length > man_move_step::kSubStepLength + man_move_step::kSubStepSlack)) return;
  const man_move_step::SavedContactFlags saved(*this);
  // However far a received state jumps, the walk to it costs at most the
  // largest count of probes.
  const int32_t count = std::clamp(static_cast<int32_t>(std::ceil(length / man_move_step::kSubStepLength)),
                                   man_move_step::kMinSubSteps, man_move_step::kMaxSubSteps);
  float fraction = 0.0f;
  ManVisualState probe(moving);
  for (int32_t step = 1; step <= count; ++step) {
    // A path of 0.5 is probed at fractions 0.4, 0.8 and 1. A path of 3 gets five probes and ends
    // at 1.0, a third of the way.
    fraction = std::min(static_cast<float>(step) * man_move_step::kSubStepLength / length, 1.0f);
    probe.SetPosition(start + path * fraction);
    const float depth = ValidatePotentialState(probe, false, nullptr, false);
    saved.RestoreTo(*this);
    // Stops on the overlapping probe itself, so the validation that follows sees the contact.
    if (depth > 0.0f) break;
  }
  moving.SetPosition(start + path * fraction);
}

void Man::ValidateMoveStep(MoveValidation& validation, float deltaT) {
  ManVisualState kept(validation.state);
  // An unmoved character is still repaired if it overlaps something where it stands; otherwise
  // there is nothing to check.
  if (!validation.moved) {
    validation.pending = ValidatePendingMove();
    validation.pendingKnown = true;
    validation.moved = validation.pending > 0.0f;
    if (!validation.moved) {
      touchedObject.Set(nullptr);
      return;
    }
  }
  const bool turned = std::fabs(validation.turn) > man_move_step::kMinTurn;
  bool first = true;
  bool retry = false;
  bool hasSafe = false;
  for (int32_t round = 0; round < man_move_step::kMaxValidationRounds; ++round) {
    if (retry) {
      validation.state.CopyFrom(kept);
      GroundTest(validation.state, 0.0f, 0.0f, false);
      validation.pendingKnown = false;
      validation.pending = 0.0f;
      first = false;
      retry = false;
    }
    const MoveInfoMan* const move = ResolvedMove(ManState().movesState.primary.move);
    hasSafe = move != nullptr && move->collisionShapeSafe;
    if (!(safeCollisionEnabled && hasSafe)) safeCollisionActive = false;
    validation.result = CheckAndRepairPotencialState(validation.state, validation.turn, deltaT, validation.pending, first);
    if (validation.result > 0.0f && !validation.pendingKnown) {
      validation.pending = ValidatePendingMove();
      validation.pendingKnown = true;
    }
    // The margin ignores small differences: 0.10 against an earlier 0.05 is worse (0.09 > 0.05),
    // but against 0.095 it passes. Only a turned step has the alternatives below.
    if (validation.result * 0.9f > validation.pending && turned) {
      if (safeCollisionEnabled && hasSafe && safeCollisionActive) {
        validation.state.CopyFrom(ManState());
        TurnBody(validation.state, validation.turn);
        GroundTest(validation.state, validation.turn, deltaT, true);
        validation.result = CheckAndRepairPotencialState(validation.state, validation.turn, deltaT, validation.pending, false);
        collisionStaticMainRepaired = collisionStaticMain;
        validation.repaired = true;
      } else {
        // Without the turn first; else the turn alone from where the
        // character stood.
        ManVisualState candidate(kept);
        GroundTest(candidate, 0.0f, deltaT, true);
        float candidateResult = CheckAndRepairPotencialState(candidate, 0.0f, deltaT, validation.pending, false);
        bool take = !(candidateResult > validation.pending);
        if (!take) {
          candidate.CopyFrom(ManState());
          TurnBody(candidate, validation.turn);
          GroundTest(candidate, validation.turn, deltaT, true);
          candidateResult = CheckAndRepairPotencialState(candidate, validation.turn, deltaT, validation.pending, false);
          take = !(candidateResult > validation.pending);
        }
        if (take) {
          validation.state.CopyFrom(candidate);
          validation.result = candidateResult;
          collisionStaticMainRepaired = collisionStaticMain;
        }
      }
    }
    // The ordinary shape failed, so the next round starts again from the kept state with the
    // move's safe shape. The earlier overlap is then measured anew.
    if (hasSafe && validation.result * 0.9f > validation.pending && safeCollisionEnabled && !safeCollisionActive &&
        turned) {
      safeCollisionActive = true;
      retry = true;
      continue;
    }
    // Overlapping both before and after while caught on static geometry: movable objects are left
    // out for one more round, so that they cannot hold the character there. MoveAndValidate counts
    // them again afterwards.
    if (IsLocal() && collisionBlocking && collisionStaticMainRepaired && !ignoreNonStatic && validation.result > 0.0f &&
        validation.pending > 0.0f && !hasSafe) {
      ignoreNonStatic = true;
      if (validation.pending * 0.999f > potentialCheckResult && !collisionOnlyPersons) ApplyFallDamage(validation.result);
      continue;
    }
    break;
  }
  // Damage needs an overlap that grew since the last accepted step; the 0.999 keeps an unchanged
  // depth from hurting again. With ignoreNonStatic set, the loop above has already dealt with it.
  if (!ignoreNonStatic && validation.pending * 0.999f > potentialCheckResult && validation.result > 0.0f &&
      !collisionOnlyPersons) {
    ApplyFallDamage(validation.result);
  }
}

bool Man::MoveAndValidate(ManVisualState& moving, float deltaT, int32_t precision) {
  if (fallingFree && !externalTimeStep) return SimulateFreeFall(moving, deltaT);
  freeFallMark = 0.0f;
  freeFallTime = 0.0f;
  ignoreNonStatic = false;
  const Vector3 start = moving.Position();
  float turn = 0.0f;
  bool moved = MoveStep(moving, turn, deltaT, precision);
  // Swimmers are turned and tested against the ground even when no displacement came out of the
  // step.
  if (moved || swimming) TurnBody(moving, turn);
  if (!IsLocal()) ApplyRemoteState(deltaT, moving);
  // Cleared only now, because MoveStep reads the last step's contact as a reason to validate.
  SetObjectContact(false);
  if (moved || swimming) GroundTest(moving, turn, deltaT, true);
  if (externalTimeStep) {
    potentialCheckResult = kNoPotentialResult;
    return moved;
  }
  UpdateSleep();
  if (precision >= 1) {
    touchedObject.Set(nullptr);
  } else {
    MoveValidation validation{moving};
    validation.turn = turn;
    validation.moved = moved;
    if (!IsLocal()) ValidateRemoteSubSteps(moving, start);
    ValidateMoveStep(validation, deltaT);
    moved = validation.moved;
    if (moved) {
      // The state before the step, with the last step's pose, was clearly
      // better: the step is refused.
      if (validation.pending < 0.9f * validation.result && !validation.repaired) {
        SetLandContact(touchingGroundSaved);
        SetWaterContact(touchingWaterSaved);
        waterDepth = waterDepthSaved;
        moving.CopyFrom(ManState());
        moved = false;
      } else {
        Vector3 speed = moving.Speed();
        // Makes the speed follow the slope: 2 along x on a gradient of 0.5 gives 1 upward.
        if (IsOnLand()) speed.y = speed.x * groundGradientX + speed.z * groundGradientZ;
        moving.SetSpeed(speed);
        if (speed.SquaredSize() >= 0.01f) lastMoveTime = CurrentEntityWorld().GetGameTime();
        moving.SetAcceleration(Vector3());
        potentialCheckResult = validation.pending;
        // The accepted position was checked without movable objects, so the stored overlap is
        // measured again with them.
        if (ignoreNonStatic) {
          ignoreNonStatic = false;
          potentialCheckResult = ValidatePotentialState(moving, false, nullptr, false);
        }
        if (safeCollisionActive) {
          safeCollisionActive = false;
          // Tries the ordinary shape at the new place; the safe one stays on only while the
          // ordinary one would overlap.
          if (ValidatePotentialState(moving, false, nullptr, false) > 0.0f) {
            safeCollisionActive = true;
          } else {
            potentialCheckResult = kNoPotentialResult;
          }
        }
      }
    }
  }
  if (IsOnLand()) stuckTracking = false;
  // Disabled collisions are switched on for a trial each step, and go off again only if the
  // character still overlaps something.
  if (collisionsDisabled != 0) {
    collisionsDisabled = 0;
    stuckSince = kTimeNever;
    if (ValidatePotentialState(moving, false, nullptr, false) > 0.0f) collisionsDisabled = 1;
  }
  return moved;
}
