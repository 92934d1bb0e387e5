/*
 * Checks which entity a line of sight from the eye picks and how far away the aim point lies.
 * AimTargetQuery scores single entities, FindAimTarget picks one from the entity lists, and
 * AimDistance uses that entity's distance or falls back on the ground and the objects along the
 * line. Entities are placed by hand and FixedSurroundings answers for terrain, objects and view
 * distance, so the expected numbers follow from the positions.
 */
#include "world/aim_target.h"

#include <gtest/gtest.h>

#include <vector>

#include "entities/entity.h"
#include "entities/entity_type.h"
#include "tests/world/test_entity.h"
#include "world/entity_lists.h"

namespace aim_target_test {
namespace {

using vorn::test::TestEntity;

const Vector3 kEye{0, 2, 0};
const Vector3 kAhead{0, 0, 1};

// An entity at the position, facing along the direction.
Ref<TestEntity> Placed(const Vector3& position, const Vector3& facing, bool ai = false) {
  Ref<TestEntity> entity(new TestEntity(0, ai));
  Matrix4 transform;
  transform.SetDirectionAndUpAt(facing, Vector3{0, 1, 0});
  transform.position = position;
  entity->SetTransform(transform);
  return entity;
}

// Terrain at a fixed distance ahead, and objects at given positions that
// the line meets in the order listed.
class FixedSurroundings final : public AimSurroundings {
 public:
  float MaxAngle() const override { return 0.6435f; }
  float ViewDistance() const override { return viewDistance; }
  // Returns the set distance whatever maxDistance is, but keeps that limit in groundReach so a
  // test can see how far the search was told to look.
  float GroundOrWaterDistance(const Vector3&, const Vector3&, float, float maxDistance) const override {
    groundReach = maxDistance;
    return ground;
  }
  void ForEachObjectOnLine(const Vector3&, const Vector3&, float, const Object* ignored,
                           const std::function<bool(const Object&)>& visit) const override {
    // The ignored object is passed over without ending the walk; a visitor that returns false ends
    // it.
    for (const Ref<TestEntity>& object : objects) {
      if (object.Get() != ignored && !visit(*object)) return;
    }
  }

  float ground = 30.0f;
  float viewDistance = 900.0f;
  std::vector<Ref<TestEntity>> objects;
  mutable float groundReach = 0.0f;
};

class AimTargetTest : public testing::Test {
 protected:
  EntitiesDistributed lists_{nullptr};
  FixedSurroundings surroundings_;

