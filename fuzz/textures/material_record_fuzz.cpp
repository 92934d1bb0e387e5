// Arbitrary bytes as the material records of a binarized model, read
// through TexMaterialBank::NewFromStream one after another while the stream
// stays in step: the first record of a name is read, a second one skipped.
// Every material must end ready with its generator indices inside the
// eight; nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/tex_material.h"

namespace material_record_fuzz {

void Check(TexMaterial& material) {
  if (material.LoadState() != TexMaterial::kLoaded) std::abort();
  for (const TexStageInfo& stage : material.stages) {
    if (stage.texGen < 0 || stage.texGen >= TexMaterial::kTexGenCount) std::abort();
  }
  if (material.lastStage < 0 || material.lastStage >= TexMaterial::kStageCount) std::abort();
  if (material.texGenCount < 0 || material.texGenCount > TexMaterial::kTexGenCount) std::abort();
}

}  // namespace material_record_fuzz

extern "C" int VORN_FUZZ_ENTRY(material_record_fuzz, TestOneInput)(const uint8_t* data,
                                                                   size_t size) {
  using namespace material_record_fuzz;
  static const ReportLinesWhileSilenced silenced;
  QIStrStream in(data, static_cast<int32_t>(size));
  SerializeBinStream stream(in);
  {
    // "#" names fall back to the (empty) configuration, never to a file.
    const char* const names[] = {"#first", "#second", "#first"};
    for (const char* name : names) {
      bool refused = false;
      const Ref<TexMaterial> material =
          GetMaterialBank().NewFromStream(name, stream, "fuzz.p3d", &refused);
      if (!material) std::abort();
      Check(*material);
      if (refused) break;
    }
  }
  GetMaterialBank().FreeAll();
  return 0;
}
