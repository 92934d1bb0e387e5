// The pose evaluator's sampling and merge core beside its peer, in one run:
//  - BM_EvaluatorSampleBlend: for 100 characters, a command list of two
//    samples of 60-bone clips and one blend run by IAnimEvaluator (the pose
//    released after each);
//  - BM_PlainSampleBlend: its peer, a plain loop that samples the same
//    tracks per bone and blends them by the same weight into an array.
// The figure to read: EvaluatorSampleBlend / PlainSampleBlend (target at
// most 1.5).

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "animation/anim_allocator.h"
#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "animation/authored/anim_evaluator.h"
#include "tools/anim_builder/anim_builder.h"

namespace zrn {
namespace evaluator_bench {

// Measures what the command-driven evaluator costs over the bare arithmetic of sampling two clips
// and blending them. EvalClips builds both clips in memory from generated JSON, and each bench
// makes its own set from the same formulas. Both benches then walk the same characters, times and
// weight, one through a command buffer and a pooled pose, the other straight over the tracks.
// Changing the clip shape, the times or the weight therefore shifts both sides alike.
constexpr int kBones = 60;
constexpr int kFrames = 31;
constexpr int kCharacters = 100;
constexpr float kWeight = 0.4f;

std::string EvalBoneName(int index) { return "e" + std::to_string(index); }

// Writes a clip with a position and a rotation key on every frame of every bone. The rotation is a
// unit quaternion about x, (sin(angle/2), 0, 0, cos(angle/2)), and the angle grows by 0.05 a frame
// and 0.1 a bone. The phase sets clips apart, so that a blend has two different poses to merge.
// With 31 frames at 30 fps, the keys span one second.
std::string EvalClipJson(double phase) {
  std::string json = R"({"format": "anm5", "fps": 30, "frames": )" + std::to_string(kFrames) + R"(, "tracks": [)";
  for (int t = 0; t < kBones; ++t) {
    std::string keyFrames;
    std::string positions;
    std::string rotations;
    for (int f = 0; f < kFrames; ++f) {
      const double angle = 0.05 * f + 0.1 * t + phase;
      const char* const comma = f > 0 ? ", " : "";
      keyFrames += comma + std::to_string(f);
      positions += std::string(comma) + "[" + std::to_string(std::sin(angle)) + ", " + std::to_string(0.01 * f) + ", 0]";
      rotations += std::string(comma) + "[" + std::to_string(std::sin(angle / 2)) + ", 0, 0, " +
                   std::to_string(std::cos(angle / 2)) + "]";
    }
    json += std::string(t > 0 ? ", " : "") + R"({"bone": ")" + EvalBoneName(t) + R"(", "position": {"frames": [)" +
            keyFrames + R"(], "values": [)" + positions + R"(]}, "rotation": {"frames": [)" + keyFrames +
            R"(], "values": [)" + rotations + "]}}";
  }
  return json + "]}";
}

class EvalClips {
 public:
  EvalClips() {
    std::string xml = "<s><skeleton name='bench'>";
    // The skeleton's bones bear the same names as the clips' tracks, and it is loaded before any
    // clip that refers to it.
    for (int b = 0; b < kBones; ++b) xml += "<bone name='" + EvalBoneName(b) + "'/>";
    system.LoadSkeletonsFromText("bench.xml", xml + "</skeleton></s>");
    for (size_t i = 0; i < clips.size(); ++i) {
      std::string error;
      const std::string bytes = anim_builder::BuildAnimation(EvalClipJson(0.7 * static_cast<double>(i)), "", error);
      if (bytes.empty()) std::fprintf(stderr, "anim_evaluator_bench: %s\n", error.c_str());
      clips[i] = CountedRef<Animation>::Adopt(new Animation());
      clips[i]->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system, &core);
      slots[i] = clips[i].Get();
    }
  }

  AnimCore core{nullptr, 0};
  AnimationSystem system;
  std::array<CountedRef<Animation>, 2> clips;
  // Plain pointers into the clips above, which hold the references; a sample command picks its
  // clip by index into this array.
  std::array<const Animation*, 2> slots{};
};

// Spreads the characters over the clip without running past its end: the last, 99, samples at
// 0.693 s, which is frame 20.79 of 30.
float CharacterTime(int character) { return 0.007f * static_cast<float>(character); }

void BM_EvaluatorSampleBlend(benchmark::State& state) {
  EvalClips clips;
  IAnimEvaluator evaluator(nullptr, IAnimAllocatorGlobal::Instance());
  for (auto _ : state) {
    for (int character = 0; character < kCharacters; ++character) {
      AnimCommandBuffer& commands = evaluator.Commands();
      // The buffer belongs to the evaluator and is used again for each character, so the previous
      // character's commands have to go first.
      commands.Reset();
      for (int32_t slot = 0; slot < 2; ++slot) {
        auto* const sample = static_cast<AnimSampleCommand*>(commands.Add(kAnimSampleCommandBytes, kAnimCommandSample));
        sample->animation = slot;
        sample->time = CharacterTime(character);
        sample->rootDeltaTime = 0.0f;
      }
      // Added after both samples, because the blend merges the poses they leave behind.
      static_cast<AnimBlendCommand*>(commands.Add(kAnimBlendCommandBytes, kAnimCommandBlend))->weight = kWeight;
      AnimPose* const pose = evaluator.RunCommandsOver(commands, clips.slots);
      benchmark::DoNotOptimize(pose->bones[0]);
      // Hands the pose back before the next character, so the poses in use do not pile up over the
      // run.
      evaluator.ReleasePose(pose);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

void BM_PlainSampleBlend(benchmark::State& state) {
  EvalClips clips;
  std::array<float, kBones * kAnimSampleFloats> blended{};
  for (auto _ : state) {
    for (int character = 0; character < kCharacters; ++character) {
      // Turns seconds into frames at the clips' 30 fps. Character 50 is at 0.35 s, or frame 10.5,
      // and so samples halfway between keys 10 and 11.
      const float frames = 30.0f * CharacterTime(character);
      const int32_t frame0 = static_cast<int32_t>(std::floor(frames));
      const std::vector<AnimTrack>& first = clips.clips[0]->Tracks();
      const std::vector<AnimTrack>& second = clips.clips[1]->Tracks();
      for (size_t bone = 0; bone < first.size(); ++bone) {
        float a[kAnimSampleFloats];
        float b[kAnimSampleFloats];
        first[bone].Sample(a, frame0, frame0 + 1, frames);
        second[bone].Sample(b, frame0, frame0 + 1, frames);
        // The first four floats of a sample are the rotation and need a slerp; the rest are
        // blended linearly below. A weight of 0.4 leaves the first clip 60 percent of the result.
        const Quaternion q = QuaternionSlerp({a[0], a[1], a[2], a[3]}, {b[0], b[1], b[2], b[3]}, kWeight);
        float* const out = blended.data() + bone * kAnimSampleFloats;
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
        for (int c = 4; c < kAnimSampleFloats; ++c) out[c] = a[c] + (b[c] - a[c]) * kWeight;
      }
      benchmark::DoNotOptimize(blended);
    }
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

BENCHMARK(BM_EvaluatorSampleBlend);
BENCHMARK(BM_PlainSampleBlend);

}  // namespace evaluator_bench
}  // namespace zrn
