// Skeletal animation benchmarks, each beside its peer in one run.
//
// Loading a binarized animation of 1,000 phases of 80 bones (each phase a
// compressed block) through AnimationRT::Load, beside its peer: reading the
// same blocks and decoding them with liblzo2's lzo1x_decompress_safe. Both
// report bytes of file a second.

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/global_config.h"
#include "config/param_file.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/animation_rt.h"
#include "modelanim/skeletal/skeleton_pivots.h"

namespace {

// Must stay above 1: MakeFile divides by kPhases - 1 to spread the phase times from 0 to 1.
constexpr int32_t kPhases = 1000;
constexpr int32_t kBones = 80;

// Bones here have no parents. Their names, b0 to b79, are the ones MakeFile writes into the file,
// so the two loops have to build names the same way.
Ref<Skeleton> FlatSkeleton() {
  Ref<SkeletonSource> source = new SkeletonSource(RString("bench_skeleton"));
  for (int32_t i = 0; i < kBones; ++i) {
    SkeletonBone bone;
    InternString(bone.name, ("b" + std::to_string(i)).c_str());
    source->bones.Add(bone);
  }
  // Runs once all the bones are in the source and before a Skeleton is made from it.
  source->BuildHierarchy();
  return new Skeleton(InternedString("bench_skeleton"), source);
}

// The file, and its compressed blocks as liblzo2 made them.
struct BinarizedFile {
  // The whole serialized animation; its length is the byte count both benchmarks report.
  std::string bytes;
  // Block 0 holds the phase times and block i + 1 holds the bones of phase i, so there are 1,001
  // entries for 1,000 phases.
  std::vector<std::vector<unsigned char>> packedBlocks;
  // Unpacked size of the block at the same index in packedBlocks. The LZO data doesn't carry it,
  // so the decoder needs it to size its output.
  std::vector<size_t> blockSizes;
};

// Compresses one block with LZO1X-1 and returns just the bytes used. lzo_init must have run before
// the first call.
std::vector<unsigned char> Pack(const void* data, size_t size) {
  // LZO can grow data it can't compress, so the buffer takes the worst case: for the 4,000 bytes
  // of times that is 4,000 + 250 + 67 = 4,317 bytes.
  std::vector<unsigned char> packed(size + size / 16 + 67);
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint packedSize = 0;
  lzo1x_1_compress(static_cast<const unsigned char*>(data), size, packed.data(), &packedSize,
                   work.data());
  // Callers pass packed.size() to the decoder as the input length, so the unused tail has to go.
  packed.resize(packedSize);
  return packed;
}

// Writes the file field by field in the order the loader reads it, and packs each array a second
// time with liblzo2 for the peer. Moving or resizing a field here breaks the load, as nothing in
// the stream names the fields.
BinarizedFile MakeFile() {
  // Also serves the peer benchmark, which calls no lzo_init of its own and reaches liblzo2 after
  // File() has run this.
  lzo_init();
  BinarizedFile file;
  QOStrStream out;
  SerializeBinStream stream(out);
  // Set before the first TransferBuffer, so that the times and all the phase blocks go through the
  // stream with LZO in use.
  stream.SetUseLzo(true);
  int32_t magic = static_cast<int32_t>(AnimationRT::kBinarizedMagic);
  int32_t version = 3;
  uint8_t reversed = 0;
  float step = 0.0f;
  int32_t phases = kPhases;
  int32_t resident = 1;
  int32_t firstBones = kBones;
  int32_t names = kBones;
  stream.Transfer(magic);
  stream.Transfer(version);
  stream.Transfer(reversed);
  for (int i = 0; i < 3; ++i) stream.Transfer(step);
  stream.Transfer(phases);
  stream.Transfer(resident);
  stream.Transfer(firstBones);
  stream.Transfer(names);
  for (int32_t i = 0; i < kBones; ++i) {
    InternedString name(("b" + std::to_string(i)).c_str());
    stream.TransferInternedString(name);
  }
  std::vector<float> times(kPhases);
  // Evenly spaced and rising: phase 0 is at 0, phase 999 at 999 / 999 = 1.
  for (int32_t i = 0; i < kPhases; ++i)
    times[static_cast<size_t>(i)] = static_cast<float>(i) / (kPhases - 1);
  // Each array is preceded by its element count, not its byte count: 1,000 here for 4,000 bytes,
  // and 80 before each phase block.
  int32_t timeCount = kPhases;
  stream.Transfer(timeCount);
  stream.TransferBuffer(times.data(), kPhases * 4, true);
  file.packedBlocks.push_back(Pack(times.data(), times.size() * 4));
  file.blockSizes.push_back(times.size() * 4);
  // One phase of packed bone transforms. The buffer is reused, and each phase overwrites every
  // bone's slot before the block is written out.
  std::vector<uint8_t> block(static_cast<size_t>(kBones) * BoneTransform::kBytes);
  for (int32_t phase = 0; phase < kPhases; ++phase) {
    for (int32_t bone = 0; bone < kBones; ++bone) {
      Matrix4 matrix;
      // The angle grows with phase and bone together, so the phases differ: bone 10 in phase 100
      // turns by 1 radian, while bone 0 never turns and phase 0 is unrotated throughout.
      matrix.orientation.SetRotationY(0.001f * static_cast<float>(phase * bone));
      // The height is shared by all the bones of a phase and stays within -1 and 1; the x offset
      // tells the bones apart.
      matrix.position = {0.01f * bone, std::sin(0.01f * phase), 0};
      BoneTransform::FromMatrix(matrix).Write(block.data() + bone * BoneTransform::kBytes);
    }
    int32_t count = kBones;
    stream.Transfer(count);
    stream.TransferBuffer(block.data(), static_cast<int32_t>(block.size()), true);
    file.packedBlocks.push_back(Pack(block.data(), block.size()));
    file.blockSizes.push_back(block.size());
  }
  // Copies the bytes out, since the stream and its buffer end with this function.
  file.bytes.assign(out.GetData(), out.GetTotal());
  return file;
}

// Builds the file on the first call and hands the same object to both benchmarks, so they work on
// identical data. Each calls it ahead of its timed loop, which keeps the building out of the
// measurement.
const BinarizedFile& File() {
  static const BinarizedFile file = MakeFile();
  return file;
}

void BM_AnimationLoad_Binarized(benchmark::State& state) {
  const BinarizedFile& file = File();
  const Ref<Skeleton> skeleton = FlatSkeleton();
  for (auto _ : state) {
    // A new animation and a new stream are made on each pass, so every Load starts from an empty
    // object and from the first byte. Their construction and release are part of the measured
    // time.
    const Ref<AnimationRT> animation = new AnimationRT(skeleton, RString("bench.rtm"), false);
    QIStrStream in(file.bytes.data(), static_cast<int32_t>(file.bytes.size()));
    // The phase count is tested as well as the result, so a load that keeps fewer than 1,000
    // phases isn't reported as a valid timing.
    if (!animation->Load(in) || animation->StoredPhases() != kPhases)
      state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(animation.Get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(file.bytes.size()));
}
BENCHMARK(BM_AnimationLoad_Binarized)->Unit(benchmark::kMillisecond);

void BM_AnimationLoadPeer_Binarized(benchmark::State& state) {
  const BinarizedFile& file = File();
  for (auto _ : state) {
    // Fresh output buffers on each pass put the allocation of the decoded blocks inside the
    // timing.
    std::vector<std::vector<unsigned char>> decoded(file.packedBlocks.size());
    for (size_t i = 0; i < file.packedBlocks.size(); ++i) {
      decoded[i].resize(file.blockSizes[i]);
      // In and out value: it enters as the room in the output and leaves as the decoded length, so
      // it has to be set again for each block.
      lzo_uint length = file.blockSizes[i];
      lzo1x_decompress_safe(file.packedBlocks[i].data(), file.packedBlocks[i].size(),
                            decoded[i].data(), &length, nullptr);
    }
    benchmark::DoNotOptimize(decoded.data());
  }
  // Uses the size of the whole file rather than the sum of the packed blocks, so both benchmarks
  // divide the same byte count by their own time.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(File().bytes.size()));
}
BENCHMARK(BM_AnimationLoadPeer_Binarized)->Unit(benchmark::kMillisecond);

}  // namespace

// The evaluation of a 60-bone level: two plain items and one masked over
// a 64-phase animation, through AnimationBlendLists::EvaluateLevel, beside
// a plain loop over the same decoded tracks and weights (quaternion slerp
// and translation lerp about the pivots, or the matrix sums without them),
// composing parents first as the evaluation does.
namespace {

constexpr int32_t kLevelBones = 60;
constexpr int32_t kTrackPhases = 64;

class AllPivots final : public SkeletonPivotModels {
 public:
  std::unique_ptr<SkeletonPivotModel> Load(const char*) override {
    return std::make_unique<Points>();
  }

