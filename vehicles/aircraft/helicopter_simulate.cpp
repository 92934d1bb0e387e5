// The helicopter's flight model, once per step: the engine and the rotor
// (which autorotates in a powerless descent), the collective, cyclic,
// tail-rotor and rotor-dive controls toward the wishes, the rotor's lift
// and the control, yaw and weathervane torques in model space turned to
// world space, and the push they give the helicopter's rigid body, which
// integrates the motion (gravity and ground contacts included). A step
// whose sums are no number leaves the helicopter as it was.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/math/scalar.h"
#include "core/profiler/profiler.h"
#include "entities/entity_ai_type.h"
#include "entities/entity_world.h"
#include "landscape/landscape.h"
#include "models/lod_shape.h"
#include "objects/object_network.h"
#include "objects/scheduled_update.h"
#include "src/base_world/physics_controller.h"
#include "vehicles/aircraft/helicopter.h"

namespace helicopter_simulate {
namespace {

constexpr int32_t kGearEvent = 9;
constexpr float kRotorStepScale = 20.0f;
constexpr float kEngineStoppingSeconds = 5.0f;
// Both scheduling weights of what a wreck at rest hangs on.
constexpr float kRestedWreckWeight = 100.0f;
// A lowest point this close to the surface touches it.
constexpr float kTouchClearance = 0.15f;

// x toward t at most `rate` per second.
float Toward(float x, float t, float rate, float deltaT) { return x + std::clamp(t - x, -rate * deltaT, rate * deltaT); }

bool Finite(float x) { return std::isfinite(x); }

}  // namespace
}  // namespace helicopter_simulate

float Helicopter::RotorLift(const Vector3& v, float collective, float heightAboveSea, float groundEffect) const {
  const HelicopterType& type = Type();
  const float g = std::max(v.y + 3.0f - (groundEffect + 1.0f) * 18.0f * collective, -5.0f);
  const float s = std::sqrt(v.x * v.x + v.z * v.z);
  const int32_t entries = type.envelope.Size();
  float u = 0.0f;
  const float top = type.MaxSpeedMs() * 1.4f;
  if (entries >= 2 && top > 0.0f) {
    const int32_t n = entries - 1;
    const float x = s / top * static_cast<float>(n);
    const float nearest = std::nearbyint(x - 0.5f);
    if (!(nearest < 0.0f)) {
      const auto i = static_cast<int32_t>(std::min(nearest, static_cast<float>(n)));
      if (i < n) {
        const float fraction = std::clamp(x - static_cast<float>(i), 0.0f, 1.0f);
        u = type.envelope[i] + (type.envelope[i + 1] - type.envelope[i]) * fraction;
      } else {
        u = type.envelope[n - 1];
      }
    }
  } else if (entries == 1) {
    u = type.envelope[0];
  }
  const float lift = std::max(4000.0f * u - (400.0f * std::fabs(g) * g + 6000.0f * g), -10000.0f);
  return lift * AltitudeFactor(heightAboveSea);
}

Helicopter::GroundUnder Helicopter::ReadGroundUnder() const {
  const Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return GroundUnder{};
  const Vector3 at = HeliState().Position();
  const float terrain = landscape->SurfaceY(at.x, at.z);
  return GroundUnder{terrain, landscape->AboveWater(terrain, at.x, at.z, nullptr, nullptr, nullptr),
                     true};
}

