// The sample's authored player graph beside plain C++, in one run:
//  - BM_PlayerGraphsBlendingWalkToRun: 100 characters, each with its own
//    control of "player.agr" at "MovementSpeed" 1.5 (walk and run half
//    and half), evaluated by IAnimEvaluator::Evaluate (the node walk, the
//    command run with root motion) and the pose released;
//  - BM_PlainPlayerWalkRunBlend: its peer, a loop over as many characters
//    that samples the walk and run clips per bone (AnimTrack::Sample) and
//    blends them by the same weight with QuaternionSlerp and a linear
//    position blend.
//  - BM_PlainPlayerBlendWithRootMotionAndEvents: the peer that also does
//    the rest the graph must: the weight from the character's own speed
//    value, each clip's root motion over the step (its movement track at
//    the step's start and end), the events in the step's window, and the
//    pose written as bone records; the sample's clips have five tracks, so
//    this per-character work is most of what either side does.
// The figure to read: PlayerGraphsBlendingWalkToRun /
// PlainPlayerWalkRunBlend (target at most 2), and beside the fuller peer;
// the cost per character is the time per iteration over 100.
//
// Reads the sample from VORN_SOURCE_DIR (else the working folder).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_graph.h"
#include "animation/authored/anim_graph_controls.h"
#include "animation/authored/anim_set.h"
#include "core/clock.h"
#include "core/math/quaternion.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/engine_log.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"

