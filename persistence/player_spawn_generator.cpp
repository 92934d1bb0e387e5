/*
 * Turns pieces of terrain into lists of spawn points ranked by score. ScoreSpawnCandidates works
 * in two passes: the first measures every sample, the second filters and scores, because the
 * distance to water needs the hull of all samples in water. GeneratePlayerSpawnArea sorts the
 * survivors and stores their points, scores and threshold, and GenerateAreasIntoSet repeats this
 * for each origin. Heights, sea level and objects come through IPlayerSpawnWorld.
 */
#include "persistence/player_spawn_generator.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "core/math/convex_hull_2d.h"

namespace {

constexpr float kQuarterPi = 0.785398163f;
constexpr float kDiagonal = 1.41421f;

// The largest height difference around the point: to each diagonal
// neighbour (over the diagonal's length) and between neighbouring corners.
float SlopeAt(const IPlayerSpawnWorld& world, float x, float z, float h0) {
  // The corners run around the square, so each one's neighbour is the next, and the last pairs
  // with the first. One corner raised by 1.41421 on flat ground gives 1 against the centre but
  // 1.41421 against its neighbours, and the larger counts.
  const float corners[4] = {world.SurfaceY(x - 1.0f, z - 1.0f), world.SurfaceY(x + 1.0f, z - 1.0f),
                            world.SurfaceY(x + 1.0f, z + 1.0f), world.SurfaceY(x - 1.0f, z + 1.0f)};
  float slope = 0.0f;
  for (int i = 0; i < 4; ++i) {
    slope = std::max(slope, std::fabs(h0 - corners[i]) / kDiagonal);
    slope = std::max(slope, std::fabs(corners[i] - corners[(i + 1) % 4]));
  }
  return slope;
}

// The distance from the point to the line through a and b; to a when the
// two are one point.
float DistanceToLine(const Vector3& point, const Vector3& a, const Vector3& b) {
  const Vector3 direction = b - a;
  const Vector3 offset = point - a;
  const float length2 = direction.SquaredSize();
  if (!(length2 > 0.0f)) return offset.Size();
  // t is not clamped to 0..1, so the nearest spot may lie beyond a or b: for a (0,0,0), b (10,0,0)
  // and the point (15,0,3), t is 1.5 and the distance 3.
  const float t = offset.Dot(direction) / length2;
  return (offset - direction * t).Size();
}

// The water polygon: the convex hull of the points in water, in outline
// order (one or two points are the polygon themselves).
std::vector<Vector3> WaterPolygon(const std::vector<SpawnCandidate>& candidates) {
  std::vector<Vector3> water;
  for (const SpawnCandidate& candidate : candidates) {
    if (candidate.inWater) water.push_back(candidate.position);
  }
  if (water.size() <= 2) return water;
  std::vector<GroundPoint> ground(water.size());
  std::vector<int32_t> indices(water.size());
  for (size_t i = 0; i < water.size(); ++i) {
    ground[i] = GroundPoint{water[i].x, water[i].z};
    indices[i] = static_cast<int32_t>(i);
  }
  // The hull sees x and z alone. It leaves the outline order in indices, through which the corners
  // are fetched from water again with their heights.
  const int corners = ConvexHull2D(static_cast<int>(water.size()), ground.data(), indices.data());
  std::vector<Vector3> polygon;
  polygon.reserve(static_cast<size_t>(corners));
  for (int i = 0; i < corners; ++i) polygon.push_back(water[static_cast<size_t>(indices[i])]);
  return polygon;
}

// An empty polygon would give infinity, so ScoreSpawnCandidates tests for it first. Two points
// make the loop measure the same line twice, which changes nothing.
float WaterDistance(const Vector3& point, const std::vector<Vector3>& polygon) {
  if (polygon.size() == 1) return (point - polygon[0]).Size();
  float nearest = INFINITY;
  for (size_t i = 0; i < polygon.size(); ++i) {
    nearest = std::min(nearest,
                       DistanceToLine(point, polygon[i], polygon[(i + 1) % polygon.size()]));
  }
  return nearest;
}

// With the default limits 1 and 40, a distance of 0.5 scores 0.5, 20 scores 1, and 42 scores
// exp(-2), about 0.135.
float WaterScore(float distance, const SpawnGeneratorParams& params) {
  if (!(distance > 0.0f)) return 0.0f;
  if (distance < params.minWaterDistance) return distance / params.minWaterDistance;
  if (distance <= params.maxWaterDistance) return 1.0f;
  return 1.0f / std::exp(distance - params.maxWaterDistance);
}

}  // namespace

// Between 3 and 10, a value of 6.5 gives 0.5.
float SpawnRamp(float value, float minimum, float maximum) {
  if (value < minimum) return 0.0f;
  if (value > maximum) return 1.0f;
  return (value - minimum) / (maximum - minimum);
}

