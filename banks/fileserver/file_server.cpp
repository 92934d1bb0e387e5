#include "banks/fileserver/file_server.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "banks/fileserver/file_cache_item.h"
#include "banks/fileserver/mapped_page.h"
#include "banks/fileserver/read_handle.h"
#include "banks/fileserver/unchanged_files_scope.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "core/memory/size_rounding.h"
#include "core/profiler/profiler.h"
#include "platform/clock.h"
#include "platform/path_resolver.h"
#include "platform/thread.h"

namespace {

// Reads ask for at least this much and read as much again ahead.
constexpr uint64_t kReadChunk = 32768;
constexpr int32_t kReadPriority = 1;
constexpr int32_t kReadAheadPriority = 2;
// A sequential reader is read in windows that double up to this.
constexpr uint64_t kMaxReadAheadWindow = 1 << 20;
// More queued requests than this submit the queue up to kSubmitPriorityLimit.
constexpr size_t kMaxQueued = 50;
constexpr int32_t kSubmitPriorityLimit = 500;
constexpr int32_t kSubmitAllPriority = 100;
// In-flight limits: requests on the main thread, elsewhere, and bytes (the
// two windows a sequential reader keeps ahead).
constexpr int32_t kInFlightMainThread = 64;
constexpr int32_t kInFlightOtherThread = 2;
constexpr int64_t kInFlightBytes = 2 * kMaxReadAheadWindow;
// Background requests wait this long before they may be submitted.
constexpr int32_t kBackgroundDelayMs = 1000;
// The memory store is this much larger than the cache, up to a maximum.
constexpr uint64_t kStoreHeadroom = 0x4000000;
constexpr uint64_t kMaxStoreSize = 0x20000000;
constexpr uint64_t kDefaultCacheSize = 0x8000000;
// The handle list is cut back to this many before a new handle is opened.
constexpr int32_t kHandleListFloor = 512;
// GetLoad counts the server fully loaded from these on.
constexpr int32_t kFullLoadCount = 20;
constexpr double kFullLoadBytes = 8388608.0;

int32_t NowMs() {
  return static_cast<int32_t>(platform::TickCount64() - ClockStartTickCount());
}

using memory_sizes::RoundUp;

// The key of a file's handle: the file on disk, so that names that differ
// only in letter case share a handle when they name the same file, and not
// otherwise. A relative path names another file once the current folder
// changes, so the key is the absolute path.
// The lookup also tells whether the file exists, when the resolver's folder
// listings know it.
std::optional<platform::ResolvedDiskPath> LookUpHandleKey(const char* name) {
  std::optional<platform::ResolvedDiskPath> found = platform::DiskPaths().Lookup(name);
  if (!found) return found;
  std::string& diskPath = found->path;
  if (diskPath.empty() || diskPath[0] != '/') {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(diskPath, error);
    if (!error) diskPath = absolute.lexically_normal().string();
  }
  return found;
}

std::optional<std::string> HandleKey(const char* name) {
  std::optional<platform::ResolvedDiskPath> found = LookUpHandleKey(name);
  if (!found) return std::nullopt;
  return std::move(found->path);
}

}  // namespace

FileServerST::FileServerST(FileServerIo& io)
    : itemPool_(std::make_unique<FileCacheItemPool>()),
      io_(io),
      worker_(io),
      store_(std::make_unique<FileCacheStore>()),
      touches_(std::make_unique<FileCacheTouches>()),
      pageSize_(MemoryStore::kPageSize) {
  // The worker and the destructor use these; built first, they are
  // destroyed after the server.
  TheProfiler();
  TheFileHandlerReleaseList();
  // The whole address range a cache may ever use is reserved once; the
  // cache size only sets how much of it is used.
  memoryStore_.Init(kMaxStoreSize);
  SetStoreSize(kDefaultCacheSize + kStoreHeadroom);
  // Fresh memory comes slowly on a virtual machine: a worker waiting for
  // the next read fills the next fresh runs of a cache still growing,
  // which the thread asking for reads would otherwise fill.
  worker_.SetIdleWork([this] { return memoryStore_.FillAhead(); });
  RegisterFreeOnDemand(this);
}

FileServerST::~FileServerST() {
  Shutdown();
  Clear();
  ProcessHandlers(-1);
}

// Handles

bool FileServerST::HandleIsValid(_fileServerHandle* handle) const {
  return handle != nullptr && ReadHandleInfo::From(handle)->IsValid();
}

void FileServerST::LinkNewest(ReadHandleInfo* handle) {
  handle->previous_ = newestHandle_;
  handle->next_ = nullptr;
  if (newestHandle_ != nullptr) {
    newestHandle_->next_ = handle;
  } else {
    oldestHandle_ = handle;
  }
  newestHandle_ = handle;
  handle->listed_ = true;
  handle->linkedAt_ = ++linkCount_;
  handlesByPath_.emplace(handle->DiskPath(), handle);
}

void FileServerST::Unlink(ReadHandleInfo* handle) {
  if (!handle->listed_) return;
  const auto [first, last] = handlesByPath_.equal_range(handle->DiskPath());
  for (auto entry = first; entry != last; ++entry) {
    if (entry->second == handle) {
      handlesByPath_.erase(entry);
      break;
    }
  }
  if (handle->previous_ != nullptr) {
    handle->previous_->next_ = handle->next_;
  } else {
    oldestHandle_ = handle->next_;
  }
  if (handle->next_ != nullptr) {
    handle->next_->previous_ = handle->previous_;
  } else {
    newestHandle_ = handle->previous_;
  }
  handle->previous_ = nullptr;
  handle->next_ = nullptr;
  handle->listed_ = false;
}

void FileServerST::RemoveHandle(ReadHandleInfo* handle) {
  if (!handle->listed_) return;
  Unlink(handle);
  --handleCount_;
  if (handle->uses == 0) --unusedHandles_;
  if (handle->uses > handle->itemUses) --clientUsedHandles_;
  handle->Release();  // the list's reference
}

ReadHandleInfo* FileServerST::FindHandle(const std::string& diskPath) const {
  ReadHandleInfo* newest = nullptr;
  const auto [first, last] = handlesByPath_.equal_range(diskPath);
  for (auto entry = first; entry != last; ++entry) {
    if (newest == nullptr || entry->second->linkedAt_ > newest->linkedAt_) newest = entry->second;
  }
  return newest;
}

void FileServerST::AddUse(ReadHandleInfo* handle, bool item, int32_t count) {
  platform::ScopedLock lock(handleLock_);
  const bool hadClientUse = handle->uses > handle->itemUses;
  if (handle->uses == 0 && handle->listed_) --unusedHandles_;
  if (item) {
    handle->uses += count;
    handle->itemUses += count;
  } else {
    ++handle->uses;
    handle->AddRef();
    if (!hadClientUse && handle->listed_) ++clientUsedHandles_;
  }
}

void FileServerST::CloseUse(ReadHandleInfo* handle, bool item, int32_t count) {
  platform::ScopedLock lock(handleLock_);
  if (handle == nullptr || !handle->IsValid() || handle->uses <= 0 ||
      (!item && handle->uses <= handle->itemUses) || (item && handle->itemUses < count)) {
    ErrF("Invalid _handle closed");
    return;
  }
  if (item) {
    handle->uses -= count;
    handle->itemUses -= count;
  } else {
    --handle->uses;
    if (handle->uses == handle->itemUses && handle->listed_) --clientUsedHandles_;
  }
  if (handle->uses == 0 && handle->listed_) {
    ++unusedHandles_;
    Unlink(handle);
    LinkNewest(handle);
    TrimUnusedHandles();
  }
  if (!item) handle->Release();
}

void FileServerST::TrimUnusedHandles() {
  while (unusedHandles_ > kMaxUnusedHandles) {
    bool removed = false;
    ReadHandleInfo* handle = oldestHandle_;
    while (handle != nullptr && unusedHandles_ > kMaxUnusedHandles) {
      ReadHandleInfo* const next = handle->next_;
      if (handle->uses == 0) {
        RemoveHandle(handle);
        removed = true;
      }
      handle = next;
    }
    if (!removed) {
      ErrF("Handle cache corrupt");
      return;
    }
  }
}

