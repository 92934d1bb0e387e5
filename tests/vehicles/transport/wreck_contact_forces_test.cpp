// The wreck's penalty forces against objects, the ground and water.

#include "vehicles/transport/wreck_contact_forces.h"

#include <gtest/gtest.h>

namespace wreck_contact_forces_test {

// At 1,000 kg an expected force is the acceleration times a thousand, which makes the products
// below easy to check by hand.
constexpr float kMass = 1000.0f;

// A level wreck of 1,000 kg at rest at the origin, unless the test moves it.
WreckBody RestingBody() {
  WreckBody body;
  body.mass = kMass;
  return body;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(WreckContactForces, EightLandContactPointsScaleByOneAndSixteenByHalf) {
  struct Case {
    int32_t points;
    float point;
    float water;
  };
  // The point scale goes as 8 / points, so 16 points give 0.5, and the water scale is 4/3 of that,
  // 0.6667. A count of zero is expected to scale like eight points instead of dividing by zero.
  for (const Case c : {Case{8, 1.0f, 1.3333f}, Case{16, 0.5f, 0.6667f}, Case{0, 1.0f, 1.3333f}}) {
    const WreckPointScales scales = WreckPointScalesOf(c.points);
    EXPECT_NEAR(scales.point, c.point, 1e-4f) << c.points;
    EXPECT_NEAR(scales.water, c.water, 1e-4f) << c.points;
  }
}

TEST(WreckContactForces, AWreckStartsWithGravityAirDragAndHalfItsAngularMomentum) {
  WreckBody body = RestingBody();
  body.modelSpeed = Vector3(1.0f, 0.0f, -2.0f);
  body.angularMomentum = Vector3(0.0f, 4.0f, 0.0f);
  const WreckContactForces forces(body);
  ExpectNear(forces.Force(), Vector3(0.0f, -9.8066f * kMass, 0.0f), 1e-2f, "gravity");
  const float scale = kMass / 1700.0f;
  // Friction carries the sign of the speed: an x speed of 1 gives 40 / 1.7 = 23.5, a z speed of -2
  // gives -266 / 1.7 = -156.5. The closing 10 of both sums is a constant that follows the sign
  // alone.
  ExpectNear(forces.Friction(), Vector3((10.0f + 20.0f + 10.0f) * scale, 0.0f, (-36.0f - 220.0f - 10.0f) * scale), 1e-3f,
             "drag, sign(0) adding nothing");
  ExpectNear(forces.FrictionTorque(), Vector3(0.0f, 2.0f, 0.0f), 1e-6f, "half the angular momentum");
}

TEST(WreckContactForces, AGroundContactSpringsOnlyBeyondFiveCentimetresAndGripsOnlyAMovingWreck) {
  struct Case {
    float depth;
    float forward;
    bool spring;
    bool grip;
  };
  const Case cases[] = {
      {0.05f, 2.0f, false, true},
      {0.15f, 0.0f, true, false},
      {0.15f, 2.0f, true, true},
  };
  for (const Case& c : cases) {
    WreckBody body = RestingBody();
    body.modelSpeed = Vector3(0.0f, 0.0f, c.forward);
    // The wreck is level, so the same vector serves as its model speed, clamped model speed and
    // world speed.
    body.clampedModelSpeed = body.modelSpeed;
    body.speed = body.modelSpeed;
    WreckContactForces forces(body);
    // The constructor has already put air drag into the friction, so a contact's share is the
    // difference from this value.
    const Vector3 before = forces.Friction();
    WreckGroundContact contact;
    contact.position = Vector3(1.0f, -0.5f, 1.0f);
    contact.depth = c.depth;
    contact.surfaceRoughness = 0.1f;
    forces.AddGroundContact(contact);
    forces.Finish();
    // Adding the weight back leaves the ground spring's part of the force.
    const float springY = forces.Force().y + 9.8066f * kMass;
    if (c.spring) {
      EXPECT_NEAR(springY, kMass * 40.0f * (c.depth - 0.05f), 1e-1f) << c.depth;
      // The 0.01 is the square of the 0.1 m by which a depth of 0.15 exceeds the free 5 cm, giving
      // an energy of 200. It is written out for that depth, so a spring case with another depth
      // needs another value.
      EXPECT_NEAR(forces.SpringEnergy(), 0.5f * kMass * 40.0f * 0.01f, 1e-2f) << c.depth;
    } else {
      EXPECT_NEAR(springY, 0.0f, 1e-2f) << c.depth;
      EXPECT_EQ(forces.SpringEnergy(), 0.0f) << c.depth;
    }
    const Vector3 added = forces.Friction() - before;
    if (c.grip) {
      // Grip and roughness along the forward axis only; no damping along
      // the normal for a wreck that does not approach the ground.
      EXPECT_GT(added.z, 0.0f) << c.depth;
      EXPECT_NEAR(added.y, 0.0f, 1e-3f) << c.depth;
    } else {
      ExpectNear(added, Vector3(0.0f, 0.0f, 0.0f), 1e-4f, "at rest: no damping, no constant grip");
    }
  }
}

TEST(WreckContactForces, AnApproachToTheGroundIsDampedAndRemembered) {
  WreckBody body = RestingBody();
  body.speed = Vector3(0.0f, -2.0f, 0.0f);
  body.modelSpeed = body.speed;
  WreckContactForces forces(body);
  const Vector3 before = forces.Friction();
  WreckGroundContact contact;
  contact.depth = 0.1f;
  forces.AddGroundContact(contact);
  // The approach can be read before Finish, because it is stored while the contact is added. It is
  // positive although the speed along y is -2.
  EXPECT_FLOAT_EQ(forces.GroundApproach(), 2.0f);
  // H = 0.2 a + 0.25: friction against the approach, -n m H.
  EXPECT_NEAR((forces.Friction() - before).y, -kMass * (0.2f * 2.0f + 0.25f), 1e-2f);
}

TEST(WreckContactForces, ObjectSpringsUseAtMostTwentyCentimetresAndWeakenPastTenRecords) {
  struct Case {
    float depth;
    int32_t records;
    float spring;
  };
  const Case cases[] = {
      {0.1f, 1, kMass * 25.0f * 0.1f},
      {0.5f, 1, kMass * 25.0f * 0.2f},
      {0.1f, 10, kMass * 25.0f * 0.1f},
      {0.1f, 20, kMass * 25.0f * 0.1f * 0.5f},
  };
  // A depth of 0.5 counts as 0.2 and gives 5,000, not 12,500. Ten records still leave the full
  // 2,500, while twenty halve it to 1,250. The record count is passed in by the caller, so one
  // contact is enough to test it.
  for (const Case& c : cases) {
    const WreckBody body = RestingBody();
    WreckContactForces forces(body);
    WreckObjectContact contact;
    contact.push = Vector3(1.0f, 0.0f, 0.0f);
    contact.depth = c.depth;
    forces.AddObjectContact(contact, c.records);
    forces.Finish();
    EXPECT_NEAR(forces.Force().x, c.spring, 1e-2f) << c.depth << " " << c.records;
  }
}

TEST(WreckContactForces, ThePersonAndMovableSpringMassesAndThePersonsMissingDamping) {
  struct Case {
    WreckObjectContact::Other other;
    float otherMass;
    float springMass;
  };
  const Case cases[] = {
      {WreckObjectContact::Other::Person, 80.0f, 8.0f},
      {WreckObjectContact::Other::Movable, 100.0f, 550.0f},
      {WreckObjectContact::Other::Movable, 5000.0f, 2000.0f},
      {WreckObjectContact::Other::Movable, 0.0f, 500.0f},
  };
  // A movable object's spring mass is the mean of both masses: (1000 + 100) / 2 = 550, and 500 for
  // a massless one. At 5,000 kg the mean would be 3,000, but the expected value stops at 2,000.
  for (const Case& c : cases) {
    WreckBody body = RestingBody();
    body.speed = Vector3(-1.0f, 0.0f, 0.0f);
    WreckContactForces forces(body);
    const Vector3 before = forces.Friction();
    WreckObjectContact contact;
    contact.push = Vector3(1.0f, 0.0f, 0.0f);
    contact.depth = 0.1f;
    contact.other = c.other;
    contact.otherMass = c.otherMass;
    forces.AddObjectContact(contact, 1);
    forces.Finish();
    EXPECT_NEAR(forces.Force().x, c.springMass * 25.0f * 0.1f, 1e-2f) << c.otherMass;
    const float damping = (forces.Friction() - before).x;
    if (c.other == WreckObjectContact::Other::Person) {
      EXPECT_EQ(damping, 0.0f);
    } else {
      // Damping uses the wreck's whole mass, not the spring mass: 15 times -1 times 1,000 is
      // -15,000 for the three movable cases alike.
      EXPECT_NEAR(damping, 15.0f * -1.0f * kMass, 1e-2f) << c.otherMass;
    }
  }
}

TEST(WreckContactForces, WaterBuoysRightsAndSlowsAndRemembersAFastSplash) {
  WreckBody body = RestingBody();
  body.speed = Vector3(0.0f, -9.0f, 0.0f);
  body.modelSpeed = body.speed;
  // The wreck is predicted to lie on its side, so its up axis is a right angle away from the
  // world's and the righting torque has something to turn.
  body.predictedUp = Vector3(1.0f, 0.0f, 0.0f);
  WreckContactForces forces(body);
  const Vector3 before = forces.Friction();
  WreckGroundContact contact;
  contact.depth = 0.5f;
  forces.AddWaterContact(contact);
  forces.Finish();
  const float ws = body.waterScale;
  EXPECT_NEAR(forces.Force().y + 9.8066f * kMass, 0.05f * kMass * 0.5f * ws, 1e-2f);
  // (0, 1.5 m ws, 0) x ((0, 1, 0) - (1, 0, 0)) turns the wreck back up.
  ExpectNear(forces.Torque(), Vector3(0.0f, 0.0f, 1.5f * kMass * ws), 1e-1f, "righting");
  // The squared term keeps the sign of the speed: -1,215 - 1,440 = -2,655, times 0.5 m depth and
  // 1,000 / 700, is about -1,896 before the water scale.
  EXPECT_NEAR((forces.Friction() - before).y, (15.0f * -81.0f + 160.0f * -9.0f) * 0.5f * kMass * ws / 700.0f, 1e-1f);
  EXPECT_FLOAT_EQ(forces.WaterSpeedSquared(), 81.0f);
}

}  // namespace wreck_contact_forces_test
