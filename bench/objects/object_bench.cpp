// The blend of two unit-scale visual states beside glm doing the same work
// (the two orientations to quaternions, slerp, back to a matrix, and the
// positions mixed) on the same data, and an object's life (a plain object
// of a model made and released) beside new and delete of a block of the
// same size.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <new>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "objects/object_variants.h"
#include "objects/object_visual_state.h"
#include "tools/model_builder/model_builder.h"

namespace {

constexpr int kPairs = 1024;

struct Pair {
  Matrix3 orientation[2];
  Vector3 position[2];
};

const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs = [] {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-3.0f, 3.0f);
    std::uniform_real_distribution<float> coordinate(-1000.0f, 1000.0f);
    std::vector<Pair> made(kPairs);
    for (Pair& pair : made) {
      for (int i = 0; i < 2; ++i) {
        pair.orientation[i].SetFromYawPitchRoll(angle(random), angle(random) * 0.5f, angle(random));
        pair.position[i] = {coordinate(random), coordinate(random), coordinate(random)};
      }
    }
    return made;
  }();
  return pairs;
}

void VisualStateInterpolate(benchmark::State& state) {
  std::vector<Ref<ObjectVisualState>> earlier, later;
  for (const Pair& pair : Pairs()) {
    earlier.emplace_back(new ObjectVisualState);
    earlier.back()->SetTransform(Matrix4{pair.orientation[0], pair.position[0]});
    later.emplace_back(new ObjectVisualState);
    later.back()->SetTransform(Matrix4{pair.orientation[1], pair.position[1]});
  }
  ObjectVisualState result;
  size_t i = 0;
  for (auto _ : state) {
    earlier[i]->Interpolate(*later[i], 0.37f, result);
    benchmark::DoNotOptimize(result);
    i = (i + 1) % earlier.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(VisualStateInterpolate);

glm::mat3 ToGlm(const Matrix3& m) {
  glm::mat3 g;
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) g[c][r] = m(r, c);
  }
  return g;
}

void GlmSlerpAndMix(benchmark::State& state) {
  struct GlmPair {
    glm::mat3 orientation[2];
    glm::vec3 position[2];
  };
  std::vector<GlmPair> pairs;
  for (const Pair& pair : Pairs()) {
    GlmPair g;
    for (int k = 0; k < 2; ++k) {
      g.orientation[k] = ToGlm(pair.orientation[k]);
      g.position[k] = {pair.position[k].x, pair.position[k].y, pair.position[k].z};
    }
    pairs.push_back(g);
  }
  size_t i = 0;
  for (auto _ : state) {
    const GlmPair& pair = pairs[i];
    const glm::quat q = glm::slerp(glm::quat_cast(pair.orientation[0]), glm::quat_cast(pair.orientation[1]), 0.37f);
    glm::mat3 orientation = glm::mat3_cast(q);
    glm::vec3 position = glm::mix(pair.position[0], pair.position[1], 0.37f);
    benchmark::DoNotOptimize(orientation);
    benchmark::DoNotOptimize(position);
    i = (i + 1) % pairs.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GlmSlerpAndMix);

Ref<LODShape> BenchModel() {
  std::string error;
  return model_builder::BuildModel(
      R"({"levels":[{"resolution":1,"boxes":[{"min":[-1,0,-1],"max":[1,2,1]}]},)"
      R"({"resolution":"geometry","boxes":[{"min":[-1,0,-1],"max":[1,2,1],"selection":"component01"}],)"
      R"("properties":{"class":"building"},"mass":500}]})",
      "structures\\bench.p3d", error);
}

void ObjectPlainLifetime(benchmark::State& state) {
  const Ref<LODShape> model = BenchModel();
  for (auto _ : state) {
    Ref<Object> object(new ObjectPlain(model.Get(), CreationRecord{1, 2}));
    benchmark::DoNotOptimize(object.Get());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ObjectPlainLifetime);

void NewDeleteSameSize(benchmark::State& state) {
  for (auto _ : state) {
    void* block = ::operator new(sizeof(ObjectPlain));
    benchmark::DoNotOptimize(block);
    ::operator delete(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NewDeleteSameSize);

}  // namespace
