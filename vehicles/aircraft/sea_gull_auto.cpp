// The sea gull's autopilot: the decision step that sends the bird on to
// its move target or holds it where it is, the wanted heading, height and
// speed by the target's distance, the controls that fly them, the
// kinematic flight of a distant bird, landing and taking off, and the
// functions its state machines call.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/math/matrix3.h"
#include "core/math/scalar.h"
#include "core/random/random_generator.h"
#include "entities/entity_fsm_functions.h"
#include "entities/entity_world.h"
#include "entities/fsm_entity_type.h"
#include "landscape/landscape.h"
#include "vehicles/aircraft/sea_gull.h"

namespace sea_gull_auto {
namespace {

constexpr float kPi = 3.14159265f;
// State-machine parameters are outside input: each is cut to this.
constexpr float kLargestOffset = 10000.0f;
constexpr float kLargestBrake = 100.0f;
constexpr float kLargestAction = 65535.0f;

// Headings count from +z towards +x: (1, 0, 0) gives pi/2. FlyKinematic turns them back with sin
// for x and cos for z.
float HeadingOf(const Vector3& direction) { return std::atan2(direction.x, direction.z); }

// Brings an angle into -pi ... pi, so that a turn takes the shorter way: 3.5 becomes about -2.78.
// std::fmod keeps the sign of its argument, hence the added full turn for negative results. A
// non-finite angle gives 0, which asks for no turn.
float WrapAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  angle = std::fmod(angle + kPi, 2.0f * kPi);
  if (angle < 0.0f) angle += 2.0f * kPi;
  return angle - kPi;
}

// A missing or non-finite parameter gives the fallback as it is; the limit applies to given values
// alone.
float Parameter(std::span<const float> parameters, size_t index, float fallback, float limit) {
  if (index >= parameters.size() || !std::isfinite(parameters[index])) return fallback;
  return std::clamp(parameters[index], -limit, limit);
}

// The state machines run on every bird each step: the kind tag answers
// without a cast through the class hierarchy.
SeaGullAuto* BirdOf(Entity& owner) {
  return owner.IsKindOf(NetworkObjectKind::SeaGullAuto) ? static_cast<SeaGullAuto*>(&owner)
                                                        : nullptr;
}

// The name is a template argument, so every action gets a plain function of its own that fits the
// table, while RunAction keeps the single list of what the names do.
template <const char* kName>
void RunNamed(Entity& owner, const float* parameters, int32_t count) {
  if (SeaGullAuto* const bird = BirdOf(owner)) {
    // A negative count is taken as none; cast to size_t unchanged it would become a huge span.
    bird->RunAction(kName, std::span<const float>(parameters, static_cast<size_t>(std::max(count, 0))));
  }
}

// Answers 1 or 0. An entity of another kind and a name the bird does not define both read as 0.
template <const char* kName>
float TestNamed(Entity& owner, const float*, int32_t) {
  SeaGullAuto* const bird = BirdOf(owner);
  return bird != nullptr && bird->TestCondition(kName).value_or(false) ? 1.0f : 0.0f;
}

void DoNothing(Entity&, const float*, int32_t) {}

// Named arrays rather than literals, because a string literal cannot be a template argument.
constexpr char kRandomMove[] = "randomMove";
constexpr char kRandomMoveLand[] = "randomMoveLand";
constexpr char kStop[] = "stop";
constexpr char kRelativeMove[] = "relativeMove";
constexpr char kWait[] = "wait";
constexpr char kSetTimer[] = "setTimer";
constexpr char kSwitchAction[] = "switchAction";
constexpr char kSetNoBackwards[] = "setNoBackwards";
constexpr char kBreak[] = "break";
constexpr char kLandAction[] = "land";
constexpr char kMoveCompleted[] = "moveCompleted";
constexpr char kWaitCompleted[] = "waitCompleted";
constexpr char kTimeElapsed[] = "timeElapsed";
constexpr char kMoveCompletedVertical[] = "moveCompletedVertical";

// The tables below pair functions with names by index, so this order must match kActionNames. A
// new action needs its place in both, a row in kActionsIn and kActionsOut, a raised count in the
// two factories and a branch in RunAction.
const FSMEntityActionFunc kActions[] = {
    FSMEntityActionFunc(&RunNamed<kRandomMove>),     FSMEntityActionFunc(&RunNamed<kRandomMoveLand>),
    FSMEntityActionFunc(&RunNamed<kStop>),           FSMEntityActionFunc(&RunNamed<kRelativeMove>),
    FSMEntityActionFunc(&RunNamed<kWait>),           FSMEntityActionFunc(&RunNamed<kSetTimer>),
    FSMEntityActionFunc(&RunNamed<kSwitchAction>),   FSMEntityActionFunc(&RunNamed<kSetNoBackwards>),
    FSMEntityActionFunc(&RunNamed<kBreak>),          FSMEntityActionFunc(&RunNamed<kLandAction>),
};
const FSMEntityActionFunc kNothing(&DoNothing);
constexpr const char* kActionNames[] = {kRandomMove,   kRandomMoveLand, kStop,           kRelativeMove, kWait,
                                        kSetTimer,     kSwitchAction,   kSetNoBackwards, kBreak,        kLandAction};
const FSMNamedFunction<FSMEntityActionFunc> kActionsIn[] = {
    {kActionNames[0], &kActions[0]}, {kActionNames[1], &kActions[1]}, {kActionNames[2], &kActions[2]},
    {kActionNames[3], &kActions[3]}, {kActionNames[4], &kActions[4]}, {kActionNames[5], &kActions[5]},
    {kActionNames[6], &kActions[6]}, {kActionNames[7], &kActions[7]}, {kActionNames[8], &kActions[8]},
    {kActionNames[9], &kActions[9]},
};
const FSMNamedFunction<FSMEntityActionFunc> kActionsOut[] = {
    {kActionNames[0], &kNothing}, {kActionNames[1], &kNothing}, {kActionNames[2], &kNothing},
    {kActionNames[3], &kNothing}, {kActionNames[4], &kNothing}, {kActionNames[5], &kNothing},
    {kActionNames[6], &kNothing}, {kActionNames[7], &kNothing}, {kActionNames[8], &kNothing},
    {kActionNames[9], &kNothing},
};
// Paired by index with the rows of kConditionNames.
const FSMEntityConditionFunc kConditions[] = {
    FSMEntityConditionFunc(&TestNamed<kMoveCompleted>),
    FSMEntityConditionFunc(&TestNamed<kWaitCompleted>),
    FSMEntityConditionFunc(&TestNamed<kTimeElapsed>),
    FSMEntityConditionFunc(&TestNamed<kMoveCompletedVertical>),
};
const FSMNamedFunction<FSMEntityConditionFunc> kConditionNames[] = {
    {kMoveCompleted, &kConditions[0]},
    {kWaitCompleted, &kConditions[1]},
    {kTimeElapsed, &kConditions[2]},
    {kMoveCompletedVertical, &kConditions[3]},
};

}  // namespace
}  // namespace sea_gull_auto