 private:
  class Points final : public SkeletonPivotModel {
   public:
    bool HasMemoryLevel() const override { return true; }
    bool FindPoint(const char* selection, Vector3& at) const override {
      // Derived from the length of the name alone, so it is repeatable: a five-letter selection
      // gives (0.05, 1, 0), a six-letter one (0.06, 1, 0).
      at = Vector3(0.01f * static_cast<float>(std::strlen(selection)), 1.0f, 0.0f);
      return true;
    }
  };
};

// A level that uses every bone under its own number: entry list i holds just i. The evaluation's
// matrices thus line up with the bone order of the peer loops.
class LevelOfAllBones final : public SkeletalLevelBones {
 public:
  LevelOfAllBones() : entries_(kLevelBones) {
    for (int32_t bone = 0; bone < kLevelBones; ++bone)
      entries_[static_cast<size_t>(bone)].Add(bone);
  }
  int32_t BoneListSize() const override { return kLevelBones; }
  // The index isn't checked and must lie in 0 to kLevelBones - 1. The pointer refers into entries_
  // and is good for as long as this object lives.
  const AutoArray<int32_t>* EntriesOfBone(int32_t bone) const override {
    return &entries_[static_cast<size_t>(bone)];
  }

 private:
  std::vector<AutoArray<int32_t>> entries_;
};

// Bone i hangs under bone (i - 1) / 2.
Ref<Skeleton> TreeSkeleton(bool withPivots) {
  // With pivots, the name has to equal the class name inside CfgSkeletonParameters in the config
  // text below.
  const char* const name = withPivots ? "bench_pivots" : "bench_plain";
  Ref<SkeletonSource> source = new SkeletonSource(RString(name));
  for (int32_t i = 0; i < kLevelBones; ++i) {
    SkeletonBone bone;
    InternString(bone.name, ("bone" + std::to_string(i)).c_str());
    // Bones 1 and 2 hang under bone 0, bone 5 under bone 2; bone 0 keeps an empty parent. A
    // parent's number is always lower than its child's, which the peer loops depend on.
    if (i > 0) InternString(bone.parent, ("bone" + std::to_string((i - 1) / 2)).c_str());
    source->bones.Add(bone);
  }
  source->BuildHierarchy();
  if (withPivots) {
    // The global config is replaced for a moment: emptied, filled with the one skeleton class,
    // read by LoadParameters, then emptied again. Whatever it held before the call is lost.
    GlobalConfig().Clear();
    const std::string text =
        "class CfgSkeletonParameters { class bench_pivots { pivotsModel = \"bench.p3d\"; }; };";
    auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
    QIPreprocessedStream in(std::move(memory));
    GlobalConfig().ParseStream(in);
    source->LoadParameters();
    GlobalConfig().Clear();
  }
  // Static, because a pointer to it is installed globally and a skeleton built later uses it
  // again.
  static AllPivots pivots;
  // Has to be installed before the Skeleton is constructed; the earlier source is put back
  // straight afterwards, so other code doesn't get these made-up points.
  SkeletonPivotModels* const previous = InstallSkeletonPivotModels(&pivots);
  Ref<Skeleton> skeleton = new Skeleton(InternedString(name), source);
  InstallSkeletonPivotModels(previous);
  return skeleton;
}

// Writes an animation into memory and loads it through AnimationRT. phaseShift is the turn in
// radians from one phase to the next, which is what sets the three animations of BlendSetup apart.
Ref<AnimationRT> TrackAnimation(const Ref<Skeleton>& skeleton, float phaseShift) {
  // The old source form reads every phase at once.
  QOStrStream out;
  const auto put = [&out](const void* data, size_t n) { out.Write(data, n); };
  const auto putFloat = [&put](float value) { put(&value, 4); };
  // Names take a fixed 32 bytes. At most 31 are copied, so a zero always ends them: "bone59" is 6
  // letters and 26 zeros.
  const auto putName = [&put](const std::string& name) {
    char padded[32] = {};
    std::memcpy(padded, name.data(), std::min<size_t>(name.size(), 31));
    put(padded, 32);
  };
  // Eight letters without the terminating zero; the next field starts right behind them.
  put("RTM_0100", 8);
  putFloat(0.0f);
  const int32_t phases = kTrackPhases;
  const int32_t bones = kLevelBones;
  put(&phases, 4);
  put(&bones, 4);
  for (int32_t bone = 0; bone < kLevelBones; ++bone) putName("bone" + std::to_string(bone));
  for (int32_t phase = 0; phase < kTrackPhases; ++phase) {
    putFloat(static_cast<float>(phase) / (kTrackPhases - 1));
    for (int32_t bone = 0; bone < kLevelBones; ++bone) {
      putName("bone" + std::to_string(bone));
      Matrix4 matrix;
      // For bone 10 in phase 20 with a shift of 0.01 the angle is 0.2 + 0.2 = 0.4 radians.
      matrix.orientation.SetRotationY(0.02f * static_cast<float>(bone) +
                                      phaseShift * static_cast<float>(phase));
      matrix.position = {0.01f * bone, 0.02f * phase, 0.0f};
      // The orientation goes out column by column and the position follows: 12 floats, which with
      // the name makes 80 bytes a bone in each phase.
      for (int c = 0; c < 3; ++c) {
        const Vector3 column = matrix.orientation.Column(c);
        putFloat(column.x);
        putFloat(column.y);
        putFloat(column.z);
      }
      putFloat(matrix.position.x);
      putFloat(matrix.position.y);
      putFloat(matrix.position.z);
    }
  }
  Ref<AnimationRT> animation = new AnimationRT(skeleton, RString("bench.rtm"), false);
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.GetTotal()));
  animation->Load(in);
  return animation;
}

