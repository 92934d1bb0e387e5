/*
 * Fits reads and requests of any offset onto the range a stream really has, then calls the
 * stream's own GetData and RequestData. The data calls fill the whole buffer, with zeros where
 * nothing was delivered, and the request calls ask for the ranges the matching data call will
 * read.
 */
#include "voice/streams/wave_stream.h"

#include <algorithm>
#include <cstring>

#include "core/diagnostics.h"

namespace {

// Zeros before the start of the data: advances `offset` and `done`; true
// when they filled the whole request.
bool ZerosBeforeStart(uint8_t* out, int32_t& offset, int32_t size, int32_t& done) {
  if (offset >= 0) return false;
  // Negated in 64 bits, as the lowest int32_t has no positive counterpart. Offset -100 with size
  // 400 gives 100 zeros and goes on at offset 0; with size 40 the request is all zeros.
  const int32_t zeros = static_cast<int32_t>(std::min<int64_t>(size, -int64_t{offset}));
  std::memset(out, 0, static_cast<size_t>(zeros));
  done = zeros;
  offset += zeros;
  return offset < 0 || done == size;
}

}  // namespace

// With 1000 bytes in the stream, 300 bytes from offset 900 are 100 from GetData and 200 zeros, and
// 100 is returned.
int32_t WaveStream::GetDataClipped(void* buffer, int32_t offset, int32_t size) {
  if (size < 0) {
    ErrF("GetDataClipped: Negative size");
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  if (ZerosBeforeStart(out, offset, size, done)) return done;
  const int32_t total = GetDataSize();
  int32_t filled = done;
  if (total - offset > 0) {
    const int32_t unpack = std::min(total - offset, size - done);
    if (offset < 0 || offset + unpack > total) {
      LstF("Sound: out of range: offset %d, unpack %d, total %d", offset, unpack, total);
      LstF("  size %d, offsetDone %d", size, done);
    } else {
      // A negative answer counts as nothing read, so the zeros below start where the delivered
      // bytes stop.
      const int32_t got = std::max(GetData(out + done, offset, unpack), 0);
      done += got;
      filled = done;
    }
  }
  std::memset(out + filled, 0, static_cast<size_t>(size - filled));
  return done;
}

int32_t WaveStream::GetDataLooped(void* buffer, int32_t offset, int32_t size) {
  if (size < 0) {
    ErrF("GetDataLooped: Negative size");
    return 0;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  if (ZerosBeforeStart(out, offset, size, done)) return done;
  const int32_t total = GetDataSize();
  // An empty stream must leave here, before the remainder by `total`.
  if (total <= 0) {
    std::memset(out + done, 0, static_cast<size_t>(size - done));
    return done;
  }
  if (offset >= total) offset %= total;
  const int32_t first = std::min(total - offset, size - done);
  done += std::max(GetData(out + done, offset, first), 0);
  if (done < size) {
    // Wraps once only: of 1000 bytes, a request for 2500 from offset 900 gets 100, then 1000 from
    // the start, then 1400 zeros.
    const int32_t again = std::min(size - done, total);
    done += std::max(GetData(out + done, 0, again), 0);
  }
  std::memset(out + done, 0, static_cast<size_t>(size - done));
  return done;
}

bool WaveStream::RequestDataClipped(int32_t priority, int32_t offset, int32_t size) {
  if (offset < 0) {
    // The part before the start is zeros and needs no loading: offset -100 with size 400 becomes
    // offset 0 with size 300. The size must change before the offset is cleared.
    size += offset;
    offset = 0;
  }
  if (size < 0) return true;
  const int32_t length = std::min(GetDataSize() - offset, size);
  // Nothing to load counts as ready.
  return length > 0 ? RequestData(priority, offset, length) : true;
}

bool WaveStream::RequestDataLooped(int32_t priority, int32_t offset, int32_t size) {
  if (offset < 0) {
    size += offset;
    offset = 0;
  }
  if (size < 1) return true;
  const int32_t total = GetDataSize();
  if (total <= 0) return true;
  offset %= total;
  const int32_t first = std::min(total - offset, size);
  const bool firstReady = RequestData(priority, offset, first);
  const int32_t wrapped = std::min(size - first, total);
  // Requested even when the first part is not ready, so both parts load at the same time.
  const bool wrappedReady = wrapped > 0 ? RequestData(priority, 0, wrapped) : true;
  return firstReady && wrappedReady;
}
