#pragma once
// The older engine's input stream. A stream holds one piece of its data at a
// time and asks its own ReadBuffer for the piece holding the next position
// when the current one is used up; subclasses decide where pieces come from.
// Running out of data never throws: reads fill with 0xFF and set flags.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "banks/fileserver/loaded_bytes.h"
#include "banks/fileserver/requestable_object.h"
#include "banks/streams/load_save_error.h"
#include "banks/streams/stream_buffer.h"
#include "core/strings/rstring.h"

class QOStream;

class QIStream {
 public:
  QIStream() = default;
  virtual ~QIStream() = default;
  QIStream(const QIStream&) = delete;
  QIStream& operator=(const QIStream&) = delete;

  // The piece whose data holds the position, or one without bytes at or after
  // it when the data has ended. May release the current piece's buffer first.
  virtual PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) = 0;
  // True when the range can be read without waiting; otherwise loading starts
  // and the handler is told when it is done.
  virtual bool PreloadBuffer(RequestableObject* handler,
                             std::unique_ptr<RequestableObject::RequestContext> context,
                             int32_t priority, uint64_t position, uint64_t size) = 0;
  // A hint that the next size bytes will be read.
  virtual void PreRead(uint64_t size) {}
  // Copies up to count bytes from the position straight into the caller's
  // memory when the source can do that without a piece; returns the bytes
  // copied, 0 when it cannot.
  virtual uint64_t ReadDirect(void* destination, uint64_t position, uint64_t count) { return 0; }
  // Copies each wanted run of the data (positions as Tell's) that lies in
  // memory already, without a piece, a wait or a change of the stream;
  // answers the runs copied. None by default: the caller reads them.
  virtual int CopyLoaded(std::span<LoadedBytesWanted> wanted) const { return 0; }
  virtual uint64_t GetDataSize() const = 0;
  // An independent stream over the same data at the same position, with the
  // same flags and error.
  virtual std::unique_ptr<QIStream> Clone() const = 0;
  // The source file and line the current position came from, for messages.
  virtual void GetLineInfo(RString& fileName, int32_t& line) const;
  virtual void SetLineInfo(RString fileName, int32_t line) {}

  uint64_t Tell() const { return piece_.start + offset_; }
  bool IsEof() const { return eof_; }
  bool IsFail() const { return fail_; }
  LSError GetError() const { return error_; }

  // The next byte as 0 to 255, or -1 at the end of data (end-of-file set).
  int Get() {
    if (offset_ >= piece_.length && !Refill()) return -1;
    return static_cast<unsigned char>(piece_.buffer->GetData()[offset_++]);
  }
  // Steps back one byte inside the current piece.
  void Unget() {
    if (offset_ > 0) --offset_;
  }
  // Copies count bytes and returns how many were copied; missing bytes read
  // as 0xFF. Ending exactly at the end sets end-of-file; a partial read also
  // sets fail.
  uint64_t Read(void* destination, uint64_t count) {
    if (offset_ < piece_.length && count <= piece_.length - offset_) {
      std::memcpy(destination, piece_.buffer->GetData() + offset_, static_cast<size_t>(count));
      offset_ += count;
      return count;
    }
    return ReadAcrossPieces(destination, count);
  }
  // Little-endian integers, read with Read's rules.
  int16_t ReadInt16() { return ReadInteger<int16_t>(); }
  int32_t ReadInt32() { return ReadInteger<int32_t>(); }
  int64_t ReadInt64() { return ReadInteger<int64_t>(); }

  // Moves the read position, never beyond the data size. A position outside
  // the current piece clears both flags.
  void Seek(uint64_t position);
  // Seek for a position the caller knows to be at most the data size,
  // without asking the source for the size.
  void SeekWithinData(uint64_t position);
  // Reads one line (ended by "\n", "\r\n" or a lone "\r", which is not
  // stored) into a zero-terminated buffer of size bytes (0 or less: no
  // limit); a longer line is cut and its rest skipped. False at the end of
  // data, which also delivers a last line without a line end.
  bool ReadLine(char* buffer, int32_t size);
  // Consumes the rest of the current line; false at the end of data.
  bool SkipLine();

  // The refill steps, for readers that scan the current piece themselves.
  bool Refill();
  // Returns the bytes available after the refill; 0 sets end-of-file, and
  // fail too when partialRead is set. Running out before the data size
  // (the source could not read a piece) sets fail and LSDiskError.
  uint64_t RefillAvail(bool partialRead);

  // The current piece, for such readers.
  const PosQIStreamBuffer& CurrentPiece() const { return piece_; }
  uint64_t ReadOffset() const { return offset_; }
  void SetReadOffset(uint64_t offset) { offset_ = offset; }

  // For readers that scan long runs themselves: the bytes that can be
  // scanned from the read position on without asking for another piece.
  // Here that is the rest of the current piece; a stream that cuts its
  // pieces finer than its data offers the whole run it cuts them from.
  struct ScanWindow {
    // Offset 0 of the current piece: SetReadOffset counts from here, and
    // Unget goes back no further.
    const char* begin = nullptr;
    const char* at = nullptr;
    const char* end = nullptr;
  };
  virtual ScanWindow GetScanWindow() const;
  // Moves the read position over the next n bytes of the window, leaving the
  // stream as reading them one by one with Get would have; the window's
  // begin stays the current piece's offset 0.
  virtual void Consume(uint64_t n) { offset_ += n; }

 protected:
  // The state a clone copies.
  void CopyStateFrom(const QIStream& other) {
    piece_ = other.piece_;
    offset_ = other.offset_;
    fail_ = other.fail_;
    eof_ = other.eof_;
    error_ = other.error_;
  }

  PosQIStreamBuffer piece_;
  uint64_t offset_ = 0;
  bool fail_ = false;
  bool eof_ = false;
  LSError error_ = LSOK;

 private:
  uint64_t ReadAcrossPieces(void* destination, uint64_t count);
  // Sets fail and a disk error when data ran out before the data size.
  void FailIfShort(uint64_t position);
  template <class T>
  T ReadInteger() {
    unsigned char bytes[sizeof(T)];
    Read(bytes, sizeof(T));
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return static_cast<T>(value);
  }
};

// A stream over one block of memory, which stays its owner's.
class QIStrStream : public QIStream {
 public:
  QIStrStream() = default;
  QIStrStream(const void* data, int32_t size) { Init(data, size); }

  // Reads the memory from its start; flags and error stay as they were.
  void Init(const void* data, int32_t size);
  // Reads what a memory output stream wrote, sharing its buffer. Used on a
  // fresh stream; the writer must not write any more.
  void Init(const QOStream& written);

  PosQIStreamBuffer ReadBuffer(PosQIStreamBuffer& current, uint64_t position) override {
    return current;
  }
  bool PreloadBuffer(RequestableObject* handler,
                     std::unique_ptr<RequestableObject::RequestContext> context, int32_t priority,
                     uint64_t position, uint64_t size) override {
    return true;
  }
  int CopyLoaded(std::span<LoadedBytesWanted> wanted) const override;
  uint64_t GetDataSize() const override { return piece_.length; }
  std::unique_ptr<QIStream> Clone() const override;
};
