#pragma once
// The LZSS block format decoded from a plain pointer, one item at a time:
// the oracle the fuzz target holds the stream decoder to, and the peer the
// benchmark measures it against. A block of no bytes decodes to nothing
// without a checksum, as the stream decoder has it.

#include <cstdint>

#include "banks/lzss.h"

inline bool PlainLzssDecode(const unsigned char* in, const unsigned char* end, unsigned char* out,
                            int32_t length) {
  if (length < 1) return true;
  int32_t done = 0;
  uint32_t sum = 0;
  uint32_t flags = 0;
  while (done < length) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in == end) return false;
      flags = *in++ | 0xFF00u;
    }
    if (flags & 1) {
      if (in == end) return false;
      sum += out[done++] = *in++;
      continue;
    }
    if (end - in < 2) return false;
    const int32_t distance = in[0] | ((in[1] & 0xF0) << 4);
    const int32_t count = (in[1] & 0x0F) + 3;
    in += 2;
    if (count > length - done) return false;
    const int32_t back = distance == 0 ? SSCompress::kRingSize : distance;
    for (const int32_t stop = done + count; done < stop; ++done) {
      sum += out[done] = done >= back ? out[done - back] : ' ';
    }
  }
  if (end - in < 4) return false;
  return (in[0] | in[1] << 8 | in[2] << 16 | static_cast<uint32_t>(in[3]) << 24) == sum;
}
