/*
 * Wraps a record as one LZ4 block with its uncompressed size behind it, and unwraps it again.
 * Because the size comes last, unpacking reads the trailer first, checks its range, and only then
 * allocates and decompresses.
 */
#include "persistence/lz4_frame.h"

#include <lz4.h>

#include <cstring>
#include <memory>

namespace lz4_frame {

namespace {

constexpr int kAcceleration = 1;
constexpr int32_t kTrailerSize = 4;

}  // namespace

bool CompressTo(const ValuePackBuffer& source, ValuePackBuffer& target) {
  const int32_t size = source.Size();
  if (size > kMaxUncompressedSize) {
    target.InitEmpty();
    return false;
  }
  const int bound = LZ4_compressBound(size);
  target.Init(bound + kTrailerSize);
  // An empty buffer has no data pointer; LZ4 still wants one to read from.
  const char empty = 0;
  const char* input = size > 0 ? reinterpret_cast<const char*>(source.Data()) : &empty;
  const int compressed = LZ4_compress_fast(input, reinterpret_cast<char*>(target.Data()), size,
                                           bound, kAcceleration);
  if (compressed <= 0) {
    target.InitEmpty();
    return false;
  }
  target.SetSize(compressed);
  // Puts the size right behind the block, where DecompressTo finds it by counting back from the
  // frame's end: in a frame of 104 bytes, at offset 100.
  target.Seek(0, 2);
  ValuePackWriter writer(target);
  writer.WriteRawInt32(size);
  return !writer.Failed();
}

bool DecompressTo(const ValuePackBuffer& source, ValuePackBuffer& target) {
  const int32_t frameSize = source.Size();
  if (frameSize < kTrailerSize) return false;
  const int32_t blockSize = frameSize - kTrailerSize;
  int32_t claimed;
  ValuePackReader trailer(source.Data() + blockSize, kTrailerSize);
  if (!trailer.ReadRawInt32(claimed) || claimed < 0 || claimed > kMaxUncompressedSize) {
    return false;
  }
  // The extra byte keeps the allocation non-empty when the claimed size is 0.
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(claimed) + 1);
  const int decompressed =
      LZ4_decompress_safe(reinterpret_cast<const char*>(source.Data()),
                          reinterpret_cast<char*>(bytes.get()), blockSize, claimed);
  // LZ4 answers a negative number for a damaged block, and a block that holds less gives a smaller
  // one; the comparison refuses both.
  if (decompressed != claimed) return false;
  target.Attach(std::move(bytes), claimed);
  return true;
}

}  // namespace lz4_frame