const FSMConditionFactory& SeaGullFSMConditions() {
  using namespace sea_gull_auto;
  // Built at the first call and kept for the program's life. The count is written by hand and must
  // follow the rows of kConditionNames; the entity's own conditions are passed along for the names
  // not found here.
  static const FSMConditionTable table(kConditionNames, 4, &EntityFSMConditions(), nullptr, "condition");
  return table;
}

const FSMActionFactory& SeaGullFSMActionsIn() {
  using namespace sea_gull_auto;
  static const FSMActionTable table(kActionsIn, 10, &EntityFSMActionsIn(), nullptr, "action");
  return table;
}

const FSMActionFactory& SeaGullFSMActionsOut() {
  using namespace sea_gull_auto;
  static const FSMActionTable table(kActionsOut, 10, &EntityFSMActionsOut(), nullptr, "action");
  return table;
}

// The wait ends at the moment of creation, so a new bird may move at once.
SeaGullAuto::SeaGullAuto(SeaGullType* type) : SeaGull(type), waitUntil(CurrentEntityWorld().GetGameTime()) {
  AttachToNativeClass("SeaGull");
}

float SeaGullAuto::SurfaceAt(float x, float z) const {
  // A bird's heights are over the sea's surface, not its floor: measured
  // from the floor, a bird over deep water would fly under it.
  return SurfaceAboveWaterAt(x, z);
}

