/*
 * Picks the plain server or its asynchronous front end at start and sends later calls to the one
 * picked. The installed GFileServerFunctions pointer is the record of that choice; stop, update,
 * submit and wait test it rather than the setting. A setting changed while the front end runs
 * therefore matters only at a start after the stop.
 */
#include "banks/fileserver/file_server_start.h"

#include <algorithm>
#include <utility>

#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_async.h"
#include "core/jobs/cpu_count.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"

namespace {

constexpr int64_t kMemoryKeptOutOfCache = 0x1C000000;
constexpr int64_t kMinCacheSize = 0x4000000;

// Negative: the processor count decides.
int32_t gAsyncSetting = -1;

class MemoryStoreInUse : public FileCacheSize {
 public:
  uint64_t BytesInUse() const override { return TheFileServer().MemoryStoreBytesInUse(); }
};

bool FrontEndRuns() {
  return GFileServerFunctions == static_cast<QIFileServerFunctions*>(&TheFileServerAsync());
}

}  // namespace

const FileCacheSize& FileServerCacheSize() {
  static const MemoryStoreInUse size;
  return size;
}

uint64_t FileCacheSizeForMemoryLimit(int64_t memoryLimit) {
  // Signed arithmetic lets a small limit go negative before the floor applies: 1024 MiB gives 576,
  // while 256 MiB gives -192 and is raised to 64.
  return static_cast<uint64_t>(std::max(memoryLimit - kMemoryKeptOutOfCache, kMinCacheSize));
}

int32_t SetFileServerAsyncSetting(int32_t setting) {
  return std::exchange(gAsyncSetting, setting);
}

bool FileServerAsyncWanted() {
  // Only bit 0 counts: 2 means no front end, 3 means one.
  if (gAsyncSetting >= 0) return (gAsyncSetting & 1) != 0;
  return GetCpuCount() > 1;
}

void StartFileServer(uint64_t cacheBytes) {
  TheFileServer().SetCacheSize(cacheBytes);
  GFileServerStart();
}

void GFileServerStart() {
  ProfilerScope scope("fsSta", "GFileServerStart");
  if (FrontEndRuns()) return;
  if (FileServerAsyncWanted()) {
    GFileServerFunctions = &TheFileServerAsync();
    FileServerAsyncStart();
  } else {
    TheFileServer().Start();
  }
}

void GFileServerStop() {
  ProfilerScope scope("fsStp", "GFileServerStop");
  if (FrontEndRuns()) {
    // The pointer changes back only after the stop returns, so until then FrontEndRuns stays true.
    FileServerAsyncStop();
    GFileServerFunctions = &TheFileServer();
  } else {
    TheFileServer().Stop();
    TheFileServer().Clear();
  }
}

void GFileServerUpdate() {
  if (FrontEndRuns()) {
    TheFileServerAsync().ProcessMainThreadWork();
  } else {
    TheFileServer().Update();
  }
}

void GFileServerSubmitAll() {
  if (FrontEndRuns()) {
    TheFileServerAsync().SubmitAll();
  } else {
    TheFileServer().SubmitAll();
  }
}

void GFileServerWaitCurrent(int32_t timeoutMs) {
  if (FrontEndRuns()) {
    TheFileServerAsync().WaitForCurrentOperation(timeoutMs);
  } else {
    TheFileServer().WaitForCurrentOperation(timeoutMs);
  }
}
