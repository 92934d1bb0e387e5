// Loading a binarized animation of 1,000 phases of 80 bones (each phase a
// compressed block) through AnimationRT::Load, beside its peer: reading the
// same blocks and decoding them with liblzo2's lzo1x_decompress_safe. Both
// report bytes of file a second.

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>

#include <cmath>
#include <string>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "modelanim/skeletal/animation_rt.h"

namespace {

constexpr int32_t kPhases = 1000;
constexpr int32_t kBones = 80;

Ref<Skeleton> FlatSkeleton() {
  Ref<SkeletonSource> source = new SkeletonSource(RString("bench_skeleton"));
  for (int32_t i = 0; i < kBones; ++i) {
    SkeletonBone bone;
    InternString(bone.name, ("b" + std::to_string(i)).c_str());
    source->bones.Add(bone);
  }
  source->BuildHierarchy();
  return new Skeleton(InternedString("bench_skeleton"), source);
}

// The file, and its compressed blocks as liblzo2 made them.
struct BinarizedFile {
  std::string bytes;
  std::vector<std::vector<unsigned char>> packedBlocks;
  std::vector<size_t> blockSizes;
};

std::vector<unsigned char> Pack(const void* data, size_t size) {
  std::vector<unsigned char> packed(size + size / 16 + 67);
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint packedSize = 0;
  lzo1x_1_compress(static_cast<const unsigned char*>(data), size, packed.data(), &packedSize,
                   work.data());
  packed.resize(packedSize);
  return packed;
}

BinarizedFile MakeFile() {
  lzo_init();
  BinarizedFile file;
  QOStrStream out;
  SerializeBinStream stream(out);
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
  for (int32_t i = 0; i < kPhases; ++i)
    times[static_cast<size_t>(i)] = static_cast<float>(i) / (kPhases - 1);
  int32_t timeCount = kPhases;
  stream.Transfer(timeCount);
  stream.TransferBuffer(times.data(), kPhases * 4, true);
  file.packedBlocks.push_back(Pack(times.data(), times.size() * 4));
  file.blockSizes.push_back(times.size() * 4);
  std::vector<uint8_t> block(static_cast<size_t>(kBones) * BoneTransform::kBytes);
  for (int32_t phase = 0; phase < kPhases; ++phase) {
    for (int32_t bone = 0; bone < kBones; ++bone) {
      Matrix4 matrix;
      matrix.orientation.SetRotationY(0.001f * static_cast<float>(phase * bone));
      matrix.position = {0.01f * bone, std::sin(0.01f * phase), 0};
      BoneTransform::FromMatrix(matrix).Write(block.data() + bone * BoneTransform::kBytes);
    }
    int32_t count = kBones;
    stream.Transfer(count);
    stream.TransferBuffer(block.data(), static_cast<int32_t>(block.size()), true);
    file.packedBlocks.push_back(Pack(block.data(), block.size()));
    file.blockSizes.push_back(block.size());
  }
  file.bytes.assign(out.GetData(), out.GetTotal());
  return file;
}

const BinarizedFile& File() {
  static const BinarizedFile file = MakeFile();
  return file;
}

void BM_AnimationLoad_Binarized(benchmark::State& state) {
  const BinarizedFile& file = File();
  const Ref<Skeleton> skeleton = FlatSkeleton();
  for (auto _ : state) {
    const Ref<AnimationRT> animation = new AnimationRT(skeleton, RString("bench.rtm"), false);
    QIStrStream in(file.bytes.data(), static_cast<int32_t>(file.bytes.size()));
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
    std::vector<std::vector<unsigned char>> decoded(file.packedBlocks.size());
    for (size_t i = 0; i < file.packedBlocks.size(); ++i) {
      decoded[i].resize(file.blockSizes[i]);
      lzo_uint length = file.blockSizes[i];
      lzo1x_decompress_safe(file.packedBlocks[i].data(), file.packedBlocks[i].size(),
                            decoded[i].data(), &length, nullptr);
    }
    benchmark::DoNotOptimize(decoded.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(File().bytes.size()));
}
BENCHMARK(BM_AnimationLoadPeer_Binarized)->Unit(benchmark::kMillisecond);

}  // namespace
