#pragma once
// What the allocator does when memory runs out: log what is known, ask the
// resource manager, the small-block allocator and the flushable objects to
// give memory back, and tell the caller whether to try again.

#include <cstddef>
#include <cstdint>

enum OutOfMemoryKind : unsigned {
  kOutOfMemoryGeneral = 1,
  kOutOfMemoryVideo = 2,
  kOutOfMemoryPhysical = 4,
};

// Returns true when the caller should retry; false (without logging) when
// already nested 100 deep. Must be called without the allocator section held.
bool OutOfMemoryHandler(const char* file, int line, unsigned kinds, size_t size);

// Byte figures kept by other subsystems and written by the handler; 0 until
// a subsystem keeps them.
enum class MemoryStatistic {
  Animations,
  TotalIndices,
  TotalVertices,
  TotalCBBytes,
  ObjectIndices,
  RenderTargets,
  ObjectVertices,
  SysTextures,
  VRAMTextures,
  LevelData,
  Particles,
  Objects,
  Count,
};
void AddMemoryStatistic(MemoryStatistic statistic, int64_t bytes);
int64_t MemoryStatisticBytes(MemoryStatistic statistic);

// How the handler reaches the resource manager. The base object stands in
// until one exists: there is nothing to release then.
class ResourceReleaser {
 public:
  virtual ~ResourceReleaser() = default;
  virtual bool Exists() const { return false; }
  // Releases every resource nobody references; returns the bytes released.
  virtual uint64_t ReleaseUnreferenced() { return 0; }
  // Releases resources for about this many bytes; returns the bytes released.
  virtual uint64_t ReleaseForAmount(uint64_t bytes) { return 0; }
};
// The installed releaser; the base object until one is installed.
ResourceReleaser& TheResourceReleaser();
// Installs a releaser (null: the base object) and returns the one installed
// before (null when it was the base object).
ResourceReleaser* InstallResourceReleaser(ResourceReleaser* releaser);

// Where the handler's lines go: the engine log of a later layer (level 1,
// channel 0x10000). The base object writes them as report lines.
class OutOfMemoryLog {
 public:
  virtual ~OutOfMemoryLog() = default;
  virtual void Write(int level, uint32_t channel, const char* text);
};
// The installed log; the base object until one is installed.
OutOfMemoryLog& TheOutOfMemoryLog();
// Installs a log (null: the base object) and returns the one installed
// before (null when it was the base object).
OutOfMemoryLog* InstallOutOfMemoryLog(OutOfMemoryLog* log);

// An estimate of the memory the program may still use, from its own use
// (global allocator bytes plus the vertex, index and texture figures) and
// the available physical memory.
uint64_t FreeSystemMemoryEstimate();
uint64_t EstimateFreeSystemMemory(uint64_t usedBytes, uint64_t availablePhysical);
