// Unpacks arbitrary bytes as PAA LZSS data into rows of a buffer sized for
// them. The first six bytes choose the output size, the row length, the
// pitch's padding and whether each byte goes through a 16-bit palette;
// every write must stay inside the buffer, which the address sanitizer
// checks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/zrn/input_stream.h"
#include "fuzz/support/fuzz_entry.h"
#include "resources/images/paa_loader.h"

namespace paa_lzss_fuzz {

extern "C" int VORN_FUZZ_ENTRY(paa_lzss_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint32_t n = (data[0] | static_cast<uint32_t>(data[1]) << 8) % 20000;
  const uint32_t rowBytes = (data[2] | static_cast<uint32_t>(data[3]) << 8) % 2048;
  const uint32_t pitch = rowBytes + data[4] % 64 - (data[5] & 1);
  const bool paletted = (data[5] & 2) != 0;
  const uint64_t outputBytes = paletted ? 2 * uint64_t{n} : n;
  const uint64_t rows = rowBytes == 0 ? 0 : (outputBytes + rowBytes - 1) / rowBytes;
  std::vector<unsigned char> output(rows == 0 ? 1 : (rows - 1) * pitch + rowBytes);
  uint16_t palette[256];
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint16_t>(i * 257);
  zrn::CBufferInputStream stream(data + 6, size - 6);
  zrn::DecodePaaLzss(stream, output.data(), n, rowBytes, pitch, paletted ? palette : nullptr);
  return 0;
}

}  // namespace paa_lzss_fuzz
