// Meshes beside their peers, in one run:
//  - BM_GetObjectMeshes: GetObject (and Release) of 100 distinct files the
//    size of the sample crate (two levels, two parts, a collision chunk) in
//    a mounted PACK archive, each a first load (the cache is freed between
//    rounds, outside the timing);
//  - BM_GetObjectMeshesAsync: the same with flag 1, running the manager's
//    Update until every load has finished;
//  - BM_ReadMeshBytes: their peer, opening and reading the same 100 files'
//    bytes through the same file system;
//  - BM_ZLibInputStream: inflating the crate's level blocks through
//    ZLibInputStream over a memory stream, part by part and on one inflate
//    state for the file, as the reader does;
//  - BM_ZLibUncompress: its peer, zlib's uncompress of the same blocks.
// The figures to read: ReadMeshBytes / GetObjectMeshes and ReadMeshBytes /
// GetObjectMeshesAsync (target at least 0.5), ZLibInputStream /
// ZLibUncompress (target at most 1.2).

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "core/zrn/input_stream.h"
#include "resources/meshes/mesh_object.h"
#include "resources/meshes/zlib_input_stream.h"
#include "resources/resource_loader_hooks.h"
#include "resources/resource_manager.h"
#include "src/system/file_access.h"
#include "src/system/file_system_posix.h"
#include "tests/support/temp_dir.h"
#include "tools/mesh_builder/mesh_builder.h"
#include "tools/pack_writer/pack_writer.h"

