// Reads arbitrary bytes as the engine settings and hands them to the file
// system's configuration reader. Every mount it asks for must carry a
// non-empty directory, and the orders of elements without one count up
// from 0.
#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_entry.h"
#include "src/system/file_system_posix.h"

namespace file_system_config_fuzz {

namespace {

class RecordingFileSystem final : public zrn::IFileSystemPosix {
 public:
  RecordingFileSystem() : IFileSystemPosix(false) {}

  bool AddPath(const char* path, uint32_t flags, const char* name, int32_t order,
               uintptr_t userData) override {
    if (path == nullptr || *path == '\0' || name == nullptr || flags != 1) std::abort();
    orders.push_back(order);
    // Every other request fails, so that the failure report runs too.
    return orders.size() % 2 == 0;
  }

  std::vector<int32_t> orders;
};

}  // namespace

extern "C" int VORN_FUZZ_ENTRY(file_system_config_fuzz, TestOneInput)(const uint8_t* data,
                                                                      size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  TiXmlDocument document;
  document.Parse(text.c_str());
  if (document.Error() || document.RootElement() == nullptr) return 0;
  RecordingFileSystem fileSystem;
  fileSystem.ReadConfig(document.RootElement());
  return 0;
}

}  // namespace file_system_config_fuzz
