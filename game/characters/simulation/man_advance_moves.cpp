/*
 * Advances a character's body moves and gestures by one step and yields the resulting offsets,
 * turn and shake. AdvanceMoves steps the body layer, lets direct control replace the animation's
 * offsets where the move permits it, then steps the gestures. StepMoves takes the requests that
 * finished moves leave pending in both layers and starts or queues them. Both work on the same
 * visual state, whose dominant body move also decides whether a gesture may go on.
 */
#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"
#include "modelanim/moves/move_info.h"

namespace man_advance_moves {
namespace {

constexpr float kMinTurn = 0.00001f;
constexpr float kShakeRest = 0.000001f;

// The name is looked up on the first call and the number kept for later ones.
int32_t AnimDoneEvent() {
  static const int32_t event = EntityEventTypeFromName("AnimDone");
  return event;
}

// Weight per second: at 6, a full blend takes about 0.17 s.
constexpr float kDefaultGestureBlendSpeed = 6.0f;
constexpr float kDirectControlSlack = 0.05f;

std::pair<float, float> ForwardSpeedRangeOf(const MoveInfoMan& move) { return move.GetSpeedRangeZ(); }
std::pair<float, float> SideSpeedRangeOf(const MoveInfoMan& move) { return move.GetSpeedRangeX(); }

// A missing move or a speed of zero or less takes the default; with a zero speed a gesture would
// never finish blending in or out.
float GestureBlendSpeed(const MoveInfoGestureMan* move) {
  return move != nullptr && move->interpolationSpeed > 0.0f ? move->interpolationSpeed : kDefaultGestureBlendSpeed;
}

// One axis of the hand shake: the position springs back toward 0 with a
// damped velocity of bounded size.
void StepHandShakeAxis(float& position, float& velocity, float factor, float deltaT) {
  // Snaps to exact rest, so tiny leftovers do not keep the axis moving.
  if (std::fabs(position) < kShakeRest && std::fabs(velocity) < kShakeRest) {
    position = 0.0f;
    velocity = 0.0f;
    return;
  }
  velocity -= position * 2.5f * deltaT;
  // The velocity is really a displacement per step, so its bound scales with the step. From
  // position 0.05 at rest, with a step of 0.02 s and factor 1: the pull gives -0.0025, the bound
  // -0.002, the damping -0.0018, and the position becomes 0.0482.
  velocity = std::clamp(velocity, -0.1f * deltaT, 0.1f * deltaT);
  velocity -= velocity * deltaT * 5.0f;
  position += Sign(velocity) * std::min(std::fabs(velocity), factor * 0.05f);
}

}  // namespace
}  // namespace man_advance_moves

