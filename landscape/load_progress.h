#pragma once
// The World's load display for the span of one world file's reading: begun
// with the file's size and ended when the reader returns, whichever way.

#include <cstdint>

#include "landscape/landscape_world.h"

class LoadProgressScope {
 public:
  explicit LoadProgressScope(uint64_t totalBytes) { TheLandscapeWorld().StartLoadProgress(totalBytes); }
  ~LoadProgressScope() { TheLandscapeWorld().EndLoadProgress(); }
  LoadProgressScope(const LoadProgressScope&) = delete;
  LoadProgressScope& operator=(const LoadProgressScope&) = delete;
};
