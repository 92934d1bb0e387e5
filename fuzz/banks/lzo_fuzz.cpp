// Differential test of the LZO1X stream decoders (over an input stream and
// over a buffered reader) against liblzo2's lzo1x_decompress_safe. The input is either a block
// taken as it is, or plain data compressed by liblzo2 and then cut at every point and damaged by
// byte flips. Both decoders must give the same verdict, and the same bytes when they succeed.

#include <lzo/lzo1x.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "banks/lzo_decoder.h"
#include "banks/streams/input_stream.h"
#include "core/zrn/buffered_stream_reader.h"
#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"

namespace lzo_fuzz {

namespace {

void Compare(const std::string& packed, size_t capacity) {
  std::string ours(capacity, '\0');
  size_t ourLength = capacity;
  QIStrStream in(packed.data(), static_cast<int32_t>(packed.size()));
  const int ourResult = Lzo1xDecodeQIStream(in, ours.data(), ourLength);

  // The buffered reader gives the same answer and bytes, and a decoded block
  // leaves the same input unread.
  std::string buffered(capacity, '\0');
  size_t bufferedLength = capacity;
  zrn::CBufferInputStream source(packed.data(), packed.size());
  BufferedStreamReader reader(source, static_cast<int32_t>(packed.size()));
  const int bufferedResult = Lzo1xDecodeStream(reader, buffered.data(), bufferedLength);
  if (bufferedResult != ourResult || bufferedLength != ourLength) std::abort();
  if (buffered.compare(0, bufferedLength, ours, 0, ourLength) != 0) std::abort();
  const uint64_t bufferedLeft = source.Remaining() + static_cast<uint64_t>(reader.Buffered());
  if (ourResult == kLzoOk && bufferedLeft != packed.size() - in.Tell()) std::abort();

  std::string theirs(capacity, '\0');
  lzo_uint theirLength = capacity;
  const int theirResult =
      lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(),
                            reinterpret_cast<unsigned char*>(theirs.data()), &theirLength, nullptr);
  // Stopping at the marker with input left over is the library's own
  // verdict; a stream decoder cannot know what follows the block.
  const bool theirOk = theirResult == LZO_E_OK || theirResult == LZO_E_INPUT_NOT_CONSUMED;
  if ((ourResult == kLzoOk) != theirOk) std::abort();
  if (ourLength > capacity) std::abort();
  if (theirOk) {
    if (ourLength != theirLength) std::abort();
    if (ours.compare(0, ourLength, theirs, 0, theirLength) != 0) std::abort();
  }
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(lzo_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  static const bool initialised = lzo_init() == LZO_E_OK;
  if (!initialised || size < 3) return 0;
  const size_t capacity = data[1] | static_cast<size_t>(data[2]) << 8;
  const std::string body(reinterpret_cast<const char*>(data + 3), size - 3);
  if ((data[0] & 1) == 0) {
    Compare(body, capacity);
    return 0;
  }
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  std::string packed(body.size() + body.size() / 16 + 67, '\0');
  lzo_uint packedSize = packed.size();
  lzo1x_1_compress(reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                   reinterpret_cast<unsigned char*>(packed.data()), &packedSize, work.data());
  packed.resize(packedSize);
  for (size_t cut = 0; cut <= packed.size(); ++cut) Compare(packed.substr(0, cut), body.size());
  std::mt19937 random(data[0] | data[1] << 8);
  for (int flip = 0; flip < 16 && !packed.empty(); ++flip) {
    std::string damaged = packed;
    damaged[random() % damaged.size()] ^= static_cast<char>(1 + random() % 255);
    Compare(damaged, body.size() + (data[0] >> 1) % 8);
  }
  return 0;
}

}  // namespace lzo_fuzz
