#pragma once
// A few bytes a reader wants from a file's pages that are already in
// memory, copied out without a piece or a wait (a file's scattered record
// headers read together); `copied` tells which were.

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
