#pragma once
// The penalty force model of a boat's step: the two engines, gravity, the
// hull's drag and friction in water, pushes and friction against the
// objects it touches, buoyancy and drag per water contact, support and
// grip per land contact, the lift out of deep ground and the torque that
// keeps a floating hull upright. Each part adds to world-space sums that
// the step hands to the entity's force integration; a contact sum is
// joined to the force at the end.

#include "core/math/matrix3.h"
#include "core/math/vector3.h"

// What the forces read of the boat in this step (world space unless named
// model space).
struct ShipBody {
  float mass = 0.0f;
  float invMass = 0.0f;
  Matrix3 orientation = kIdentityMatrix3;
  Vector3 speed{0.0f, 0.0f, 0.0f};
  // Model space: z forward, y up, x sideways.
  Vector3 modelSpeed{0.0f, 0.0f, 0.0f};
  Vector3 angularVelocity{0.0f, 0.0f, 0.0f};
  Vector3 angularMomentum{0.0f, 0.0f, 0.0f};
  // The centre of mass at the predicted transform.
  Vector3 centreOfMass{0.0f, 0.0f, 0.0f};
  // The geometry radius times 0.0125.
  double sizeScale = 0.0;
  bool light = true;
  bool pilotBrake = false;
  // How far a wreck sank below its floating line.
  float sink = 0.0f;
};

// One object the boat touches: where, the unit direction that pushes the
// boat out of it, how deep, and what the other is.
struct ShipObjectContact {
  Vector3 position{0.0f, 0.0f, 0.0f};
  Vector3 push{0.0f, 1.0f, 0.0f};
  float depth = 0.0f;
  float otherMass = 0.0f;
  bool otherLight = false;
  bool otherIsCar = false;
  Vector3 otherSpeed{0.0f, 0.0f, 0.0f};
};

// One ground or water contact: where, how deep under the surface (the
// query's depth less its 0.5 m offset), the terrain's slopes and the
// surface's roughness (below 0 without a surface).
struct ShipGroundContact {
  Vector3 position{0.0f, 0.0f, 0.0f};
  float depth = 0.0f;
  float slopeX = 0.0f;
  float slopeZ = 0.0f;
  float surfaceRoughness = -1.0f;
};

class ShipForces {
 public:
  explicit ShipForces(const ShipBody& body);

  // The hull's drag and friction for a model-space speed, model space.
  static Vector3 WaterDrag(const Vector3& modelSpeed, float mass);
  static Vector3 WaterFriction(const Vector3& modelSpeed, float mass);

  // The two engines' forces (thrusts -1 ... 1), as if applied 40 s to
  // either side; `factor` is the type's speed times 0.0026, with the
  // light-boat and on-land factors applied by the caller.
  void AddEngines(float thrustL, float thrustR, float maxSpeedMs, float factor);
  // Turns the engine sums into world space, adds gravity and the hull's
  // drag, and starts the friction from the hull's water friction.
  void StartWorldSums();

  // The push, climb and friction of one object. The climb moves the
  // predicted position and may change the boat's speed (both through the
  // arguments) except against a car.
  void AddObjectContact(const ShipObjectContact& contact, Vector3& predictedPosition, Vector3& speed);
  // The upright error the hull is turned by in water.
  void ComputeUprightError();
  const Vector3& UprightError() const { return upright_; }
  // A contact below the sunken line floats the boat; false when the
  // contact lies above it.
  bool AddWaterContact(const ShipGroundContact& contact);
  void AddLandContact(const ShipGroundContact& contact);
  // Out of ground deeper than 4 m: the lift of the predicted position and
  // the speed that the climb leaves (both through the arguments).
  void LiftAground(Vector3& predictedPosition, Vector3& speed);
  // Joins the contact sums (the water's only when its buoyancy is a
  // number) and the upright torque of a floating hull; answers whether
  // the boat floats.
  bool Finish(bool waterContact);

  const Vector3& Force() const { return force_; }
  const Vector3& Torque() const { return torque_; }
  const Vector3& Friction() const { return friction_; }
  const Vector3& FrictionTorque() const { return frictionTorque_; }
  const Vector3& ContactForce() const { return contactForce_; }
  double Crash() const { return crash_; }
  float MaxUnder() const { return maxUnder_; }

 private:
  const ShipBody& body_;
  Vector3 modelForce_{0.0f, 0.0f, 0.0f};
  Vector3 modelTorque_{0.0f, 0.0f, 0.0f};
  Vector3 force_{0.0f, 0.0f, 0.0f};
  Vector3 torque_{0.0f, 0.0f, 0.0f};
  Vector3 friction_{0.0f, 0.0f, 0.0f};
  Vector3 frictionTorque_{0.0f, 0.0f, 0.0f};
  Vector3 contactForce_{0.0f, 0.0f, 0.0f};
  // The water's parts, kept apart until their buoyancy is known to be a
  // number.
  Vector3 waterForce_{0.0f, 0.0f, 0.0f};
  Vector3 waterTorque_{0.0f, 0.0f, 0.0f};
  Vector3 waterFriction_{0.0f, 0.0f, 0.0f};
  Vector3 waterFrictionTorque_{0.0f, 0.0f, 0.0f};
  double buoyancy_ = 0.0;
  Vector3 upright_{0.0f, 0.0f, 0.0f};
  double crash_ = 0.0;
  float maxUnder_ = 0.0f;
  float roughness_ = 0.0f;
};
