// Feeds arbitrary bytes through the general reader, the typed readers and
// packed vectors: every stream a back end answers is outside input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/value_pack.h"
#include "fuzz/support/fuzz_entry.h"

namespace valuepack_reader_fuzz {

namespace {

// The first byte picks the read sequence, so that every reader starts at
// every kind of code.
void ReadAll(ValuePackReader& reader, uint8_t selector) {
  char bounded[64];
  while (reader.Remaining() > 0 && !reader.Failed()) {
    switch (selector++ % 12) {
      case 0: {
        const ValuePackValue value = reader.ReadValue();
        if (value.kind == ValuePackValue::kStringHeader) {
          (void)reader.ReadBytesAsString(static_cast<size_t>(value.unsignedValue));
        }
        break;
      }
      case 1: (void)reader.ReadInt(); break;
      case 2: (void)reader.ReadFloat(); break;
      case 3: (void)reader.ReadBool(); break;
      case 4: (void)reader.ReadString(); break;
      case 5: (void)reader.ReadStringPtr(); break;
      case 6: (void)reader.ReadRawString(); break;
      case 7: (void)reader.ReadPackedVector(); break;
      case 8: (void)reader.ReadQuantized16(-1.0f, 1.0f); break;
      case 9: {
        int32_t raw;
        if (!reader.ReadRawInt32(raw)) (void)reader.Skip(1);
        break;
      }
      case 10:
        if (!reader.ReadString(bounded, sizeof(bounded))) (void)reader.Skip(1);
        break;
      default: {
        float raw;
        if (!reader.ReadRawFloat(raw)) (void)reader.Skip(1);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(valuepack_reader_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  if (size == 0) return 0;
  ValuePackReader reader(data + 1, size - 1);
  ReadAll(reader, data[0]);
  return 0;
}

}  // namespace valuepack_reader_fuzz
