/*
 * Advances a character by one step and commits the result. Simulate first drops non-finite input,
 * then takes one path: nothing more for a dead body at rest, the controller's step, a ladder step,
 * the short remote update, or the full movement. The full movement works on a copy of the visual
 * state, which FinishMovedStep writes back only if it is finite. The order matters, since
 * lastPrimaryState, the impulses and fallingFree are set at one point of the step and read at
 * another.
 */
#include <algorithm>
#include <cmath>

#include <atomic>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/ai_noise.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"
#include "game/characters/simulation/man_potential_state.h"
#include "objects/object_network.h"
#include "src/base_world/entity_flags.h"

namespace man_simulate {
namespace {

constexpr float kHunchRate = 6.0f;
constexpr int32_t kProneBodyPosition = 2;
constexpr float kFastPeriod = 1.0f / 30.0f;
constexpr float kAIPeriod = 0.2f;
constexpr float kRestPeriod = 0.2f;
constexpr float kCloseRestPeriod = 0.1f;
constexpr float kWakeSeconds = 5.0f;
constexpr float kHideBodyRate = 0.1f;
constexpr float kCoverGrassStep = 0.07f;
constexpr float kImpulseLevelMass = 5.0f;
constexpr float kImpulseCutMass = 60.0f;
constexpr float kMinImpulseSquared = 0.0001f;

// Shared by all characters; relaxed order is enough because the number guards no other data.
std::atomic<int64_t> gDroppedInputs{0};

// A non-finite wanted speed from a remote update or a script would spread
// into the moves and the transform: it is dropped, counted and reported on
// the first drop and every power of two after.
void DropIfNotFinite(float& value, const char* name) {
  if (std::isfinite(value)) return;
  value = 0.0f;
  Man::CountDroppedInput(name);
}

// current moved toward wanted by at most limit.
float ApproachBy(float current, float wanted, float limit) {
  // limit must not be negative, as std::clamp needs its low bound no greater than its high one;
  // Simulate's check of deltaT ensures this for the rate-based caller.
  return current + std::clamp(wanted - current, -limit, limit);
}

int32_t AnimStateChangedEvent() {
  static const int32_t event = EntityEventTypeFromName("AnimStateChanged");
  return event;
}

// Exact float comparison on purpose: the slightest advance in time or factor counts as a new state
// and voids the cached check result.
bool SamePrimaryState(const MoveState& a, const MoveState& b) {
  return a.primary.move == b.primary.move && a.primary.time == b.primary.time && a.primaryFactor == b.primaryFactor;
}

}  // namespace
}  // namespace man_simulate

bool Man::IsDeadPosture() const { return CurrentUpDegree() == static_cast<int32_t>(UpDegree::Dead); }

void Man::Simulate(float deltaT, int32_t precision) {
  const ProfilerScope scope("manSimulate", "Man::Simulate");
  // A bad step length would spread into every smoothed value below.
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  // Counted before the exits below, so time also runs for a dead body at rest.
  simulatedTime += deltaT;
  man_simulate::DropIfNotFinite(walkSpeedWanted, "walkSpeedWanted");
  man_simulate::DropIfNotFinite(sideSpeedWanted, "sideSpeedWanted");
  man_simulate::DropIfNotFinite(turnSpeedWanted, "turnSpeedWanted");

  if (IsDeadAtRest()) return;
  DecayOwnNoise(deltaT);

  // Keeps the real step length for the flag, because deltaT may be replaced by the external
  // clock's step below.
  const float frameDeltaT = deltaT;
  if (characterController != nullptr) {
    SimulateWithController(deltaT, precision);
    return;
  }
  if (externalTimeStep) deltaT = ExternalClockStep();
  // Only an item on its way starts a change here: the hands keep what the
  // inventory put in them without naming it on its way.
  if (GetEntityTakenToHands() != nullptr) UpdateHandsChange();

  if (LadderStep(deltaT, precision)) return;

  if (!IsLocal() && RemoteUpdateDue()) {
    SimulateRemoteUpdate(deltaT, precision);
    UpdateFlagProxy(frameDeltaT, precision);
    return;
  }

  ApplyStepImpulse();
  ManVisualState& current = ManState();
  // The cached result holds only while the primary move, its time and its factor equal those
  // FinishMovedStep stored at the end of the last full step.
  if (!man_simulate::SamePrimaryState(current.movesState, lastPrimaryState)) potentialCheckResult = kNoPotentialResult;
  const Vector3& speed = current.Speed();
  // Sideways speed counts for a twentieth: the 0.09 limit is reached by 0.3 m/s of vertical speed
  // alone or by 6 m/s along x alone.
  const float contactSpeed =
      (0.05f * speed.x) * (0.05f * speed.x) + speed.y * speed.y + (0.05f * speed.z) * (0.05f * speed.z);
  if (!IsOnLand() && !(HasObjectContact() && contactSpeed < 0.09f) && !externalTimeStep) RaiseLevelMark(0.3f);
  // Must be set before ChooseSimulationPeriods, which reads it, and before any contact check of
  // this step, where a falling character stops ignoring what it could step onto.
  fallingFree = freeFallTime < freeFallMark;
  ChooseSimulationPeriods(precision);

  const float leanBefore = leanZRot;
  StepLean(deltaT);
  if (std::fabs(leanZRot) > 0.01f && IsLocal()) {
    LimitLeanByCollision();
    UpdateLeanAdjustment();
  }
  // Compared after the collision limit, so what counts is the lean that remains; a change
  // refreshes the aim points even if the body did not move.
  const bool leanChanged = leanZRot != leanBefore;
  if (leanChanged) UpdateLeanAdjustment();
  UpdateShakeAdjustments();

  // A scratch copy: the entity's own state keeps the old frame and speed until FinishMovedStep
  // accepts this one.
  ManVisualState moving(current);
  if (const Matrix4* const pendingRemote = PendingRemoteTransform()) lastReceivedPosition = pendingRemote->position;
  const bool moved = MoveAndValidate(moving, deltaT, precision);
  AimStep(deltaT, moved);

  if (std::fabs(hunchWanted - hunch) > 0.01f) {
    const float step = std::clamp(hunchWanted - hunch, -man_simulate::kHunchRate * deltaT,
                                  man_simulate::kHunchRate * deltaT);
    // A remaining step under 0.04 snaps to the target. At deltaT 0.05 the limit is 0.3, so going
    // from 0 to 0.5 takes two steps, 0.3 and then 0.2.
    hunch = std::fabs(step) >= 0.04f ? hunch + step : hunchWanted;
    UpdateHunchAdjustment();
  } else {
    // Once reached, the wanted hunch falls back to 0, so the body straightens again unless it is
    // requested anew.
    hunchWanted = 0.0f;
  }
  // Impulses last for one step; left in place they would be met again by the next
  // ApplyStepImpulse.
  ClearImpulses();
  EmitStepNoise();

  FinishMovedStep(moving, moved || leanChanged, deltaT);
  SimulateDrowning(deltaT);
  BasicSimulation(deltaT, precision);
  Person::Simulate(deltaT, precision);
  UpdateFlagProxy(frameDeltaT, precision);
}