float SeaGullAuto::SurfaceAboveWaterAt(float x, float z) const {
  const Landscape* const landscape = CurrentLandscape();
  // Without a landscape the surface counts as height 0.
  return landscape != nullptr ? landscape->SurfaceYAboveWater(x, z, nullptr, nullptr, nullptr) : 0.0f;
}

// Sets the controls together with their wanted values, so nothing is left for the flight model to
// follow back up. The move target and moveFlags stay, and a later FlyTo with a distant target
// takes the bird out of kLanded.
void SeaGullAuto::Land() {
  wingPhase = 0.5f;
  restPose = 1.0f;
  rpm = rpmWanted = mainRotor = mainRotorWanted = 0.0f;
  cyclicForwardWanted = cyclicAsideWanted = wingDive = wingDiveWanted = thrust = thrustWanted = 0.0f;
  pilotHeight = 0.0f;
  state = kLanded;
  pilotSpeed = Vector3(0.0f, 0.0f, 0.0f);
}

// Puts engine and lift at their flying values at once instead of letting them follow. The state is
// not touched: FlyTo handles kLanded together with kHover and moves on from there by the target's
// distance.
void SeaGullAuto::TakeOff(float height) {
  pilotHeight = std::isfinite(height) ? height : 0.0f;
  mainRotorWanted = mainRotor = 1.5f;
  wingPhase = restPose = cyclicForwardWanted = wingDive = thrust = 0.0f;
  rpmWanted = rpm = 1.0f;
}

bool SeaGullAuto::Command(const char* text) {
  if (text != nullptr && strcasecmp(text, "landed") == 0) {
    Land();
    return true;
  }
  if (text != nullptr && strcasecmp(text, "airborne") == 0) {
    // Uses the height wanted last, which is 0 straight after "landed".
    TakeOff(pilotHeight);
    return true;
  }
  return CameraHolder::Command(text);
}

// --- the decision step -----------------------------------------------------------------------------

void SeaGullAuto::Think() {
  // A destroyed bird of an area decides nothing more; Simulate gives it fixed controls.
  if (InAmbientArea() && IsDestroyed()) return;
  const Time now = CurrentEntityWorld().GetGameTime();
  // Read before FleeCamera, which may set another target; this copy is used only when the bird
  // does not flee.
  const Vector3 target = MoveTarget();
  if (FleeCamera()) {
    // Flying off.
  } else if ((moveFlags & kHoverAtTarget) != 0 && InAmbientArea()) {
    // Its own position as the target makes the horizontal distance 0, so FlyTo settles into
    // hovering or landing; the speed is then stopped outright.
    FlyTo(CurrentState().Position());
    CurrentState().SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
  } else if (target.SquaredSize() > 0.5f && !(now < waitUntil)) {
    FlyTo(target);
  } else {
    Vector3 here = CurrentState().Position();
    // When hovering or landing, the hold point lies on the surface, so the wanted height shrinks
    // to FlyTo's bonus. Otherwise the bird's present height is kept.
    if ((moveFlags & (kHoverAtTarget | kLand)) != 0) here.y = SurfaceAboveWaterAt(here.x, here.z);
    FlyTo(here);
    if ((moveFlags & kNoBackwards) != 0) {
      EntityVisualState& visual = CurrentState();
      // Transform takes a world vector into model axes and the product takes it back. Just the
      // backward part is removed; sideways and vertical speed remain.
      Vector3 model = visual.Orientation().Transform(visual.Speed());
      if (model.z < 0.0f) {
        model.z = 0.0f;
        visual.SetSpeed(visual.Orientation() * model);
      }
    }
  }
  // A bird no state machine leads wanders: a new random move once it got
  // where it was going.
  if (FSMSlotCount() == 0 && !(now < waitUntil) && TestCondition("moveCompleted").value_or(false)) {
    // Empty parameters mean the type's own reach and heights. RandomMove also clears
    // kHoverAtTarget, which would otherwise hold an area's bird in place.
    RandomMove({}, false);
  }
}

