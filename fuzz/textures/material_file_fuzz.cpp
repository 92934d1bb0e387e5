// Arbitrary text as a material definition file, read through
// TexMaterial::Load from a data root of its own: the file names itself and
// a second file as next passes, so loops and chains are met too. Every
// material must end ready, its numbers inside their tables and its
// generator indices inside the eight; nothing may crash, hang or leak.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "banks/fileserver/file_server.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/tex_material.h"

namespace material_file_fuzz {

const std::filesystem::path& DataRoot() {
  static const std::filesystem::path root = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "vorn-material-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::current_path(pattern);
    return std::filesystem::path(pattern);
  }();
  return root;
}

void Write(const char* name, const uint8_t* data, size_t size) {
  std::ofstream(DataRoot() / name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Check(TexMaterial& material) {
  if (material.LoadState() != TexMaterial::kLoaded) std::abort();
  if (material.GetPixelShaderID() != CheckedPixelShader(material.pixelShaderID)) std::abort();
  for (const TexStageInfo& stage : material.stages) {
    if (stage.texGen < 0 || stage.texGen >= TexMaterial::kTexGenCount) std::abort();
    const int32_t filter = static_cast<int32_t>(stage.filter);
    if (filter < 0 || filter > 7) std::abort();
  }
  if (material.lastStage < 0 || material.lastStage >= TexMaterial::kStageCount) std::abort();
  int depth = 0;
  for (const TexMaterial* pass = material.nextPass.Get(); pass != nullptr;
       pass = pass->nextPass.Get()) {
    if (pass == &material || ++depth > TexMaterial::kMaxPassDepth) std::abort();
  }
}

}  // namespace material_file_fuzz

extern "C" int VORN_FUZZ_ENTRY(material_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace material_file_fuzz;
  static const ReportLinesWhileSilenced silenced;
  DataRoot();
  // The first half names the material, the whole input the second file.
  Write("fuzz.qwmat", data, size / 2);
  Write("other.qwmat", data, size);
  {
    const Ref<TexMaterial> material = GetMaterialBank().Request("fuzz.qwmat");
    material->Load();
    Check(*material);
    const Ref<TexMaterial> road = GetMaterialBank().NewDerived(*material, RoadMaterialType());
    Check(*road);
    const Ref<TexMaterial> other = GetMaterialBank().Request("other.qwmat");
    other->RequestDone(nullptr, false);
    Check(*other);
  }
  // The file server lets the requests of the materials go, as its frame
  // step does; then every unused material leaves the cache.
  TheFileServer().WaitAllRequests();
  TheFileServer().Update();
  GetMaterialBank().FreeAll();
  return 0;
}
