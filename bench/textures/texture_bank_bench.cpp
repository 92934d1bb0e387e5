// The texture bank's loads of 10,000 names it holds (half of them live,
// half waiting in its cache) beside an std::unordered_map look-up of the
// same names, and a face's surface asked of 1,000 faces beside reading the
// surface pointer of each face's material.

#include <benchmark/benchmark.h>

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

// A model's faces: each with a material, half of which name a surface, and
// a texture.
struct Faces {
  Faces() {
    surface = new SurfaceInfo;
    for (int i = 0; i < kFaces; ++i) {
      Ref<TexMaterial> material =
          new TexMaterial(MaterialRequest(("$bench" + std::to_string(i)).c_str()), true);
      if (i % 2 == 0) material->surfaceInfo = surface;
      materials.push_back(std::move(material));
      textures.push_back(bank.Load(NameOf(i).c_str()));
    }
  }

  TextBankDummy bank;
  Ref<SurfaceInfo> surface;
  std::vector<Ref<TexMaterial>> materials;
  std::vector<Ref<Texture>> textures;
};

void BM_FaceSurfaceInfo(benchmark::State& state) {
  Faces faces;
  for (auto _ : state) {
    for (int i = 0; i < kFaces; ++i) {
      benchmark::DoNotOptimize(&FaceSurfaceInfo(faces.materials[static_cast<size_t>(i)].Get(),
                                                faces.textures[static_cast<size_t>(i)].Get()));
    }
  }
}
BENCHMARK(BM_FaceSurfaceInfo);

void BM_MaterialSurfacePointer(benchmark::State& state) {
  Faces faces;
  for (auto _ : state) {
    for (int i = 0; i < kFaces; ++i)
      benchmark::DoNotOptimize(faces.materials[static_cast<size_t>(i)]->surfaceInfo.Get());
  }
}
BENCHMARK(BM_MaterialSurfacePointer);

}  // namespace texture_bank_bench