void SeaGullAuto::FlyTo(const Vector3& target) {
  using namespace sea_gull_auto;
  const SeaGullType& type = Type();
  const EntityVisualState& visual = CurrentState();
  // Kept above zero because the approach divides by it.
  const float brake = std::max(type.brakeDistance, 0.01f);
  const Vector3 delta = target - visual.Position();
  const Vector3 local = visual.Orientation().Transform(delta);
  // Squared horizontal distance, so the limits below are squares too: 400 brake² stands for 20
  // brake distances.
  const float g = local.x * local.x + local.z * local.z;
  const float ground = SurfaceAt(target.x, target.z);
  float bonus = 0.0f;
  // The limits for entering and leaving a state differ, so a bird near one does not flicker
  // between two. With a brake distance of 2, approach turns to hover below 40 units and hover back
  // to approach above 50; approach turns to straight above 120 and straight back below 100.
  switch (state) {
    case kApproach: {
      pilotHeading = std::atan2(delta.x, delta.z);
      // Grows to 1 at 50 brake distances. At 20 of them it is 0.4, which gives a bonus of 0.18
      // avgHeight and a speed of 0.23 maxSpeed, so the bird sinks and slows as it nears.
      const float s = std::clamp(std::sqrt(g) * 0.02f / brake, 0.0f, 1.0f);
      bonus = (0.2f * s + 0.1f) * type.avgHeight;
      pilotHeight = std::max(target.y - ground, 0.0f) + bonus;
      pilotSpeed = Vector3(0.0f, 0.0f, (0.9f * s + 0.1f) * type.maxSpeed * 0.5f);
      rpmWanted = 1.0f;
      if (g < 400.0f * brake * brake) {
        state = kHover;
      } else if (local.z > 2.0f * std::fabs(local.x) && g > 3600.0f * brake * brake) {
        state = kStraight;
      }
      break;
    }
    case kStraight:
      pilotHeading = std::atan2(delta.x, delta.z);
      bonus = type.avgHeight;
      pilotHeight = target.y - ground + bonus;
      pilotSpeed = Vector3(0.0f, 0.0f, type.maxSpeed);
      rpmWanted = 1.0f;
      if (g < 2500.0f * brake * brake) state = kApproach;
      break;
    case kHover:
    case kLanded: {
      // Close to the target the direction to it swings wildly, so the bird keeps the heading it
      // has.
      pilotHeading = HeadingOf(visual.Orientation().Direction());
      const float speed2 = visual.Speed().SquaredSize();
      const float fast = 0.2f * type.maxSpeed;
      // The larger of a distance term and a speed term, so landing needs the bird both near and
      // slow. With maxSpeed 20 and avgHeight 10 the first reaches 1 at 10 units and the second 1
      // at speed 4; above 0.2 the bird hovers, below 0.1 it lands, and in between the state stays.
      bonus = std::max(Interpolate(std::sqrt(g), 0.05f * type.maxSpeed, 0.5f * type.maxSpeed, 0.0f, 0.1f * type.avgHeight),
                       Interpolate(speed2, 0.0f, fast * fast, 0.0f, 0.05f * type.maxSpeed));
      pilotHeight = target.y - ground + bonus;
      // Asks for half the remaining offset per second: 4 units to the side give a sideways speed
      // of 2.
      pilotSpeed = local * 0.5f;
      if (g > 625.0f * brake * brake) {
        state = kApproach;
      } else if (bonus > 0.02f * type.avgHeight) {
        // A bird whose engine has run down gets level controls and full engine speed at once, so
        // it can lift off without waiting for the engine to follow.
        if (rpm < 0.5f) {
          ResetControls();
          rpmWanted = rpm = 1.0f;
        }
        state = kHover;
      } else if (bonus < 0.01f * type.avgHeight) {
        rpmWanted = 0.0f;
        pilotSpeed = Vector3(0.0f, 0.0f, 0.0f);
        state = kLanded;
        // Aims slightly below the target so the bird presses onto the ground; the clamp below
        // turns a negative height into 0.
        pilotHeight -= 0.02f * type.avgHeight;
      }
      break;
    }
    default: break;
  }
  // The finite test comes first because std::clamp lets a NaN through. The upper bounds are kept
  // at 0 or more since std::clamp needs its bounds in order.
  pilotHeight = std::clamp(std::isfinite(pilotHeight) ? pilotHeight : 0.0f, 0.0f, std::max(type.maxHeight, 0.0f));
  const float most = std::max(type.maxSpeed, 0.0f);
  if (!pilotSpeed.IsFinite()) pilotSpeed = Vector3(0.0f, 0.0f, 0.0f);
  pilotSpeed.x = std::clamp(pilotSpeed.x, -0.33f * most, 0.33f * most);
  pilotSpeed.y = std::clamp(pilotSpeed.y, -0.5f * most, 0.5f * most);
  pilotSpeed.z = std::clamp(pilotSpeed.z, std::min(type.minSpeed, most), most);
  // Comes after the limits, so the slowing for terrain has the last word on the forward speed.
  if (bonus > 0.0f && state != kLanded) AvoidTerrainAhead(bonus);
}