_fileServerHandle* FileServerST::OpenReadHandle(const char* name) {
  if (name == nullptr || name[0] == 0) return nullptr;
  platform::ScopedLock owner(ownerLock_);
  const size_t length = std::strlen(name);
  if (length > kMaxNameLength) {
    ErrF("File name too long (%zu characters): %.64s...", length, name);
    return nullptr;
  }
  if (!started_) StartWorker();
  const std::optional<platform::ResolvedDiskPath> resolved = LookUpHandleKey(name);
  // A file the folder listings know to be absent is not tried: a probe for a
  // missing file then costs no open and no trip to the worker.
  if (!resolved || resolved->presence == platform::DiskPresence::Absent) return nullptr;
  const std::string& diskPath = resolved->path;
  const uint64_t scope = UnchangedFilesScope::Current();
  Ref<ReadHandleInfo> stale;
  {
    platform::ScopedLock lock(handleLock_);
    while (handleCount_ > std::max(kHandleListFloor, clientUsedHandles_ + kMaxUnusedHandles)) {
      ReadHandleInfo* oldest = oldestHandle_;
      while (oldest != nullptr && oldest->uses > oldest->itemUses) oldest = oldest->next_;
      if (oldest == nullptr || oldest->uses != 0) break;
      RemoveHandle(oldest);
    }
    ReadHandleInfo* const found = FindHandle(diskPath);
    if (found != nullptr && found->IsValid()) {
      if ((scope != 0 && found->checkedInScope_ == scope) ||
          platform::DiskFileIdentity(diskPath) == found->Identity()) {
        found->checkedInScope_ = scope;
        AddUse(found, false);
        Unlink(found);
        LinkNewest(found);
        return found;
      }
      // Replaced or rewritten since it was opened: its pieces hold the old
      // bytes. It is never found again; its users keep it until they close.
      stale = found;
      RemoveHandle(found);
    }
  }
  if (stale) DropIdleItems(stale.Get());

  Ref<OverlappedOpen> open = new OverlappedOpen(name, diskPath);
  worker_.AddOperation(open, true);
  if (!open->IsDone()) worker_.Wait(open, -1);
  if (!open->File().IsOpen()) return nullptr;

  ReadHandleInfo* const handle = new ReadHandleInfo(name, diskPath, open);
  handle->checkedInScope_ = scope;
  handle->AddRef();  // the list's reference
  platform::ScopedLock lock(handleLock_);
  LinkNewest(handle);
  ++handleCount_;
  ++unusedHandles_;  // AddUse takes it off again
  AddUse(handle, false);
  return handle;
}

_fileServerHandle* FileServerST::FindReadHandle(const char* name) {
  if (name == nullptr || name[0] == 0 || std::strlen(name) > kMaxNameLength) return nullptr;
  platform::ScopedLock owner(ownerLock_);
  const std::optional<std::string> diskPath = HandleKey(name);
  if (!diskPath) return nullptr;
  platform::ScopedLock lock(handleLock_);
  ReadHandleInfo* const found = FindHandle(*diskPath);
  if (found == nullptr || !found->IsValid()) return nullptr;
  AddUse(found, false);
  return found;
}

bool FileServerST::CloseReadHandle(_fileServerHandle* handle) {
  if (!CheckReadHandle(handle)) return false;
  ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  platform::ScopedLock lock(handleLock_);
  // The use's reference may be the last: the answer is read before it goes.
  const bool last = info->uses == 1;
  CloseUse(info, false);
  return last;
}

bool FileServerST::CheckReadHandle(_fileServerHandle* handle) {
  return HandleIsValid(handle);
}

void FileServerST::KeepReadHandleCached(_fileServerHandle* handle) {
  if (handle == nullptr) return;
  platform::ScopedLock lock(handleLock_);
  ReadHandleInfo::From(handle)->keepCached = true;
}

RString FileServerST::GetReadHandleName(_fileServerHandle* handle) {
  return handle != nullptr ? ReadHandleInfo::From(handle)->Name() : RString();
}

int32_t FileServerST::GetPageSize() {
  return static_cast<int32_t>(pageSize_);
}

uint32_t FileServerST::GetFileTime(_fileServerHandle* handle) {
  return HandleIsValid(handle) ? ReadHandleInfo::From(handle)->FileTime() : 0;
}

uint64_t FileServerST::GetFileSize(_fileServerHandle* handle) {
  return HandleIsValid(handle) ? ReadHandleInfo::From(handle)->Size() : 0;
}

intptr_t FileServerST::GetWinHandle(_fileServerHandle* handle) {
  return HandleIsValid(handle) ? ReadHandleInfo::From(handle)->GetWinHandle() : -1;
}

Ref<FutureValue<uint32_t>> FileServerST::RequestFileTime(const char* name) {
  platform::ScopedLock owner(ownerLock_);
  Ref<FutureValue<uint32_t>> result = new FutureValue<uint32_t>();
  if (name == nullptr || name[0] == 0 || std::strlen(name) > kMaxNameLength) {
    result->SetResult(0);
    return result;
  }
  if (!started_) StartWorker();
  worker_.AddOperation(new OverlappedGetFileTime(name, result), false);
  return result;
}

bool FileServerST::FlushReadHandle(const char* name) {
  if (GFileBankFunctions != nullptr && name != nullptr) GFileBankFunctions->FlushBank(name);
  if (name == nullptr || name[0] == 0) return true;
  platform::ScopedLock owner(ownerLock_);
  const std::optional<std::string> diskPath = HandleKey(name);
  if (!diskPath) return true;
  Ref<ReadHandleInfo> handle;
  {
    platform::ScopedLock lock(handleLock_);
    handle = FindHandle(*diskPath);
    if (!handle) return true;
    AddUse(handle.Get(), false);
  }
  WaitAllRequests();
  {
    platform::ScopedLock lock(cacheLock_);
    // The file is often read again at once: its pages keep their memory
    // a moment for that.
    const MemoryStore::ReleaseBatch batch(memoryStore_, platform::TickCount64());
    const FileCacheIndex::Batch indexBatch(items_);
    ApplyTouches();
    for (FileCacheItem* const item : ItemsOldestFirst()) {
      if (item->Handle() == handle.Get()) DeleteItem(item);
    }
  }
  platform::ScopedLock lock(handleLock_);
  CloseUse(handle.Get(), false);
  if (handle->uses != 0) return false;
  RemoveHandle(handle.Get());
  return true;
}

platform::WritableFile FileServerST::OpenFileForWrite(const char* name) {
  return platform::WritableFile::Open(name != nullptr ? name : "",
                                      platform::WritableFile::Mode::Replace);
}

platform::WritableFile FileServerST::OpenFileForAppend(const char* name) {
  return platform::WritableFile::Open(name != nullptr ? name : "",
                                      platform::WritableFile::Mode::Append);
}

// Items

FileCacheItem* FileServerST::FindItem(const ReadHandleInfo* handle, uint64_t position,
                                      uint64_t size) const {
  return items_.Find(FileCacheIndex::Key{handle, position, size});
}

void FileServerST::InsertItem(Ref<FileCacheItem> item) {
  store_->Add(item.Get());
  // The index's slot holds the item's one reference: a piece made for a
  // window counts no reference up and down on its way in.
  items_.Insert(std::move(item));
}

FileCacheItem* FileServerST::CreateItem(ReadHandleInfo* handle, uint64_t position, uint64_t size) {
  FileCacheItem* const item = new (*itemPool_) FileCacheItem(handle, position, size, memoryStore_);
  InsertItem(Ref<FileCacheItem>(item));
  return item;
}

std::vector<FileCacheItem*> FileServerST::ItemsOldestFirst() const {
  std::vector<FileCacheItem*> items;
  for (FileCacheItem* item = store_->First(); item != nullptr; item = store_->Next(item))
    items.push_back(item);
  return items;
}

void FileServerST::ItemUseCloser::Add(FileServerST& server, ReadHandleInfo* handle) {
  if (handle_.Get() != handle) Flush(server);
  if (!handle_) handle_ = handle;
  ++count_;
}

void FileServerST::ItemUseCloser::Flush(FileServerST& server) {
  if (handle_) server.CloseUse(handle_.Get(), true, count_);
  handle_.Free();
  count_ = 0;
}

void FileServerST::DeleteItem(FileCacheItem* item, ItemUseCloser* closer) {
  ProfilerScope scope("fsFre", "FileServerST::DeleteItem");
  // Outside a batch, erasing lets go of the index's reference at once; in
  // one, the batch keeps the item until it ends, and an eviction pass
  // counts no reference of its own.
  Ref<FileCacheItem> keep;
  if (!items_.InBatch()) keep = item;
  store_->Remove(item);
  items_.Erase(item);
  if (closer != nullptr) {
    closer->Add(*this, item->Handle());
  } else {
    CloseUse(item->Handle(), true);
  }
}

size_t FileServerST::FreeOneItemLocked(ItemUseCloser* closer, bool applyTouches) {
  if (applyTouches) ApplyTouches();
  for (FileCacheItem* item = store_->First(); item != nullptr; item = store_->Next(item)) {
    if (!item->waiting.empty() || item->locks > 0) continue;
    const size_t charged = static_cast<size_t>(item->Charged());
    DeleteItem(item, closer);
    return charged;
  }
  return 0;
}

void FileServerST::EvictOldestWhile(const std::function<bool()>& more) {
  // What is evicted is mostly filled again at once by the reads that made
  // room necessary: the pages keep their memory a moment for them. Given
  // back at once, a sequential reader would take each back as fresh zeroed
  // memory, and pages given back one by one split the huge pages they lie
  // in, which then come back a page fault at a time.
  const MemoryStore::ReleaseBatch batch(memoryStore_, platform::TickCount64());
  const FileCacheIndex::Batch indexBatch(items_);
  // Evicted pieces of one file close their uses of its handle together.
  ItemUseCloser closer;
  // Readers' marks are applied once for the pass, not once per eviction.
  ApplyTouches();
  while (more()) {
    if (FreeOneItemLocked(&closer, false) == 0) break;
  }
  closer.Flush(*this);
}

void FileServerST::EvictForPages(int32_t count) {
  if (count <= 0) return;
  platform::ScopedLock lock(cacheLock_);
  EvictOldestWhile([&count] { return count-- > 0; });
}

size_t FileServerST::FreeOneItem() {
  platform::ScopedLock lock(cacheLock_);
  return FreeOneItemLocked();
}

PosQIStreamBuffer FileServerST::ItemBuffer(const FileCacheItem* item) const {
  if (!item->IsLoaded()) {
    ErrF("Accessing buffer which is not allocated");
    return PosQIStreamBuffer();
  }
  return PosQIStreamBuffer(item->Buffer(), item->Position(), item->Size());
}

