// The material bank's requests of 1,000 known interned names beside an
// std::unordered_map look-up of the same keys, and reading 1,000 version 13
// material records beside copying their bytes and beside reading the same
// bytes field by field into a plain struct whose texture names are looked up
// in an std::unordered_map (a copy resolves no name; that peer does); both
// readers also as a model keeps what it reads, without the destruction.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "textures/lower_case_name.h"
#include "textures/tex_material.h"
#include "textures/tex_material_record_memo.h"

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

// The records of one file, read as a model's are: one memo of resolved
// names for the file, each record into a new material of its key.
void BM_TexMaterial_Read1000Records(benchmark::State& state) {
  const ReportLinesWhileSilenced silenced;
  const std::string bytes = Records();
  const MaterialRequest key("bench.rvmat");
  for (auto _ : state) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream reader(in);
    MaterialRecordMemo names;
    for (int i = 0; i < kNames; ++i) {
      bool refused = false;
      const TexMaterial material(key, reader, &refused, &names);
      benchmark::DoNotOptimize(refused);
    }
  }
}
BENCHMARK(BM_TexMaterial_Read1000Records);

// Room for 1,000 objects made and kept, as a model keeps the materials it
// reads: the reader does not pay for their destruction, which runs untimed,
// and neither reader pays for allocation (the same for both).
template <class T>
class KeptObjects {
 public:
  KeptObjects() : slots_(kNames) {}
  ~KeptObjects() { Destroy(); }
  KeptObjects(const KeptObjects&) = delete;
  KeptObjects& operator=(const KeptObjects&) = delete;

  template <class... Args>
  T& Make(size_t index, Args&&... args) {
    T* const made = new (slots_[index].bytes) T(std::forward<Args>(args)...);
    made_.push_back(made);
    return *made;
  }
  void Destroy() {
    for (T* const made : made_) made->~T();
    made_.clear();
  }

 private:
  struct alignas(T) Slot {
    std::byte bytes[sizeof(T)];
  };
  std::vector<Slot> slots_;
  std::vector<T*> made_;
};

void BM_TexMaterial_Read1000RecordsKept(benchmark::State& state) {
  const ReportLinesWhileSilenced silenced;
  const std::string bytes = Records();
  const MaterialRequest key("bench.rvmat");
  KeptObjects<TexMaterial> kept;
  for (auto _ : state) {
    QIStrStream in(bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeBinStream reader(in);
    MaterialRecordMemo names;
    for (size_t i = 0; i < kNames; ++i) {
      bool refused = false;
      benchmark::DoNotOptimize(&kept.Make(i, key, reader, &refused, &names));
      benchmark::DoNotOptimize(refused);
    }
    state.PauseTiming();
    kept.Destroy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TexMaterial_Read1000RecordsKept);

// The peer that resolves names: the same record bytes, field by field, into
// a plain struct, each texture name lowered on the stack and looked up in an
// std::unordered_map of the textures (no string made per look-up).
struct PlainStage {
  int32_t filter = 0;
  Ref<Texture> texture;
  int32_t texGen = 0;
  uint8_t useWorldEnvMap = 0;
};
struct PlainRecord {
  std::array<float, 32> colors{};
  float specularPower = 0.0f;
  std::array<int32_t, 4> shadersAndModes{};
  std::string surface;
  uint32_t renderFlags = 0;
  std::array<PlainStage, TexMaterial::kStageCount> stages;
  std::array<std::array<float, 13>, TexMaterial::kTexGenCount> texGens{};
  PlainStage stageTI;
};

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using TextureMap = std::unordered_map<std::string, Ref<Texture>, NameHash, std::equal_to<>>;

class PlainReader {
 public:
  PlainReader(const std::string& bytes, const TextureMap& textures)
      : at_(bytes.data()), textures_(textures) {}
  void Read(PlainRecord& record) {
    Word();  // the version, 13
    for (float& value : record.colors) value = Float();
    record.specularPower = Float();
    for (int32_t& value : record.shadersAndModes) value = static_cast<int32_t>(Word());
    record.surface = Name();
    Word();  // one flag word
    record.renderFlags = Word();
    const uint32_t stageTotal = Word();
    const uint32_t texGenTotal = Word();
    for (uint32_t i = 0; i < stageTotal; ++i) ReadStage(record.stages[i]);
    for (uint32_t i = 0; i < texGenTotal; ++i) {
      for (float& value : record.texGens[i]) value = Float();
    }
    ReadStage(record.stageTI);
  }

 private:
  uint32_t Word() {
    uint32_t word;
    std::memcpy(&word, at_, 4);
    at_ += 4;
    return word;
  }
  float Float() {
    float value;
    std::memcpy(&value, at_, 4);
    at_ += 4;
    return value;
  }
  std::string_view Name() {
    const std::string_view name(at_);
    at_ += name.size() + 1;
    return name;
  }
  void ReadStage(PlainStage& stage) {
    stage.filter = static_cast<int32_t>(Word());
    const std::string_view name = Name();
    char lowered[128];
    CopyLowerCase(name.data(), name.size(), lowered);
    const auto found = textures_.find(std::string_view(lowered, name.size()));
    stage.texture = found != textures_.end() ? found->second : Ref<Texture>();
    stage.texGen = static_cast<int32_t>(Word());
    stage.useWorldEnvMap = static_cast<uint8_t>(*at_++);
  }

  const char* at_;
  const TextureMap& textures_;
};

// The peer's own table of the records' textures, held as ours are.
TextureMap PeerTextures() {
  TextureMap textures;
  for (int s = 0; s <= 2; ++s) {
    const std::string name = "data\\bench_" + std::to_string(s) + ".paa";
    textures.emplace(name, LoadTexture(name.c_str()));
  }
  return textures;
}

void BM_PlainStructPeer_Read1000Records(benchmark::State& state) {
  const ReportLinesWhileSilenced silenced;
  const std::string bytes = Records();
  const TextureMap textures = PeerTextures();
  for (auto _ : state) {
    PlainReader reader(bytes, textures);
    for (int i = 0; i < kNames; ++i) {
      PlainRecord record;
      reader.Read(record);
      benchmark::DoNotOptimize(record);
    }
  }
}
BENCHMARK(BM_PlainStructPeer_Read1000Records);

// The peer on the same terms: its records made in place and kept, their
// destruction untimed.
void BM_PlainStructPeer_Read1000RecordsKept(benchmark::State& state) {
  const ReportLinesWhileSilenced silenced;
  const std::string bytes = Records();
  const TextureMap textures = PeerTextures();
  KeptObjects<PlainRecord> kept;
  for (auto _ : state) {
    PlainReader reader(bytes, textures);
    for (size_t i = 0; i < kNames; ++i) {
      PlainRecord& record = kept.Make(i);
      reader.Read(record);
      benchmark::DoNotOptimize(&record);
    }
    state.PauseTiming();
    kept.Destroy();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainStructPeer_Read1000RecordsKept);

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