// Everything one evaluation needs, built ahead of the timing. The skeleton comes first, as the
// animations are loaded against it, and the animations and mask are complete before AddBlend puts
// them in the lists.
struct BlendSetup {
  explicit BlendSetup(bool withPivots) : skeleton(TreeSkeleton(withPivots)) {
    first = TrackAnimation(skeleton, 0.01f);
    second = TrackAnimation(skeleton, -0.02f);
    masked = TrackAnimation(skeleton, 0.03f);
    // Even bones only, at half strength. The peers repeat this choice with bone % 2 == 0, so the
    // step and the value have to change in both places.
    for (int32_t bone = 0; bone < kLevelBones; bone += 2) mask.Add(BlendAnimInfo{bone, 0.5f});
    // The two calls without a mask fill lists.plain in this order; the one with a mask fills
    // lists.masked.
    first->AddBlend(lists, 0.33f, 1.0f, nullptr, 1.0f, nullptr);
    second->AddBlend(lists, 0.71f, 0.4f, nullptr, 1.0f, nullptr);
    masked->AddBlend(lists, 0.52f, 1.0f, &mask, 0.8f, nullptr);
  }
  Ref<Skeleton> skeleton;
  Ref<AnimationRT> first;
  Ref<AnimationRT> second;
  Ref<AnimationRT> masked;
  BlendAnimSelections mask;
  AnimationBlendLists lists;
  LevelOfAllBones level;
};

