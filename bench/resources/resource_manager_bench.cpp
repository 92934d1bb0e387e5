// The resource manager beside its peers, in one run:
//  - BM_GetObjectFirstLoad: GetObject (and Release) of 1,000 distinct
//    small effect files of a mounted PACK archive, each a first load (the
//    cache is freed between rounds, outside the timing);
//  - BM_ReadEffectBytes: its peer, opening and reading the same 1,000
//    files' bytes through the same file system;
//  - BM_GetObjectLoaded: GetObject and Release of a loaded name (another
//    reference keeps it live);
//  - BM_GetObjectCachedRoundTrip: the same with no other reference, so
//    each Release moves it to the cache and each GetObject back;
//  - BM_MutexMapFind: their peer, std::unordered_map<uint64_t, void*>::find
//    behind a std::mutex.
// The figures to read: ReadEffectBytes / GetObjectFirstLoad (target at
// least 0.5) and GetObjectLoaded / MutexMapFind (target at most 2).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "resources/resource_manager.h"
#include "src/base_world/particles/particle_system.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"
#include "tools/pack_writer/pack_writer.h"
#include "tools/ptc_writer/ptc_writer.h"

namespace zrn {
namespace {

constexpr int kEffects = 1000;

std::string EffectName(int index) {
  char name[32];
  std::snprintf(name, sizeof name, "fx/e%04d.ptc", index);
  return name;
}

// 1,000 one-emitter effects in an archive, mounted; a particle system and
// a manager over them.
class EffectArchive {
 public:
  EffectArchive() {
    std::string current;
    std::string keywords;
    std::string error;
    ptc_writer::WriteBothForms("effect 0.25\nemitter smoke\nMaxNum 4\nBirthRate 2\nLifeTime 1\n",
                               current, keywords, error);
    tools::PackWriter pack;
    for (int i = 0; i < kEffects; ++i) {
      names.push_back(EffectName(i));
      pack.AddFile(names.back(), current);
    }
    const std::string archive = temp_.Write("effects.pac", pack.Finish()).string();
    fileSystem.AddPath(archive.c_str(), 0, "effects", 10, 0);
    SetFileSystem(&fileSystem);
    system_.MakeCurrent();
    manager = std::make_unique<IResourceManager>();
  }
  ~EffectArchive() {
    manager.reset();
    SetFileSystem(nullptr);
  }

  std::vector<std::string> names;
  IFileSystemPosix fileSystem{false};
  std::unique_ptr<IResourceManager> manager;

 private:
  vorn::test::TempDir temp_;
  ParticleSystem system_;
};

void BM_GetObjectFirstLoad(benchmark::State& state) {
  EffectArchive archive;
  std::vector<ResourceName> names;
  for (const std::string& name : archive.names) names.push_back(ResourceName::FromName(name.c_str()));
  for (auto _ : state) {
    for (const ResourceName& name : names) {
      ResourceObject* const object = archive.manager->GetObject(name, 0);
      benchmark::DoNotOptimize(object);
      object->Release();
    }
    state.PauseTiming();
    archive.manager->FreeCached();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEffects);
}

void BM_ReadEffectBytes(benchmark::State& state) {
  EffectArchive archive;
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    for (const std::string& name : archive.names) {
      VFile* const file = archive.fileSystem.OpenFile(name.c_str(), kFileOpenRead);
      benchmark::DoNotOptimize(file->Read(buffer.data(), file->GetSize()));
      file->Close();
    }
  }
  state.SetItemsProcessed(state.iterations() * kEffects);
}

void BM_GetObjectLoaded(benchmark::State& state) {
  EffectArchive archive;
  const ResourceName name = ResourceName::FromName(archive.names[0].c_str());
  ResourceObject* const kept = archive.manager->GetObject(name, 0);
  for (auto _ : state) {
    ResourceObject* const object = archive.manager->GetObject(name, 0);
    benchmark::DoNotOptimize(object);
    object->Release();
  }
  kept->Release();
  state.SetItemsProcessed(state.iterations());
}

void BM_GetObjectCachedRoundTrip(benchmark::State& state) {
  EffectArchive archive;
  const ResourceName name = ResourceName::FromName(archive.names[0].c_str());
  archive.manager->GetObject(name, 0)->Release();
  for (auto _ : state) {
    ResourceObject* const object = archive.manager->GetObject(name, 0);
    benchmark::DoNotOptimize(object);
    object->Release();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_MutexMapFind(benchmark::State& state) {
  std::unordered_map<uint64_t, void*> map;
  std::vector<int> values(kEffects);
  for (int i = 0; i < kEffects; ++i)
    map.emplace(ResourceName::FromName(EffectName(i).c_str()).Id(), &values[static_cast<size_t>(i)]);
  std::mutex lock;
  const uint64_t key = ResourceName::FromName(EffectName(0).c_str()).Id();
  for (auto _ : state) {
    const std::lock_guard<std::mutex> hold(lock);
    benchmark::DoNotOptimize(map.find(key));
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_GetObjectFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEffectBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetObjectLoaded);
BENCHMARK(BM_GetObjectCachedRoundTrip);
BENCHMARK(BM_MutexMapFind);

}  // namespace
}  // namespace zrn
