// The cloud cover of the sun, which the server computes every frame from
// the scene's lighting, beside its peer: the placement hashes of the same
// cells of the same three layers and four models alone (what the cover
// must look at), without the geometry around them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "objects/object_variants.h"
#include "src/base_world/base_world.h"

namespace {

class BenchWeather final : public Weather {
 public:
  CloudValues Clouds() const override { return {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}; }
  float CloudTime() const override { return 12.5f; }
};

struct BenchSky {
  BenchSky() {
    SetLogsSilenced(true);
    landscape = CreateLandscape(nullptr, nullptr);
    landscape->InstallWeather(Ref<Weather>(new BenchWeather));
    for (int model = 0; model < CloudsCache::kModels; ++model) {
      Ref<LODShape> shape(new LODShape);
      shape->boundingSphere = 800.0f + 200.0f * static_cast<float>(model);
      shapes.push_back(shape);
      CreationRecord record;
      record.objectId = -1;
      landscape->_clouds[static_cast<size_t>(model)] = new ObjectPlain(shape.Get(), record);
    }
  }
  ~BenchSky() { zrn::ForgetWorld(landscape.get()); }
  LandscapeHandle landscape;
  std::vector<Ref<LODShape>> shapes;
};

BenchSky& Sky() {
  static BenchSky sky;
  return sky;
}

// Points walk over a 40 km square, the light turning above them.
Vector3 PointOf(int i) { return {static_cast<float>((i * 7919) % 40000), 50.0f, static_cast<float>((i * 104729) % 40000)}; }
Vector3 LightOf(int i) {
  const float a = static_cast<float>(i % 360) * 0.017453292f;
  return {std::cos(a) * 0.6f, 0.7f, std::sin(a) * 0.6f};
}

void BM_CloudCover(benchmark::State& state) {
  Landscape& landscape = *Sky().landscape;
  int i = 0;
  for (auto _ : state) {
    landscape.MarkCloudCoverStale();
    benchmark::DoNotOptimize(landscape.CloudCover(PointOf(i), LightOf(i)));
    ++i;
  }
}
BENCHMARK(BM_CloudCover);

// The peer: the 5 by 5 (or 6 by 6) cells per layer and model of the same
// hit points, hashed by the placement rule and nothing more.
void BM_CloudPlacementHashes(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    const Vector3 p = PointOf(i);
    const Vector3 d = LightOf(i);
    int present = 0;
    for (int layer = 0; layer < CloudsCache::kLayers; ++layer) {
      const float u = (kCloudLayers[layer].heightFactor - p.y) / d.y;
      const float hx = p.x + u * d.x;
      const float hz = p.z + u * d.z;
      for (int model = 0; model < CloudsCache::kModels; ++model) {
        const int x0 = static_cast<int>(std::lrint(hx / kCloudCell - 0.5f)) - 2;
        const int x1 = static_cast<int>(std::lrint(hx / kCloudCell + 0.5f)) + 2;
        const int z0 = static_cast<int>(std::lrint(hz / kCloudCell - 0.5f)) - 2;
        const int z1 = static_cast<int>(std::lrint(hz / kCloudCell + 0.5f)) + 2;
        for (int cz = z0; cz <= z1; ++cz) {
          for (int cx = x0; cx <= x1; ++cx) present += CloudAt(cx, cz, layer, model).present ? 1 : 0;
        }
      }
    }
    benchmark::DoNotOptimize(present);
    ++i;
  }
}
BENCHMARK(BM_CloudPlacementHashes);

}  // namespace
