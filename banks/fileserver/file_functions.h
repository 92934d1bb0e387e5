#pragma once
// The file functions: the interface through which every file read of the
// older layer goes, and the write functions beside it. A global pointer names
// the implementation in use; streams and file buffers only ever call it.

#include <cstdint>
#include <memory>
#include <span>

#include "banks/fileserver/file_request.h"
#include "banks/fileserver/future_value.h"
#include "banks/fileserver/loaded_bytes.h"
#include "banks/fileserver/requestable_object.h"
#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "platform/file.h"

// An open read handle as its holders see it; each implementation derives its
// own handle record from it.
struct _fileServerHandle {
 protected:
  _fileServerHandle() = default;
  ~_fileServerHandle() = default;
};

// The file and range a request covers.
struct FileRequestRange {
  _fileServerHandle* handle = nullptr;
  uint64_t start = 0;
  uint64_t size = 0;
};

class QIFileServerFunctions {
 public:
  virtual ~QIFileServerFunctions() = default;

  // Lets go of every cached read handle of the file (banks included); true
  // when no handle of that name stays open.
  virtual bool FlushReadHandle(const char* name) = 0;
  // Starts loading the range unless the request in the reference already
  // covers it; true when the data can be read without waiting. The handler,
  // when given, is told when the data is there and the context is destroyed
  // after it ran.
  virtual bool Preload(FileReqRef& request, RequestableObject* handler,
                       std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                       _fileServerHandle* handle, uint64_t position, uint64_t size) = 0;
  // Whether every page of the range is cached and loaded, so that a Preload
  // of it would answer true at once; asks for nothing. False for an empty
  // range or one past the end. The base always answers false: callers then
  // ask Preload.
  virtual bool IsLoaded(_fileServerHandle* handle, uint64_t position, uint64_t size) {
    return false;
  }
  // The piece holding the range; empty when it could not be read.
  virtual PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size) = 0;
  // Copies up to size bytes from the position straight into the caller's
  // memory, for reads too large to be worth a cached page each; any thread
  // may call it. Returns the bytes copied: fewer at the end of the file, and
  // 0 when it cannot (the caller then reads through Read, which reports
  // errors). The base always answers 0.
  virtual uint64_t ReadInto(_fileServerHandle* handle, uint64_t position, uint64_t size,
                            void* destination) {
    return 0;
  }
  // Any thread: copies each wanted run of the file whose pages are cached
  // and loaded, asking for nothing and never waiting; answers the runs
  // copied. The base copies none: callers then read through Read.
  virtual int CopyLoaded(_fileServerHandle* handle, std::span<LoadedBytesWanted> wanted,
                         LoadedBytesWindow window) {
    return 0;
  }
  // The piece of a finished request that holds the position, or an empty one.
  virtual PosQIStreamBuffer GetRequestData(FileReqRef request, uint64_t size,
                                           uint64_t position) = 0;
  // All zero for no request.
  virtual FileRequestRange GetRequestRange(const FileReqRef& request) = 0;
  // Null when the file cannot be opened.
  virtual _fileServerHandle* OpenReadHandle(const char* name) = 0;
  virtual void KeepReadHandleCached(_fileServerHandle* handle) = 0;
  virtual RString GetReadHandleName(_fileServerHandle* handle) = 0;
  // Gives up one use of the handle. The plain server answers true when the
  // handle has no uses left; the asynchronous front end queues the close
  // without waiting for it and always answers false. Only a caller that
  // knows it talks to the plain server (IsAsynchronous() false) may rely on
  // the answer.
  virtual bool CloseReadHandle(_fileServerHandle* handle) = 0;
  virtual bool CheckReadHandle(_fileServerHandle* handle) = 0;
  virtual int32_t GetPageSize() = 0;
  // Last write, seconds since 1970; 0 for an invalid handle.
  virtual uint32_t GetFileTime(_fileServerHandle* handle) = 0;
  virtual Ref<FutureValue<uint32_t>> RequestFileTime(const char* name) = 0;
  // 0 for an invalid handle.
  virtual uint64_t GetFileSize(_fileServerHandle* handle) = 0;
  // The system handle, -1 for an invalid handle.
  virtual intptr_t GetWinHandle(_fileServerHandle* handle) = 0;
  virtual bool IsAsynchronous() = 0;
};

class QIFileWriteFunctions {
 public:
  virtual ~QIFileWriteFunctions() = default;

  // Created anew, replacing an existing file; the caller closes it.
  virtual platform::WritableFile OpenFileForWrite(const char* name) = 0;
  // Opened or created, positioned at its end.
  virtual platform::WritableFile OpenFileForAppend(const char* name) = 0;
};

// The banks' side of a write: an open bank lets go of its file before the
// file is replaced. Installed by the bank registry; none at first.
class QFBankFunctions {
 public:
  virtual ~QFBankFunctions() = default;
  // False when a bank holds the file and cannot let go of it.
  virtual bool FlushBank(const char* name) = 0;
};

// The file functions every stream uses, the write functions, and the bank
// functions the file functions consult; the first two start out as the
// direct file functions.
extern QIFileServerFunctions* GFileServerFunctions;
extern QIFileWriteFunctions* GFileWriteFunctions;
extern QFBankFunctions* GFileBankFunctions;