// Looks at the surface three seconds ahead at the present speed and slows the bird if it would be
// too low there, giving it time to climb. If it lacks 5 units of height, the forward speed is held
// to 10; if it lacks 10, to 0.
void SeaGullAuto::AvoidTerrainAhead(float heightBonus) {
  using namespace sea_gull_auto;
  const EntityVisualState& visual = CurrentState();
  const Vector3 ahead = visual.Position() + visual.Speed() * 3.0f;
  const float climb = SurfaceAt(ahead.x, ahead.z) + heightBonus - visual.Position().y;
  if (climb > 0.0f) pilotSpeed.z = std::min(std::max(pilotSpeed.z, -0.5f), Interpolate(climb, 0.0f, 10.0f, 20.0f, 0.0f));
}

// --- the step --------------------------------------------------------------------------------------

void SeaGullAuto::Simulate(float deltaT, int32_t importance) {
  StepMoves(deltaT);
  UpdateVoice();
  if (importance >= 2) {
    FlyKinematic(deltaT);
    return;
  }
  // Decisions are made where the bird is local and not steered by hand; elsewhere the wanted
  // values are flown as they stand.
  if (!Manual() && IsLocal()) {
    Think();
    // Kept at the present time so that a bird that becomes distant decides again as soon as the
    // clock moves on.
    nextThinkTime = CurrentEntityWorld().GetGameTime();
  }
  // No engine, no lift and a constant roll: the bird tumbles down. Pilot is passed over because it
  // would overwrite these values.
  if (InAmbientArea() && IsDestroyed()) {
    mainRotorWanted = cyclicForwardWanted = thrustWanted = rpmWanted = wingDiveWanted = 0.0f;
    cyclicAsideWanted = 0.5f;
    SeaGull::Simulate(deltaT, importance);
    return;
  }
  Pilot(deltaT);
  SeaGull::Simulate(deltaT, importance);
}

