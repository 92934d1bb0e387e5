#pragma once
// File images: a reference-counted object that knows a file's size and hands
// out the piece of data holding a position. Kinds: a file on disk read page by
// page through the file functions, a whole file in memory, a byte range of
// another buffer, and a file that failed to open. Several streams may read
// one buffer at once; the kinds keep no mutable state after construction.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "banks/fileserver/file_request.h"
#include "banks/fileserver/loaded_bytes.h"
#include "banks/fileserver/requestable_object.h"
#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"

struct _fileServerHandle;

class IFileBuffer : public RefCount {
 public:
  virtual bool IsError() const = 0;
  // All the bytes when they lie in memory, else null.
  virtual const char* GetData() const = 0;
  virtual uint64_t GetSize() const = 0;
  // The piece holding the position; an empty piece at or beyond the end.
  // Releases the stream's current buffer first, so a stream never holds two.
  virtual PosQIStreamBuffer ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                                       uint64_t position) const = 0;
  // True when the range is ready; otherwise loading starts and the handler is
  // told when it is done.
  virtual bool PreloadBuffer(FileReqRef& request, RequestableObject* handler,
                             std::unique_ptr<RequestableObject::RequestContext> context,
                             int32_t priority, uint64_t position, uint64_t size) const = 0;
  // Asks for a range to be loaded ahead of reading.
  virtual void PreRead(uint64_t position, uint64_t size) const = 0;
  // Whether the request already covers the range.
  virtual bool IsRequested(const FileReqRef& request, uint64_t position, uint64_t size) const = 0;
  // The file functions' read handle behind the data, or null.
  virtual _fileServerHandle* GetFileHandle() const { return nullptr; }
  // Copies up to size bytes from the position straight into the caller's
  // memory, without a piece; returns the bytes copied (fewer at the end),
  // 0 when this kind cannot or the read failed.
  virtual uint64_t ReadDirect(void* destination, uint64_t position, uint64_t size) const {
    return 0;
  }

  // Copies each wanted run (in the window over this buffer) whose bytes
  // are in memory already (a cached page, a block), without a piece and
  // without waiting; answers the runs copied, and a kind that copies sets
  // every run's `copied`. None by default (flags untouched): the caller
  // reads the runs through pieces.
  virtual int CopyLoaded(std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window) const {
    return 0;
  }

  // Copies a range into the caller's memory; returns the bytes copied.
  uint64_t Read(void* destination, uint64_t position, uint64_t size) const;
};

// The request answers of a buffer whose reads never wait for a request:
// every range is ready, nothing is loaded ahead and nothing is requested.
template <class Base>
class FileBufferWithoutRequests : public Base {
 public:
  using Base::Base;

  bool PreloadBuffer(FileReqRef& request, RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) const override {
    return true;
  }
  void PreRead(uint64_t position, uint64_t size) const override {}
  bool IsRequested(const FileReqRef& request, uint64_t position, uint64_t size) const override {
    return false;
  }
};

// A file on disk, read one page at a time through the file functions.
class FileBufferLoading : public IFileBuffer {
 public:
  explicit FileBufferLoading(const char* name);
  ~FileBufferLoading() override;

  bool IsError() const override { return handle_ == nullptr; }
  // A file on disk is never in memory as a whole: asking is a programming error.
  const char* GetData() const override;
  uint64_t GetSize() const override { return size_; }
  PosQIStreamBuffer ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                               uint64_t position) const override;
  bool PreloadBuffer(FileReqRef& request, RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) const override;
  // Preloads in chunks of at least 32 KiB at priority 1.
  void PreRead(uint64_t position, uint64_t size) const override;
  bool IsRequested(const FileReqRef& request, uint64_t position, uint64_t size) const override;
  _fileServerHandle* GetFileHandle() const override { return handle_; }
  // Through the file functions' ReadInto.
  uint64_t ReadDirect(void* destination, uint64_t position, uint64_t size) const override;
  // The file functions' cached pages.
  int CopyLoaded(std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window) const override;

 private:
  _fileServerHandle* handle_ = nullptr;  // null when the open failed
  uint64_t size_ = 0;
};