void Helicopter::StepRotorAndControls(float deltaT) {
  using namespace helicopter_simulate;
  const HelicopterType& type = Type();
  HelicopterVisualState& state = HeliState();
  // 1-4. The engine.
  const bool isDead = IsDead();
  if (state.rotorSpeed > 0.0f) ConsumeFuel(deltaT * 0.1f);
  const float leak = GetFuelLeak() * deltaT;
  if (leak > 0.0f) ConsumeFuel(leak);
  if (isDead && (IsOnLand() || IsInWater() || HasObjectContact())) StopEngine();
  if (!(GetFuel() > 0.0f)) {
    // A running engine that ran dry runs down for a while.
    if (rotorSpeedWanted > 0.0f && !IsDestroyed()) BeginEngineStopping(CurrentEntityWorld().GetGameTime().AddSeconds(kEngineStoppingSeconds));
    StopEngine();
  }
  // 5. The rotors turn.
  const float tailFailure = TailRotorFailure();
  state.rotorPositionStep = deltaT * state.rotorSpeed * kRotorStepScale;
  state.backRotorPosition += (1.0f - tailFailure) * state.rotorSpeed * deltaT * kRotorStepScale;
  state.rotorPosition = HelicopterVisualState::WrapRotor(state.rotorPosition + state.rotorPositionStep);
  // 6. The gear.
  const float gearTarget = pilotGear || !type.gearRetracting ? 0.0f : 1.0f;
  const float gearBefore = state.gearsUp;
  const float gearRate = gearTarget < state.gearsUp ? type.gearDownRate : type.gearUpRate;
  state.gearsUp = std::clamp(Toward(state.gearsUp, gearTarget, gearRate, deltaT), -1.0f, 1.0f);
  if (gearBefore < 0.95f && state.gearsUp >= 0.95f) OnEventWithBool(kGearEvent, false);
  if (gearBefore > 0.05f && state.gearsUp <= 0.05f) OnEventWithBool(kGearEvent, true);
}

void Helicopter::Simulate(float deltaT, int32_t importance) {
  const ProfilerScope scope("simHel", "Helicopter::Simulate");
  ReadBodyMotion(deltaT);
  FlightModelStep(deltaT, importance);
}

void Helicopter::ReadBodyMotion(float deltaT) {
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body == nullptr || !(deltaT > 0.0f)) return;
  HelicopterVisualState& state = HeliState();
  const Vector3 speed = body->GetVelocity();
  const Vector3 spin = body->GetAngularVelocity();
  if (!speed.IsFinite() || !spin.IsFinite()) return;
  // What the body did since the last step (the push of that step, gravity
  // and the contacts) is the helicopter's acceleration.
  state.SetAcceleration((speed - state.Speed()) * (1.0f / deltaT));
  // The model speed comes from the orientation: the world speed is set
  // without working out the inverse transform for it.
  state.SpeedRef() = speed;
  state.SetModelSpeed(state.Orientation().Transform(speed));
  SetAngularVelocity(spin, state.Orientation());
}

void Helicopter::FindContacts(const GroundUnder& ground) {
  using namespace helicopter_simulate;
  // The body meets the ground in the physics world; the flight model and
  // the pilot layer need only to know whether the lowest point of the
  // model stands on land or in the sea.
  SetLandContact(false);
  SetWaterContact(false);
  const Landscape* const landscape = CurrentLandscape();
  const LODShape* const model = GetShape();
  if (!ground.present || landscape == nullptr || model == nullptr) return;
  const Matrix4 placed = HeliState().Transform();
  // The box's lowest corner: along each model axis the end that the
  // placing turns further down.
  float lowest = placed.position.y;
  for (int axis = 0; axis < 3; ++axis) {
    const float down = placed.orientation(1, axis);
    const float low = axis == 0 ? model->minMax[0].x : axis == 1 ? model->minMax[0].y : model->minMax[0].z;
    const float high = axis == 0 ? model->minMax[1].x : axis == 1 ? model->minMax[1].y : model->minMax[1].z;
    lowest += std::min(down * low, down * high);
  }
  const float terrain = ground.terrain;
  const float sea = landscape->GetSeaLevel();
  if (sea > terrain) {
    if (lowest - sea < kTouchClearance) SetWaterContact(true);
    if (lowest - terrain < kTouchClearance) SetLandContact(true);
  } else if (lowest - terrain < kTouchClearance) {
    SetLandContact(true);
  }
}

