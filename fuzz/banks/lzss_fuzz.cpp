// Packed LZSS blocks of any content: Decode and Skip must agree on where a
// good block ends and never read or write outside their buffers. The same
// bytes taken as plain input must come back through Encode and Decode.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "banks/lzss.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/output_stream.h"

namespace lzss_fuzz {

// The format decoded one byte at a time from a plain pointer: what Decode,
// whatever shortcuts it takes, must agree with.
bool ByteByByteDecode(const unsigned char* in, const unsigned char* end, unsigned char* out,
                      int32_t length) {
  if (length < 1) return true;
  int32_t done = 0;
  uint32_t sum = 0;
  uint32_t flags = 0;
  while (done < length) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in == end) return false;
      flags = *in++ | 0xFF00u;
    }
    if (flags & 1) {
      if (in == end) return false;
      sum += out[done++] = *in++;
      continue;
    }
    if (end - in < 2) return false;
    const int32_t distance = in[0] | ((in[1] & 0xF0) << 4);
    const int32_t count = (in[1] & 0x0F) + 3;
    in += 2;
    if (count > length - done) return false;
    const int32_t back = distance == 0 ? SSCompress::kRingSize : distance;
    for (const int32_t stop = done + count; done < stop; ++done) {
      sum += out[done] = done >= back ? out[done - back] : ' ';
    }
  }
  if (end - in < 4) return false;
  return (in[0] | in[1] << 8 | in[2] << 16 | static_cast<uint32_t>(in[3]) << 24) == sum;
}

}  // namespace lzss_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t length = data[0] | (data[1] & 0x7F) << 8;
  const char* packed = reinterpret_cast<const char*>(data + 2);
  const int32_t packedSize = static_cast<int32_t>(size - 2);
  char ring[SSCompress::kRingSize];

  std::string output(static_cast<size_t>(length), '\0');
  QIStrStream decodeIn(packed, packedSize);
  const bool decoded = SSCompress::Decode(ring, output.data(), length, decodeIn);
  QIStrStream skipIn(packed, packedSize);
  const bool skipped = SSCompress::Skip(ring, length, skipIn);
  std::string expected(static_cast<size_t>(length), '\0');
  const auto* const packedBytes = reinterpret_cast<const unsigned char*>(packed);
  const bool expectedOk = lzss_fuzz::ByteByByteDecode(
      packedBytes, packedBytes + packedSize, reinterpret_cast<unsigned char*>(expected.data()),
      length);
  if (decoded != expectedOk || (decoded && output != expected)) std::abort();
  // Skip takes an overlong last reference whole, so it may succeed where
  // Decode fails; never the other way round.
  if (decoded && (!skipped || skipIn.Tell() != decodeIn.Tell())) std::abort();

  static auto coder = std::make_unique<SSCompress>();
  QOStrStream out;
  coder->EncodeBuffer(out, data, static_cast<int32_t>(size));
  QIStrStream in(out.GetData(), static_cast<int32_t>(out.GetTotal()));
  std::string restored(size, '\0');
  if (!SSCompress::Decode(ring, restored.data(), static_cast<int32_t>(size), in)) std::abort();
  if (restored.compare(0, size, reinterpret_cast<const char*>(data), size) != 0) std::abort();
  if (in.Tell() != out.GetTotal()) std::abort();
  return 0;
}
