// Arbitrary bytes as a JPEG texture: the header read, then every level the
// size gives decoded into both 16-bit formats, into buffers of exactly the
// level's size. Every write must stay inside the buffer (the address
// sanitizer checks); nothing may crash or end the process.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/texture_source_jpeg.h"

namespace jpeg_source_fuzz {

// Larger images are read for their header only: decoding them says
// nothing new and takes the run's time.
constexpr int64_t kMaxDecodedPixels = int64_t{1} << 20;

}  // namespace jpeg_source_fuzz

extern "C" int VORN_FUZZ_ENTRY(jpeg_source_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace jpeg_source_fuzz;
  static const ReportLinesWhileSilenced silenced;
  TextureSourceJPEG source(RString("data\\fuzz.jpg"));
  PacLevelMem levels[12];
  if (!source.InitFromBytes(std::vector<uint8_t>(data, data + size), levels, 12)) return 0;
  const int count = source.GetMipmapCount();
  if (count < 1 || count > 4) std::abort();
  if (int64_t{source.Width()} * source.Height() > kMaxDecodedPixels) return 0;
  for (int mip = 0; mip <= count; ++mip) {
    for (const PacFormat format : {PacFormat::RGB565, PacFormat::ARGB1555}) {
      PacLevelMem level;
      level.width = static_cast<int16_t>(source.Width() >> mip);
      level.height = static_cast<int16_t>(source.Height() >> mip);
      level.dstFormat = static_cast<int8_t>(format);
      std::vector<uint8_t> dst(static_cast<size_t>(level.width) * level.height * 2);
      source.GetMipmapData(dst, level, mip);
    }
  }
  return 0;
}