void FileServerST::DropIdleItems(const ReadHandleInfo* handle) {
  platform::ScopedLock lock(cacheLock_);
  // The file is often read again at once: its pages keep their memory
  // a moment for that.
  const MemoryStore::ReleaseBatch batch(memoryStore_, platform::TickCount64());
  const FileCacheIndex::Batch indexBatch(items_);
  ApplyTouches();
  for (FileCacheItem* const item : ItemsOldestFirst()) {
    if (item->Handle() == handle && item->waiting.empty() && item->locks == 0) DeleteItem(item);
  }
}

void FileServerST::ApplyTouches() const {
  touches_->Apply(*store_);
}

void FileServerST::FlushBankItems(_fileServerHandle* bankFile) {
  if (bankFile == nullptr) return;
  platform::ScopedLock lock(cacheLock_);
  // The file is often read again at once: its pages keep their memory
  // a moment for that.
  const MemoryStore::ReleaseBatch batch(memoryStore_, platform::TickCount64());
  const FileCacheIndex::Batch indexBatch(items_);
  ApplyTouches();
  for (FileCacheItem* const item : ItemsOldestFirst()) {
    if (item->Handle() == bankFile && item->waiting.empty() && item->locks == 0) DeleteItem(item);
  }
}

void FileServerST::Maintain() {
  ProfilerScope scope("fsMnn", "FileServerST::Maintain");
  if (memoryStore_.HasIdlePages()) memoryStore_.TrimIdle(platform::TickCount64());
  // Called every frame, and mostly with nothing to evict: seen without the
  // lock.
  if (!store_->MayExceed(cacheSizeLimit_)) return;
  platform::ScopedLock lock(cacheLock_);
  const auto overLimit = [this] {
    return store_->TotalBytes() > cacheSizeLimit_ && store_->TotalCount() > 1;
  };
  if (overLimit()) EvictOldestWhile(overLimit);
}

void FileServerST::SetCacheSize(uint64_t bytes) {
  const uint64_t storeSize = std::min(bytes + kStoreHeadroom, kMaxStoreSize);
  SetStoreSize(storeSize);
  cacheSizeLimit_ = std::min(bytes, storeSize);
  Maintain();
}

void FileServerST::SetStoreSize(uint64_t bytes) {
  storeSize_ = bytes;
  memoryStore_.SetFillAheadLimit(static_cast<int>(bytes / MemoryStore::kPageSize));
}

uint64_t FileServerST::MemoryStoreBytesInUse() const {
  return static_cast<uint64_t>(memoryStore_.PagesInUse()) * MemoryStore::kPageSize;
}

size_t FileServerST::MemoryControlled() const {
  platform::ScopedLock lock(cacheLock_);
  return static_cast<size_t>(store_->TotalBytes());
}

size_t FileServerST::MemoryControlledRecent() const {
  platform::ScopedLock lock(cacheLock_);
  ApplyTouches();
  return static_cast<size_t>(store_->Bytes(1));
}

void FileServerST::OnFrame() {
  platform::ScopedLock lock(cacheLock_);
  ApplyTouches();
  store_->FrameStep();
}

// Requests

Ref<FileRequest> FileServerST::Request(RequestableObject* handler,
                                       std::unique_ptr<RequestContext> context, int32_t priority,
                                       _fileServerHandle* handle, uint64_t position,
                                       uint64_t size) {
  ProfilerScope scope("fsReq", "FileServerST::Request");
  platform::ScopedLock owner(ownerLock_);
  ReadHandleInfo* const info = handle != nullptr ? ReadHandleInfo::From(handle) : nullptr;
  const uint64_t fileSize = HandleIsValid(handle) ? info->Size() : 0;
  if (size == 0 || position >= fileSize) {
    if (handler != nullptr) DispatchHandler(true, handler, std::move(context), false);
    return Ref<FileRequest>();
  }
  const uint64_t start = position / pageSize_ * pageSize_;
  const uint64_t length = std::min(
      RoundUp(position - start + std::min(size, fileSize - position), pageSize_), fileSize - start);

  Ref<FileRequest> request = new FileRequest(priority);
  request->server_ = this;
  request->handle_ = info;
  AddUse(info, false);
  request->creationTime_ = NowMs();
  request->fullStart_ = start;
  request->fullEnd_ = start + length;
  request->pieces_.resize(static_cast<size_t>((length + pageSize_ - 1) / pageSize_));

  // Pieces already cached at the front and the back need no reading; they
  // stay locked while this call runs.
  std::vector<Ref<FileCacheItem>> heldForCall;
  uint64_t from = start;
  uint64_t to = start + length;
  {
    platform::ScopedLock lock(cacheLock_);
    const auto holdCached = [&](uint64_t piece, uint64_t pieceSize) {
      FileCacheItem* const item = FindItem(info, piece, pieceSize);
      if (item == nullptr || !item->IsLoaded()) return false;
      request->pieces_[static_cast<size_t>((piece - start) / pageSize_)] = item;
      ++item->locks;
      heldForCall.push_back(item);
      store_->Touch(item);
      return true;
    };
    while (from < to && holdCached(from, std::min(pageSize_, to - from))) from += pageSize_;
    from = std::min(from, to);
    while (to > from) {
      const uint64_t last = (to - 1) / pageSize_ * pageSize_;
      if (!holdCached(last, to - last)) break;
      to = last;
    }
  }

  Ref<FileRequest> result;
  if (from >= to) {
    LockItems(request.Get());
    request->done_ = true;
    request->complete_ = true;
    if (handler != nullptr) DispatchHandler(true, handler, std::move(context), false);
    // On the main thread the data is read from the cache; elsewhere the
    // caller gets a request that is already complete.
    if (!RunsOnMainThread()) result = request;
  } else {
    result = RequestUncached(request, priority, from, to - from, handler, context);
  }
  platform::ScopedLock lock(cacheLock_);
  for (const Ref<FileCacheItem>& item : heldForCall) --item->locks;
  return result;
}

Ref<FileRequest> FileServerST::RequestUncached(const Ref<FileRequest>& request, int32_t priority,
                                               uint64_t start, uint64_t size,
                                               RequestableObject* handler,
                                               std::unique_ptr<RequestContext>& context) {
  ProfilerScope scope("fsRUC", "FileServerST::RequestUncached");
  return AddRequest(request, priority, start, size, handler, context);
}

void FileServerST::TellOwnerOfArrival(FileRequest* loader) {
  if (loader->othersWait_) return;
  loader->othersWait_ = true;
  IOverlapped* const read = loader->readOperation_.Get();
  if (read != nullptr && !read->TellsOwner()) worker_.TellOwnerOf(*read);
}

bool FileServerST::DependOnLoaders(FileRequest* request, const FileCacheItem* item) {
  for (const Ref<FileRequest>& loader : item->waiting) {
    if (loader.Get() == request) return false;
    TellOwnerOfArrival(loader.Get());
    const auto& dependencies = request->dependencies_;
    if (std::find(dependencies.begin(), dependencies.end(), loader) == dependencies.end())
      request->dependencies_.push_back(loader);
  }
  return true;
}

void FileServerST::WaitForPiece(FileRequest* request, FileCacheItem* item) {
  // A piece just made, the common case, has no waiters to depend on.
  if (!item->waiting.empty() && !DependOnLoaders(request, item)) return;
  item->waiting.push_back(request);
  ++request->pending_;
}

void FileServerST::AttachToPieces(FileRequest* request, uint64_t from, uint64_t to) {
  ReadHandleInfo* const handle = request->handle_.Get();
  for (uint64_t piece = from; piece < to; piece += pageSize_) {
    FileCacheItem* const item =
        FindItem(handle, piece, std::min(pageSize_, request->fullEnd_ - piece));
    if (item == nullptr) break;
    request->pieces_[static_cast<size_t>((piece - request->fullStart_) / pageSize_)] = item;
    if (!item->IsLoaded()) WaitForPiece(request, item);
  }
}