void Helicopter::ReportBadStep() {
  lastForce_ = Vector3(0.0f, 0.0f, 0.0f);
  lastTorque_ = Vector3(0.0f, 0.0f, 0.0f);
  if (badStepReported) return;
  LstF("Helicopter %s: the flight step's controls or forces are no number; the step is left out",
       GetEntityType() != nullptr ? GetEntityType()->GetClassName().CStr() : "?");
  badStepReported = true;
}

void Helicopter::FlightModelStep(float deltaT, int32_t importance) {
  using namespace helicopter_simulate;
  const HelicopterType& type = Type();
  HelicopterVisualState& state = HeliState();
  // A wish that is no number would carry into the controls, the body and
  // the transform every client gets: the step leaves the helicopter as it
  // was.
  const bool wishesFinite = Finite(rotorSpeedWanted) && Finite(mainRotorWanted) && Finite(backRotorWanted) &&
                            Finite(cyclicForwardWanted) && Finite(cyclicAsideWanted) && Finite(rotorDiveWanted);
  if (!wishesFinite) {
    ReportBadStep();
    EndStep(deltaT, importance);
    return;
  }
  StepRotorAndControls(deltaT);
  // 7. Wake-up and rest.
  if (state.rotorSpeed > 0.0f || rotorSpeedWanted > 0.1f || state.Speed().SquaredSize() > 0.1f ||
      AngularVelocity().SquaredSize() > 0.1f || ImpulseForce().SquaredSize() > 0.0f ||
      ImpulseTorque().SquaredSize() > 0.0f) {
    WakeUp();
  }
  if (!IsMoving()) {
    ClearImpulses();
    state.SetSpeed(Vector3(0.0f, 0.0f, 0.0f));
    state.SetModelSpeed(Vector3(0.0f, 0.0f, 0.0f));
    ClearAngularMotion();
    EndStep(deltaT, importance);
    return;
  }
  const bool isDead = IsDead();
  // 8. A broken engine turns no rotor.
  if (type.hitEngine >= 0 && IsHitPointBroken(type.hitEngine)) rotorSpeedWanted = 0.0f;
  // 9. The rotor's spin.
  const Vector3 v = state.ModelSpeed();
  if (isDead) {
    state.rotorSpeed -= 0.2f * deltaT;
  } else {
    if (type.hitMainRotor >= 0 && GetHitValue(type.hitMainRotor) > 0.95f) {
      rotorSpeedWanted = 0.0f;
      state.rotorSpeed = 0.0f;
    }
    const float load = std::max(0.2f * state.mainRotor, 0.0f);
    const float sink = std::clamp((-v.y - 2.0f) * 0.125f, 0.0f, 1.0f);
    float change = rotorSpeedWanted - state.rotorSpeed;
    if (sink > 0.0f && !IsOnLand() && rotorSpeedWanted <= 0.1f) change = (sink - state.rotorSpeed) * 0.04f * deltaT;
    change = std::clamp(change, -(0.025f + 0.37f * load) * deltaT, 0.05f * deltaT);
    state.rotorSpeed += change;
  }
  state.rotorSpeed = std::clamp(state.rotorSpeed, 0.0f, 1.0f);
  // 10. A rotor that strikes the ground upside down, on the owning server.
  if (state.rotorSpeed > 0.1f && (IsOnLand() || IsInWater() || HasObjectContact()) &&
      state.Orientation().Up().y < -0.7f && IsLocal() && CurrentObjectNetwork().IsServer()) {
    const LODShape* const model = GetShape();
    const float radius = model != nullptr ? model->boundingSphere : 0.0f;
    LocalDamage(model != nullptr ? model->boundingCenter : Vector3(0.0f, 0.0f, 0.0f), deltaT * 10.0f,
                state.Scale() * radius);
  }
  // 11-15. The controls follow the wishes.
  state.mainRotor = Toward(state.mainRotor, std::min(state.rotorSpeed, mainRotorWanted), 0.25f, deltaT);
  state.mainRotor = std::min(std::max(state.mainRotor, -0.2f), state.rotorSpeed);
  backRotor = std::clamp(Toward(backRotor, backRotorWanted, 10.0f, deltaT), -1.0f, 1.0f);
  cyclicAsideWanted = std::clamp(cyclicAsideWanted, -2.0f, 2.0f);
  state.cyclicAside = std::clamp(Toward(state.cyclicAside, cyclicAsideWanted, 4.0f, deltaT), -1.0f, 1.0f);
  state.cyclicForward = std::clamp(Toward(state.cyclicForward, cyclicForwardWanted, 10.0f, deltaT), -1.0f, 1.0f);
  rotorDiveWanted = std::clamp(rotorDiveWanted, -1.0f, 1.0f);
  state.rotorDive = std::clamp(Toward(state.rotorDive, rotorDiveWanted, 0.15f, deltaT), -1.0f, 1.0f);

  Vector3 force(0.0f, 0.0f, 0.0f);
  Vector3 torque(0.0f, 0.0f, 0.0f);
  const GroundUnder ground = ReadGroundUnder();
  SumForces(ground, force, torque);
  // A control or a sum that is no number would carry into the body and
  // the transform every client gets: the step's push is left out.
  const bool finite = force.IsFinite() && torque.IsFinite() && Finite(state.mainRotor) && Finite(backRotor) &&
                      Finite(state.cyclicAside) && Finite(state.cyclicForward) && Finite(state.rotorDive) &&
                      Finite(state.rotorSpeed);
  if (!finite) {
    ReportBadStep();
    lastForce_ = Vector3(0.0f, 0.0f, 0.0f);
    lastTorque_ = Vector3(0.0f, 0.0f, 0.0f);
  } else {
    badStepReported = false;
    if (legacyModel_) {
      StepLegacy(deltaT, importance, force, torque);
    } else {
      StepBody(deltaT, ground, force, torque);
    }
  }
  EndStep(deltaT, importance);
}

