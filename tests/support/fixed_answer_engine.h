#pragma once
// A drawing engine for tests that watch some of what a layer asks of the
// engine: the server engine's fixed answers (its own texture bank, a still
// sea, nothing drawn) on a screen of the given size, so a test engine
// overrides only the operations it records.

#include <cstdint>

#include "engine/engine.h"
#include "engine/null_engine/engine_dummy.h"

namespace vorn::test {

class FixedAnswerEngine : public EngineDummy {
 public:
  explicit FixedAnswerEngine(int32_t width = 1, int32_t height = 1) : width_(width), height_(height) {}

  const char* GetDeviceDescription() const override { return "test"; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }

 private:
  int32_t width_;
  int32_t height_;
};

}  // namespace vorn::test
