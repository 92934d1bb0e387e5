/*
 * Checks how an area of ground is sampled on a grid, how each sample is scored by slope, water and
 * structure distance, and how the kept points are sorted and given a threshold. A fake world
 * supplies terrain heights and placed objects, which lets the tests recompute distances and scores
 * by hand. Scoring comes first and yields candidates; area generation builds on it and reports
 * whether a point was left; set generation repeats that for a list of origins.
 */
#include "persistence/player_spawn_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/persistence/fake_spawn_world.h"

namespace {

// Spans 100 to 130 on both axes. At the default density the samples lie 6 m apart, at 100, 106 and
// so on to 130, which makes 6 * 6 = 36.
const GroundQuad kArea = GroundRectangle(100.0f, 100.0f, 30.0f, 30.0f);

// Clamping each axis at 0 makes the distance 0 inside the cube and measures to the nearest face,
// edge or corner outside it. For half 1 and offsets of 3, 0 and 3 the result is sqrt(4 + 0 + 4) =
// 2.83.
float DistanceToCube(const Vector3& p, const Vector3& centre, float half) {
  const float dx = std::max(0.0f, std::fabs(p.x - centre.x) - half);
  const float dy = std::max(0.0f, std::fabs(p.y - centre.y) - half);
  const float dz = std::max(0.0f, std::fabs(p.z - centre.z) - half);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST(PlayerSpawnGenerator, AFlatAreaScoresDifferOnlyByTheStructureDistance) {
  FakeSpawnWorld world;
  const Vector3 house{115.0f, 10.0f, 115.0f};
  world.Place(SpawnObjectKind::kStructure, house, 1.0f);
  const SpawnGeneratorParams params;
  NearObj found;
  const std::vector<SpawnCandidate> kept = ScoreSpawnCandidates(params, kArea, 4096, world, found);
  // 36 samples; those within the minimum structure distance are dropped.
  size_t near = 0;
  std::vector<GroundCorner> samples;
  SampleQuadGrid(kArea, params.gridDensity, 4096, samples);
  for (const GroundCorner& s : samples) {
    if (DistanceToCube(Vector3{s.x, 10.0f, s.z}, house, 1.0f) <= params.minStructureDistance) ++near;
  }
  // Guards against a setup in which no sample is near the house, where the count below would prove
  // nothing about dropping. Here the four samples at 112 and 118 are 2.83 m away, within the
  // minimum of 3, so 32 remain.
  ASSERT_GT(near, 0u);
  EXPECT_EQ(kept.size(), samples.size() - near);
  for (const SpawnCandidate& c : kept) {
    EXPECT_EQ(c.slope, 0.0f);
    EXPECT_FLOAT_EQ(c.slopeScore, 1.0f);
    // With no water in the area the distance is reported as the maximum and the score is full.
    EXPECT_EQ(c.waterDistance, params.maxWaterDistance);
    EXPECT_EQ(c.waterScore, 1.0f);
    const float distance = DistanceToCube(c.position, house, 1.0f);
    EXPECT_FLOAT_EQ(c.structureDistance, distance);
    // The structure score rises from 0 at 3 m to 1 at 10 m, and the total is the mean of the three
    // scores. The sample at (106, 112) is 8.25 m away, so its ramp is 0.75 and its total 2.75 / 3
    // = 0.92.
    const float ramp = std::clamp((distance - 3.0f) / 7.0f, 0.0f, 1.0f);
    EXPECT_NEAR(c.totalScore, (2.0f + ramp) / 3.0f, 1e-5f);
  }
}

TEST(PlayerSpawnGenerator, AnAreaKeepsItsPointsAscendingWithTheirRmsAndThreshold) {
  FakeSpawnWorld world;
  world.Place(SpawnObjectKind::kStructure, Vector3{100.0f, 10.0f, 100.0f}, 0.5f);
  PlayerSpawnArea area;
  ASSERT_TRUE(GeneratePlayerSpawnArea(SpawnGeneratorParams{}, kArea, area, world));
  ASSERT_EQ(area.points.size(), area.scores.size());
  ASSERT_FALSE(area.points.empty());
  EXPECT_TRUE(std::is_sorted(area.scores.begin(), area.scores.end()));
  float sum = 0.0f;
  for (const float s : area.scores) sum += s * s;
  EXPECT_NEAR(area.scoreRms, std::sqrt(sum / static_cast<float>(area.scores.size())), 1e-5f);
  // A negative index would turn into a huge unsigned value here and fail the range check, so one
  // comparison covers both ends.
  const auto index = static_cast<size_t>(area.thresholdIndex);
  ASSERT_LT(index, area.scores.size());
  EXPECT_LT(area.scores[index], area.scoreRms);
  // The score after the threshold must already reach the RMS, which proves the index is the last
  // one below it. When the index is the last position there is no next score to look at.
  if (index + 1 < area.scores.size()) {
    EXPECT_GE(area.scores[index + 1], area.scoreRms);
  }
  // Every point stands on the terrain.
  for (const Vector3& p : area.points) EXPECT_EQ(p.y, 10.0f);
}

TEST(PlayerSpawnGenerator, ThresholdIsTheLastScoreBelowTheRmsOrTheLastPosition) {
  // The RMS is sqrt(0.86 / 3) = 0.535, so 0.2 at index 1 is the last score below it.
  const ScoreThreshold spread = ThresholdOfSortedScores({0.1f, 0.2f, 0.9f});
  EXPECT_NEAR(spread.rms, std::sqrt((0.01f + 0.04f + 0.81f) / 3.0f), 1e-6f);
  EXPECT_EQ(spread.index, 1);
  // Equal scores are never below their RMS.
  EXPECT_EQ(ThresholdOfSortedScores({0.5f, 0.5f, 0.5f, 0.5f}).index, 3);
}

TEST(PlayerSpawnGenerator, AnAreaAllInWaterGivesNoPointAndStaysInTheSetEmpty) {
  FakeSpawnWorld wet([](float x, float) { return x < 500.0f ? -1.0f : 5.0f; });
  PlayerSpawnArea area;
  EXPECT_FALSE(GeneratePlayerSpawnArea(SpawnGeneratorParams{}, kArea, area, wet));
  EXPECT_TRUE(area.points.empty());
  EXPECT_TRUE(area.scores.empty());
  // The terrain exactly at the sea level counts as water.
  FakeSpawnWorld awash([](float, float) { return 0.0f; });
  EXPECT_FALSE(GeneratePlayerSpawnArea(SpawnGeneratorParams{}, kArea, area, awash));

  PlayerSpawnSet set;
  // The first origin lies in the water and the second on land at height 5. The empty area keeps
  // its place, so areas stay in step with the origins they came from.
  GenerateAreasIntoSet(SpawnGeneratorParams{}, {GroundCorner{100.0f, 100.0f}, GroundCorner{600.0f, 100.0f}},
                       set, wet);
  ASSERT_EQ(set.areas.size(), 2u);
  EXPECT_TRUE(set.areas[0].points.empty());
  EXPECT_EQ(set.areas[1].points.size(), 36u);
}

TEST(PlayerSpawnGenerator, WaterDistanceIsToTheLinesOfTheWaterHullAtTerrainHeight) {
  // A gentle slope into the sea: the column at x = 0 is in water.
  FakeSpawnWorld coast([](float x, float) { return 0.1f * (x - 5.0f); });
  SpawnGeneratorParams params;
  // Below this distance a point is kept with a score of distance / minimum, unlike a point too
  // near a structure, which is dropped. At x = 6 the height is 0.1, so the distance is hypot(6,
  // 0.6) = 6.03 and the score 0.603; at x = 12 it is already past 10.
  params.minWaterDistance = 10.0f;
  NearObj found;
  const std::vector<SpawnCandidate> kept =
      ScoreSpawnCandidates(params, GroundRectangle(0.0f, 0.0f, 30.0f, 30.0f), 4096, coast, found);
  // The six samples at x = 0 have a height of -0.5 and are water, which leaves 30 of 36.
  ASSERT_EQ(kept.size(), 30u);
  for (const SpawnCandidate& c : kept) {
    // The water line runs along x = 0 at the height of the water points.
    const float expected = std::hypot(c.position.x, c.position.y + 0.5f);
    EXPECT_NEAR(c.waterDistance, expected, 1e-4f);
    if (c.position.x == 6.0f) {
      EXPECT_NEAR(c.waterScore, expected / 10.0f, 1e-5f);
    } else {
      EXPECT_EQ(c.waterScore, 1.0f);
    }
    // Neighbouring corners two metres apart across the slope differ by 0.2.
    EXPECT_NEAR(c.slope, 0.2f, 1e-5f);
    // The slope score peaks at 1 on flat ground, where the sine is taken of half pi, and falls to
    // 0.92 at a slope of 0.2.
    EXPECT_NEAR(c.slopeScore, std::sin(2.0f * (0.2f + 0.785398163f)), 1e-5f);
  }
}

TEST(PlayerSpawnGenerator, WaterFarBeyondTheMaximumFadesAndSteepOrEnclosedPointsAreDropped) {
  // One point of water at the far corner, 40 m and more from most points.
  FakeSpawnWorld pit([](float x, float z) { return x == 0.0f && z == 0.0f ? -3.0f : 1.0f; });
  SpawnGeneratorParams params;
  params.maxWaterDistance = 20.0f;
  // Heights here differ by at most 4, well under this limit, so the step into the pit does not
  // count as too steep.
  params.maxSteepness = 10.0f;
  NearObj found;
  const std::vector<SpawnCandidate> kept =
      ScoreSpawnCandidates(params, GroundRectangle(0.0f, 0.0f, 30.0f, 30.0f), 4096, pit, found);
  bool faded = false;
  for (const SpawnCandidate& c : kept) {
    const float distance = (c.position - Vector3{0.0f, -3.0f, 0.0f}).Size();
    EXPECT_NEAR(c.waterDistance, distance, 1e-4f);
    // Past the maximum the score decays exponentially by the metre. The sample at (24, 0) is
    // sqrt(576 + 16) = 24.33 m from the water, which gives exp(-4.33) = 0.013.
    if (distance > 20.0f) {
      faded = true;
      EXPECT_NEAR(c.waterScore, std::exp(-(distance - 20.0f)), 1e-6f);
    }
  }
  // Without this the test would pass even if no kept point lay beyond 20 m and the decay was never
  // compared.
  EXPECT_TRUE(faded);

  // The ground rises 4 m over 2 m, far above the default maximum steepness of 0.785, so no sample
  // survives.
  FakeSpawnWorld steep([](float x, float) { return 2.0f * x; });
  PlayerSpawnArea area;
  EXPECT_FALSE(GeneratePlayerSpawnArea(SpawnGeneratorParams{}, kArea, area, steep));

  // A point inside another object's box is dropped, as one inside a house.
  FakeSpawnWorld flat;
  flat.Place(SpawnObjectKind::kOther, Vector3{100.0f, 10.0f, 100.0f}, 0.5f);
  flat.Place(SpawnObjectKind::kInfected, Vector3{130.0f, 10.0f, 130.0f}, 0.5f);
  NearObj objects;
  const std::vector<SpawnCandidate> open =
      ScoreSpawnCandidates(SpawnGeneratorParams{}, kArea, 4096, flat, objects);
  // Only the sample at (100, 100) is lost to the other object. The infected stands right on the
  // sample at (130, 130) without dropping it, though both objects are recorded.
  EXPECT_EQ(open.size(), 35u);
  EXPECT_EQ(objects.Records().size(), 2u);
}

}  // namespace
