// The texture bank's loads of 10,000 names it holds (half of them live,
// half waiting in its cache) beside an std::unordered_map look-up of the
// same names, and a face's surface asked of 1,000 face sections beside
// reading the surface pointer of each section's material.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "textures/material_queries.h"
#include "textures/tex_material.h"
#include "textures/texture.h"

namespace texture_bank_bench {

constexpr int kNames = 10'000;
constexpr int kFaces = 1'000;

std::string NameOf(int i) {
  return "data\\bench\\texture_" + std::to_string(i * 7919 % 100'003) + "_co.paa";
}

struct KnownTextures {
  KnownTextures() {
    previous = InstallTextBank(&bank);
    for (int i = 0; i < kNames; ++i) {
      names.push_back(NameOf(i));
      Ref<Texture> texture = LoadTexture(names.back().c_str());
      peer.emplace(names.back(), texture.Get());
      // Every other one waits in the cache.
      if (i % 2 == 0) held.push_back(std::move(texture));
    }
  }
  ~KnownTextures() {
    peer.clear();
    held.clear();
    InstallTextBank(previous);
  }

  TextBankDummy bank;
  AbstractTextBank* previous = nullptr;
  std::vector<std::string> names;
  std::vector<Ref<Texture>> held;
  std::unordered_map<std::string, Texture*> peer;
};

void BM_LoadTexture_Known(benchmark::State& state) {
  KnownTextures known;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadTexture(known.names[i].c_str()));
    i = (i + 1) % known.names.size();
  }
}
BENCHMARK(BM_LoadTexture_Known);

void BM_TextureNamesPeer_Find(benchmark::State& state) {
  KnownTextures known;
  size_t i = 0;
  for (auto _ : state) {
    Ref<Texture> found = known.peer.find(known.names[i])->second;
    benchmark::DoNotOptimize(found);
    i = (i + 1) % known.names.size();
  }
}
BENCHMARK(BM_TextureNamesPeer_Find);

// A model's face sections, each holding its texture and material side by
// side as a level's sections do; half of the materials name a surface.
struct Faces {
  struct Section {
    Ref<Texture> texture;
    Ref<TexMaterial> material;
  };
  Faces() {
    surface = new SurfaceInfo;
    for (int i = 0; i < kFaces; ++i) {
      Ref<TexMaterial> material =
          new TexMaterial(MaterialRequest(("$bench" + std::to_string(i)).c_str()), true);
      if (i % 2 == 0) material->surfaceInfo = surface;
      sections.push_back({bank.Load(NameOf(i).c_str()), std::move(material)});
    }
  }

  TextBankDummy bank;
  Ref<SurfaceInfo> surface;
  std::vector<Section> sections;
};

void BM_FaceSurfaceInfo(benchmark::State& state) {
  Faces faces;
  for (auto _ : state) {
    uintptr_t seen = 0;
    for (const Faces::Section& section : faces.sections)
      seen += reinterpret_cast<uintptr_t>(
          &FaceSurfaceInfo(section.material.Get(), section.texture.Get()));
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_FaceSurfaceInfo);

void BM_MaterialSurfacePointer(benchmark::State& state) {
  Faces faces;
  for (auto _ : state) {
    // Summed: a pointer read handed to DoNotOptimize one by one may stay a
    // memory operand, and the material would never be read at all.
    uintptr_t seen = 0;
    for (const Faces::Section& section : faces.sections)
      seen += reinterpret_cast<uintptr_t>(section.material->surfaceInfo.Get());
    benchmark::DoNotOptimize(seen);
  }
}
BENCHMARK(BM_MaterialSurfacePointer);

}  // namespace texture_bank_bench