  void Add(const Ref<TestEntity>& entity, int list = EntitiesDistributed::kVisibleNear) {
    ASSERT_TRUE(lists_.AddToList(list, *entity));
  }
  void TearDown() override { lists_.Clear(); }
};

TEST_F(AimTargetTest, AnEntityAheadScoresItsImportanceOverDistanceAndBiasAndLessWhenFacingAway) {
  const Ref<TestEntity> facing = Placed({0, 2, 50}, {0, 0, -1});
  const Ref<TestEntity> away = Placed({0, 2, 50}, {0, 0, 1});
  // Weight 0.5: a bias of 1.
  const AimTargetQuery query(kEye, kAhead, nullptr, 0.6435f, 0.5f, 1.0f, 1.0f, nullptr);
  // The bias is added to the distance, so an entity 50 m away has its importance divided by 51. It
  // is asserted first because the scores below are built on it.
  ASSERT_FLOAT_EQ(query.DistanceBias(), 1.0f);
  const float expected = AimImportance(*facing, nullptr) / (50.0f + 1.0f);
  EXPECT_FLOAT_EQ(query.ScoreOf(*facing), expected);
  EXPECT_FLOAT_EQ(query.ScoreOf(*away), expected * 0.001f);
  // Half the facing weight: half of the full factor remains.
  const AimTargetQuery half(kEye, kAhead, nullptr, 0.6435f, 0.5f, 0.5f, 1.0f, nullptr);
  // The weight blends between ignoring the facing and the full factor of 0.001: 0.5 + 0.0005 =
  // 0.5005 of the score remains.
  EXPECT_FLOAT_EQ(half.ScoreOf(*away), expected * (0.5f + 0.5f * 0.001f));
  // No distance weight: the largest bias.
  const AimTargetQuery flat(kEye, kAhead, nullptr, 0.6435f, 0.0f, 1.0f, 1.0f, nullptr);
  EXPECT_FLOAT_EQ(flat.ScoreOf(*facing), AimImportance(*facing, nullptr) / (50.0f + 100000.0f));
}

TEST_F(AimTargetTest, EntitiesBehindTooNearOffTheLineOrTheViewerAreNeverChosen) {
  // With a minimum of 2 m each of the four fails for its own reason. The one aside is 5 m off the
  // line at 20 m, about 0.245 rad; that is less than MaxAngle's 0.6435, and it must still not be
  // chosen.
  const Ref<TestEntity> viewer = Placed(kEye, kAhead);
  const Ref<TestEntity> behind = Placed({0, 2, -20}, kAhead);
  const Ref<TestEntity> tooNear = Placed({0, 2, 1.5f}, {0, 0, -1});
  const Ref<TestEntity> aside = Placed({5, 2, 20}, {0, 0, -1});
  for (const Ref<TestEntity>& entity : {viewer, behind, tooNear, aside}) Add(entity);
  EXPECT_EQ(FindAimTarget(lists_, surroundings_, viewer.Get(), kEye, kAhead, 0.5f, 1.0f, 2.0f, nullptr), nullptr);
  // A candidate on the line, in a later list, is the one chosen.
  const Ref<TestEntity> target = Placed({0.5f, 2, 80}, {0, 0, -1});
  Add(target, EntitiesDistributed::kInvisibleFar);
  EXPECT_EQ(FindAimTarget(lists_, surroundings_, viewer.Get(), kEye, kAhead, 0.5f, 1.0f, 2.0f, nullptr), target.Get());
  // A zero direction looks at nothing.
  EXPECT_EQ(FindAimTarget(lists_, surroundings_, viewer.Get(), kEye, Vector3{}, 0.5f, 1.0f, 2.0f, nullptr), nullptr);
}

TEST_F(AimTargetTest, TheNearerMoreImportantAndBetterAlignedCandidateWins) {
  const Ref<TestEntity> far = Placed({0, 2, 60}, {0, 0, -1});
  const Ref<TestEntity> nearButAway = Placed({0, 2, 30}, {0, 0, 1});
  const Ref<TestEntity> nearAndFacing = Placed({0.3f, 2, 30}, {0, 0, -1});
  for (const Ref<TestEntity>& entity : {far, nearButAway, nearAndFacing}) Add(entity);
  // Turned away, nearButAway keeps a thousandth of its score. That leaves 1/31 at 30 m against
  // 1/61 at 60 m, and lying 0.3 m off the line must cost less than that gap.
  EXPECT_EQ(FindAimTarget(lists_, surroundings_, nullptr, kEye, kAhead, 0.5f, 1.0f, 1.0f, nullptr),
            nearAndFacing.Get());
  // Without facing weight the one straight on the line wins.
  EXPECT_EQ(FindAimTarget(lists_, surroundings_, nullptr, kEye, kAhead, 0.5f, 0.0f, 1.0f, nullptr), nearButAway.Get());
}

TEST_F(AimTargetTest, TheAimDistanceIsTheTargetsElseTheGroundsUnlessAnObjectIsNearer) {
  struct Case {
    const char* name;
    float ground;
    std::vector<float> objects;
    float expected;
  };
  const Case cases[] = {
      {"terrain 30 m ahead and nothing nearer", 30.0f, {}, 30.0f},
      {"an object beyond the terrain", 30.0f, {45.0f}, 30.0f},
      {"the nearest object before the terrain", 30.0f, {25.0f, 12.0f, 18.0f}, 12.0f},
      {"an object nearer than the minimum ends the walk", 30.0f, {20.0f, 1.0f, 10.0f}, 2.0f},
      {"terrain nearer than the minimum", 1.5f, {}, 2.0f},
  };
  // The lists are empty, so no entity can be chosen and the surroundings decide: the nearer of
  // ground and objects, raised to the minimum of 2 m. Ground at 30 with objects at 25, 12 and 18
  // gives 12.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surroundings_.ground = c.ground;
    surroundings_.objects.clear();
    for (const float z : c.objects) surroundings_.objects.push_back(Placed({0, 2, z}, kAhead));
    // The direction need not be of unit length.
    EXPECT_FLOAT_EQ(AimDistance(lists_, surroundings_, 0.2f, nullptr, kEye, Vector3{0, 0, 7}, 0.5f, 1.0f, 2.0f, nullptr),
                    c.expected);
  }
  // The terrain is looked for within the view distance, at most 100 m.
  EXPECT_FLOAT_EQ(surroundings_.groundReach, 100.0f);
  // Below 100 m the view distance itself becomes the limit: 900 gave 100, 40 gives 40.
  surroundings_.viewDistance = 40.0f;
  AimDistance(lists_, surroundings_, 0.2f, nullptr, kEye, kAhead, 0.5f, 1.0f, 2.0f, nullptr);
  EXPECT_FLOAT_EQ(surroundings_.groundReach, 40.0f);

