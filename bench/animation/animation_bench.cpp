// Clips beside their peers, in one run:
//  - BM_SampleFullTracks: AnimTrack::SampleFull of 60 tracks, each with a
//    key at every frame, over 1,000 frames (each track keeping its hint);
//  - BM_PlainDequantizeSlerp: its peer, a plain loop over the same
//    quantized arrays that dequantizes the two keys around each frame and
//    interpolates rotations with QuaternionSlerp and positions linearly;
//  - BM_LoadClipsThroughManager: GetObject (and Release) of 200 distinct
//    sample-sized ".anm" files of a mounted PACK archive, each a first load
//    (the cache is freed between rounds, outside the timing);
//  - BM_ReadClipBytes: its peer, opening and reading the same files' bytes.
// The figures to read: SampleFullTracks / PlainDequantizeSlerp (target at
// most 1.5) and ReadClipBytes / LoadClipsThroughManager (target at least
// 0.5).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "animation/anim_core.h"
#include "animation/animation.h"
#include "animation/animation_system.h"
#include "core/math/quaternion.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"
#include "tools/anim_builder/anim_builder.h"
#include "tools/pack_writer/pack_writer.h"

namespace zrn {
namespace {

// Times two separate things: interpolating keys of one long clip in memory, and loading many small
// clips from an archive. Both kinds of clip come from the same JSON generator and builder, and the
// skeleton's bones are named by the same function as the tracks. SampledClip serves the two
// sampling benches and ClipArchive the two loading ones, which set up process-wide hooks and
// systems that its destructor takes down again. Each bench builds its own fixture before its timed
// loop starts.
std::string BoneName(int index) { return "b" + std::to_string(index); }

// A clip of the bones b0..b(tracks-1), every channel keyed at every frame.
std::string ClipJson(int tracks, int frames) {
  std::string json = R"({"format": "anm5", "fps": 30, "frames": )" + std::to_string(frames) + R"(, "tracks": [)";
  for (int t = 0; t < tracks; ++t) {
    std::string keyFrames;
    std::string positions;
    std::string rotations;
    for (int f = 0; f < frames; ++f) {
      // Bones differ by a fixed offset and every frame moves on by 0.02, so no two neighbouring
      // keys are equal. The rotation below uses half of this angle, which keeps the quaternion at
      // unit length.
      const double angle = 0.02 * f + 0.1 * t;
      const char* const comma = f > 0 ? ", " : "";
      keyFrames += comma + std::to_string(f);
      positions += std::string(comma) + "[" + std::to_string(std::sin(angle)) + ", " + std::to_string(0.01 * f) + ", 0]";
      rotations += std::string(comma) + "[" + std::to_string(std::sin(angle / 2)) + ", 0, 0, " +
                   std::to_string(std::cos(angle / 2)) + "]";
    }
    json += std::string(t > 0 ? ", " : "") + R"({"bone": ")" + BoneName(t) + R"(", "position": {"frames": [)" +
            keyFrames + R"(], "values": [)" + positions + R"(]}, "rotation": {"frames": [)" + keyFrames +
            R"(], "values": [)" + rotations + "]}}";
  }
  return json + "]}";
}

std::string SkeletonXml(int bones) {
  std::string xml = "<s><skeleton name='bench'>";
  for (int b = 0; b < bones; ++b) xml += "<bone name='" + BoneName(b) + "'/>";
  return xml + "</skeleton></s>";
}

// Returns empty bytes when the builder fails, after printing its reason to stderr.
std::string BuildClip(int tracks, int frames) {
  std::string error;
  std::string bytes = anim_builder::BuildAnimation(ClipJson(tracks, frames), "", error);
  if (bytes.empty()) std::fprintf(stderr, "animation_bench: %s\n", error.c_str());
  return bytes;
}

constexpr int kTracks = 60;
constexpr int kFrames = 1000;

class SampledClip {
 public:
  SampledClip() {
    system.LoadSkeletonsFromText("bench.xml", SkeletonXml(kTracks));
    // One frame more than is sampled: the last sample, at 999.5, needs key 1000 as its right-hand
    // neighbour.
    const std::string bytes = BuildClip(kTracks, kFrames + 1);
    clip = CountedRef<Animation>::Adopt(new Animation());
    clip->Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &system, &core);
  }

