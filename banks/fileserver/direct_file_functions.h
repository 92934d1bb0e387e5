#pragma once
// File functions without a file server: every read is a positioned read of
// the file on the calling thread, with no cache, no worker thread and no
// request queue. Preloads are answered as done at once. Tools and tests
// install them in place of the file server.

#include <atomic>
#include <memory>

#include "banks/fileserver/file_functions.h"

class DirectFileFunctions : public QIFileServerFunctions, public QIFileWriteFunctions {
 public:
  constexpr DirectFileFunctions() = default;
  ~DirectFileFunctions() override = default;
  DirectFileFunctions(const DirectFileFunctions&) = delete;
  DirectFileFunctions& operator=(const DirectFileFunctions&) = delete;

  // Nothing is cached here: asks the banks to let go of the file.
  bool FlushReadHandle(const char* name) override;
  // Reads are synchronous, so the data counts as available: a handler is
  // told at once and the request in the reference is released.
  bool Preload(FileReqRef& request, RequestableObject* handler,
               std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
               _fileServerHandle* handle, uint64_t position, uint64_t size) override;
  // A fresh buffer with the bytes read; a read error is reported and gives
  // the bytes read before it.
  PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size) override;
  PosQIStreamBuffer GetRequestData(FileReqRef request, uint64_t size,
                                   uint64_t position) override;
  FileRequestRange GetRequestRange(const FileReqRef& request) override { return {}; }
  // Each call opens the file anew; the handle has one use.
  _fileServerHandle* OpenReadHandle(const char* name) override;
  void KeepReadHandleCached(_fileServerHandle* handle) override {}
  RString GetReadHandleName(_fileServerHandle* handle) override;
  bool CloseReadHandle(_fileServerHandle* handle) override;
  bool CheckReadHandle(_fileServerHandle* handle) override;
  int32_t GetPageSize() override;
  uint32_t GetFileTime(_fileServerHandle* handle) override;
  Ref<FutureValue<uint32_t>> RequestFileTime(const char* name) override;
  uint64_t GetFileSize(_fileServerHandle* handle) override;
  intptr_t GetWinHandle(_fileServerHandle* handle) override;
  bool IsAsynchronous() override { return false; }

  platform::WritableFile OpenFileForWrite(const char* name) override;
  platform::WritableFile OpenFileForAppend(const char* name) override;

  // Handles opened and not yet closed.
  int32_t OpenHandleCount() const { return openHandles_.load(std::memory_order_relaxed); }

 private:
  class Handle;

  std::atomic<int32_t> openHandles_{0};
};
