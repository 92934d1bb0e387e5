/*
 * Turns a position in a file image into bytes, either as a reference-counted piece or as a copy
 * straight into the caller's memory. A reader subtracts the piece's start from its position and
 * takes an offset at or past the piece's length as the end, so an empty piece serves for both end
 * of data and failure. Ranges add their start and hand the call on to the buffer they cover. The
 * arithmetic is unsigned, so positions are clamped or checked before they are subtracted from a
 * size.
 */
#include "banks/streams/file_buffer.h"

#include <cstring>

#include "banks/fileserver/file_functions.h"
#include "core/diagnostics.h"

namespace {

constexpr uint64_t kMemoryPieceSize = 65536;
constexpr uint64_t kMinPreReadChunk = 0x8000;
constexpr int32_t kPreReadPriority = 1;

// The piece carries a real but empty buffer and length 0, so no offset a reader computes lies
// inside it.
PosQIStreamBuffer EmptyPiece(uint64_t start) {
  return PosQIStreamBuffer(new QIStreamBuffer(), start, 0);
}

}  // namespace

uint64_t IFileBuffer::Read(void* destination, uint64_t position, uint64_t size) const {
  char* out = static_cast<char*>(destination);
  // A large read makes one direct attempt; whatever that leaves, be it the rest after a short
  // count or everything after a 0, is fetched through pieces below.
  uint64_t total = size >= kDirectReadMin ? ReadDirect(out, position, size) : 0;
  position += total;
  out += total;
  size -= total;
  if (position >= GetSize()) return total;
  while (size > 0) {
    FileReqRef request;
    PosQIStreamBuffer current;
    const PosQIStreamBuffer piece = ReadBuffer(request, current, position);
    const uint64_t offset = position - piece.start;
    // Reached at the end or when a read failed. Going on would loop forever with n at 0, or wrap
    // the subtraction below.
    if (offset >= piece.length) break;
    const uint64_t n = std::min(size, piece.length - offset);
    std::memcpy(out, piece.Data() + offset, static_cast<size_t>(n));
    total += n;
    position += n;
    out += n;
    size -= n;
  }
  return total;
}

// FileBufferLoading

FileBufferLoading::FileBufferLoading(const char* name) {
  _fileServerHandle* const handle = GFileServerFunctions->OpenReadHandle(name);
  // Kept only after passing the check, so a non-null handle_ marks a successful open. A failed
  // open leaves size_ at 0, which stops the reads below before they use the handle.
  if (GFileServerFunctions->CheckReadHandle(handle)) {
    handle_ = handle;
    size_ = GFileServerFunctions->GetFileSize(handle);
  }
}

FileBufferLoading::~FileBufferLoading() {
  if (handle_ != nullptr) GFileServerFunctions->CloseReadHandle(handle_);
}

const char* FileBufferLoading::GetData() const {
  ErrF("Cannot return data");
  return nullptr;
}

PosQIStreamBuffer FileBufferLoading::ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                                                uint64_t position) const {
  current.buffer.Free();
  const uint64_t page = std::max<int32_t>(GFileServerFunctions->GetPageSize(), 1);
  // Rounds down to a page boundary, with the position first held to the file size. With 4096-byte
  // pages and a file of 12000 bytes, position 10000 gives page start 8192 and a piece of 3808
  // bytes. Position 12000 gives the same last page, where the offset 3808 equals the length and so
  // reads as the end.
  const uint64_t pageStart = std::min(position, size_) / page * page;
  if (pageStart >= size_) return EmptyPiece(pageStart);
  // A finished preload of this stream may already hold the page.
  PosQIStreamBuffer preloaded = GFileServerFunctions->GetRequestData(request, page, pageStart);
  if (preloaded.length > 0 && preloaded.buffer) return preloaded;
  return GFileServerFunctions->Read(handle_, pageStart, std::min(size_ - pageStart, page));
}

uint64_t FileBufferLoading::ReadDirect(void* destination, uint64_t position, uint64_t size) const {
  if (handle_ == nullptr || position >= size_) return 0;
  return GFileServerFunctions->ReadInto(handle_, position, std::min(size, size_ - position),
                                        destination);
}

