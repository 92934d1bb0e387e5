#pragma once
// Starting and stopping the program's file server. Application start-up
// calls StartFileServer once, with the cache size from the memory limit, and
// the application's cleanup calls GFileServerStop; the world frame calls
// GFileServerUpdate once per frame.

#include <cstdint>

class FileCacheSize;

// The cache size for a memory limit: the limit less 448 MiB, at least 64 MiB.
uint64_t FileCacheSizeForMemoryLimit(int64_t memoryLimit);

// The start-up setting that decides whether the asynchronous front end
// runs: bit 0 chooses it; a negative setting (the default) leaves it to the
// processor count (more than one usable processor). Returns the previous.
int32_t SetFileServerAsyncSetting(int32_t setting);
// Whether GFileServerStart would start the front end.
bool FileServerAsyncWanted();

// The file server's answer to the free-on-demand passes: how much of its
// memory store is in use.
const FileCacheSize& FileServerCacheSize();
// Sizes the cache and starts the server on the calling thread.
void StartFileServer(uint64_t cacheBytes);
// Starts the server: with the front end, which then owns the server on its
// own thread and is the installed file functions; else the calling thread
// becomes the server's owner.
void GFileServerStart();
// Finishes every read and empties the cache and the handle cache; the
// installed file functions are the plain server's again.
void GFileServerStop();
// The per-frame step; with the front end, the main thread's share of it.
void GFileServerUpdate();
// Submits every queued request.
void GFileServerSubmitAll();
// Waits for the worker's current read (time-out in ms, -1 for none).
void GFileServerWaitCurrent(int32_t timeoutMs);
