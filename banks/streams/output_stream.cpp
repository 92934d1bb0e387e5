/*
 * Buffers written bytes and either keeps them whole in memory or sends them to a file block by
 * block. When a write does not fit, the base class calls the virtual Flush, which enlarges the
 * buffer or empties it and restarts at 0. position_ and used_ count from the buffer's start, and
 * bufferStart_ turns them into stream positions, so a Flush that empties the buffer has to move
 * all three together. The file stream keeps its first failure state until the next Open, and its
 * Close decides whether the file takes effect.
 */
#include "banks/streams/output_stream.h"

#include <algorithm>

#include "banks/fileserver/file_functions.h"
#include "banks/streams/data_source_stream.h"
#include "banks/streams/file_helpers.h"
#include "banks/streams/input_stream.h"
#include "core/strings/c_string.h"
#include "platform/system_error.h"

namespace {

constexpr uint64_t kBufferSize = 65536;
// kDirectReadMin is 4096 too, so a request for a full chunk is large enough for a read straight
// into the caller's memory.
constexpr uint64_t kCopyChunk = 4096;

}  // namespace

QOStream::QOStream() : buffer_(new QIStreamBuffer(kBufferSize)) {}

void QOStream::GrowFor(uint64_t count) {
  // An empty buffer counts as one byte, since doubling 0 would never reach the needed capacity. A
  // full buffer of 65536 asks for 131072.
  uint64_t capacity = std::max<uint64_t>(buffer_->GetSize(), 1) * 2;
  while (capacity < position_ + count) capacity *= 2;
  Flush(capacity);
}

void QOStream::WriteGrowing(const void* source, uint64_t count) {
  const char* in = static_cast<const char*>(source);
  while (count > 0) {
    if (buffer_->GetSize() < position_ + count) {
      uint64_t capacity = std::max<uint64_t>(buffer_->GetSize(), 1);
      while (capacity < position_ + count) capacity *= 2;
      Flush(capacity);
    }
    // Computed after Flush, which may have reset the position or ignored the capacity. With a file
    // stream at position 0, 100000 bytes go in as 65536, then a flush, then the remaining 34464.
    const uint64_t room = buffer_->GetSize() > position_ ? buffer_->GetSize() - position_ : 0;
    const uint64_t n = std::min(count, room);
    std::memcpy(buffer_->GetWritableData() + position_, in, static_cast<size_t>(n));
    position_ += n;
    if (used_ < position_) used_ = position_;
    in += n;
    count -= n;
  }
  if (total_ < bufferStart_ + position_) total_ = bufferStart_ + position_;
}

// QOStrStream

void QOStrStream::Flush(uint64_t capacity) {
  // Growth moves the data to a new block, so a pointer taken earlier through GetData no longer
  // holds; the position is unchanged.
  buffer_->Resize(capacity, total_);
}

uint64_t QOStrStream::WriteFromStream(QIStream& in, uint64_t count) {
  constexpr uint64_t kMaxCopy = uint64_t{256} << 20;
  if (count > kMaxCopy) return 0;
  if (position_ + count > buffer_->GetSize()) Flush(count + 2 * buffer_->GetSize());
  const uint64_t read = in.Read(buffer_->GetWritableData() + position_, count);
  // Advances by the full count even when the input held less: asking for 100 bytes of an input
  // with 60 left moves the position by 100 and returns 60.
  position_ += count;
  if (used_ < position_) used_ = position_;
  if (total_ < bufferStart_ + position_) total_ = bufferStart_ + position_;
  return read;
}

void QOStrStream::Seek(uint64_t position) {
  position_ = position - bufferStart_;
  if (position_ > total_) {
    // The gap between the data and the new position would otherwise expose
    // whatever the grown buffer held.
    if (buffer_->GetSize() < position_) GrowFor(0);
    std::memset(buffer_->GetWritableData() + total_, 0, static_cast<size_t>(position_ - total_));
  }
}

// QOFStream

QOFStream::~QOFStream() {
  Close();
}

void QOFStream::Fail(uint32_t systemError) {
  fail_ = true;
  error_ = MapSystemErrorToLSError(systemError);
  systemError_ = systemError;
}

