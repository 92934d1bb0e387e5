// The airplane's flight model, once per step: the controls, engine, gear,
// flaps, cabin and thrust vector toward the wishes; the aerodynamic,
// thrust and damping forces in model space turned to world space; the
// object, ground and water contacts at the predicted transform; crash
// damage; the integration and the move. A step whose sums are no number
// leaves the airplane as it was.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_events.h"
#include "entities/entity_world.h"
#include "landscape/ground_contact.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/collision_buffer.h"
#include "objects/object_damage.h"
#include "objects/scheduled_update.h"
#include "textures/surface_info.h"
#include "textures/texture.h"
#include "vehicles/aircraft/airplane.h"

namespace airplane_simulate {
namespace {

constexpr int32_t kGearEvent = 9;
// Turns a thrust vector of 0..1 into an angle of 0 to 90 degrees. At 0.5 the cosine and sine are
// both about 0.707, so thrust pushes equally forward and up.
constexpr float kHalfPi = 1.5707964f;
// The ground query's offset, which contacts give back in their depth.
constexpr float kGroundOffset = 0.05f;
constexpr float kGroundRoughness = 1.0f;
// Lighter objects are still woken and still count as an object contact, but they neither push,
// slow nor damage the airplane.
constexpr float kObjectPushMass = 500.0f;

// x toward t at most `down` per second downward and `up` upward.
float Toward(float x, float t, float down, float up, float deltaT) {
  // The step is cut to the remaining distance, so x never overshoots t. The rates and deltaT must
  // not be negative, or the clamp's bounds would cross.
  return x + std::clamp(t - x, -down * deltaT, up * deltaT);
}

// Limits a tangential resistance by the matching tangential speed.
float LimitBy(float value, float t) {
  // The result keeps the sign of t or is zero: with t = 0.5 a value of 8 becomes 5 and a value of
  // -8 becomes 0.
  if (t > 0.0f) return std::clamp(value, 0.0f, 10.0f * t);
  if (t < 0.0f) return std::clamp(value, 10.0f * t, 0.0f);
  return value;
}

bool Finite(const Vector3& v) { return v.IsFinite(); }

}  // namespace
}  // namespace airplane_simulate

