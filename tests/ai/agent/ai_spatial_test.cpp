/*
 * Checks the geometry and search helpers behind the agents' decisions, together with the scratch
 * memory their collision queries use. The intercept and quadrant tests are pure arithmetic. The
 * buffer tests follow the top of a ScratchStack as blocks are taken and given back. The remaining
 * tests ask a fake mesh or the fake perception, whose bodies are visited in the order they were
 * made, so the expected candidates can be named one by one.
 */
#include "ai/agent/ai_spatial.h"

#include <gtest/gtest.h>

#include <optional>

#include "ai/agent/ai_world_queries.h"
#include "objects/collision_buffer.h"
#include "tests/ai/agent/ai_perception_fixture.h"

namespace {

struct InterceptCase {
  const char* what;
  Vector3 target;
  Vector3 velocity;
  Vector3 pursuer;
  float pursuerSpeedSquared;
  std::optional<Vector3> expected;
};

TEST(AISpatialTest, InterceptPointByCase) {
  // Head-on, the two close at 5 + 5 = 10 m/s, cover the 20 m in 2 s and meet at x = 10. Equal
  // speeds also make the squared term of the meeting equation vanish, so that case needs its own
  // way through. A pursuer at rest gets no point even though the target is coming straight at it.
  const InterceptCase cases[] = {
      {"still target", {10, 2, 5}, {}, {0, 0, 0}, 25.0f, Vector3{10, 2, 5}},
      {"slower pursuer, fleeing target", {10, 0, 0}, {5, 0, 0}, {0, 0, 0}, 9.0f, std::nullopt},
      {"head-on at equal speed", {20, 0, 0}, {-5, 0, 0}, {0, 0, 0}, 25.0f, Vector3{10, 0, 0}},
      {"pursuer without speed", {20, 0, 0}, {-5, 0, 0}, {0, 0, 0}, 0.0f, std::nullopt},
  };
  for (const InterceptCase& c : cases) {
    const std::optional<Vector3> got = zrn::InterceptPoint(c.target, c.velocity, c.pursuer, c.pursuerSpeedSquared);
    // Must stop the test on a mismatch, since the lines below read the expected point whenever a
    // result came back.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (got) {
      EXPECT_NEAR(got->x, c.expected->x, 1e-3f) << c.what;
      EXPECT_NEAR(got->y, c.expected->y, 1e-3f) << c.what;
      EXPECT_NEAR(got->z, c.expected->z, 1e-3f) << c.what;
    }
  }
}

TEST(AISpatialTest, AMeetingBeyondFiveSecondsIsClampedToFive) {
  // The pursuer, 1 m/s faster, starts 8 m behind: they meet after 8 s.
  const std::optional<Vector3> got = zrn::InterceptPoint({8, 0, 0}, {1, 0, 0}, {0, 0, 0}, 4.0f);
  ASSERT_TRUE(got.has_value());
  // The speed is passed squared, so 4 means 2 m/s. The target covers 5 m in the 5 s allowed and
  // the point is x = 13; the real meeting would be at x = 16.
  EXPECT_NEAR(got->x, 8.0f + 5.0f, 1e-3f);
}