  // The core and the system are declared before the clip that was loaded with them, so they
  // outlive it.
  AnimCore core{nullptr, 0};
  AnimationSystem system;
  CountedRef<Animation> clip;
};

void BM_SampleFullTracks(benchmark::State& state) {
  SampledClip sampled;
  const std::vector<AnimTrack>& tracks = sampled.clip->Tracks();
  // One hint per track, kept from frame to frame. As the frames only move forward within a round,
  // the hint starts each lookup near the wanted key; only the jump back to frame 0 breaks the run.
  std::vector<AnimKeyHint> hints(tracks.size());
  float pose[kAnimSampleFloats];
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      // Halfway between two keys, so every sample has to interpolate and none can return a key as
      // it stands.
      const float time = static_cast<float>(frame) + 0.5f;
      for (size_t t = 0; t < tracks.size(); ++t) {
        tracks[t].SampleFull(pose, frame, frame + 1, time, hints[t]);
        benchmark::DoNotOptimize(pose);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames * static_cast<int64_t>(tracks.size()));
}

void BM_PlainDequantizeSlerp(benchmark::State& state) {
  SampledClip sampled;
  const std::vector<AnimTrack>& tracks = sampled.clip->Tracks();
  float pose[kAnimSampleFloats];
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      const float u = 0.5f;
      for (const AnimTrack& track : tracks) {
        const AnimTrackChannel& rotation = track.Rotation();
        // With a key at every frame, the frame number is also the key number, and the values lie
        // four to a key. Frame 10 starts at value 40; a clip with sparse keys would need a search
        // here.
        const uint16_t* const r = rotation.Values().data() + static_cast<size_t>(frame) * 4;
        const float rs = rotation.Step();
        const float rm = rotation.Minimum();
        // Each stored integer becomes raw * step + minimum. With a minimum of -1 and a step of
        // 2/65535, raw 0 gives -1 and raw 65535 gives 1.
        const Quaternion a{r[0] * rs + rm, r[1] * rs + rm, r[2] * rs + rm, r[3] * rs + rm};
        // Values 4 to 7 are the next frame's key, present even for the last frame thanks to the
        // extra one in the clip.
        const Quaternion b{r[4] * rs + rm, r[5] * rs + rm, r[6] * rs + rm, r[7] * rs + rm};
        const Quaternion q = QuaternionSlerp(a, b, u);
        pose[0] = q.x;
        pose[1] = q.y;
        pose[2] = q.z;
        pose[3] = q.w;
        const AnimTrackChannel& position = track.Position();
        // Positions take three values a key, so the next key starts at p[3].
        const uint16_t* const p = position.Values().data() + static_cast<size_t>(frame) * 3;
        const float ps = position.Step();
        const float pm = position.Minimum();
        for (int c = 0; c < 3; ++c) {
          const float from = p[c] * ps + pm;
          const float to = p[3 + c] * ps + pm;
          pose[4 + c] = from + (to - from) * u;
        }
        // Makes the compiler treat every pose as used; otherwise it could drop all but the last.
        benchmark::DoNotOptimize(pose);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kFrames * static_cast<int64_t>(tracks.size()));
}

constexpr int kClips = 200;

// 200 clips of the human skeleton's size (25 tracks, 31 frames) in an
// archive, mounted; a manager with the "anm" loader over them.
class ClipArchive {
 public:
  // Order matters here: the animation system is current and the archive mounted before anything is
  // loaded. The loader hook is set just around the manager's construction and cleared right after,
  // so managers made later do not pick it up.
  ClipArchive() {
    system_.LoadSkeletonsFromText("bench.xml", SkeletonXml(25));
    SetCurrentAnimationSystem(&system_);
    const std::string clip = BuildClip(25, 31);
    tools::PackWriter pack;
    for (int i = 0; i < kClips; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "anims/c%03d.anm", i);
      names.emplace_back(name);
      // The same bytes go in under 200 names, c000 to c199, so each name is a resource of its own
      // to the manager while every load costs the same.
      pack.AddFile(names.back(), clip);
    }
    const std::string archive = temp_.Write("clips.pac", pack.Finish()).string();
    fileSystem.AddPath(archive.c_str(), 0, "clips", 10, 0);
    SetFileSystem(&fileSystem);
    InstallAnimationResourceLoaders(&MakeANMResourceLoader, nullptr);
    manager = std::make_unique<IResourceManager>();
    InstallAnimationResourceLoaders(nullptr, nullptr);
  }
  ~ClipArchive() {
    // The manager goes first, while the file system and animation system it worked with are still
    // in place. The global pointers are cleared next, before the members they point to are
    // destroyed.
    manager.reset();
    SetFileSystem(nullptr);
    SetCurrentAnimationSystem(nullptr);
  }

  std::vector<std::string> names;
  IFileSystemPosix fileSystem{false};
  std::unique_ptr<IResourceManager> manager;

 private:
  vorn::test::TempDir temp_;
  AnimCore core_{nullptr, 0};
  AnimationSystem system_;
};

void BM_LoadClipsThroughManager(benchmark::State& state) {
  ClipArchive archive;
  std::vector<ResourceName> names;
  // Names are resolved once up front, so the timed loop pays for loading and not for making names.
  for (const std::string& name : archive.names) names.push_back(ResourceName::FromName(name.c_str()));
  for (auto _ : state) {
    for (const ResourceName& name : names) {
      ResourceObject* const object = archive.manager->GetObject(name, 0);
      if (object == nullptr) {
        state.SkipWithError("a clip did not load");
        return;
      }
      benchmark::DoNotOptimize(object);
      object->Release();
    }
    state.PauseTiming();
    // Without this the second round would find the clips still cached and time a lookup instead of
    // a load. It works because each object was released above.
    archive.manager->FreeCached();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kClips);
}

void BM_ReadClipBytes(benchmark::State& state) {
  ClipArchive archive;
  // Must hold the largest clip whole, as the read below asks for the file's full size in one call.
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    for (const std::string& name : archive.names) {
      // Reads from the same mounted archive as the manager bench, so the gap between the two is
      // the cost of the manager and of building the clip.
      VFile* const file = archive.fileSystem.OpenFile(name.c_str(), kFileOpenRead);
      benchmark::DoNotOptimize(file->Read(buffer.data(), file->GetSize()));
      file->Close();
    }
  }
  state.SetItemsProcessed(state.iterations() * kClips);
}

BENCHMARK(BM_SampleFullTracks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDequantizeSlerp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadClipsThroughManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadClipBytes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zrn
