/*
 * Sums the forces on a wreck for one step from gravity, air drag and its object, ground and water
 * contacts. The constructor starts the sums, each contact call adds to them, and Finish must run
 * before Force and Torque are read, because object forces and ground and water springs wait in
 * separate accumulators until then. Friction is collected along the motion it is meant to oppose,
 * so whoever uses it must apply it with the opposite sign. The body is kept by reference and must
 * stay alive and unchanged while contacts are added.
 */
#include "vehicles/transport/wreck_contact_forces.h"

#include <algorithm>
#include <cmath>

#include "core/math/scalar.h"

namespace wreck_contact_forces {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kMaxObjectDepth = 0.2f;
constexpr float kObjectStiffness = 5.0f / 0.2f;
constexpr int32_t kRecordsBeforeScaling = 10;
constexpr float kGroundSpringStart = 0.05f;
constexpr float kFastWaterSpeedSquared = 64.0f;

Vector3 GroundNormal(float slopeX, float slopeZ) { return Vector3(-slopeX, 1.0f, -slopeZ).Normalized(); }

}  // namespace
}  // namespace wreck_contact_forces

Vector3 WreckBody::PointVelocity(const Vector3& point) const {
  return speed + angularVelocity.Cross(point - centreOfMass);
}

WreckPointScales WreckPointScalesOf(int32_t points) {
  // Dividing by the point count keeps the sum over all points the same: 4 points get 2 each and 16
  // points get 0.5, both adding up to 8.
  const float n = points > 0 ? static_cast<float>(points) : 8.0f;
  return WreckPointScales{8.0f / n, 10.6667f / n};
}

WreckContactForces::WreckContactForces(const WreckBody& body)
    : body_(body),
      force_(0.0f, -wreck_contact_forces::kGravity * body.mass, 0.0f),
      friction_(AirDrag(body.modelSpeed, body.mass, body.orientation)),
      frictionTorque_(body.angularMomentum * 0.5f) {}

Vector3 WreckContactForces::AirDrag(const Vector3& v, float mass, const Matrix3& orientation) {
  using namespace wreck_contact_forces;
  // Multiplying by fabs keeps the sign of the squared term, so drag follows the direction of
  // motion on each axis. At 10 along z with mass 1700 it is 900 + 1100 + 10 = 2010.
  const Vector3 drag(10.0f * v.x * std::fabs(v.x) + 20.0f * v.x + 10.0f * Sign(v.x),
                     7.0f * v.y * std::fabs(v.y) + 20.0f * v.y + 10.0f * Sign(v.y),
                     9.0f * v.z * std::fabs(v.z) + 110.0f * v.z + 10.0f * Sign(v.z));
  return orientation * (drag * (mass / 1700.0f));
}

void WreckContactForces::AddObjectContact(const WreckObjectContact& contact, int32_t records) {
  using namespace wreck_contact_forces;
  const float mass = body_.mass;
  float springMass = mass;
  if (contact.other == WreckObjectContact::Other::Person) {
    springMass = contact.otherMass / 10.0f;
  } else if (contact.other == WreckObjectContact::Other::Movable) {
    // The mean of both masses is capped at twice the wreck's own, so a heavy body can't make the
    // spring too stiff. For a wreck of 1000, another of 200 gives 600, and one of 5000 gives 3000,
    // cut to 2000.
    springMass = std::clamp((mass + contact.otherMass) * 0.5f, mass * 0.5f, mass * 2.0f);
  }
  // Deep overlap stops adding force at 0.2. With a spring mass of 1000, k is 25000 and the force
  // peaks at 5000.
  const float d = std::min(contact.depth, kMaxObjectDepth);
  float k = springMass * kObjectStiffness;
  if (records > kRecordsBeforeScaling) k *= static_cast<float>(kRecordsBeforeScaling) / static_cast<float>(records);
  const Vector3 rel = contact.position - body_.centreOfMass;
  const Vector3 spring = contact.push * (k * d);
  objectForce_ += spring;
  objectTorque_ += rel.Cross(spring);
  springEnergy_ += 0.5f * k * d * d;

  Vector3 u = body_.PointVelocity(contact.position);
  if (contact.other == WreckObjectContact::Other::Movable) u -= contact.otherVelocity;
  // `push` points out of the object, so `vn` is negative while the wreck moves in.
  const float vn = contact.push.Dot(u);
  const Vector3 tangential = u - contact.push * vn;
  const float slide = tangential.Size();
  // The threshold avoids dividing by a vanishing slide. Above it friction is 0.4 of the spring
  // force whatever the speed, as `slide` only normalises the direction.
  if (slide > 0.01f) {
    const Vector3 f = tangential * (k * d * 0.4f / slide);
    friction_ += f;
    frictionTorque_ += rel.Cross(f);
  }
  if (contact.other != WreckObjectContact::Other::Person && records > 0) {
    const Vector3 damping = contact.push * (15.0f * vn * mass / static_cast<float>(records));
    friction_ += damping;
    frictionTorque_ += rel.Cross(damping);
  }
}

