// Reads arbitrary bytes as one source level block (any of its layouts, with
// its tags and resolution) at a level kind and container version taken from
// the first byte, mirrored or not: nothing may crash, leak or read out of
// bounds, and a level that reads has its faces inside its vertex table.

#include <cstddef>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/lod_shape.h"
#include "models/shape.h"

namespace p3d_level_fuzz {

extern "C" int VORN_FUZZ_ENTRY(p3d_level_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 22)) return 0;
  const int32_t kind = data[0] & 3;
  const int32_t version = (data[0] & 4) != 0 ? 0 : 0x101;
  const bool mirror = (data[0] & 8) != 0;
  QIStrStream in(data + 1, static_cast<int32_t>(size - 1));
  Ref<LODShape> model = new LODShape;
  AutoArray<float> masses;
  Ref<Shape> level = new Shape;
  if (level->LoadLevelSource(in, mirror, version, kind, masses, model.Get(), 0) < 0.0f) return 0;
  if (const FaceData* const faces = level->Faces()) {
    for (int32_t offset = 0; faces->HasFaceAt(offset); offset = faces->NextFace(offset)) {
      if (!FaceInTable(*faces, offset, level->VertexCount())) __builtin_trap();
    }
  }
  return 0;
}

}  // namespace p3d_level_fuzz
