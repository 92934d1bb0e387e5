#pragma once
// A read of a page-aligned file range with a priority: lower is more urgent,
// 0 is urgent, above 10,000 is background work. Streams only keep requests
// and hand them back to the file functions; the file server fills them in.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "banks/fileserver/mapped_page.h"
#include "banks/fileserver/requestable_object.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"

// What the file functions hand back for a preload. Each implementation
// derives its own record from it (the plain server its FileRequest, the
// asynchronous front end its completions); callers only keep it and hand it
// back to the file functions that made it.
class FileRequestCompletionRefCount : public RefCount {};
using FileReqRef = Ref<FileRequestCompletionRefCount>;

class FileCacheItem;
class FileServerST;
class IOverlapped;
class ReadHandleInfo;

class FileRequest : public FileRequestCompletionRefCount {
 public:
  // A handler told when the request's data has arrived, with the context it
  // attached; the context dies with the binding.
  struct HandlerBinding {
    Ref<RequestableObject> handler;
    std::unique_ptr<RequestableObject::RequestContext> context;
  };

  // A request that belongs to no server; the worker's tests build these.
  explicit FileRequest(int32_t priority = 0);
  ~FileRequest() override;

  int32_t Priority() const { return priority_.load(std::memory_order_relaxed); }
  bool IsUrgent() const { return Priority() == 0; }
  // The range this request still reads.
  uint64_t ReadStart() const { return start_; }
  uint64_t ReadSize() const { return size_; }
  int32_t ByteCount() const { return byteCount_; }
  // The whole page-aligned range asked for, cached pieces included.
  uint64_t FullStart() const { return fullStart_; }
  uint64_t FullEnd() const { return fullEnd_; }
  ReadHandleInfo* ReadHandle() const { return handle_.Get(); }
  // Pieces of the range still being loaded, by this request or by others.
  int32_t PendingPieces() const { return pending_; }
  bool IsQueued() const { return queued_; }
  // The read has finished (whatever it delivered).
  bool IsFinished() const { return done_; }
  const Ref<IOverlapped>& ReadOperation() const { return readOperation_; }

  // "(P%d) %x:%x:%s/%s": priority, start, size, the file name shortened
  // below 41 characters, and the name of the bank entry (empty).
  RString Description() const;

 private:
  friend class FileServerST;
  friend class OverlappedReadScatter;

  FileServerST* server_ = nullptr;
  Ref<ReadHandleInfo> handle_;  // holds one client use while the server is set
  int32_t byteCount_ = 0;
  uint64_t start_ = 0;
  uint64_t size_ = 0;
  // LockItems: the pages [lockStart_, lockEnd_) hold one lock of this request.
  int32_t itemLocksTaken_ = 0;
  int32_t pagesLocked_ = 0;
  uint64_t lockStart_ = 0;
  uint64_t lockEnd_ = 0;
  // Requests that load pieces of this one's range; dropped as they finish.
  std::vector<Ref<FileRequest>> dependencies_;
  uint64_t fullStart_ = 0;
  uint64_t fullEnd_ = 0;
  // The worker reads it while the owner makes the request urgent.
  std::atomic<int32_t> priority_{0};
  int32_t creationTime_ = 0;
  std::vector<HandlerBinding> handlers_;
  // Per page of the read range: whether this request reads it (pieces that
  // already existed are read by whoever created them), and its target.
  std::vector<bool> ownsPage_;
  MappedTargetPages targets_;
  int32_t pending_ = 0;
  std::vector<Ref<FileCacheItem>> pieces_;  // one slot per page of the full range
  bool queued_ = false;
  bool submitted_ = false;
  bool done_ = false;
  // Every byte of the read range arrived.
  bool complete_ = false;
  // A piece it waited for could not be read.
  bool piecesFailed_ = false;
  // Another request, a handler or a caller waits for what it reads: its
  // read wakes the owner when performed.
  bool othersWait_ = false;
  Ref<IOverlapped> readOperation_;
};
