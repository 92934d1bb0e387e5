/*
 * Adds up the forces, torques, friction and crash amount acting on a boat in one step, from a
 * description of its body. Engines are added first in model space, then StartWorldSums turns those
 * sums into world space and begins the friction sums, and only then may contacts be added. Water
 * contacts gather in sums of their own, which Finish joins to the rest only if they are finite.
 * Finish also applies the upright error, so ComputeUprightError has to run before it, and
 * LiftAground needs the depths left by the land contacts.
 */
#include "vehicles/water/ship_forces.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"

namespace ship_forces {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kBuoyancy = 0.1397787f;

// The other's relative velocity kept at the speed the energy left, or
// zero when none is left.
Vector3 ScaledTo(const Vector3& v, float squaredLength, float energy) {
  // The tests are negated so that a NaN also ends as zero speed.
  if (!(squaredLength > 0.0f) || !(energy > 0.0f)) return Vector3(0.0f, 0.0f, 0.0f);
  const float length = v.Size();
  return length > 0.0f ? v * (std::sqrt(squaredLength) / length) : Vector3(0.0f, 0.0f, 0.0f);
}

}  // namespace
}  // namespace ship_forces

ShipForces::ShipForces(const ShipBody& body) : body_(body) {}

// Already points against the motion. At 60000 kg, 1 m/s sideways gives 33000 but 1 m/s ahead only
// 120, which makes the hull track along its length.
Vector3 ShipForces::WaterDrag(const Vector3& v, float mass) {
  const float scale = mass / 60000.0f;
  return Vector3(-(std::fabs(v.x) * v.x * 3000.0f + v.x * 30000.0f), 0.0f,
                 -(std::fabs(v.z) * v.z * 70.0f + v.z * 50.0f)) *
         scale;
}

// Carries the sign of the speed, unlike WaterDrag, and goes into the separate friction sum; adding
// it to the forces would speed the boat up.
Vector3 ShipForces::WaterFriction(const Vector3& v, float mass) {
  const float scale = mass / 60000.0f;
  return Vector3(Sign(v.x) * 50.0f, std::fabs(v.y) * v.y * 70.0f + v.y * 1100.0f + Sign(v.y) * 20.0f,
                 Sign(v.z) * 5.0f) *
         scale;
}

void ShipForces::AddEngines(float thrustL, float thrustR, float maxSpeedMs, float factor) {
  // At top speed this is 2, so full thrust still leaves 1 of its 3; the push reaches zero at one
  // and a half times top speed, and an idle engine brakes. Without a top speed the term is
  // dropped.
  const float v = maxSpeedMs > 0.0f ? body_.modelSpeed.z / maxSpeedMs * 2.0f : 0.0f;
  const float fL = std::clamp(3.0f * thrustL - v, -3.0f, 3.0f);
  const float fR = std::clamp(3.0f * thrustR - v, -3.0f, 3.0f);
  const float left = body_.mass * fL * factor;
  const float right = body_.mass * fR * factor;
  const float arm = static_cast<float>(40.0 * body_.sizeScale);
  modelForce_.z += left + right;
  modelTorque_.y += arm * (right - left);
}

void ShipForces::StartWorldSums() {
  const Matrix3& o = body_.orientation;
  // These sums are assigned, not added to, so a contact added earlier would lose its torque and
  // friction.
  force_ = o * modelForce_;
  torque_ = o * modelTorque_;
  force_.y += -ship_forces::kGravity * body_.mass;
  frictionTorque_ = body_.angularMomentum * 0.8f;
  force_ += o * WaterDrag(body_.modelSpeed, body_.mass);
  friction_ = o * WaterFriction(body_.modelSpeed, body_.mass);
}

