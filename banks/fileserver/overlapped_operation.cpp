/*
 * Carries out the disk work of the file server. A worker thread calls Perform, which leaves its
 * result in the operation or in a future; the owner thread later calls OnDone to report it, once
 * the done flag has published the fields. A read works out its runs of pages when it is made,
 * reads run by run, and falls back to single pages for errors it neither retries nor reports at
 * once. A request and its read refer to each other, so completing or dropping the read has to
 * untie them.
 */
#include "banks/fileserver/overlapped_operation.h"

#include <algorithm>
#include <cstring>

#include "banks/fileserver/file_request.h"
#include "banks/fileserver/file_server.h"
#include "banks/fileserver/file_server_game_functions.h"
#include "banks/fileserver/file_server_io.h"
#include "banks/fileserver/mapped_page.h"
#include "banks/fileserver/read_handle.h"
#include "core/clock.h"
#include "core/diagnostics.h"
#include "core/spin_lock.h"
#include "platform/memory_region.h"
#include "platform/system_error.h"

namespace {

// Long enough for the worker to read a window the system has cached.
constexpr double kHandOffSpinMs = 0.05;

}  // namespace

// Times are in milliseconds. ready() is asked before the limit is looked at, so a result already
// there is seen even when maxMs is 0.
bool SpinForHandOff(const std::function<bool()>& ready, double maxMs) {
  if (ready()) return true;
  const double spinMs = std::min(kHandOffSpinMs, maxMs);
  if (spinMs <= 0) return false;
  const double until = GetPerformanceTime(1000.0) + spinMs;
  for (unsigned spins = 1;; ++spins) {
    SpinBackoff(0);
    if (ready()) return true;
    // The clock is asked now and then: a pause is far shorter.
    if (spins % 16 == 0 && GetPerformanceTime(1000.0) >= until) return false;
  }
}

void IOverlapped::WaitPerformed() const {
  if (SpinForHandOff([this] { return settled_.load(std::memory_order_acquire); })) return;
  // Returns at once if settled_ has become true since the spin gave up, so a wake-up sent between
  // the two steps is not lost.
  settled_.wait(false, std::memory_order_acquire);
}

namespace {

// These errors make a read's Perform return false, so that it is tried again later instead of
// failing its request.
bool IsMemoryShortage(uint32_t error) {
  switch (error) {
    case platform::kErrorNotEnoughMemory:
    case kErrorOutOfMemory:
    case kErrorNoSystemResources:
    case kErrorNonpagedSystemResources:
    case kErrorPagedSystemResources:
    case kErrorComOutOfMemory:
      return true;
    default:
      return false;
  }
}

// Missing files and folders and bad names are the caller's business; other
// open failures are worth telling the user about.
bool IsQuietOpenFailure(uint32_t error) {
  return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound ||
         error == kErrorInvalidName;
}

// Appends the words of the flags that are set, each with a space before it.
void AppendWords(char* out, size_t capacity, uint32_t flags,
                 std::initializer_list<std::pair<uint32_t, const char*>> words) {
  for (const auto& [flag, word] : words) {
    if ((flags & flag) == 0) continue;
    const size_t used = std::strlen(out);
    // The 1 is for the terminating zero; a word that does not fit ends the list instead of being
    // cut.
    if (used + std::strlen(word) + 1 > capacity) break;
    std::strcat(out, word);
  }
}

}  // namespace

// OverlappedOpen

intptr_t OverlappedOpen::GetWinHandle() const {
  // IsDone comes first: its acquiring load pairs with the store in MarkDone, so another thread
  // looks at file_ only after the worker has finished writing it.
  return IsDone() && file_.IsOpen() ? file_.NativeHandle() : -1;
}

RString OverlappedOpen::GetDescription() const {
  return RString::Concat("open ", name_.CStr());
}

bool OverlappedOpen::Perform(FileServerIo& io, LastRead& last) {
  file_ = io.Open(path_);
  // An unopened file without an error code still gets a nonzero one, since OnDone takes 0 for
  // success.
  if (!file_.IsOpen()) error_ = file_.Error() != 0 ? file_.Error() : platform::kErrorGenFailure;
  // Forgets the previous read, so that the next one is not taken to continue it across this open.
  last = LastRead();
  return true;
}

void OverlappedOpen::OnDone() {
  if (error_ == 0 || IsQuietOpenFailure(error_)) return;
  if (GFileServerGameFunctions != nullptr)
    GFileServerGameFunctions->OnReadError(error_, name_.CStr(), false);
}

