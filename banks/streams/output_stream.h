#pragma once
// The older engine's output streams. Every write goes into one
// reference-counted buffer; when it is full a memory stream grows it and a
// file stream writes it out and starts it again.

#include <cstdint>
#include <cstring>

#include "banks/streams/load_save_error.h"
#include "banks/streams/stream_buffer.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "platform/file.h"

class QIStream;

class QOStream {
 public:
  QOStream();
  virtual ~QOStream() = default;
  QOStream(const QOStream&) = delete;
  QOStream& operator=(const QOStream&) = delete;

  virtual void Close() {}
  virtual bool IsFail() const { return false; }
  // Makes room for the next bytes: called when the buffer cannot take them,
  // with the capacity they need.
  virtual void Flush(uint64_t capacity) = 0;
  virtual void Seek(uint64_t position) = 0;

  void Put(char byte) {
    if (buffer_->GetSize() < position_ + 1) GrowFor(1);
    buffer_->GetWritableData()[position_++] = byte;
    if (used_ < position_) used_ = position_;
    if (total_ < bufferStart_ + position_) total_ = bufferStart_ + position_;
  }
  void Write(const void* source, uint64_t count) {
    if (buffer_->GetSize() >= position_ + count) {
      std::memcpy(buffer_->GetWritableData() + position_, source, static_cast<size_t>(count));
      position_ += count;
      if (used_ < position_) used_ = position_;
      if (total_ < bufferStart_ + position_) total_ = bufferStart_ + position_;
      return;
    }
    WriteGrowing(source, count);
  }
  uint64_t Tell() const { return bufferStart_ + position_; }

  // The highest stream position reached: the length of what a memory stream
  // holds.
  uint64_t GetTotal() const { return total_; }
  const Ref<QIStreamBuffer>& GetBuffer() const { return buffer_; }

 protected:
  Ref<QIStreamBuffer> buffer_;
  uint64_t position_ = 0;     // next byte inside the buffer
  uint64_t used_ = 0;         // highest position reached since the buffer was emptied
  uint64_t bufferStart_ = 0;  // stream position of the buffer's first byte
  uint64_t total_ = 0;        // highest stream position reached

  // Flushes with a capacity that takes count more bytes: twice the buffer's
  // size, doubled until it is enough.
  void GrowFor(uint64_t count);

 private:
  void WriteGrowing(const void* source, uint64_t count);
};

// Keeps everything in memory; a QIStrStream can read it back in place.
class QOStrStream : public QOStream {
 public:
  void Flush(uint64_t capacity) override;
  // Seeking past the written data leaves zero bytes in the gap when it is
  // written over.
  void Seek(uint64_t position) override;

  const char* GetData() const { return buffer_->GetData(); }
  // Copies count bytes of the input at the position (bytes past the
  // input's end read as 0xFF) and returns how many the input held. A copy
  // of more than 256 MiB is refused: nothing is written, 0 is returned.
  uint64_t WriteFromStream(QIStream& in, uint64_t count);
  // What was written so far, as text.
  RString Text() const;
};

// Writes to a file in blocks of the buffer's size. Failures are sticky: once
// failed, nothing more reaches the file, while writes still go into the buffer.
class QOFStream : public QOStream {
 public:
  QOFStream() = default;
  explicit QOFStream(const char* name) { Open(name); }
  ~QOFStream() override;

  void Open(const char* name);
  // Writes what is left and closes the file. A file that replaces an
  // existing one takes its place only when nothing failed.
  void Close() override;
  bool IsFail() const override { return fail_; }
  LSError GetError() const { return error_; }
  // The system's error number of the failure (platform/system_error.h),
  // 0 while none.
  uint32_t SystemError() const { return systemError_; }
  // Writes the buffer out; the capacity is not used, the buffer keeps its size.
  void Flush(uint64_t capacity) override;
  void Seek(uint64_t position) override;

 private:
  void FlushBuffer();
  void Fail(uint32_t systemError);

  platform::WritableFile file_;
  RString path_;
  bool fail_ = false;
  LSError error_ = LSOK;
  uint32_t systemError_ = 0;
};

// The load/save error for a Windows error number.
LSError MapSystemErrorToLSError(uint32_t systemError);

// Copies a file through the streams; names equal without regard to case copy
// nothing. Failures are not reported.
void CopyFileByStreams(const char* sourceName, const char* targetName);