// The tracks of one item decoded once: both phases of every bone.
struct DecodedItem {
  // All six arrays are indexed by bone; the names ending in a come from phaseA, those in b from
  // phaseB. The pivot peer uses quaternions and translations, the matrix peer the matrices.
  std::vector<Quaternion> qa, qb;
  std::vector<Vector3> pa, pb;
  std::vector<Matrix4> ma, mb;
  // Share of the second phase: 0 gives the first phase alone, 1 the second alone.
  float factor = 0.0f;
  float weight = 0.0f;
};

DecodedItem Decode(const AnimationBlendItem& item) {
  DecodedItem decoded;
  decoded.factor = item.factor;
  decoded.weight = item.weight;
  for (int32_t bone = 0; bone < kLevelBones; ++bone) {
    const BoneTransform a = item.animation->PhaseBone(*item.phaseA, bone);
    // An item without a second phase uses the first one twice, so blending between them gives the
    // same pose whatever the factor.
    const BoneTransform b =
        item.phaseB != nullptr ? item.animation->PhaseBone(*item.phaseB, bone) : a;
    decoded.qa.push_back(a.GetQuaternion());
    decoded.qb.push_back(b.GetQuaternion());
    decoded.pa.push_back(a.GetTranslation());
    decoded.pb.push_back(b.GetTranslation());
    decoded.ma.push_back(a.ToMatrix());
    decoded.mb.push_back(b.ToMatrix());
  }
  return decoded;
}

// Plain items keep their list order and the masked one comes last. The peers rely on that: they
// loop up to the last item and take the masked one with back().
std::vector<DecodedItem> DecodeAll(const BlendSetup& setup) {
  std::vector<DecodedItem> items;
  for (const AnimationBlendItem& item : setup.lists.plain) items.push_back(Decode(item));
  items.push_back(Decode(setup.lists.masked[0]));
  return items;
}

void BM_EvaluateLevel_Pivots(benchmark::State& state) {
  const BlendSetup setup(true);
  AutoArray<Matrix4> matrices;
  for (auto _ : state) {
    setup.lists.EvaluateLevel(matrices, setup.level, *setup.skeleton);
    benchmark::DoNotOptimize(matrices.Data());
  }
}
BENCHMARK(BM_EvaluateLevel_Pivots);

