/*
 * Reads the small pieces of a source level from a stream whose data may end early, and translates
 * point flags. ReadTagHeader relies on ReadBytes for its fixed-size parts, while texts are read
 * byte by byte up to their zero.
 */
#include "models/source/source_level.h"

#include <cstring>
#include <string>

#include "banks/streams/input_stream.h"
#include "core/diagnostics.h"

bool ReadBytes(QIStream& in, void* out, size_t n) {
  const uint64_t position = in.Tell();
  const uint64_t size = in.GetDataSize();
  // Testing the position first keeps the subtraction from wrapping, and comparing the remainder
  // avoids an overflow in position + n.
  if (position > size || size - position < n || in.IsFail()) {
    std::memset(out, 0xFF, n);
    in.Seek(size);
    return false;
  }
  in.Read(out, n);
  return !in.IsFail();
}

RString ReadAsciiz(QIStream& in, bool* complete) {
  if (complete != nullptr) *complete = true;
  std::string text;
  bool overflowed = false;
  for (;;) {
    const int c = in.Get();
    if (c < 0) {
      ErrF("File read error");
      if (complete != nullptr) *complete = false;
      break;
    }
    if (c == 0) break;
    if (static_cast<int32_t>(text.size()) < kMaxAsciizLength) {
      text.push_back(static_cast<char>(c));
    } else {
      // Bytes beyond the limit are still consumed, so the stream ends up after the zero and the
      // next read starts at the right place.
      overflowed = true;
    }
  }
  if (overflowed) LstF("String overflow: %s", text.c_str());
  return RString(text.c_str());
}

bool ReadTagHeader(QIStream& in, RString& name, int32_t& size) {
  name = RString();
  size = 0;
  const int first = in.Get();
  if (first < 0) return false;
  std::string text;
  if (first == 1) {
    bool tooLong = false;
    for (;;) {
      const int c = in.Get();
      if (c < 0) return false;
      if (c == 0) break;
      if (static_cast<int32_t>(text.size()) < kMaxTagNameLength) {
        text.push_back(static_cast<char>(c));
      } else {
        tooLong = true;
      }
    }
    if (tooLong) LstF("Too long tag (selection) name %s", text.c_str());
  } else {
    char bytes[64];
    bytes[0] = static_cast<char>(first);
    // The byte already read counts as the first of the 64. The last is overwritten with a zero, so
    // at most 63 characters are kept.
    if (!ReadBytes(in, bytes + 1, 63)) return false;
    bytes[63] = 0;
    text = bytes;
  }
  if (!ReadBytes(in, &size, sizeof size)) {
    // A failed ReadBytes leaves 0xFF in every byte, which would read as -1.
    size = 0;
    return false;
  }
  name = RString(text.c_str());
  return true;
}

// Within each group of bits the first match wins, and the groups are combined. Flags 0x50102 give
// 0x23F for bit 0x2, add 0x1000 for bit 0x100 and add the user byte 5 as 0x500000: 0x50123F.
uint32_t PointClipFlags(uint32_t flags) {
  if ((flags & 0x0FFF33FFu) == 0) return 0x3F;
  uint32_t clip;
  if (flags & 0x1u) {
    clip = 0x13F;
  } else if (flags & 0x2u) {
    clip = 0x23F;
  } else if (flags & 0x4u) {
    clip = 0x43F;
  } else if (flags & 0x8u) {
    clip = 0x83F;
  } else {
    clip = 0x3F;
  }
  if (flags & 0x100u) {
    clip |= 0x1000;
  } else if (flags & 0x200u) {
    clip |= 0x2000;
  }
  if (flags & 0x10u) {
    clip |= 0xC800000;
  } else if (flags & 0x40u) {
    clip |= 0xCB00000;
  } else if (flags & 0x80u) {
    clip |= 0xCA00000;
  } else if (flags & 0x20u) {
    clip |= 0xC900000;
  }
  if (flags & 0x1000u) {
    clip |= 0x4000;
  } else if (flags & 0x2000u) {
    clip |= 0x8000;
  }
  const uint32_t user = (flags >> 16) & 0xFFu;
  if (user != 0) clip |= user << 20;
  return clip;
}
