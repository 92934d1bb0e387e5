// Compiled-system runtime beside plain C++, in one run:
//  - BM_PoseProgramBlendOfTwoClips: AnimPoseProgram::Run of a blend of two
//    sample commands over a 60-bone skeleton;
//  - BM_PlainSampleTwoTracksPerBone: its peer, a loop that samples the same
//    two tracks of each bone (AnimTrack::Sample) and blends them with
//    QuaternionSlerp and a linear position blend;
//  - BM_ExprCompareInlineConstant: AnimExprEval of "speed < 1.5" (opcode 34
//    over a value read, with the constant inline), the value's stamp new
//    each time;
//  - BM_LambdaCompare: its peer, the same comparison in a C++ lambda.
// The figures to read: PoseProgramBlendOfTwoClips /
// PlainSampleTwoTracksPerBone (target at most 1.5); ExprCompareInlineConstant
// / LambdaCompare (reported).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/compiled/anim_expr_eval.h"
#include "animation/compiled/anim_pose_program.h"
#include "core/math/quaternion.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace {

// Times two pairs of equal work, with setup kept outside the timed loops. For the pose pair,
// BlendFixture generates two clips, loads them against a flat skeleton and writes one command
// block; the program benchmark reruns that block, while the plain loop reads the same clips'
// tracks directly. Both fill the fixture's pose and count bones as items. The expression pair
// shares no objects, only the input 1.0 and the limit 1.5, so a change to either value has to be
// made on both sides.
constexpr int kBones = 60;

std::string CompiledBoneName(int index) { return "b" + std::to_string(index); }

// Gives each bone a position and a rotation key at frames 0 and 30, starting from the origin and
// the identity. The end rotation is a turn about x, stored x, y, z, w as sin and cos of the half
// angle, so it has unit length. For phase 0.3 and bone 10 the angle is 0.8, giving about (0.389,
// 0, 0, 0.921).
std::string TwoKeyClip(float phase) {
  std::string json = R"({"format": "anm5", "fps": 30, "frames": 31, "tracks": [)";
  for (int b = 0; b < kBones; ++b) {
    const float angle = phase + 0.05f * b;
    json += std::string(b > 0 ? ", " : "") + R"({"bone": ")" + CompiledBoneName(b) +
            R"(", "position": {"frames": [0, 30], "values": [[0, 0, 0], [)" + std::to_string(std::sin(angle)) +
            R"(, 1, 0]]}, "rotation": {"frames": [0, 30], "values": [[0, 0, 0, 1], [)" +
            std::to_string(std::sin(angle / 2)) + ", 0, 0, " + std::to_string(std::cos(angle / 2)) + "]]}}";
  }
  return json + "]}";
}

class BlendFixture {
 public:
  BlendFixture() {
    std::string xml = "<s><skeleton name='bench'>";
    for (int b = 0; b < kBones; ++b) xml += "<bone name='" + CompiledBoneName(b) + "'/>";
    system.LoadSkeletonsFromText("bench.xml", xml + "</skeleton></s>");
    for (int c = 0; c < 2; ++c) {
      std::string error;
      // Phases 0 and 0.3 make the clips differ at each bone, so the blend has two distinct poses
      // to mix.
      const std::string bytes = anim_builder::BuildAnimation(TwoKeyClip(0.3f * c), "", error);
      clips[c] = CountedRef<Animation>::Adopt(new Animation());
      clips[c]->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system, &core);
    }
    for (int b = 0; b < kBones; ++b) bones.push_back(system.FindBoneIndex(CompiledBoneName(b)));
    parents.assign(kBones, -1);
    // Sized by the global bone count, whereas pose has one entry per skeleton bone and is indexed
    // by the position in bones.
    reference.resize(kAnimGlobalBoneCount);
    pose.resize(kBones);
    // The blend goes in ahead of its two samples. Weight 0.3 and frame 12.5 are repeated as
    // literals in the plain loop and must stay equal there, or the two benchmarks no longer do the
    // same work.
    WritePoseBlend(commands, 0.3f);
    WritePoseSample(commands, clips[0].Get(), 12.5f);
    WritePoseSample(commands, clips[1].Get(), 12.5f);
  }

  // Members are destroyed in reverse order, so the clips are released before the system and core
  // they were loaded with. Keep those two declared first.
  AnimCore core{nullptr, 0};
  AnimationSystem system;
  CountedRef<Animation> clips[2];
  std::vector<int32_t> bones;
  std::vector<int32_t> parents;
  std::vector<AnimPoseEntry> reference;
  std::vector<AnimPoseEntry> pose;
  AnimBlockWriter commands;
};