// OverlappedGetFileTime

RString OverlappedGetFileTime::GetDescription() const {
  return RString::Concat("time ", name_.CStr());
}

bool OverlappedGetFileTime::Perform(FileServerIo& io, LastRead& last) {
  const platform::ReadOnlyFile file = io.Open(name_.CStr());
  result_->SetResult(file.IsOpen() ? file.LastWriteTime() : 0);
  last = LastRead();
  return true;
}

// OverlappedReadScatter

OverlappedReadScatter::OverlappedReadScatter(Ref<OverlappedOpen> open, Ref<FileRequest> request,
                                             uint64_t pageSize)
    : open_(std::move(open)),
      request_(std::move(request)),
      pageSize_(pageSize),
      position_(request_->start_),
      byteCount_(request_->byteCount_) {
  // The last page may reach past the range, so runs count file bytes apart from pages. With
  // 4096-byte pages, a request of 10000 bytes at 0 has three slots, and the last adds 10000 - 8192
  // = 1808 bytes.
  const uint64_t end = request_->start_ + request_->size_;
  segments_.reserve(request_->targets_.Count());
  for (size_t i = 0; i < request_->targets_.Count(); ++i) {
    char* const address = request_->targets_.Address(i);
    if (address == nullptr) continue;
    const uint64_t position = request_->start_ + i * pageSize_;
    const uint64_t bytes = std::min(pageSize_, end - position);
    // A new run starts where a skipped slot left a gap. If slot 1 of three has no page, the runs
    // are one page at 0 and one at 8192, while segments_ stays dense, so the second run's
    // firstSegment is 1.
    if (runs_.empty() || runs_.back().position + runs_.back().count * pageSize_ != position) {
      runs_.push_back(Run{position, segments_.size(), 0, 0});
    }
    segments_.push_back(address);
    ++runs_.back().count;
    runs_.back().bytes += bytes;
  }
}

OverlappedReadScatter::~OverlappedReadScatter() {
  OnDropped();
}

void OverlappedReadScatter::OnDropped() {
  // The destructor calls this too; after a completion or a drop there is no request left and
  // nothing to do.
  if (!request_) return;
  if (request_->readOperation_.Get() == this) {
    // The request's reference to this operation must not outlive it.
    Ref<FileRequest> request = std::move(request_);
    request->readOperation_.Free();
  }
  request_.Free();
}

RString OverlappedReadScatter::GetDescription() const {
  return request_ ? request_->Description() : RString();
}

bool OverlappedReadScatter::DependsOn(const IOverlapped* other) const {
  return other == this || other == open_.Get();
}

bool OverlappedReadScatter::NeedsSeek(const LastRead& last) const {
  return !(last.handle == GetWinHandle() && last.end == position_);
}

bool OverlappedReadScatter::Perform(FileServerIo& io, LastRead& last) {
  const platform::ReadOnlyFile& file = open_->File();
  uint64_t total = 0;
  uint32_t error = 0;
  // Runs lie in rising file order, so stopping at the end of the file skips only runs that start
  // further on.
  for (const Run& run : runs_) {
    uint32_t runError = 0;
    const uint64_t got = io.ReadScatter(file, segments_.data() + run.firstSegment, run.count,
                                        pageSize_, run.position, &runError);
    // Whole pages are read, so more bytes can arrive than the request covers; the surplus is not
    // counted. A last page that brings 4096 bytes where the run has 1808 left adds only those
    // 1808.
    total += std::min(got, run.bytes);
    last = LastRead{GetWinHandle(), run.position + std::min(got, run.bytes)};
    if (runError != 0) {
      error = runError;
      break;
    }
  }
  bytesRead_ = total;
  if (error == 0 || error == kErrorHandleEof) {
    return true;
  }
  // error_ stays untouched here, as the operation is not finished: the next Perform reads all runs
  // again and sets bytesRead_ anew.
  if (IsMemoryShortage(error)) return false;

  const char* const name = GetName().CStr();
  switch (error) {
    case kErrorIoIncomplete:
      ErrF("Not completed, but reported it has completed.");
      // No recovery is tried for this one: the error stays set, and OnDone fails the request.
      error_ = kErrorIoIncomplete;
      return true;
    case platform::kErrorInvalidParameter:
      LstF("File read error: %s,ERROR_INVALID_PARAMETER", name);
      break;
    case kErrorNoAccess:
      LstF("File read error: %s,ERROR_NOACCESS", name);
      LogSegments();
      break;
    default:
      LstF("File read error: %s,%x", name, error);
      break;
  }
  // A failed recovery leaves its own error in error_.
  Recover(io, error);
  return true;
}

