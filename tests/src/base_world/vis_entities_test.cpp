/*
 * Checks BaseWorld::VisEntities, which collects entities around a point by centre distance, an
 * optional view cone and a flag mask. The fixture creates boxes with known bounds, adds them to a
 * TestWorld and compares the pointers a query returns, including their order in the small cases.
 * For the cone an entity counts as the sphere around its box, with a radius of sqrt(3) times the
 * half size. The last test repeats this over ten thousand random boxes against a separate
 * geometric calculation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <set>
#include <vector>

#include "src/base_world/base_world.h"
#include "tests/src/base_world/support/test_world.h"

namespace zrn {
namespace vis_entities_test {

using test::PlacedEntity;

// Entities with ids, each a box around a centre, kept by a test world.
class VisibilityFixture : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the world lets go of the entities while both still
  // exist. Entities a test has already removed no longer name this world and are skipped.
  ~VisibilityFixture() override {
    for (auto& entity : entities_)
      if (entity->World() == &world_) world_.RemoveEntity(*entity);
  }

  PlacedEntity& Box(Vector3 centre, float halfSize, int64_t id = 0) {
    // Held by pointer, so references returned earlier stay valid when the vector grows.
    entities_.push_back(std::make_unique<PlacedEntity>());
    PlacedEntity& entity = *entities_.back();
    // Automatic ids follow the count after the push and start at 1. An id of 0 can't be requested
    // here, so a test that wants one sets it afterwards.
    entity.SetId(id != 0 ? id : static_cast<int64_t>(entities_.size()));
    entity.hasBounds = true;
    for (int axis = 0; axis < 3; ++axis) {
      entity.bounds.mins[axis] = centre[axis] - halfSize;
      entity.bounds.maxs[axis] = centre[axis] + halfSize;
    }
    // Id and bounds are set first, so the world meets a finished entity.
    world_.AddEntity(entity, {});
    return entity;
  }

  std::vector<Entity*> Query(Vector3 direction, float angle, float distance, uint32_t flags = 0,
                             int32_t maximum = 64) {
    // The buffer has 64 slots, so `maximum` must not exceed 64. Cutting it to the returned count
    // lets one comparison check the number, the entities and their order.
    std::vector<Entity*> found(64, nullptr);
    const int32_t count =
        world_.VisEntities({0, 0, 0}, direction, angle, distance, found.data(), maximum, flags);
    found.resize(static_cast<size_t>(count));
    return found;
  }

  // Declared before the entities and therefore destroyed after them.
  test::TestWorld world_;
  std::vector<std::unique_ptr<PlacedEntity>> entities_;
};

TEST_F(VisibilityFixture, WithoutAConeOnlyTheCentreDistanceAndTheEntityTestsDecide) {
  PlacedEntity& near = Box({3, 0, 0}, 0.5f);
  PlacedEntity& behind = Box({0, 0, -4}, 0.5f);
  Box({0, 10.5f, 0}, 2.0f);  // reaches into the sphere, centre outside
  PlacedEntity& noId = Box({1, 0, 0}, 0.5f);
  noId.SetId(0);
  PlacedEntity& deleted = Box({1, 1, 0}, 0.5f);
  deleted.MarkDeleted();
  PlacedEntity& boxless = Box({0, 0, 1}, 0.5f);
  boxless.hasBounds = false;  // the empty box, corners crossed
  PlacedEntity& flagged = Box({0, 1, 1}, 0.5f);
  // ForceFlags replaces the whole flag word, so this entity has both bits and `near` has one.
  // Asking for both bits must then drop `near`.
  flagged.ForceFlags(EntityFlags::kActive | EntityFlags::kVisible);
  near.ForceFlags(EntityFlags::kActive);

  // A negative angle switches the cone off, so `behind` counts although it lies opposite to the
  // direction. Results follow the order of adding.
  EXPECT_EQ(Query({0, 0, 1}, -1, 10), (std::vector<Entity*>{&near, &behind, &flagged}));
  EXPECT_EQ(Query({0, 0, 1}, -1, 10, EntityFlags::kActive), (std::vector<Entity*>{&near, &flagged}))
      << "the mask is contained in full";
  EXPECT_EQ(Query({0, 0, 1}, -1, 10, EntityFlags::kActive | EntityFlags::kVisible),
            (std::vector<Entity*>{&flagged}));
  EXPECT_EQ(Query({0, 0, 1}, -1, 10, 0, 2), (std::vector<Entity*>{&near, &behind}))
      << "no more than the maximum";
}

TEST_F(VisibilityFixture, TheConeKeepsWhatItMeetsAndTheOriginRuleWhatLiesBehind) {
  // An angle of 90 means 45 to each side. At {5.6, 0, 5} the cone is 0.6 / sqrt(2) = 0.42 away and
  // the sphere's radius is 0.87, so it is met; at x = 7 the gap is 1.41 and it is not. For {3, 0,
  // -3} the nearest point of the cone is the origin, 4.24 away against a radius of 1.73.
  const struct {
    const char* what;
    Vector3 centre;
    float halfSize;
    bool found;
  } cases[] = {
      {"straight ahead", {0, 0, 5}, 0.1f, true},
      {"small, straight behind", {0, 0, -5}, 0.1f, false},
      {"containing the origin", {0, 0, -0.5f}, 1.0f, true},
      {"beside the cone, centre outside, sphere reaching in", {5.6f, 0, 5}, 0.5f, true},
      {"beside the cone, out of reach", {7, 0, 5}, 0.5f, false},
      {"behind and aside, sphere short of the origin", {3, 0, -3}, 1.0f, false},
  };
  for (const auto& row : cases) {
    PlacedEntity& entity = Box(row.centre, row.halfSize);
    const std::vector<Entity*> found = Query({0, 0, 1}, 90, 20);
    EXPECT_EQ(found.size() == 1 && found[0] == &entity, row.found) << row.what;
    // Leaves the world empty for the next row, which expects a single result at most.
    world_.RemoveEntity(entity);
  }
}

TEST_F(VisibilityFixture, AnEntityIsReportedOncePerCallAndAgainByTheNextCall) {
  PlacedEntity& only = Box({0, 0, 2}, 0.5f);
  // The iteration meets the entity twice.
  world_.kept.push_back(&only);
  EXPECT_EQ(Query({0, 0, 1}, 60, 10), std::vector<Entity*>{&only});
  // A mark that outlived its call would leave this second result empty.
  EXPECT_EQ(Query({0, 0, 1}, 60, 10), std::vector<Entity*>{&only});
  world_.kept.pop_back();
}

TEST_F(VisibilityFixture, AZeroAngleTestsTheDirectionOnlyAndNoRoomWritesNothing) {
  PlacedEntity& onAxis = Box({0, 0, 5}, 0.5f);
  Box({1, 0, 5}, 0.5f);
  Box({0, 0, -5}, 0.5f);
  // The direction has length 2, so it needn't be normalized by the caller. The second box sits 1
  // off the axis and its sphere of radius 0.87 doesn't reach it.
  EXPECT_EQ(Query({0, 0, 2}, 0, 10), std::vector<Entity*>{&onAxis});

  // A known pointer in the output slot shows whether anything was written. With no room the call
  // must also return before it advances the query counter.
  Entity* untouched = &onAxis;
  const uint32_t before = world_.VisQueryCounter();
  EXPECT_EQ(world_.VisEntities({0, 0, 0}, {0, 0, 1}, -1, 10, &untouched, 0, 0), 0);
  EXPECT_EQ(world_.VisEntities({0, 0, 0}, {0, 0, 1}, -1, 10, &untouched, -3, 0), 0);
  EXPECT_EQ(untouched, &onAxis);
  EXPECT_EQ(world_.VisQueryCounter(), before);
}

// The sphere of radius r around c meets the cone (apex at the origin, unit
// axis, half angle) when its centre is in the cone or within r of it.
double DistanceToCone(const Vector3& c, const Vector3& axis, double halfAngle) {
  const double along = c.Dot(axis);
  const double length = std::sqrt(static_cast<double>(c.SquaredSize()));
  // Rounding can make the difference slightly negative for a point on the axis, and the square
  // root would then give NaN.
  const double aside = std::sqrt(std::max(0.0, length * length - along * along));
  const double angle = std::atan2(aside, along);
  if (angle <= halfAngle) return 0;
  // More than 90 degrees past the surface, the apex is the nearest point of the cone. Closer than
  // that it is the foot of the perpendicular: for {7, 0, 5} and 45 degrees, 8.60 * sin(9.46
  // degrees) = 1.41.
  if (angle >= halfAngle + std::numbers::pi / 2) return length;
  return length * std::sin(angle - halfAngle);
}

TEST_F(VisibilityFixture, TenThousandEntitiesGiveWhatABruteForceSphereAndConeTestGives) {
  std::mt19937 random(191);
  std::uniform_real_distribution<float> place(-60, 60);
  std::uniform_real_distribution<float> size(0.1f, 4.0f);
  // Expected results are computed from the stored boxes, so they hold whatever order the compiler
  // draws the random arguments in.
  for (int n = 0; n < 10000; ++n) Box({place(random), place(random), place(random)}, size(random));

  const Vector3 origin{2, -1, 3};
  for (const float angle : {-1.0f, 30.0f, 90.0f, 150.0f}) {
    const Vector3 direction{0.3f, 0.2f, -1.0f};
    const Vector3 axis = direction.Normalized();
    const double halfAngle = angle * 0.5 * std::numbers::pi / 180.0;
    // One slot for each entity, so the maximum never cuts the result short.
    std::vector<Entity*> found(10000, nullptr);
    const int32_t count =
        world_.VisEntities(origin, direction, angle, 40, found.data(), 10000, 0);
    const std::set<Entity*> got(found.begin(), found.begin() + count);
    // The set drops repeats, so equal sizes prove that no entity was reported twice.
    ASSERT_EQ(got.size(), static_cast<size_t>(count)) << "no entity twice";
    int reported = 0;
    for (const auto& entity : entities_) {
      const Bounds& box = entity->bounds;
      const Vector3 centre{(box.mins[0] + box.maxs[0]) / 2, (box.mins[1] + box.maxs[1]) / 2,
                           (box.mins[2] + box.maxs[2]) / 2};
      const Vector3 v = centre - origin;
      const double radius = std::sqrt(3.0) * (box.maxs[0] - box.mins[0]) / 2;
      if (v.Size() > 40) {
        EXPECT_EQ(got.count(entity.get()), 0u);
        continue;
      }
      // Without a cone, distance alone decides. This branch also has to come before the cone
      // formula, since the half angle is negative here.
      if (angle < 0) {
        EXPECT_EQ(got.count(entity.get()), 1u);
        ++reported;
        continue;
      }
      // The distance from the cone to the sphere's surface; below zero the two overlap.
      const double gap = DistanceToCone(v, axis, halfAngle) - radius;
      // Spheres touching the cone's surface are left to rounding.
      if (std::abs(gap) < 1e-3) continue;
      EXPECT_EQ(got.count(entity.get()) == 1, gap < 0) << "angle " << angle << " gap " << gap;
      if (gap < 0) ++reported;
    }
    EXPECT_GT(reported, 50) << "the case must hold enough entities to mean something";
  }
}

}  // namespace vis_entities_test
}  // namespace zrn
