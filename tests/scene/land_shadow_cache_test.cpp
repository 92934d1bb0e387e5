// The terrain shadow cache over a made-up terrain whose shadow depth is a
// known function of the vertex: what reads lit, which segment is worked
// on, what is dropped first and when a finished segment is redone.

#include "scene/land_shadow_cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Coarse cells of 4 m over fine cells of 1 m (shift 2), segments of 4
// coarse cells (16 fine cells).
class FakeShadowWorld final : public LandShadowWorld {
 public:
  bool HasLandscape() const override { return true; }
  LandShadowGrid Grid() const override { return grid; }
  bool CameraPosition(Vector3& position) const override {
    position = camera;
    return hasCamera;
  }
  float ShadowRange() const override { return range; }
  float TimeOfDay() const override { return time; }
  float ShadowDepthAt(int32_t i, int32_t j) const override {
    rays.push_back({i, j});
    return static_cast<float>(i) + 10.0f * static_cast<float>(j);
  }

  LandShadowGrid grid{4.0f, 1.0f, 2, 4, 0};
  Vector3 camera{0, 0, 0};
  bool hasCamera = true;
  float range = 40.0f;
  float time = 0.5f;
  mutable std::vector<std::pair<int32_t, int32_t>> rays;
};

// The fine rectangle of the segment whose coarse origin is (oi, oj).
LandShadowRect SegmentRect(int32_t oi, int32_t oj) {
  return {oi * 4, oj * 4, (oi + 4) * 4, (oj + 4) * 4};
}

class LandShadowCacheTest : public ::testing::Test {
 protected:
  LandShadowCacheTest() : cache_(world_, false) { cache_.Reset(16.0f); }

  // Steps until the state machine goes back to waiting.
  int StepUntilWaiting(int limit = 1000) {
    int steps = 0;
    do {
      cache_.IncrementalUpdate();
      ++steps;
    } while (cache_.CurrentState() != LandscapeShadowMapCache::State::Waiting && steps < limit);
    return steps;
  }

  FakeShadowWorld world_;
  LandscapeShadowMapCache cache_;
};

TEST_F(LandShadowCacheTest, AnUnfinishedSegmentReadsLitUntilItsLastVertexIsWorkedOut) {
  // Coarse (1.5, 1.5) lies in the segment at the origin.
  EXPECT_EQ(land_shadow::Depth(cache_, 1.5f, 1.5f), -10.0f);
  EXPECT_EQ(land_shadow::Factor(cache_, Vector3(6, 0, 6), 0.0f), 1.0f);
  ASSERT_EQ(cache_.SegmentCount(), 1);
  EXPECT_EQ(cache_.CurrentState(), LandscapeShadowMapCache::State::Choosing);

  // 25 vertices: 5 by 5 takes exactly one step, the 25 rays of a frame.
  cache_.IncrementalUpdate();
  EXPECT_EQ(world_.rays.size(), 25u);
  EXPECT_EQ(world_.rays.front(), (std::pair<int32_t, int32_t>{0, 0}));
  EXPECT_EQ(world_.rays.back(), (std::pair<int32_t, int32_t>{4, 4}));
  // Bilinear between the four corners around (1.5, 1.5): value i + 10 j.
  EXPECT_FLOAT_EQ(land_shadow::Depth(cache_, 1.5f, 1.5f), 16.5f);
  EXPECT_FLOAT_EQ(land_shadow::Depth(cache_, 3.0f, 2.0f), 23.0f);
}

TEST_F(LandShadowCacheTest, ARayBudgetOf25AFrameWorksOnTheNearestUnfinishedSegmentFirst) {
  // Larger segments: 8 coarse cells, 81 vertices, four frames each.
  world_.grid.segmentSize = 8;
  world_.range = 200.0f;
  world_.camera = Vector3(100, 0, 100);
  cache_.Reset(32.0f);
  const Ref<LandShadowSegment> far = cache_.GetSegment({0, 0, 32, 32});
  const Ref<LandShadowSegment> near = cache_.GetSegment({96, 96, 128, 128});
  cache_.IncrementalUpdate();
  EXPECT_EQ(cache_.Active(), near.Get());
  EXPECT_EQ(world_.rays.size(), 25u);
  EXPECT_EQ(world_.rays.front(), (std::pair<int32_t, int32_t>{24, 24}));
  EXPECT_FALSE(near->IsComplete());
  for (int frame = 0; frame < 3; ++frame) cache_.IncrementalUpdate();
  EXPECT_TRUE(near->IsComplete());
  EXPECT_EQ(world_.rays.size(), 81u);
  EXPECT_EQ(near->TimeOfDay(), 0.5f);
  EXPECT_FALSE(far->IsComplete());
  cache_.IncrementalUpdate();
  EXPECT_EQ(cache_.Active(), far.Get());
  EXPECT_EQ(world_.rays.size(), 106u);
}