// The offsets and the turn are zeroed first, so a character without a moves type reports no
// motion, though its gestures and shakes still step.
bool Man::AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                       int32_t precision) {
  events = 0;
  offsetX = 0.0f;
  offsetZ = 0.0f;
  turn = 0.0f;
  const MovesTypeMan* const type = Type().moveType.Get();
  ManVisualState& state = ManState();
  bool changed = false;
  // Both layers time their moves by the difficulty's share of the skill
  // speed: read once for the step.
  const float animSpeedCoef = CurrentAnimSpeedCoef();
  if (type != nullptr) {
    UpdateHandItemVariant();
    // A character made without a move would otherwise never reach one, nor
    // hold its weapons ready. A body stays as it lies.
    PlayDefaultMoveWhenNone();
    const MoveVelocity velocity =
        movesLayer.GetMoveVelocity(state.movesState, *type, animSpeedCoef);
    const float factor = MoveSpeedFactor(walkSpeedWanted, sideSpeedWanted, tired, velocity.vz, velocity.vx,
                                         velocity.relMin, velocity.relMax);
    MoveStepResult result;
    bool passedEnd = false;
    changed = movesLayer.Advance(state.movesState, *type, deltaT, factor, result, passedEnd,
                                 IsLocal(), nullptr, animSpeedCoef);
    if (passedEnd) OnEventWithText(man_advance_moves::AnimDoneEvent(), GetCurrentMoveName());
    offsetX = result.offsetX;
    offsetZ = result.offsetZ;
    // Direct control needs a dominant move that allows it and resolves. A local character must
    // also have it switched on; a remote one does not.
    if (TestDominantMove(state, [](const MoveInfoMan& move) { return move.enableDirectControl; }) &&
        ResolvedMove(DominantMove(state.movesState)) != nullptr && (inputDirectControl || !IsLocal())) {
      ApplyDirectControl(offsetX, offsetZ, deltaT);
    }
    if (result.finishedContext) {
      result.finishedContext->GetPhase(1.0f);
      PerformContext(result.finishedContext.Get());
    }
    if (result.soundEvent) {
      stepSoundWanted = true;
      soundEnvironment = InternedString(result.soundName.CStr());
      stepPending = result.evenEdge ? 1 : 2;
    }
    if (const ActionMap* const map = Type().GetActionMap(state.movesState.primary.move, movesLayer.AnimSubclass())) {
      // The move's turn speed is a share from 0 to 1 of the wanted one, with the sign reversed:
      // 0.5 of a wanted 2.0 over 0.1 s gives -0.1. Without an action map the turn stays 0.
      turn = -(std::clamp(map->turnSpeed, 0.0f, 1.0f) * turnSpeedWanted * deltaT);
    }
    if (std::fabs(turn) > man_advance_moves::kMinTurn) changed = true;
    if (const MoveInfoMan* const move = ResolvedMove(state.movesState.primary.move)) {
      bodyPosition = static_cast<int32_t>(move->bodyPosition);
    }
  }
  AdvanceGestures(deltaT, animSpeedCoef);

  const Time now = CurrentEntityWorld().GetGameTime();
  if (shakeBodyFactor > 0.0f) {
    // Once the interval has run out, the old target becomes the new start, so the strength carries
    // on without a jump. Renewing it here also keeps the blend share below from passing 1.
    if (bodyShakeChangeTime.AddSeconds(bodyShakeInterval) < now) {
      bodyShakeChangeTime = now;
      bodyShakeFrom = bodyShakeTo;
      bodyShakeInterval = RandomFloat() * 3.0f + 0.2f;
      bodyShakeTo = RandomFloat() * 0.8f + 0.2f;
    }
    const float u = bodyShakeInterval > 0.0f ? now.Diff(bodyShakeChangeTime) / bodyShakeInterval : 1.0f;
    // Halfway from 0.4 to 0.8 the strength is 0.6, which at factor 1 gives an amplitude of 0.0012.
    // Each axis then draws its own random share of it.
    const float amplitude = ((1.0f - u) * bodyShakeFrom + u * bodyShakeTo) * shakeBodyFactor * 0.002f;
    bodyShake[2] = (2.0f * RandomFloat() - 1.0f) * amplitude;
    bodyShake[1] = (2.0f * RandomFloat() - 1.0f) * amplitude;
    bodyShake[0] = (2.0f * RandomFloat() - 1.0f) * amplitude;
  }
  if (shakeHandsFactor > 0.0f) {
    // A new random offset is set now and then; in the steps between, the spring below draws it
    // back toward 0.
    if (handsShakeNextTime < now) {
      handsShakeNextTime = now.AddSeconds(GlobalRandomGenerator().RandomValue3(0.5f, 3.0f, 5.0f));
      handsShake[0] = (2.0f * RandomFloat() - 1.0f) * shakeHandsFactor * 0.05f;
      handsShake[1] = (2.0f * RandomFloat() - 1.0f) * shakeHandsFactor * 0.05f;
    }
    man_advance_moves::StepHandShakeAxis(handsShake[1], handsShakeVelY, shakeHandsFactor, deltaT);
    man_advance_moves::StepHandShakeAxis(handsShake[0], handsShakeVelX, shakeHandsFactor, deltaT);
  } else {
    // Cleared so that a later shake does not start with leftover velocity.
    handsShakeVelX = 0.0f;
    handsShakeVelY = 0.0f;
  }
  static_cast<void>(precision);
  // Set by the body layer or a large enough turn; a gesture or a shake alone neither marks the
  // character here nor makes the method return true.
  if (changed) MarkNetworkDirty(0);
  return changed;
}

