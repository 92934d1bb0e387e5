#include "banks/fileserver/file_server_start.h"

#include <algorithm>

#include "banks/fileserver/file_server.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"

namespace {

constexpr int64_t kMemoryKeptOutOfCache = 0x1C000000;
constexpr int64_t kMinCacheSize = 0x4000000;

uint64_t StoreBytesInUse() {
  return GFileServer().MemoryStoreBytesInUse();
}

}  // namespace

uint64_t FileCacheSizeForMemoryLimit(int64_t memoryLimit) {
  return static_cast<uint64_t>(std::max(memoryLimit - kMemoryKeptOutOfCache, kMinCacheSize));
}

void StartFileServer(uint64_t cacheBytes) {
  GFileServer().SetCacheSize(cacheBytes);
  SetFreeOnDemandFileCacheSize(&StoreBytesInUse);
  GFileServerStart();
}

void GFileServerStart() {
  ProfilerScope scope("fsSta", "GFileServerStart");
  GFileServer().Start();
}

void GFileServerStop() {
  ProfilerScope scope("fsStp", "GFileServerStop");
  GFileServer().Stop();
  GFileServer().Clear();
}

void GFileServerUpdate() {
  GFileServer().Update();
}

void GFileServerSubmitAll() {
  GFileServer().SubmitAll();
}

void GFileServerWaitCurrent(int32_t timeoutMs) {
  GFileServer().WaitForCurrentOperation(timeoutMs);
}
