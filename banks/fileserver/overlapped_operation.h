#pragma once
// Disk operations of the file server's worker: each is performed once on the
// worker thread and completed later on the owner thread. Opening a file,
// reading a file's time and reading a whole request into its cache pages
// with one scatter read.

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "banks/fileserver/future_value.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "platform/file.h"

class FileRequest;
class FileServerIo;
class FileServerWorkerThread;

// A thread of the file server about to sleep until another hands it work
// or a result spins a moment first: a sequential reader asks for its next
// window, and waits for the one the worker reads, a fraction of a
// millisecond apart; sleeping and being woken each time costs tens of
// microseconds on a busy or virtual machine, more than the spin, and the
// thread that hands over pays a system call only for a sleeper. Spins until
// ready() answers true or the spin's moment (or maxMs, when shorter) has
// passed; whether ready() answered true.
bool SpinForHandOff(const std::function<bool()>& ready,
                    double maxMs = std::numeric_limits<double>::infinity());

// Where the worker's previous read ended; a read that starts elsewhere seeks.
struct LastRead {
  intptr_t handle = 0;
  uint64_t end = 0;
};

class IOverlapped : public RefCount {
 public:
  // The system handle it works on, or 0.
  virtual intptr_t GetWinHandle() const { return 0; }
  virtual RString GetName() const = 0;
  // A text for logs.
  virtual RString GetDescription() const = 0;
  // The request it serves, or null.
  virtual FileRequest* GetRequest() const { return nullptr; }
  // Called on the owner thread after the operation stalled.
  virtual void OnStalled() {}
  // Whether it must run after the other operation.
  virtual bool DependsOn(const IOverlapped* other) const { return other == this; }
  // Runs on the worker thread; true when it is done, false when it cannot
  // run now (memory is short) and is tried again after the owner's next
  // maintenance.
  virtual bool Perform(FileServerIo& io, LastRead& last) = 0;
  // Its completion, on the owner thread.
  virtual void OnDone() {}
  // Whether performing it would not continue the last read.
  virtual bool NeedsSeek(const LastRead& last) const { return false; }
  // Called instead of OnDone when the worker drops it unperformed.
  virtual void OnDropped() {}

  // Performed, and ready for the owner's maintenance to complete it.
  bool IsDone() const { return done_.load(std::memory_order_acquire); }
  // Any thread: returns once it has been performed, or dropped unperformed.
  void WaitPerformed() const;
  FileServerWorkerThread* Worker() const { return worker_; }
  // Whether the request it serves is urgent.
  bool ServesUrgentRequest() const;
  // Whether the worker wakes the owner when it has performed it (the owner
  // asked for that): true unless the one waiting for it completes it on its
  // own thread, such as a sequential reader reaching its read ahead. Made
  // quiet before it is added; told again through the worker's TellOwnerOf.
  bool TellsOwner() const { return tellsOwner_.load(std::memory_order_acquire); }
  void SetQuiet() { tellsOwner_.store(false, std::memory_order_release); }

 private:
  friend class FileServerWorkerThread;
  // Publishes the operation's results to the threads that test IsDone.
  void MarkDone() {
    done_.store(true, std::memory_order_release);
    Settle();
  }
  void TellOwner() { tellsOwner_.store(true, std::memory_order_release); }
  // Wakes the threads in WaitPerformed.
  void Settle() {
    settled_.store(true, std::memory_order_release);
    settled_.notify_all();
  }

  FileServerWorkerThread* worker_ = nullptr;
  std::atomic<bool> done_{false};
  std::atomic<bool> settled_{false};
  std::atomic<bool> tellsOwner_{true};
};

// Opens a file for reading; its result is the read handle's file.
class OverlappedOpen : public IOverlapped {
 public:
  // The name for messages and the path it opens.
  OverlappedOpen(RString name, std::string path)
      : name_(static_cast<RString&&>(name)), path_(static_cast<std::string&&>(path)) {}

  intptr_t GetWinHandle() const override;
  RString GetName() const override { return name_; }
  RString GetDescription() const override;
  bool Perform(FileServerIo& io, LastRead& last) override;
  // Reports a failure other than a missing file or folder or a bad name.
  void OnDone() override;

  // Valid once done.
  const platform::ReadOnlyFile& File() const { return file_; }
  uint32_t Error() const { return error_; }

 private:
  RString name_;
  std::string path_;
  platform::ReadOnlyFile file_;
  uint32_t error_ = 0;
};

// Reads a file's last-write time into a future (0 when it cannot be opened).
class OverlappedGetFileTime : public IOverlapped {
 public:
  OverlappedGetFileTime(RString name, Ref<FutureValue<uint32_t>> result)
      : name_(static_cast<RString&&>(name)),
        result_(static_cast<Ref<FutureValue<uint32_t>>&&>(result)) {}

  RString GetName() const override { return name_; }
  RString GetDescription() const override;
  bool Perform(FileServerIo& io, LastRead& last) override;

 private:
  RString name_;
  Ref<FutureValue<uint32_t>> result_;
};

// Reads a request's range into its target pages with one scatter read.
class OverlappedReadScatter : public IOverlapped {
 public:
  // Remembers the addresses of the request's target pages; every page is
  // read whole. Pages the request does not read itself (pieces already
  // cached or loaded by other requests) split the read into one scatter
  // read per run of pages, so no byte is read twice.
  OverlappedReadScatter(Ref<OverlappedOpen> open, Ref<FileRequest> request, uint64_t pageSize);
  ~OverlappedReadScatter() override;

  intptr_t GetWinHandle() const override { return open_->GetWinHandle(); }
  RString GetName() const override { return open_->GetName(); }
  RString GetDescription() const override;
  FileRequest* GetRequest() const override { return request_.Get(); }
  bool DependsOn(const IOverlapped* other) const override;
  bool Perform(FileServerIo& io, LastRead& last) override;
  // Completes the request; an error the recovery could not mend is fatal.
  void OnDone() override;
  bool NeedsSeek(const LastRead& last) const override;
  void OnDropped() override;

  uint64_t BytesRead() const { return bytesRead_; }
  uint32_t Error() const { return error_; }

 private:
  bool Recover(FileServerIo& io, uint32_t firstError);
  void LogSegments() const;

  // Consecutive pages read by one system call.
  struct Run {
    uint64_t position;
    size_t firstSegment;
    int count;
    uint64_t bytes;  // the bytes of the file the run covers
  };

  Ref<OverlappedOpen> open_;
  Ref<FileRequest> request_;
  uint64_t pageSize_;
  uint64_t position_;
  int32_t byteCount_;
  std::vector<char*> segments_;
  std::vector<Run> runs_;
  uint32_t error_ = 0;
  uint64_t bytesRead_ = 0;
};
