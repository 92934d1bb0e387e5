// The level choice of a model for 100,000 distances beside a plain loop of
// the same face-count search over an array of the levels' face counts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "bench/models/wavy_grid_model.h"
#include "models/frame_duration_predictor.h"
#include "models/level_choice_links.h"
#include "models/lod_shape.h"

namespace level_choice_bench {

constexpr int32_t kCalls = 100'000;

// Gives a fixed view area of 2.21 times 1920 by 1080, about 4.58 million, so the choice depends on
// distance alone.
class BenchView final : public LevelChoiceLinks {
 public:
  float ViewArea() const override { return 1.7f * 1.3f * 1920.0f * 1080.0f; }
};

// Installs a pointer to its own view member, so it must neither move nor end while levels are
// chosen; TheScene keeps it as a static for that.
struct Scene {
  BenchView view;
  Ref<LODShape> model =
      models_bench::WavyGridModel("levels", {6400, 2500, 900, 400, 100, 36}, 20, 100'000);
  std::vector<float> distances2;

  Scene() {
    InstallLevelChoiceLinks(&view);
    GetFrameDurationPredictor().Reset(1.0f);
    std::mt19937 random(348);
    std::uniform_real_distribution<float> distance(1.0f, 1500.0f);
    distances2.resize(kCalls);
    for (float& d2 : distances2) {
      const float d = distance(random);
      // Stored squared, as the level choice takes them: a distance of 1,500 becomes 2,250,000.
      d2 = d * d;
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void BM_FindLevelForDistance(benchmark::State& state) {
  Scene& scene = TheScene();
  LODShape& model = *scene.model;
  for (auto _ : state) {
    int64_t sum = 0;
    // Adding up the levels gives every call a result that is used, so none can be optimised away.
    for (const float d2 : scene.distances2) sum += model.FindLevelForDistance(d2, 1.0f, 0.3f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_FindLevelForDistance);

// The same area, budget, tolerance and pick over plain face counts.
void BM_PlainFaceCountSearch(benchmark::State& state) {
  Scene& scene = TheScene();
  const LODShape& model = *scene.model;
  const int32_t count = model.ResolutionLevelCount();
  std::array<int32_t, LODShape::kMaxLevels> faces{};
  for (int32_t i = 0; i < count; ++i) faces[i] = model.LevelShape(i)->FaceCount();
  const float viewArea = scene.view.ViewArea();
  const float radius2 = model.boundingSphere * model.boundingSphere;
  for (auto _ : state) {
    int64_t sum = 0;
    for (const float d2 : scene.distances2) {
      // Close up, the area is held at twice the view area, which also avoids dividing by a tiny
      // d2. The two branches meet: at radius2 = 2 * d2 both give 2 * viewArea.
      const float area = radius2 >= 2.0f * d2 ? 2.0f * viewArea : radius2 * viewArea / d2;
      const float budget = area * 0.3f;
      int32_t level = 0;
      if (budget < static_cast<float>(faces[0])) {
        // The widest miss accepted at first. For a budget of 1,000 it is 1,700, and counts of
        // 6,400, 2,500, 900 and 400 miss by 5,400, 1,500, 100 and 600: level 1 is taken, then
        // level 2, and level 3 is refused.
        double allowed = std::nearbyint(static_cast<double>(budget * 1.5f + 200.0f + 0.5f));
        const double target = std::nearbyint(static_cast<double>(budget));
        // The last level stands when no count is near enough.
        level = count - 1;
        for (int32_t i = 0; i < count; ++i) {
          const double deviation = std::fabs(target - faces[i]);
          // On a tie the later level wins, because an equal deviation is accepted.
          if (deviation <= allowed) {
            allowed = deviation;
            level = i;
          }
        }
      }
      sum += level;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_PlainFaceCountSearch);

}  // namespace level_choice_bench