void WreckContactForces::AddWaterContact(const WreckGroundContact& contact) {
  using namespace wreck_contact_forces;
  const float mass = body_.mass;
  const float ws = body_.waterScale;
  const Vector3 rel = contact.position - body_.centreOfMass;
  const Vector3 buoyancy(0.0f, 0.05f * mass * contact.depth * ws, 0.0f);
  groundAndWaterForce_ += buoyancy;
  torque_ += rel.Cross(buoyancy);
  // The cross product turns the predicted up axis towards the world's and vanishes when the two
  // agree.
  torque_ += Vector3(0.0f, 1.5f * mass * ws, 0.0f).Cross(Vector3(0.0f, 1.0f, 0.0f) - body_.predictedUp);
  const Vector3& v = body_.modelSpeed;
  const Vector3 drag(15.0f * v.x * std::fabs(v.x), 15.0f * v.y * std::fabs(v.y) + 160.0f * v.y,
                     6.0f * v.z * std::fabs(v.z));
  friction_ += body_.orientation * (drag * contact.depth) * (mass * ws / 700.0f);
  frictionTorque_ += body_.angularMomentum * 0.3f;
  const float squared = body_.speed.SquaredSize();
  if (squared > kFastWaterSpeedSquared) waterSpeedSquared_ = std::max(waterSpeedSquared_, squared);
}

void WreckContactForces::AddGroundContact(const WreckGroundContact& contact) {
  using namespace wreck_contact_forces;
  const float mass = body_.mass;
  const float ps = body_.pointScale;
  const Matrix3& r = body_.orientation;
  // A negative roughness leaves the previous contact's value in place, so the order of ground
  // contacts matters.
  if (contact.surfaceRoughness >= 0.0f) roughness_ = contact.surfaceRoughness * 2.5f;
  const Vector3 n = GroundNormal(contact.slopeX, contact.slopeZ);
  const Vector3 u = body_.PointVelocity(contact.position);
  const Vector3 up = r.Up();
  const Vector3 along = up.Dot(n) > 0.9f ? n : up;
  // The first 0.05 of depth carries no spring, and n.y turns vertical depth into distance along
  // the normal. On flat ground a depth of 0.25 gives 0.2, hence a force of 8000 for mass 1000 and
  // point scale 1.
  const float cc = (contact.depth - kGroundSpringStart) * n.y;
  const float approach = -n.Dot(u);
  Vector3 spring(0.0f, 0.0f, 0.0f);
  Vector3 g(0.0f, 0.0f, 0.0f);
  if (cc > 0.0f) {
    spring = n * (mass * 40.0f * ps * cc);
    const float h = 0.2f * approach + 0.25f * Sign(approach);
    g = -(n * (mass * ps * h));
    springEnergy_ += 0.5f * mass * 40.0f * ps * cc * cc;
  }
  // Kept outside the spring test, so a contact too shallow to push back still reports its approach
  // speed.
  if (approach > 0.0f) groundApproach_ = std::max(groundApproach_, approach);
  const Vector3 rel = contact.position - body_.centreOfMass;
  torque_ += rel.Cross(spring);
  frictionTorque_ += rel.Cross(g);

  const Vector3 forward = r.Direction();
  Vector3 t1 = forward - n * forward.Dot(n);
  // When the wreck's forward axis nearly follows the normal, its projection is too short to
  // normalise. The up axis is then nearly perpendicular to the normal, so `along` is `up` and
  // gives a usable tangent.
  if (t1.SquaredSize() < 0.1f) t1 = along - n * along.Dot(n);
  t1.Normalize();
  const Vector3 t2 = t1.Cross(n);
  const Vector3 t1m = r.Transform(t1);
  const Vector3 t2m = r.Transform(t2);
  const float vl = body_.clampedModelSpeed.Dot(t1m);
  const float vt = body_.clampedModelSpeed.Dot(t2m);
  // The Sign terms dominate, making grip almost independent of speed: at 10 along t1 the linear
  // part is 300 against 43000.
  const Vector3 grip =
      r * (t1m * (30.0f * vl + 43000.0f * Sign(vl)) + t2m * (500.0f * vt + 90000.0f * Sign(vt))) *
      (mass * 0.000025f * ps);
  frictionTorque_ += body_.angularMomentum * (0.5f * ps);
  const Vector3& v = body_.modelSpeed;
  const Vector3 rough = r * (t1m * (4500.0f * v.Dot(t1m)) + t2m * (2000.0f * v.Dot(t2m))) *
                        (mass * 0.001f * ps * 0.02f * roughness_ * 6.0f);
  // Grip and roughness join `g` after its lever-arm torque was taken, so they add to friction
  // only. Spin is slowed by the angular momentum term instead.
  g += grip + rough;
  groundAndWaterForce_ += spring;
  friction_ += g;
}

void WreckContactForces::Finish() {
  force_ += objectForce_ + groundAndWaterForce_;
  // Ground and water contacts add to torque_ directly, so only the object torque is still pending.
  // Clearing the accumulators keeps a second call from counting them twice.
  torque_ += objectTorque_;
  objectForce_ = Vector3(0.0f, 0.0f, 0.0f);
  groundAndWaterForce_ = Vector3(0.0f, 0.0f, 0.0f);
  objectTorque_ = Vector3(0.0f, 0.0f, 0.0f);
}