Ref<FileRequest> FileServerST::AddRequest(const Ref<FileRequest>& request, int32_t priority,
                                          uint64_t start, uint64_t size, RequestableObject* handler,
                                          std::unique_ptr<RequestContext>& context) {
  ProfilerScope scope("fsAdR", "FileServerST::AddRequest");
  ReadHandleInfo* const handle = request->handle_.Get();
  const uint64_t fullEnd = request->fullEnd_;
  uint64_t end = start + size;
  {
    platform::ScopedLock lock(cacheLock_);
    uint64_t first = start;
    while (first < end && FindItem(handle, first, std::min(pageSize_, fullEnd - first)) != nullptr)
      first += pageSize_;
    if (first >= end) {
      // Every piece is there or on its way: join a request that reads all
      // of this one's range, or wait for the pieces.
      for (uint64_t piece = request->fullStart_; piece < fullEnd; piece += pageSize_) {
        const FileCacheItem* const item =
            FindItem(handle, piece, std::min(pageSize_, fullEnd - piece));
        if (item == nullptr) continue;
        for (const Ref<FileRequest>& other : item->waiting) {
          if (other->handle_.Get() != handle || other->fullStart_ > request->fullStart_ ||
              other->fullEnd_ < fullEnd || other->start_ > request->fullStart_ ||
              other->start_ + other->size_ < fullEnd) {
            continue;
          }
          const Ref<FileRequest> joined = other;
          TellOwnerOfArrival(joined.Get());
          if (priority < joined->Priority()) SetPriority(joined.Get(), priority);
          if (handler != nullptr) AddHandler(joined.Get(), handler, std::move(context));
          return joined;
        }
      }
      AttachToPieces(request.Get(), request->fullStart_, fullEnd);
      LockItems(request.Get());
      if (handler != nullptr) AddHandler(request.Get(), handler, std::move(context));
      if (request->pending_ == 0) {
        request->done_ = true;
        request->complete_ = true;
        DispatchHandlers(request.Get(), true, false);
      }
      return request;
    }
    AttachToPieces(request.Get(), request->fullStart_, first);
    start = first;
    while (end > start) {
      const uint64_t last = (end - 1) / pageSize_ * pageSize_;
      FileCacheItem* const item = FindItem(handle, last, end - last);
      if (item == nullptr) break;
      request->pieces_[static_cast<size_t>((last - request->fullStart_) / pageSize_)] = item;
      if (!item->IsLoaded()) WaitForPiece(request.Get(), item);
      end = last;
    }
  }

  request->start_ = start;
  request->size_ = end - start;
  request->priority_.store(priority, std::memory_order_relaxed);
  request->creationTime_ = NowMs();
  request->ownsPage_.assign(static_cast<size_t>((end - start + pageSize_ - 1) / pageSize_), false);
  int64_t owned = 0;
  {
    platform::ScopedLock lock(cacheLock_);
    // The new pieces go into the index a block at a time.
    const FileCacheIndex::Batch indexBatch(items_);
    int32_t created = 0;
    for (uint64_t piece = start; piece < end; piece += pageSize_) {
      const uint64_t pieceSize = std::min(pageSize_, end - piece);
      FileCacheItem* item = FindItem(handle, piece, pieceSize);
      const bool existed = item != nullptr;
      if (!existed) {
        item = CreateItem(handle, piece, pieceSize);
        ++created;
      }
      request->pieces_[static_cast<size_t>((piece - request->fullStart_) / pageSize_)] = item;
      if (!existed) {
        // This request reads the piece; pieces that already exist are read
        // by whoever created them, never twice.
        request->ownsPage_[static_cast<size_t>((piece - start) / pageSize_)] = true;
        owned += static_cast<int64_t>(pieceSize);
      }
      if (!item->IsLoaded()) WaitForPiece(request.Get(), item);
    }
    // Each new piece holds an item use of the handle.
    if (created > 0) AddUse(handle, true, created);
    request->byteCount_ = static_cast<int32_t>(owned);
    request->queued_ = true;
  }
  LockItems(request.Get());
  if (handler != nullptr) AddHandler(request.Get(), handler, std::move(context));
  size_t queued;
  {
    platform::ScopedLock lock(cacheLock_);
    HeapPush(request);
    queuedBytes_ += request->byteCount_;
    queued = queue_.size();
  }
  if (queued > kMaxQueued || priority < 1) SubmitQueued(kSubmitPriorityLimit, 0x7FFFFFFF, false);
  return request;
}

void FileServerST::LockItems(FileRequest* request) {
  platform::ScopedLock lock(cacheLock_);
  for (const Ref<FileCacheItem>& item : request->pieces_) {
    if (!item) continue;
    ++item->locks;
    ++request->pagesLocked_;
  }
  ++request->itemLocksTaken_;
}

void FileServerST::UnlockItems(FileRequest* request) {
  if (request->itemLocksTaken_ == 0) return;
  platform::ScopedLock lock(cacheLock_);
  for (; request->itemLocksTaken_ > 0; --request->itemLocksTaken_) {
    for (const Ref<FileCacheItem>& item : request->pieces_) {
      if (!item) continue;
      // A piece deleted meanwhile holds nothing any more.
      if (!item->IsStored()) continue;
      --item->locks;
      --request->pagesLocked_;
    }
  }
}

void FileServerST::ReleaseRequestResources(FileRequest* request) {
  platform::ScopedLock owner(ownerLock_);
  UnlockItems(request);
  for (FileRequest::HandlerBinding& binding : request->handlers_)
    TheFileHandlerReleaseList().Add(std::move(binding.handler));
  request->handlers_.clear();
  if (request->handle_) CloseUse(request->handle_.Get(), false);
}

void FileServerST::AddHandler(FileRequest* request, RequestableObject* handler,
                              std::unique_ptr<RequestContext> context) {
  TellOwnerOfArrival(request);
  request->handlers_.push_back(FileRequest::HandlerBinding{handler, std::move(context)});
}

bool FileServerST::HasHandler(const FileRequest* request, const RequestableObject* handler,
                              const RequestContext* context) const {
  for (const FileRequest::HandlerBinding& binding : request->handlers_) {
    if (binding.handler.Get() == handler && binding.context.get() == context) return true;
  }
  return false;
}

void FileServerST::DispatchHandler(bool immediateAllowed, Ref<RequestableObject> handler,
                                   std::unique_ptr<RequestContext> context, bool failed) {
  const int level = std::clamp(handler->GetHandlerLevel(), -1, 6);
  const bool now = handler->CallImmediately() ||
                   (immediateAllowed && (level == -1 || (level == 0 && RunsOnMainThread() &&
                                                         IsThreadF(platform::CurrentThreadId()))));
  if (!now) {
    handlerLists_[level + 1].Push(std::move(handler), std::move(context), failed);
    return;
  }
  handler->RequestDone(context.get(), failed);
  context.reset();
  TheFileHandlerReleaseList().Add(std::move(handler));
}

void FileServerST::DispatchHandlers(FileRequest* request, bool immediateAllowed, bool failed) {
  std::vector<FileRequest::HandlerBinding> handlers = std::move(request->handlers_);
  request->handlers_.clear();
  for (FileRequest::HandlerBinding& binding : handlers) {
    DispatchHandler(immediateAllowed, std::move(binding.handler), std::move(binding.context),
                    failed);
  }
}

void FileServerST::ProcessHandlers(int level) {
  ProfilerScope scope("fsPHa", "FileServerST::ProcessHandlers");
  if (level < -1 || level > 6) return;
  handlerLists_[level + 1].Run(TheFileHandlerReleaseList());
  if (level == 0) TheFileHandlerReleaseList().Drain();
}

void FileServerST::AttachHandler(Ref<FileRequest>& request, RequestableObject* handler,
                                 std::unique_ptr<RequestContext> context) {
  if (!request) {
    ErrF("No handler can be attached to a NULL request");
    return;
  }
  platform::ScopedLock owner(ownerLock_);
  const Ref<FileRequest> held = std::move(request);
  if (handler == nullptr) return;
  // A request that has already finished would never call it.
  if (!held->queued_ && held->pending_ == 0 && held->handlers_.empty() &&
      (held->done_ || !held->readOperation_)) {
    DispatchHandler(true, handler, std::move(context), held->piecesFailed_);
    return;
  }
  AddHandler(held.Get(), handler, std::move(context));
}

void FileServerST::PageDone(int& page, ReadHandleInfo* handle, uint64_t position, uint64_t size,
                            bool failed, bool complete, FileRequest* request,
                            std::vector<Ref<FileRequest>>& finished) {
  // The request's own slot names the piece unless it was deleted meanwhile.
  const Ref<FileCacheItem>& slot =
      request->pieces_[static_cast<size_t>((position - request->fullStart_) / pageSize_)];
  FileCacheItem* const item = slot && slot->IsStored() && slot->Position() == position &&
                                      slot->Size() == size && slot->Handle() == handle
                                  ? slot.Get()
                                  : FindItem(handle, position, size);
  const bool hasPage = page >= 0;
  if (item == nullptr) {
    if (complete && hasPage) {
      ErrF("Item should be already created");
      Ref<FileCacheItem> created =
          new (*itemPool_) FileCacheItem(handle, position, size, memoryStore_);
      created->SetPage(std::exchange(page, -1));  // not yet seen by any reader
      InsertItem(created);
      AddUse(handle, true);
    }
    return;
  }
  if (item->IsLoaded()) {
    store_->Touch(item);
    return;
  }
  const bool delivered = complete && hasPage;
  if (delivered) {
    const uint64_t chargedLoading = item->Charged();
    items_.SetPage(item, std::exchange(page, -1));
    store_->Loaded(item, chargedLoading);
  }
  for (const Ref<FileRequest>& other : item->waiting) {
    if (!delivered) other->piecesFailed_ = true;
    auto& dependencies = other->dependencies_;
    if (!dependencies.empty()) {
      dependencies.erase(std::remove(dependencies.begin(), dependencies.end(), request),
                         dependencies.end());
    }
    if (--other->pending_ == 0) finished.push_back(other);
  }
  item->waiting.clear();
  if (!delivered) DeleteItem(item);
}

