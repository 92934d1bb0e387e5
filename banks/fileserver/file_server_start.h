#pragma once
// Starting and stopping the program's file server. Application start-up
// calls StartFileServer once, with the cache size from the memory limit, and
// the application's cleanup calls GFileServerStop; the world frame calls
// GFileServerUpdate once per frame.

#include <cstdint>

// The cache size for a memory limit: the limit less 448 MiB, at least 64 MiB.
uint64_t FileCacheSizeForMemoryLimit(int64_t memoryLimit);

// Sizes the cache, tells the free-on-demand passes how much of the memory
// store is in use, and starts the server on the calling thread.
void StartFileServer(uint64_t cacheBytes);
// Starts the server; the calling thread becomes its owner.
void GFileServerStart();
// Finishes every read and empties the cache and the handle cache.
void GFileServerStop();
// The per-frame step.
void GFileServerUpdate();
// Submits every queued request.
void GFileServerSubmitAll();
// Waits for the worker's current read (time-out in ms, -1 for none).
void GFileServerWaitCurrent(int32_t timeoutMs);
