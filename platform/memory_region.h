#pragma once
// What the system knows of the memory around an address, in the terms of a
// Windows memory query: the region's base and size, whether it is mapped
// (committed) or free, its protection and its kind. For diagnostics only.

#include <cstddef>
#include <cstdint>

namespace platform {

enum class RegionState { Free, Committed };
enum class RegionType { None, Image, Mapped, Private };

struct MemoryRegion {
  const void* base = nullptr;
  size_t size = 0;
  RegionState state = RegionState::Free;
  RegionType type = RegionType::None;
  // Windows PAGE_ protection flags (0x1 no access, 0x2 read-only, 0x4
  // read-write, 0x10 execute, 0x20 execute-read, 0x40 execute-read-write,
  // 0x80 execute-write-copy, 0x8 write-copy); 0 for a free region.
  uint32_t protect = 0;
};

// False (with a Windows error number in *error) when the memory map cannot
// be read. An address in no mapping gives a free region of size 0.
bool QueryMemoryRegion(const void* address, MemoryRegion* region, uint32_t* error);

}  // namespace platform