// Runs before StepPhysics, so the forces use this step's control positions, while IsOnLand still
// answers from the contacts of the previous physics step.
void Airplane::StepControls(float deltaT) {
  using namespace airplane_simulate;
  const AirplaneType& type = Type();
  AirplaneVisualState& state = PlaneState();
  const bool isDead = IsDead();
  const float landingSpeed = type.landingSpeed;
  const Vector3 modelSpeed = state.ModelSpeed();
  const float vz = modelSpeed.z;

  // 2-3. Fuel and the engine.
  if (state.rpm > 0.0f) ConsumeFuel((thrust * thrust + 0.1f) * deltaT * 0.3f);
  if (isDead) {
    engineOff = true;
    pilotBrake = 1.0f;
  }
  // Written as a negated comparison so that a fuel level that is no number also stops the engine.
  if (!(GetFuel() > 0.0f)) engineOff = true;
  if (engineOff) {
    thrustWanted = 0.0f;
    if (IsOnLand()) pilotBrake = 1.0f;
  }
  // 4-6.
  state.rpm = std::clamp(Toward(state.rpm, engineOff ? 0.0f : 1.0f, 0.1f, 0.1f, deltaT), 0.0f, 1.0f);
  // Thrust builds up in 2.5 s and dies away in about 1.4 s, while the engine speed above needs 10
  // s from standstill to full.
  thrust = std::clamp(Toward(thrust, thrustWanted, 0.7f, 0.4f, deltaT), 0.0f, 1.0f);
  rotorSpeed = state.rpm * 10.0f * (thrust + 0.4f);
  state.rotorPosition += rotorSpeed * deltaT * 20.0f;

  // 9. The rudder leans into a sideslip.
  float k = vz < 83.333336f ? -0.4f : (vz > 194.44444f ? -0.1f : -0.4f + (vz - 83.333336f) * 0.009f * 0.3f);
  k *= modelSpeed.x;
  // The lean is added only when it does not oppose the wish: with k = -0.4 a wish of -0.3 becomes
  // -0.7, while a wish of 0.3 stays 0.3.
  const float rudder = rudderWanted * k >= 0.0f ? rudderWanted + k : rudderWanted;
  // 10. Slow on the ground the ailerons and the elevator are held.
  const float slowLimit = std::min(0.5f * landingSpeed, 25.0f);
  if (vz < slowLimit && IsOnLand() && slowLimit > 0.0f) {
    // With a landing speed of 60 slowLimit is 25: nothing is allowed up to 13.5, half deflection
    // at 19.75. The clamps overwrite the wishes themselves, not just the surfaces' positions.
    const float limit = std::clamp((vz - 13.5f) / (0.5f * slowLimit), 0.0f, 1.0f);
    aileronWanted = std::clamp(aileronWanted, -limit, limit);
    elevatorWanted = std::clamp(elevatorWanted, -limit, limit);
  }
  // 11.
  state.rudder = std::clamp(Toward(state.rudder, rudder, 4.0f, 4.0f, deltaT), -1.0f, 1.0f);
  state.aileron = std::clamp(Toward(state.aileron, aileronWanted, 4.0f, 4.0f, deltaT), -1.0f, 1.0f);
  state.elevator = std::clamp(Toward(state.elevator, elevatorWanted, 4.0f, 4.0f, deltaT), -1.0f, 1.0f);
  // 12. The gear.
  float gearTarget = pilotGear ? 0.0f : 1.0f;
  // gearsUp runs from 0 for gear down to 1 for gear up, and a negative value is broken gear, which
  // StepPhysics tests with -0.5. The order sets the priority: damage overrides the pilot, and gear
  // that cannot retract overrides both and stays at 0.
  if (gearDamage) gearTarget = -0.66f;
  if (!type.gearRetracting) gearTarget = 0.0f;
  const bool gearMoving = std::fabs(gearTarget - state.gearsUp) > 0.01f;
  const float gearBefore = state.gearsUp;
  state.gearsUp = std::clamp(Toward(state.gearsUp, gearTarget, type.gearDownRate, type.gearUpRate, deltaT), -1.0f, 1.0f);
  // 13. The cabin.
  if (type.cabinOpening) {
    // Starting from the present position leaves a dead airplane's cabin where it is unless opening
    // is wanted.
    float cabinTarget = state.cabinPos;
    if (!isDead || cabinOpenWanted) cabinTarget = cabinOpenWanted ? 1.0f : 0.0f;
    if (EffectiveCommander() != nullptr) {
      const float speed2 = state.Speed().SquaredSize();
      // With a commander these two rules override the wish: standing with the engine stopped
      // opens, running, flying or moving faster than 2 closes. Between the two sets of thresholds
      // the wish decides, which keeps the cabin from flapping at a limit.
      if (state.rpm <= 0.1f && IsOnLand() && speed2 < 1.0f) cabinTarget = 1.0f;
      if ((state.rpm >= 0.7f && !CanGetOutStopped()) || !IsOnLand() || speed2 > 4.0f) cabinTarget = 0.0f;
    }
    state.cabinPos = std::clamp(Toward(state.cabinPos, cabinTarget, 0.5f, 0.5f, deltaT), 0.0f, 1.0f);
  }
  // 14. The gear's event.
  if (gearBefore < 0.95f && state.gearsUp >= 0.95f) OnEventWithBool(kGearEvent, false);
  if (gearBefore > 0.05f && state.gearsUp <= 0.05f) OnEventWithBool(kGearEvent, true);
  // 15. Flaps.
  bool flapsMoving = false;
  if (type.hasFlaps) {
    // Each notch is half travel, so two notches are full flaps, reached from zero in about 3 s.
    const float flapsTarget = static_cast<float>(pilotFlaps) * 0.5f;
    flapsMoving = std::fabs(flapsTarget - state.flaps) > 0.01f;
    state.flaps = std::clamp(Toward(state.flaps, flapsTarget, 0.33f, 0.33f, deltaT), 0.0f, 1.0f);
  }
  // 16-17.
  servoLevel = Toward(servoLevel, gearMoving || flapsMoving ? 1.0f : 0.0f, 2.0f, 2.0f, deltaT);
  float brakeTarget = pilotBrake;
  // state.brake is the air brake, which StepPhysics turns into drag. It folds in on slow ground
  // roll and on a wreck; the wheels use pilotBrake directly and are not affected.
  if ((IsOnLand() && std::fabs(vz) < 10.0f) || isDead) brakeTarget = 0.0f;
  state.brake = std::clamp(Toward(state.brake, brakeTarget, 1.0f, 1.0f, deltaT), 0.0f, 1.0f);
  // 18. The thrust vector.
  if (type.vtol > 0 && !engineOff) {
    float target = std::clamp(thrustVectorWanted, 0.0f, 1.0f);
    if (type.vtol >= 3 && IsOnLand()) target = stepByPlayer_ ? std::max(target, 0.8f) : 1.0f;
    // Without a wish the vector rests at 0 in VTOL mode and at -1 otherwise. StepPhysics treats
    // the whole range from -1 to 0 as thrust straight ahead, so only values above 0 tilt it. From
    // 1 to -1 takes 2 s down to zero and 1 s more below it.
    if (target <= 0.0f) target = vtolMode ? 0.0f : -1.0f;
    if (target > 1.0f) target = 1.0f;
    const float rate = state.thrustVector > 0.0f ? 0.5f : 1.0f;
    state.thrustVector = std::clamp(Toward(state.thrustVector, target, rate, rate, deltaT), -1.0f, 1.0f);
  }
  // 19. Wheels.
  wheelSpeed = IsOnLand() ? Toward(wheelSpeed, vz, 100.0f, 100.0f, deltaT) : Toward(wheelSpeed, 0.0f, 10.0f, 10.0f, deltaT);
  state.wheelPhase += deltaT * wheelSpeed;
}

