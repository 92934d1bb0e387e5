// Feeds arbitrary frames through the stored records' decompressor: frames
// come back from the storage back end. Run with -malloc_limit_mb=256: a
// claimed size is checked before it is allocated.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/value_pack.h"
#include "fuzz/support/fuzz_entry.h"
#include "persistence/lz4_frame.h"

namespace stored_lz4_frame_fuzz {

extern "C" int VORN_FUZZ_ENTRY(stored_lz4_frame_fuzz, TestOneInput)(const uint8_t* data,
                                                                    size_t size) {
  if (size > static_cast<size_t>(INT32_MAX)) return 0;
  auto copy = std::make_unique<uint8_t[]>(size + 1);
  if (size != 0) std::memcpy(copy.get(), data, size);
  ValuePackBuffer frame;
  frame.Attach(std::move(copy), static_cast<int32_t>(size));
  ValuePackBuffer record;
  if (lz4_frame::DecompressTo(frame, record)) {
    // What decompresses must compress back into a frame that gives it again.
    ValuePackBuffer again;
    ValuePackBuffer back;
    if (!lz4_frame::CompressTo(record, again) || !lz4_frame::DecompressTo(again, back) ||
        back.Size() != record.Size() ||
        (record.Size() != 0 &&
         std::memcmp(back.Data(), record.Data(), static_cast<size_t>(record.Size())) != 0)) {
      __builtin_trap();
    }
  }
  return 0;
}

}  // namespace stored_lz4_frame_fuzz
