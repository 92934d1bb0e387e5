// Feeds arbitrary bytes through the types file's content (its count and the
// eleven fields of each type) and, over the types that loaded, through the
// back end's type settings. What reads writes back in its own size.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/value_pack.h"
#include "economy/class_hierarchy.h"
#include "fuzz/support/fuzz_entry.h"

namespace types_file_fuzz {

extern "C" int VORN_FUZZ_ENTRY(types_file_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  WRClassHierarchy hierarchy;
  ValuePackReader reader(data, size);
  if (!hierarchy.ReadTypes(reader, [](int32_t) { return nullptr; })) {
    (void)hierarchy.LoadBackEndTypes(data, size);
    return 0;
  }
  int32_t count;
  std::memcpy(&count, data, 4);
  ValuePackWriter writer;
  hierarchy.WriteTypes(writer);
  if (hierarchy.TypeCount() > count) __builtin_trap();
  if (writer.Size() != 4 + static_cast<size_t>(hierarchy.TypeCount()) * 44) __builtin_trap();
  (void)hierarchy.LoadBackEndTypes(data + reader.Position(), size - reader.Position());
  (void)hierarchy.NextRespawnCandidate();
  hierarchy.Tick(1.0f);
  return 0;
}

}  // namespace types_file_fuzz
