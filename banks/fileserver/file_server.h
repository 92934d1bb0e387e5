#pragma once
// The file server: the one place through which the older engine reads files
// from disk. It keeps the pieces of files that streams read, one memory-store
// page each, in a cache of its own, reads what is missing on its worker
// thread with one scatter read per request, merges overlapping requests,
// orders them by priority, and tells interested objects when their data has
// arrived. It also keeps the handles of recently read files open.
//
// One owner thread at a time drives it (the main thread, or the asynchronous
// front end's thread); callers on other threads are serialised by the
// owner lock. The cache lock guards the cached items and the queue's
// priorities, and may also be taken by the free-on-demand system; the worker
// lock is never held together with it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "banks/fileserver/file_cache_index.h"
#include "banks/fileserver/file_functions.h"
#include "banks/fileserver/file_server_io.h"
#include "banks/fileserver/file_server_worker.h"
#include "banks/fileserver/handler_lists.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/memory/memory_store.h"
#include "platform/sync.h"

class FileCacheItem;
class FileCacheItemPool;
class FileCacheStore;
class FileCacheTouches;
class ReadHandleInfo;

class FileServerST : public QIFileServerFunctions,
                     public QIFileWriteFunctions,
                     public MemoryFreeOnDemandHelper {
 public:
  using RequestContext = RequestableObject::RequestContext;

  // Priorities: lower is more urgent.
  static constexpr int32_t kUrgent = 0;
  static constexpr int32_t kBackground = 10000;
  // Unused read handles kept open.
  static constexpr int32_t kMaxUnusedHandles = 64;
  // The longest file name the server opens; longer ones are refused.
  static constexpr size_t kMaxNameLength = 4095;

  explicit FileServerST(FileServerIo& io = SystemFileServerIo());
  // Shuts the server down and empties its cache.
  ~FileServerST() override;
  FileServerST(const FileServerST&) = delete;
  FileServerST& operator=(const FileServerST&) = delete;

  // The file functions.
  bool FlushReadHandle(const char* name) override;
  // A reference that holds no request of this server counts as none.
  bool Preload(FileReqRef& request, RequestableObject* handler,
               std::unique_ptr<RequestContext> context, int32_t priority, _fileServerHandle* handle,
               uint64_t position, uint64_t size) override;
  // Any thread: one hold of the cache lock for the whole range.
  bool IsLoaded(_fileServerHandle* handle, uint64_t position, uint64_t size) override;
  PosQIStreamBuffer Read(_fileServerHandle* handle, uint64_t position, uint64_t size) override;
  // Any thread: a positioned read of the handle's file on the calling
  // thread, past the cache; 0 for an invalid handle or a read error.
  uint64_t ReadInto(_fileServerHandle* handle, uint64_t position, uint64_t size,
                    void* destination) override;
  // Any thread, without waiting for the owner: pages read so are marked
  // most recently used, and a copy from the page the reader's read-ahead
  // waits for starts it, as Read would.
  int CopyLoaded(_fileServerHandle* handle, std::span<LoadedBytesWanted> wanted,
                 LoadedBytesWindow window) override;
  // Any thread, without waiting for the owner: the piece when it is cached
  // and loaded (it is then marked most recently used).
  bool ReadCached(_fileServerHandle* handle, uint64_t position, uint64_t size,
                  PosQIStreamBuffer& piece);
  // Any thread: Read on the calling thread for a reader that goes on
  // sequentially, when that waits for nothing but its own read: the server
  // is started, no other thread drives it at the moment, the worker and the
  // queue are idle and no request loads the piece, or the piece is loaded
  // by nothing but one request, queued while the worker is idle or whose
  // read the worker has performed (such as the reader's own read ahead),
  // which tells no one of its arrival. False, without waiting, otherwise.
  bool TryRead(_fileServerHandle* handle, uint64_t position, uint64_t size,
               PosQIStreamBuffer& piece);
  // Any thread, for a reader going on sequentially whose piece the worker
  // is reading for one request alone: waits until that read has been
  // performed (not completed), so that TryRead may then take it; a
  // performed read the worker did not tell the owner of is completed here.
  // kBusy, without waiting, while another thread drives the server or is
  // told to complete the read; kNone when there is no such read.
  enum class ReadWait { kNone, kBusy, kWaited };
  ReadWait WaitForWorkerRead(_fileServerHandle* handle, uint64_t position, uint64_t size);
  // Any thread, without waiting: when a read of the page at the position
  // has reached the range read ahead for a reader of the handle going
  // through every page, asks for the window after it.
  void ReadAheadIfReached(_fileServerHandle* handle, uint64_t position);
  PosQIStreamBuffer GetRequestData(FileReqRef request, uint64_t size, uint64_t position) override;
  FileRequestRange GetRequestRange(const FileReqRef& request) override;
  _fileServerHandle* OpenReadHandle(const char* name) override;
  void KeepReadHandleCached(_fileServerHandle* handle) override;
  RString GetReadHandleName(_fileServerHandle* handle) override;
  bool CloseReadHandle(_fileServerHandle* handle) override;
  bool CheckReadHandle(_fileServerHandle* handle) override;
  int32_t GetPageSize() override;
  uint32_t GetFileTime(_fileServerHandle* handle) override;
  Ref<FutureValue<uint32_t>> RequestFileTime(const char* name) override;
  uint64_t GetFileSize(_fileServerHandle* handle) override;
  intptr_t GetWinHandle(_fileServerHandle* handle) override;
  bool IsAsynchronous() override { return false; }
  // The open handle of the file the name resolves to, with a use added
  // (close it), whether or not the file changed since; null when none is
  // open. Opens nothing.
  _fileServerHandle* FindReadHandle(const char* name);

  // The write functions.
  platform::WritableFile OpenFileForWrite(const char* name) override;
  platform::WritableFile OpenFileForAppend(const char* name) override;

  // Requests. A null request stands for data already available.
  bool Preload(Ref<FileRequest>& request, RequestableObject* handler,
               std::unique_ptr<RequestContext> context, int32_t priority, _fileServerHandle* handle,
               uint64_t position, uint64_t size);
  bool Preload(int32_t priority, _fileServerHandle* handle, uint64_t position, uint64_t size);
  bool Preload(int32_t priority, const char* name, uint64_t position, uint64_t size);
  Ref<FileRequest> Request(RequestableObject* handler, std::unique_ptr<RequestContext> context,
                           int32_t priority, _fileServerHandle* handle, uint64_t position,
                           uint64_t size);
  Ref<FileRequest> RequestByName(int32_t priority, const char* name, uint64_t position,
                                 uint64_t size);
  void ReleaseRequest(Ref<FileRequest>& request) { request.Free(); }
  // True when the data arrived within the time-out (ms, -1 for none); the
  // reference is dropped either way.
  bool WaitUntilDone(Ref<FileRequest>& request, int32_t timeoutMs = -1);
  // True for null; drops the reference.
  bool IsRequestDone(Ref<FileRequest>& request);
  // False while pieces are pending; drops the reference.
  bool RequestHasData(Ref<FileRequest>& request);
  void AttachHandler(Ref<FileRequest>& request, RequestableObject* handler,
                     std::unique_ptr<RequestContext> context);
  void WaitForCurrentOperation(int32_t timeoutMs);
  // Makes every queued request priority 100 and, on the main thread,
  // submits them all.
  void SubmitAll();
  void WaitAllRequests();
  platform::Event& GetWorkerEvent() { return worker_.OperationDoneEvent(); }

  // Lifecycle.
  void StartWorker();
  // The calling thread becomes the owner.
  void Start();
  // Finishes all reads, then drops the cached pieces and unused handles that
  // are not kept cached; the server has no owner until it starts again.
  void Stop();
  // Drops queued requests unread, every cached piece and every handle.
  void Clear();
  // Ends the worker thread; once.
  void Shutdown();
  // The per-frame step: submits, completes, runs handlers, trims the cache.
  void Update();
  // Runs the queued handlers of a level (-1 to 6); level 0 also releases
  // the deferred handler references.
  void ProcessHandlers(int level);

  // Cache.
  void SetCacheSize(uint64_t bytes);
  // Evicts the oldest pieces while the cache holds more than its limit,
  // never the last one, a locked one or one a request waits for.
  void Maintain();
  // Drops every cached piece of the bank's data file (its read handle),
  // except a piece a request still waits for: deleting that one would leave
  // the request waiting for ever. It stays until it is evicted or flushed
  // again once loaded.
  void FlushBankItems(_fileServerHandle* bankFile);
  uint64_t MemoryStoreBytesInUse() const;

  // Load.
  float GetLoad() const;
  // Worker operations plus queued requests; *bytes gets queued bytes plus
  // bytes in flight.
  int32_t GetPendingCounts(int64_t* bytes) const;
  bool CheckLockOwners() const { return worker_.CheckLockOwners(); }

  // The free-on-demand face.
  size_t FreeOneItem() override;
  float Priority() const override { return 0.92f; }
  void GetName(RString& out) const override { out = "File cache"; }
  size_t MemoryControlled() const override;
  bool CountsForVirtualLimit() const override { return false; }
  size_t MemoryControlledRecent() const override;
  void OnFrame() override;
  void SetFreeOnDemandRegistered(bool registered) { freeOnDemandFlag_ = registered; }
  bool FreeOnDemandRegistered() const { return freeOnDemandFlag_; }

  // State, for diagnostics and tests.
  int32_t HandleCount() const;
  int32_t UnusedHandleCount() const;
  int32_t HandlesWithClientUses() const;
  int32_t HandleUses(_fileServerHandle* handle) const;
  int32_t CachedItemCount() const;
  uint64_t CachedBytes() const;
  uint64_t CacheSizeLimit() const { return cacheSizeLimit_; }
  uint64_t StoreSize() const { return storeSize_; }
  // Whether the piece is cached and loaded.
  bool IsCached(_fileServerHandle* handle, uint64_t position, uint64_t size) const;
  int32_t QueuedRequests() const;
  int32_t RequestsInFlight() const { return inFlightCount_; }
  bool IsStarted() const { return started_; }
  bool RunsOnMainThread() const;
  FileServerWorkerThread& Worker() { return worker_; }

  // The read operation's completion (owner thread).
  void RequestDone(FileRequest* request, uint64_t bytesRead, bool failed);

 private:
  friend class FileRequest;

  // Handles (under the handle lock).
  // count is only for item uses.
  void AddUse(ReadHandleInfo* handle, bool item, int32_t count = 1);
  void CloseUse(ReadHandleInfo* handle, bool item, int32_t count = 1);
  void TrimUnusedHandles();
  void LinkNewest(ReadHandleInfo* handle);
  void Unlink(ReadHandleInfo* handle);
  void RemoveHandle(ReadHandleInfo* handle);
  ReadHandleInfo* FindHandle(const std::string& diskPath) const;
  bool HandleIsValid(_fileServerHandle* handle) const;

  // Items (under the cache lock).
  FileCacheItem* FindItem(const ReadHandleInfo* handle, uint64_t position, uint64_t size) const;
  // The caller adds the item use of the handle.
  FileCacheItem* CreateItem(ReadHandleInfo* handle, uint64_t position, uint64_t size);
  // Closes the item uses of deleted pieces together, one call per run of
  // pieces of the same handle.
  class ItemUseCloser {
   public:
    ItemUseCloser() = default;
    ItemUseCloser(const ItemUseCloser&) = delete;
    ItemUseCloser& operator=(const ItemUseCloser&) = delete;
    void Add(FileServerST& server, ReadHandleInfo* handle);
    void Flush(FileServerST& server);

   private:
    Ref<ReadHandleInfo> handle_;
    int32_t count_ = 0;
  };
  // Every item, least recently used first: deleting them in this order
  // gives the store back its pages in runs of neighbours.
  std::vector<FileCacheItem*> ItemsOldestFirst() const;
  void InsertItem(Ref<FileCacheItem> item);
  // With a closer the item use of the handle is closed when it flushes.
  void DeleteItem(FileCacheItem* item, ItemUseCloser* closer = nullptr);
  // Drops the handle's pieces that no request waits for and none locks.
  void DropIdleItems(const ReadHandleInfo* handle);
  size_t FreeOneItemLocked(ItemUseCloser* closer = nullptr, bool applyTouches = true);
  // Under the cache lock: evicts the oldest items that can go while more()
  // answers true.
  void EvictOldestWhile(const std::function<bool()>& more);
  // Evicts up to count items, oldest first, for the pages a request is
  // about to take.
  void EvictForPages(int32_t count);
  // The pages the cache may hold, and as far as its memory is filled ahead.
  void SetStoreSize(uint64_t bytes);
  PosQIStreamBuffer ItemBuffer(const FileCacheItem* item) const;
  // Marks the items readers found off the lock most recently used, and
  // lets go of those deleted meanwhile (with their pages).
  void ApplyTouches() const;
  PosQIStreamBuffer ReadUncached(ReadHandleInfo* handle, uint64_t position, uint64_t size);
  // Under the owner lock: asks for the next window when the position lies
  // in the range read ahead, and forgets the read-ahead otherwise.
  void ReadAheadFrom(ReadHandleInfo* handle, uint64_t position);
  // Under the owner lock: whether a reader at the position goes on where
  // its last window or the range read ahead after it lies.
  static bool ReadsOnSequentially(const ReadHandleInfo* info, uint64_t position);
  // Under the owner and cache locks: whether the loading piece is read by
  // nothing but one request, the only one queued while the worker has
  // nothing left to perform, or one whose read the worker has performed,
  // which tells no one of its arrival and whose pieces no other request
  // waits for, so that a reader may read or complete it on its own thread.
  bool LoadsOnlyForReader(const ReadHandleInfo* handle, const FileCacheItem* item,
                          bool workerIdle) const;

  // Requests.
  Ref<FileRequest> RequestUncached(const Ref<FileRequest>& request, int32_t priority,
                                   uint64_t start, uint64_t size, RequestableObject* handler,
                                   std::unique_ptr<RequestContext>& context);
  Ref<FileRequest> AddRequest(const Ref<FileRequest>& request, int32_t priority, uint64_t start,
                              uint64_t size, RequestableObject* handler,
                              std::unique_ptr<RequestContext>& context);
  void AttachToPieces(FileRequest* request, uint64_t from, uint64_t to);
  // Someone besides the reader that asked for it now waits for the
  // request: its read wakes the owner when performed, at once when it has
  // been already.
  void TellOwnerOfArrival(FileRequest* loader);
  void WaitForPiece(FileRequest* request, FileCacheItem* item);
  // The request depends on the piece's waiters that read it; false when it
  // is one of them already.
  bool DependOnLoaders(FileRequest* request, const FileCacheItem* item);
  void LockItems(FileRequest* request);
  void UnlockItems(FileRequest* request);
  void AddHandler(FileRequest* request, RequestableObject* handler,
                  std::unique_ptr<RequestContext> context);
  bool HasHandler(const FileRequest* request, const RequestableObject* handler,
                  const RequestContext* context) const;
  void DispatchHandler(bool immediateAllowed, Ref<RequestableObject> handler,
                       std::unique_ptr<RequestContext> context, bool failed);
  void DispatchHandlers(FileRequest* request, bool immediateAllowed, bool failed);
  // Under the cache lock. Takes the page (setting it to -1) when a piece
  // keeps it.
  void PageDone(int& page, ReadHandleInfo* handle, uint64_t position, uint64_t size, bool failed,
                bool complete, FileRequest* request, std::vector<Ref<FileRequest>>& finished);
  void ReleaseRequestResources(FileRequest* request);
  bool RequestIsDone(FileRequest* request);
  bool WaitRequest(FileRequest* request, int32_t timeoutMs);
  void MakeUrgent(FileRequest* request);
  void SetPriority(FileRequest* request, int32_t priority);

  // The queue (a binary min-heap).
  static bool Before(const FileRequest* a, const FileRequest* b);
  void HeapPush(const Ref<FileRequest>& request);
  Ref<FileRequest> HeapPop();
  void HeapRemove(FileRequest* request);
  void HeapMoveUp(size_t index);
  void HeapMoveDown(size_t index);
  void HeapRebuild();
  void SubmitQueued(int32_t priorityLimit, int32_t maxCount, bool force);
  void SubmitRequest(const Ref<FileRequest>& request, bool urgent);
  void ServiceQueue(int32_t maxCount = 0x7FFFFFFF, bool force = false);
  void ReleaseQueued();

  // Lock-free: whether Update would find nothing to do before its
  // eviction step (no finished read, no queued request, no handler call or
  // handler reference waiting).
  bool UpdateFindsNothing() const;
  void RemoveKeepAlive();
  void SetOwner(uint32_t thread);

  // The rooms of the cached pieces' records (under cacheLock_), first so
  // that it goes after everything that may hold a piece.
  const std::unique_ptr<FileCacheItemPool> itemPool_;

  // Owner side. The owner lock is held for a window's submission or
  // completion, far longer than a hand-off: a waiter tries a moment and then
  // sleeps, leaving the processor to the holder (the front end's thread and
  // a reader reading on its own thread share two processors with the worker).
  static constexpr int kOwnerLockSpinCount = 100;
  mutable platform::CriticalSection ownerLock_{kOwnerLockSpinCount};
  FileServerIo& io_;
  FileServerWorkerThread worker_;

  // Handle cache, oldest first (under handleLock_, a leaf lock).
  mutable platform::CriticalSection handleLock_;
  ReadHandleInfo* oldestHandle_ = nullptr;
  ReadHandleInfo* newestHandle_ = nullptr;
  // The listed handles by disk path (a view of each one's own path), so that
  // finding one costs no walk along the list.
  std::unordered_multimap<std::string_view, ReadHandleInfo*> handlesByPath_;
  uint64_t linkCount_ = 0;
  int32_t handleCount_ = 0;
  int32_t unusedHandles_ = 0;
  int32_t clientUsedHandles_ = 0;

  // Cache (under cacheLock_).
  mutable platform::CriticalSection cacheLock_{platform::kHandOffSpinCount};
  std::unique_ptr<FileCacheStore> store_;
  FileCacheIndex items_;
  std::unique_ptr<FileCacheTouches> touches_;
  std::vector<Ref<FileRequest>> queue_;
  // The queue's length, written under the cache lock and read without it:
  // submitting finds an empty queue without taking the lock.
  std::atomic<size_t> queueLength_{0};
  int64_t queuedBytes_ = 0;

  int32_t inFlightCount_ = 0;
  int64_t inFlightBytes_ = 0;

  bool shutDown_ = false;
  HandlerCallList handlerLists_[8];
  bool started_ = false;
  bool keepAliveRegistered_ = false;
  uint32_t ownerThread_ = 0;
  bool ownerIsMain_ = false;
  bool freeOnDemandFlag_ = false;
  const uint64_t pageSize_;
  uint64_t cacheSizeLimit_ = 0x8000000;
  uint64_t storeSize_ = 0;
  MemoryStore memoryStore_;
};

// The program's file server, and its face as file functions and write
// functions; GFileServerFunctions starts out at it.
FileServerST& TheFileServer();
