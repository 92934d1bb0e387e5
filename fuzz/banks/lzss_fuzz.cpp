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
#include "fuzz/support/fuzz_entry.h"
#include "tests/support/plain_lzss_decoder.h"

namespace lzss_fuzz {

extern "C" int VORN_FUZZ_ENTRY(lzss_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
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
  const bool expectedOk = PlainLzssDecode(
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

}  // namespace lzss_fuzz
