// The tracked vehicle's step: the engine and fuel, the two track thrusts,
// the drive forces, object, ground and water contacts with the tracks'
// friction, the integration and the rest rule, drowning, then the land
// vehicle's common step.

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_network.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/crew_brains.h"
#include "vehicles/ground/tank.h"

namespace tank_simulate {
namespace {

constexpr float kGravity = 9.8066f;
constexpr int32_t kInputStepImportance = 5;
constexpr float kBroken = 0.9f;
// The wreck timer of a broken engine or hull is brought this close.
constexpr float kWreckLead = 60.0f;
constexpr float kMaxLandDepth = 0.4f;
// Squared speeds: a crewed tank may settle below 0.7, and one without a driver already below 1.2.
constexpr float kRestWithDriver = 0.49f;
constexpr float kRestWithout = 1.44f;
// Object contact records taken per step at most.
constexpr int32_t kMaxObjectRecords = 64;
// A step marks its position for the clients past these changes.
constexpr float kMarkedMove = 0.01f;

// Moves the value towards the target by at most the step.
float Towards(float value, float target, float step) {
  // The min and max stop at the target instead of passing it: 0.05 going to 0 by a step of 0.1
  // gives 0, not -0.05. This needs a step that is not negative, which Simulate ensures by refusing
  // a negative deltaT.
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

bool BrainIncapable(const Person* brain) {
  if (brain == nullptr) return true;
  // The test compares enum numbers, so a change to the order of UnitLifeState changes which
  // drivers count as incapable.
  const auto state = static_cast<int32_t>(CurrentCrewBrains().LifeState(*brain));
  return state == static_cast<int32_t>(UnitLifeState::Dead) || state > static_cast<int32_t>(UnitLifeState::Unconscious);
}

// The bottom of the land-contact level below the centre of mass; -1
// without that level.
float TrackHeight(const LODShape* model) {
  // SimulateDrive uses the result as the vertical arm of the track drive, so a model without the
  // level still gets a usable arm below the centre.
  if (model == nullptr || model->landContactLevel < 0) return -1.0f;
  const Shape* const shape = model->LevelShape(model->landContactLevel);
  if (shape == nullptr) return -1.0f;
  return shape->BoxMinimum().y - model->centerOfMass.y;
}

// The sums a step's forces gather in: world force and torque, the
// friction opposing the motion and its torque.
struct StepForces {
  Vector3 force{0.0f, 0.0f, 0.0f};
  Vector3 torque{0.0f, 0.0f, 0.0f};
  // Friction is summed with the sign of the motion it opposes and handed to ApplyForces apart from
  // the driving force, so the two must not be merged.
  Vector3 friction{0.0f, 0.0f, 0.0f};
  Vector3 frictionTorque{0.0f, 0.0f, 0.0f};

  // The arm runs from the predicted centre of mass to the point of contact, in world space like
  // the force.
  void AddAt(const Vector3& f, const Vector3& arm) {
    force += f;
    torque += arm.Cross(f);
  }
  void AddFrictionAt(const Vector3& f, const Vector3& arm) {
    friction += f;
    frictionTorque += arm.Cross(f);
  }
};

}  // namespace
}  // namespace tank_simulate

// The order matters: SimulateEngine settles the brake, the wanted thrusts and the waking that
// SimulateDrive reads, and DecayTurn follows so that this step still steers with the full turn
// request.
void Tank::Simulate(float deltaT, int32_t importance) {
  using namespace tank_simulate;
  // A tank a player drives is stepped on the server by his input steps
  // only; an AI driver's in the world's steps.
  const Person* const driver = GetDriverBrain();
  const bool playerDrives = driver != nullptr && CurrentCrewBrains().IsAnyPlayer(*driver);
  if (CurrentObjectNetwork().IsServer() && playerDrives && importance != kInputStepImportance) return;
  // From here on an input step counts as importance 0, so the object search in SimulateDrive,
  // which stops above 1, runs for it.
  if (importance == kInputStepImportance) importance = 0;
  // A zero deltaT passes: the engine and wake logic still run, while SimulateDrive returns before
  // it moves anything.
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  const ProfilerScope scope("tnkSm", "Tank::Simulate");
  SimulateEngine(deltaT);
  SimulateDrive(deltaT, importance);
  DecayTurn(deltaT);
  TankOrCar::Simulate(deltaT, importance);
}

void Tank::SimulateEngine(float deltaT) {
  using namespace tank_simulate;
  TankOrCarVisualState& state = LandState();
  const float speed = std::fabs(state.ModelSpeed().z);
  if (engineOff) {
    rpmWanted = 0.0f;
  } else {
    // Consumption follows the engine speed of the last step: 0.01 per second at rpm 0 and 0.03 at
    // rpm 1.
    ConsumeFuel((0.01f + 0.02f * state.rpm) * deltaT);
    // Written as a negated comparison so that a fuel value that is no number also stops the
    // engine.
    if (!(state.fuel > 0.0f)) {
      // The engine stops in the step the tank runs dry.
      engineOff = true;
      state.fuel = 0.0f;
      rpmWanted = 0.0f;
    } else {
      rpmWanted = speed * gearBox.CurrentRatio();
      // At low speed the gearing would let the engine die away, so the thrusts set its speed: 0.3
      // with both at rest, 0.65 with one track at full thrust and 1.0 with both.
      if (rpmWanted < 0.3f) rpmWanted = 0.3f + 0.7f * (std::fabs(thrustR) + std::fabs(thrustL)) * 0.5f;
      rpmWanted = std::clamp(rpmWanted, 0.0f, 2.0f);
    }
  }
  const Person* const driverBrain = GetDriverBrain();
  if (Driver() == nullptr || BrainIncapable(driverBrain)) {
    // Without a capable driver the wanted thrust fades by 0.1 a second, so a tank left at full
    // thrust takes ten seconds to drop its demand.
    thrustLWanted = Towards(thrustLWanted, 0.0f, 0.1f * deltaT);
    thrustRWanted = Towards(thrustRWanted, 0.0f, 0.1f * deltaT);
    if ((Driver() == nullptr || driverBrain == nullptr) && std::fabs(thrustL) < 0.01f && std::fabs(thrustR) < 0.01f) {
      pilotBrake = true;
    }
  }
  const TankType& type = Type();
  if ((IsHitPointBroken(type.hitEngine) || IsHitPointBroken(type.hitHull)) && IsLocal()) {
    const Time now = CurrentEntityWorld().GetGameTime();
    const int64_t latest = now.AddSeconds(kWreckLead).Milliseconds();
    // A wreck time already within the lead is kept. Without this test a new random delay would be
    // drawn in each step while the part stays broken.
    if (wreckTime > latest) {
      const float delay = GlobalRandomGenerator().RandomValue3(2.0f, 5.0f, 20.0f);
      // The sum is clamped in 64 bits before it is narrowed, so it neither overflows nor equals
      // kNeverTime.
      wreckTime = static_cast<int32_t>(std::clamp<int64_t>(now.AddSeconds(delay).Milliseconds(), 0, kNeverTime - 1));
    }
  }
  // The engine gains at most 0.3 a second and loses at most 0.5, so going from 0.3 to 1.0 takes
  // about 2.3 seconds.
  state.rpm += std::clamp(rpmWanted - state.rpm, -0.5f * deltaT, 0.3f * deltaT);
  // This must precede the engineOff test below, which then clears the wanted thrusts of a
  // destroyed tank in the same step.
  if (destroyedFlag || IsDestroyed()) {
    engineOff = true;
    pilotBrake = true;
  }
  if (tippedOver) pilotBrake = true;
  if (engineOff) {
    thrustLWanted = 0.0f;
    thrustRWanted = 0.0f;
    pilotBrake = true;
  }
  const float mass = GetMass();
  // Thrust demand, remaining motion, a noticeable impulse or missing ground contact wakes the
  // tank. The check stands before the IsMoving test, otherwise a sleeping tank would lose the
  // impulse that should have moved it.
  if (std::fabs(thrustLWanted) > 0.1f || std::fabs(thrustRWanted) > 0.1f || state.Speed().SquaredSize() > 0.0001f ||
      AngularVelocity().SquaredSize() > 0.0001f || ImpulseForce().Size() > mass * 0.005f || !IsOnLand()) {
    WakeUp();
  }
  // A tank still asleep drops its impulses and speeds, so small remainders don't add up over many
  // steps.
  if (!IsMoving()) {
    ClearImpulses();
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    state.SetModelSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
  }
}

void Tank::StepThrusts(float deltaT) {
  // A turn request is taken from the left track and added to the right, and each sum is held to
  // the thrust range.
  const float targetL = std::clamp(thrustLWanted - turnSpeedWanted, -1.0f, 1.0f);
  const float targetR = std::clamp(thrustRWanted + turnSpeedWanted, -1.0f, 1.0f);
  const float changeL = targetL - thrustL;
  const float changeR = targetR - thrustR;
  // A track reversing may change twice as fast; both keep the proportion
  // of their changes.
  const auto ratio = [deltaT](float change, float wanted, float actual) {
    // The limit is one full thrust per second. The product is also zero for a track at rest, so
    // starting from standstill gets the doubled rate too.
    const float limit = wanted * actual > 0.0f ? deltaT : 2.0f * deltaT;
    const float limited = std::clamp(change, -limit, limit);
    // An unchanged thrust gives 1, which avoids dividing by zero and leaves the other track
    // unhindered.
    return change != 0.0f && limited != change ? limited / change : 1.0f;
  };
  // The slower track sets the pace for both, which keeps the turn's shape. With deltaT 0.1, both
  // thrusts at 0.5 and targets 0.6 and 1.0, the ratios are 1 and 0.2, so the thrusts become 0.52
  // and 0.6.
  const float share = std::min(ratio(changeL, targetL, thrustL), ratio(changeR, targetR, thrustR));
  thrustL = std::clamp(thrustL + share * changeL, -1.0f, 1.0f);
  thrustR = std::clamp(thrustR + share * changeR, -1.0f, 1.0f);
}

void Tank::DecayTurn(float deltaT) {
  const float size = std::fabs(turnSpeedWanted);
  const float rate = Interpolate(size, 0.05f, 0.15f, 0.05f, 0.0f);
  // A remainder smaller than this step's decay becomes zero, so the request can't swing past zero
  // and steer the other way.
  if (size < rate * deltaT) {
    turnSpeedWanted = 0.0f;
  } else {
    turnSpeedWanted -= std::copysign(rate * deltaT, turnSpeedWanted);
  }
}

// Gathers drive, drag and contact forces for the pose the tank is about to take, lets ApplyForces
// turn them into speeds, and then stores that pose. The visual state keeps its old transform until
// the end, so the code between can compare both.
void Tank::SimulateDrive(float deltaT, int32_t importance) {
  using namespace tank_simulate;
  TankOrCarVisualState& state = LandState();
  const TankType& type = Type();
  const float mass = GetMass();
  // A type without fuel capacity doesn't drive: motion it has picked up is removed and no forces
  // are computed.
  if (type.Values().fuelCapacity <= 0.0f) {
    if (IsMoving()) {
      state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
      state.SetModelSpeed(Vector3(0.0f, 0.0f, 0.0f));
      ClearAngularMotion();
    }
    return;
  }
  // The mass must be positive because the ground tolerance below divides by it, and the negated
  // tests also catch values that are no number.
  if (!IsMoving() || !IsLocal() || !(deltaT > 0.0f) || !(mass > 0.0f)) {
    SetSimulationPrecision(kPeriod);
    return;
  }
  StepThrusts(deltaT);

  const Matrix3& orientation = state.Orientation();
  const Vector3 modelSpeed = orientation.Transform(state.Speed());
  const float speedZ = modelSpeed.z;
  const float speed = std::fabs(speedZ);
  const Time now = CurrentEntityWorld().GetGameTime();
  const float maxSpeed = type.Values().maxSpeed;
  const LODShape* const model = GetShape();
  const Vector3 centre = model != nullptr ? model->centerOfMass : Vector3(0.0f, 0.0f, 0.0f);

  // Gears and drive, in model space.
  if (engineOff) {
    gearBox.ShiftToNeutral();
  } else {
    const float slope = orientation.Direction().y;
    const float acceleration = orientation.Direction().Dot(state.Acceleration());
    // The load tells the gear box how hard the engine works. A climb of 0.2 gives 1.6 and any
    // descent at least 0.85. The acceleration adds a factor of 0.8 to 1.6, so the result stays
    // between 0.68 and 2.56.
    const float load = (1.0f + 3.0f * std::clamp(slope, -0.05f, 0.2f)) *
                       (1.0f + 0.1f * std::clamp(std::isfinite(acceleration) ? acceleration : 0.0f, -2.0f, 6.0f));
    if (gearBox.ChooseGear(speedZ, load, now)) gearChanged = true;
  }
  StepForces forces;
  Vector3 modelForce(0.0f, 0.0f, 0.0f);
  Vector3 modelTorque(0.0f, 0.0f, 0.0f);
  // These flags still hold the previous step's contacts. They are cleared and found again further
  // down, so the drive must be computed before that.
  const bool touching = IsOnLand() || HasObjectContact() || IsInWater();
  if (touching && !engineOff && maxSpeed > 0.0f) {
    const float s = maxSpeed * 0.0125f;
    // Grip falls as the tracks differ: 2.1 when both pull alike, 0.42 when they run fully against
    // each other.
    const float grip = 2.1f * std::max(0.0f, 1.0f - 0.4f * std::fabs(thrustR - thrustL));
    const float pulling = 3.0f / (2.0f * s);
    // Above twice s the pull falls off with speed, as with a fixed engine power. At exactly 2s
    // both formulas give the same value, so the drive doesn't jump there.
    const float rolling = speed >= 2.0f * s ? 3.0f / speed : pulling;
    // The weaker rolling factor holds just for thrust along the present motion; starting off or
    // thrusting against the motion gets the full pull.
    float factorL = (thrustL * speedZ >= 0.1f ? rolling : pulling) * grip;
    float factorR = (thrustR * speedZ >= 0.1f ? rolling : pulling) * grip;
    // Afloat, with nothing solid to push on, the tracks keep a tenth of their drive.
    if (IsInWater() && !IsOnLand() && !HasObjectContact()) {
      factorL *= 0.1f;
      factorR *= 0.1f;
    }
    // The turning arm grows with speed within limits and with the size of the hull. With s 0.75,
    // speed 3 and a ground radius of 3 it is 2.68.
    const float lever = std::clamp(std::clamp(0.67f * speed / s, 2.0f, 7.0f) * (GroundRadius() / 3.0f), 2.0f, 30.0f);
    const float engine = 1.0f - GetHitPointDamage(type.hitEngine);
    const float driveL = factorL * thrustL * s * engine * (1.0f - GetHitPointDamage(type.hitRTrack));
    const float driveR = factorR * thrustR * s * engine * (1.0f - GetHitPointDamage(type.hitLTrack));
    const float height = TrackHeight(model);
    for (const auto& [drive, side] : {std::pair<float, float>{driveL, 7.0f * lever}, {driveR, -7.0f * lever}}) {
      const Vector3 push(0.0f, 0.0f, mass * drive);
      modelForce += push;
      // The side offset turns the hull and the height pitches it. Since the offsets are opposite,
      // equal drives cancel in turning and leave a straight push.
      modelTorque += Vector3(side, height, 0.0f).Cross(push);
    }
  }
  state.wheelPhaseR += (0.5f * thrustL + 0.5f * speedZ) * deltaT;
  state.wheelPhaseL += (0.5f * thrustR + 0.5f * speedZ) * deltaT;
  forces.force = orientation * modelForce;
  forces.torque = orientation * modelTorque;
  // Gravity is added after the rotation into world space, so it pulls straight down whatever the
  // tilt.
  forces.force.y -= mass * kGravity;
  forces.frictionTorque = AngularMomentum() * 1.2f;

  // Contacts are sought on a copy moved ahead by the step, so the tank reacts to what it is about
  // to touch.
  const Ref<ObjectVisualState> predicted = state.Clone();
  predicted->SetTransform(PredictTransform(deltaT));
  // Each axis has a squared, a linear and a constant part. Sideways motion is resisted far more
  // than forward motion, with linear terms of 1500 against 100.
  const Vector3 drag(50.0f * modelSpeed.x * std::fabs(modelSpeed.x) + 1500.0f * modelSpeed.x + 300.0f * Sign(modelSpeed.x),
                     50.0f * modelSpeed.y * std::fabs(modelSpeed.y) + 1100.0f * modelSpeed.y + 60.0f * Sign(modelSpeed.y),
                     15.0f * modelSpeed.z * std::fabs(modelSpeed.z) + 100.0f * modelSpeed.z + 10.0f * Sign(modelSpeed.z));
  forces.friction = orientation * drag * (mass / 60000.0f);

  Landscape* const landscape = CurrentLandscape();
  const Vector3 worldCentre = predicted->Transform().TransformPoint(centre);
  float impact = 0.0f;

  // Objects: a push out of each one touched, weighted by how much it yields.
  SetObjectContact(false);
  const bool contactsRun = deltaT > 0.0f;
  if (landscape != nullptr && importance <= 1 && (IsLocal() || CurrentObjectNetwork().IsServer())) {
    CollisionBuffer objects;
    landscape->ObjectCollision(objects, *this, *predicted, false, false);
    const int32_t count = std::min(objects.Size(), kMaxObjectRecords);
    for (int32_t i = 0; i < count; ++i) {
      Object* const object = objects[i].object;
      if (object == nullptr || object == this) continue;
      SetObjectContact(true);
      const float relative = object->GetMass() * GetInvMass();
      float weight = 1.0f;
      // Map objects push back with weight 1, other entities by their mass relative to the tank:
      // one of 2000 against a tank of 40000 weighs 0.05, and the weight ends at 10.
      if (!object->IsStaticMapObject() && object->IsKindOf(NetworkObjectKind::Entity)) {
        weight = std::clamp(relative, 0.0f, 10.0f);
      }
      // Contact is flagged before this test, so even something too light to push the tank keeps it
      // from coming to rest.
      if (weight > 0.01f && std::isfinite(weight)) {
        // The depth counts up to 0.1, which limits a push at weight 1 to four times the mass, so a
        // deep overlap doesn't fling the tank away.
        const Vector3 push = objects[i].normal * (-mass * 40.0f * std::min(objects[i].under, 0.1f) * weight);
        forces.force += push;
        forces.torque += (objects[i].position - worldCentre).Cross(push) * 0.5f;
      }
    }
    if (HasObjectContact()) lastObjectContact = now.AddSeconds(1.0f);
  }

  // Ground and water.
  SetLandContact(false);
  SetWaterContact(false);
  deepestWater = 0.0f;
  float deepestLand = 0.0f;
  if (landscape != nullptr) {
    GroundContactBuffer ground;
    const float tolerance = std::min(1.0f, 5000.0f / mass);
    const int32_t found = landscape->GroundCollision(ground, *this, *predicted, 0.05f, tolerance, false, true);
    int32_t touchingPoints = 0;
    for (const GroundContact& contact : ground) touchingPoints += contact.under >= 0.0f ? 1 : 0;
    // The contacts share a total weight of at most 9: nine touching points weigh 1 each, eighteen
    // 0.5. Counting up to five found points keeps a lone touching one from carrying everything;
    // with five found and one touching it weighs 1.8.
    const float weight = 9.0f / static_cast<float>(std::max({std::min(found, 5), touchingPoints, 1}));
    UpdateGroundSurface(ground);
    // A hull leaning more than about 72 degrees counts as braked, so its tracks no longer drive it
    // over the ground.
    const bool braked = orientation.Up().y <= 0.3f || pilotBrake;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    for (const GroundContact& contact : ground) {
      const float depth = contact.under;
      // Points above the surface are skipped, as are depths that are no number.
      if (!(depth >= 0.0f)) continue;
      const Vector3 arm = contact.position - worldCentre;
      if (contact.water != 0) {
        SetWaterContact(true);
        const float lift = depth * 15000.0f * weight * (type.canFloat ? 1.0f : 0.3f);
        forces.AddAt(Vector3(0.0f, lift, 0.0f), arm);
        // The cross product is zero for an upright hull and otherwise turns its up axis back
        // towards the vertical.
        forces.torque += Vector3(0.0f, 1.8f * weight * mass, 0.0f).Cross(up - orientation.Up());
        const Vector3 waterDrag(15.0f * modelSpeed.x * std::fabs(modelSpeed.x),
                                15.0f * modelSpeed.y * std::fabs(modelSpeed.y) + 40.0f * modelSpeed.y,
                                6.0f * modelSpeed.z * std::fabs(modelSpeed.z));
        forces.friction += orientation * (waterDrag * depth) * (mass * weight / 350.0f);
        forces.frictionTorque += AngularMomentum() * 0.15f;
        if (state.Speed().SquaredSize() > 64.0f) impact = 2.0f;
        deepestWater = std::max(deepestWater, depth);
        continue;
      }
      SetLandContact(true);
      deepestLand = std::max(deepestLand, depth);
      const float pressed = std::min(depth, kMaxLandDepth);
      const Vector3 normal = Vector3(-contact.slopeX, 1.0f, -contact.slopeZ).Normalized();
      // The ground acts as a spring. With weights adding up to 9 on level ground it carries
      // gravity at a depth of 9.8066 / 135, about 0.073.
      forces.AddAt(normal * (mass * 15.0f * pressed * weight), arm);
      const float approach = state.Speed().Dot(normal);
      // Closing speeds up to 4 are soft landings. At 13 a contact of weight 1 adds 9 / 36 = 0.25.
      if (approach < -4.0f) impact += (approach + 4.0f) * weight * (-1.0f / 36.0f);
      // The tracks' friction: the tracks' own speed is taken off the
      // forward motion unless braked.
      Vector3 slip = modelSpeed;
      // With maxSpeed 60 and both thrusts at 1 the tracks run at 19.2, so a tank moving forward at
      // 19.2 has no forward slip.
      if (!braked) slip.z -= maxSpeed * 0.16f * (thrustL + thrustR);
      const Vector3 along(2500.0f * slip.x + 37500.0f * Sign(slip.x), 12000.0f * slip.y + 3000.0f * Sign(slip.y),
                          braked ? 200.0f * slip.z + 40000.0f * Sign(slip.z) : 100.0f * slip.z + 2000.0f * Sign(slip.z));
      // Scaled by this, the braked constant of 40000 comes to one unit of force per mass and
      // weight, up to 9 over the whole contact; unbraked, the 2000 gives 0.45.
      const float scale = mass * 0.000025f * weight;
      forces.friction += orientation * along * scale;
      forces.frictionTorque += AngularMomentum() * (0.24f * weight);
      // Slips up to 1 add no torque about the contact points, so friction near standstill doesn't
      // rock the hull.
      if (std::fabs(slip.x) > 1.0f) forces.frictionTorque += arm.Cross(orientation * Vector3(along.x * 0.8f * scale, 0.0f, 0.0f));
      if (std::fabs(slip.z) > 1.0f) forces.frictionTorque += arm.Cross(orientation * Vector3(0.0f, 0.0f, along.z * scale));
      const float rough = contact.surface != nullptr && contact.surface->Surface() != nullptr
                              ? contact.surface->Surface()->rough
                              : 0.0f;
      const float roughness = std::min(1.0f, 0.7f * rough) * 0.01f * (braked ? 2.0f : 1.0f);
      const Vector3 extra = orientation * Vector3(35.0f * slip.x * roughness, 0.0f, 6.0f * slip.z * roughness) *
                            (mass * weight);
      forces.friction += extra;
      if (std::fabs(slip.x) > 1.0f || std::fabs(slip.z) > 1.0f) forces.frictionTorque += arm.Cross(extra);
    }
  }
  if (deepestLand > kMaxLandDepth) {
    // Out of the ground at once; the climb costs the energy it takes.
    const float excess = deepestLand - kMaxLandDepth;
    Matrix4 raised = predicted->Transform();
    raised.position.y += excess;
    predicted->SetTransform(raised);
    const float kinetic = mass * state.Speed().SquaredSize() * 0.5f;
    const float potential = mass * excess;
    // The climb costs at least 2.5 times mass and height, and more above 0.55. For mass 1, speed
    // 10 and an excess of 1, 50 - 4.3 leaves 45.7, a speed of about 9.6; too little energy stops
    // the tank.
    const float left = (kinetic - std::max(2.5f, 4.0f * (excess - 0.3f) + 1.5f) * potential) * 2.0f * GetInvMass();
    if (left > 0.0f && kinetic > 0.0f) {
      state.SetSpeed(state.Speed().Normalized() * std::sqrt(left));
    } else {
      state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    }
  }

  if (impact > 0.1f && CurrentEntityWorld().GetGameTime().Milliseconds() > crashSoundTime) {
    // Water takes precedence over objects and objects over ground, judged by the contacts found in
    // this step.
    crashSoundKind = IsInWater() ? 2 : (HasObjectContact() ? 3 : 1);
    crashSoundVolume = impact * 0.5f;
  }
  if (!type.canFloat && IsLocal() && deepestWater > kDrowningDepth) {
    const float radius = model != nullptr ? model->boundingSphere : 1.0f;
    // The damage rate rises with the depth beyond the limit and stays at 0.2 a second from 0.4
    // past it.
    LocalDamage(centre, std::min(0.2f, (deepestWater - kDrowningDepth) * 0.5f) * deltaT, radius);
  }

  const float staticFriction = pilotBrake && IsOnLand() ? mass * kGravity * 0.5f : 0.0f;
  const Matrix4 before = state.Transform();
  ApplyForces(deltaT, forces.force, forces.torque, forces.friction, forces.frictionTorque, staticFriction, false);
  const float rest = Driver() != nullptr ? kRestWithDriver : kRestWithout;
  const bool finite = state.Speed().IsFinite() && AngularVelocity().IsFinite() && predicted->Transform().IsFinite();
  // The predicted pose is dropped here, so the state keeps its last transform.
  if (!finite) {
    // A motion that is no number would only grow: the tank stays put.
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    Stop();
    SetSimulationPrecision(contactsRun ? kContactPeriod : kPeriod);
    return;
  }
  // Rest needs the brake, dry ground, no object contact and slow motion together; a crewed tank
  // must also turn with a squared rate below 0.147.
  if (pilotBrake && IsOnLand() && !IsInWater() && !HasObjectContact() && state.Speed().SquaredSize() < rest &&
      AngularVelocity().SquaredSize() < 0.3f * rest) {
    StopWhenIdle();
  } else {
    WakeUp();
  }
  // The tracks follow the track scene's camera; without one (the server)
  // none are laid.
  TrackScene& trackScene = TheTrackScene();
  if (MarksNearCamera(trackScene, predicted->Transform().position, kTrackCameraDistance)) {
    trackMarks.Simulate(trackScene, trackScene.TrackType(), predicted->Transform(), !IsOnLand());
  }
  // The turrets need the poses before and after the step, so this stands before the new transform
  // is stored.
  TurretsUpdate(before, predicted->Transform());
  state.SetTransform(predicted->Transform());
  // Computed after the new transform is set, so the model speed matches the orientation the next
  // step starts from.
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
  if ((state.Position() - before.position).SquaredSize() > kMarkedMove * kMarkedMove) MarkNetworkDirty(NMCUpdatePosition);
  SetSimulationPrecision(contactsRun ? kContactPeriod : kPeriod);
}
