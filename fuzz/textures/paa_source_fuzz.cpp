// Arbitrary bytes as a ".paa" and as a ".pac" texture file: the header
// scan, then every level it found loaded into each destination format,
// into a buffer of exactly the level's size. Every write must stay inside
// the buffer (the address sanitizer checks), and a scan must leave levels
// inside the size limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/texture_source_pac.h"

namespace paa_source_fuzz {

constexpr PacFormat kDestinations[] = {
    PacFormat::AI88,     PacFormat::RGB565, PacFormat::ARGB1555, PacFormat::ARGB4444,
    PacFormat::ARGB8888, PacFormat::DXT1,   PacFormat::DXT2,     PacFormat::DXT3,
    PacFormat::DXT4,     PacFormat::DXT5};

void ScanAndLoad(std::span<const uint8_t> bytes, const char* name) {
  TextureSourcePacMemory source(bytes);
  source.SetName(name);
  PacLevelMem levels[10];
  if (!source.Init(levels, 10)) return;
  const int count = source.GetMipmapCount();
  if (count < 0 || count > 10) std::abort();
  for (int i = 0; i < count; ++i) {
    if (levels[i].width < 0 || levels[i].width > PacLevelMem::kMaxSide || levels[i].height < 0 ||
        levels[i].height > PacLevelMem::kMaxSide) {
      std::abort();
    }
    for (const PacFormat format : kDestinations) {
      PacLevelMem level = levels[i];
      level.SetDestFormat(format);
      std::vector<uint8_t> dst(level.DestinationBytes());
      source.GetMipmapData(dst, level, i);
      if (!dst.empty()) level.GetPixelUV(dst, 0.7f, 0.3f);
    }
  }
}

}  // namespace paa_source_fuzz

extern "C" int VORN_FUZZ_ENTRY(paa_source_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace paa_source_fuzz;
  static const ReportLinesWhileSilenced silenced;
  const std::span<const uint8_t> bytes(data, size);
  ScanAndLoad(bytes, "data\\fuzz.paa");
  ScanAndLoad(bytes, "data\\fuzz.pac");
  return 0;
}
