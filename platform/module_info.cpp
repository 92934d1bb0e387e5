/*
 * Takes a snapshot of the loader's module list and answers address questions from that copy.
 * Capture empties the table and has the loader call AddModule for each module; AddModule fills the
 * next slot and stores its path through KeepPath in one fixed buffer. Locate then only reads the
 * table, so Capture must have run before, and modules loaded later stay unknown until it runs
 * again.
 */
#include "platform/module_info.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/process.h"

namespace platform {
namespace {

constexpr const char* kUnknownModule = "Unknown module";

}  // namespace

void ModuleTable::Capture() {
  count_ = 0;
  pathsUsed_ = 0;
  executableCode_ = {};
  dl_iterate_phdr(&ModuleTable::AddModule, this);
}

const char* ModuleTable::KeepPath(const char* path) {
  const size_t length = std::strlen(path);
  // The extra byte is the terminating zero. A module whose path does not fit is still recorded,
  // under the fallback name.
  if (pathsUsed_ + length + 1 > kPathSpace) return kUnknownModule;
  char* kept = paths_ + pathsUsed_;
  std::memcpy(kept, path, length + 1);
  pathsUsed_ += length + 1;
  return kept;
}

int ModuleTable::AddModule(::dl_phdr_info* info, size_t, void* user) {
  auto& table = *static_cast<ModuleTable*>(user);
  // A non-zero result ends the loader's walk, so modules beyond the table's capacity are left out.
  if (table.count_ == kMaxModules) return 1;
  // The program itself comes first, with an empty name.
  const bool isProgram = table.count_ == 0;
  Module& module = table.modules_[table.count_];
  module.loadAddress = info->dlpi_addr;
  module.segmentCount = 0;
  module.lowest = UINT64_MAX;
  module.highest = 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    const uint64_t size = std::max<uint64_t>(header.p_memsz, header.p_filesz);
    // Segments beyond the limit still widen the range below, so Locate names the module but
    // reports segment 0.
    if (module.segmentCount < kMaxSegments) {
      module.segments[module.segmentCount++] = {header.p_vaddr, size};
    }
    module.lowest = std::min<uint64_t>(module.lowest, info->dlpi_addr + header.p_vaddr);
    module.highest = std::max<uint64_t>(module.highest, info->dlpi_addr + header.p_vaddr + size);
    if (isProgram && (header.p_flags & PF_X) && table.executableCode_.length == 0) {
      table.executableCode_ = CodeRange{info->dlpi_addr + header.p_vaddr, header.p_filesz};
    }
  }
  // The count has not moved yet, so the next module reuses this slot.
  if (module.segmentCount == 0) return 0;
  const char* name = info->dlpi_name;
  if (isProgram && (name == nullptr || name[0] == '\0')) {
    module.path = table.KeepPath(ExecutablePath().c_str());
  } else {
    module.path = table.KeepPath(name == nullptr ? "" : name);
  }
  ++table.count_;
  return 0;
}

ModuleLocation ModuleTable::Locate(uint64_t address) const {
  for (size_t m = 0; m < count_; ++m) {
    const Module& module = modules_[m];
    if (address < module.lowest || address > module.highest) continue;
    const uint64_t fromBase = address - module.loadAddress;
    for (size_t s = 0; s < module.segmentCount; ++s) {
      const Segment& segment = module.segments[s];
      // The segment's end is included, as a fault may name the byte after it.
      if (fromBase >= segment.start && fromBase <= segment.start + segment.size) {
        // With load address 0x1000 and a segment starting at 0x200, address 0x1250 gives offset
        // 0x50.
        return {module.path, static_cast<uint32_t>(s + 1), fromBase - segment.start};
      }
    }
    // Inside the module's range but in no recorded segment: only the low 32 bits are reported.
    return {module.path, 0, address & 0xFFFFFFFFu};
  }
  return {kUnknownModule, 0, address & 0xFFFFFFFFu};
}

}  // namespace platform