void Man::ApplyDirectControl(float& offsetX, float& offsetZ, float deltaT) {
  const ManVisualState& state = ManState();
  const std::pair<float, float> forward =
      GetMoveValueRange(state, man_advance_moves::ForwardSpeedRangeOf, std::pair<float, float>(0.0f, 0.0f));
  const std::pair<float, float> side =
      GetMoveValueRange(state, man_advance_moves::SideSpeedRangeOf, std::pair<float, float>(0.0f, 0.0f));
  // Returning before the writes keeps the offsets the animation gave. The clamps below need each
  // low bound to be no greater than its high one.
  if (SpeedRangeIsBad(forward.first, forward.second, side.first, side.second)) {
    LstF("Speed range bad: %g..%g,%g..%g", forward.first, forward.second, side.first, side.second);
    return;
  }
  const float slack = man_advance_moves::kDirectControlSlack;
  // The wanted speed may pass the move's range by the slack: with a range of 1.0 to 1.5, a wanted
  // 2.0 becomes 1.55, which over 0.1 s moves 0.155.
  offsetX = std::clamp(sideSpeedWanted, side.first - slack, side.second + slack) * deltaT;
  offsetZ = std::clamp(walkSpeedWanted, forward.first - slack, forward.second + slack) * deltaT;
}

void Man::AdvanceGestures(float deltaT, float animSpeedCoef) {
  const MovesTypeGestureMan* const gestures = Type().gestureType.Get();
  if (gestures == nullptr) return;
  ManVisualState& state = ManState();
  MoveState& layer = state.gesturesState;
  const float blendSpeed = man_advance_moves::GestureBlendSpeed(GestureMove(layer.primary.move));
  // While blending in, the gesture waits at time 0 and its layer is not advanced, so its start is
  // not lost at low weight. At the default speed and 0.05 s steps the weight goes 0.3, 0.6, 0.9,
  // 1.0.
  if (state.gestureWeight < 1.0f && layer.primary.time == 0.0f && layer.primary.move != -1) {
    state.gestureWeight = std::min(state.gestureWeight + blendSpeed * deltaT, 1.0f);
    return;
  }
  MoveStepResult result;
  bool passedEnd = false;
  gesturesLayer.Advance(layer, *gestures, deltaT, 1.0f, result, passedEnd, false, nullptr,
                        animSpeedCoef);
  if (result.finishedContext) {
    result.finishedContext->GetPhase(1.0f);
    PerformContext(result.finishedContext.Get());
  }
  // A gesture is over when its last move has run to the end and no further move waits in the path.
  const bool finished = gesturesLayer.GetPath().Empty() && layer.primary.time >= 1.0f;
  const bool forbidden = !TestDominantMove(state, [](const MoveInfoMan& move) { return move.canUseGestures; });
  if (!finished && !forbidden) return;
  // The fade out is spread over several steps. The gesture is reset once its weight reaches 0, so
  // the pose does not jump.
  state.gestureWeight -= blendSpeed * deltaT;
  if (state.gestureWeight > 0.0f) return;
  state.gestureWeight = 0.0f;
  gesturesLayer.Reset(layer, *gestures, MoveRequest(-1));
}

// True means a body move was handed on; a gesture started here does not count.
bool Man::StepMoves(int32_t precision) {
  movesLayer.UpdateFinishRequests();
  gesturesLayer.UpdateFinishRequests();
  ManVisualState& state = ManState();
  if (const MovesTypeGestureMan* const gestures = Type().gestureType.Get()) {
    MoveRequest gesture = gesturesLayer.PendingFinishRequest();
    if (gesture.move != -1) {
      // The request was taken into a local first, so clearing the pending one keeps it from being
      // played again next step.
      gesturesLayer.ClearPendingFinishRequest();
      // With no gesture playing there is nothing to move on from, so the request becomes the
      // initial move; otherwise it becomes the target of the one playing.
      if (state.gesturesState.primary.move == -1) {
        gesturesLayer.SetInitialMove(state.gesturesState, std::move(gesture));
      } else {
        bool changed = false;
        gesturesLayer.SetTarget(state.gesturesState, *gestures, changed, std::move(gesture));
      }
    }
  }
  MoveRequest wanted = movesLayer.PendingFinishRequest();
  // A move of -1 means nothing is pending.
  if (wanted.move == -1) return false;
  movesLayer.ClearPendingFinishRequest();
  PlayMoveQueued(std::move(wanted), precision < 2);
  return true;
}
