#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"

namespace man_advance_moves {
namespace {

constexpr float kMinTurn = 0.00001f;
constexpr float kShakeRest = 0.000001f;

int32_t AnimDoneEvent() {
  static const int32_t event = EntityEventTypeFromName("AnimDone");
  return event;
}

float SignOf(float value) { return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f); }

// One axis of the hand shake: the position springs back toward 0 with a
// damped velocity of bounded size.
void StepHandShakeAxis(float& position, float& velocity, float factor, float deltaT) {
  if (std::fabs(position) < kShakeRest && std::fabs(velocity) < kShakeRest) {
    position = 0.0f;
    velocity = 0.0f;
    return;
  }
  velocity -= position * 2.5f * deltaT;
  velocity = std::clamp(velocity, -0.1f * deltaT, 0.1f * deltaT);
  velocity -= velocity * deltaT * 5.0f;
  position += SignOf(velocity) * std::min(std::fabs(velocity), factor * 0.05f);
}

}  // namespace
}  // namespace man_advance_moves

bool Man::AdvanceMoves(int32_t& events, float& offsetX, float& offsetZ, float& turn, float deltaT,
                       int32_t precision) {
  events = 0;
  offsetX = 0.0f;
  offsetZ = 0.0f;
  turn = 0.0f;
  const MovesTypeMan* const type = Type().moveType.Get();
  ManVisualState& state = ManState();
  bool changed = false;
  if (type != nullptr) {
    const MoveVelocity velocity = movesLayer.GetMoveVelocity(state.movesState, *type);
    const float factor = MoveSpeedFactor(walkSpeedWanted, sideSpeedWanted, tired, velocity.vz, velocity.vx,
                                         velocity.relMin, velocity.relMax);
    MoveStepResult result;
    bool passedEnd = false;
    changed = movesLayer.Advance(state.movesState, *type, deltaT, factor, result, passedEnd, IsLocal(), nullptr);
    if (passedEnd) OnEventWithText(man_advance_moves::AnimDoneEvent(), GetCurrentMoveName());
    offsetX = result.offsetX;
    offsetZ = result.offsetZ;
    if (result.finishedContext) PerformContext(result.finishedContext.Get());
    if (result.soundEvent) {
      stepSoundWanted = true;
      soundEnvironment = InternedString(result.soundName.CStr());
      stepPending = result.evenEdge ? 1 : 2;
    }
    if (const ActionMap* const map = Type().GetActionMap(state.movesState.primary.move, movesLayer.AnimSubclass())) {
      turn = -(std::clamp(map->turnSpeed, 0.0f, 1.0f) * turnSpeedWanted * deltaT);
    }
    if (std::fabs(turn) > man_advance_moves::kMinTurn) changed = true;
    if (const MoveInfoMan* const move = ResolvedMove(state.movesState.primary.move)) {
      bodyPosition = static_cast<int32_t>(move->bodyPosition);
    }
  }

  const Time now = CurrentEntityWorld().GetGameTime();
  if (shakeBodyFactor > 0.0f) {
    if (bodyShakeChangeTime.AddSeconds(bodyShakeInterval) < now) {
      bodyShakeChangeTime = now;
      bodyShakeFrom = bodyShakeTo;
      bodyShakeInterval = RandomFloat() * 3.0f + 0.2f;
      bodyShakeTo = RandomFloat() * 0.8f + 0.2f;
    }
    const float u = bodyShakeInterval > 0.0f ? now.Diff(bodyShakeChangeTime) / bodyShakeInterval : 1.0f;
    const float amplitude = ((1.0f - u) * bodyShakeFrom + u * bodyShakeTo) * shakeBodyFactor * 0.002f;
    bodyShake[2] = (2.0f * RandomFloat() - 1.0f) * amplitude;
    bodyShake[1] = (2.0f * RandomFloat() - 1.0f) * amplitude;
    bodyShake[0] = (2.0f * RandomFloat() - 1.0f) * amplitude;
  }
  if (shakeHandsFactor > 0.0f) {
    if (handsShakeNextTime < now) {
      handsShakeNextTime = now.AddSeconds(GlobalRandomGenerator().RandomValue3(0.5f, 3.0f, 5.0f));
      handsShake[0] = (2.0f * RandomFloat() - 1.0f) * shakeHandsFactor * 0.05f;
      handsShake[1] = (2.0f * RandomFloat() - 1.0f) * shakeHandsFactor * 0.05f;
    }
    man_advance_moves::StepHandShakeAxis(handsShake[1], handsShakeVelY, shakeHandsFactor, deltaT);
    man_advance_moves::StepHandShakeAxis(handsShake[0], handsShakeVelX, shakeHandsFactor, deltaT);
  } else {
    handsShakeVelX = 0.0f;
    handsShakeVelY = 0.0f;
  }
  static_cast<void>(precision);
  if (changed) MarkNetworkDirty(0);
  return changed;
}