std::vector<SpawnCandidate> ScoreSpawnCandidates(const SpawnGeneratorParams& params,
                                                 const GroundQuad& quad, int limit,
                                                 const IPlayerSpawnWorld& world, NearObj& found) {
  std::vector<GroundCorner> samples;
  SampleQuadGrid(quad, params.gridDensity, limit, samples);
  if (samples.empty()) return {};

  float minX = quad[0].x, maxX = quad[0].x, minZ = quad[0].z, maxZ = quad[0].z;
  for (const GroundCorner& corner : quad) {
    minX = std::min(minX, corner.x), maxX = std::max(maxX, corner.x);
    minZ = std::min(minZ, corner.z), maxZ = std::max(maxZ, corner.z);
  }
  // The objects must be collected before the loop below, which asks found about each sample. The
  // box encloses the quadrilateral, so it may bring in objects outside a turned one.
  world.CollectInBox(minX, minZ, maxX, maxZ, found);

  const float seaLevel = world.SeaLevel();
  std::vector<SpawnCandidate> candidates(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    SpawnCandidate& candidate = candidates[i];
    const float height = world.SurfaceY(samples[i].x, samples[i].z);
    candidate.position = Vector3{samples[i].x, height, samples[i].z};
    // A height equal to the sea level counts as water.
    candidate.inWater = !(height > seaLevel);
    candidate.insideObject = found.InsideStructureOrOther(candidate.position);
    candidate.structureDistance =
        found.NearestDistance(SpawnObjectKind::kStructure, candidate.position);
    candidate.slope = SlopeAt(world, samples[i].x, samples[i].z, height);
  }

  // This has to wait until every sample has its inWater flag, and to come before the next loop
  // overwrites candidates.
  const std::vector<Vector3> polygon = WaterPolygon(candidates);
  // The candidates kept are moved to the front in place.
  size_t kept = 0;
  // kept never runs ahead of the candidate being read, so a write lands only on a slot already
  // visited.
  for (SpawnCandidate& candidate : candidates) {
    if (candidate.inWater) {
      candidate.waterDistance = -1.0f;
    } else {
      // With no water among the samples the distance is set to the maximum, which scores 1 under
      // the default limits, so dry land is not marked down.
      candidate.waterDistance =
          polygon.empty() ? params.maxWaterDistance : WaterDistance(candidate.position, polygon);
    }
    candidate.tooCloseToStructure = params.minStructureDistance >= candidate.structureDistance;
    // Written as a negated range test, so a NaN slope or limit rejects the candidate.
    candidate.slopeOutOfRange =
        !(candidate.slope >= params.minSteepness && candidate.slope <= params.maxSteepness);
    if (candidate.inWater || candidate.tooCloseToStructure || candidate.slopeOutOfRange ||
        candidate.insideObject) {
      continue;
    }
    candidate.waterScore = WaterScore(candidate.waterDistance, params);
    candidate.structureScore = SpawnRamp(candidate.structureDistance, params.minStructureDistance,
                                         params.maxStructureDistance);
    // Equals the cosine of twice the slope: 1 on level ground, 0.5 at about 0.524 and 0 at a
    // quarter of pi, close to the default upper limit.
    candidate.slopeScore = std::sin(2.0f * (candidate.slope + kQuarterPi));
    candidate.totalScore =
        (candidate.waterScore + candidate.structureScore + candidate.slopeScore) / 3.0f;
    // A score that is no number (a parameter that is none) is never kept.
    if (candidate.totalScore > 0.0f) candidates[kept++] = candidate;
  }
  candidates.resize(kept);
  return candidates;
}

ScoreThreshold ThresholdOfSortedScores(const std::vector<float>& ascending) {
  ScoreThreshold threshold;
  if (ascending.empty()) return threshold;
  double sum = 0.0;
  for (const float score : ascending) sum += static_cast<double>(score) * score;
  threshold.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(ascending.size())));
  threshold.index = static_cast<int32_t>(ascending.size()) - 1;
  // Walks down from the best score. For 0.2, 0.6 and 1.0 the RMS is about 0.683, so the index
  // becomes 1.
  for (int32_t i = threshold.index; i >= 0; --i) {
    if (ascending[static_cast<size_t>(i)] < threshold.rms) {
      threshold.index = i;
      break;
    }
  }
  return threshold;
}

bool GeneratePlayerSpawnArea(const SpawnGeneratorParams& params, const GroundQuad& quad,
                             PlayerSpawnArea& area, const IPlayerSpawnWorld& world) {
  NearObj found;
  std::vector<SpawnCandidate> kept =
      ScoreSpawnCandidates(params, quad, kMaxSpawnAreaPoints, world, found);
  if (kept.empty()) return false;
  // Sorting the scores with their places moves far less than the candidates.
  std::vector<std::pair<float, uint32_t>> order(kept.size());
  for (size_t i = 0; i < kept.size(); ++i) order[i] = {kept[i].totalScore, static_cast<uint32_t>(i)};
  // Scores that are NaN were dropped earlier, which this comparison relies on for a valid order.
  // Points with equal scores may come out in any order.
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<float> scores(order.size());
  for (size_t i = 0; i < order.size(); ++i) scores[i] = order[i].first;
  const ScoreThreshold threshold = ThresholdOfSortedScores(scores);
  area.points.reserve(area.points.size() + order.size());
  for (const auto& entry : order) area.points.push_back(kept[entry.second].position);
  area.scores.insert(area.scores.end(), scores.begin(), scores.end());
  area.scoreRms = threshold.rms;
  // The index counts within this run's scores, so it fits the area's lists when the area came in
  // empty, as it does from GenerateAreasIntoSet.
  area.thresholdIndex = threshold.index;
  return true;
}

void GenerateAreasIntoSet(const SpawnGeneratorParams& params,
                          const std::vector<GroundCorner>& origins, PlayerSpawnSet& set,
                          const IPlayerSpawnWorld& world) {
  for (const GroundCorner& origin : origins) {
    // The area is added before it is filled and the result is ignored, so new areas match the
    // origins in number and order.
    set.areas.emplace_back();
    GeneratePlayerSpawnArea(params,
                            GroundRectangle(origin.x, origin.z, params.gridWidth,
                                            params.gridHeight),
                            set.areas.back(), world);
  }
}