float Man::ExternalClockStep() {
  // The dedicated server's sound scene is the dummy one, whose clock
  // always reads 0: after the first such step no time passes.
  constexpr int32_t kSoundSceneClock = 0;
  // A stored value of -50 gives one step of 0.05 s; a positive one would give negative time and is
  // held at 0.
  const float seconds = std::max(static_cast<float>(kSoundSceneClock - externalClockSeq) * 0.001f, 0.0f);
  externalClockSeq = kSoundSceneClock;
  return seconds;
}

// What both movement paths do once the body has its new state: the entity
// takes it, the move change is told, the aim points and the last-step
// summary follow, the breath and the cover grass step.
void Man::FinishMovedStep(const ManVisualState& moved, bool movedOrLeaned, float deltaT) {
  ManVisualState& current = ManState();
  const Matrix4& frame = moved.Transform();
  const bool finite = frame.position.IsFinite() && frame.orientation.Aside().IsFinite() &&
                      frame.orientation.Up().IsFinite() && frame.orientation.Direction().IsFinite();
  // A state that went bad on the way keeps the body where it was.
  if (finite && moved.Speed().IsFinite()) {
    Move(frame);
    current.SetSpeed(moved.Speed());
  } else {
    CountDroppedInput("moved state");
  }
  // Has to come before lastPrimaryState is overwritten below, or no change would ever be seen.
  if (current.movesState.primary.move != lastPrimaryState.primary.move) {
    OnEventWithText(man_simulate::AnimStateChangedEvent(), GetCurrentMoveName());
  }
  ppeHndls.Clear();
  if (movedOrLeaned) UpdateAimPoints(current.Transform());
  lastPrimaryState = current.movesState;
  if (breathReserve < holdBreath) holdBreath = breathReserve;
  // The reserve drains while holdBreath is above 0.5 and refills below it: 0.1 per second lost at
  // 1, 0.1 gained at 0. Tiredness lowers the ceiling it can refill to.
  breathReserve -= (holdBreath - 0.5f) * 0.2f * deltaT;
  breathReserve = std::clamp(breathReserve, 0.0f, std::max(1.0f - tired, 0.0f));
  // The cap is per step, not per second: with a difference of 1, a step of 0.05 s moves the height
  // by 0.05, and one of 0.2 s by only 0.07.
  coverGrassHeight += std::clamp((coverGrassHeightWanted - coverGrassHeight) * deltaT,
                                 -man_simulate::kCoverGrassStep, man_simulate::kCoverGrassStep);
}

bool Man::IsDeadAtRest() const {
  if (!IsDestroyed() || HierParent() != nullptr) return false;
  const ManVisualState& state = ManState();
  // The last queued move decides, or the current one if none is queued. With an empty queue only
  // move 0, played to time 1, passes; any queued move above 0 keeps the body simulated.
  const int32_t queued = movesLayer.GetLastQueuedMove();
  const int32_t last = queued >= 0 ? queued : state.movesState.primary.move;
  if (last > 0) return false;
  return state.movesState.primary.move >= 0 && state.movesState.primary.time >= 1.0f;
}

