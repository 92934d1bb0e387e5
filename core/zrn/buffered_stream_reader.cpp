#include "core/zrn/buffered_stream_reader.h"

#include <algorithm>
#include <cstring>

#include "core/zrn/input_stream.h"

namespace {

// Reads straight from the source, never beyond the budget.
uint32_t ReadDirect(BufferedStreamReader& reader, unsigned char* out, uint32_t n) {
  const uint32_t allowed = std::min<uint32_t>(n, static_cast<uint32_t>(std::max(reader.budget, 0)));
  const uint32_t got = allowed > 0 ? reader.source->Read(out, allowed) : 0;
  reader.budget -= static_cast<int32_t>(got);
  return got;
}

}  // namespace

bool BufferedStreamFill(BufferedStreamReader& reader) {
  const int32_t want = std::min(reader.budget, reader.capacity);
  if (want <= 0) return false;
  const uint32_t got = reader.source->Read(reader.window, static_cast<uint32_t>(want));
  reader.budget -= want;
  reader.count = static_cast<int32_t>(got);
  reader.position = 0;
  return got > 0;
}

uint32_t BufferedStreamRead(BufferedStreamReader& reader, void* destination, uint32_t n) {
  unsigned char* out = static_cast<unsigned char*>(destination);
  if (reader.Buffered() == 0) {
    // Large reads, and the last few bytes of the budget, skip the window.
    if (n >= 16 || reader.budget <= 16) return ReadDirect(reader, out, n);
    if (!BufferedStreamFill(reader)) return 0;
  }
  const uint32_t fromWindow = std::min<uint32_t>(n, static_cast<uint32_t>(reader.Buffered()));
  std::memcpy(out, reader.window + reader.position, fromWindow);
  reader.position += static_cast<int32_t>(fromWindow);
  if (fromWindow == n) return n;
  return fromWindow + ReadDirect(reader, out + fromWindow, n - fromWindow);
}

bool BufferedStreamReadByte(BufferedStreamReader& reader, unsigned char& byte) {
  if (reader.Buffered() == 0 && !BufferedStreamFill(reader)) return false;
  byte = reader.window[reader.position++];
  return true;
}
