#pragma once
// The lists one scene pass of a drawn frame fills, as the World sees them:
// a record the scene makes once and fills in every frame it draws, kept by
// the World's drawing step between frames so that the lists keep their
// storage. What the lists hold is the scene's.

#include <memory>

class FrameDrawPassRecord {
 public:
  virtual ~FrameDrawPassRecord() = default;
  // Every list emptied; their storage is kept.
  virtual void Clear() = 0;
};