void ShipForces::AddObjectContact(const ShipObjectContact& contact, Vector3& predictedPosition, Vector3& speed) {
  // Light and small objects are only told that they were touched.
  if (contact.otherLight || contact.otherMass < 100.0f) return;
  const Vector3& n = contact.push;
  const float mass = body_.mass;
  // Depth counts up to 0.1 only, which limits one contact's push to 4 times the mass however deep
  // the overlap is.
  const Vector3 push = n * (mass * 40.0f * std::min(contact.depth, 0.1f));
  contactForce_ += push;
  torque_ += (contact.position - body_.centreOfMass).Cross(push) * 0.5f;
  // Deep overlap is also resolved directly on the caller's position and speed. A depth of 0.7
  // gives an excess of 0.5, moves the boat 0.05 along the push and adds 0.2 to the crash amount.
  if (contact.depth > 0.2f && !contact.otherIsCar) {
    const float e = contact.depth - 0.2f;
    predictedPosition += n * (e * 0.1f);
    if (e > 0.3f) crash_ += e - 0.3f;
    const Vector3 rel = speed - contact.otherSpeed;
    const float kinetic = mass * rel.SquaredSize() / 2.0f;
    const float lift = mass * n.y * e * 0.1f;
    const float q = std::max((e - 0.3f) * 4.0f + 1.5f, 2.5f);
    // Turns the energy left after the lift back into a squared speed; the cost factor stays at 2.5
    // until the excess passes 0.55.
    const float vSq = body_.invMass * (kinetic - q * lift) * 2.0f;
    Vector3 w = ship_forces::ScaledTo(rel, vSq, kinetic);
    // The boat keeps at most 2 m/s relative to the object, and the rest counts as crash: 6 m/s
    // left adds 1.2.
    if (w.SquaredSize() > 4.0f) {
      const float length = w.Size();
      crash_ += (length - 2.0f) * 0.3f;
      w = w * (2.0f / length);
    }
    speed = contact.otherSpeed + w;
  }
  const float d2 = std::min(contact.depth, 0.2f);
  const Vector3& v = body_.modelSpeed;
  const Vector3 grip(Sign(v.x) * 10000.0f, std::fabs(v.y) * v.y * 1000.0f + v.y * 8000.0f + Sign(v.y) * 10000.0f,
                     std::fabs(v.z) * v.z * 150.0f + v.z * 250.0f + Sign(v.z) * 2000.0f);
  friction_ += body_.orientation * grip * (mass * 0.0004f * d2);
  frictionTorque_ += body_.angularMomentum * 0.3f;
}

void ShipForces::ComputeUprightError() {
  const Matrix3& o = body_.orientation;
  Vector3 target(0.0f, 1.0f, 0.0f);
  if (body_.light) {
    // A light boat aims bow up when moving ahead: 25 m/s gives -0.2, and the limit of -0.3 is
    // reached at 37.5 m/s. Going astern it dips the bow, by at most 0.1.
    const float p = static_cast<float>(
        std::clamp(-static_cast<double>(body_.modelSpeed.z) * 0.008, -0.3, 0.1));
    Matrix3 level;
    level.SetUpAndDirection(Vector3(0.0f, 1.0f, 0.0f), o.Direction());
    target = level * Vector3(0.0f, 1.0f, p).Normalized();
  }
  const Vector3 up = o.Up();
  // Compares the target with where the up axis is heading rather than where it is, so a hull
  // already swinging back is corrected less and does not overshoot as much.
  const Vector3 ahead = (up + body_.angularVelocity.Cross(up)).Normalized();
  Vector3 model = o.Transform(Vector3(target.x - ahead.x, 0.0f, target.z - ahead.z));
  // Sideways lean is corrected with a fifth of the strength of lengthwise lean, at most 0.06
  // against 0.3.
  model.x = std::clamp(model.x, -0.3f, 0.3f) * 0.2f;
  model.z = std::clamp(model.z, -0.3f, 0.3f);
  upright_ = o * model;
}

bool ShipForces::AddWaterContact(const ShipGroundContact& contact) {
  // The sink depth is taken off first, so a wreck floats lower: depth 5.5 with sink 5 lifts like
  // 0.5. Exactly zero still counts as a contact, though it adds no lift.
  const float d = contact.depth - body_.sink;
  if (d < 0.0f) return false;
  const float mass = body_.mass;
  const Vector3& v = body_.modelSpeed;
  const Vector3 r = contact.position - body_.centreOfMass;
  float b = mass * ship_forces::kBuoyancy * d;
  // The factor for a light boat is 20 at rest or astern, 50 at 5 m/s and at most 120 from about
  // 16.7 m/s, so it rises as it gains speed.
  if (body_.light) b *= std::min(std::max(v.z, 0.0f) * 6.0f, 100.0f) + 20.0f;
  buoyancy_ += b;
  const Vector3 lift(0.0f, b, 0.0f);
  waterForce_ += lift;
  waterTorque_ += r.Cross(lift) * 0.2f;
  Vector3 drag((std::fabs(v.x) * v.x * 0.5f + v.x * 4.0f) * d, std::fabs(v.y) * v.y * 40.0f + v.y * 30.0f,
               (std::fabs(v.z) * 0.02f + 0.06f) * v.z * d);
  if (body_.pilotBrake) drag = drag * 8.0f;
  if (body_.light) {
    drag.x *= 8.0f;
    drag = drag * 200.0f;
  }
  // The sideways and lengthwise parts already hold the depth once, so they grow with its square
  // while the vertical part grows in proportion.
  drag = drag * d;
  waterFriction_ += body_.orientation * drag * (mass * 0.00014285714f);
  const Vector3& l = body_.angularMomentum;
  if (body_.light) {
    // Turning about the vertical axis is damped twenty times less than the other two, so the boat
    // can still steer.
    waterFrictionTorque_ += Vector3(0.7f * d * l.x, 0.035f * d * l.y, 0.7f * d * l.z);
  } else {
    waterFrictionTorque_ += l * (d * 0.001f);
  }
  return true;
}

