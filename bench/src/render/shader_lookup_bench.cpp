// GetShader of 1,000 known keys (names in mixed case, defines in any
// order), beside a std::unordered_map keyed by the same name, kind and
// defines, which folds the name's case and sorts the defines of every
// request as the renderer does: the bound is at most 1.2 times the map's
// time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/render/shader_keys.h"
#include "src/render/zrn_renderer.h"
#include "src/render/zrn_rendshaders.h"

namespace {

using namespace zrn;

constexpr int kKeys = 1000;

// One request as a material asks it: the texts are the caller's.
struct Request {
  std::string name;
  int32_t kind;
  std::vector<std::pair<std::string, std::string>> texts;
  std::vector<ShaderKeyDefine> defines;
};

std::vector<Request> MakeRequests() {
  static const char* const kDefines[] = {"COL", "NORM", "PERSP", "MSAA", "CASCADES", "SKIN"};
  std::vector<Request> requests(kKeys);
  for (int key = 0; key < kKeys; ++key) {
    Request& request = requests[key];
    request.name =
        (key % 2 == 0 ? "World/VS_Object" : "postprocess/ps_Filter") + std::to_string(key / 8);
    request.kind = key % 2 == 0 ? 3 : 4;
    // Up to three defines, the last first, so every request is sorted.
    for (int define = (key % 8) % 4 - 1; define >= 0; --define)
      request.texts.emplace_back(kDefines[(key + define) % 6], std::to_string(define));
    for (const auto& [name, value] : request.texts)
      request.defines.push_back({name.c_str(), value.c_str()});
  }
  return requests;
}

void BM_GetShaderKnownKeys(benchmark::State& run) {
  IRenderer renderer;
  const std::vector<Request> requests = MakeRequests();
  for (const Request& request : requests)
    renderer
        .GetShader(request.name.c_str(), request.kind, request.defines.data(),
                   static_cast<uint32_t>(request.defines.size()))
        ->Release();
  for (auto _ : run) {
    for (const Request& request : requests) {
      KeyedShader* const shader =
          renderer.GetShader(request.name.c_str(), request.kind, request.defines.data(),
                             static_cast<uint32_t>(request.defines.size()));
      benchmark::DoNotOptimize(shader);
      shader->Release();
    }
  }
  run.SetItemsProcessed(run.iterations() * kKeys);
}
BENCHMARK(BM_GetShaderKnownKeys);

// The plain standard form of the same lookup.
struct MapKey {
  std::string name;
  int32_t kind;
  std::vector<std::pair<std::string, std::string>> defines;
  bool operator==(const MapKey&) const = default;
};
struct MapKeyHash {
  size_t operator()(const MapKey& key) const {
    size_t hash = std::hash<std::string>()(key.name) ^ static_cast<size_t>(key.kind);
    for (const auto& [name, value] : key.defines)
      hash = hash * 31 + std::hash<std::string>()(name) * 7 + std::hash<std::string>()(value);
    return hash;
  }
};
struct CountedObject {
  std::atomic<int32_t> references{1};
};

MapKey KeyOf(const Request& request) {
  MapKey key{request.name, request.kind, {}};
  for (char& c : key.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const ShaderKeyDefine& define : request.defines)
    key.defines.emplace_back(define.name, define.value != nullptr ? define.value : "");
  std::sort(key.defines.begin(), key.defines.end());
  key.defines.erase(std::unique(key.defines.begin(), key.defines.end()), key.defines.end());
  return key;
}

void BM_UnorderedMapKnownKeys(benchmark::State& run) {
  const std::vector<Request> requests = MakeRequests();
  std::unordered_map<MapKey, std::unique_ptr<CountedObject>, MapKeyHash> map;
  for (const Request& request : requests)
    map.try_emplace(KeyOf(request), std::make_unique<CountedObject>());
  for (auto _ : run) {
    for (const Request& request : requests) {
      CountedObject* const object = map.find(KeyOf(request))->second.get();
      object->references.fetch_add(1, std::memory_order_relaxed);
      benchmark::DoNotOptimize(object);
      object->references.fetch_sub(1, std::memory_order_acq_rel);
    }
  }
  run.SetItemsProcessed(run.iterations() * kKeys);
}
BENCHMARK(BM_UnorderedMapKnownKeys);

}  // namespace