void QOFStream::Open(const char* name) {
  Close();
  // Cleared only after Close, which can itself record a failure of the previous file.
  error_ = LSOK;
  systemError_ = 0;
  fail_ = false;
  path_ = ToBackslashPath(name);
  GFileServerFunctions->FlushReadHandle(path_.CStr());
  file_ = GFileWriteFunctions->OpenFileForWrite(path_.CStr());
  if (!file_.IsOpen()) {
    fail_ = true;
    systemError_ = file_.Error();
    // If the system gives no error number, error_ stays LSOK although the open failed, so callers
    // have to test IsFail.
    if (file_.Error() != platform::kErrorSuccess) error_ = MapSystemErrorToLSError(file_.Error());
  }
  position_ = 0;
  used_ = 0;
  bufferStart_ = 0;
  total_ = 0;
}

void QOFStream::Flush(uint64_t capacity) {
  FlushBuffer();
}

void QOFStream::FlushBuffer() {
  // Without an open file, or after a failure, the bytes are dropped, but the counters below still
  // advance and Tell stays consistent.
  if (file_.IsOpen() && !fail_ && used_ > 0) {
    if (file_.Write(buffer_->GetData(), used_) < used_) Fail(file_.Error());
  }
  // Advances by position_, not used_: with 100 bytes used and the position back at 40, all 100 are
  // written and the next block starts 40 further on.
  bufferStart_ += position_;
  if (used_ != position_ && file_.IsOpen() && !fail_) {
    // The writer had sought back inside the buffer: the file pointer follows.
    if (!file_.Seek(bufferStart_)) Fail(file_.Error());
  }
  used_ = 0;
  position_ = 0;
}

void QOFStream::Seek(uint64_t position) {
  // The end is included, so seeking to just behind the buffered bytes needs no file access.
  if (bufferStart_ <= position && position <= bufferStart_ + used_) {
    position_ = position - bufferStart_;
    return;
  }
  FlushBuffer();
  // Replaces the start FlushBuffer has just worked out; the old block had to be written under its
  // own position first.
  bufferStart_ = position;
  if (file_.IsOpen() && !fail_ && !file_.Seek(position)) Fail(file_.Error());
}

void QOFStream::Close() {
  if (file_.IsOpen()) {
    // Comes before the test of fail_, because this last write can still fail.
    FlushBuffer();
    if (fail_) {
      // A replacement that failed half way is thrown away: the file it was
      // to replace stays as it was.
      file_.Abandon();
    } else if (!file_.Close()) {
      fail_ = true;
      systemError_ = file_.Error();
      if (error_ == LSOK) error_ = MapSystemErrorToLSError(file_.Error());
    } else {
      // Readers between the open and the replacement may have cached pages
      // of the old file under this name.
      GFileServerFunctions->FlushReadHandle(path_.CStr());
    }
  }
  // Only the positions are reset; the failure state stays readable after Close.
  total_ = 0;
  position_ = 0;
  used_ = 0;
  bufferStart_ = 0;
}

LSError MapSystemErrorToLSError(uint32_t systemError) {
  switch (systemError) {
    case platform::kErrorFileNotFound:
      return LSNoFile;
    case platform::kErrorAccessDenied:
    case platform::kErrorWriteProtect:
    case platform::kErrorSharingViolation:
    case platform::kErrorLockViolation:
    case 65:  // network access denied
      return LSAccessDenied;
    case 23:  // data error (CRC)
    case platform::kErrorWriteFault:
    case platform::kErrorReadFault:
      return LSDiskError;
    case platform::kErrorHandleDiskFull:
      return LSDiskFull;
    // The success code has no case either and would end here, which is why Open tests for it
    // before mapping.
    default:
      return LSUnknownError;
  }
}

void CopyFileByStreams(const char* sourceName, const char* targetName) {
  if (StrICmp(sourceName, targetName) == 0) return;
  QIFStream source;
  source.Open(sourceName);
  // A source that cannot be read must not wipe out the target.
  if (source.IsFail()) return;
  QOFStream target(targetName);
  char chunk[kCopyChunk];
  while (!source.IsEof() && !source.IsFail()) {
    const uint64_t got = source.Read(chunk, sizeof(chunk));
    target.Write(chunk, got);
  }
  target.Close();
}

RString QOStrStream::Text() const {
  RString text;
  // Taken from the highest position reached, so an earlier seek back does not shorten the text.
  const size_t length = GetTotal();
  if (length == 0) return text;
  std::memcpy(text.CreateBuffer(length), GetData(), length);
  return text;
}