void Helicopter::EndStep(float deltaT, int32_t importance) {
  using namespace helicopter_simulate;
  // 30. A wreck that came to lie on something says so in its flags, and
  // what it hangs on updates at once, first in its scheduler's order.
  if (IsDead() && (IsOnLand() || HasObjectContact())) {
    SetDestroyedFlag(true);
    if (ScheduledUpdate* const parent = QueryAttachedParent(); parent != nullptr) {
      parent->SetWeights(kRestedWreckWeight, kRestedWreckWeight);
      parent->RequestSoon(CurrentEntityWorld().GetGameTime());
    }
  }
  // 32.
  Transport::Simulate(deltaT, importance);
  UpdateFlagProxy(deltaT, importance);
}

void Helicopter::SumForces(const GroundUnder& ground, Vector3& force, Vector3& torque) const {
  const HelicopterVisualState& state = HeliState();
  const LODShape* const model = GetShape();
  const bool isDead = IsDead();
  const float m = GetMass();
  const float r = model != nullptr ? model->boundingSphere : 0.0f;
  const Matrix3 orientation = state.Orientation();
  const Vector3 v = state.ModelSpeed();
  const float height = state.Position().y;
  const float spin = state.rotorSpeed;
  const float A = AltitudeFactor(height);
  // 16. The rotor's lift.
  const float M = isDead ? spin * 0.1f : spin;
  if (M > 0.01f) {
    float groundEffect = 0.0f;
    if (r > 0.0f) {
      const float x = std::clamp(1.2f - (height - ground.surface) / (1.5f * r), 0.0f, 1.0f);
      groundEffect = 0.25f * x * x;
    }
    const float lift = RotorLift(v, M * state.mainRotor, height, groundEffect) * spin * spin * m / 3000.0f;
    Vector3 rotorForce(0.0f, lift, 0.0f);
    if (std::fabs(state.rotorDive) > 0.001f) {
      rotorForce = Vector3(0.0f, lift * std::cos(state.rotorDive), lift * std::sin(state.rotorDive));
    }
    force += rotorForce;
  }
  // 17. The cyclic.
  const float L = M * M * m * 2.11f * A;
  torque.x += 1.6f * L * r * state.cyclicForward;
  torque.z += 0.6f * L * r * state.cyclicAside;
  // 18. Falling without a rotor noses over.
  if (!IsOnLand() && spin < 0.1f) {
    torque.z += 0.5f * m;
    torque.x -= 1.3f * m;
  }
  // 19. The tail rotor and the yaw.
  const float vz = v.z;
  const float D = std::fabs(vz) * 0.04f * 0.7f + vz * vz * 0.0016f * 0.3f;
  const Vector3 direction = orientation.Direction();
  const float level = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  const float asideY = orientation.Aside().y;
  const float b = level > 1e-6f ? asideY / level : Sign(asideY);
  const float B = b + b * b * b / 6.0f + 0.075f * b * b * b * b * b;
  const float T = TailRotorFailure();
  const float F = 1.0f - std::min(std::fabs(vz) * 0.0125f, 1.0f);
  const float Y = m * spin * spin * (0.95f * r / 12.0f) *
                  (((1.0f - T) * 8.0f * backRotor - 4.0f * 5.0f * T * spin * std::max(state.mainRotor + 0.1f, 0.05f)) * F +
                   B * 0.7f * D);
  torque.y -= 0.95f * r * Y;
  torque.z -= 0.95f * r * 0.008f * Y;
  // 20. The weathervane.
  const float X = m * (-0.0003f * v.y * std::fabs(v.y) - 0.005f * v.y) * D;
  const float Z = m * (-0.01f * v.x * std::fabs(v.x) - 0.5f * v.x) * D;
  torque.x += 0.95f * r * X;
  torque.y -= 0.95f * r * Z;
  // 21. To world space.
  force = orientation * force;
  torque = orientation * torque;
}