  // A chosen entity gives its own distance.
  surroundings_.objects.clear();
  const Ref<TestEntity> target = Placed({0, 2, 50}, {0, 0, -1});
  // The ground is still at the 1.5 m of the last case, so the expected 50 has to come from the
  // entity.
  Add(target);
  EXPECT_FLOAT_EQ(AimDistance(lists_, surroundings_, 0.2f, nullptr, kEye, kAhead, 0.5f, 1.0f, 2.0f, nullptr), 50.0f);
}

TEST_F(AimTargetTest, DistanceToTheRayIsMeasuredFromTheRaysNearestPointNeverBehindTheEye) {
  const AimTargetQuery query(kEye, kAhead, nullptr, 0.6435f, 0.5f, 1.0f, 0.0f, nullptr);
  EXPECT_FLOAT_EQ(query.DistanceToRay({3, 2, 40}), 3.0f);
  // This point projects 3 m behind the eye, so the distance runs to the eye itself: 4 m up and 3 m
  // back give 5, where an endless line would give 4.
  EXPECT_FLOAT_EQ(query.DistanceToRay({0, 6, -3}), 5.0f);
}

class FixedImportance final : public AimImportanceSource {
 public:
  float Audible(const Entity&) const override { return 0.4f; }
  float VisibleMovement(const Entity&) const override { return 0.25f; }
  float CharacterImportance(const Entity&) const override { return 1.5f; }
};

TEST_F(AimTargetTest, ImportanceWeighsMenAboveOtherEntitiesAndAddsWhatTheyShow) {
  const Ref<TestEntity> plain = Placed({0, 2, 10}, kAhead, false);
  const Ref<TestEntity> ai = Placed({0, 2, 10}, kAhead, true);
  Ref<EntityType> other(new EntityType(ParamEntryPtr(), 0));
  // Nothing shown: the neutral answers.
  EXPECT_FLOAT_EQ(AimImportance(*plain, vorn::test::TestEntityType()), 2.0f);
  // Asked with the test entity type the AI entity gets 2 more than with another type or none, 6
  // against 4.
  EXPECT_FLOAT_EQ(AimImportance(*ai, vorn::test::TestEntityType()), 6.0f);
  EXPECT_FLOAT_EQ(AimImportance(*ai, other.Get()), 4.0f);
  EXPECT_FLOAT_EQ(AimImportance(*ai, nullptr), 4.0f);
  const FixedImportance shown;
  const AimImportanceSource* const previous = InstallAimImportanceSource(&shown);
  // The audible 0.4 enters as 2.0, the other two answers as they are, 9.75 in all. The plain
  // entity stays at 2, so the source adds nothing for it.
  EXPECT_FLOAT_EQ(AimImportance(*ai, vorn::test::TestEntityType()), 6.0f + 2.0f + 0.25f + 1.5f);
  EXPECT_FLOAT_EQ(AimImportance(*plain, vorn::test::TestEntityType()), 2.0f);
  // The installed source outlasts this test while the object it points to is a local, so the
  // previous one goes back first.
  InstallAimImportanceSource(previous);
}

}  // namespace
}  // namespace aim_target_test
