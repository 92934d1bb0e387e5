// Walks every chunk of arbitrary bytes as an IFF container, reading numbers,
// strings and data on the way; the bytes of each chunk choose what is read.

#include <cstddef>
#include <cstdint>

#include "core/memory/global_allocator.h"
#include "core/zrn/input_stream.h"
#include "core/zrn/short_string.h"
#include "fuzz/support/fuzz_entry.h"
#include "src/system/iff_input.h"

namespace system_iff_fuzz {

namespace {

void WalkLevel(zrn::IFFInput& iff, uint32_t level) {
  uint32_t id = 0;
  for (int64_t size = iff.BeginChunk(id); size >= 0; size = iff.BeginChunk(id)) {
    switch ((id ^ level) % 7) {
      case 0:
        WalkLevel(iff, level + 1);
        break;
      case 1: {
        char text[16];
        iff.ReadString(text, sizeof text);
        break;
      }
      case 2: {
        zrn::ShortString text;
        iff.ReadShortString(text);
        break;
      }
      case 3: {
        void* data = nullptr;
        uint32_t length = 0;
        iff.ReadChunkData(data, length);
        MemFree(data);
        break;
      }
      case 4:
        iff.ReadShort();
        iff.ReadInt();
        break;
      case 5:
        iff.Skip(static_cast<uint64_t>(size) / 2);
        break;
      default:
        iff.AtChunkEnd();
        break;
    }
    iff.EndChunk((id & 0x100) == 0);
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(system_iff_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::CBufferInputStream stream(data, size);
  zrn::IFFInput iff;
  char formType[4];
  if (iff.Open(&stream, formType)) WalkLevel(iff, 0);
  return 0;
}

}  // namespace system_iff_fuzz
