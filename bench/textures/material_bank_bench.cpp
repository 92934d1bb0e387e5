// The material bank's requests of 1,000 known interned names beside an
// std::unordered_map look-up of the same keys, and reading 1,000 version 13
// material records beside copying their bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "textures/tex_material.h"

namespace material_bank_bench {

constexpr int kNames = 1'000;

std::string NameOf(int i) {
  return "#bench_material_" + std::to_string(i * 7919 % 100'003);
}

// 1,000 materials held in the bank, and the same ones in the peer's map.
struct KnownNames {
  KnownNames() {
    for (int i = 0; i < kNames; ++i) {
      MaterialRequest key(NameOf(i).c_str());
      Ref<TexMaterial> material = GetMaterialBank().Request(key);
      peer.emplace(NameOf(i), material);
      keys.push_back(std::move(key));
      names.push_back(NameOf(i));
      held.push_back(std::move(material));
    }
  }
  ~KnownNames() {
    peer.clear();
    held.clear();
    GetMaterialBank().FreeAll();
  }

  const ReportLinesWhileSilenced silenced;
  std::vector<MaterialRequest> keys;
  std::vector<std::string> names;
  std::vector<Ref<TexMaterial>> held;
  std::unordered_map<std::string, Ref<TexMaterial>> peer;
};

void BM_TexMaterialBank_RequestKnown(benchmark::State& state) {
  KnownNames known;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetMaterialBank().Request(known.keys[i]));
    i = (i + 1) % known.keys.size();
  }
}
BENCHMARK(BM_TexMaterialBank_RequestKnown);

void BM_UnorderedMapPeer_Find(benchmark::State& state) {
  KnownNames known;
  size_t i = 0;
  for (auto _ : state) {
    Ref<TexMaterial> found = known.peer.find(known.names[i])->second;
    benchmark::DoNotOptimize(found);
    i = (i + 1) % known.names.size();
  }
}
BENCHMARK(BM_UnorderedMapPeer_Find);

// 1,000 version 13 records of materials with three stages.
std::string Records() {
  QOStrStream out;
  SerializeBinStream writer(out);
  for (int i = 0; i < kNames; ++i) {
    TexMaterial material(MaterialRequest("bench.rvmat"), true);
    material.pixelShaderID = PixelShaderID::NormalMapSpecularMap;
    material.lastStage = 2;
    material.texGenCount = 3;
    for (int s = 0; s <= 2; ++s) {
      material.stages[static_cast<size_t>(s)].texture =
          LoadTexture(("data\\bench_" + std::to_string(s) + ".paa").c_str());
      material.stages[static_cast<size_t>(s)].texGen = s;
    }
    material.SerializeBin(writer);
  }
  return std::string(out.GetData(), out.GetTotal());
}

void BM_TexMaterial_Read1000Records(benchmark::State& state) {
  const ReportLinesWhileSilenced silenced;
  const std::string bytes = Records();
  for (auto _ : state) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream reader(in);
    for (int i = 0; i < kNames; ++i) {
      TexMaterial material(MaterialRequest("bench.rvmat"), true);
      benchmark::DoNotOptimize(material.SerializeBin(reader));
    }
  }
}
BENCHMARK(BM_TexMaterial_Read1000Records);

void BM_CopyRecordBytes(benchmark::State& state) {
  const std::string bytes = Records();
  std::vector<char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyRecordBytes);

}  // namespace material_bank_bench
