// Arbitrary bytes as the material records of a binarized model, read
// through TexMaterialBank::NewFromStream one after another while the stream
// stays in step, with the file's memo of resolved names: the first record
// of a name is read, a second one skipped. Every material must end ready
// with its generator indices inside the eight; the same records read with
// and without a memo, and whole or a byte at a time (the reading in one walk
// beside the reading field by field), must read alike; nothing may crash or
// leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "banks/serialize_bin_stream.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "tests/banks/pieced_stream.h"
#include "textures/tex_material.h"
#include "textures/tex_material_record_memo.h"

namespace material_record_fuzz {

void Check(TexMaterial& material) {
  if (material.LoadState() != TexMaterial::kLoaded) std::abort();
  for (const TexStageInfo& stage : material.stages) {
    if (stage.texGen < 0 || stage.texGen >= TexMaterial::kTexGenCount) std::abort();
  }
  if (material.lastStage < 0 || material.lastStage >= TexMaterial::kStageCount) std::abort();
  if (material.texGenCount < 0 || material.texGenCount > TexMaterial::kTexGenCount) std::abort();
}

// The records read one after another into materials, as written back.
std::string ReadAndWriteBack(QIStream& in, MaterialRecordMemo* memo) {
  SerializeBinStream stream(in);
  std::string written;
  for (int i = 0; i < 3; ++i) {
    bool refused = false;
    TexMaterial material(MaterialRequest("#read"), stream, &refused, memo);
    Check(material);
    QOStrStream out;
    SerializeBinStream writer(out);
    material.SerializeBin(writer);
    written.append(out.GetData(), out.GetTotal());
    written += std::to_string(material.layerMask) + "@" + std::to_string(in.Tell()) + "|";
    if (refused) break;
  }
  return written;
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
    MaterialRecordMemo memo;
    for (const char* name : names) {
      bool refused = false;
      const Ref<TexMaterial> material =
          GetMaterialBank().NewFromStream(name, stream, "fuzz.p3d", &refused, &memo);
      if (!material) std::abort();
      Check(*material);
      if (refused) break;
    }
  }
  GetMaterialBank().FreeAll();
  {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    MaterialRecordMemo memo;
    vorn::test::PiecedStream whole(bytes, size > 0 ? size : 1);
    vorn::test::PiecedStream whole2(bytes, size > 0 ? size : 1);
    vorn::test::PiecedStream bytewise(bytes, 1);
    const std::string expected = ReadAndWriteBack(whole, &memo);
    if (ReadAndWriteBack(whole2, nullptr) != expected) std::abort();
    if (ReadAndWriteBack(bytewise, nullptr) != expected) std::abort();
  }
  GetMaterialBank().FreeAll();
  return 0;
}