TEST(AISpatialTest, DirectionQuadrantByCase) {
  // With a looking along +z, b ahead gives 1 for x of zero or more and 2 for negative x; behind,
  // negative x gives 3 and positive x gives 4. The last case differs only in height, which does
  // not count.
  const struct {
    Vector3 a;
    Vector3 b;
    int32_t quadrant;
  } cases[] = {
      {{0, 0, 1}, {0, 0, 1}, 1}, {{0, 0, 1}, {-1, 0, 1}, 2}, {{0, 0, 1}, {1, 0, 1}, 1},
      {{0, 0, 1}, {-1, 0, -1}, 3}, {{0, 0, 1}, {1, 0, -1}, 4}, {{0, 5, 1}, {0, -3, 1}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(zrn::DirectionQuadrant(c.a, c.b), c.quadrant);
}

TEST(AICollisionBufferTest, BuffersGivenBackInReverseOrderRestoreTheTop) {
  ScratchStack stack(64 * 1024);
  const size_t before = stack.Top();
  {
    CollisionBuffer first(stack);
    first.Append();
    {
      // The inner scope gives its block back first. The stack only has a top to move, so blocks
      // must be returned in the reverse order of taking.
      CollisionBuffer second(stack);
      second.Append();
      EXPECT_TRUE(second.InScratchBlock());
      // Two blocks are out at this point, so the top lies beyond the size of one.
      EXPECT_GT(stack.Top(), before + sizeof(CollisionResult) * 128);
    }
    EXPECT_TRUE(first.InScratchBlock());
  }
  EXPECT_EQ(stack.Top(), before);
  // Fixes the block at 128 results of 88 bytes; the next test builds its stack from the number
  // 11264.
  EXPECT_EQ(sizeof(CollisionResult) * 128, 11264u);
}

TEST(AICollisionBufferTest, WithLessThanABlockLeftTheBufferWorksFromTheHeap) {
  ScratchStack stack(11264 + 8);
  // Leaves 11256 bytes, 8 short of a block.
  ScratchStack::Block filler = stack.Take(16);
  {
    CollisionBuffer buffer(stack);
    // More than the 128 results of a scratch block, so the heap storage has to grow without losing
    // what it holds.
    for (int i = 0; i < 200; ++i) buffer.Append().under = static_cast<float>(i);
    EXPECT_FALSE(buffer.InScratchBlock());
    EXPECT_EQ(buffer.Size(), 200);
    EXPECT_EQ(buffer[199].under, 199.0f);
    EXPECT_EQ(stack.Top(), 16u);
  }
  EXPECT_EQ(stack.Top(), 16u);
}

class AIRandomNavPointTest : public ai_perception_test::PerceptionFixture {};

class OneNavPoint final : public zrn::AIPathGraphWorld {
 public:
  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3&) override {
    return nullptr;
  }
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float radius, uint16_t include,
                                             uint16_t exclude) const override {
    ++asked;
    lastRadius = radius;
    lastInclude = include;
    lastExclude = exclude;
    // The first two questions fail, so a caller must try again to get a point. The answer is
    // raised by 1 m, which leaves x and z as they were asked.
    if (asked < 3) return std::nullopt;
    return point + Vector3{0, 1, 0};
  }
  mutable int asked = 0;
  mutable float lastRadius = 0;
  mutable uint16_t lastInclude = 0;
  mutable uint16_t lastExclude = 0;
};

TEST_F(AIRandomNavPointTest, SearchesTenMetresWithTheDefaultFilterUntilAPointIsFound) {
  OneNavPoint mesh;
  // The 5 m bounds how far the random point may lie from the centre along x and z; the last
  // argument is the number of tries. The 10 m is a separate radius, used to look for the mesh
  // around each point.
  const std::optional<Vector3> found = zrn::FindRandomNavPoint({100, 0, 100}, 5.0f, &mesh, perception_, 5);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(mesh.asked, 3);
  EXPECT_EQ(mesh.lastRadius, 10.0f);
  EXPECT_EQ(mesh.lastInclude, 0xFFFF);
  EXPECT_EQ(mesh.lastExclude, 0x8F82);
  EXPECT_LE(std::fabs(found->x - 100.0f), 5.0f);
  EXPECT_LE(std::fabs(found->z - 100.0f), 5.0f);
  OneNavPoint tooFew;
  // Two tries are both refused by the mesh, so the search gives up with no point; a null mesh ends
  // the same way.
  EXPECT_FALSE(zrn::FindRandomNavPoint({}, 5.0f, &tooFew, perception_, 2).has_value());
  EXPECT_FALSE(zrn::FindRandomNavPoint({}, 5.0f, nullptr, perception_, 5).has_value());
}

class AIWorldQueriesTest : public ai_perception_test::PerceptionFixture {};

