// The pose the server makes of every nearby character each frame for its
// hit and collision geometry: Man::AnimateBones of the sample survivor's
// first level, two moves half blended with the sample's stand and walk
// animations, aim, lean and shake adjustments on (no item in the hands, so
// the hand IK stops at its weights), beside evaluating the same two moves'
// blend into the same level alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "banks/streams/input_stream.h"
#include "game/characters/moves/moves_type_man.h"
#include "models/lod_shape.h"
#include "modelanim/moves/move_animations.h"
#include "modelanim/moves/move_pose.h"
#include "modelanim/skeletal/animation_rt.h"
#include "tests/game/characters/animation/man_animation_fixture.h"
#include "tests/support/source_tree.h"
#include "tools/anim_builder/anim_builder.h"

namespace man_pose_bench {

// The sample's animations built from their descriptions: the fixture's
// moves stand, guard and bare play the sample's stand, walk and run.
class SampleAnimations final : public MoveAnimations {
 public:
  Ref<AnimationRT> New(const RString& name, const Ref<Skeleton>& skeleton, bool reversed, bool) override {
    std::string file = name.CStr();
    const size_t slash = file.find_last_of("\\/");
    if (slash != std::string::npos) file.erase(0, slash + 1);
    const size_t dot = file.find('.');
    if (dot != std::string::npos) file.erase(dot);
    const std::string sample = file == "guard" ? "walk" : file == "bare" ? "run" : file;
    const std::string folder = (vorn::test::SourceTree() / "data/sample/anims").string();
    const std::string json = vorn::test::ReadSourceFile("data/sample/anims/" + sample + ".json");
    std::string error;
    const std::string bytes = anim_builder::BuildAnimation(json, folder, error);
    if (bytes.empty()) std::fprintf(stderr, "%s: %s\n", sample.c_str(), error.c_str());
    Ref<AnimationRT> animation = new AnimationRT(skeleton, name, reversed);
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    animation->LoadOrFallBack(in);
    return animation;
  }
  bool PreloadFile(int32_t, const RString&, bool) override { return true; }
};

class PoseScene final : public man_type_test::ManAnimationTest {
 public:
  PoseScene() {
    TheMovesTypeManBank().SetAnimations(&sample_);
    UseSurvivor();
    ManVisualState& state = man_->ManState();
    state.movesState.primary.move = type_->moveType->GetMoveId("Stand");
    state.movesState.secondary.move = type_->moveType->GetMoveId("Guarded");
    state.movesState.primaryFactor = 0.5f;
    state.movesState.primary.time = 0.3f;
    state.movesState.secondary.time = 0.6f;
    // The move's weight sets (one shared set) weigh the upper body.
    const MoveInfoMan* const stand = man_->ResolvedMove(state.movesState.primary.move);
    std::vector<int32_t> upperBody;
    for (const char* bone : {"spine2", "spine3", "neck", "head", "leftarm", "rightarm"}) upperBody.push_back(Bone(bone));
    std::sort(upperBody.begin(), upperBody.end());  // the sets are sorted by bone
    stand->aimingBlend->selections.Clear();
    for (const int32_t bone : upperBody) stand->aimingBlend->selections.Add(BlendAnimInfo{bone, 0.5f});
    man_->gunXRot = 0.2f;
    man_->gunYRot = 0.3f;
    man_->headYRot = 0.2f;
    man_->leanZRot = 0.5f;
    man_->shakeBodyFactor = 1.0f;
    man_->bodyShake = {0.01f, 0.02f, 0.0f};
    man_->UpdateAimAdjustments();
    man_->UpdateLeanAdjustment();
    man_->UpdateShakeAdjustments();
  }
  void TestBody() override {}

  ::Man& Character() { return *man_; }
  LODShape& Model() { return *model_; }
  const MovesTypeMan& Moves() { return *type_->moveType; }

 private:
  SampleAnimations sample_;
};

PoseScene& TheScene() {
  static PoseScene* const scene = new PoseScene();
  return *scene;
}

void ManAnimateBones(benchmark::State& state) {
  PoseScene& scene = TheScene();
  AutoArray<Matrix4> matrices;
  for (auto _ : state) {
    benchmark::DoNotOptimize(scene.Character().AnimateBones(matrices, scene.Model(), 0));
    benchmark::DoNotOptimize(matrices.Data());
  }
  state.counters["slots"] = static_cast<double>(matrices.Size());
  const MoveInfoMan* const stand = scene.Character().ResolvedMove(scene.Character().ManState().movesState.primary.move);
  state.counters["phases"] = stand != nullptr && stand->animation ? stand->animation->PhaseCount() : 0;
  state.counters["aim"] = scene.Character().ManState().aimAdjustments.AimIdentity() ? 0 : 1;
}
BENCHMARK(ManAnimateBones);

void EvaluateTwoMoves(benchmark::State& state) {
  PoseScene& scene = TheScene();
  ::Man& man = scene.Character();
  AnimatedModelView& view = scene.Model().AnimatedView();
  AutoArray<Matrix4> matrices;
  for (auto _ : state) {
    AnimationBlendLists lists;
    man.movesLayer.AddBlends(man.ManState().movesState, lists, scene.Moves(), 1.0f, nullptr);
    matrices.Clear();
    PrepareLevelMatrices(matrices, view, 0, lists);
    benchmark::DoNotOptimize(matrices.Data());
  }
  state.counters["slots"] = static_cast<double>(matrices.Size());
}
BENCHMARK(EvaluateTwoMoves);

}  // namespace man_pose_bench
