/*
 * Looks up the mapping around an address by scanning /proc/self/maps line by line, then translates
 * its permissions and inode into region terms. An address that no line covers leaves the region at
 * its defaults and still counts as success.
 */
#include "platform/memory_region.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "platform/system_error.h"

namespace platform {

namespace {

// A private writable mapping of a file is copy-on-write.
uint32_t ProtectFrom(const char* permissions, bool fileBacked) {
  // Permissions look like "rw-p". For a file that gives 0x8, for anonymous memory 0x4; "r-xp"
  // gives 0x20 for both.
  const bool read = permissions[0] == 'r';
  const bool write = permissions[1] == 'w';
  const bool execute = permissions[2] == 'x';
  const bool copyOnWrite = fileBacked && permissions[3] == 'p';
  if (execute) {
    if (write) return copyOnWrite ? 0x80 : 0x40;
    return read ? 0x20 : 0x10;
  }
  if (write) return copyOnWrite ? 0x8 : 0x4;
  return read ? 0x2 : 0x1;
}

}  // namespace

bool QueryMemoryRegion(const void* address, MemoryRegion* region, uint32_t* error) {
  *region = MemoryRegion();
  FILE* const maps = std::fopen("/proc/self/maps", "re");
  if (maps == nullptr) {
    *error = SystemErrorFromErrno(errno);
    return false;
  }
  const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
  char line[4096];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    char permissions[5] = {};
    unsigned long long offset = 0;
    char device[16] = {};
    unsigned long inode = 0;
    int consumed = 0;
    // %n is not counted in sscanf's result, so 6 means that every field was read.
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s %llx %15s %lu %n", &begin, &end,
                    permissions, &offset, device, &inode, &consumed) < 6) {
      continue;
    }
    // The end address is exclusive: it belongs to the next mapping, if one starts there.
    if (wanted < begin || wanted >= end) continue;
    region->base = reinterpret_cast<const void*>(begin);
    region->size = end - begin;
    region->state = RegionState::Committed;
    region->protect = ProtectFrom(permissions, inode != 0);
    // The kernel shows inode 0 for memory without a file, such as heap and stack.
    if (inode == 0) {
      region->type = RegionType::Private;
    } else {
      region->type = permissions[2] == 'x' ? RegionType::Image : RegionType::Mapped;
    }
    break;
  }
  std::fclose(maps);
  *error = kErrorSuccess;
  return true;
}

}  // namespace platform
