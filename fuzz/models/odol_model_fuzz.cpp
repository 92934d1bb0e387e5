// Reads arbitrary bytes as a binarized model file, then locks every level
// and reads its geometry: nothing may crash, leak or read out of bounds,
// whatever the file says.

#include <cstddef>
#include <cstdint>

#include "banks/streams/data_source_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "models/binarized/model_file_range.h"
#include "models/lod_shape.h"

namespace odol_model_fuzz {

extern "C" int VORN_FUZZ_ENTRY(odol_model_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  Ref<QFBankPointer> file = new MemoryFilePointer(data, size, RString("fuzz.p3d"));
  QIStreamDataSource in;
  OpenRange(in, *file);
  Ref<LODShape> model = new LODShape();
  model->name = RString("fuzz.p3d");
  if (!model->LoadBin(in, *file)) return 0;
  for (int32_t i = 0; i < model->LevelCount(); ++i) {
    ShapeRef* const reference = model->LevelRef(i);
    if (reference == nullptr) continue;
    const ShapeRefLock lock(reference);
    if (Shape* const level = lock.GetShape()) {
      level->LoadGeometry(reference);
      level->UnloadGeometry();
      level->LoadGeometry(reference);
    }
  }
  return 0;
}

}  // namespace odol_model_fuzz