void Helicopter::StepBody(float deltaT, const GroundUnder& ground, const Vector3& force,
                          const Vector3& torque) {
  HelicopterVisualState& state = HeliState();
  lastForce_ = force;
  lastTorque_ = torque;
  // 24-25. The contacts and the rest.
  if (deltaT > 0.0f) {
    FindContacts(ground);
    SetObjectContact(false);
  }
  const float restLimit = GetDriverBrain() != nullptr ? 0.49f : 1.44f;
  if (IsOnLand() && !IsInWater() && !HasObjectContact() && state.Speed().SquaredSize() < restLimit &&
      AngularVelocity().SquaredSize() < 0.3f * restLimit && state.rotorSpeed <= 0.0f && rotorSpeedWanted <= 0.1f) {
    Stop();
  } else {
    WakeUp();
  }
  // 26.
  previousAngularVelocity_ = AngularVelocity();
  // 27. The body takes the push. It is given as this step's impulse, so
  // that the body gets the whole of it however many physics steps the
  // frame holds before the next flight step.
  const Matrix4 before = state.Transform();
  zrn::PhysicsController* const body = GetPhysicsController();
  if (body != nullptr && deltaT > 0.0f) {
    if (IsMoving()) {
      body->SetActive(1);
      body->ApplyImpulse(force * deltaT, true);
      body->ApplyTorqueImpulse(torque * deltaT);
    } else {
      body->SetVelocity(Vector3(0.0f, 0.0f, 0.0f));
      body->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.0f));
      body->SetActive(0);
    }
    ClearImpulses();
  }
  // 28. Without a body the helicopter goes on as it moves; with one the
  // body has placed it, and only the grid files it where it stands:
  // handing the body its own transform back would cost a body update a
  // step and round its pose through a quaternion.
  const Matrix4 placed = body != nullptr ? before : PredictTransform(deltaT);
  if (!placed.IsFinite()) return;
  TurretsUpdate(before, placed);
  if (body != nullptr) {
    MoveInGrid(placed);
  } else {
    Move(placed);
  }
  state.SetModelSpeed(state.Orientation().Transform(state.Speed()));
}