void SeaGullAuto::FlyKinematic(float deltaT) {
  EntityVisualState& visual = CurrentState();
  const Time now = CurrentEntityWorld().GetGameTime();
  if (nextThinkTime < now) {
    if (IsLocal()) Think();
    // A distant bird decides every two to three seconds. The random part spreads the birds out, so
    // they do not all decide in the same step.
    nextThinkTime = now.AddSeconds(2.0f + GlobalRandomGenerator().RandomFloat());
  }
  Matrix3 heading;
  heading.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f),
                            Vector3(std::sin(pilotHeading), 0.0f, std::cos(pilotHeading)));
  // pilotSpeed is in model axes; the heading alone turns it into world axes, since the bird is
  // kept upright here.
  const Vector3 speed = heading * pilotSpeed;
  const Vector3 from = visual.Position();
  Matrix4 moved = visual.Transform();
  moved.orientation = heading;
  // The height is set directly from the surface and pilotHeight, so the vertical part of the speed
  // does not move the bird.
  moved.position = Vector3(from.x + deltaT * speed.x, SurfaceAt(from.x, from.z) + pilotHeight, from.z + deltaT * speed.z);
  // A non-finite result leaves the bird where it was and ends the step.
  if (!moved.IsFinite() || !speed.IsFinite()) return;
  visual.SetSpeed(speed);
  Move(moved);
  visual.SetModelSpeed(visual.Orientation().Transform(visual.Speed()));
  // Leaves the controls as in level flight, so the full flight model finds a flying bird when it
  // takes over again.
  wingPhase = 0.0f;
  rpmWanted = rpm = 1.0f;
  restPose = 0.0f;
  mainRotor = 0.5f;
  wingDive = 0.0f;
  // Calls the entity's step directly, passing over SeaGull::Simulate and its flight model, which
  // would move the bird a second time.
  Entity::Simulate(deltaT, 2);
}

void SeaGullAuto::Pilot(float deltaT) {
  using namespace sea_gull_auto;
  const SeaGullType& type = Type();
  const EntityVisualState& visual = CurrentState();
  const Vector3 at = visual.Position();
  const Matrix3 orientation = visual.Orientation();
  const Vector3 speed = visual.Speed();
  const Vector3 acceleration = visual.Acceleration().IsFinite() ? visual.Acceleration() : Vector3(0.0f, 0.0f, 0.0f);
  const float ground = SurfaceAt(at.x, at.z);
  // How far the bird is below its wanted height: with ground 2, pilotHeight 15 and the bird at 12
  // this is 5. Negative means too high.
  const float f = ground + pilotHeight - at.y;

  // The acceleration is subtracted as the speed one more second of it would add, which damps
  // overshooting.
  const Vector3 error = orientation * pilotSpeed - speed - acceleration;
  const Vector3 modelError = orientation.Transform(error);
  const Vector3 modelSpeed = orientation.Transform(speed);
  thrustWanted = (pilotSpeed.z - modelSpeed.z) * 2.0f;
  // Lift moves from its present value by at most 2 per second. With f 5, a climb of 1 and no
  // acceleration the wish is 0.8, but a step of 0.05 s allows 0.1.
  mainRotorWanted =
      mainRotor + std::clamp(((f - speed.y) * 2.0f - acceleration.y) * 0.1f, -2.0f * deltaT, 2.0f * deltaT);

  // The orientation a step ahead by the spin.
  const Vector3 spin = AngularVelocity();
  // Steering by where the nose will be, not where it is, eases the controls off before the wanted
  // heading is reached.
  Vector3 direction = orientation.Direction() + spin.Cross(orientation.Direction()) * deltaT;
  if (direction.Normalize() == 0.0f) direction = orientation.Direction();
  const float headingAhead = HeadingOf(direction);
  const float dive = direction.y;
  const float sideways = orientation.Aside().y;

  // The bank follows the heading error, wrapped first: wanted -3 and heading 3 differ by 0.28, not
  // by -6.
  const float bank = std::clamp(-WrapAngle(pilotHeading - headingAhead), -0.8f, 0.8f);
  const float q = bank - sideways;
  // Grows faster than the error but keeps its sign: 0.5 gives 1.5 and -0.5 gives -1.5.
  cyclicAsideWanted = (std::fabs(q) + 1.0f) * q * 2.0f;
  // Weighs correcting the speed error against a steady dive for fast flight, reaching 0.7 at a
  // speed of 6.3. At 18 the steady part alone is -0.525, which the limit cuts to -0.4.
  const float m = std::clamp(std::fabs(pilotSpeed.z) / 9.0f, 0.0f, 0.7f);
  wingDiveWanted = std::clamp(-(dive + modelError.z) * (1.0f - m) / 75.0f - pilotSpeed.z * m / 24.0f, -0.4f, 0.4f);
  // Within 5 units of the wanted height the nose is kept level; outside, it is raised when too low
  // and lowered when too high, more steeply beyond 10 units.
  float pitch = 0.0f;
  if (f > 5.0f) {
    pitch = 0.3f;
  } else if (f < -10.0f) {
    pitch = -0.6f;
  } else if (f < -5.0f) {
    pitch = -0.3f;
  }
  cyclicForwardWanted = (pitch - dive) * -2.0f;

  // Landing replaces the controls worked out above, so it has to come last. Both cyclic values are
  // the formulas from before with a wanted pitch and bank of 0.
  if ((moveFlags & kLand) != 0) {
    wingDiveWanted = 0.0f;
    rpmWanted = 0.0f;
    cyclicForwardWanted = dive * 2.0f;
    cyclicAsideWanted = -2.0f * sideways - 2.0f * std::fabs(sideways) * sideways;
    const float height = at.y - ground;
    // The wanted forward speed falls with the height: maxSpeed 20 and maxHeight 50 give 0.4, so 4
    // at 10 units up and 0 on the ground.
    const float slope = type.maxHeight > 0.0f ? type.maxSpeed * 2.0f / type.maxHeight * 0.5f : 0.0f;
    thrustWanted = (slope * height - modelSpeed.z) * 2.0f;
    // The wanted sinking speed is 0.4 of the height per second, so the descent slows towards the
    // ground.
    mainRotorWanted = (((ground - at.y) * 0.4f - speed.y) * 4.0f - acceleration.y) * 0.5f + mainRotor;
  }
}