void FileServerST::RequestDone(FileRequest* request, uint64_t bytesRead, bool failed) {
  ProfilerScope scope("fsRDo", "FileServerST::RequestDone");
  platform::ScopedLock owner(ownerLock_);
  const Ref<FileRequest> held = request;
  if (request->submitted_) {
    if (!request->done_) {
      --inFlightCount_;
      inFlightBytes_ -= request->byteCount_;
    }
  } else if (request->queued_) {
    platform::ScopedLock lock(cacheLock_);
    HeapRemove(request);
    queuedBytes_ -= request->byteCount_;
    request->queued_ = false;
  }
  request->done_ = true;
  const bool complete =
      !failed && request->submitted_ && bytesRead == static_cast<uint64_t>(request->byteCount_);
  request->complete_ = complete;

  std::vector<Ref<FileRequest>> finished;
  const uint64_t end = request->start_ + request->size_;
  {
    platform::ScopedLock lock(cacheLock_);
    // The pages are published a block at a time.
    const FileCacheIndex::Batch indexBatch(items_);
    for (size_t i = 0; i < request->ownsPage_.size(); ++i) {
      if (!request->ownsPage_[i]) continue;
      const uint64_t position = request->start_ + i * pageSize_;
      int page = i < request->targets_.Count() ? request->targets_.Take(i) : -1;
      PageDone(page, request->handle_.Get(), position, std::min(pageSize_, end - position),
               failed, complete, request, finished);
      // A page no piece took goes back to the store.
      if (page >= 0) request->targets_.Set(i, page);
    }
  }
  // The pages now belong to the cached pieces.
  request->targets_.Clear();
  if (request->pending_ == 0 && !request->handlers_.empty() &&
      std::find(finished.begin(), finished.end(), held) == finished.end()) {
    finished.push_back(held);
  }
  for (const Ref<FileRequest>& other : finished)
    DispatchHandlers(other.Get(), failed, other->piecesFailed_);
}

bool FileServerST::RequestIsDone(FileRequest* request) {
  ProfilerScope scope("fsDon", "FileRequest::IsDone");
  if (request->queued_) {
    ServiceQueue();
    if (request->queued_) return false;
  }
  const auto finished = [request] {
    return (!request->readOperation_ || request->readOperation_->IsDone()) &&
           request->pending_ == 0;
  };
  if (finished()) return true;
  ServiceQueue();
  return finished();
}

void FileServerST::SetPriority(FileRequest* request, int32_t priority) {
  platform::ScopedLock lock(cacheLock_);
  if (priority >= request->Priority()) return;
  request->priority_.store(priority, std::memory_order_relaxed);
  if (!request->queued_) return;
  for (size_t i = 0; i < queue_.size(); ++i) {
    if (queue_[i].Get() == request) {
      HeapMoveUp(i);
      break;
    }
  }
}

void FileServerST::MakeUrgent(FileRequest* request) {
  SetPriority(request, kUrgent);
  worker_.PrioritizeRequest(request);
}

bool FileServerST::WaitRequest(FileRequest* request, int32_t timeoutMs) {
  ProfilerScope scope("fRdWD", "FileRequest::WaitUntilDone");
  MakeUrgent(request);
  const std::vector<Ref<FileRequest>> dependencies = request->dependencies_;
  for (const Ref<FileRequest>& dependency : dependencies) MakeUrgent(dependency.Get());
  SubmitQueued(0, 0x7FFFFFFF, false);
  const Ref<IOverlapped> operation = request->readOperation_;
  if (!operation || operation->IsDone()) return true;
  const bool arrived = worker_.Wait(operation, timeoutMs);
  worker_.Maintain();
  return arrived;
}

bool FileServerST::WaitUntilDone(Ref<FileRequest>& reference, int32_t timeoutMs) {
  ProfilerScope scope("fsWai", "FileServerST::WaitUntilDone");
  if (!reference) return true;
  platform::ScopedLock owner(ownerLock_);
  const Ref<FileRequest> request = std::move(reference);
  const double started = GetPerformanceTime(1000.0);
  const auto remaining = [&] {
    if (timeoutMs < 0) return int32_t{-1};
    const double left = timeoutMs - (GetPerformanceTime(1000.0) - started);
    return static_cast<int32_t>(std::max(0.0, left));
  };
  if (!request->done_ && request->byteCount_ > 0) {
    if (!WaitRequest(request.Get(), timeoutMs)) return false;
  }
  ServiceQueue();
  while (request->pending_ > 0) {
    const std::vector<Ref<FileRequest>> dependencies = request->dependencies_;
    for (const Ref<FileRequest>& dependency : dependencies) {
      if (!WaitRequest(dependency.Get(), remaining())) return false;
      ServiceQueue();
    }
    if (request->pending_ == 0) break;
    ServiceQueue();
    if (request->pending_ == 0) break;
    // A piece whose read has finished completes at the next maintenance.
    if (worker_.OperationCount() == 0 && QueuedRequests() == 0) return false;
    if (timeoutMs >= 0 && remaining() == 0) return false;
    GetWorkerEvent().Wait(1);
  }
  return true;
}

bool FileServerST::IsRequestDone(Ref<FileRequest>& reference) {
  if (!reference) return true;
  platform::ScopedLock owner(ownerLock_);
  const Ref<FileRequest> request = std::move(reference);
  return RequestIsDone(request.Get());
}

bool FileServerST::RequestHasData(Ref<FileRequest>& reference) {
  if (!reference) return true;
  platform::ScopedLock owner(ownerLock_);
  const Ref<FileRequest> request = std::move(reference);
  return request->pending_ == 0;
}

bool FileServerST::Preload(FileReqRef& completion, RequestableObject* handler,
                           std::unique_ptr<RequestContext> context, int32_t priority,
                           _fileServerHandle* handle, uint64_t position, uint64_t size) {
  Ref<FileRequest> request = dynamic_cast<FileRequest*>(completion.Get());
  const bool available =
      Preload(request, handler, std::move(context), priority, handle, position, size);
  completion = request.Get();
  return available;
}

bool FileServerST::Preload(Ref<FileRequest>& request, RequestableObject* handler,
                           std::unique_ptr<RequestContext> context, int32_t priority,
                           _fileServerHandle* handle, uint64_t position, uint64_t size) {
  ProfilerScope scope("fsPre", "FileServerST::Preload");
  platform::ScopedLock owner(ownerLock_);
  FileRequest* const current = request.Get();
  if (current != nullptr && current->handle_.Get() == handle && current->start_ <= position &&
      position + size <= current->start_ + current->size_) {
    if (priority < current->Priority()) SetPriority(current, priority);
    if (handler != nullptr && !HasHandler(current, handler, context.get()))
      AddHandler(current, handler, std::move(context));
  } else {
    request = Request(handler, std::move(context), priority, handle, position, size);
  }
  Ref<FileRequest> copy = request;
  return IsRequestDone(copy);
}

bool FileServerST::Preload(int32_t priority, _fileServerHandle* handle, uint64_t position,
                           uint64_t size) {
  Ref<FileRequest> request = Request(nullptr, nullptr, priority, handle, position, size);
  return IsRequestDone(request);
}

bool FileServerST::Preload(int32_t priority, const char* name, uint64_t position, uint64_t size) {
  Ref<FileRequest> request = RequestByName(priority, name, position, size);
  return IsRequestDone(request);
}

Ref<FileRequest> FileServerST::RequestByName(int32_t priority, const char* name, uint64_t position,
                                             uint64_t size) {
  platform::ScopedLock owner(ownerLock_);
  _fileServerHandle* const handle = OpenReadHandle(name);
  if (!CheckReadHandle(handle)) return Ref<FileRequest>();
  const uint64_t fileSize = GetFileSize(handle);
  position = std::min(position, fileSize);
  size = std::min(size, fileSize - position);
  Ref<FileRequest> request = Request(nullptr, nullptr, priority, handle, position, size);
  CloseReadHandle(handle);
  return request;
}

PosQIStreamBuffer FileServerST::Read(_fileServerHandle* handle, uint64_t position, uint64_t size) {
  ProfilerScope scope("fsRd", "FileServerST::Read");
  if (!HandleIsValid(handle)) return PosQIStreamBuffer();
  PosQIStreamBuffer piece;
  if (ReadCached(handle, position, size, piece)) {
    ReadAheadIfReached(handle, position);
    return piece;
  }
  platform::ScopedLock owner(ownerLock_);
  return ReadUncached(ReadHandleInfo::From(handle), position, size);
}

void FileServerST::ReadAheadIfReached(_fileServerHandle* handle, uint64_t position) {
  ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  // Only a reader that goes through every page reaches the first page read
  // ahead: a stream reading most of its bytes past the cache touches pages
  // here and there, and asking ahead for it would read what it never takes.
  if (position != info->readAheadTrigger.load(std::memory_order_relaxed)) return;
  uint64_t trigger = position;
  // Another thread driving the server is not waited for: the reader's next
  // page asks again.
  if (!ownerLock_.TryEnter()) {
    const uint64_t next = position + pageSize_;
    info->readAheadTrigger.compare_exchange_strong(trigger, next < info->Size() ? next : UINT64_MAX,
                                                   std::memory_order_relaxed);
    return;
  }
  ReadAheadFrom(info, position);
  ownerLock_.Leave();
}

