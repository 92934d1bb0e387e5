#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "models/clutter_cache_link.h"
#include "tests/world/test_entity.h"
#include "world/entity_lists.h"
#include "world/entity_lists_clutter.h"

namespace vorn::test {
namespace {

// An entity that presses clutter down with a fixed radius around a point.
class PressingEntity : public TestEntity {
 public:
  PressingEntity(float influence, Vector3 at) : influence_(influence), at_(at) {}
  float GetClutterInfluence(const Vector3& centre, float radius, Vector3& point) const override {
    asked.push_back({centre, radius});
    if (whenAsked) whenAsked();
    point = at_;
    return influence_;
  }
  mutable std::vector<std::pair<Vector3, float>> asked;
  // Run when asked, to change the list meanwhile.
  mutable std::function<void()> whenAsked;

 private:
  float influence_;
  Vector3 at_;
};

struct Bend {
  Landscape* landscape;
  Entity* entity;
  Vector3 point;
  float radius;
};

class RecordingCache : public clutter_link::GroundClutterCache {
 public:
  void BendNear(Landscape* landscape, Entity& entity, const Vector3& point, float radius) override {
    bends.push_back({landscape, &entity, point, radius});
  }
  std::vector<Bend> bends;
};

class ClutterInfluenceTest : public ::testing::Test {
 protected:
  Ref<PressingEntity> Add(int precision, float influence, Vector3 at = {}) {
    Ref<PressingEntity> entity = new PressingEntity(influence, at);
    EXPECT_TRUE(set.AddToList(precision, *entity));
    return entity;
  }

  EntitiesDistributed set{nullptr};
  RecordingCache cache;
  Landscape* const landscape = reinterpret_cast<Landscape*>(&cache);
  ClutterInfluenceQuery query{&cache, landscape, Vector3(1, 2, 3), 40.0f};
};

TEST_F(ClutterInfluenceTest, OnlyEntitiesWithAnInfluenceAboveZeroBendClutter) {
  const Ref<PressingEntity> none = Add(EntitiesDistributed::kVisibleNear, 0.0f);
  const Ref<PressingEntity> negative = Add(EntitiesDistributed::kVisibleFar, -1.0f);
  const Ref<PressingEntity> nan = Add(EntitiesDistributed::kInvisibleNear, std::numeric_limits<float>::quiet_NaN());
  const Ref<PressingEntity> pressing = Add(EntitiesDistributed::kInvisibleFar, 2.5f, Vector3(7, 0, 9));
  EXPECT_FALSE(ApplyClutterInfluence(set, query));
  ASSERT_EQ(cache.bends.size(), 1u);
  EXPECT_EQ(cache.bends[0].entity, pressing.Get());
  EXPECT_EQ(cache.bends[0].landscape, landscape);
  EXPECT_EQ(cache.bends[0].point, Vector3(7, 0, 9));
  EXPECT_EQ(cache.bends[0].radius, 2.5f);
  for (const PressingEntity* entity : {none.Get(), negative.Get(), nan.Get(), pressing.Get()}) {
    ASSERT_EQ(entity->asked.size(), 1u);
    EXPECT_EQ(entity->asked[0].first, Vector3(1, 2, 3));
    EXPECT_EQ(entity->asked[0].second, 40.0f);
  }
}

TEST_F(ClutterInfluenceTest, TheListsAreWalkedInPrecisionOrderWithinTheirRange) {
  const Ref<PressingEntity> far = Add(EntitiesDistributed::kVisibleFar, 1.0f);
  const Ref<PressingEntity> near = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  const Ref<PressingEntity> hidden = Add(EntitiesDistributed::kInvisibleFar, 1.0f);
  ApplyClutterInfluence(set, query);
  ASSERT_EQ(cache.bends.size(), 3u);
  EXPECT_EQ(cache.bends[0].entity, near.Get());
  EXPECT_EQ(cache.bends[1].entity, far.Get());
  EXPECT_EQ(cache.bends[2].entity, hidden.Get());

  // A range past the list's count stops at the count.
  cache.bends.clear();
  const Ref<PressingEntity> second = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  EXPECT_FALSE(ApplyClutterInfluence(set[EntitiesDistributed::kVisibleNear], query, 1, 10));
  ASSERT_EQ(cache.bends.size(), 1u);
  EXPECT_EQ(cache.bends[0].entity, second.Get());
}

TEST_F(ClutterInfluenceTest, AListThatShrinksDuringTheWalkEndsIt) {
  const Ref<PressingEntity> first = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  const Ref<PressingEntity> second = Add(EntitiesDistributed::kVisibleNear, 1.0f);
  first->whenAsked = [this] { set[EntitiesDistributed::kVisibleNear].Clear(); };
  ApplyClutterInfluence(set, query);
  EXPECT_EQ(cache.bends.size(), 1u);
  EXPECT_TRUE(second->asked.empty());
}

TEST_F(ClutterInfluenceTest, EmptyListsMakeNoCall) {
  EXPECT_FALSE(ApplyClutterInfluence(set, query));
  EXPECT_TRUE(cache.bends.empty());
}

}  // namespace
}  // namespace vorn::test