int FileBufferLoading::CopyLoaded(std::span<LoadedBytesWanted> wanted,
                                  LoadedBytesWindow window) const {
  if (handle_ == nullptr) return 0;
  return GFileServerFunctions->CopyLoaded(handle_, wanted, window);
}

// FileBufferReadThrough

PosQIStreamBuffer FileBufferReadThrough::ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                                                    uint64_t position) const {
  current.buffer.Free();
  const uint64_t size = GetSize();
  if (position >= size) return EmptyPiece(position);
  const uint64_t wanted = std::min(size - position, kMemoryPieceSize);
  Ref<QIStreamBuffer> piece(new QIStreamBuffer(wanted));
  // The piece starts at the position itself, not at a page boundary, and its length is what was
  // really read. A file of 150000 bytes read in order gives pieces of 65536, 65536 and 18928
  // bytes.
  const uint64_t got = ReadDirect(piece->GetWritableData(), position, wanted);
  // File functions that cannot read straight into memory, or a read that
  // failed, go the cached way, which reports the failure.
  if (got == 0) return FileBufferLoading::ReadBuffer(request, current, position);
  return PosQIStreamBuffer(std::move(piece), position, got);
}

bool FileBufferLoading::PreloadBuffer(FileReqRef& request, RequestableObject* handler,
                                      std::unique_ptr<RequestableObject::RequestContext> context,
                                      int32_t priority, uint64_t position, uint64_t size) const {
  const uint64_t p = std::min(position, size_);
  return GFileServerFunctions->Preload(request, handler, std::move(context), priority, handle_, p,
                                       std::min(size, size_ - p));
}

void FileBufferLoading::PreRead(uint64_t position, uint64_t size) const {
  uint64_t p = std::min(position, size_);
  uint64_t n = std::min(size, size_ - p);
  // The page size is doubled until it reaches the minimum, so a chunk stays a multiple of the
  // page: 4096 becomes 32768. A range of 100000 bytes is then asked for as three chunks and a rest
  // of 1696.
  uint64_t chunk = std::max<int32_t>(GFileServerFunctions->GetPageSize(), 1);
  while (chunk < kMinPreReadChunk) chunk *= 2;
  FileReqRef request;
  while (n >= chunk) {
    GFileServerFunctions->Preload(request, nullptr, nullptr, kPreReadPriority, handle_, p, chunk);
    p += chunk;
    n -= chunk;
  }
  if (n > 0)
    GFileServerFunctions->Preload(request, nullptr, nullptr, kPreReadPriority, handle_, p, n);
}

bool FileBufferLoading::IsRequested(const FileReqRef& request, uint64_t position,
                                    uint64_t size) const {
  if (handle_ == nullptr) return false;
  const FileRequestRange range = GFileServerFunctions->GetRequestRange(request);
  // The request must be on this very handle and enclose the whole range: one for bytes 4096 to
  // 8191 covers 1000 bytes from 5000, but not 1000 bytes from 8000.
  return range.handle == handle_ && range.start <= position &&
         position + size <= range.start + range.size;
}

// FileBufferMemory

FileBufferMemory::FileBufferMemory(uint64_t size) : block_(new QIStreamBuffer(size)) {}

PosQIStreamBuffer FileBufferMemory::ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                                               uint64_t position) const {
  current.buffer.Free();
  if (position >= block_->GetSize()) return EmptyPiece(position);
  const uint64_t n = std::min(block_->GetSize() - position, kMemoryPieceSize);
  Ref<QIStreamBuffer> copy = new QIStreamBuffer(n);
  std::memcpy(copy->GetWritableData(), block_->GetData() + position, static_cast<size_t>(n));
  return PosQIStreamBuffer(std::move(copy), position, n);
}

uint64_t FileBufferMemory::ReadDirect(void* destination, uint64_t position, uint64_t size) const {
  if (position >= block_->GetSize()) return 0;
  const uint64_t n = std::min(size, block_->GetSize() - position);
  std::memcpy(destination, block_->GetData() + position, static_cast<size_t>(n));
  return n;
}