void FileServerST::ReadAheadFrom(ReadHandleInfo* info, uint64_t position) {
  if (info->readAheadWindow == 0 || position < info->readAheadPrevious) return;
  if (position >= info->readAheadEnd) {
    // Past the range read ahead: the next miss decides afresh.
    info->readAheadTrigger.store(UINT64_MAX, std::memory_order_relaxed);
    return;
  }
  // Reads the worker has performed are completed first: their pages are
  // published before the reader gets to them, and their bytes no longer
  // count as in flight, so that the windows asked for now are submitted.
  worker_.Maintain();
  // The reader has reached the range read ahead: windows are asked for
  // until two lie ahead of the one it is in, so that the worker has the
  // next one to read while the reader takes in the one before, and the
  // reader finds them in memory instead of waiting at their start.
  for (int asked = 0; asked < 2 && info->readAheadPrevious <= position; ++asked) {
    const uint64_t start = info->readAheadEnd;
    if (start >= info->Size()) {
      info->readAheadTrigger.store(UINT64_MAX, std::memory_order_relaxed);
      return;
    }
    const uint64_t window = std::min(info->readAheadWindow * 2, kMaxReadAheadWindow);
    info->readAheadPrevious = info->readAheadStart;
    info->readAheadWindow = window;
    info->readAheadStart = start;
    info->readAheadEnd = start + window;
    Request(nullptr, nullptr, kReadAheadPriority, info, start, window);
  }
  info->readAheadTrigger.store(info->readAheadPrevious, std::memory_order_relaxed);
  SubmitQueued(kReadAheadPriority, 0x7FFFFFFF, false);
  // Once the worker has them, what the reads pushed the cache over its
  // limit by is evicted: a reader going through a file larger than the
  // cache keeps it within its limit between frames, and its next windows
  // take the evicted pages' memory instead of growing the store to its
  // size and evicting there a piece at a time.
  Maintain();
}

bool FileServerST::TryRead(_fileServerHandle* handle, uint64_t position, uint64_t size,
                           PosQIStreamBuffer& piece) {
  if (!HandleIsValid(handle) || !ownerLock_.TryEnter()) return false;
  // Only a reader going on where its last window ended: it misses once per
  // window, and gains most from the bytes landing in its own processor's
  // cache; scattered misses keep the owner's thread.
  const ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  bool idle = ReadsOnSequentially(info, position) && started_ && worker_.IsRunning();
  if (idle) {
    // Asked before the cache lock, which the worker's lock never joins;
    // while this thread holds the owner lock only the worker changes it,
    // and only by finishing operations.
    const bool workerIdle = !worker_.NextOperation();
    platform::ScopedLock lock(cacheLock_);
    const FileCacheItem* const item = FindItem(info, position, size);
    idle = (workerIdle && queue_.empty() && item == nullptr) ||
           LoadsOnlyForReader(info, item, workerIdle);
  }
  if (idle) piece = Read(handle, position, size);
  ownerLock_.Leave();
  return idle;
}

FileServerST::ReadWait FileServerST::WaitForWorkerRead(_fileServerHandle* handle,
                                                       uint64_t position, uint64_t size) {
  if (!HandleIsValid(handle)) return ReadWait::kNone;
  if (!ownerLock_.TryEnter()) return ReadWait::kBusy;
  const ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  Ref<IOverlapped> operation;
  if (started_ && ReadsOnSequentially(info, position)) {
    platform::ScopedLock lock(cacheLock_);
    const FileCacheItem* const item = FindItem(info, position, size);
    if (item != nullptr && !item->IsLoaded() && item->waiting.size() == 1) {
      const FileRequest* const request = item->waiting.begin()->Get();
      if (request->readOperation_) operation = request->readOperation_;
    }
  }
  if (operation && operation->IsDone() && !operation->TellsOwner()) {
    // Performed, and nobody told the owner of it: completed here, as the
    // owner completes what it is told of, under the owner lock.
    worker_.Maintain();
    ownerLock_.Leave();
    return ReadWait::kWaited;
  }
  ownerLock_.Leave();
  if (!operation) return ReadWait::kNone;
  // Performed and not yet completed: the owner, told by the worker,
  // completes it in a moment.
  if (operation->IsDone()) return ReadWait::kBusy;
  // Without the owner lock: the owner goes on meanwhile.
  operation->WaitPerformed();
  return ReadWait::kWaited;
}

bool FileServerST::ReadsOnSequentially(const ReadHandleInfo* info, uint64_t position) {
  // The range read ahead lies up to two windows past the one the reader
  // is in, the window before it starting at most a window ahead.
  return info->readAheadWindow != 0 && position + info->readAheadWindow >= info->readAheadPrevious &&
         position <= info->readAheadEnd;
}

bool FileServerST::LoadsOnlyForReader(const ReadHandleInfo* handle, const FileCacheItem* item,
                                      bool workerIdle) const {
  if (item == nullptr || item->IsLoaded() || item->waiting.size() != 1) return false;
  // Reading it, or completing its finished read, completes nothing but that
  // request: nobody is told of its arrival and no other request waits for
  // any of its pieces. It is read here only when it is the only request
  // queued and the worker is idle; a read the worker is still performing is
  // left to the owner: a reader waiting for it here would hold the owner up
  // meanwhile. A read the worker has performed is completed here, also
  // while the worker reads on (the window read ahead after it): completing
  // it waits for nothing.
  const FileRequest* const request = item->waiting.begin()->Get();
  const bool onlyQueued = workerIdle && queue_.size() == 1 && queue_.front().Get() == request;
  const bool performed = request->readOperation_ && request->readOperation_->IsDone();
  if ((!onlyQueued && !performed) || request->handle_.Get() != handle ||
      !request->handlers_.empty() || !request->dependencies_.empty()) {
    return false;
  }
  for (const Ref<FileCacheItem>& piece : request->pieces_) {
    if (!piece || piece->IsLoaded()) continue;
    if (piece->waiting.size() != 1 || piece->waiting.begin()->Get() != request) return false;
  }
  return true;
}

uint64_t FileServerST::ReadInto(_fileServerHandle* handle, uint64_t position, uint64_t size,
                                void* destination) {
  // The handle's file does not change once open, so any thread may read it.
  if (!HandleIsValid(handle)) return 0;
  const ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  if (position >= info->Size()) return 0;
  uint32_t error = 0;
  const uint64_t got = io_.ReadInto(info->OpenOperation()->File(), static_cast<char*>(destination),
                                    std::min(size, info->Size() - position), position, &error);
  return error == 0 ? got : 0;
}

bool FileServerST::ReadCached(_fileServerHandle* handle, uint64_t position, uint64_t size,
                              PosQIStreamBuffer& piece) {
  if (!HandleIsValid(handle)) return false;
  FileCacheItem* touched = nullptr;
  const bool found = items_.FindLoaded(
      FileCacheIndex::Key{ReadHandleInfo::From(handle), position, size}, piece, &touched);
  if (touched != nullptr) touches_->Push(touched);
  return found;
}

int FileServerST::CopyLoaded(_fileServerHandle* handle, std::span<LoadedBytesWanted> wanted,
                             LoadedBytesWindow window) {
  if (!HandleIsValid(handle)) return 0;
  ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  const int copied = items_.CopyLoaded(info, info->Size(), wanted, window, *touches_);
  const uint64_t trigger = info->readAheadTrigger.load(std::memory_order_relaxed);
  if (copied == 0 || trigger == UINT64_MAX) return copied;
  for (const LoadedBytesWanted& run : wanted) {
    // The trigger is a page's start: that page holds some of the run.
    const uint64_t at = run.position + window.offset;
    if (run.copied && trigger < at + run.size && trigger + pageSize_ > at) {
      ReadAheadIfReached(handle, trigger);
      break;
    }
  }
  return copied;
}

PosQIStreamBuffer FileServerST::ReadUncached(ReadHandleInfo* info, uint64_t position,
                                             uint64_t size) {
  _fileServerHandle* const handle = info;
  // Whether the piece is loading; a loaded one is taken at once.
  const auto findLoading = [&](PosQIStreamBuffer& piece) {
    platform::ScopedLock lock(cacheLock_);
    FileCacheItem* const item = FindItem(info, position, size);
    if (item != nullptr && item->IsLoaded()) {
      store_->Touch(item);
      piece = ItemBuffer(item);
    }
    return item != nullptr;
  };
  PosQIStreamBuffer found;
  bool loading = findLoading(found);
  if (found.buffer) return found;
  Ref<FileRequest> request;
  if (loading) {
    // Most often the worker has read the piece already and only its
    // completion is missing: completing what the worker has performed (as
    // reaching the range read ahead does) gives it without a request or a
    // wait of its own.
    if (position == info->readAheadTrigger.load(std::memory_order_relaxed)) {
      ReadAheadFrom(info, position);
    } else {
      worker_.Maintain();
    }
    loading = findLoading(found);
    if (found.buffer) return found;
  }
  if (loading) {
    request = Request(nullptr, nullptr, kReadPriority, handle, position, size);
  } else {
    const uint64_t chunk = RoundUp(std::max(kReadChunk, pageSize_), pageSize_);
    // A miss where the last read and its read-ahead ended continues a
    // sequential read: both windows double, up to a limit, so such a
    // reader waits once per window and not once per 32 KiB. Any other miss
    // reads a chunk and one more ahead.
    const bool sequential = info->readAheadWindow != 0 && position >= info->readAheadStart &&
                            position <= info->readAheadEnd;
    const uint64_t window =
        sequential ? std::min(info->readAheadWindow * 2, kMaxReadAheadWindow) : chunk;
    request = Request(nullptr, nullptr, kReadPriority, handle, position, std::max(window, size));
    Request(nullptr, nullptr, kReadAheadPriority, handle, position + window, window);
    info->readAheadWindow = window;
    info->readAheadStart = position + window;
    info->readAheadEnd = position + 2 * window;
    info->readAheadPrevious = position;
    info->readAheadTrigger.store(position + window < info->Size() ? position + window : UINT64_MAX,
                                 std::memory_order_relaxed);
  }
  if (request) {
    Ref<FileRequest> waited = request;
    WaitUntilDone(waited);
    if (position >= request->fullStart_ && position < request->fullEnd_) {
      const Ref<FileCacheItem>& piece =
          request->pieces_[static_cast<size_t>((position - request->fullStart_) / pageSize_)];
      platform::ScopedLock lock(cacheLock_);
      if (piece && piece->IsLoaded() && piece->Position() == position && piece->Size() == size) {
        store_->Touch(piece.Get());
        return ItemBuffer(piece.Get());
      }
    }
    ErrF("Result not found in the request %s", request->Description().CStr());
    platform::ScopedLock lock(cacheLock_);
    FileCacheItem* const item = FindItem(info, position, size);
    if (item != nullptr && item->IsLoaded()) return ItemBuffer(item);
    ErrF("Request not satisfied");
  }
  platform::ScopedLock lock(cacheLock_);
  FileCacheItem* const item = FindItem(info, position, size);
  if (item != nullptr && item->IsLoaded()) {
    store_->Touch(item);
    return ItemBuffer(item);
  }
  ErrF("Request failed, attempting New fallback");
  return PosQIStreamBuffer();
}