namespace zrn {
namespace {

constexpr int kMeshes = 100;

mesh_builder::MeshDescription SampleCrate() {
  mesh_builder::MeshDescription crate;
  crate.box = {-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  crate.lodReferenceSize = 1;
  crate.materials = {"meshes/crate_wood", "meshes/crate_metal"};
  mesh_builder::LevelDescription fine;
  fine.parts.push_back(mesh_builder::BoxPart(0.5f, 0.5f, 0.5f, 0));
  fine.parts.push_back(mesh_builder::BoxPart(0.52f, 0.05f, 0.52f, 1));
  mesh_builder::LevelDescription coarse;
  coarse.parts.push_back(mesh_builder::BoxPart(0.5f, 0.5f, 0.5f, 0));
  crate.levels = {fine, coarse};
  crate.collisionBoxes.push_back({"crate", "material/wood", {0, 0, 0}, {0.5f, 0.5f, 0.5f}});
  return crate;
}

class MeshArchive {
 public:
  MeshArchive() {
    InstallMeshResourceLoader(&MakeMeshResourceLoader);
    const std::string file = mesh_builder::WriteXob(SampleCrate());
    tools::PackWriter pack;
    for (int i = 0; i < kMeshes; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "meshes/m%03d.xob", i);
      names.emplace_back(name);
      pack.AddFile(names.back(), file);
    }
    const std::string archive = temp_.Write("meshes.pac", pack.Finish()).string();
    fileSystem.AddPath(archive.c_str(), 0, "meshes", 10, 0);
    SetFileSystem(&fileSystem);
    manager = std::make_unique<IResourceManager>();
  }
  ~MeshArchive() {
    manager.reset();
    SetFileSystem(nullptr);
    InstallMeshResourceLoader(nullptr);
  }

  std::vector<std::string> names;
  IFileSystemPosix fileSystem{false};
  std::unique_ptr<IResourceManager> manager;

 private:
  vorn::test::TempDir temp_;
};

void BM_GetObjectMeshes(benchmark::State& state) {
  MeshArchive archive;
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
  state.SetItemsProcessed(state.iterations() * kMeshes);
}

void BM_GetObjectMeshesAsync(benchmark::State& state) {
  MeshArchive archive;
  std::vector<ResourceName> names;
  for (const std::string& name : archive.names) names.push_back(ResourceName::FromName(name.c_str()));
  std::vector<ResourceObject*> objects;
  for (auto _ : state) {
    objects.clear();
    for (const ResourceName& name : names) objects.push_back(archive.manager->GetObject(name, kResourceLoadAsync));
    while (archive.manager->GetPendingObjectLoadCount() != 0) {
      archive.manager->Update(GetPerformanceTicks(), 15.0);
      std::this_thread::yield();
    }
    for (ResourceObject* const object : objects) object->Release();
    state.PauseTiming();
    archive.manager->FreeCached();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kMeshes);
}

void BM_ReadMeshBytes(benchmark::State& state) {
  MeshArchive archive;
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    for (const std::string& name : archive.names) {
      VFile* const file = archive.fileSystem.OpenFile(name.c_str(), kFileOpenRead);
      benchmark::DoNotOptimize(file->Read(buffer.data(), file->GetSize()));
      file->Close();
    }
  }
  state.SetItemsProcessed(state.iterations() * kMeshes);
}

// The crate's level blocks, their inflated sizes and the sizes of the part
// reads that take them apart.
struct Blocks {
  Blocks() {
    const CountedRef<MeshObject> mesh = CountedRef<MeshObject>::Adopt(new MeshObject());
    const std::string file = mesh_builder::WriteXob(SampleCrate());
    CBufferInputStream stream(file.data(), file.size());
    mesh->LoadFromStream(stream);
    const size_t lods = file.find("LODS") + 8;
    size_t at = lods;
    for (uint32_t l = mesh->LevelCount(); l-- > 0;) {
      const MeshLOD& level = *mesh->Level(l);
      compressed.push_back(file.substr(at, level.compressedSize));
      at += level.compressedSize;
      std::vector<uint32_t> reads;
      uint32_t total = 0;
      for (const MeshPart& part : level.parts) {
        for (const uint32_t bytes :
             {6 * part.triangleCount, 6 * part.triangleCount, 12u * part.vertexCount, 4u * part.vertexCount,
              4u * part.vertexCount * part.texCoordSets, 12u * part.vertexRecordCount}) {
          reads.push_back(bytes);
          total += bytes;
        }
      }
      partReads.push_back(reads);
      inflated.push_back(total);
    }
  }
  std::vector<std::string> compressed;
  std::vector<std::vector<uint32_t>> partReads;
  std::vector<uint32_t> inflated;
};

void BM_ZLibInputStream(benchmark::State& state) {
  const Blocks blocks;
  std::vector<unsigned char> out(1 << 16);
  for (auto _ : state) {
    // One state for the file's blocks, as the reader keeps it.
    ZLibInflateState inflater;
    for (size_t b = 0; b < blocks.compressed.size(); ++b) {
      CBufferInputStream source(blocks.compressed[b].data(), blocks.compressed[b].size());
      ZLibInputStream stream(inflater, source, static_cast<uint32_t>(blocks.compressed[b].size()));
      unsigned char* at = out.data();
      for (const uint32_t bytes : blocks.partReads[b]) at += stream.Read(at, bytes);
      benchmark::DoNotOptimize(at);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.compressed.size()));
}

void BM_ZLibUncompress(benchmark::State& state) {
  const Blocks blocks;
  std::vector<unsigned char> out(1 << 16);
  for (auto _ : state) {
    for (size_t b = 0; b < blocks.compressed.size(); ++b) {
      uLongf size = static_cast<uLongf>(out.size());
      benchmark::DoNotOptimize(uncompress(out.data(), &size,
                                          reinterpret_cast<const Bytef*>(blocks.compressed[b].data()),
                                          static_cast<uLong>(blocks.compressed[b].size())));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(blocks.compressed.size()));
}

BENCHMARK(BM_GetObjectMeshes);
BENCHMARK(BM_GetObjectMeshesAsync);
BENCHMARK(BM_ReadMeshBytes);
BENCHMARK(BM_ZLibInputStream);
BENCHMARK(BM_ZLibUncompress);

}  // namespace
}  // namespace zrn