namespace zrn {
namespace player_graph_bench {

constexpr int kPlayers = 100;
constexpr float kPlayerStep = 1.0f / 30.0f;
constexpr float kPlayerSpeed = 1.5f;
// "S" at half way between the walk's speed value 1 and the run's 2.
constexpr float kPlayerWeight = 0.5f;

std::filesystem::path PlayerPack() {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / "data/sample/source/engine_pack";
}

std::string PlayerPackFile(const std::string& relative) {
  std::ifstream in(PlayerPack() / relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void PlayerQuietLine(uint32_t, uint32_t, const char*) {}

class PlayerFixture {
 public:
  PlayerFixture() {
    SetEngineLogSink(&PlayerQuietLine);
    bones.LoadSkeletonsFromText("skeletons.anim.xml", PlayerPackFile("Anims/cfg/skeletons.anim.xml"));
    SetCurrentAnimationSystem(&bones);
    files.AddPath(PlayerPack().c_str(), 0, "engine", 10, 0);
    SetFileSystem(&files);
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
    manager = std::make_unique<IResourceManager>();
    manager->MakeCurrent();
    InstallAnimationResourceLoaders(nullptr, nullptr);
    core = std::make_unique<AnimCore>(nullptr, 0);
    graphObject = manager->GetObject(std::string_view("player.agr"), 0);
    instanceObject = manager->GetObject(std::string_view("Anims/human/player.asi"), 0);
    if (graphObject == nullptr || instanceObject == nullptr) {
      std::fprintf(stderr, "player_graph_bench: the sample's player graph is not found below %s\n",
                   PlayerPack().c_str());
      return;
    }
    graph = static_cast<IAnimGraph*>(graphObject);
    instance = static_cast<IAnimSetInstance*>(instanceObject);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (manager->GetPendingLoadCount() != 0 && std::chrono::steady_clock::now() < deadline) {
      manager->Update(GetPerformanceTicks(), 15.0);
      std::this_thread::yield();
    }
    walk = Clip("walk");
    run = Clip("run");
    root = graph->FindNode("Player");
    evaluator = core->AcquireEvaluator();
    const int32_t speed = graph->GetControls().FindVariable(AnimFindName("MovementSpeed"));
    for (int player = 0; player < kPlayers; ++player) {
      IAnimGraphControl* const control = core->CreateGraphControl(graph, -1, nullptr);
      control->Values()[static_cast<size_t>(speed)] = std::bit_cast<int32_t>(kPlayerSpeed);
      controls.push_back(control);
      // Past the fade from idle into moving.
      for (int frame = 0; frame < 30; ++frame) Step(player, static_cast<float>(frame) * kPlayerStep);
    }
  }
  ~PlayerFixture() {
    for (IAnimGraphControl* control : controls) core->DestroyGraphControl(control);
    if (evaluator != nullptr) core->ReleaseEvaluator(evaluator);
    if (graphObject != nullptr) graphObject->Release();
    if (instanceObject != nullptr) instanceObject->Release();
    core.reset();
    manager.reset();
    SetFileSystem(nullptr);
    SetCurrentAnimationSystem(nullptr);
  }

  bool Ready() const { return walk != nullptr && run != nullptr && root != nullptr && evaluator != nullptr; }

  const AnimPose* Step(int player, float time) {
    AnimPose* const pose = evaluator->Evaluate(time, kPlayerStep, instance, controls[static_cast<size_t>(player)], root,
                                               nullptr, nullptr);
    if (pose != nullptr) evaluator->ReleasePose(pose);
    return pose;
  }

  const Animation* Clip(const char* source) const {
    return instance->GetAnimation(instance->ResolveSource(instance->Template()->FindSource(source), {}));
  }

  AnimationSystem bones;
  IFileSystemPosix files{false};
  std::unique_ptr<IResourceManager> manager;
  std::unique_ptr<AnimCore> core;
  ResourceObject* graphObject = nullptr;
  ResourceObject* instanceObject = nullptr;
  IAnimGraph* graph = nullptr;
  IAnimSetInstance* instance = nullptr;
  const Animation* walk = nullptr;
  const Animation* run = nullptr;
  AnimNode* root = nullptr;
  AnimEvaluator* evaluator = nullptr;
  std::vector<IAnimGraphControl*> controls;
};

float PlayerTime(int player) { return 1.0f + 0.007f * static_cast<float>(player); }

void BM_PlayerGraphsBlendingWalkToRun(benchmark::State& state) {
  PlayerFixture fixture;
  if (!fixture.Ready()) {
    state.SkipWithError("the sample's player graph did not load");
    return;
  }
  for (auto _ : state) {
    for (int player = 0; player < kPlayers; ++player) benchmark::DoNotOptimize(fixture.Step(player, PlayerTime(player)));
  }
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

void BM_PlainPlayerWalkRunBlend(benchmark::State& state) {
  PlayerFixture fixture;
  if (!fixture.Ready()) {
    state.SkipWithError("the sample's player graph did not load");
    return;
  }
  const std::vector<AnimTrack>& walk = fixture.walk->Tracks();
  const std::vector<AnimTrack>& run = fixture.run->Tracks();
  std::vector<float> blended(walk.size() * kAnimSampleFloats);
  for (auto _ : state) {
    for (int player = 0; player < kPlayers; ++player) {
      const float frames = 30.0f * std::fmod(PlayerTime(player) + kPlayerStep, 1.0f);
      const int32_t frame0 = static_cast<int32_t>(std::floor(frames));
      const int32_t frame1 = std::min(frame0 + 1, fixture.walk->FrameCount() - 1);
      for (size_t bone = 0; bone < walk.size() && bone < run.size(); ++bone) {
        float a[kAnimSampleFloats];
        float b[kAnimSampleFloats];
        walk[bone].Sample(a, frame0, frame1, frames);
        run[bone].Sample(b, frame0, frame1, frames);
        const Quaternion q = QuaternionSlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, kPlayerWeight);
        float* const out = blended.data() + bone * kAnimSampleFloats;
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        for (int c = 4; c < kAnimSampleFloats; ++c) out[c] = a[c] + (b[c] - a[c]) * kPlayerWeight;
      }
      benchmark::DoNotOptimize(blended.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

struct PlainBlendFrames {
  int32_t frame0 = 0;
  int32_t frame1 = 0;
  float position = 0.0f;
};

// seconds already inside the clip's loop.
PlainBlendFrames PlainFramesAt(const Animation& clip, float seconds) {
  PlainBlendFrames at;
  at.position = seconds * static_cast<float>(clip.FrameRate());
  // Not negative, so the cut is the floor.
  at.frame0 = std::min(static_cast<int32_t>(at.position), clip.FrameCount() - 1);
  at.frame1 = std::min(at.frame0 + 1, clip.FrameCount() - 1);
  return at;
}

// The movement track's step from start to end of the step: its position
// moved and its turn (now times the start's conjugate).
void PlainRootStep(const Animation& clip, const PlainBlendFrames& start,
                   const PlainBlendFrames& end, float* out) {
  const AnimTrack* const root = clip.MovementTrack();
  if (root == nullptr) {
    std::fill_n(out, kAnimSampleFloats, 0.0f);
    out[3] = 1.0f;
    return;
  }
  float a[kAnimSampleFloats];
  float b[kAnimSampleFloats];
  root->Sample(a, start.frame0, start.frame1, start.position);
  root->Sample(b, end.frame0, end.frame1, end.position);
  const Quaternion from{-a[0], -a[1], -a[2], a[3]};
  const Quaternion to{b[0], b[1], b[2], b[3]};
  out[0] = to.w * from.x + to.x * from.w + to.y * from.z - to.z * from.y;
  out[1] = to.w * from.y - to.x * from.z + to.y * from.w + to.z * from.x;
  out[2] = to.w * from.z + to.x * from.y - to.y * from.x + to.z * from.w;
  out[3] = to.w * from.w - to.x * from.x - to.y * from.y - to.z * from.z;
  for (int c = 4; c < kAnimSampleFloats; ++c) out[c] = b[c] - a[c];
}

void BM_PlainPlayerBlendWithRootMotionAndEvents(benchmark::State& state) {
  PlayerFixture fixture;
  if (!fixture.Ready()) {
    state.SkipWithError("the sample's player graph did not load");
    return;
  }
  const Animation& walk = *fixture.walk;
  const Animation& run = *fixture.run;
  const auto speed =
      static_cast<size_t>(fixture.graph->GetControls().FindVariable(AnimFindName("MovementSpeed")));
  struct PlainBone {
    Quaternion rotation;
    float translation[3];
    uint32_t flags;
  };
  std::vector<PlainBone> pose(std::min(walk.Tracks().size(), run.Tracks().size()));
  std::vector<AnimFiredEvent> fired;
  fired.reserve(64);
  float root[kAnimSampleFloats];
  for (auto _ : state) {
    for (int player = 0; player < kPlayers; ++player) {
      const IAnimGraphControl& control = *fixture.controls[static_cast<size_t>(player)];
      const float weight =
          std::clamp(std::bit_cast<float>(control.Values()[speed]) - 1.0f, 0.0f, 1.0f);
      // The step's end in each clip's loop, and its start one step before.
      const float end = PlayerTime(player) + kPlayerStep;
      const float walkLength = walk.Length();
      const float runLength = run.Length();
      const float walkEnd = walkLength > 0.0f ? std::fmod(end, walkLength) : 0.0f;
      const float runEnd = runLength > 0.0f ? std::fmod(end, runLength) : 0.0f;
      const float walkStart =
          walkEnd >= kPlayerStep ? walkEnd - kPlayerStep : walkEnd - kPlayerStep + walkLength;
      const float runStart =
          runEnd >= kPlayerStep ? runEnd - kPlayerStep : runEnd - kPlayerStep + runLength;
      const PlainBlendFrames walkAt = PlainFramesAt(walk, walkEnd);
      const PlainBlendFrames runAt = PlainFramesAt(run, runEnd);
      for (size_t bone = 0; bone < pose.size(); ++bone) {
        float a[kAnimSampleFloats];
        float b[kAnimSampleFloats];
        walk.Tracks()[bone].Sample(a, walkAt.frame0, walkAt.frame1, walkAt.position);
        run.Tracks()[bone].Sample(b, runAt.frame0, runAt.frame1, runAt.position);
        PlainBone& out = pose[bone];
        out.rotation = QuaternionSlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, weight);
        for (int c = 0; c < 3; ++c) out.translation[c] = a[4 + c] + (b[4 + c] - a[4 + c]) * weight;
        out.flags = static_cast<uint32_t>(walk.Tracks()[bone].BoneIndex());
      }
      float walkRoot[kAnimSampleFloats];
      float runRoot[kAnimSampleFloats];
      PlainRootStep(walk, PlainFramesAt(walk, std::max(walkStart, 0.0f)), walkAt, walkRoot);
      PlainRootStep(run, PlainFramesAt(run, std::max(runStart, 0.0f)), runAt, runRoot);
      for (int c = 0; c < kAnimSampleFloats; ++c)
        root[c] = walkRoot[c] + (runRoot[c] - walkRoot[c]) * weight;
      fired.clear();
      walk.CollectEvents(walkEnd, kPlayerStep, fired);
      run.CollectEvents(runEnd, kPlayerStep, fired);
      benchmark::DoNotOptimize(pose.data());
      benchmark::DoNotOptimize(root);
      benchmark::DoNotOptimize(fired.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPlayers);
}

BENCHMARK(BM_PlayerGraphsBlendingWalkToRun);
BENCHMARK(BM_PlainPlayerWalkRunBlend);
BENCHMARK(BM_PlainPlayerBlendWithRootMotionAndEvents);

}  // namespace player_graph_bench
}  // namespace zrn