PosQIStreamBuffer FileServerST::GetRequestData(FileReqRef completion, uint64_t size,
                                               uint64_t position) {
  FileRequest* const request = dynamic_cast<FileRequest*>(completion.Get());
  if (request == nullptr) return PosQIStreamBuffer();
  platform::ScopedLock owner(ownerLock_);
  if (request->pending_ > 0 || request->queued_ || position < request->fullStart_)
    return PosQIStreamBuffer();
  const uint64_t index = (position - request->fullStart_) / pageSize_;
  if (index >= request->pieces_.size()) return PosQIStreamBuffer();
  const Ref<FileCacheItem>& piece = request->pieces_[static_cast<size_t>(index)];
  platform::ScopedLock lock(cacheLock_);
  if (!piece || !piece->IsLoaded()) return PosQIStreamBuffer();
  return ItemBuffer(piece.Get());
}

FileRequestRange FileServerST::GetRequestRange(const FileReqRef& completion) {
  const FileRequest* const request = dynamic_cast<const FileRequest*>(completion.Get());
  if (request == nullptr) return FileRequestRange();
  return FileRequestRange{request->handle_.Get(), request->fullStart_,
                          request->fullEnd_ - request->fullStart_};
}

// The queue

bool FileServerST::Before(const FileRequest* a, const FileRequest* b) {
  if (a->Priority() != b->Priority()) return a->Priority() < b->Priority();
  if (a->handle_ == b->handle_) return a->start_ < b->start_;
  return a->handle_.Get() < b->handle_.Get();
}

void FileServerST::HeapMoveUp(size_t index) {
  while (index > 0) {
    const size_t parent = (index - 1) / 2;
    if (!Before(queue_[index].Get(), queue_[parent].Get())) break;
    std::swap(queue_[index], queue_[parent]);
    index = parent;
  }
}

void FileServerST::HeapMoveDown(size_t index) {
  for (;;) {
    const size_t left = 2 * index + 1;
    const size_t right = left + 1;
    size_t smallest = index;
    if (left < queue_.size() && Before(queue_[left].Get(), queue_[smallest].Get())) smallest = left;
    if (right < queue_.size() && Before(queue_[right].Get(), queue_[smallest].Get()))
      smallest = right;
    if (smallest == index) return;
    std::swap(queue_[index], queue_[smallest]);
    index = smallest;
  }
}

void FileServerST::HeapPush(const Ref<FileRequest>& request) {
  queue_.push_back(request);
  queueLength_.store(queue_.size(), std::memory_order_relaxed);
  HeapMoveUp(queue_.size() - 1);
}

Ref<FileRequest> FileServerST::HeapPop() {
  Ref<FileRequest> first = std::move(queue_.front());
  queue_.front() = std::move(queue_.back());
  queue_.pop_back();
  queueLength_.store(queue_.size(), std::memory_order_relaxed);
  if (!queue_.empty()) HeapMoveDown(0);
  return first;
}

void FileServerST::HeapRemove(FileRequest* request) {
  for (size_t i = 0; i < queue_.size(); ++i) {
    if (queue_[i].Get() != request) continue;
    const Ref<FileRequest> removed = std::move(queue_[i]);
    queue_[i] = std::move(queue_.back());
    queue_.pop_back();
    queueLength_.store(queue_.size(), std::memory_order_relaxed);
    if (i < queue_.size()) {
      HeapMoveDown(i);
      HeapMoveUp(i);
    }
    return;
  }
}

void FileServerST::HeapRebuild() {
  for (size_t i = queue_.size() / 2; i-- > 0;) HeapMoveDown(i);
}

int32_t FileServerST::QueuedRequests() const {
  platform::ScopedLock lock(cacheLock_);
  return static_cast<int32_t>(queue_.size());
}

void FileServerST::SubmitQueued(int32_t priorityLimit, int32_t maxCount, bool force) {
  const int32_t inFlightLimit = RunsOnMainThread() ? kInFlightMainThread : kInFlightOtherThread;
  // The queue is filled under the owner lock, which the caller holds.
  if (queueLength_.load(std::memory_order_relaxed) == 0) return;
  for (; maxCount > 0; --maxCount) {
    if (priorityLimit != 0 && (inFlightCount_ > inFlightLimit || inFlightBytes_ > kInFlightBytes))
      return;
    Ref<FileRequest> next;
    {
      platform::ScopedLock lock(cacheLock_);
      if (queue_.empty()) return;
      const FileRequest* const first = queue_.front().Get();
      if (first->Priority() > priorityLimit) return;
      if (!force && first->Priority() > kBackground &&
          NowMs() - first->creationTime_ < kBackgroundDelayMs) {
        return;
      }
      next = HeapPop();
      queuedBytes_ -= next->byteCount_;
    }
    SubmitRequest(next, next->IsUrgent());
  }
}

void FileServerST::SubmitRequest(const Ref<FileRequest>& request, bool urgent) {
  ProfilerScope scope("fsSuR", "FileServerST::SubmitRequest");
  request->queued_ = false;
  if (request->byteCount_ == 0) return;
  int32_t pages = 0;
  for (const bool owned : request->ownsPage_) pages += owned ? 1 : 0;

  const int32_t capacity = static_cast<int32_t>(storeSize_ / MemoryStore::kPageSize);
  EvictForPages(memoryStore_.PagesInUse() + pages - capacity);
  request->targets_.Reset(memoryStore_, request->ownsPage_.size());
  // The pages the store has room for come under one hold of its lock; the
  // rest one by one, making room as they go. The runs the first ones open
  // get their memory once the read is on its way (below).
  std::vector<int> fresh(static_cast<size_t>(
      std::clamp(capacity - memoryStore_.PagesInUse(), 0, pages)));
  std::vector<int> opened(fresh.size());
  int openedCount = 0;
  fresh.resize(static_cast<size_t>(memoryStore_.AllocManyUnfilled(
      fresh.data(), static_cast<int>(fresh.size()), opened.data(), &openedCount)));
  // The file's bytes go into the pages in ascending address order. Pages
  // freed by the eviction of an earlier read come back from the store in
  // the reverse of their order, and the kernel copies a read into pages
  // that run backwards about a tenth slower.
  if (!std::is_sorted(fresh.begin(), fresh.end())) {
    std::reverse(fresh.begin(), fresh.end());
    if (!std::is_sorted(fresh.begin(), fresh.end())) std::sort(fresh.begin(), fresh.end());
  }
  size_t nextFresh = 0;
  for (size_t i = 0; i < request->ownsPage_.size(); ++i) {
    if (!request->ownsPage_[i]) continue;
    if (nextFresh < fresh.size()) {
      request->targets_.Set(i, fresh[nextFresh++]);
      continue;
    }
    int page = -1;
    for (;;) {
      if (memoryStore_.PagesInUse() < capacity) page = memoryStore_.Alloc();
      if (page >= 0) break;
      size_t released = FreeOnDemandSystemMemoryLowLevel(2 * MemoryStore::kPageSize);
      if (released == 0) released = FreeOneItem();
      if (released != 0) continue;
      ErrorMessageF("Fatal error: Out of memory in the file operation");
      break;
    }
    request->targets_.Set(i, page);
  }
  request->submitted_ = true;
  ++inFlightCount_;
  inFlightBytes_ += request->byteCount_;
  Ref<OverlappedReadScatter> read =
      new OverlappedReadScatter(request->handle_->OpenOperation(), request, pageSize_);
  request->readOperation_ = read;
  // A window a sequential reader asked for ahead on its own thread, which
  // nobody else waits for, is completed by that reader when it gets there
  // (or by the owner's next update): the worker does not wake the owner's
  // thread for it, which on a machine with few processors would take one
  // from the reader or the worker.
  if (request->Priority() == kReadAheadPriority && !request->othersWait_ &&
      request->handlers_.empty() && platform::CurrentThreadId() != ownerThread_) {
    read->SetQuiet();
  }
  // Fresh memory comes slowly on a virtual machine. A worker still busy
  // with earlier reads would come to these pages only after this thread
  // has filled the runs the read opened, so they are filled first, and the
  // worker, which reads on without a pause, never waits for them or fills
  // one itself. An idle worker is handed the read at once, and reads into
  // the pages that already have memory while this thread fills the runs,
  // filling one itself where it gets there first.
  const auto fillOpenedRuns = [&] {
    for (int i = 0; i < openedCount; ++i) memoryStore_.Fill(opened[static_cast<size_t>(i)]);
  };
  const bool workerBusy = openedCount > 0 && worker_.NextOperation();
  if (workerBusy) fillOpenedRuns();
  worker_.AddOperation(read, urgent);
  if (!workerBusy) fillOpenedRuns();
}

