#pragma once
// A few bytes a reader wants from a file's pages that are already in
// memory, copied out without a piece or a wait (a file's scattered record
// headers read together); `copied` tells which were.

#include <algorithm>
#include <cstdint>

// A plain record, so that a reader's array of them costs nothing to set
// up: the copy sets `copied` of every run it is handed.
struct LoadedBytesWanted {
  uint64_t position;
  uint32_t size;
  // Room for size bytes; a run not copied may hold some of them.
  char* destination;
  bool copied;
};

// Where runs lie in the data asked to copy them: a run's bytes are at its
// position plus `offset`, and a run reaching past `limit` (in the runs'
// positions) is not copied. A range of other data passes its runs on with
// the window moved and cut to it, instead of moving every run.
struct LoadedBytesWindow {
  uint64_t offset = 0;
  uint64_t limit = UINT64_MAX;

  // The limit within data of the size.
  uint64_t LimitIn(uint64_t dataSize) const {
    return std::min(limit, dataSize - std::min(offset, dataSize));
  }
  // The window over the data holding a range of `size` bytes at `start`.
  LoadedBytesWindow Within(uint64_t start, uint64_t size) const {
    return LoadedBytesWindow{offset + start, LimitIn(size)};
  }
  static bool Fits(const LoadedBytesWanted& run, uint64_t limit) {
    return run.position < limit && run.size <= limit - run.position;
  }
};
