// The boat's force model on its own: the hull's drag and friction, a
// floating contact's buoyancy above and below the sunken line, and a
// water contact whose buoyancy is no number, which floats nothing and
// leaves the sums numbers.

#include "vehicles/water/ship_forces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

ShipBody Body(float mass = 1000.0f) {
  ShipBody body;
  body.mass = mass;
  body.invMass = 1.0f / mass;
  body.sizeScale = 4.0 * 0.0125;
  body.light = true;
  return body;
}

TEST(ShipForces, TheHullsDragAndFrictionOpposeTheMotionByTheirTerms) {
  const Vector3 drag = ShipForces::WaterDrag(Vector3(1.0f, 0.0f, 2.0f), 60000.0f);
  EXPECT_FLOAT_EQ(drag.x, -(3000.0f + 30000.0f));
  EXPECT_FLOAT_EQ(drag.z, -(4.0f * 70.0f + 2.0f * 50.0f));
  const Vector3 friction = ShipForces::WaterFriction(Vector3(-1.0f, 0.0f, 0.0f), 60000.0f);
  EXPECT_FLOAT_EQ(friction.x, -50.0f);
  EXPECT_EQ(friction.y, 0.0f) << "no sign of 0";
  EXPECT_EQ(friction.z, 0.0f);
}

TEST(ShipForces, AContactFloatsOnlyBelowTheSunkenLine) {
  ShipBody body = Body();
  body.sink = 0.5f;
  ShipForces forces(body);
  forces.StartWorldSums();
  ShipGroundContact shallow;
  shallow.depth = 0.4f;
  EXPECT_FALSE(forces.AddWaterContact(shallow));
  ShipGroundContact deep;
  deep.depth = 1.5f;
  EXPECT_TRUE(forces.AddWaterContact(deep));
  EXPECT_TRUE(forces.Finish(true));
  // A light boat at rest: 20 times the buoyancy per metre under the line.
  EXPECT_NEAR(forces.ContactForce().y, 1000.0f * 0.1397787f * 20.0f * 1.0f, 0.5f);
}

TEST(ShipForces, AWaterContactWhoseBuoyancyIsNoNumberFloatsNothing) {
  const ShipBody body = Body();
  ShipForces forces(body);
  forces.StartWorldSums();
  ShipGroundContact endless;
  endless.depth = std::numeric_limits<float>::infinity();
  forces.AddWaterContact(endless);
  EXPECT_FALSE(forces.Finish(true));
  EXPECT_TRUE(forces.Force().IsFinite());
  EXPECT_TRUE(forces.Torque().IsFinite());
  EXPECT_TRUE(forces.Friction().IsFinite());
  EXPECT_NEAR(forces.Force().y, -9.8066f * 1000.0f, 1e-2f) << "only gravity";
}

}  // namespace