// --- the state machines' functions -----------------------------------------------------------------

void SeaGullAuto::RandomMove(std::span<const float> parameters, bool landing) {
  using namespace sea_gull_auto;
  const SeaGullType& type = Type();
  // A new move ends hovering, braking and landing; kNoBackwards stays until setNoBackwards changes
  // it.
  moveFlags &= ~(kHoverAtTarget | kBrake | kLand);
  const float reach = Parameter(parameters, 0, type.straightDistance, kLargestOffset);
  const float low = Parameter(parameters, 1, type.minHeight, kLargestOffset);
  const float usual = Parameter(parameters, 2, type.avgHeight, kLargestOffset);
  const float high = Parameter(parameters, 3, type.maxHeight, kLargestOffset);
  RandomGenerator& random = GlobalRandomGenerator();
  const Vector3 at = CurrentState().Position();
  // The reach applies to x and z separately, so targets fill a square around the bird, not a
  // circle.
  const float x = at.x + reach * (2.0f * random.RandomFloat() - 1.0f);
  const float z = at.z + reach * (2.0f * random.RandomFloat() - 1.0f);
  // Landing puts the target on the surface but does not raise kLand; that is left to the "land"
  // action.
  const float height = landing ? 0.0f : random.RandomValue3(low, usual, high);
  SetMoveTarget(Vector3(x, SurfaceAboveWaterAt(x, z) + height, z));
}

Time SeaGullAuto::WaitEnd(std::span<const float> parameters) const {
  using namespace sea_gull_auto;
  const Time now = CurrentEntityWorld().GetGameTime();
  const auto seconds = [&](size_t index) {
    const float value = Parameter(parameters, index, 0.0f, kLongestWait);
    return std::max(value, 0.0f);
  };
  float wait = seconds(0);
  // With 2 and 5 a draw of 0.5 gives 3.5 seconds. A smaller second value works too, as the wait
  // then runs down from the first.
  if (parameters.size() >= 2) wait += GlobalRandomGenerator().RandomFloat() * (seconds(1) - seconds(0));
  return now.AddSeconds(std::clamp(wait, 0.0f, kLongestWait));
}

