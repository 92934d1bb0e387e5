// The material system beside its peers, in one run:
//  - BM_GetMaterialMixedCase: GetMaterial (and Release) of 10,000 materials
//    by names whose letter case differs from the stored one;
//  - BM_LoweredMapFind: its peer, the lower-cased query found in a
//    std::unordered_map of lower-cased names;
//  - BM_SetParamFloatUnchanged: SetParamFloat of the value already stored;
//  - BM_PlainFloatStore: its peer, a float written through a pointer.
// The figures to read: GetMaterialMixedCase / LoweredMapFind (target at
// most 1.5) and SetParamFloatUnchanged / PlainFloatStore (target at most 3).

#include <benchmark/benchmark.h>

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "materials/material.h"
#include "materials/material_system.h"

namespace zrn {
namespace {

constexpr int kMaterials = 10000;

class BenchClass final : public MaterialClass {
 public:
  explicit BenchClass(IMaterialSystem& owner) : MaterialClass(owner) {
    row = AddParameter(MaterialVarDef(1, 0, "Scale", 4, "1", "slider", nullptr, ""));
  }
  void GetClassName(const char*& name) const override { name = "MatBench"; }
  bool MatchesFilter(const MaterialFilter&) const override { return true; }
  uint32_t row;
};

std::string StoredName(int i) {
  return "Data/Materials/Rock" + std::to_string(i) + ".emat";
}

std::string AskedName(int i) {
  std::string name = StoredName(i);
  for (size_t c = 0; c < name.size(); c += 2)
    name[c] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[c])));
  return name;
}

struct Fixture {
  Fixture() : system(nullptr, nullptr, false) {
    auto made = std::make_unique<BenchClass>(system);
    benchClass = made.get();
    system.RegisterClass(std::move(made));
    for (int i = 0; i < kMaterials; ++i) {
      Material* const material =
          system.GetOrCreateMaterial(ResourceName::FromName(StoredName(i).c_str()));
      material->SetClass(benchClass);
      material->Prepare();
      asked.push_back(ResourceName::FromName(AskedName(i).c_str()));
      askedTexts.push_back(AskedName(i));
    }
  }
  IMaterialSystem system;
  BenchClass* benchClass;
  std::vector<ResourceName> asked;
  std::vector<std::string> askedTexts;
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_GetMaterialMixedCase(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  int i = 0;
  for (auto _ : state) {
    Material* const material = fixture.system.GetMaterial(fixture.asked[i], 0, false);
    benchmark::DoNotOptimize(material);
    material->Release();
    i = i + 1 == kMaterials ? 0 : i + 1;
  }
}
BENCHMARK(BM_GetMaterialMixedCase);

void BM_LoweredMapFind(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  std::unordered_map<std::string, Material*> byName;
  for (Material* material : fixture.system.GetMaterials()) {
    std::string lowered = material->NameText();
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    byName.emplace(std::move(lowered), material);
  }
  int i = 0;
  for (auto _ : state) {
    std::string lowered = fixture.askedTexts[i];
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Material* const material = byName.find(lowered)->second;
    material->AddRef();
    benchmark::DoNotOptimize(material);
    material->Release();
    i = i + 1 == kMaterials ? 0 : i + 1;
  }
}
BENCHMARK(BM_LoweredMapFind);

void BM_SetParamFloatUnchanged(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  Material* const material = fixture.system.GetMaterials().front();
  // Callers keep the row index in a variable of their own.
  const uint32_t row = fixture.benchClass->row;
  material->SetParamFloat(row, 2.0f);
  const float value = 2.0f;
  for (auto _ : state) {
    material->SetParamFloat(row, value);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetParamFloatUnchanged);

void BM_PlainFloatStore(benchmark::State& state) {
  float stored = 0;
  float* const target = &stored;
  benchmark::DoNotOptimize(target);
  const float value = 2.0f;
  for (auto _ : state) {
    *target = value;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainFloatStore);

}  // namespace
}  // namespace zrn