TEST_F(LandShadowCacheTest,
       ARectangleOutsideTheCameraRectangleGetsTheLitFallbackAndCreatesNothing) {
  cache_.UpdateRectangle();
  // 40 m around the origin in 4 m cells: -10.5 .. 10.5, rounded half to even.
  EXPECT_EQ(cache_.CacheRect().x0, -10);
  EXPECT_EQ(cache_.CacheRect().x1, 10);
  struct Case {
    LandShadowRect rect;
    bool inside;
  };
  const Case cases[] = {
      {SegmentRect(0, 0), true},
      {SegmentRect(8, 0), true},
      // Ends are exclusive: a segment starting at the rectangle's end.
      {SegmentRect(10, 0), false},
      {SegmentRect(-14, 0), false},
      {SegmentRect(0, 12), false},
      {SegmentRect(40, 40), false},
  };
  for (const Case& c : cases) {
    const int32_t before = cache_.SegmentCount();
    const Ref<LandShadowSegment> segment = cache_.GetSegment(c.rect);
    EXPECT_EQ(segment.Get() == cache_.Fallback(), !c.inside) << c.rect.x0 << "," << c.rect.z0;
    EXPECT_EQ(cache_.SegmentCount(), before + (c.inside ? 1 : 0));
  }
  // The fallback is never worked on: it reads lit however long the steps run.
  StepUntilWaiting();
  EXPECT_EQ(cache_.Fallback()->Value(0, 0), -10.0f);
  // Without a camera nothing is inside.
  world_.hasCamera = false;
  cache_.UpdateRectangle();
  EXPECT_EQ(cache_.GetSegment(SegmentRect(4, 4)).Get(), cache_.Fallback());
}

TEST_F(LandShadowCacheTest, AtTheLimitTheLeastRecentlyUsedSegmentGoesFirst) {
  // 4 m of range over 16 m segments: k = 1, 4 x max(9, 200) = 800.
  world_.range = 4.0f;
  cache_.Reset(16.0f);
  EXPECT_EQ(cache_.SegmentLimit(), 800);
  world_.range = 400.0f;
  cache_.Reset(16.0f);
  // k = rint(25.5) = 26: 4 x 53 x 53.
  EXPECT_EQ(cache_.SegmentLimit(), 4 * 53 * 53);
  ASSERT_GE(cache_.CacheRect().x1, 100);

  // Distinct origins all overlapping the rectangle around the camera.
  const auto rect = [](int32_t k) {
    const int32_t x0 = k % 400 - 200;
    const int32_t z0 = k / 400 - 20;
    return LandShadowRect{x0, z0, x0 + 16, z0 + 16};
  };
  std::vector<Ref<LandShadowSegment>> made;
  const int32_t limit = cache_.SegmentLimit();
  for (int32_t k = 0; k < limit; ++k) made.push_back(cache_.GetSegment(rect(k)));
  ASSERT_EQ(cache_.SegmentCount(), limit);
  ASSERT_NE(made.back().Get(), cache_.Fallback());
  // The first one is used again: the second is now the oldest.
  EXPECT_EQ(cache_.GetSegment(rect(0)).Get(), made[0].Get());
  EXPECT_EQ(cache_.MemoryControlled(), static_cast<size_t>(limit) * (25 * 4 + 96));
  cache_.GetSegment(rect(limit));
  EXPECT_EQ(cache_.SegmentCount(), limit);
  // The dropped one is made anew when asked for; the first was kept.
  EXPECT_NE(cache_.GetSegment(rect(1)).Get(), made[1].Get());
  EXPECT_EQ(cache_.GetSegment(rect(0)).Get(), made[0].Get());
  // A reader's reference outlives the eviction.
  EXPECT_EQ(made[1]->Rect().x0, rect(1).x0);

  // Memory pressure drops the oldest, one at a time, until none is left.
  EXPECT_EQ(cache_.FreeOneItem(), 25u * 4 + 96);
  EXPECT_EQ(cache_.SegmentCount(), limit - 1);
  cache_.Flush(true);
  EXPECT_EQ(cache_.SegmentCount(), 0);
  EXPECT_EQ(cache_.FreeOneItem(), 0u);
  EXPECT_EQ(cache_.MemoryControlled(), 0u);
}