void BM_PoseProgramBlendOfTwoClips(benchmark::State& state) {
  BlendFixture fixture;
  // Constructed once outside the loop, so an iteration measures Run alone and not the program's
  // construction or the writing of commands.
  AnimPoseProgram program;
  const AnimPoseSkeleton skeleton{fixture.bones, fixture.parents, fixture.reference};
  for (auto _ : state) {
    program.Run({fixture.commands.Data(), fixture.commands.Size()}, skeleton, fixture.pose);
    benchmark::DoNotOptimize(fixture.pose.data());
  }
  state.SetItemsProcessed(state.iterations() * kBones);
}

void BM_PlainSampleTwoTracksPerBone(benchmark::State& state) {
  BlendFixture fixture;
  const float weight = 0.3f;
  for (auto _ : state) {
    for (int b = 0; b < kBones; ++b) {
      const int32_t global = fixture.bones[static_cast<size_t>(b)];
      float a[kAnimSampleFloats];
      float c[kAnimSampleFloats];
      // Frames 12 and 13 enclose position 12.5, which lies between the keys at 0 and 30. The track
      // is used without a null test, which rests on TwoKeyClip writing one for each bone.
      fixture.clips[0]->GetTrack(global)->Sample(a, 12, 13, 12.5f);
      fixture.clips[1]->GetTrack(global)->Sample(c, 12, 13, 12.5f);
      const Quaternion q = QuaternionSlerp({a[0], a[1], a[2], a[3]}, {c[0], c[1], c[2], c[3]}, weight);
      AnimPoseEntry& entry = fixture.pose[static_cast<size_t>(b)];
      entry.rotation[0] = q.x;
      entry.rotation[1] = q.y;
      entry.rotation[2] = q.z;
      entry.rotation[3] = q.w;
      // A sample holds the rotation in floats 0 to 3 and the position from float 4. With a at 2
      // and c at 4, the result is 0.7 * 2 + 0.3 * 4 = 2.6.
      for (int k = 0; k < 3; ++k) entry.position[k] = (1.0f - weight) * a[4 + k] + weight * c[4 + k];
    }
    benchmark::DoNotOptimize(fixture.pose.data());
  }
  state.SetItemsProcessed(state.iterations() * kBones);
}

// The least an expression needs to be evaluated: a set of values and a stamp. FindNodeTimes
// reports false and leaves its outputs untouched, so this scope suits only expressions that need
// no node times.
class BenchScope final : public AnimExprScope {
 public:
  explicit BenchScope(const std::vector<AnimGraphValueDef>& definitions) : values_(definitions) {}
  AnimGraphVars& Values() override { return values_; }
  int64_t Stamp() const override { return stamp; }
  bool FindNodeTimes(int32_t, float&, float&, float&) override { return false; }
  int64_t stamp = 0;

 private:
  AnimGraphVars values_;
};

void BM_ExprCompareInlineConstant(benchmark::State& state) {
  std::vector<AnimGraphValueDef> definitions(2);
  definitions[0].type = AnimValueType::kFloat;
  definitions[1].type = AnimValueType::kBool;
  definitions[1].code = {34, 6, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F};
  BenchScope scope(definitions);
  // Value 0 has no code and is set directly, while value 1 is computed from its code. As 1.0 is
  // below 1.5, the comparison is true in each iteration.
  scope.Values()[0].SetRawFloat(1.0f);
  for (auto _ : state) {
    // Advanced before each read, so a result kept under the previous stamp would not match and the
    // comparison has to be evaluated again.
    ++scope.stamp;
    benchmark::DoNotOptimize(AnimReadBool(scope, 1));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LambdaCompare(benchmark::State& state) {
  float speed = 1.0f;
  const auto compare = [](const float& value) { return value < 1.5f; };
  for (auto _ : state) {
    // Makes the compiler treat speed as possibly changed. Without it, the comparison of a known
    // 1.0 with 1.5 could be folded to a constant and the loop would time nothing.
    benchmark::DoNotOptimize(speed);
    benchmark::DoNotOptimize(compare(speed));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PoseProgramBlendOfTwoClips);
BENCHMARK(BM_PlainSampleTwoTracksPerBone);
BENCHMARK(BM_ExprCompareInlineConstant);
BENCHMARK(BM_LambdaCompare);

}  // namespace
}  // namespace zrn
