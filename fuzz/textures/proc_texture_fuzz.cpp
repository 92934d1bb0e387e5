// Arbitrary text after "#" as a procedural texture name: through the
// factory's check, usage class and creation, then the first level into a
// buffer of exactly its size, in the source's format and as ARGB4444.
// Every level the name gives must stay within the side limits, and no
// write may leave the buffer (the address sanitizer checks).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "fuzz/support/fuzz_entry.h"
#include "textures/texture_source_procedural.h"

namespace proc_texture_fuzz {

void LoadFirstLevel(ITextureSource& source, PacLevelMem level, PacFormat format) {
  level.SetDestFormat(format);
  std::vector<uint8_t> dst(level.DestinationBytes());
  source.GetMipmapData(dst, level, 0);
}

}  // namespace proc_texture_fuzz

extern "C" int VORN_FUZZ_ENTRY(proc_texture_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace proc_texture_fuzz;
  static const ReportLinesWhileSilenced silenced;
  const std::string name =
      "#" + std::string(reinterpret_cast<const char*>(data), size).substr(0, 256);
  if (name.find('\0') != std::string::npos) return 0;
  TextureSourceProcFactory factory;
  factory.Check(name.c_str());
  factory.GetUsageClass(name.c_str());
  PacLevelMem levels[10];
  const std::unique_ptr<ITextureSource> source = factory.Create(name.c_str(), levels, 10);
  if (source == nullptr) return 0;
  const int count = source->GetMipmapCount();
  if (count < 1 || count > 10) std::abort();
  for (int i = 0; i < count; ++i) {
    if (levels[i].width < 0 || levels[i].width > 4096 || levels[i].height < 0 ||
        levels[i].height > 4096)
      std::abort();
  }
  LoadFirstLevel(*source, levels[0], source->GetFormat());
  LoadFirstLevel(*source, levels[0], PacFormat::ARGB4444);
  return 0;
}