void FileServerST::ServiceQueue(int32_t maxCount, bool force) {
  worker_.Maintain();
  SubmitQueued(0x7FFFFFFF, maxCount, force);
}

void FileServerST::ReleaseQueued() {
  std::vector<Ref<FileRequest>> queued;
  {
    platform::ScopedLock lock(cacheLock_);
    queued.swap(queue_);
    queueLength_.store(0, std::memory_order_relaxed);
    queuedBytes_ = 0;
  }
  for (const Ref<FileRequest>& request : queued) request->queued_ = false;
}

void FileServerST::WaitForCurrentOperation(int32_t timeoutMs) {
  platform::ScopedLock owner(ownerLock_);
  ServiceQueue();
  const Ref<IOverlapped> next = worker_.NextOperation();
  if (!next || next->GetRequest() == nullptr) return;
  Ref<FileRequest> request = next->GetRequest();
  WaitUntilDone(request, timeoutMs);
}

void FileServerST::SubmitAll() {
  platform::ScopedLock owner(ownerLock_);
  {
    platform::ScopedLock lock(cacheLock_);
    for (const Ref<FileRequest>& request : queue_)
      request->priority_.store(kSubmitAllPriority, std::memory_order_relaxed);
    HeapRebuild();
  }
  if (RunsOnMainThread()) ServiceQueue(0x7FFFFFFF, true);
}

void FileServerST::WaitAllRequests() {
  platform::ScopedLock owner(ownerLock_);
  while (worker_.IsRunning() && (worker_.OperationCount() > 0 || QueuedRequests() > 0)) {
    Update();
    GetWorkerEvent().Wait(1);
  }
}

// Lifecycle

void FileServerST::SetOwner(uint32_t thread) {
  ownerThread_ = thread;
  // Decided when a thread takes the server: an owner thread other than the
  // caller's would otherwise ask the frame functions on every update while
  // the main thread may be swapping them.
  ownerIsMain_ = thread != 0 && IsThreadF(thread);
}

bool FileServerST::RunsOnMainThread() const {
  return ownerThread_ != 0 && ownerIsMain_;
}

void FileServerST::StartWorker() {
  if (started_) return;
  worker_.StartWorkerThread();
  started_ = true;
  if (ownerThread_ == 0) SetOwner(platform::CurrentThreadId());
}

void FileServerST::Start() {
  platform::ScopedLock owner(ownerLock_);
  // The thread that starts the server owns it (the asynchronous front end
  // takes it over this way).
  SetOwner(platform::CurrentThreadId());
  StartWorker();
  freeOnDemandFlag_ = true;
}

void FileServerST::Stop() {
  platform::ScopedLock owner(ownerLock_);
  while (worker_.IsRunning() && (worker_.OperationCount() > 0 || QueuedRequests() > 0)) {
    ServiceQueue();
    GetWorkerEvent().Wait(1);
  }
  {
    platform::ScopedLock lock(cacheLock_);
    const MemoryStore::ReleaseBatch batch(memoryStore_);
    const FileCacheIndex::Batch indexBatch(items_);
    // The dropped pieces of one file close their uses of its handle together.
    ItemUseCloser closer;
    ApplyTouches();
    for (FileCacheItem* const item : ItemsOldestFirst()) {
      if (item->waiting.empty() && item->locks == 0 && !item->Handle()->keepCached)
        DeleteItem(item, &closer);
    }
    closer.Flush(*this);
  }
  {
    platform::ScopedLock lock(handleLock_);
    for (ReadHandleInfo* handle = oldestHandle_; handle != nullptr;) {
      ReadHandleInfo* const next = handle->next_;
      if (handle->uses == 0 && !handle->keepCached) RemoveHandle(handle);
      handle = next;
    }
  }
  started_ = false;
  // The next thread to start the server owns it.
  SetOwner(0);
}

void FileServerST::Clear() {
  platform::ScopedLock owner(ownerLock_);
  ReleaseQueued();
  while (worker_.IsRunning() && worker_.OperationCount() > 0) {
    worker_.Maintain();
    GetWorkerEvent().Wait(1);
  }
  worker_.Maintain();
  std::vector<Ref<FileRequest>> waiting;
  {
    platform::ScopedLock lock(cacheLock_);
    const MemoryStore::ReleaseBatch batch(memoryStore_);
    while (FreeOneItemLocked() != 0) {
    }
    for (FileCacheItem* const item : items_.Items()) {
      for (Ref<FileRequest>& request : item->waiting) waiting.push_back(std::move(request));
      item->waiting.clear();
      DeleteItem(item);
    }
    items_.Clear();
    ApplyTouches();
  }
  waiting.clear();
  memoryStore_.ReleaseFreePages();
  platform::ScopedLock lock(handleLock_);
  while (oldestHandle_ != nullptr) RemoveHandle(oldestHandle_);
  handleCount_ = 0;
  unusedHandles_ = 0;
  clientUsedHandles_ = 0;
}

void FileServerST::Shutdown() {
  platform::ScopedLock owner(ownerLock_);
  if (shutDown_) return;
  while (worker_.IsRunning() && worker_.OperationCount() > 0) {
    worker_.Maintain();
    GetWorkerEvent().Wait(1);
  }
  worker_.StopWorkerThread();
  ReleaseQueued();
  ProcessHandlers(-1);
  shutDown_ = true;
}

bool FileServerST::UpdateFindsNothing() const {
  return !worker_.MaintenanceDue() && queueLength_.load(std::memory_order_relaxed) == 0 &&
         handlerLists_[0].Empty() && handlerLists_[1].Empty() &&
         TheFileHandlerReleaseList().Empty();
}

void FileServerST::Update() {
  // A reader may call it after every page: with no read finished, nothing
  // queued and no handler waiting, only the eviction step has anything to
  // look at, and the owner lock is not taken.
  if (UpdateFindsNothing()) {
    Maintain();
    return;
  }
  {
    platform::ScopedLock owner(ownerLock_);
    ServiceQueue();
    ProcessHandlers(-1);
    if (RunsOnMainThread()) ProcessHandlers(0);
  }
  // Eviction needs the cache lock alone: readers on other threads may ask
  // for their read-ahead meanwhile.
  Maintain();
}

// Load

float FileServerST::GetLoad() const {
  const int32_t count = worker_.OperationCount() + QueuedRequests();
  const double bytes = static_cast<double>(queuedBytes_ + inFlightBytes_);
  if (count >= kFullLoadCount || bytes >= kFullLoadBytes) return 1.0f;
  return static_cast<float>(std::max(bytes / kFullLoadBytes, count * 0.05));
}

int32_t FileServerST::GetPendingCounts(int64_t* bytes) const {
  if (bytes != nullptr) *bytes = queuedBytes_ + inFlightBytes_;
  return worker_.OperationCount() + QueuedRequests();
}

// State

int32_t FileServerST::HandleCount() const {
  platform::ScopedLock lock(handleLock_);
  return handleCount_;
}

int32_t FileServerST::UnusedHandleCount() const {
  platform::ScopedLock lock(handleLock_);
  return unusedHandles_;
}

int32_t FileServerST::HandlesWithClientUses() const {
  platform::ScopedLock lock(handleLock_);
  return clientUsedHandles_;
}

int32_t FileServerST::HandleUses(_fileServerHandle* handle) const {
  if (handle == nullptr) return 0;
  platform::ScopedLock lock(handleLock_);
  return ReadHandleInfo::From(handle)->uses;
}

int32_t FileServerST::CachedItemCount() const {
  platform::ScopedLock lock(cacheLock_);
  return store_->TotalCount();
}

uint64_t FileServerST::CachedBytes() const {
  platform::ScopedLock lock(cacheLock_);
  return store_->TotalBytes();
}

bool FileServerST::IsCached(_fileServerHandle* handle, uint64_t position, uint64_t size) const {
  if (handle == nullptr) return false;
  platform::ScopedLock lock(cacheLock_);
  const FileCacheItem* const item = FindItem(ReadHandleInfo::From(handle), position, size);
  return item != nullptr && item->IsLoaded();
}

bool FileServerST::IsLoaded(_fileServerHandle* handle, uint64_t position, uint64_t size) {
  if (!HandleIsValid(handle)) return false;
  const ReadHandleInfo* const info = ReadHandleInfo::From(handle);
  const uint64_t fileSize = info->Size();
  if (size == 0 || position >= fileSize) return false;
  const uint64_t end = position + std::min(size, fileSize - position);
  platform::ScopedLock lock(cacheLock_);
  for (uint64_t piece = position / pageSize_ * pageSize_; piece < end; piece += pageSize_) {
    const FileCacheItem* const item = FindItem(info, piece, std::min(pageSize_, fileSize - piece));
    if (item == nullptr || !item->IsLoaded()) return false;
  }
  return true;
}

// The program's file server

namespace {

// Built before ordinary static objects, so that their initialisers may
// already read files, and destroyed after them.
FileServerST gFileServer __attribute__((init_priority(2000)));

}  // namespace

FileServerST& TheFileServer() {
  return gFileServer;
}

QIFileServerFunctions* GFileServerFunctions = &gFileServer;
QIFileWriteFunctions* GFileWriteFunctions = &gFileServer;
QFBankFunctions* GFileBankFunctions = nullptr;
