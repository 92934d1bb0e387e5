/*
 * Moves a read position through data that arrives one piece at a time. The absolute position is
 * the piece's start plus the offset, so a refill works it out first, replaces the piece and
 * derives the new offset from it. Running out of data sets end-of-file, and fail as well when the
 * source stopped before the data size.
 */
#include "banks/streams/input_stream.h"

#include <algorithm>

#include "banks/streams/output_stream.h"

void QIStream::GetLineInfo(RString& fileName, int32_t& line) const {
  fileName = RString();
  line = 1;
}

QIStream::ScanWindow QIStream::GetScanWindow() const {
  const char* const data = piece_.Data();
  if (data == nullptr || offset_ > piece_.length) return ScanWindow{};
  return ScanWindow{data, data + offset_, data + piece_.length};
}

bool QIStream::Refill() {
  // Taken beforehand because ReadBuffer may free the current piece, and the new one may begin
  // earlier: position 10000 in a page from 8192 gives offset 1808.
  const uint64_t position = piece_.start + offset_;
  piece_ = ReadBuffer(piece_, position);
  offset_ = position - piece_.start;
  if (offset_ < piece_.length) return true;
  eof_ = true;
  FailIfShort(position);
  return false;
}

void QIStream::FailIfShort(uint64_t position) {
  // No data before the end: the source could not deliver it, which is a
  // read error and not the end of the data.
  if (position >= GetDataSize()) return;
  fail_ = true;
  if (error_ == LSOK) error_ = LSDiskError;
}

uint64_t QIStream::RefillAvail(bool partialRead) {
  const uint64_t position = piece_.start + offset_;
  piece_ = ReadBuffer(piece_, position);
  offset_ = position - piece_.start;
  const uint64_t available = offset_ < piece_.length ? piece_.length - offset_ : 0;
  if (available == 0) {
    eof_ = true;
    if (partialRead) fail_ = true;
    FailIfShort(position);
  }
  return available;
}

uint64_t QIStream::ReadAcrossPieces(void* destination, uint64_t count) {
  char* out = static_cast<char*>(destination);
  uint64_t copied = 0;
  bool direct = count >= kDirectReadMin;
  while (count > 0) {
    uint64_t available = offset_ < piece_.length ? piece_.length - offset_ : 0;
    if (available == 0 && direct) {
      // Past the current piece a large read goes straight to the caller.
      direct = false;
      const uint64_t position = piece_.start + offset_;
      const uint64_t n = count >= kDirectReadMin ? ReadDirect(out, position, count) : 0;
      if (n > 0) {
        // Leaves an empty piece at the position after the copied bytes, so Tell is right and the
        // next refill goes on from there.
        piece_.buffer.Free();
        piece_.start = position + n;
        piece_.length = 0;
        offset_ = 0;
        out += n;
        copied += n;
        count -= n;
        if (count > 0 && piece_.start >= GetDataSize()) {
          // The data ended inside the read: what a refill would find there.
          eof_ = true;
          fail_ = true;
          std::memset(out, 0xFF, static_cast<size_t>(count));
          break;
        }
        continue;
      }
    }
    if (available == 0) {
      // With 4 bytes left in the data, a read of 10 copies 4, runs out here as a partial read,
      // fills 6 with 0xFF and returns 4. Had nothing been copied, end-of-file alone would be set.
      available = RefillAvail(copied > 0);
      if (available == 0) {
        std::memset(out, 0xFF, static_cast<size_t>(count));
        break;
      }
    }
    const uint64_t n = std::min(count, available);
    std::memcpy(out, piece_.buffer->GetData() + offset_, static_cast<size_t>(n));
    offset_ += n;
    out += n;
    copied += n;
    count -= n;
  }
  return copied;
}

void QIStream::Seek(uint64_t position) {
  SeekWithinData(std::min(position, GetDataSize()));
}

void QIStream::SeekWithinData(uint64_t p) {
  // The unsigned difference checks both sides at once, as a position before the piece wraps to a
  // huge value. The piece's end counts as inside, and in here the flags stay as they are.
  if (p - piece_.start <= piece_.length) {
    offset_ = p - piece_.start;
    return;
  }
  piece_.length = 0;
  offset_ = 0;
  piece_.start = p;
  eof_ = false;
  fail_ = false;
}

bool QIStream::ReadLine(char* buffer, int32_t size) {
  const bool limited = size > 0;
  int32_t room = size - 1;
  int32_t stored = 0;
  for (;;) {
    const int c = Get();
    if (c < 0) {
      buffer[stored] = 0;
      return false;
    }
    if (c == '\r') {
      const int next = Get();
      if (next != '\n' && next >= 0) Unget();
      buffer[stored] = 0;
      return true;
    }
    if (c == '\n') {
      buffer[stored] = 0;
      return true;
    }
    // Tested after the line ends, so a line that just fits is not cut: with size 5, "abcd" is
    // stored whole, while "abcdef" becomes "abcd", its "e" dropped here and the rest skipped.
    if (limited && stored >= room) {
      buffer[stored] = 0;
      return SkipLine();
    }
    buffer[stored++] = static_cast<char>(c);
  }
}

bool QIStream::SkipLine() {
  for (;;) {
    const int c = Get();
    if (c < 0) return false;
    if (c == '\n') return true;
    if (c == '\r') {
      const int next = Get();
      if (next != '\n' && next >= 0) Unget();
      return true;
    }
  }
}

void QIStrStream::Init(const void* data, int32_t size) {
  const uint64_t length = size > 0 ? static_cast<uint64_t>(size) : 0;
  // One piece holds all the data, so a refill gets the same piece back and finds the end, and Seek
  // never leaves it.
  piece_ = PosQIStreamBuffer(new QIStreamBufferTemp(data, size), 0, length);
  offset_ = 0;
}

void QIStrStream::Init(const QOStream& written) {
  piece_ = PosQIStreamBuffer(written.GetBuffer(), 0, written.GetTotal());
  offset_ = 0;
}

int QIStrStream::CopyLoaded(std::span<LoadedBytesWanted> wanted) const {
  const uint64_t size = piece_.length;
  int copied = 0;
  for (LoadedBytesWanted& run : wanted) {
    // Subtracting after the position test avoids a sum that could overflow: of 100 bytes, 10 from
    // position 90 fit and 11 do not.
    run.copied = run.position < size && run.size <= size - run.position;
    if (!run.copied) continue;
    std::memcpy(run.destination, piece_.Data() + run.position, run.size);
    ++copied;
  }
  return copied;
}

std::unique_ptr<QIStream> QIStrStream::Clone() const {
  auto clone = std::make_unique<QIStrStream>();
  clone->CopyStateFrom(*this);
  return clone;
}
