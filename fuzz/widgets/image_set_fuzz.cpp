// Loads arbitrary bytes as an image-set file, twice (the second a reload),
// and resolves references into the set.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/engine_log.h"
#include "widgets/image_sets.h"
#include "widgets/widget_manager.h"

namespace image_set_fuzz {

namespace {

void Quiet(uint32_t, uint32_t, const char*) {}

// One file per process, rewritten for each input.
const std::string& InputPath() {
  static const std::string path = "/tmp/image_set_fuzz." + std::to_string(getpid()) + ".imageset";
  return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
  FILE* const file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(image_set_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  zrn::SetEngineLogSink(&Quiet);
  if (!WriteInput(data, size)) return 0;
  zrn::IWidgetManager manager(nullptr, 1280, 720);
  if (!manager.LoadImageSet(InputPath().c_str(), false)) return 0;
  manager.LoadImageSet(InputPath().c_str(), true);
  zrn::ImageSet* found = nullptr;
  manager.ParseImageReference("set:icons image:a", &found);
  return 0;
}

}  // namespace image_set_fuzz
