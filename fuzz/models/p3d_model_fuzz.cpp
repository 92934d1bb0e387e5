// Reads arbitrary bytes as a whole model file through LODShape::LoadSource:
// a binarized file, or a source container ("NLOD", "MLOD" or a lone level
// block) with its levels, tags and the processing after the read. Nothing
// may crash, leak or read out of bounds, and a model that reads has its
// levels' faces inside their vertex tables.

#include <cstddef>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace p3d_model_fuzz {

extern "C" int VORN_FUZZ_ENTRY(p3d_model_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const bool mirror = (data[0] & 1) != 0;
  const int32_t autoCenterMode = (data[0] >> 1) % 3;
  const uint8_t* const body = data + 1;
  const size_t bodySize = size - 1;
  const Ref<QFBankPointer> file = new MemoryFilePointer(body, bodySize, RString("fuzz\\model.p3d"));
  QIStrStream in(body, static_cast<int32_t>(bodySize));
  Ref<LODShape> model = new LODShape;
  if (!model->LoadSource(in, *file, "fuzz\\model.p3d", mirror, 55, autoCenterMode)) return 0;
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    const Shape* const level = model->LevelShape(i);
    if (level == nullptr || level->Faces() == nullptr) continue;
    const FaceData& faces = *level->Faces();
    for (int32_t offset = 0; faces.HasFaceAt(offset); offset = faces.NextFace(offset)) {
      if (!FaceInTable(faces, offset, level->VertexCount())) __builtin_trap();
    }
  }
  return 0;
}

}  // namespace p3d_model_fuzz
