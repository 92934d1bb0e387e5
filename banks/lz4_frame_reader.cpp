/*
 * Decodes a sequence of linked LZ4 blocks straight into the caller's memory, checking the stored
 * total first and each block's output size as it goes. On failure the destination may already hold
 * some decoded blocks, and the stream stays wherever reading stopped.
 */
#include "banks/lz4_frame_reader.h"

#include <lz4.h>

#include <algorithm>
#include <memory>

#include "core/zrn/input_stream.h"

namespace {

constexpr int32_t kBlockOutput = 65536;
constexpr int32_t kMaxBlockInput = LZ4_COMPRESSBOUND(kBlockOutput);
constexpr uint32_t kLastBlock = 0x80000000u;

bool ReadUint32(zrn::CInputStream& stream, uint32_t& value) {
  unsigned char bytes[4];
  if (stream.Read(bytes, sizeof bytes) != sizeof bytes) return false;
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

}  // namespace

int32_t Lz4FrameReader(zrn::CInputStream& stream, void* destination, int32_t size) {
  constexpr int32_t kFailed = -1;
  uint32_t total = 0;
  if (!ReadUint32(stream, total)) return kFailed;
  // A sequence of another size would leave part of the caller's memory
  // unwritten or overrun it.
  if (size < 0 || total != static_cast<uint32_t>(size)) return kFailed;

  LZ4_streamDecode_t context;
  // The context tracks the output decoded so far, so blocks must be written one directly after
  // another.
  LZ4_setStreamDecode(&context, nullptr, 0);
  // The blocks refer back into the output, so one input buffer serves them
  // all.
  const std::unique_ptr<char[]> input(new char[kMaxBlockInput]);
  char* out = static_cast<char*>(destination);
  int32_t remaining = size;
  for (bool first = true;; first = false) {
    uint32_t header = 0;
    if (!ReadUint32(stream, header)) return kFailed;
    const uint32_t packed = header & ~kLastBlock;
    if (packed > static_cast<uint32_t>(kMaxBlockInput)) return kFailed;
    // With size 0 the first block is still read; any block after the output is full is an error.
    if (remaining == 0 && !first) return kFailed;
    if (stream.Read(input.get(), packed) != packed) return kFailed;
    // For 70,000 bytes the blocks must give 65,536 and then 4,464.
    const int32_t n = std::min(remaining, kBlockOutput);
    if (LZ4_decompress_safe_continue(&context, input.get(), out, static_cast<int>(packed), n) != n) {
      return kFailed;
    }
    out += n;
    remaining -= n;
    // Bit 31 makes the header negative as a signed number, which ends the loop.
    if (static_cast<int32_t>(header) <= 0) return remaining == 0 ? size : kFailed;
  }
}