bool SeaGullAuto::RunAction(const char* name, std::span<const float> parameters) {
  using namespace sea_gull_auto;
  if (name == nullptr) return false;
  const auto is = [name](const char* known) { return strcasecmp(name, known) == 0; };
  if (is(kRandomMove) || is(kRandomMoveLand)) {
    RandomMove(parameters, is(kRandomMoveLand));
  } else if (is(kStop)) {
    SetMoveTarget(CurrentState().Position());
  } else if (is(kRelativeMove)) {
    RandomGenerator& random = GlobalRandomGenerator();
    // Parameters come in pairs of centre and range, for x, then z, then y.
    const auto spread = [&](size_t value, size_t range) {
      const float centre = Parameter(parameters, value, 0.0f, kLargestOffset);
      const float width = Parameter(parameters, range, 0.0f, kLargestOffset);
      return centre + width * (2.0f * random.RandomFloat() - 1.0f);
    };
    const float x = spread(0, 1);
    const float z = spread(2, 3);
    const float y = spread(4, 5);
    Vector3 direction = CurrentState().Orientation().Direction();
    direction.y = 0.0f;
    if (direction.Normalize() == 0.0f) direction = Vector3(0.0f, 0.0f, 1.0f);
    // Built from the level heading, so a bird that is pitched or banked still gets its offset
    // measured along the horizon.
    Matrix3 frame;
    frame.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f), direction);
    SetMoveTarget(CurrentState().Position() + frame * Vector3(x, y, z));
  } else if (is(kWait)) {
    waitUntil = WaitEnd(parameters);
  } else if (is(kSetTimer)) {
    timerUntil = WaitEnd(parameters);
  } else if (is(kSwitchAction)) {
    SwitchAction(static_cast<int32_t>(std::lround(Parameter(parameters, 0, 0.0f, kLargestAction))));
  } else if (is(kSetNoBackwards)) {
    // Without a usable parameter the flag stays as it is. The value is rounded, so 0.4 clears it
    // and 0.6 sets it.
    if (!parameters.empty() && std::isfinite(parameters[0])) {
      if (std::lround(parameters[0]) != 0) {
        moveFlags |= kNoBackwards;
      } else {
        moveFlags &= ~kNoBackwards;
      }
    }
  } else if (is(kBreak)) {
    brakeFactor = std::clamp(Parameter(parameters, 0, 10.0f, kLargestBrake), 0.0f, kLargestBrake);
    moveFlags |= kBrake;
  } else if (is(kLandAction)) {
    moveFlags |= kLand;
  } else {
    return false;
  }
  return true;
}

std::optional<bool> SeaGullAuto::TestCondition(const char* name) {
  using namespace sea_gull_auto;
  if (name == nullptr) return std::nullopt;
  const auto is = [name](const char* known) { return strcasecmp(name, known) == 0; };
  const Time now = CurrentEntityWorld().GetGameTime();
  const float brake = Type().brakeDistance;
  const auto moveCompleted = [&]() {
    const Vector3 at = CurrentState().Position();
    const Vector3 target = MoveTarget();
    const float dx = target.x - at.x;
    const float dz = target.z - at.z;
    // Done within 10 brake distances horizontally, at any height, or as soon as FlyTo has the bird
    // hovering or landed, however far the target is.
    return dx * dx + dz * dz < 100.0f * brake * brake || state == kHover || state == kLanded;
  };
  if (is(kMoveCompleted)) return moveCompleted();
  if (is(kWaitCompleted)) return !(now < waitUntil);
  if (is(kTimeElapsed)) return !(now < timerUntil);
  if (is(kMoveCompletedVertical)) {
    const bool done = moveCompleted() && std::fabs(CurrentState().Position().y - MoveTarget().y) < 15.0f * brake;
    // Asking this condition changes the flight: once met, a bird of an area hovers in place until
    // RandomMove clears the flag.
    if (done) moveFlags |= kHoverAtTarget;
    return done;
  }
  return std::nullopt;
}