// Reads every run again one page at a time, including runs the scatter read had managed, so the
// total is counted from zero. The first page that fails ends it, leaving that page's error for
// OnDone and the bytes counted before it.
bool OverlappedReadScatter::Recover(FileServerIo& io, uint32_t firstError) {
  const platform::ReadOnlyFile& file = open_->File();
  uint64_t total = 0;
  for (const Run& run : runs_) {
    uint64_t left = run.bytes;
    for (int k = 0; k < run.count; ++k) {
      char* const page = segments_[run.firstSegment + static_cast<size_t>(k)];
      const uint64_t offset = run.position + static_cast<uint64_t>(k) * pageSize_;
      uint32_t error = 0;
      const uint64_t got = io.ReadPage(file, page, pageSize_, offset, &error);
      if (error != 0) {
        LstF("  ReadFile error %x, offset %llx, address %p", error,
             static_cast<unsigned long long>(offset), static_cast<void*>(page));
        LstF("  File read recovery from error %x has failed with error %x", firstError, error);
        error_ = error;
        bytesRead_ = total;
        return false;
      }
      // The share of this page in the run's bytes: for 10000 bytes in 4096-byte pages it is 4096,
      // 4096 and then 1808.
      const uint64_t expected = std::min(pageSize_, left);
      total += std::min(got, expected);
      left -= expected;
    }
  }
  bytesRead_ = total;
  // Tells OnDone that the request succeeded in spite of the first error.
  error_ = 0;
  return true;
}

// Describes the memory behind each target page, to show why the system refused to write there. A
// page that cannot be queried is logged as such and the rest still follow.
void OverlappedReadScatter::LogSegments() const {
  for (char* const segment : segments_) {
    platform::MemoryRegion region;
    uint32_t error = 0;
    if (!platform::QueryMemoryRegion(segment, &region, &error)) {
      LstF(" at %p: VirtualQuery failed, error %x", static_cast<void*>(segment), error);
      continue;
    }
    char state[128] = "";
    char protect[128] = "";
    char type[128] = "";
    std::strcat(state, region.state == platform::RegionState::Committed ? " COMMIT" : " FREE");
    // Protection and type are looked at for committed memory only; otherwise both texts stay
    // empty.
    if (region.state == platform::RegionState::Committed) {
      AppendWords(protect, sizeof protect, region.protect,
                  {{0x1, " NOACCESS"},
                   {0x2, " READONLY"},
                   {0x4, " READWRITE"},
                   {0x8, " WRITECOPY"},
                   {0x10, " EXECUTE"},
                   {0x20, " EXECUTE_READ"},
                   {0x40, " EXECUTE_READWRITE"},
                   {0x80, " EXECUTE_WRITECOPY"}});
      switch (region.type) {
        case platform::RegionType::Image:
          std::strcat(type, " IMAGE");
          break;
        case platform::RegionType::Mapped:
          std::strcat(type, " MAPPED");
          break;
        case platform::RegionType::Private:
          std::strcat(type, " PRIVATE");
          break;
        case platform::RegionType::None:
          break;
      }
    }
    LstF(" at %p: base %p, size %5zx, state%s, protect%s, type%s", static_cast<void*>(segment),
         region.base, region.size, state, protect, type);
  }
}

void OverlappedReadScatter::OnDone() {
  if (!request_) return;
  // A reference of its own keeps the request alive through RequestDone and until OnDropped has
  // untied it from this operation.
  const Ref<FileRequest> request = request_;
  FileServerST* const server = request->server_;
  bool failed = false;
  if (error_ != 0) {
    // Fatal: the report ends the process. Where it does not (no game
    // functions, or a test's), the request fails instead of never ending.
    if (GFileServerGameFunctions != nullptr)
      GFileServerGameFunctions->OnReadError(error_, GetName().CStr(), true);
    failed = true;
  }
  // A failed request reports 0 bytes, even if some runs were read before the error.
  if (server != nullptr) server->RequestDone(request.Get(), failed ? 0 : bytesRead_, failed);
  OnDropped();
}
