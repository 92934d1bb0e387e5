// The frame's light grid: LightSelection::SelectIntoGrid spreading 32
// active point lights over the 1500 m grid of 100 m cells around the
// camera, beside its peer: a plain loop of the same sphere tests of every
// light against every cell into reused index lists.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "core/ref_count.h"
#include "entities/lights/light_point.h"
#include "scene/scene_light_selection.h"

namespace {

// Times two ways of filling a camera-centred grid with per-cell light lists. Both benchmarks build
// the same lights outside the timed loop. The first makes its active selection once and then
// refills that selection's grid on each pass, while the second tests the lights against the cells
// itself. Items are cells, counted from each benchmark's own grid, so the rates compare time per
// cell.
constexpr int kLights = 32;
constexpr float kReach = 1500.0f;

// 32 lights of reach 60 m scattered within 1.2 km of the camera, each
// active (near and large on screen).
struct Lights {
  Lights() {
    // The fixed seed gives both benchmarks the same scattering. The braces around the position
    // below also fix the order of the two draws, x before z.
    std::mt19937 random(343);
    std::uniform_real_distribution<float> place(-1200.0f, 1200.0f);
    for (int i = 0; i < kLights; ++i) {
      Ref<LightPoint> light(new LightPoint(Color(1, 1, 1, 1), Color(1, 1, 1, 1)));
      light->SetRadius(60.0f);
      light->Frame().SetPosition({place(random), 5.0f, place(random)});
      LightCandidate candidate;
      candidate.light = light.Get();
      candidate.on = true;
      candidate.position = light->Frame().Position();
      candidate.brightness = 1.0f;
      candidate.intensity = 1.0f;
      candidate.size = 1e6f;
      candidates.push_back(candidate);
      owned.push_back(light);
    }
  }
  // Runs parallel to candidates: index k is the same light in both. It also holds the references
  // that keep the lights alive while the candidates are in use.
  std::vector<Ref<LightPoint>> owned;
  std::vector<LightCandidate> candidates;
};

LightSelectionView View() {
  LightSelectionView view;
  view.viewDistance = 5000.0f;
  view.pixelsPerTangent = 1000.0f;
  view.mainLuminance = 1.0f;
  return view;
}

void BM_SelectLightsIntoGrid(benchmark::State& state) {
  Lights lights;
  LightSelection selection;
  selection.SelectActive(lights.candidates, View());
  const auto flat = [](float, float) { return 0.0f; };
  for (auto _ : state) {
    selection.SelectIntoGrid(kReach, kReach, false, flat);
    benchmark::DoNotOptimize(selection.GridLightsAt(0.0f, 0.0f).data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(selection.CellCount()));
}
BENCHMARK(BM_SelectLightsIntoGrid)->Unit(benchmark::kMicrosecond);

void BM_PlainSphereTestsIntoCells(benchmark::State& state) {
  Lights lights;
  // Rounds to the nearest cell of 100 m: -1500 gives -15 and 1500 gives 15. With one more cell on
  // each side the range is -16 to 16, so 33 columns and 1089 cells.
  const auto cell = [](float v) { return static_cast<int32_t>(std::rint(v * 0.01f)); };
  const int32_t x0 = cell(-kReach) - 1;
  const int32_t x1 = cell(kReach) + 1;
  const int32_t columns = x1 - x0 + 1;
  std::vector<std::vector<uint8_t>> grid(static_cast<size_t>(columns) *
                                         static_cast<size_t>(columns));
  for (auto& list : grid) list.reserve(8);
  for (auto _ : state) {
    for (int32_t i = 0; i < columns; ++i) {
      for (int32_t j = 0; j < columns; ++j) {
        std::vector<uint8_t>& list =
            grid[static_cast<size_t>(i) * static_cast<size_t>(columns) + static_cast<size_t>(j)];
        // Clearing keeps the capacity, so after the first pass the refills need no allocation.
        list.clear();
        const float x = static_cast<float>(x0 + j) * 100.0f + 50.0f;
        const float z = static_cast<float>(x0 + i) * 100.0f + 50.0f;
        for (size_t k = 0; k < lights.candidates.size(); ++k) {
          const LightPoint& light = *lights.owned[k];
          // The cell's point takes the light's own height, which leaves only the horizontal
          // distance between them. The index fits a byte because kLights is below 256.
          if (!light.IsOutOfRange({x, light.Frame().Position().y, z}, LightSelection::kCellRadius))
            list.push_back(static_cast<uint8_t>(k));
        }
      }
    }
    benchmark::DoNotOptimize(grid.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(grid.size()));
}
BENCHMARK(BM_PlainSphereTestsIntoCells)->Unit(benchmark::kMicrosecond);

}  // namespace
