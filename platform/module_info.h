#pragma once
// The loaded modules of the process (the executable and its shared
// libraries) with their loadable segments. The table is taken in advance,
// so that a crash handler can name the module and segment of an address
// without the loader's lock and without allocating.

#include <cstddef>
#include <cstdint>

struct dl_phdr_info;

namespace platform {

struct ModuleLocation {
  // "Unknown module" when no module holds the address.
  const char* path;
  // 1-based among the module's loadable segments; 0 when none holds it.
  uint32_t segment;
  // From the segment's start; the address itself when segment is 0.
  uint64_t offset;
};

struct CodeRange {
  uint64_t start = 0;
  uint64_t length = 0;
};

class ModuleTable {
 public:
  static constexpr size_t kMaxModules = 256;
  static constexpr size_t kMaxSegments = 16;
  static constexpr size_t kPathSpace = 64 * 1024;

  // Reads the modules loaded now. Not safe inside a signal handler.
  void Capture();
  // Safe inside a signal handler.
  ModuleLocation Locate(uint64_t address) const;
  // The first executable segment of the program itself, as mapped.
  CodeRange ExecutableCode() const { return executableCode_; }
  size_t Count() const { return count_; }

 private:
  struct Segment {
    uint64_t start;  // from the load address
    uint64_t size;
  };
  struct Module {
    uint64_t loadAddress;
    uint64_t lowest;  // the address range of all its segments
    uint64_t highest;
    const char* path;
    size_t segmentCount;
    Segment segments[kMaxSegments];
  };
  static int AddModule(::dl_phdr_info* info, size_t size, void* table);
  const char* KeepPath(const char* path);

  Module modules_[kMaxModules];
  size_t count_ = 0;
  char paths_[kPathSpace];
  size_t pathsUsed_ = 0;
  CodeRange executableCode_;
};

}  // namespace platform
