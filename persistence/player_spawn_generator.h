#pragma once
// The generator of spawn areas: the grid samples of a quadrilateral on the
// terrain, without those in water, inside or too close to structures, or
// too steep, scored by their distance to water (the convex hull of the
// samples in water, its edges taken as lines), their distance to
// structures and their slope, and kept in ascending order of score.

#include <vector>

#include "economy/quad_grid_sampling.h"
#include "persistence/player_spawn_set.h"
#include "persistence/player_spawn_world.h"

// One sampled point and what the generator found there.
struct SpawnCandidate {
  Vector3 position;
  bool inWater = false;
  bool tooCloseToStructure = false;
  bool slopeOutOfRange = false;
  bool insideObject = false;
  float waterDistance = 0.0f;
  float structureDistance = 0.0f;
  float slope = 0.0f;
  float waterScore = 0.0f;
  float structureScore = 0.0f;
  float slopeScore = 0.0f;
  float totalScore = 0.0f;
};

// Samples the quadrilateral (at most limit points), finds the objects over
// it and keeps the candidates that pass the filter with their scores, in
// sample order.
std::vector<SpawnCandidate> ScoreSpawnCandidates(const SpawnGeneratorParams& params,
                                                 const GroundQuad& quad, int limit,
                                                 const IPlayerSpawnWorld& world, NearObj& found);

// Fills the area with the candidates' points in ascending order of score,
// the scores' RMS and the last position below it; false, the area left as
// it was, when none survived.
bool GeneratePlayerSpawnArea(const SpawnGeneratorParams& params, const GroundQuad& quad,
                             PlayerSpawnArea& area,
                             const IPlayerSpawnWorld& world = ThePlayerSpawnWorld());

// Appends one area per origin (the rectangle of the grid's width and
// height from it) to the set and generates it; areas that keep no point
// stay in the set, empty.
void GenerateAreasIntoSet(const SpawnGeneratorParams& params,
                          const std::vector<GroundCorner>& origins, PlayerSpawnSet& set,
                          const IPlayerSpawnWorld& world = ThePlayerSpawnWorld());

// The root mean square of ascending scores and the last position whose
// score is below it (the last position when none is).
struct ScoreThreshold {
  float rms = 0.0f;
  int32_t index = 0;
};
ScoreThreshold ThresholdOfSortedScores(const std::vector<float>& ascending);