void Man::SimulateRemoteUpdate(float deltaT, int32_t precision) {
  int32_t events = 0;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  float turn = 0.0f;
  // The offsets and the turn are required outputs but are not applied here, so the moves
  // themselves do not displace a remote character.
  AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
  if (hideBody >= 1.0f) {
    ClearFlags(zrn::EntityFlags::kVisible, false);
  } else if (hideBodyWanted > 0.0f && IsDeadPosture()) {
    // At 0.1 per second, going from 0 to 1 takes ten seconds of simulated time, after which the
    // branch above clears the visible flag.
    hideBody = man_simulate::ApproachBy(hideBody, hideBodyWanted, man_simulate::kHideBodyRate * deltaT);
    ManVisualState sunk(ManState());
    sunk.SetPosition(sunk.Position() + Vector3(0.0f, -hideBody, 0.0f));
    GroundTest(sunk, 0.0f, deltaT, true);
    Move(sunk.Transform());
  }
  Person::Simulate(deltaT, precision);
  ClearImpulses();
  // Voids the cached check, so the next full step cannot reuse a result from before this update.
  potentialCheckResult = kNoPotentialResult;
}

void Man::ApplyStepImpulse() {
  Vector3 impulse = ImpulseForce();
  const Vector3 torque = ImpulseTorque();
  // A bad impulse would carry the body anywhere: it is dropped whole.
  if (!impulse.IsFinite() || !torque.IsFinite()) {
    ClearImpulses();
    CountDroppedInput("impulse");
    return;
  }
  const float squared = impulse.SquaredSize();
  if (!(squared > man_simulate::kMinImpulseSquared)) return;
  // Receives the full impulse, before any cut. With a mass of 80, one above 400 also raises the
  // level mark, and one above 4800 is shortened to 4800 with its torque unchanged.
  OnImpulse(impulse, torque);
  const float mass = GetMass();
  const float levelMass = man_simulate::kImpulseLevelMass * mass;
  if (squared <= levelMass * levelMass) return;
  lastMoveTime = CurrentEntityWorld().GetGameTime();
  RaiseLevelMark(1.0f);
  const float cutMass = man_simulate::kImpulseCutMass * mass;
  if (squared <= cutMass * cutMass) return;
  impulse *= cutMass / std::sqrt(squared);
  // Cleared first so that the shortened impulse replaces the stored one instead of adding to it.
  ClearImpulses();
  AddImpulse(impulse, torque);
}

// A local character always gets the fast period. A remote one gets it while falling or until
// fullPrecisionUntil, and otherwise rests at 0.2 s for a precision above 0 and 0.1 s for the rest.
void Man::ChooseSimulationPeriods(int32_t precision) {
  if (IsLocal()) {
    SetSimulationPrecisions(man_simulate::kFastPeriod, man_simulate::kAIPeriod);
    SetSecondaryPrecisions(0.0f);
    return;
  }
  if (CurrentEntityWorld().GetGameTime() < fullPrecisionUntil || fallingFree) {
    SetSimulationPrecisions(man_simulate::kFastPeriod, man_simulate::kAIPeriod);
    SetSecondaryPrecisions(man_simulate::kCloseRestPeriod);
    return;
  }
  const float period = precision > 0 ? man_simulate::kRestPeriod : man_simulate::kCloseRestPeriod;
  SetSimulationPrecisions(period, man_simulate::kAIPeriod);
  SetSecondaryPrecisions(period);
}

void Man::SimulateDrowning(float deltaT) {
  const bool inWater = waterDepth > 0.0f;
  // Set before the early returns, so that leaving the water clears the contact, and clients keep
  // it up to date although only the server deals the damage.
  SetWaterContact(inWater);
  if (!inWater) return;
  Vector3 headAxis;
  if (GetHeadAxisPosition(ManState(), headAxis)) return;
  if (!CurrentObjectNetwork().IsServer()) return;
  const float damage = DrowningDamageOf(waterDepth, bodyPosition == man_simulate::kProneBodyPosition, deltaT);
  if (damage > 0.0f) LocalDamage(Vector3(), damage, 0.0f);
}

// Logs on every failed call, unlike CountDroppedInput, which thins its reports out.
bool Man::CheckTransform() const {
  const char* const fault = ManTransformFault(ManState().Transform());
  if (fault == nullptr) return true;
  LstF("%s", fault);
  return false;
}

void Man::CountDroppedInput(const char* name) {
  const int64_t count = man_simulate::gDroppedInputs.fetch_add(1, std::memory_order_relaxed) + 1;
  // True for powers of two only: 4 & 3 is 0 and gets logged, 5 & 4 is 4 and stays silent.
  // fetch_add gives each caller its own count, so no report is doubled between threads.
  if ((count & (count - 1)) == 0) {
    LstF("Man::Simulate: dropped a non-finite %s (%lld dropped so far)", name, static_cast<long long>(count));
  }
}

int64_t Man::DroppedNonFiniteInputs() { return man_simulate::gDroppedInputs.load(std::memory_order_relaxed); }
