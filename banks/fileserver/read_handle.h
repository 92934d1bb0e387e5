#pragma once
// An open file as the file server keeps it: callers hold it as an opaque
// _fileServerHandle, cached pieces hold it too, and the server keeps it open
// in its handle cache after the last use so that a file many streams read is
// opened once. The file is opened by an operation on the worker thread.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "banks/fileserver/file_functions.h"
#include "banks/fileserver/overlapped_operation.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

class ReadHandleInfo : public _fileServerHandle, public RefCount {
 public:
  // The file as the caller named it and as it lies on disk (the handle
  // cache's key), opened by the operation, which has finished.
  ReadHandleInfo(RString name, std::string diskPath, Ref<OverlappedOpen> open);
  ReadHandleInfo(const ReadHandleInfo&) = delete;
  ReadHandleInfo& operator=(const ReadHandleInfo&) = delete;

  static ReadHandleInfo* From(_fileServerHandle* handle) {
    return static_cast<ReadHandleInfo*>(handle);
  }

  const RString& Name() const { return name_; }
  const std::string& DiskPath() const { return diskPath_; }
  uint64_t Size() const { return size_; }
  bool IsValid() const { return open_->File().IsOpen(); }
  intptr_t GetWinHandle() const { return IsValid() ? open_->GetWinHandle() : -1; }
  uint32_t FileTime() const { return open_->File().LastWriteTime(); }
  // The file's identity when it was opened: its pieces hold those bytes.
  std::optional<platform::FileIdentity> Identity() const { return open_->File().Identity(); }
  const Ref<OverlappedOpen>& OpenOperation() const { return open_; }

  // All open uses: the clients' and the cached pieces'. Each use also holds
  // a reference, so a handle outlives its removal from the handle cache
  // while it is used.
  int32_t uses = 0;
  int32_t itemUses = 0;
  // Such a handle and its pieces survive FileServerST::Stop.
  bool keepCached = false;

  // The last read that missed (the owner's): its window and the range its
  // read-ahead asked for last; a miss in that range reads on sequentially.
  uint64_t readAheadWindow = 0;
  uint64_t readAheadStart = 0;
  uint64_t readAheadEnd = 0;
  // Where the window before the last one asked for starts: a reader that
  // reaches it asks for the next, so that two windows are on their way
  // ahead of the one it reads.
  uint64_t readAheadPrevious = 0;
  // Any thread: a read of the page at this position has reached the range
  // read ahead, and the next window should be asked for; the maximum while
  // no read-ahead waits to be reached. Written under the owner lock.
  std::atomic<uint64_t> readAheadTrigger{UINT64_MAX};

 private:
  friend class FileServerST;

  RString name_;
  std::string diskPath_;
  Ref<OverlappedOpen> open_;
  uint64_t size_;
  // The handle cache's list, oldest first.
  ReadHandleInfo* previous_ = nullptr;
  ReadHandleInfo* next_ = nullptr;
  bool listed_ = false;
  // When it last became the newest: of handles of one disk path, the most
  // recent is the one found.
  uint64_t linkedAt_ = 0;
  // The unchanged-files scope in which the file on disk was last found to
  // be the one opened (0: none).
  uint64_t checkedInScope_ = 0;
};
