// The sample's infected system beside plain C++, in one run:
//  - BM_InfectedGraphsBlendingWalkToRun: 1,000 graph instances of
//    "infected.ag", each in the blend from walk to run, stepped by
//    AnimGraphInstance::Update, AnimGraphInstance::WritePoseCommands and
//    AnimPoseProgram::Run over the infected skeleton's bones;
//  - BM_PlainWalkRunBlendPerBone: its peer, a loop over as many instances
//    that samples the walk and run clips per bone (AnimTrack::Sample) and
//    blends them by the same weight with QuaternionSlerp and a linear
//    position blend.
// The figure to read: InfectedGraphsBlendingWalkToRun /
// PlainWalkRunBlendPerBone (target at most 2); the cost per instance is the
// time per iteration over 1,000. The graph also applies its upper-body
// layer (frozen, condition false), which the peer does not.
//
// Reads the sample from VORN_SOURCE_DIR (else the working folder).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_graph_instance.h"
#include "animation/compiled/anim_pose_program.h"
#include "core/math/quaternion.h"
#include "core/name_hash_crc.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace {

constexpr int kInstances = 1000;

std::string SampleFile(const std::string& relative) {
  const char* const root = std::getenv("VORN_SOURCE_DIR");
  const std::filesystem::path path =
      std::filesystem::path(root != nullptr ? root : ".") / "data/sample/source/engine_pack/Anims" / relative;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class SampleClips final : public AnimClipSource {
 public:
  ResourceObject* Open(std::string_view name) const override {
    const auto found = clips.find(std::string(name));
    if (found == clips.end()) return nullptr;
    found->second->AddRef();
    return found->second.Get();
  }
  std::map<std::string, CountedRef<Animation>> clips;
};

void QuietLine(uint32_t, uint32_t, const char*) {}

class InfectedFixture {
 public:
  InfectedFixture() {
    SetEngineLogSink(&QuietLine);
    ok = bones.LoadSkeletonsFromText("skeletons.anim.xml", SampleFile("cfg/skeletons.anim.xml"));
    for (const char* clip : {"idle", "walk", "run", "death"}) {
      const std::string bytes = SampleFile(std::string("infected/") + clip + ".anm");
      auto animation = CountedRef<Animation>::Adopt(new Animation());
      ok = ok && animation->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &bones, &core);
      clips.clips[std::string("anims/infected/") + clip + ".anm"] = animation;
    }
    const std::string graph = SampleFile("infected/infected.ag");
    system = CountedRef<AnimSystem>::Adopt(new AnimSystem());
    system->SetResourceName(ResourceName::FromName("anims/infected/infected.ag"));
    ok = ok && system->Load(reinterpret_cast<const uint8_t*>(graph.data()), graph.size(), &bones, &clips) &&
         system->HasRoot();
    if (const AnimSkeleton* const skeleton = bones.FindSkeleton("Infected")) {
      for (const AnimSkeletonBone& bone : skeleton->Bones()) boneList.push_back(bone.globalIndex);
    }
    parents.assign(boneList.size(), -1);
    reference.resize(kAnimGlobalBoneCount);
  }

  bool ok = false;
  AnimCore core{nullptr, 0};
  AnimationSystem bones;
  SampleClips clips;
  CountedRef<AnimSystem> system;
  std::vector<int32_t> boneList;
  std::vector<int32_t> parents;
  std::vector<AnimPoseEntry> reference;
};

void BM_InfectedGraphsBlendingWalkToRun(benchmark::State& state) {
  InfectedFixture fixture;
  if (!fixture.ok) {
    state.SkipWithError("the sample could not be read (VORN_SOURCE_DIR)");
    return;
  }
  std::vector<std::unique_ptr<AnimGraphInstance>> instances;
  const int32_t speed = AnimGraphVars(fixture.system->Definitions()).FindVariable(CalcNameHash("speed"));
  for (int i = 0; i < kInstances; ++i) {
    auto instance = std::make_unique<AnimGraphInstance>(*fixture.system);
    instance->Update(0.0f);
    // Walking, then fast enough to run: the blend to run starts, with the
    // run mixer wholly on its run clip.
    for (int step = 0; step < 10; ++step) {
      instance->SetFloat(speed, 1.0f);
      instance->Update(0.05f);
    }
    instance->SetFloat(speed, 5.0f);
    instance->Update(0.05f);
    if (instance->FindInstance(11) == nullptr || instance->FindInstance(12) == nullptr) {
      state.SkipWithError("the instance is not blending from walk to run");
      return;
    }
    instances.push_back(std::move(instance));
  }
  std::vector<std::vector<AnimPoseEntry>> poses(kInstances, std::vector<AnimPoseEntry>(fixture.boneList.size()));
  const AnimPoseSkeleton skeleton{fixture.boneList, fixture.parents, fixture.reference};
  AnimPoseProgram program;
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) {
      AnimGraphInstance& instance = *instances[static_cast<size_t>(i)];
      instance.SetFloat(speed, 5.0f);
      // A step short enough that the blend stays under way.
      instance.Update(1e-6f);
      AnimBlockWriter commands;
      instance.WritePoseCommands(commands);
      program.Run({commands.Data(), commands.Size()}, skeleton, poses[static_cast<size_t>(i)]);
    }
    benchmark::DoNotOptimize(poses.data());
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
}

void BM_PlainWalkRunBlendPerBone(benchmark::State& state) {
  InfectedFixture fixture;
  if (!fixture.ok) {
    state.SkipWithError("the sample could not be read (VORN_SOURCE_DIR)");
    return;
  }
  const Animation& walk = *fixture.clips.clips["anims/infected/walk.anm"];
  const Animation& run = *fixture.clips.clips["anims/infected/run.anm"];
  std::vector<std::vector<AnimPoseEntry>> poses(kInstances, std::vector<AnimPoseEntry>(fixture.boneList.size()));
  const float weight = 0.4f;
  for (auto _ : state) {
    for (int i = 0; i < kInstances; ++i) {
      std::vector<AnimPoseEntry>& pose = poses[static_cast<size_t>(i)];
      for (size_t b = 0; b < fixture.boneList.size(); ++b) {
        const int32_t global = fixture.boneList[b];
        const AnimTrack* const first = walk.GetTrack(global);
        const AnimTrack* const second = run.GetTrack(global);
        float a[kAnimSampleFloats] = {0, 0, 0, 1, 0, 0, 0};
        float c[kAnimSampleFloats] = {0, 0, 0, 1, 0, 0, 0};
        if (first != nullptr) first->Sample(a, 12, 13, 12.5f);
        if (second != nullptr) second->Sample(c, 12, 13, 12.5f);
        const Quaternion q = QuaternionSlerp({a[0], a[1], a[2], a[3]}, {c[0], c[1], c[2], c[3]}, weight);
        AnimPoseEntry& entry = pose[b];
        entry.rotation[0] = q.x;
        entry.rotation[1] = q.y;
        entry.rotation[2] = q.z;
        entry.rotation[3] = q.w;
        for (int k = 0; k < 3; ++k) entry.position[k] = (1.0f - weight) * a[4 + k] + weight * c[4 + k];
      }
    }
    benchmark::DoNotOptimize(poses.data());
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
}

BENCHMARK(BM_InfectedGraphsBlendingWalkToRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWalkRunBlendPerBone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zrn
