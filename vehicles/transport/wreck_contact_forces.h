#pragma once
// The penalty force model of a wreck's step: air drag, springs with
// damping and friction against the objects and the ground it touches,
// grip and roughness along the ground, and buoyancy, righting and drag in
// water. Each contact adds to world-space accumulators that the step hands
// to the entity's force integration; the energy stored in the springs is
// kept for the step's energy limit.

#include <cstdint>

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

// What the forces read of the wreck in this step (world space unless
// named model space).
struct WreckBody {
  float mass = 0.0f;
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 speed{0.0f, 0.0f, 0.0f};
  Vector3 modelSpeed{0.0f, 0.0f, 0.0f};
  // The model speed clamped for the grip terms.
  Vector3 clampedModelSpeed{0.0f, 0.0f, 0.0f};
  Vector3 angularVelocity{0.0f, 0.0f, 0.0f};
  Vector3 angularMomentum{0.0f, 0.0f, 0.0f};
  Vector3 centreOfMass{0.0f, 0.0f, 0.0f};
  // The predicted state's up axis, which water rights.
  Vector3 predictedUp{0.0f, 1.0f, 0.0f};
  float pointScale = 1.0f;
  float waterScale = 10.6667f / 8.0f;

  // The body's velocity at a world point.
  Vector3 PointVelocity(const Vector3& point) const;
};

// The scales of a model's land-contact level of `points` points (8 when
// it has none): pointScale 8 / n and waterScale 10.6667 / n.
struct WreckPointScales {
  float point = 1.0f;
  float water = 10.6667f / 8.0f;
};
WreckPointScales WreckPointScalesOf(int32_t points);

// One record of an object the wreck touches.
struct WreckObjectContact {
  enum class Other { Static, Person, Movable };
  Vector3 position{0.0f, 0.0f, 0.0f};
  // The unit direction that pushes the wreck out of the object.
  Vector3 push{0.0f, 1.0f, 0.0f};
  float depth = 0.0f;
  Other other = Other::Static;
  float otherMass = 0.0f;
  // The other's velocity at the position, for a movable one.
  Vector3 otherVelocity{0.0f, 0.0f, 0.0f};
};

// One ground or water contact: how deep, and the terrain's slopes there.
struct WreckGroundContact {
  Vector3 position{0.0f, 0.0f, 0.0f};
  float depth = 0.0f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  // The surface's roughness, below 0 for a contact without a surface.
  float surfaceRoughness = -1.0f;
};

class WreckContactForces {
 public:
  // Starts from gravity, the air drag and half the angular momentum as
  // the friction torque.
  explicit WreckContactForces(const WreckBody& body);

  // The air drag of a model-space speed, in world space.
  static Vector3 AirDrag(const Vector3& modelSpeed, float mass, const Matrix3& orientation);

  // A record of `records` in this step's collision buffer; above ten
  // records each spring is weakened by 10 / records.
  void AddObjectContact(const WreckObjectContact& contact, int32_t records);
  void AddWaterContact(const WreckGroundContact& contact);
  void AddGroundContact(const WreckGroundContact& contact);
  // The object and ground forces joined to the step's force and torque.
  void Finish();

  const Vector3& Force() const { return force_; }
  const Vector3& Torque() const { return torque_; }
  const Vector3& Friction() const { return friction_; }
  const Vector3& FrictionTorque() const { return frictionTorque_; }
  float SpringEnergy() const { return springEnergy_; }
  // The fastest approach to the ground this step (0 for none).
  float GroundApproach() const { return groundApproach_; }
  // The largest squared speed met in water above 64 (0 for none).
  float WaterSpeedSquared() const { return waterSpeedSquared_; }

 private:
  const WreckBody& body_;
  Vector3 force_;
  Vector3 torque_{0.0f, 0.0f, 0.0f};
  Vector3 friction_;
  Vector3 frictionTorque_;
  Vector3 groundAndWaterForce_{0.0f, 0.0f, 0.0f};
  Vector3 objectForce_{0.0f, 0.0f, 0.0f};
  Vector3 objectTorque_{0.0f, 0.0f, 0.0f};
  float springEnergy_ = 0.0f;
  float groundApproach_ = 0.0f;
  float waterSpeedSquared_ = 0.0f;
  // The last surface's roughness carries on to contacts without one.
  float roughness_ = 0.0f;
};