TEST_F(LandShadowCacheTest,
       TheRefreshCandidateIsChosenOnlyOnceNothingIsUnfinishedAndTiesKeepTheMoreRecent) {
  // Nearest first: a, then b, then c, one frame each.
  const Ref<LandShadowSegment> a = cache_.GetSegment(SegmentRect(0, 0));
  const Ref<LandShadowSegment> b = cache_.GetSegment(SegmentRect(4, 0));
  const Ref<LandShadowSegment> c = cache_.GetSegment(SegmentRect(8, 0));
  cache_.IncrementalUpdate();
  EXPECT_TRUE(a->IsComplete());
  world_.time = 0.55f;
  cache_.IncrementalUpdate();
  EXPECT_TRUE(b->IsComplete());
  world_.time = 0.6f;
  cache_.IncrementalUpdate();
  EXPECT_TRUE(c->IsComplete());
  EXPECT_EQ(cache_.RefreshCandidate(), nullptr)
      << "chosen only in the frame that finds nothing unfinished";
  cache_.IncrementalUpdate();
  EXPECT_EQ(cache_.CurrentState(), LandscapeShadowMapCache::State::Waiting);
  EXPECT_EQ(cache_.RefreshCandidate(), a.Get()) << "the most out of date";

  // A recalculation starts every segment over and works them out again;
  // finished at one time, the most recently used one is the candidate.
  cache_.Flush(false);
  EXPECT_EQ(cache_.RefreshCandidate(), nullptr);
  for (const LandShadowSegment* s : {a.Get(), b.Get(), c.Get()}) EXPECT_FALSE(s->IsComplete());
  cache_.GetSegment(SegmentRect(4, 0));
  StepUntilWaiting();
  for (const LandShadowSegment* s : {a.Get(), b.Get(), c.Get()}) EXPECT_TRUE(s->IsComplete());
  EXPECT_EQ(cache_.RefreshCandidate(), b.Get());
}

TEST_F(LandShadowCacheTest, AFinishedSegmentIsRedoneOnlyAfterFiveMinutesOfTheDay) {
  const Ref<LandShadowSegment> a = cache_.GetSegment(SegmentRect(0, 0));
  StepUntilWaiting();
  ASSERT_EQ(cache_.RefreshCandidate(), a.Get());
  const size_t rays = world_.rays.size();
  world_.time = 0.5f + LandscapeShadowMapCache::kRefreshAge * 0.9f;
  for (int frame = 0; frame < 5; ++frame) cache_.IncrementalUpdate();
  EXPECT_EQ(world_.rays.size(), rays);
  EXPECT_TRUE(a->IsComplete());
  world_.time = 0.5f + LandscapeShadowMapCache::kRefreshAge * 1.1f;
  cache_.IncrementalUpdate();
  EXPECT_EQ(world_.rays.size(), rays + 25);
  EXPECT_TRUE(a->IsComplete());
  EXPECT_EQ(a->TimeOfDay(), world_.time);
}

TEST_F(LandShadowCacheTest, TheFillsReadTheSegmentAroundItsCentreClampedToItsGrid) {
  const LandShadowRect rect = SegmentRect(0, 0);
  float depths[4];
  const Vector3 points[] = {Vector3(0, 0, 0), Vector3(2, 0, -2), Vector3(-100, 0, 0),
                            Vector3(100, 0, 100)};
  land_shadow::FillDepths(cache_, rect, points, depths, 4);
  for (const float d : depths) EXPECT_EQ(d, -10.0f) << "unfinished";
  StepUntilWaiting();
  land_shadow::FillDepths(cache_, rect, points, depths, 4);
  // The centre is coarse vertex (2, 2): 22; half a cell to +x, -z: 22 + 0.5 - 5.
  EXPECT_FLOAT_EQ(depths[0], 22.0f);
  EXPECT_FLOAT_EQ(depths[1], 17.5f);
  EXPECT_FLOAT_EQ(depths[2], 20.0f) << "clamped to the first column";
  EXPECT_FLOAT_EQ(depths[3], 44.0f) << "clamped to the last vertex";

  // Every second fine vertex: 9 by 9 values, a coarse vertex every 2nd.
  std::vector<float> block(81);
  land_shadow::FillBlock(cache_, rect, 1, block.data());
  EXPECT_FLOAT_EQ(block[0], 0.0f);
  EXPECT_FLOAT_EQ(block[1], 0.5f);
  EXPECT_FLOAT_EQ(block[2], 1.0f);
  EXPECT_FLOAT_EQ(block[9 * 2 + 4], 12.0f);
  EXPECT_FLOAT_EQ(block[80], 44.0f);
}

TEST(LandShadowIndexTest,
     ThousandsOfSegmentsAreFoundAfterTheBucketsGrowAndTheLastRemovalEmptiesIt) {
  LandShadowIndex index;
  std::vector<Ref<LandShadowSegment>> segments;
  for (int32_t k = 0; k < 3000; ++k) {
    // Keys that collide under the hash's XOR of x0 and z0 * 65536.
    segments.push_back(
        new LandShadowSegment({k * 16, (k % 7) * 16, k * 16 + 16, (k % 7) * 16 + 16}, 2, 4));
    index.Add(*segments.back());
  }
  EXPECT_GT(index.BucketCount(), 3000u / 4);
  for (int32_t k = 0; k < 3000; ++k) {
    ASSERT_EQ(index.Find(k * 16, (k % 7) * 16), segments[static_cast<size_t>(k)].Get()) << k;
  }
  EXPECT_EQ(index.Find(16, 0), nullptr);
  for (const Ref<LandShadowSegment>& segment : segments) index.Remove(*segment);
  EXPECT_EQ(index.Count(), 0);
  EXPECT_EQ(index.BucketCount(), LandShadowIndex::kInitialBuckets);
}

}  // namespace
