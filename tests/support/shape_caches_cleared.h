#pragma once
// Empties the shape bank's caches when it goes, so that the models a test
// released into them do not outlive the test.
//
// The bank lets the models still cached at exit go unfreed: a test that
// leaves one there is reported leaking whenever it is the last to run. As a
// fixture's first member it goes after everything else of the fixture.

#include "models/shape_bank.h"

namespace vorn::test {

class ShapeCachesCleared {
 public:
  ShapeCachesCleared() = default;
  ~ShapeCachesCleared() { GShapeBank().ClearCaches(); }
  ShapeCachesCleared(const ShapeCachesCleared&) = delete;
  ShapeCachesCleared& operator=(const ShapeCachesCleared&) = delete;
};

}  // namespace vorn::test
