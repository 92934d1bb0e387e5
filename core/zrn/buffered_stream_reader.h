#pragma once
// A small read window over a newer-engine input stream with a budget: the
// compressed-texture loader reads one block of a known compressed size
// through it, and nothing beyond that size is fetched from the stream.

#include <cstdint>

namespace zrn {
class CInputStream;
}

struct BufferedStreamReader {
  static constexpr int32_t kWindowSize = 8192;

  // A new reader's window is empty.
  BufferedStreamReader(zrn::CInputStream& source, int32_t budget)
      : source(&source), budget(budget) {}

  zrn::CInputStream* source;
  int32_t budget;                  // bytes that may still be fetched from the source
  int32_t count = 0;               // valid bytes in the window
  int32_t position = kWindowSize;  // read position in the window
  int32_t capacity = kWindowSize;
  unsigned char window[kWindowSize];

  // The window's bytes not read yet.
  int32_t Buffered() const { return position < count ? count - position : 0; }
};

// Reads n bytes through the reader's window and returns the number delivered;
// fewer only when the budget or the source has run out.
uint32_t BufferedStreamRead(BufferedStreamReader& reader, void* destination, uint32_t n);
// Takes one byte from the window, refilling it when used up; false when
// nothing more can be fetched.
bool BufferedStreamReadByte(BufferedStreamReader& reader, unsigned char& byte);
// Refills an empty window with up to a window's worth of the budget; false
// when nothing more can be fetched.
[[nodiscard]] bool BufferedStreamFill(BufferedStreamReader& reader);
