// The entity visibility query beside its peers, in one run, over the same
// 10,000 boxes (random centres in a 120 m cube, half sizes 0.1 to 4 m), a
// 90-degree cone and a 40 m distance:
//  - BM_VisEntities: BaseWorld::VisEntities through the world's entity
//    iteration (virtual calls for each entity's box and flags);
//  - BM_BruteForceSphereCone: a flat array of the boxes, each tested by the
//    distance from its sphere to the cone (angles by atan2 and sin);
//  - BM_FlatSphereCone: the query's own arithmetic over the flat array,
//    the floor of what the iteration costs.
// The ratio of BM_VisEntities to BM_BruteForceSphereCone is the figure to
// read; BM_FlatSphereCone shows what the world's iteration adds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "src/base_world/base_world.h"
#include "tests/src/base_world/support/placed_entity.h"

namespace zrn {
namespace vis_entities_bench {

constexpr int kEntities = 10000;
constexpr float kAngle = 90;
constexpr float kDistance = 40;
const Vector3 kOrigin{2, -1, 3};
const Vector3 kDirection{0.3f, 0.2f, -1.0f};

class Entities final : public EntityIterator {
 public:
  explicit Entities(const std::vector<Entity*>& entities) : entities_(entities) {}
  Entity* Next() override { return next_ < entities_.size() ? entities_[next_++] : nullptr; }

 private:
  const std::vector<Entity*>& entities_;
  size_t next_ = 0;
};

class BenchWorld final : public BaseWorld {
 public:
  std::unique_ptr<EntityIterator> CreateEntityIterator() override {
    return std::make_unique<Entities>(all);
  }
  std::vector<Entity*> all;
};

std::vector<Bounds> MakeBoxes() {
  std::mt19937 random(191);
  std::uniform_real_distribution<float> place(-60, 60);
  std::uniform_real_distribution<float> size(0.1f, 4.0f);
  std::vector<Bounds> boxes(kEntities);
  for (Bounds& box : boxes) {
    const float centre[3] = {place(random), place(random), place(random)};
    const float half = size(random);
    for (int axis = 0; axis < 3; ++axis) {
      box.mins[axis] = centre[axis] - half;
      box.maxs[axis] = centre[axis] + half;
    }
  }
  return boxes;
}

void BM_VisEntities(benchmark::State& state) {
  const std::vector<Bounds> boxes = MakeBoxes();
  BenchWorld world;
  std::vector<std::unique_ptr<test::PlacedEntity>> entities;
  for (const Bounds& box : boxes) {
    entities.push_back(std::make_unique<test::PlacedEntity>());
    entities.back()->SetId(static_cast<int64_t>(entities.size()));
    entities.back()->hasBounds = true;
    entities.back()->bounds = box;
    world.all.push_back(entities.back().get());
  }
  std::vector<Entity*> found(kEntities);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        world.VisEntities(kOrigin, kDirection, kAngle, kDistance, found.data(), kEntities, 0));
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_VisEntities);

void BM_BruteForceSphereCone(benchmark::State& state) {
  const std::vector<Bounds> boxes = MakeBoxes();
  const Vector3 axis = kDirection.Normalized();
  const double halfAngle = kAngle * 0.5 * std::numbers::pi / 180.0;
  std::vector<const Bounds*> found(kEntities);
  for (auto _ : state) {
    int32_t count = 0;
    for (const Bounds& box : boxes) {
      const Vector3 mins{box.mins[0], box.mins[1], box.mins[2]};
      const Vector3 maxs{box.maxs[0], box.maxs[1], box.maxs[2]};
      const Vector3 v = (mins + maxs) * 0.5f - kOrigin;
      const double length = std::sqrt(static_cast<double>(v.SquaredSize()));
      if (length > kDistance) continue;
      const double radius = std::sqrt(static_cast<double>((maxs - mins).SquaredSize())) / 2;
      const double along = v.Dot(axis);
      const double aside = std::sqrt(std::max(0.0, length * length - along * along));
      const double angle = std::atan2(aside, along);
      double gap = 0;
      if (angle >= halfAngle + std::numbers::pi / 2)
        gap = length;
      else if (angle > halfAngle)
        gap = length * std::sin(angle - halfAngle);
      if (gap <= radius) found[static_cast<size_t>(count++)] = &box;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_BruteForceSphereCone);

void BM_FlatSphereCone(benchmark::State& state) {
  const std::vector<Bounds> boxes = MakeBoxes();
  const Vector3 axis = kDirection.Normalized();
  const float halfAngle = kAngle * 0.5f * std::numbers::pi_v<float> / 180.0f;
  const float sine = std::sin(halfAngle);
  const float cosineSquared = std::cos(halfAngle) * std::cos(halfAngle);
  std::vector<const Bounds*> found(kEntities);
  for (auto _ : state) {
    int32_t count = 0;
    for (const Bounds& box : boxes) {
      const Vector3 mins{box.mins[0], box.mins[1], box.mins[2]};
      const Vector3 maxs{box.maxs[0], box.maxs[1], box.maxs[2]};
      const Vector3 v = (mins + maxs) * 0.5f - kOrigin;
      const float e = v.SquaredSize();
      if (e > kDistance * kDistance) continue;
      const float radius = maxs.Distance(mins) * 0.5f;
      const Vector3 u = axis * (radius / sine) + v;
      const float along = u.Dot(axis);
      if (along <= 0 || along * along < u.SquaredSize() * cosineSquared) continue;
      const float behind = -v.Dot(axis);
      if (behind > 0 && behind * behind >= e * sine * sine && e > radius * radius) continue;
      found[static_cast<size_t>(count++)] = &box;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FlatSphereCone);

}  // namespace vis_entities_bench
}  // namespace zrn
