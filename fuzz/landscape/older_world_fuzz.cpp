// Reads arbitrary bytes as a world of the older family through the
// Landscape (the whole load: grids, textures, objects, the environment and
// the map objects computed from them).

#include <cstddef>
#include <cstdint>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"

namespace older_world_fuzz {

extern "C" int VORN_FUZZ_ENTRY(older_world_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static Landscape* const landscape = [] {
    SetLogsSilenced(true);
    return CreateLandscape(nullptr, nullptr).release();
  }();
  if (size > (1u << 22)) return 0;
  QIStrStream in(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
  landscape->LoadWorldObjects(in, nullptr, nullptr);
  // The models the previous world's objects gave back wait in the bank's
  // cache, which only a clearing frees.
  GShapeBank().ClearCaches();
  return 0;
}

}  // namespace older_world_fuzz
