// Model animation benchmarks, each beside its peer in one run.
//
// The bone transforms of one level with 20 animations over 10 bones (two
// turns about y a bone, each about its own centre): the holder's bone
// lists walked, each type mapping its source value and giving its matrix,
// composed in list order; beside its peer, the same turns computed and
// composed in a plain loop over the bones.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "modelanim/animation_holder.h"
#include "tests/modelanim/parts/animation_type_text.h"
#include "tests/modelanim/parts/parts_model_fixture.h"

namespace {

constexpr int32_t kPartBones = 10;
constexpr int32_t kPartAnimations = 20;

struct PartsScene {
  PartsScene() {
    model.AddLevel(1.0f);
    holder.levelTables.Resize(1);
    holder.levelTables[0].Resize(kPartBones);
    for (int32_t i = 0; i < kPartAnimations; ++i) {
      const std::string name = "turn" + std::to_string(i);
      Ref<AnimationType> type = animation_type_text::MakeType(
          name.c_str(), R"(type = "rotationY"; selection = "b"; axis = ""; angle0 = 0; angle1 = 2;)", model);
      auto& part = static_cast<AnimationRotationYType&>(*type).Part();
      part.SetBone(0, i % kPartBones);
      part.SetCenter(0, Vector3(0.1f * static_cast<float>(i), 0.0f, 0.0f));
      holder.animations.Add(type);
      holder.levelTables[0][i % kPartBones].Add(i);
      values.push_back(0.03f * static_cast<float>(i));
    }
  }
  parts_test::PartsModel model;
  AnimationHolder holder;
  std::vector<float> values;
};

void BM_BoneTransforms_Holder(benchmark::State& state) {
  PartsScene scene;
  std::vector<Matrix4> out(kPartBones);
  for (auto _ : state) {
    for (int32_t bone = 0; bone < kPartBones; ++bone) {
      Matrix4 composed = kIdentityMatrix4;
      for (const int32_t index : *scene.holder.BoneAnimations(0, bone)) {
        Matrix4 m;
        scene.holder.animations[index]->GetMatrix(m, 0, scene.values[static_cast<size_t>(index)]);
        composed = m * composed;
      }
      out[static_cast<size_t>(bone)] = composed;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BoneTransforms_Holder);

void BM_BoneTransformsPeer_PlainLoop(benchmark::State& state) {
  PartsScene scene;
  std::vector<Matrix4> out(kPartBones);
  for (auto _ : state) {
    for (int32_t bone = 0; bone < kPartBones; ++bone) {
      Matrix4 composed = kIdentityMatrix4;
      for (int32_t index = bone; index < kPartAnimations; index += kPartBones) {
        const float angle = 2.0f * std::fmin(std::fmax(scene.values[static_cast<size_t>(index)], 0.0f), 1.0f);
        Matrix4 m;
        m.SetRotationY(angle);
        const Vector3 c(0.1f * static_cast<float>(index), 0.0f, 0.0f);
        m.position = c - m.orientation * c;
        composed = m * composed;
      }
      out[static_cast<size_t>(bone)] = composed;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BoneTransformsPeer_PlainLoop);

}  // namespace
