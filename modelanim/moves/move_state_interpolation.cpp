// A moves layer's state between two snapshots of a character: the two
// snapshots' moves are matched so that a blend or a phase never jumps.

#include <cmath>
#include <utility>

#include "modelanim/moves/move_state.h"

namespace {


// The playback a state rests on (its weight is about 1), else null.
const MovePlayback* RestingOn(const MoveState& state) {
  if (state.primaryFactor >= kMoveWeightOne) return &state.primary;
  // The secondary's weight is the remainder, so a primaryFactor of about 0 means the state rests
  // on the secondary.
  if (1.0f - state.primaryFactor >= kMoveWeightOne) return &state.secondary;
  return nullptr;
}

// Move, context and window come from playback; the other snapshot contributes its phase alone.
MovePlayback Lerped(const MovePlayback& playback, float otherTime, float t) {
  MovePlayback result = playback;
  result.time = MovePhaseLerp(playback.time, otherTime, t);
  result.dtime = 0.0f;
  return result;
}

// The heavier move made the primary.
MoveState Turned(const MoveState& state) {
  MoveState turned = state;
  if (turned.primaryFactor < 0.5f) {
    std::swap(turned.primary, turned.secondary);
    turned.primaryFactor = 1.0f - turned.primaryFactor;
  }
  return turned;
}

}  // namespace

// The cases run from the closest match to none. The result is built in out and stored after the
// last read of a and b, so result may be the same object as either. The matched cases leave
// finished and blendProgress as result had them.
void MoveState::Interpolate(const MoveState& a, const MoveState& b, float t, MoveState& result) {
  MoveState out = result;
  if (a.primary.move == b.primary.move && a.secondary.move == b.secondary.move) {
    out.primary = Lerped(a.primary, b.primary.time, t);
    out.secondary = Lerped(a.secondary, b.secondary.time, t);
    out.primaryFactor = a.primaryFactor + t * (b.primaryFactor - a.primaryFactor);
    result = std::move(out);
    return;
  }
  if (a.primary.move == b.secondary.move && a.secondary.move == b.primary.move) {
    out.primary = Lerped(a.primary, b.secondary.time, t);
    out.secondary = Lerped(a.secondary, b.primary.time, t);
    // The same two moves with their roles exchanged, so b's weight is turned round: 0.8 in a and
    // 0.4 in b head for 0.6, which at t 0.5 gives 0.7.
    out.primaryFactor = a.primaryFactor + t * ((1.0f - b.primaryFactor) - a.primaryFactor);
    result = std::move(out);
    return;
  }
  const MovePlayback* const restA = RestingOn(a);
  if (restA != nullptr && b.secondary.move == restA->move) {
    out.primary = Lerped(*restA, b.secondary.time, t);
    out.secondary = b.primary;
    // The move a rests on fades from full weight to the share b leaves it: with b.primaryFactor
    // 0.3 and t 0.5 that is 0.5 + 0.35 = 0.85.
    out.primaryFactor = (1.0f - t) + t * (1.0f - b.primaryFactor);
    result = std::move(out);
    return;
  }
  const MovePlayback* const restB = RestingOn(b);
  if (restB != nullptr) {
    const MovePlayback* first = &a.primary;
    const MovePlayback* second = &a.secondary;
    // When a rests on its primary, its secondary is tried first for the match.
    if (restA != nullptr && restA == &a.primary) std::swap(first, second);
    const MovePlayback* matched = first->move == restB->move ? first : (second->move == restB->move ? second : nullptr);
    if (matched != nullptr) {
      const float weight = matched == &a.primary ? a.primaryFactor : 1.0f - a.primaryFactor;
      const MovePlayback& remaining = matched == &a.primary ? a.secondary : a.primary;
      // Lerped starts from b's playback here, so t is reversed: at t 0 the phase is the one a had.
      out.primary = Lerped(*restB, matched->time, 1.0f - t);
      out.secondary = remaining;
      out.primaryFactor = (1.0f - t) * weight + t;
      result = std::move(out);
      return;
    }
  }
  const MoveState turnedA = Turned(a);
  const MoveState turnedB = Turned(b);
  if (turnedA.primaryFactor >= kMoveWeightOne && turnedB.primaryFactor >= kMoveWeightOne) {
    out = turnedB;
    // Neither snapshot is blending, so b's move is shown and its phase is run back by the part of
    // the last step not yet reached.
    float time = turnedB.primary.time - (1.0f - t) * turnedB.primary.dtime;
    // Brings a negative phase back into the circle: -0.03 rounds -0.53 to -1 and becomes 0.97.
    if (time <= -0.001f) time -= std::nearbyint(time - 0.5f);
    out.primary.time = time;
    out.primary.dtime = 0.0f;
    result = std::move(out);
    return;
  }
  // Nothing can be matched, so the nearer snapshot is taken whole; exactly halfway is still a.
  result = t > 0.5f ? b : a;
}
