#pragma once
// The free-on-demand passes: once per world frame the memory in use is held
// to the program's memory limits by asking the registered caches to give
// memory back, spread over them by size and priority; free address space and
// system memory are kept available the same way.

#include <cstddef>
#include <cstdint>

class IMemoryFreeOnDemand;

// Registers a cache in the default heap's list, in priority order.
void RegisterFreeOnDemand(IMemoryFreeOnDemand* cache);
// Registers a cache whose memory counts as returned to the system (the
// sound system's); the list takes no lock, register on the main thread.
void RegisterFreeOnDemandSystem(IMemoryFreeOnDemand* cache);
// Registers an allocator below the caches (the texture bank's low-level cache).
void RegisterFreeOnDemandLowLevel(IMemoryFreeOnDemand* allocator);

// How the passes learn the size of the file server's cache (a layer above);
// the base object answers that there is none.
class FileCacheSize {
 public:
  virtual ~FileCacheSize() = default;
  virtual uint64_t BytesInUse() const { return 0; }
};
// The installed measure; the base object until one is installed.
const FileCacheSize& TheFileCacheSize();
// Installs a measure (null: the base object) and returns the one installed
// before (null when it was the base object).
const FileCacheSize* InstallFileCacheSize(const FileCacheSize* size);

// The per-frame pass, called first in every world frame.
void FreeOnDemandGarbageCollectMain();
// Calls every registered cache's per-frame hook and counts the frame.
void FreeOnDemandFrame();
// The number of FreeOnDemandFrame calls so far: the frame clock of caches
// that age their entries (any thread may read it).
int32_t FreeOnDemandFrameNumber();

// Releases `amount` bytes from the low-level allocators and the registered
// caches; without `all` only the caches that count for the virtual limit.
// `systemReleased` receives what came from the system list.
size_t FreeOnDemandMemory(int64_t amount, bool all, IMemoryFreeOnDemand* const* lowLevel,
                          size_t lowLevelCount, size_t* systemReleased);

// Releases system memory from the default heap in steps of at least a page;
// also the C runtime heap's low-memory handler. Returns the bytes released.
size_t FreeOnDemandSystemMemoryLowLevel(size_t amount);

class MemoryFreeOnDemandList {
 public:
  struct Item {
    IMemoryFreeOnDemand* cache = nullptr;
    uint64_t size = 0;
    bool active = false;
    bool system = false;
  };

  // Releases one cached item at a time from the cache that holds the most
  // memory relative to its share of the total priority, until the caches
  // together hold no more than their total less `amount` (keeping at least
  // one byte). Returns the bytes released; `systemReleased` (may be null)
  // receives those from items of the system list.
  static size_t BalanceList(int64_t amount, Item* items, size_t count, size_t* systemReleased);
};
