#include "core/memory/out_of_memory.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "core/diagnostics.h"
#include "core/memory/flushable_object.h"
#include "core/memory/global_allocator.h"
#include "core/memory/small_block_allocator.h"
#include "platform/memory_status.h"
#include "platform/thread.h"

namespace {

constexpr int kMaxDepth = 100;
constexpr int kLogLevel = 1;
constexpr uint32_t kLogChannel = 0x10000;
constexpr uint32_t kIdleSleepMs = 5;

constexpr uint64_t kMegabyte = 1024 * 1024;
constexpr uint64_t kAllowanceCeiling = 1280 * kMegabyte;
constexpr uint64_t kAllowanceFloorBelow = 768 * kMegabyte;
constexpr uint64_t kAllowanceFloor = 512 * kMegabyte;
constexpr uint64_t kPhysicalReserve = 64 * kMegabyte;
constexpr uint64_t kPhysicalCap = 512 * kMegabyte;

std::atomic<int> gDepth{0};
std::atomic<int64_t> gStatistics[static_cast<int>(MemoryStatistic::Count)] = {};

std::atomic<ResourceReleaser*> gResourceReleaser{nullptr};

std::atomic<OutOfMemoryLog*> gLog{nullptr};

void Log(const char* format, ...) VORN_PRINTF(1, 2);
void Log(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  TheOutOfMemoryLog().Write(kLogLevel, kLogChannel, text);
}

long long Kilobytes(int64_t bytes) {
  return static_cast<long long>(bytes / 1024);
}

struct StatisticLine {
  MemoryStatistic statistic;
  const char* label;
};

constexpr StatisticLine kStatisticLines[] = {
    {MemoryStatistic::Animations, "Animations"},
    {MemoryStatistic::TotalIndices, "TotalIndices"},
    {MemoryStatistic::TotalVertices, "TotalVertices"},
    {MemoryStatistic::TotalCBBytes, "TotalCBBytes"},
    {MemoryStatistic::ObjectIndices, "ObjectIndices"},
    {MemoryStatistic::RenderTargets, "RenderTargets"},
    {MemoryStatistic::ObjectVertices, "ObjectVertices"},
    {MemoryStatistic::SysTextures, "SysTextures"},
    {MemoryStatistic::VRAMTextures, "VRAMTextures"},
    {MemoryStatistic::LevelData, "LevelData"},
    {MemoryStatistic::Particles, "Particles"},
    {MemoryStatistic::Objects, "Objects"},
};

void ReleaseResources(size_t size) {
  ResourceReleaser& releaser = TheResourceReleaser();
  if (!releaser.Exists()) return;
  uint64_t released = releaser.ReleaseUnreferenced();
  if (released < size) released += releaser.ReleaseForAmount(size);
  // Nothing to give back now: let other threads finish what they hold.
  if (released == 0) platform::SleepMs(kIdleSleepMs);
}

// Keeps the nesting depth for the duration of one handler call.
class Nesting {
 public:
  Nesting() : depth_(gDepth.fetch_add(1) + 1) {}
  ~Nesting() { gDepth.fetch_sub(1); }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  int Depth() const { return depth_; }

 private:
  const int depth_;
};

}  // namespace

bool OutOfMemoryHandler(const char* file, int line, unsigned kinds, size_t size) {
  const Nesting nesting;
  if (nesting.Depth() >= kMaxDepth) return false;

  Log("%s(%d) Out of memory when requested %lld Type: %s %s %s\n", file, line,
      static_cast<long long>(size), (kinds & kOutOfMemoryGeneral) ? "General" : "",
      (kinds & kOutOfMemoryVideo) ? "Video" : "", (kinds & kOutOfMemoryPhysical) ? "Physical" : "");
  if (kinds & kOutOfMemoryGeneral) {
    Log("  Free sysMem    %8lld Kbytes\n",
        Kilobytes(static_cast<int64_t>(FreeSystemMemoryEstimate())));
  }
  for (const StatisticLine& statistic : kStatisticLines) {
    Log("  %-15s%8lld Kbytes\n", statistic.label,
        Kilobytes(MemoryStatisticBytes(statistic.statistic)));
  }

  ReleaseResources(size);

  const int level = nesting.Depth() - 1;
  if (zrn::SmallBlockAllocator* smallBlocks = zrn::ExistingSmallBlockAllocator()) {
    smallBlocks->ReleaseEmptyPages();
  }
  if (IsMainThreadF()) FlushFlushableObjects(level);
  return true;
}

void AddMemoryStatistic(MemoryStatistic statistic, int64_t bytes) {
  gStatistics[static_cast<int>(statistic)].fetch_add(bytes, std::memory_order_relaxed);
}

int64_t MemoryStatisticBytes(MemoryStatistic statistic) {
  return gStatistics[static_cast<int>(statistic)].load(std::memory_order_relaxed);
}

ResourceReleaser& TheResourceReleaser() {
  static ResourceReleaser none;
  ResourceReleaser* const installed = gResourceReleaser.load();
  return installed != nullptr ? *installed : none;
}

ResourceReleaser* InstallResourceReleaser(ResourceReleaser* releaser) {
  return gResourceReleaser.exchange(releaser);
}

void OutOfMemoryLog::Write(int, uint32_t, const char* text) {
  LstF("%s", text);
}

OutOfMemoryLog& TheOutOfMemoryLog() {
  static OutOfMemoryLog report;
  OutOfMemoryLog* const installed = gLog.load();
  return installed != nullptr ? *installed : report;
}

OutOfMemoryLog* InstallOutOfMemoryLog(OutOfMemoryLog* log) {
  return gLog.exchange(log);
}

uint64_t EstimateFreeSystemMemory(uint64_t usedBytes, uint64_t availablePhysical) {
  uint64_t allowance = 0;
  if (usedBytes < kAllowanceFloorBelow) {
    allowance = kAllowanceFloor;
  } else if (usedBytes <= kAllowanceCeiling) {
    allowance = kAllowanceCeiling - usedBytes;
  }
  const uint64_t physical =
      std::min(availablePhysical > kPhysicalReserve ? availablePhysical - kPhysicalReserve : 0,
               kPhysicalCap);
  return std::min(allowance, physical);
}

uint64_t FreeSystemMemoryEstimate() {
  int64_t used = MemAllocatedBytes() + MemoryStatisticBytes(MemoryStatistic::ObjectIndices) +
                 MemoryStatisticBytes(MemoryStatistic::ObjectVertices) +
                 MemoryStatisticBytes(MemoryStatistic::SysTextures);
  platform::SystemMemoryStatus system;
  platform::ReadSystemMemoryStatus(system);
  return EstimateFreeSystemMemory(used > 0 ? static_cast<uint64_t>(used) : 0,
                                  system.availablePhysical);
}