// A file on disk read once from start to end (the source of a configuration
// text): each piece is read straight from the file into a buffer of its own,
// past the file cache, so that the text is not kept whole in the cache
// beside what is made of it. Preloading has nothing to do.
class FileBufferReadThrough : public FileBufferWithoutRequests<FileBufferLoading> {
 public:
  explicit FileBufferReadThrough(const char* name) : FileBufferWithoutRequests(name) {}

  PosQIStreamBuffer ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                               uint64_t position) const override;
};

// A whole file in memory (a decompressed bank entry), served in copies of at
// most 64 KiB so that a stream never pins more than that besides the block.
class FileBufferMemory : public FileBufferWithoutRequests<IFileBuffer> {
 public:
  // A block of the size; the creator fills it through GetWritableData.
  explicit FileBufferMemory(uint64_t size);

  char* GetWritableData() { return block_->GetWritableData(); }

  bool IsError() const override { return false; }
  const char* GetData() const override { return block_->GetData(); }
  uint64_t GetSize() const override { return block_->GetSize(); }
  PosQIStreamBuffer ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                               uint64_t position) const override;
  uint64_t ReadDirect(void* destination, uint64_t position, uint64_t size) const override;
  int CopyLoaded(std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window) const override;

 private:
  Ref<QIStreamBuffer> block_;
};

// A byte range of another buffer (a stored entry inside a bank's file),
// clamped to that buffer at construction.
class FileBufferSub : public IFileBuffer {
 public:
  FileBufferSub(Ref<IFileBuffer> covered, uint64_t start, uint64_t size);

  uint64_t GetStart() const { return start_; }

  bool IsError() const override { return covered_->IsError(); }
  const char* GetData() const override;
  uint64_t GetSize() const override { return size_; }
  // The covered buffer's piece, moved into the range's coordinates (it may
  // start before 0) and cut at the range's end.
  PosQIStreamBuffer ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                               uint64_t position) const override;
  bool PreloadBuffer(FileReqRef& request, RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) const override;
  void PreRead(uint64_t position, uint64_t size) const override;
  bool IsRequested(const FileReqRef& request, uint64_t position, uint64_t size) const override;
  uint64_t ReadDirect(void* destination, uint64_t position, uint64_t size) const override;
  // Runs inside the range, from the covered buffer.
  int CopyLoaded(std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window) const override;

 private:
  // The covered buffer's position for a position of the range, and the size
  // of a request from there cut at the range's end.
  uint64_t CoveredPosition(uint64_t position) const { return start_ + std::min(position, size_); }
  uint64_t ClampedSize(uint64_t position, uint64_t size) const {
    return std::min(size, size_ - std::min(position, size_));
  }

  Ref<IFileBuffer> covered_;
  uint64_t start_;
  uint64_t size_;
};

// A file that failed to open: no data.
class FileBufferError : public FileBufferWithoutRequests<IFileBuffer> {
 public:
  bool IsError() const override { return true; }
  const char* GetData() const override { return nullptr; }
  uint64_t GetSize() const override { return 0; }
  PosQIStreamBuffer ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                               uint64_t position) const override;
};

// The size that stands for "the rest of the file".
inline constexpr uint64_t kRestOfFile = 0xFFFFFFFE;

// A sub-range of the buffer, or the buffer itself when the range is all of it.
Ref<IFileBuffer> WrapFileBufferRange(const Ref<IFileBuffer>& buffer, uint64_t start, uint64_t size);
// The file on disk, or the range of it.
Ref<IFileBuffer> OpenFileBuffer(const char* name, uint64_t start = 0, uint64_t size = kRestOfFile);
// The file on disk, read through (FileBufferReadThrough).
Ref<IFileBuffer> OpenFileBufferReadThrough(const char* name);