// Both ways a world hands its players over: by visitor and as one list.
TEST_F(AIWorldQueriesTest, TwoHundredPlayersFillTheCandidatesWithTheFirst128AndNothingElse) {
  std::vector<::Entity*> players;
  // The players stand from 0 to 19.9 m, all within the 100 m, so only the capacity of 128 can cut
  // them off.
  for (int i = 0; i < 200; ++i) players.push_back(&perception_.Make({.position = {float(i) * 0.1f, 0, 0}, .player = true}));
  // Near enough to qualify, but players are collected first and leave it no room.
  perception_.Make({.position = {1, 0, 1}});
  for (const bool listed : {false, true}) {
    perception_.listBodies = listed;
    zrn::AICandidateList candidates;
    zrn::CollectTargetCandidates(perception_, {}, 100.0f, candidates);
    ASSERT_EQ(candidates.Count(), 128) << "listed " << listed;
    for (int i = 0; i < 128; ++i) EXPECT_EQ(candidates.At(i), players[static_cast<size_t>(i)]) << "listed " << listed;
  }
}

TEST_F(AIWorldQueriesTest, ADeadPlayersBodyIsACandidateAndPlayersOutOfRangeAreNot) {
  ::Entity& dead = perception_.Make({.position = {5, 0, 0}, .dead = true, .player = true});
  perception_.Make({.position = {500, 0, 0}, .player = true});
  // Exactly at the radius counts as outside.
  perception_.Make({.position = {100, 0, 0}, .player = true});
  ::Entity& crate = perception_.Make({.position = {3, 0, 0}});
  for (const bool listed : {false, true}) {
    perception_.listBodies = listed;
    zrn::AICandidateList candidates;
    zrn::CollectTargetCandidates(perception_, {}, 100.0f, candidates);
    ASSERT_EQ(candidates.Count(), 2) << "listed " << listed;
    // Players come before other entities, not the nearest first: the body at 5 m precedes the
    // crate at 3 m.
    EXPECT_EQ(candidates.At(0), &dead);
    EXPECT_EQ(candidates.At(1), &crate);
  }
}

TEST_F(AIWorldQueriesTest, NearestPlayersSkipTheDestroyedOrCountTheSeat) {
  ::Entity& near = perception_.Make({.position = {2, 0, 0}, .destroyed = true, .player = true});
  ::Entity& far = perception_.Make({.position = {6, 0, 0}, .player = true});
  ::Entity& seated = perception_.Make(
      {.position = {50, 0, 0}, .worldPosition = {1, 0, 0}, .hasWorldPosition = true, .player = true});
  // The living search passes over the destroyed body at 2 m and measures the seated player by his
  // plain position, 50 m away, which leaves the one at 6 m. The other search uses the world
  // position, where the seated player is 1 m away.
  EXPECT_EQ(zrn::NearestLivingPlayer(perception_, {}, 10.0f), &far);
  EXPECT_EQ(zrn::NearestPlayer(perception_, {}, 10.0f), &seated);
  EXPECT_EQ(zrn::NearestLivingPlayer(perception_, {}, 5.0f), nullptr);
  (void)near;
}

TEST_F(AIWorldQueriesTest, ALineBetweenTwoObjectsTouchingOnlyEachOtherIsFree) {
  ::Entity& a = perception_.Make({.position = {0, 0, 0}});
  ::Entity& b = perception_.Make({.position = {0.5f, 0, 0}});
  // Both ends would block their own line; the fake leaves out just the two entities it is told to
  // ignore, so the request has to pass both on.
  perception_.walls = {&a, &b};
  zrn::AILineOfSightRequest request;
  request.ignoreA = &a;
  request.ignoreB = &b;
  request.end = {0.5f, 0, 0};
  zrn::LineOfSight(perception_, request);
  EXPECT_FALSE(request.blocked);
  ::Entity& wall = perception_.Make({.position = {0.25f, 0, 0}});
  perception_.walls.push_back(&wall);
  zrn::LineOfSight(perception_, request);
  EXPECT_TRUE(request.blocked);
  // The fake puts the hit at the wall's own position.
  EXPECT_EQ(request.hitPosition, (Vector3{0.25f, 0, 0}));
}

}  // namespace
