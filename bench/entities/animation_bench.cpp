// The skinning matrices of a 60-bone skeleton (a binary tree, one
// animation per bone turning it about y by its source's phase) beside glm
// composing the same turns with mat4x3 products in the same order.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "entities/animation_source.h"
#include "entities/entity.h"
#include "entities/entity_type.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "modelanim/animation_holder.h"
#include "modelanim/skeletal/skeleton_source.h"
#include "tests/modelanim/parts/animation_type_text.h"

namespace {

// One shared scene supplies a model whose bones each have one animation, and an entity whose
// source phases drive them. The first benchmark has the type's AnimationSourceSet compute the bone
// matrices from that entity; the second composes equivalent turns in glm from the same phases.
// Both walk a tree in which a parent's number is lower than its children's. Neither sets an item
// count, so the reported time is for all 60 bones together.
constexpr int kSkeletonBones = 60;

// Bones 1 and 2 hang from 0, 3 and 4 from 1, and 59 from 29. The root needs its own case, since (0
// - 1) / 2 truncates to 0 and would make it its own parent.
int32_t TreeParentOf(int32_t bone) { return bone == 0 ? -1 : (bone - 1) / 2; }

struct SkeletonScene {
  SkeletonScene() {
    model = Ref<LODShape>(new LODShape());
    Ref<Shape> level(new Shape);
    level->EnsureData();
    model->AddLevel(level.Get(), 1.0f);
    Ref<SkeletonSource> skeleton(new SkeletonSource(RString("bench_skeleton")));
    auto holder = std::make_unique<AnimationHolder>();
    // One table for the single level, with a list of animation indexes for each bone.
    holder->levelTables.Resize(1);
    holder->levelTables[0].Resize(kSkeletonBones);
    level->skeletonToSubSkeleton.Resize(kSkeletonBones);
    for (int32_t bone = 0; bone < kSkeletonBones; ++bone) {
      char name[16];
      std::snprintf(name, sizeof name, "b%d", bone);
      SkeletonBone record;
      InternString(record.name, name);
      if (bone > 0) {
        std::snprintf(name, sizeof name, "b%d", TreeParentOf(bone));
        InternString(record.parent, name);
      }
      skeleton->bones.Add(record);
      // The level uses the whole skeleton, so the maps in both directions are the identity.
      level->subSkeletonToSkeleton.Add(bone);
      level->skeletonToSubSkeleton[bone].Add(bone);
      // A turn about y by one radian a unit of phase.
      std::snprintf(name, sizeof name, "turn%d", bone);
      const std::string body = std::string("type = \"direct\"; source = \"") + name +
                               "\"; selection = \"b\"; axisPos[] = {0, 0, 0}; axisDir[] = {0, 1, 0};"
                               " angle = -57.29578; axisOffset = 0.1;";
      holder->animations.Add(animation_type_text::MakeType(name, body, model->AnimatedView()));
      // Animations are added in bone order, so the index of a bone's animation equals the bone's
      // number.
      holder->levelTables[0][bone].Add(bone);
    }
    // The skeleton and the animations are attached before the type is built from the model and the
    // entity from the type.
    model->skeletonSource = skeleton;
    model->animationHolder = std::move(holder);
    type = Ref<EntityType>(new EntityType(model.Get()));
    type->InitShape();
    entity = Ref<Entity>(new Entity(nullptr, type.Get(), CreationRecord{}));
    for (int32_t bone = 0; bone < kSkeletonBones; ++bone) {
      char name[16];
      std::snprintf(name, sizeof name, "turn%d", bone);
      // Phases grow by 0.01 a bone, up to 0.59 for the last; the glm benchmark fills its own
      // phases by the same rule.
      entity->SetAnimationSourcePhase(name, 0.01f * static_cast<float>(bone));
    }
    matricesOut.Resize(kSkeletonBones);
  }
  Ref<LODShape> model;
  Ref<EntityType> type;
  Ref<Entity> entity;
  AutoArray<Matrix4> matricesOut;
};

// Built on the first call and kept, so repeated runs of the benchmark don't pay for the setup
// again.
SkeletonScene& TheSkeletonScene() {
  static SkeletonScene scene;
  return scene;
}

void BM_ComputeBoneMatrices(benchmark::State& state) {
  SkeletonScene& scene = TheSkeletonScene();
  const AnimationSourceSet& sources = scene.type->AnimationSources();
  for (auto _ : state) {
    sources.ComputeBoneMatrices(scene.matricesOut, *scene.model, 0, scene.entity->CurrentState(), *scene.entity,
                                *scene.model->animationHolder);
    benchmark::DoNotOptimize(scene.matricesOut[kSkeletonBones - 1]);
  }
}
BENCHMARK(BM_ComputeBoneMatrices);

void BM_GlmBoneProducts(benchmark::State& state) {
  std::vector<float> phases(kSkeletonBones);
  for (int32_t bone = 0; bone < kSkeletonBones; ++bone) phases[bone] = 0.01f * static_cast<float>(bone);
  std::vector<glm::mat4x3> working(kSkeletonBones);
  std::vector<glm::mat4x3> out(kSkeletonBones);
  for (auto _ : state) {
    for (int32_t bone = 0; bone < kSkeletonBones; ++bone) {
      // The bone's turn about y, then the parent's matrix.
      const float c = std::cos(phases[bone]);
      const float s = std::sin(phases[bone]);
      // glm indexes columns first: columns 0 and 2 hold the turn, and column 3 a shift of 0.1
      // along y, the same figure as the axisOffset of the animations.
      glm::mat4 turn(1.0f);
      turn[0] = glm::vec4(c, 0.0f, -s, 0.0f);
      turn[2] = glm::vec4(s, 0.0f, c, 0.0f);
      turn[3] = glm::vec4(0.0f, 0.1f, 0.0f, 1.0f);
      glm::mat4x3 transform = glm::mat4x3(turn * glm::mat4(1.0f));
      const int32_t parent = TreeParentOf(bone);
      // The parent's matrix is already in working because its number is lower. Turns and shifts
      // about the shared axis add up: bone 3 goes through 1 and 0, giving 0.03 + 0.01 + 0 = 0.04
      // radians and a height of 0.3.
      if (parent >= 0) transform = glm::mat4x3(glm::mat4(working[parent]) * glm::mat4(transform));
      working[bone] = transform;
      out[bone] = transform;
    }
    benchmark::DoNotOptimize(out[kSkeletonBones - 1]);
  }
}
BENCHMARK(BM_GlmBoneProducts);

}  // namespace
