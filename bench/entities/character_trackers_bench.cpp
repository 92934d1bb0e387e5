// The surroundings of a character standing among 1,000 static objects in
// range, beside a plain loop computing the same weights over the same
// positions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "entities/character_trackers.h"

namespace character_trackers_bench {

// Times SurroundTracker::Update against a hand-written loop over identical data. Scatter seeds its
// generator with a constant, so both benchmarks work on the same objects. Grid hands them to the
// tracker through the globally installed ILandscapeSurroundings, which is set before the first
// Update and cleared while the grid is still alive.
constexpr int kObjects = 1000;

std::vector<SurroundingObject> Scatter() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-30.0f, 30.0f);
  std::uniform_real_distribution<float> size(0.5f, 4.0f);
  std::vector<SurroundingObject> objects(kObjects);
  for (SurroundingObject& object : objects) {
    // The identity is the element's own address. It survives the return because the vector is
    // built in place or moved; copying the vector would leave identities pointing into the old
    // buffer.
    object.identity = &object;
    object.kind = 1;
    object.objectFlags = 0x04;
    object.boundingRadius = size(random);
    object.secondSize = size(random);
    object.position = Vector3(coordinate(random), 0, coordinate(random));
  }
  return objects;
}

class Grid final : public ILandscapeSurroundings {
 public:
  // Position and range are ignored, so each query visits all the objects.
  void ForEachObjectInRange(const Vector3&, float, SurroundingObjectVisitor& visitor) const override {
    for (const SurroundingObject& object : objects) visitor.Visit(object);
  }
  float CellCoverage(const Vector3&) const override { return 0; }
  std::vector<SurroundingObject> objects = Scatter();
};

void BM_SurroundTrackerUpdate(benchmark::State& state) {
  Grid grid;
  SetLandscapeSurroundings(&grid);
  SurroundTracker tracker;
  const TrackerOwner owner{nullptr, 1.8f};
  for (auto _ : state) {
    tracker.Update(owner, Vector3(1, 0, 2));
    benchmark::DoNotOptimize(tracker.Near());
  }
  SetLandscapeSurroundings(nullptr);
}
BENCHMARK(BM_SurroundTrackerUpdate);

// The peer: the same weights summed directly over the array.
void BM_PlainWeightLoop(benchmark::State& state) {
  const std::vector<SurroundingObject> objects = Scatter();
  const Vector3 position(1, 0, 2);
  const float owner2 = 1.8f * 1.8f;
  for (auto _ : state) {
    float nearSum = 0, farSum = 0;
    for (const SurroundingObject& object : objects) {
      if (object.scale * object.boundingRadius < 0.5f) continue;
      const float s = object.scale * object.secondSize;
      const float s2 = s * s;
      const float ratio = std::min(s2, owner2) / std::max(s2, owner2);
      const float q = (object.position - position).SquaredSize();
      // Full weight up to a distance of 2.5, then falling with the squared distance: an object at
      // (5, 0, 5) has q = 16 + 9 = 25, so its near factor is 6.25 / 25 = 0.25, while its far
      // factor stays 1.
      nearSum += 0.2f * ratio * (q <= 6.25f ? 1.0f : 6.25f / q);
      farSum += 0.2f * ratio * (q <= 225.0f ? 1.0f : 225.0f / q);
    }
    benchmark::DoNotOptimize(std::min(nearSum, 0.9f) + std::min(farSum, 0.9f));
  }
}
BENCHMARK(BM_PlainWeightLoop);

}  // namespace character_trackers_bench