void BM_EvaluateLevelPeer_Pivots(benchmark::State& state) {
  const BlendSetup setup(true);
  // Decoded before the loop, so the peer's time covers blending and composing but not unpacking
  // the tracks.
  const std::vector<DecodedItem> items = DecodeAll(setup);
  const AutoArray<Vector3>& pivots = setup.skeleton->Pivots();
  std::vector<Matrix4> matrices(kLevelBones);
  for (auto _ : state) {
    for (int32_t bone = 0; bone < kLevelBones; ++bone) {
      Quaternion q;
      Vector3 p;
      // Stops before the masked item; written as i + 1 < size() because size() - 1 would wrap
      // around on an empty list.
      for (size_t i = 0; i + 1 < items.size(); ++i) {
        const DecodedItem& item = items[i];
        const Quaternion qi = AnimationSlerp(item.qa[bone], item.qb[bone], item.factor);
        const Vector3 pi = item.pa[bone] * (1.0f - item.factor) + item.pb[bone] * item.factor;
        // The first item sets the pose outright and its weight isn't used; the second is then
        // mixed in by its own weight.
        if (i == 0) {
          q = qi;
          p = pi;
        } else {
          q = AnimationSlerp(q, qi, item.weight);
          p = p * (1.0f - item.weight) + pi * item.weight;
        }
      }
      if (bone % 2 == 0) {
        const DecodedItem& item = items.back();
        const Quaternion qm = AnimationSlerp(item.qa[bone], item.qb[bone], item.factor);
        const Vector3 pm = item.pa[bone] * (1.0f - item.factor) + item.pb[bone] * item.factor;
        // 0.4 is the mask's 0.5 times the 0.8 given to AddBlend for the masked item; the remaining
        // 0.6 stays with the plain pose.
        q = AnimationSlerp(q, qm, 0.4f);
        p = p * 0.6f + pm * 0.4f;
      }
      Matrix4 local;
      local.orientation = QuaternionOrientation(q);
      // Makes the bone turn about its pivot: applied to the pivot itself, the matrix gives R *
      // pivot + p - R * pivot = p.
      local.position = p - local.orientation * pivots[bone];
      // The parent's slot already holds its final matrix, since its number is lower and the bones
      // are visited in rising order.
      matrices[static_cast<size_t>(bone)] =
          bone == 0 ? local : matrices[static_cast<size_t>((bone - 1) / 2)] * local;
    }
    benchmark::DoNotOptimize(matrices.data());
  }
}
BENCHMARK(BM_EvaluateLevelPeer_Pivots);

void BM_EvaluateLevel_Matrices(benchmark::State& state) {
  const BlendSetup setup(false);
  AutoArray<Matrix4> matrices;
  for (auto _ : state) {
    setup.lists.EvaluateLevel(matrices, setup.level, *setup.skeleton);
    benchmark::DoNotOptimize(matrices.Data());
  }
}
BENCHMARK(BM_EvaluateLevel_Matrices);

void BM_EvaluateLevelPeer_Matrices(benchmark::State& state) {
  const BlendSetup setup(false);
  const std::vector<DecodedItem> items = DecodeAll(setup);
  std::vector<Matrix4> matrices(kLevelBones);
  for (auto _ : state) {
    for (int32_t bone = 0; bone < kLevelBones; ++bone) {
      Matrix4 sum;
      // AddScaled accumulates, so the sum has to start from zero for each bone.
      sum.SetZero();
      for (size_t i = 0; i + 1 < items.size(); ++i) {
        const DecodedItem& item = items[i];
        // The item's weight is split between its two phases: a factor of 0.25 and a weight of 0.4
        // give 0.3 and 0.1.
        sum.AddScaled(item.ma[bone], (1.0f - item.factor) * item.weight);
        sum.AddScaled(item.mb[bone], item.factor * item.weight);
      }
      if (bone % 2 == 0) {
        const DecodedItem& item = items.back();
        Matrix4 blended;
        // Same 0.6 and 0.4 split as in the pivot peer, here on matrices. It goes to a separate
        // matrix because the scaled sum has to be complete before the masked phases are added.
        blended.Scale(sum, 0.6f);
        blended.AddScaled(item.ma[bone], (1.0f - item.factor) * item.weight * 0.4f);
        blended.AddScaled(item.mb[bone], item.factor * item.weight * 0.4f);
        sum = blended;
      }
      matrices[static_cast<size_t>(bone)] =
          bone == 0 ? sum : matrices[static_cast<size_t>((bone - 1) / 2)] * sum;
    }
    benchmark::DoNotOptimize(matrices.data());
  }
}
BENCHMARK(BM_EvaluateLevelPeer_Matrices);

}  // namespace