// Deals crash damage on the owning machine only. The hit sits at the model's bounding centre,
// turned to world directions, with a radius that covers the whole model; without a model both are
// zero. The negated test also drops an amount that is no number.
void Airplane::CrashDamage(float amount) {
  if (!IsLocal() || !(amount > 0.0f)) return;
  const LODShape* const model = GetShape();
  const Vector3 centre = model != nullptr ? model->boundingCenter : Vector3(0.0f, 0.0f, 0.0f);
  const float radius = model != nullptr ? model->boundingSphere * PlaneState().Scale() : 0.0f;
  const Vector3 offset = PlaneState().Transform().orientation * centre;
  DoDamageResult result;
  DoDamage(result, offset, amount * GetInvArmor(), radius, nullptr, false);
  // The damage is put down to the commander, or to the airplane itself when nobody commands it.
  Object* const commander = EffectiveCommander();
  ApplyDoDamageDelayed(*this, result, commander != nullptr ? commander : static_cast<Object*>(this), nullptr,
                       HitContext{offset, Ref<ObjectType>()});
}

void Airplane::StepPhysics(float deltaT) {
  using namespace airplane_simulate;
  const AirplaneType& type = Type();
  AirplaneVisualState& state = PlaneState();
  const LODShape* const model = GetShape();
  Landscape* const landscape = CurrentLandscape();
  const bool isDead = IsDead();
  const float m = GetMass();
  const float g = kGravity;
  const float L = type.landingSpeed;
  const float S = type.slowFlightSpeed;
  const float vmax = type.MaxSpeedMs();
  const Matrix3 orientation = state.Orientation();
  const Vector3 position = state.Position();
  const Vector3 v = state.ModelSpeed();
  const float vz = v.z;
  const float speed2 = v.SquaredSize();
  const float scale = state.Scale();
  const float radius = model != nullptr ? model->boundingSphere : 0.0f;
  const float size = scale * radius;

  // 22.
  float surface = surfaceUnder_;
  // No number means that the height was not sampled in this step; a value already there saves the
  // query. FlightModelStep resets it at the end because the airplane has moved by then.
  if (std::isnan(surface)) {
    surface = landscape != nullptr ? landscape->SurfaceYAboveWater(position.x, position.z, nullptr, nullptr, nullptr)
                                   : 0.0f;
  }
  const float h = position.y - surface;
  // 7-8.
  const float A = AltitudeFactor(position.y);
  // The share of control the airflow gives: zero up to 0.325 L, full from 0.975 L, thinned by
  // altitude. With L = 60 and A = 1 it is 0 at 19.5, 0.5 at 39 and 1 at 58.5. The test on L guards
  // the division.
  const float C = L > 0.0f ? std::clamp(std::fabs(vz) / (0.65f * L) - 0.5f, 0.0f, 1.0f) * A : 0.0f;

  Vector3 force(0.0f, 0.0f, 0.0f);
  Vector3 torque(0.0f, 0.0f, 0.0f);
  Vector3 friction(0.0f, 0.0f, 0.0f);

  // 23-24. Thrust.
  float thrustCos = 1.0f;
  float thrustSin = 0.0f;
  if (type.vtol > 0) {
    if (state.thrustVector > 0.0f) {
      thrustCos = std::cos(state.thrustVector * kHalfPi);
      thrustSin = std::sin(state.thrustVector * kHalfPi);
    }
    float boost = 1.85f;
    // The root cancels the one in thrustForce: 32.5 * 0.30174 is about 9.81, so full upward thrust
    // gives 5 percent more than gravity at low altitude whatever vmax is. Above a vmax of about
    // 340 the floor of 1.85 takes over.
    if (type.vtol >= 3 && vmax > 0.0f) boost = std::max(1.85f, 32.5f * 1.05f / std::sqrt(vmax));
    const float f = Interpolate(vz, 0.2f * vmax, 0.5f * vmax, boost, 1.0f);
    thrustCos *= f;
    thrustSin *= f;
  }
  // This is an acceleration; the mass comes in where it is added to the force. The max keeps a
  // negative vmax from making the root no number.
  const double thrustForce = std::sqrt(static_cast<double>(std::max(vmax, 0.0f))) * state.rpm * thrust *
                             0.3017415266770583 * A * Interpolate(vz, 0.66f * vmax, 1.15f * vmax, 1.0f, 0.0f);
  force.z += static_cast<float>(m * thrustForce * thrustCos);
  force.y += static_cast<float>(m * thrustForce * thrustSin);

  // 25-26. Lift.
  const float aoa = AngleOfAttack(v);
  float groundEffect = 0.0f;
  if (radius > 0.0f) {
    // Full ground effect up to 0.75 radii above the surface, none from 2.25 radii. With a radius
    // of 8 and a height of 12, x is 0.5 and the bonus 0.025.
    const float x = std::clamp(1.5f - h / (1.5f * radius), 0.0f, 1.0f);
    groundEffect = 0.1f * x * x;
  }
  force.y += m * g * A * type.EnvelopeLift(std::fabs(vz), aoa, vmax, state.flaps, groundEffect);

  // 27. Hover control.
  if (type.vtol > 0 && state.thrustVector > 0.1f) {
    // Hover control fades between 0.8 S and L while the airflow share C grows, so one hands over
    // to the other. The limits are squared to match the squared speed.
    const float hover = Interpolate(state.Speed().SquaredSize(), (0.8f * S) * (0.8f * S), L * L, 1.0f, 0.0f);
    torque.x += 5.0f * hover * m * state.elevator;
    torque.z += 5.0f * hover * m * state.aileron;
    torque.y -= 5.0f * hover * m * state.rudder;
  }
  // 28. Nose-wheel steering.
  if (IsOnLand() && std::fabs(vz) < 25.0f && orientation.Up().y > 0.0f) {
    const float az = std::fabs(vz);
    // Steering rises from zero at standstill to 1 at 6.67 and falls back to zero at 25, so the
    // airplane cannot turn on the spot and does not swerve at speed. At 3.335 it is 0.5.
    const float w = std::min(az < 6.67f ? az * 0.14992504f : (25.0f - az) * 0.054555375f, 40.0f);
    torque.y -= 30.0f * type.wheelSteeringSensitivity * m * state.rudder * w;
  }
  // 29-30. Roll and pitch.
  torque.z += 5.0f * m * state.aileron * C * g * 0.8f * (size / 6.0f) * type.aileronSensitivity;
  torque.x += 5.0f * m * (state.elevator + elevatorTrim) * C * g * 0.6f * type.elevatorSensitivity;
  // 31. Crash spin and stall.
  float stall = 0.0f;
  if (!IsOnLand()) {
    // The part of flight not carried by the tilted thrust. From half thrust on, a fully raised
    // vector brings it to 0, which rules out a stall in the hover; thrust 0.25 leaves 0.5.
    const float hover = type.vtol > 0 ? 1.0f - std::max(0.0f, std::min(1.0f, 2.0f * thrust) * state.thrustVector) : 1.0f;
    const float f = S * hover;
    if (f > 0.1f) {
      // The angle counts from 10 degrees and fully from 25. The speed factor is 1 up to 0.8 f and
      // falls to 0.3 at 1.5 f, so a steep angle still stalls a fast airplane a little.
      stall = std::clamp((std::fabs(aoa) - 0.17453294f) * 3.8197186f, 0.0f, 1.0f) *
              std::min(std::max(1.5f - vz / f, 0.0f) + 0.3f, 1.0f) * hover;
    }
  }
  // A wreck gets the full pitch and roll torque in any contact and at any speed, so it tumbles; a
  // living airplane gets the same pair only when slow, airborne and stalling.
  if (isDead) {
    torque.x += 2.5f * m;
    torque.z += 1.5f * m;
  } else if (std::fabs(vz) < 0.65f * L && !IsOnLand()) {
    torque.z += 1.5f * m * stall;
    torque.x += 2.5f * m * stall;
  }
  // 32. Aerodynamic damping.
  if (speed2 > 1.0f) {
    const float speed = std::sqrt(speed2);
    const Vector3 n = v * (1.0f / speed);
    float yaw = 1.0f;
    if (v.x * state.rudder > 0.0f) {
      // The rudder loses its grip as the slip on this side nears 5 degrees, whose cosine is
      // 0.9961947. The product above being positive means v.x is not zero, so the root is not
      // either.
      const float c = std::fabs(vz) / std::sqrt(v.x * v.x + vz * vz);
      yaw = c < 0.9961947f ? 0.0f : (c > 1.0f ? 1.0f : (c - 0.9961947f) * 262.79276f);
    }
    torque.y -= 0.76f * size * m * state.rudder * C * yaw;
    torque.z += 0.25f * m * state.rudder * C * yaw;
    const float P = (0.02f * speed + 0.005f * speed2) * std::fabs(n.x);
    const float Q = (0.2f * speed + 0.02f * speed2) * std::fabs(n.y);
    force.x -= 7.5f * P * n.x * m * A;
    force.y -= Q * n.y * m * A;
    force.z -= (0.15f * P + 0.05f * Q) * stall * n.z * m * A;
    const float D = 0.3f * stall + 0.04f;
    // Vertical and sideways drift feed back into pitch and yaw, and a full stall raises D from
    // 0.04 to 0.34.
    torque.x -= 4.0f * m * D * v.y;
    torque.y += 0.6f * m * D * v.x;
    // The trim follows the local player's elevator only; the server's
    // airplanes keep the trim they have.
    if (stepByPlayer_ && std::fabs(state.elevator) < 0.001f && m > 0.0f) {
      // With the stick released the trim slowly works against the pitch torque summed so far. It
      // must be done here, while torque.x is still the model's pitch axis. The bound opens with
      // speed: 0 at L, 0.05 at 1.25 L, 0.1 from 1.5 L.
      elevatorTrim -= torque.x * (1.0f / m) * deltaT * 0.1f;
      elevatorTrim = std::clamp(elevatorTrim, 0.0f, 0.1f * Interpolate(vz, L, 1.5f * L, 0.0f, 1.0f));
    }
  }
  // 33. Drag.
  {
    // Without an air brake an idling engine brakes instead, more so with speed: at vmax with no
    // thrust b is 2 and adds 6 to the drag factor.
    const float b = type.hasAirBrake ? state.brake
                                     : (1.0f - state.rpm * thrust) * Interpolate(vz, 0.0f, vmax, 0.0f, 2.0f);
    const float flapsTerm = type.hasFlaps ? state.flaps * type.flapsFrictionCoef : 0.0f;
    Vector3 drag;
    drag.x = (std::fabs(v.x) * v.x * 0.001f + 0.1f * v.x) * 0.1f;
    drag.y = (std::fabs(v.y) * v.y * 0.0005f + 0.05f * v.y) * 0.1f;
    drag.z = (std::fabs(vz) * vz * 6e-05f + 0.006f * vz) *
             (1.0f + 0.5f * std::fabs(1.0f - state.gearsUp) + flapsTerm + 3.0f * b);
    // Friction points along the motion, not against it, and is handed to ApplyForces apart from
    // the force. Contact resistance below is added with the same sign.
    friction = drag * (m * A);
  }
  // 34. To world space.
  force = orientation * force;
  torque = orientation * torque;
  // From here on all sums are in world space. orientation * v takes a model vector to the world
  // and orientation.Transform(v) goes back, so contact terms worked out on the model's axes must
  // be turned before they are added.
  friction = orientation * friction;
  Vector3 angularFriction = AngularMomentum() * 2.0f;

  // 35. The predicted state.
  // The queries read the predicted state's transform alone: the copy made
  // once is moved to it each step.
  if (predicted_ == nullptr) predicted_ = state.Clone();
  ObjectVisualState* const predicted = predicted_.Get();
  // Contacts push this transform out of what it touches, and Move receives the corrected one at
  // the end.
  Matrix4 predictedTransform = PredictTransform(deltaT);
  predicted->SetTransform(predictedTransform);
  // Gravity joins only after the rotation because it acts along the world's vertical.
  force.y -= g * m;
  const Vector3 predictedCentre =
      predictedTransform.TransformPoint(model != nullptr ? model->centerOfMass : Vector3{});

  Vector3 worldSpeed = state.Speed();
  if (deltaT > 0.0f) {
    // 36.
    const bool wasOnLand = IsOnLand();
    SetLandContact(false);
    SetObjectContact(false);
    SetWaterContact(false);
    Vector3 impulses(0.0f, 0.0f, 0.0f);
    float damage = 0.0f;
    float crash = 0.0f;
    // 37. Objects, on the owning machine.
    if (landscape != nullptr && IsLocal()) {
      CollisionBuffer objects;
      landscape->ObjectCollision(objects, *this, *predicted, false, false);
      if (objects.Size() > 0) SetObjectContact(true);
      for (int32_t i = 0; i < objects.Size(); ++i) {
        Object* const other = objects[i].object;
        if (other == nullptr) continue;
        if (other->IsKindOf(NetworkObjectKind::EntityAI)) {
          auto& touched = static_cast<EntityAI&>(*other);
          if (!touched.IsMoving()) touched.WakeUp();
        }
        if (other->GetMass() < kObjectPushMass || other->IsLight()) continue;
        const float depth = objects[i].under;
        const Vector3 outward = -objects[i].normal;
        // The push grows up to a depth of 0.2, an acceleration of 6 per contact, so a deep overlap
        // does not fling the airplane away.
        const float d = std::min(depth, 0.2f);
        const Vector3 push = outward * (m * 30.0f * d);
        impulses += push;
        torque += (objects[i].position - predictedCentre).Cross(push);
        Vector3 otherSpeed(0.0f, 0.0f, 0.0f);
        if (other->IsKindOf(NetworkObjectKind::Entity) && !other->IsStaticMapObject()) {
          otherSpeed = static_cast<const Entity&>(*other).CurrentState().Speed();
        }
        const Vector3 w = worldSpeed - otherSpeed;
        if (depth > 0.4f) predictedTransform.position += outward * ((depth - 0.4f) * 0.1f);
        const float w2 = w.SquaredSize();
        // Relative speeds up to 5 do no harm; 10 gives (100 - 25) * 0.04 = 3. The maximum is taken
        // so that several points of one impact do not add up, and it is worked out before the
        // speed is cut below.
        damage = std::max(damage, (w2 - 25.0f) * 0.04f);
        crash = std::max(crash, (w2 - 25.0f) * 0.04f);
        if (w2 > 25.0f) {
          const float before = worldSpeed.Size();
          Vector3 slowed = otherSpeed + w * (5.0f / std::sqrt(w2));
          const float after = slowed.Size();
          // The relative speed is cut to 5 at once, but a fast object may not leave the airplane
          // faster than it was.
          if (after > before && after > 0.0f) slowed = slowed * (before / after);
          worldSpeed = slowed;
        }
        const Vector3 ms = orientation.Transform(worldSpeed);
        const float d2 = std::min(depth, 0.4f);
        const Vector3 resist(Sign(ms.x) * 20000.0f, std::fabs(ms.y) * ms.y * 1000.0f + 8000.0f * ms.y + Sign(ms.y) * 10000.0f,
                             std::fabs(ms.z) * ms.z * 150.0f + 250.0f * ms.z + Sign(ms.z) * 2000.0f);
        friction += orientation * resist * (m * 0.001f * d2);
        angularFriction += AngularMomentum() * 0.15f;
      }
    }
    // 38. Ground and water.
    float deepest = 0.0f;
    float deepestLand = 0.0f;
    if (landscape != nullptr && h < 20.0f) {
      const float u = orientation.Up().y;
      const float retraction = type.gearRetracting ? state.gearsUp : 0.0f;
      const bool gearAligned = u > 0.9396926f && retraction < 0.9f;
      const bool gearUsable = u >= 0.0f && retraction < 0.9f && (!wasOnLand || u >= 0.2f);
      // Set again because the object contacts may have shifted the transform since the copy was
      // made.
      predicted->SetTransform(predictedTransform);
      GroundContactBuffer ground;
      const int32_t points =
          landscape->GroundCollision(ground, *this, *predicted, kGroundOffset, kGroundRoughness, true, gearAligned);
      // Shares the support among the contacts so that their number does not change its total:
      // three contacts weigh 1 each, six weigh 0.5. The 1 in the list guards the division.
      const float weight = 3.0f / static_cast<float>(std::max({std::min(points, 3), ground.Size(), 1}));
      float roughness = 0.0f;
      for (const GroundContact& found : ground) {
        const float depth = found.under - kGroundOffset;
        if (depth < 0.0f) continue;
        if (found.surface != nullptr && found.surface->Surface() != nullptr) {
          roughness = found.surface->Surface()->rough * 2.5f;
        }
        const float armor = type.Values().armor;
        float spring = 0.0f;
        if (found.water != 0) {
          spring = std::min(depth, 2.0f) * 0.00025f * weight;
          const Vector3 ms = orientation.Transform(worldSpeed);
          const Vector3 waterDrag(std::fabs(ms.x) * ms.x * 0.0028f + 0.28f * ms.x,
                                  std::fabs(ms.y) * ms.y * 0.005f + 0.5f * ms.y,
                                  std::fabs(ms.z) * ms.z * 0.0006f + 0.2f * ms.z);
          const Vector3 drag = orientation * waterDrag * (m * weight);
          friction += drag;
          torque -= (found.position - predictedCentre).Cross(drag);
          SetWaterContact(true);
          const float ws2 = worldSpeed.SquaredSize();
          // Water hurts from a speed of 8: at 16 each contact adds 3 * 0.8 = 2.4. These amounts
          // add up over the contacts, hence the cap on damage below.
          if (ws2 > 64.0f) {
            crash += (ws2 / 64.0f - 1.0f) * 0.8f;
            damage += (ws2 / 64.0f - 1.0f) * 0.8f * armor;
          }
          if (depth > 2.0f) {
            state.rpm = 0.0f;
            engineOff = true;
            damage += (depth - 2.0f) * 0.8f * armor * weight;
          }
          damage = std::min(damage, 10.0f * armor);
          deepest = std::max(deepest, depth);
        } else {
          SetLandContact(true);
          deepest = std::max(deepest, depth);
          // Kept apart from the depth in water, because only solid ground lifts the airplane out
          // further down.
          deepestLand = std::max(deepestLand, depth);
          spring = std::min(depth, 0.1f);
        }
        // The normal of a surface with these slopes; its y of 1 means the length is never zero.
        Vector3 normal(-found.slopeX, 1.0f, -found.slopeZ);
        normal = normal.Normalized();
        const Vector3 springForce = normal * (m * 80.0f * spring * weight);
        impulses += springForce;
        torque += (found.position - predictedCentre).Cross(springForce);
        const Vector3 ms = orientation.Transform(worldSpeed);
        const Vector3 modelNormal = orientation.Transform(normal);
        const Vector3 along = modelNormal * ms.Dot(modelNormal);
        const Vector3 t = ms - along;
        const float kk = 10.0f * spring * weight;
        const float rho = roughness * kk;
        float rolling = 0.0f;
        if (!isDead && gearUsable) {
          if (state.gearsUp > 0.5f) {
            rolling = Sign(t.z) * 20000.0f * kk;
          } else {
            // Wheel brakes grip fully up to the lower speed and not at all from the higher one, so
            // braking right after a fast touchdown does little.
            const float lo = std::max(0.1f * vmax, 22.222223f);
            const float hi = std::max(0.2f * vmax, 36.11111f);
            const float efficiency = Interpolate(std::fabs(t.z), lo, hi, 1.0f, 0.0f);
            rolling = Sign(t.z) * 20000.0f * kk * pilotBrake * efficiency;
          }
        } else {
          rolling = Sign(t.z) * (std::fabs(t.z) <= 2.0f ? 40000.0f : 80000.0f) * kk;
        }
        Vector3 resist(Sign(t.x) * 100000.0f * kk + rho * t.x * 10000.0f,
                       (Sign(t.y) * 500.0f + 300.0f * t.y) * kk + rho * t.y * 1000.0f,
                       (Sign(t.z) * 500.0f + 300.0f * t.z) * kk + rho * t.z * 1000.0f + rolling);
        // The limit makes resistance fade with the speed, so it cannot throw a nearly stopped
        // airplane backward. With kk = 1 and t.x = 0.2 the sideways 10 is cut to 2.
        resist = Vector3(LimitBy(resist.x * 0.0001f, t.x), LimitBy(resist.y * 0.0001f, t.y),
                         LimitBy(resist.z * 0.0001f, t.z));
        const Vector3 tangential = orientation * resist * (m * weight);
        friction += tangential;
        torque -= (found.position - predictedCentre).Cross(tangential) * 0.5f;
        const Vector3 normalResist(Sign(along.x), Sign(along.y), Sign(along.z));
        friction += orientation * normalResist * (1.5f * kk * m * weight);
        angularFriction += AngularMomentum() * (0.1f * weight);
      }
      // 39. A hard landing.
      if (deepest > 0.0f) {
        const Vector3 up = Vector3(0.0f, 1.0f, 0.0f);
        Vector3 forward = orientation.Direction();
        forward = (forward - up * forward.Dot(up));
        if (forward.SquaredSize() > 1e-6f) forward = forward.Normalized();
        const Vector3 aside = up.Cross(forward);
        const auto reduce = [](float x, float tolerance) {
          // Takes the tolerated part off either sign: with a tolerance of 3, -5 becomes -2 and 2
          // becomes 0.
          return x > tolerance ? x - tolerance : (x < -tolerance ? x + tolerance : 0.0f);
        };
        float lateral = worldSpeed.Dot(aside);
        float vertical = worldSpeed.Dot(up);
        float along = worldSpeed.Dot(forward);
        float c = 0.0f;
        // Three cases with growing tolerance: gear up or upside down, broken gear, sound gear.
        // Sinking at 5 with no other excess gives 2.88, 0.405 and 0.08.
        if (state.gearsUp > 0.5f || orientation.Up().y < 0.0f) {
          lateral = reduce(lateral, 2.0f);
          vertical = reduce(vertical, 1.0f);
          along = reduce(along, 0.7f * L);
          c = ((3.0f * vertical) * (3.0f * vertical) + lateral * lateral + (0.5f * along) * (0.5f * along)) * 0.02f;
        } else if (state.gearsUp <= -0.5f) {
          lateral = reduce(lateral, 2.0f);
          vertical = reduce(vertical, 2.0f);
          along = reduce(along, L);
          c = ((1.5f * vertical) * (1.5f * vertical) + lateral * lateral + (0.3f * along) * (0.3f * along)) * 0.02f;
        } else {
          lateral = reduce(lateral, 2.0f);
          vertical = reduce(vertical, 3.0f);
          along = reduce(along, 1.2f * L);
          c = (vertical * vertical + lateral * lateral + (0.1f * along) * (0.1f * along)) * 0.02f;
          // Only the owner decides this; the flag is part of UpdateAirplane, and StepControls then
          // drives the gear to -0.66. A sink rate of about 6.2 is enough by itself.
          if (c > 0.2f && IsLocal()) gearDamage = true;
        }
        damage = std::max(damage, c * type.Values().armor);
        crash = std::max(crash, c);
        if (deepestLand > 0.1f) {
          // Leaves a depth of 0.1, where the ground spring is at its strongest. The speed is
          // limited only now, after the landing was judged by the uncut speed.
          predictedTransform.position.y += deepestLand - 0.1f;
          const float ws = worldSpeed.Size();
          if (ws > 70.0f) worldSpeed = worldSpeed * (70.0f / ws);
          worldSpeed.y = std::max(worldSpeed.y, -0.1f);
        }
      }
    }
    // 40. The sums and the crash.
    force += impulses;
    const Time now = CurrentEntityWorld().GetGameTime();
    // The half second holds back the damage as well as the sound, so one long scrape does not hit
    // in every step.
    if (damage > 0.0f && now.Milliseconds() >= crashSoundTime) {
      crashSoundTime = static_cast<int32_t>(now.AddSeconds(0.5f).Milliseconds());
      crashSoundKind = IsInWater() ? 2 : (HasObjectContact() ? 3 : 1);
      crashSoundVolume = crash;
      CrashDamage(damage);
      const float armor = type.Values().armor;
      if (IsLocal() && armor > 0.0f && damage > 5.0f * armor) {
        // Heavier damage leaves less time: 5 times the armor gives 3 s, 15 times gives 2 s, 25
        // times 0.5 s. The test below can only bring the wreck forward, never put it off.
        const float t = std::clamp(5.0f - damage * 0.2f * (1.0f / armor), 0.5f, 3.0f);
        if (now.AddSeconds(t).Milliseconds() < wreckTime) {
          const float delay = GlobalRandomGenerator().RandomValue3(0.0f, 0.3f * t, t);
          wreckTime = static_cast<int32_t>(now.AddSeconds(delay).Milliseconds());
        }
      }
    }
  }

  // A sum that is no number would carry into the transform every client
  // gets: the step ends here with the airplane as it was.
  if (!Finite(force) || !Finite(torque) || !Finite(friction) || !Finite(angularFriction) || !worldSpeed.IsFinite() ||
      !predictedTransform.IsFinite()) {
    // Logged once per run of bad steps; the next good step clears the flag.
    if (!badStepReported) {
      LstF("Airplane %s: the flight step's forces are no number; the step is left out",
           GetEntityType() != nullptr ? GetEntityType()->GetClassName().CStr() : "?");
      badStepReported = true;
    }
    return;
  }
  badStepReported = false;

  // 41. Parking.
  state.SetSpeed(worldSpeed);
  // A braked airplane slower than about 0.7 on the ground is stopped and not woken, which lets it
  // come to rest; otherwise each step keeps it awake.
  if (pilotBrake > 0.5f && IsOnLand() && worldSpeed.SquaredSize() < 0.5f) {
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
  } else {
    WakeUp();
  }
  // 42.
  ApplyForces(deltaT, force, torque, friction, angularFriction, 0.0f, false);
  if (!state.Speed().IsFinite()) {
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    return;
  }
  // 44. A wreck that came to lie on something says so in its flags, and
  // what it hangs on updates at once.
  if (isDead && (IsOnLand() || HasObjectContact())) {
    SetDestroyedFlag(true);
    if (ScheduledUpdate* const parent = QueryAttachedParent(); parent != nullptr) parent->RequestSoon(CurrentEntityWorld().GetGameTime());
  }
  // 45.
  const Matrix4 before = state.Transform();
  TurretsUpdate(before, predictedTransform);
  Move(predictedTransform);
  // The model speed must follow the new orientation, as the next step's controls and forces start
  // from it.
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
}

