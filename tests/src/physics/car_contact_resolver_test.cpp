/*
 * Tests how a car's collision touches become contacts, then a system of equations, then impulses
 * on both bodies. Setup selects and merges touches from a range, BuildProblem fills the right-hand
 * side, and Solve applies the result; Setup has to come first. The bodies are RigidTestBody
 * objects that record the impulses, damage and impacts they receive. Expected values mostly follow
 * by hand from a restitution of 0.1, which turns a closing speed v into a change of 1.1 v.
 */
#include <gtest/gtest.h>

#include <vector>

#include "src/physics/car_collisions_contact_resolver.h"
#include "tests/src/physics/support/rigid_test_body.h"

namespace zrn {
namespace car_contact_resolver_test {

using test::RigidTestBody;

constexpr Vector3 kBoxInertia{500.0f, 600.0f, 300.0f};

// Exposes the problem the resolver builds.
class ProbeResolver final : public CarCollisionsContactResolver {
 public:
  // Builds the problem without solving it. The flag comes back true when no contact is closing and
  // there is nothing to resolve.
  bool Build(bool& none) { return BuildProblem(none); }
  // Each contact has three rows: its normal first, then its two tangents.
  float Rhs(int32_t row) { return RhsAt(row); }
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

TEST(CarContactSetup, LongRangesAreSampledAtNinePoints) {
  RigidTestBody car(1000.0f, kBoxInertia, {});
  RigidTestBody wall(1000.0f, kBoxInertia, {0, 0, 5});
  struct Case {
    size_t count;
    std::vector<size_t> picked;
  };
  // Nine or fewer touches are all kept. Fifteen are sampled evenly from first to last, in steps of
  // 14 / 8 = 1.75: 0, 1.75, 3.5, 5.25 and so on. The picks match rounding to the nearest index
  // with halves going to the even one, so 3.5 gives 4 and 10.5 gives 10.
  const Case cases[] = {
      {15, {0, 2, 4, 5, 7, 9, 10, 12, 14}},
      {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    // Two leading touches of another entity: the range starts after them.
    std::vector<VehicleTouch> touches(2, VehicleTouch{{}, {0, 0, -1}, &car});
    for (size_t i = 0; i < c.count; ++i) {
      // The x coordinate carries the touch's index, so the sample can be read back from the
      // contact positions.
      touches.push_back({{static_cast<float>(i), 0.0f, 2.0f}, {0, 0, -1}, &wall});
    }
    CarCollisionsContactResolver resolver;
    resolver.Setup(car, touches, 2, touches.size());
    std::vector<size_t> picked;
    for (const CarContact& contact : resolver.Contacts()) {
      picked.push_back(static_cast<size_t>(contact.position.x));
      EXPECT_EQ(contact.other, &wall);
      EXPECT_EQ(contact.otherVehicle, &wall);
    }
    EXPECT_EQ(picked, c.picked) << c.count << " touches";
  }
}

TEST(CarContactSetup, OneTouchSeenFromBothSidesIsOneContact) {
  RigidTestBody car(1000.0f, kBoxInertia, {});
  RigidTestBody wall(1000.0f, kBoxInertia, {0, 0, 5});
  struct Case {
    const char* what;
    VehicleTouch second;
    size_t contacts;
  };
  // Two touches merge only if they are close together and their normals oppose each other. The
  // first case is 0.2 apart and merges; the third is 3 apart and does not.
  const Case cases[] = {
      {"opposite normals at one point", {{0.2f, 0.5f, 2.0f}, {0, 0, 1}, &wall}, 1},
      {"the same normal at one point", {{0.0f, 0.5f, 2.0f}, {0, 0, -1}, &wall}, 2},
      {"opposite normals far apart", {{3.0f, 0.0f, 2.0f}, {0, 0, 1}, &wall}, 2},
  };
  for (const Case& c : cases) {
    // The first normal has length 2 on purpose: the contact must hold it at unit length, and a
    // merged contact must keep the first touch's direction.
    const std::vector<VehicleTouch> touches{{{0.0f, 0.5f, 2.0f}, {0, 0, -2}, &wall}, c.second};
    CarCollisionsContactResolver resolver;
    resolver.Setup(car, touches, 0, 2);
    EXPECT_EQ(resolver.Contacts().size(), c.contacts) << c.what;
    ExpectNear(resolver.Contacts()[0].normal, {0, 0, -1}, 1e-6f, c.what);
  }
}

TEST(CarContactSetup, TangentsAndMaterialsOfEachContact) {
  struct Case {
    Vector3 normal;
    Vector3 first;
    Vector3 second;
  };
  // In both rows the second tangent is the cross product of the normal and the first. The
  // resolver's row order and signs depend on this, as the right-hand side values further down
  // show.
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
  };
  RigidTestBody car(1000.0f, kBoxInertia, {});
  RigidTestBody other(250.0f, kBoxInertia, {});
  for (const Case& c : cases) {
    const std::vector<VehicleTouch> touches{{{}, c.normal, &other}};
    ProbeResolver resolver;
    resolver.Setup(car, touches, 0, 1);
    const CarContact& contact = resolver.Contacts().at(0);
    ExpectNear(contact.tangent1, c.first, 1e-6f, "first tangent");
    ExpectNear(contact.tangent2, c.second, 1e-6f, "second tangent");
    EXPECT_FLOAT_EQ(contact.friction, 0.4f);
    EXPECT_FLOAT_EQ(contact.restitution, 0.1f);
  }
}

TEST(CarContactProblem, ApproachingSpeedsCarryTheRestitution) {
  RigidTestBody car(1000.0f, kBoxInertia, {});
  RigidTestBody object(100.0f, kBoxInertia, {0, -2, 0});
  object.entityAI = false;
  car.velocity = {0.5f, -2.0f, 0.0f};
  const std::vector<VehicleTouch> touches{{{0, -1, 0}, {0, 1, 0}, &object}};
  ProbeResolver resolver;
  resolver.Setup(car, touches, 0, 1);
  // Starts as true so that the false expected below must have been written by the call.
  bool none = true;
  ASSERT_TRUE(resolver.Build(none));
  EXPECT_FALSE(none);
  // The car closes at 2 along the normal, and restitution raises that to 2 x 1.1 = 2.2. The
  // tangent rows carry the plain sliding speed: 0.5 along (-1, 0, 0) is -0.5.
  EXPECT_FLOAT_EQ(resolver.Rhs(0), -2.2f);
  // Tangents (0, 0, -1) and (-1, 0, 0).
  EXPECT_FLOAT_EQ(resolver.Rhs(1), 0.0f);
  EXPECT_FLOAT_EQ(resolver.Rhs(2), -0.5f);

  car.velocity = {0.0f, 1.0f, 0.0f};
  resolver.Setup(car, touches, 0, 1);
  ASSERT_TRUE(resolver.Build(none));
  EXPECT_TRUE(none);
  // A separating speed is passed on as it is, without the restitution factor.
  EXPECT_FLOAT_EQ(resolver.Rhs(0), 1.0f);
}

TEST(CarContactResolver, HeadOnCarsBounceWithTheRestitution) {
  RigidTestBody car(1000.0f, kBoxInertia, {0, 0, 0});
  RigidTestBody other(1000.0f, kBoxInertia, {0, 0, 4});
  car.velocity = {0, 0, 5};
  other.velocity = {0, 0, -5};
  // The touch lies on the line between the two centres, so the impulse has no lever arm and cannot
  // turn either car.
  const std::vector<VehicleTouch> touches{{{0, 0, 2}, {0, 0, -1}, &other}};
  CarCollisionsContactResolver resolver;
  resolver.Setup(car, touches, 0, 1);
  ASSERT_EQ(resolver.Solve(), 1);
  // The closing speed is 10, so the relative speed must change by 11. Two cars of 1000 kg act like
  // a single mass of 500, which gives an impulse of 5500 and changes each car by 5.5: 5 - 5.5 =
  // -0.5.
  ExpectNear(car.velocity, {0, 0, -0.5f}, 1e-3f, "car");
  ExpectNear(other.velocity, {0, 0, 0.5f}, 1e-3f, "other");
  ExpectNear(car.angularVelocity, {}, 1e-5f, "no spin");
  EXPECT_NEAR(resolver.TotalImpulse(), 5500.0f, 1.0f);
  ASSERT_EQ(car.damage.size(), 1u);
  EXPECT_EQ(car.damage[0].source, &other);
  // Damage is reported in each body's own space: the touch at z = 2 is 2 from the car at 0 and -2
  // from the other at 4.
  ExpectNear(car.damage[0].modelPoint, {0, 0, 2}, 1e-4f, "car's model point");
  ASSERT_EQ(other.damage.size(), 1u);
  ExpectNear(other.damage[0].modelPoint, {0, 0, -2}, 1e-4f, "other's model point");
}

TEST(CarContactResolver, SeparatingTouchesApplyNothing) {
  RigidTestBody car(1000.0f, kBoxInertia, {});
  RigidTestBody other(1000.0f, kBoxInertia, {0, 0, 4});
  car.velocity = {0, 0, -1};
  const std::vector<VehicleTouch> touches{{{0, 0, 2}, {0, 0, -1}, &other}};
  CarCollisionsContactResolver resolver;
  resolver.Setup(car, touches, 0, 1);
  // Solve still returns 1 when there is nothing to apply, so its result does not tell whether an
  // impulse was given.
  EXPECT_EQ(resolver.Solve(), 1);
  EXPECT_EQ(resolver.TotalImpulse(), 0.0f);
  EXPECT_TRUE(car.damage.empty());
  ExpectNear(car.velocity, {0, 0, -1}, 0.0f, "unchanged");
}

TEST(CarContactResolver, RemoteVehiclesTakeAnEighthThroughTheirHook) {
  struct Case {
    const char* what;
    bool local;
    bool groundVehicle;
    float hookShare;
    float stateShare;
    bool notified;
  };
  // A remote vehicle gets an eighth of the impulse through its hook, while its state sums to the
  // full impulse plus that eighth, and it is not told of damage. For the others, both figures are
  // the whole impulse.
  const Case cases[] = {
      {"remote vehicle", false, true, 0.125f, 1.125f, false},
      {"local vehicle", true, true, 1.0f, 1.0f, true},
      {"remote entity of another kind", false, false, 1.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    RigidTestBody car(1000.0f, kBoxInertia, {0, 0, 0});
    RigidTestBody other(1000.0f, kBoxInertia, {0, 0, 4});
    other.local = c.local;
    other.groundVehicle = c.groundVehicle;
    car.velocity = {0, 0, 5};
    const std::vector<VehicleTouch> touches{{{0, 0, 2}, {0, 0, -1}, &other}};
    CarCollisionsContactResolver resolver;
    resolver.Setup(car, touches, 0, 1);
    ASSERT_EQ(resolver.Solve(), 1);
    const float impulse = resolver.TotalImpulse();
    ASSERT_GT(impulse, 0.0f) << c.what;
    ASSERT_EQ(other.hookImpulses.size(), 1u) << c.what;
    ExpectNear(other.hookImpulses[0], {0, 0, impulse * c.hookShare}, 0.05f, c.what);
    ExpectNear(other.stateImpulse, {0, 0, impulse * c.stateShare}, 0.05f, c.what);
    EXPECT_EQ(other.damage.size(), c.notified ? 1u : 0u) << c.what;
  }
}

TEST(CarContactResolver, WorldObjectsTakeTheImpact) {
  RigidTestBody car(1000.0f, kBoxInertia, {0, 0, 0});
  RigidTestBody tree(1.0f, kBoxInertia, {0, 0, 3});
  // This flag, not the mass of 1 kg, is what makes the resolver treat the tree as a fixed object
  // that receives an impact instead of a velocity.
  tree.entityAI = false;
  car.velocity = {0, 0, 4};
  const std::vector<VehicleTouch> touches{{{0, 0, 2}, {0, 0, -1}, &tree}};
  CarCollisionsContactResolver resolver;
  resolver.Setup(car, touches, 0, 1);
  ASSERT_EQ(resolver.Solve(), 1);
  // Nothing moves the object: the car stops as at a wall.
  ExpectNear(car.velocity, {0, 0, -0.4f}, 1e-3f, "car");
  ExpectNear(tree.velocity, {}, 0.0f, "tree");
  ASSERT_EQ(tree.impacts.size(), 1u);
  EXPECT_EQ(tree.impacts[0].source, &car);
  // The fixed object adds no give, so the whole car counts: 1000 x 4 x 1.1 = 4400, leaving the car
  // at 4 - 4.4 = -0.4.
  EXPECT_NEAR(tree.impacts[0].impulse, 4400.0f, 1.0f);
  ExpectNear(tree.impacts[0].modelPoint, {0, 0, -1}, 1e-5f, "tree's model point");
}

TEST(CarContactResolver, TheMaximumScalesEveryImpulse) {
  struct Case {
    float maximum;
    float total;
    float speedAfter;
  };
  // 100 kg falling at 400 / 110 m/s onto an object: 400 to stop and bounce.
  const Case cases[] = {{100.0f, 100.0f, -400.0f / 110.0f + 1.0f}, {1000.0f, 400.0f, 0.4f / 1.1f}};
  for (const Case& c : cases) {
    RigidTestBody car(100.0f, kBoxInertia, {0, 0, 0});
    RigidTestBody crate(50.0f, kBoxInertia, {0, -1, 0});
    crate.entityAI = false;
    car.velocity = {0, -400.0f / 110.0f, 0};
    const std::vector<VehicleTouch> touches{{{0, 0, 0}, {0, 1, 0}, &crate}};
    CarCollisionsResolverMaxImpulse resolver;
    resolver.Setup(car, touches, 0, 1, c.maximum);
    ASSERT_EQ(resolver.Solve(), 1);
    EXPECT_NEAR(resolver.TotalImpulse(), c.total, 0.01f);
    EXPECT_NEAR(car.velocity.y, c.speedAfter, 1e-4f);
    ASSERT_EQ(car.damage.size(), 1u);
    // Damage is reported after scaling, so it matches the impulse that was really applied.
    EXPECT_NEAR(car.damage[0].impulse, c.total, 0.01f);
    EXPECT_TRUE(crate.impacts.empty());
  }
}

TEST(CarContactResolver, AGlancingBlowSlidesAndSpins) {
  // Corner to corner: the car hits the other's side while sliding along it.
  RigidTestBody car(1200.0f, kBoxInertia, {0, 0, 0});
  RigidTestBody other(900.0f, kBoxInertia, {1.5f, 0, 3.5f});
  car.velocity = {3.0f, 0, 6.0f};
  const std::vector<VehicleTouch> touches{{{0.8f, 0.2f, 2.0f}, {0, 0, -1}, &other},
                                          {{0.9f, -0.2f, 2.0f}, {0, 0, -1}, &other}};
  // Taken before Solve changes the velocities. The factors must equal the masses given to the two
  // bodies above.
  const Vector3 momentum = car.velocity * 1200.0f + other.velocity * 900.0f;
  CarCollisionsContactResolver resolver;
  resolver.Setup(car, touches, 0, 2);
  ASSERT_EQ(resolver.Solve(), 1);
  ExpectNear(car.velocity * 1200.0f + other.velocity * 900.0f, momentum, 0.5f, "momentum");
  // The contact points separate along the normal afterwards.
  for (const VehicleTouch& touch : touches) {
    // The normal points along -z, from the other car to this one, so a difference of zero or more
    // means the points no longer close in. The small negative margin allows for the solver's
    // rounding.
    EXPECT_GE((other.VelocityAt(touch.position) - car.VelocityAt(touch.position)).z, -1e-3f);
  }
  // Friction opposes the sliding, but cannot stop it.
  EXPECT_LT(car.velocity.x, 3.0f);
  EXPECT_GT(car.velocity.x, other.velocity.x);
  // The touches lie off the car's centre, so the impulse must also set it turning.
  EXPECT_GT(car.angularVelocity.SquaredSize(), 0.0f);
}

}  // namespace car_contact_resolver_test
}  // namespace zrn
