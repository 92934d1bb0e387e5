#pragma once
// A drawing engine for tests that watch some of what a layer asks of the
// engine: every required operation has the fixed answer of an engine that
// draws nothing (its own texture bank, a screen of the given size, a still
// sea), so a test engine overrides only the operations it records.

#include <cstdint>

#include "engine/engine.h"
#include "engine/null_engine/engine_dummy.h"

namespace vorn::test {

class FixedAnswerEngine : public Engine {
 public:
  explicit FixedAnswerEngine(int32_t width = 1, int32_t height = 1) : width_(width), height_(height) {}

  AbstractTextBank& TextBank() override { return dummy_.TextBank(); }
  const char* GraphicsDeviceName() const override { return "test"; }
  int32_t Width() const override { return width_; }
  int32_t Height() const override { return height_; }
  int32_t PixelSize() const override { return 32; }
  void SetScreenSize(int32_t, int32_t) override {}
  void DepthRange(float& nearest, float& farthest) const override {
    nearest = 0.0f;
    farthest = 1.0f;
  }
  bool IsWaterAnimated() const override { return false; }
  bool UsesPolarWaveMap() const override { return false; }
  bool ForgetTexture(const Texture&) override { return true; }
  void SetTemperatureTable(const float*, int32_t, int32_t, int32_t) override {}
  void FinishMission() override {}
  void FlushMission() override {}
  void ReleaseResources() override {}
  void ReleaseWorldData() override {}

 private:
  EngineDummy dummy_;
  int32_t width_;
  int32_t height_;
};

}  // namespace vorn::test