void Airplane::Simulate(float deltaT, int32_t importance) {
  const ProfilerScope scope("airS", "Airplane::Simulate");
  // A plain airplane has no pilot layer to ask: its step asks itself.
  FlightModelStep(deltaT, importance);
}

// The controls run even for a resting airplane, so gear, flaps and cabin move while it is parked;
// only the physics is skipped.
void Airplane::FlightModelStep(float deltaT, int32_t importance) {
  AirplaneVisualState& state = PlaneState();
  StepControls(deltaT);
  // 20. Wake-up and rest.
  const bool powered = thrust != 0.0f && state.rpm > 0.0f;
  if (powered || state.Speed().SquaredSize() > 0.1f || AngularVelocity().SquaredSize() > 0.1f ||
      ImpulseForce().SquaredSize() > 0.0f || ImpulseTorque().SquaredSize() > 0.0f) {
    WakeUp();
  }
  if (!IsMoving()) {
    ClearImpulses();
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    state.SetModelSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
  } else {
    StepPhysics(deltaT);
  }
  surfaceUnder_ = std::numeric_limits<float>::quiet_NaN();
  // The qualified call reaches the base class directly; a plain Simulate would come back here
  // without end.
  Transport::Simulate(deltaT, importance);
  UpdateFlagProxy(deltaT, importance);
}