int FileBufferMemory::CopyLoaded(std::span<LoadedBytesWanted> wanted,
                                 LoadedBytesWindow window) const {
  const uint64_t limit = window.LimitIn(block_->GetSize());
  int copied = 0;
  for (LoadedBytesWanted& run : wanted) {
    // The flag is written for misses too, so the caller can tell which runs still need a read; the
    // copy below relies on this check for its bounds.
    run.copied = LoadedBytesWindow::Fits(run, limit);
    if (!run.copied) continue;
    std::memcpy(run.destination, block_->GetData() + window.offset + run.position, run.size);
    ++copied;
  }
  return copied;
}

// FileBufferSub

FileBufferSub::FileBufferSub(Ref<IFileBuffer> covered, uint64_t start, uint64_t size)
    : covered_(std::move(covered)) {
  const uint64_t coveredSize = covered_->GetSize();
  // The start is clamped first because the size depends on it: over 1000 bytes, start 900 with
  // size 200 becomes 900 and 100, and start 1200 becomes 1000 and 0.
  start_ = std::min(start, coveredSize);
  size_ = std::min(coveredSize - start_, size);
}

const char* FileBufferSub::GetData() const {
  const char* const data = covered_->GetData();
  return data != nullptr ? data + start_ : nullptr;
}

PosQIStreamBuffer FileBufferSub::ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                                            uint64_t position) const {
  // Nothing of the range lies there: no page of the covered buffer is read.
  if (position >= size_) {
    current.buffer.Free();
    return EmptyPiece(position);
  }
  PosQIStreamBuffer piece = covered_->ReadBuffer(request, current, CoveredPosition(position));
  const uint64_t end = start_ + size_;
  const uint64_t length = piece.start <= end ? std::min(end - piece.start, piece.length) : 0;
  // The start may wrap below 0, and the reader's own unsigned subtraction wraps it back. For a
  // range at 5000 of size 1000 over a page at 4096 of 4096 bytes, the length is 1904 and the start
  // is -904; position 0 then has offset 904, leaving exactly the 1000 bytes of the range.
  return PosQIStreamBuffer(std::move(piece.buffer), piece.start - start_, length);
}

bool FileBufferSub::PreloadBuffer(FileReqRef& request, RequestableObject* handler,
                                  std::unique_ptr<RequestableObject::RequestContext> context,
                                  int32_t priority, uint64_t position, uint64_t size) const {
  return covered_->PreloadBuffer(request, handler, std::move(context), priority,
                                 CoveredPosition(position), ClampedSize(position, size));
}

uint64_t FileBufferSub::ReadDirect(void* destination, uint64_t position, uint64_t size) const {
  return covered_->ReadDirect(destination, CoveredPosition(position), ClampedSize(position, size));
}

void FileBufferSub::PreRead(uint64_t position, uint64_t size) const {
  covered_->PreRead(CoveredPosition(position), ClampedSize(position, size));
}

bool FileBufferSub::IsRequested(const FileReqRef& request, uint64_t position, uint64_t size) const {
  return covered_->IsRequested(request, CoveredPosition(position), ClampedSize(position, size));
}

int FileBufferSub::CopyLoaded(std::span<LoadedBytesWanted> wanted, LoadedBytesWindow window) const {
  return covered_->CopyLoaded(wanted, window.Within(start_, size_));
}

// FileBufferError

PosQIStreamBuffer FileBufferError::ReadBuffer(FileReqRef& request, PosQIStreamBuffer& current,
                                              uint64_t position) const {
  current.buffer.Free();
  return EmptyPiece(position);
}

Ref<IFileBuffer> WrapFileBufferRange(const Ref<IFileBuffer>& buffer, uint64_t start,
                                     uint64_t size) {
  if (!buffer) return buffer;
  // A nonzero start is always wrapped. With start 0 a wrapper is needed only when the size really
  // cuts something off: over 1000 bytes, size 500 is wrapped and size 2000 is not.
  if (start != 0 || (size < kRestOfFile && size < buffer->GetSize()))
    return new FileBufferSub(buffer, start, size);
  return buffer;
}

Ref<IFileBuffer> OpenFileBuffer(const char* name, uint64_t start, uint64_t size) {
  return WrapFileBufferRange(new FileBufferLoading(name), start, size);
}

Ref<IFileBuffer> OpenFileBufferReadThrough(const char* name) {
  return new FileBufferReadThrough(name);
}
