// The lit colour of 10,000 points from 1,000 point lights and from 1,000
// reflectors (LightAtPrepared through the light's virtual, and through the
// packed set that tests the reaches first), beside a plain
// loop over arrays computing the same attenuation (1 - d / r)^4 and the
// normal's dot product with std::sqrt.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/lights/light_point.h"
#include "entities/lights/light_reflector.h"
#include "entities/lights/packed_lights.h"

namespace light_query_bench {
namespace {

constexpr int kLights = 1000;
constexpr int kPoints = 10000;
constexpr float kRadius = 30;

// A fixed scatter over a 200 m square, 0 to 10 m up.
Vector3 Scattered(uint32_t& state) {
  const auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  };
  const float x = next() * 200;
  const float y = next() * 10;
  const float z = next() * 200;
  return Vector3(x, y, z);
}

struct LightScene {
  explicit LightScene(bool reflectors) {
    uint32_t state = 12345u;
    for (int i = 0; i < kLights; ++i) {
      Ref<LightPositionedColored> light;
      if (reflectors) {
        light = new LightReflector(nullptr, Color(1, 0.9f, 0.8f, 1), Color(0.1f, 0.1f, 0.1f, 1), 120, 0.5f,
                                   Vector3(), false);
      } else {
        light = new LightPoint(Color(1, 0.9f, 0.8f, 1), Color(0.1f, 0.1f, 0.1f, 1));
      }
      light->SetRadius(kRadius);
      Matrix4 frame;
      frame.SetDirectionAndUpAt(Vector3(0, -1, 0), Vector3(0, 0, 1));
      frame.position = Scattered(state) + Vector3(0, 5, 0);
      light->Frame().SetTransform(frame);
      light->SetWorldTransform(kIdentityMatrix4);
      light->PrepareLitColors(SceneLightFactors{}, 1);
      positions.push_back(light->Frame().Position());
      lights.push_back(light);
    }
    for (int i = 0; i < kPoints; ++i) points.push_back(Scattered(state));
  }

  std::vector<Ref<LightPositionedColored>> lights;
  std::vector<Vector3> positions;
  std::vector<Vector3> points;
};

const Vector3 kUp(0, 1, 0);

void Lights(benchmark::State& state, bool reflectors) {
  const LightScene scene(reflectors);
  for (auto _ : state) {
    float sum = 0;
    for (const Vector3& point : scene.points) {
      for (const Ref<LightPositionedColored>& light : scene.lights) sum += light->LightAtPrepared(point, kUp).r;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLights * kPoints);
}

void BM_LightPointsLightAtPrepared(benchmark::State& state) { Lights(state, false); }
void BM_LightReflectorsLightAtPrepared(benchmark::State& state) { Lights(state, true); }

// The same lights packed: every point tests the reaches in one loop and
// asks only the lights that reach it.
void PackedQuery(benchmark::State& state, bool reflectors) {
  const LightScene scene(reflectors);
  std::vector<LightPositionedColored*> lights;
  for (const Ref<LightPositionedColored>& light : scene.lights) lights.push_back(light.Get());
  PackedLights packed;
  packed.Pack(lights);
  for (auto _ : state) {
    float sum = 0;
    for (const Vector3& point : scene.points) sum += packed.LightAtPrepared(point, kUp).r;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLights * kPoints);
}

void BM_PackedLightPointsLightAtPrepared(benchmark::State& state) { PackedQuery(state, false); }
void BM_PackedLightReflectorsLightAtPrepared(benchmark::State& state) { PackedQuery(state, true); }

// The peer: the point rule written out over arrays with std::sqrt.
void BM_PlainAttenuationLoop(benchmark::State& state) {
  const LightScene scene(false);
  const Color diffuse(1, 0.9f, 0.8f, 1);
  const Color ambient(0.1f, 0.1f, 0.1f, 1);
  for (auto _ : state) {
    float sum = 0;
    for (const Vector3& point : scene.points) {
      for (const Vector3& position : scene.positions) {
        const Vector3 v = point - position;
        const float d2 = v.Dot(v);
        if (d2 >= kRadius * kRadius) continue;
        const float d = std::sqrt(d2);
        const float near = 1 - d / kRadius;
        const float a = near * near * near * near;
        const float c = d > 0 ? v.Dot(kUp) / d : 0;
        sum += (c > 0 ? c * diffuse.r + ambient.r : ambient.r) * a;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kLights * kPoints);
}

BENCHMARK(BM_LightPointsLightAtPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LightReflectorsLightAtPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedLightPointsLightAtPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackedLightReflectorsLightAtPrepared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAttenuationLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace light_query_bench