void ShipForces::AddLandContact(const ShipGroundContact& contact) {
  // Sink is not taken off here, so the ground holds up a wreck at its full depth.
  const float d = contact.depth;
  const float mass = body_.mass;
  const Vector3& v = body_.modelSpeed;
  const Vector3 r = contact.position - body_.centreOfMass;
  maxUnder_ = std::max(maxUnder_, d);
  const Vector3 n = Vector3(-contact.slopeX, 1.0f, -contact.slopeZ).Normalized();
  const Vector3 support = n * (mass * 40.0f * std::min(d, 2.0f));
  contactForce_ += support;
  torque_ += r.Cross(support);
  Vector3 grip(std::fabs(v.x) * v.x * 300.0f + v.x * 5000.0f + Sign(v.x) * 20000.0f,
               v.y * 8000.0f + Sign(v.y) * 5000.0f,
               std::fabs(v.z) * v.z * 300.0f + v.z * 1000.0f + Sign(v.z) * 5000.0f);
  if (body_.light) grip = grip * 2.0f;
  friction_ += body_.orientation * grip * (mass * 2.5e-5f);
  frictionTorque_ += body_.angularMomentum * (4.0f * d);
  // A negative roughness leaves the value of the previous contact in force.
  if (contact.surfaceRoughness >= 0.0f) {
    roughness_ = static_cast<float>(std::min(static_cast<double>(contact.surfaceRoughness) * 0.7, 1.0));
  }
  const float d2 = std::min(d, 0.1f);
  friction_ += body_.orientation * Vector3(v.x * 6500.0f * d2 * roughness_, 0.0f, v.z * 1500.0f * d2 * roughness_) *
               (mass * 0.001f);
}

void ShipForces::LiftAground(Vector3& predictedPosition, Vector3& speed) {
  if (!(maxUnder_ > 4.0f)) return;
  // At a depth of 4.5 the boat is raised by 0.5 and the crash amount grows by 0.2. The climb takes
  // 2.5 off the squared speed, so 4 m/s becomes about 3.7 and anything below about 1.6 m/s stops.
  const float e = maxUnder_ - 4.0f;
  predictedPosition.y += e;
  if (e > 0.3f) crash_ += e - 0.3f;
  const float mass = body_.mass;
  const float kinetic = mass * speed.SquaredSize() / 2.0f;
  const float climb = std::max((e - 0.3f) * 4.0f + 1.5f, 2.5f) * mass * e;
  const float vSq = body_.invMass * (kinetic - climb) * 2.0f;
  speed = ship_forces::ScaledTo(speed, vSq, kinetic);
}

bool ShipForces::Finish(bool waterContact) {
  // A hull whose buoyancy is no number (a model without volume or mass)
  // does not float: its water parts would only spread the fault.
  const bool floats = waterContact && std::isfinite(buoyancy_) && waterForce_.IsFinite() &&
                      waterTorque_.IsFinite() && waterFriction_.IsFinite() && waterFrictionTorque_.IsFinite();
  if (floats) {
    contactForce_ += waterForce_;
    torque_ += waterTorque_;
    friction_ += waterFriction_;
    frictionTorque_ += waterFrictionTorque_;
    const float k = static_cast<float>(static_cast<double>(body_.mass) * 800.0 * body_.sizeScale);
    // This is the vertical axis crossed with the upright error, a torque that tips the hull
    // towards its target; it acts only while the hull floats.
    torque_ += Vector3(k * upright_.z, 0.0f, -k * upright_.x);
  }
  force_ += contactForce_;
  const float contact = contactForce_.Size();
  const float limit = 30.0f * body_.mass;
  // Only contact forces count here, not weight, engines or drag. A contact force of 50 times the
  // mass is 20 over the limit and adds 0.2.
  if (contact > limit) crash_ += body_.invMass * (contact - limit) * 0.01f;
  return floats;
}
