/*
 * Checks how listed entities press down cached ground clutter. ApplyClutterInfluence walks the
 * lists of a set and asks each entity for a radius and a point; for a radius above zero the cache
 * then asks that entity how to push the instances in reach. The cache here holds a single
 * instance, so the shared pushes vector shows which entities got as far as the second question,
 * and in what order. The tests vary the radius, the distance, the list order and the list's length
 * during the walk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "landscape/clutter_cache.h"
#include "tests/world/clutter_window.h"
#include "tests/world/test_entity.h"
#include "world/entity_lists.h"
#include "world/entity_lists_clutter.h"

namespace vorn::test {
namespace {

// Where the one cached instance stands.
const Vector3 kInstance(5, 0, 5);

// An entity that presses clutter down with a fixed radius around the
// instance, and pushes what it reaches by its push vector.
class PressingEntity : public TestEntity {
 public:
  // The vector is held by reference and shared by all entities of a test, which is what makes the
  // order between them visible. It has to outlive every call made to them.
  PressingEntity(float influence, std::vector<const Entity*>& pushes) : influence_(influence), pushes_(pushes) {}
  // The hook runs before the answer is returned, so a list it changes is already different when
  // the walk takes its next step.
  float GetClutterInfluence(const Vector3& centre, float radius, Vector3& point) const override {
    asked.push_back({centre, radius});
    if (whenAsked) whenAsked();
    point = at;
    return influence_;
  }
  // The push goes out as given, with no scaling to unit length, and the strength is returned
  // separately.
  float GetClutterBend(float& x, float& z, const Vector3& instance, float instanceRadius) const override {
    pushes_.push_back(this);
    pushedAt.push_back({instance, instanceRadius});
    x = push[0];
    z = push[1];
    return strength;
  }
  mutable std::vector<std::pair<Vector3, float>> asked;
  mutable std::vector<std::pair<Vector3, float>> pushedAt;
  // Run when asked, to change the list meanwhile.
  mutable std::function<void()> whenAsked;
  Vector3 at = kInstance;
  float push[2] = {0, 0};
  float strength = 0;

 private:
  float influence_;
  std::vector<const Entity*>& pushes_;
};

class ClutterInfluenceTest : public ::testing::Test {
 protected:
  Ref<PressingEntity> Add(int precision, float influence) {
    Ref<PressingEntity> entity = new PressingEntity(influence, pushes);
    EXPECT_TRUE(set.AddToList(precision, *entity));
    return entity;
  }

  EntitiesDistributed set{nullptr};
  const Ref<GroundClutterCache> cache{new GroundClutterCache};
  OneInstanceWindow window{*cache, kInstance, 0.25f};
  // This is the cache's address under another type. There is no Landscape behind it, so it can be
  // passed on or compared but not read through.
  Landscape* const landscape = reinterpret_cast<Landscape*>(cache.Get());
  ClutterInfluenceQuery query{cache.Get(), landscape, Vector3(1, 2, 3), 40.0f, 10.0f, 50.0f};
  // Each push the cache asked an entity for, in order.
  std::vector<const Entity*> pushes;
};

TEST_F(ClutterInfluenceTest, OnlyEntitiesWithAnInfluenceAboveZeroBendTheCachedClutter) {
  const Ref<PressingEntity> none = Add(EntitiesDistributed::kVisibleNear, 0.0f);
  const Ref<PressingEntity> negative = Add(EntitiesDistributed::kVisibleFar, -1.0f);
  // A NaN is neither above nor below zero. A walk that skipped only radii of zero or less would
  // let this one through.
  const Ref<PressingEntity> nan = Add(EntitiesDistributed::kInvisibleNear, std::numeric_limits<float>::quiet_NaN());
  const Ref<PressingEntity> pressing = Add(EntitiesDistributed::kInvisibleFar, 2.5f);
  pressing->push[0] = 4.0f;
  pressing->push[1] = 3.0f;
  pressing->strength = 0.5f;
  // The result is false although the instance is bent below, so it does not tell whether anything
  // was pressed.
  EXPECT_FALSE(ApplyClutterInfluence(set, query));
  ASSERT_EQ(pushes, std::vector<const Entity*>{pressing.Get()});
  ASSERT_EQ(pressing->pushedAt.size(), 1u);
  EXPECT_EQ(pressing->pushedAt[0].first, kInstance);
  EXPECT_EQ(pressing->pushedAt[0].second, 0.25f);
  // The push of length 5 is held at full strength, at the query's time.
  EXPECT_FLOAT_EQ(window.Instance().bend[0], 2.4f);
  // The push (4, 3) is scaled by 3/5 to (2.4, 1.8): its direction stays and its length becomes 3.
  EXPECT_FLOAT_EQ(window.Instance().bend[1], 1.8f);
  EXPECT_FLOAT_EQ(window.Instance().bendTime, 50.0f);
  // The three refused entities are asked as well, once each, since their radius is known only from
  // their answer.
  for (const PressingEntity* entity : {none.Get(), negative.Get(), nan.Get(), pressing.Get()}) {
    ASSERT_EQ(entity->asked.size(), 1u);
    EXPECT_EQ(entity->asked[0].first, Vector3(1, 2, 3));
    EXPECT_EQ(entity->asked[0].second, 40.0f);
  }
}

TEST_F(ClutterInfluenceTest, OnlyAnInstanceWithinThePushIsAskedAbout) {
  const struct {
    Vector3 at;
    float radius;
    bool asked;
  } cases[] = {
      {Vector3(5, 0, 5.9f), 1.0f, true},
      // The instance's cell is looked at, but it lies 1.5 m away.
      {Vector3(5, 0, 6.5f), 1.0f, false},
      {Vector3(5, 1.5f, 5), 1.0f, false},
      // No cell of the window is near.
      {Vector3(35, 0, 35), 1.0f, false},
  };
  // The set is emptied for each case, because the entity of the first one would otherwise still
  // reach the instance in all later ones.
  for (const auto& c : cases) {
    set.Clear();
    pushes.clear();
    const Ref<PressingEntity> pressing = Add(EntitiesDistributed::kVisibleNear, c.radius);
    pressing->at = c.at;
    ApplyClutterInfluence(set, query);
    EXPECT_EQ(pushes.size(), c.asked ? 1u : 0u) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
  // Without a cache nothing is bent.
  set.Clear();
  pushes.clear();
  Add(EntitiesDistributed::kVisibleNear, 10.0f);
  // The entity stands on the instance with a radius of 10, so only the missing cache can keep it
  // from being asked.
  query.cache = nullptr;
  ApplyClutterInfluence(set, query);
  EXPECT_TRUE(pushes.empty());
}

TEST_F(ClutterInfluenceTest, TheListsAreWalkedInPrecisionOrderWithinTheirRange) {
  // The far entity is added before the near one, so the expected order comes from the lists and
  // not from the order of adding.
  const Ref<PressingEntity> far = Add(EntitiesDistributed::kVisibleFar, 1.0f);
  const Ref<PressingEntity> near = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  const Ref<PressingEntity> hidden = Add(EntitiesDistributed::kInvisibleFar, 1.0f);
  ApplyClutterInfluence(set, query);
  EXPECT_EQ(pushes, (std::vector<const Entity*>{near.Get(), far.Get(), hidden.Get()}));

  // A range past the list's count stops at the count.
  pushes.clear();
  const Ref<PressingEntity> second = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  // The list holds two entities. Starting at 1 skips the near one, and the end of 10 is cut to 2.
  EXPECT_FALSE(ApplyClutterInfluence(set[EntitiesDistributed::kVisibleNear], query, 1, 10));
  EXPECT_EQ(pushes, std::vector<const Entity*>{second.Get()});
}

TEST_F(ClutterInfluenceTest, AListThatShrinksDuringTheWalkEndsIt) {
  const Ref<PressingEntity> first = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  const Ref<PressingEntity> second = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  // The first entity empties its own list while it is being asked. Its push still follows, but the
  // walk has to notice the new count before it takes the second. The local Refs keep both entities
  // alive after the list has dropped them.
  first->whenAsked = [this] { set[EntitiesDistributed::kVisibleNear].Clear(); };
  ApplyClutterInfluence(set, query);
  EXPECT_EQ(pushes.size(), 1u);
  EXPECT_TRUE(second->asked.empty());
}

TEST_F(ClutterInfluenceTest, EmptyListsMakeNoCall) {
  EXPECT_FALSE(ApplyClutterInfluence(set, query));
  EXPECT_TRUE(pushes.empty());
  // The instance keeps its initial time, so an empty walk leaves the cached clutter untouched.
  EXPECT_EQ(window.Instance().bendTime, GroundClutterInfo::kNever);
}

}  // namespace
}  // namespace vorn::test
