#pragma once
// The server's drawing engine: nothing is drawn, so every operation has a
// fixed answer. It owns the texture bank the server's textures come from.

#include <memory>

#include "engine/engine.h"
#include "textures/texture.h"

class EngineDummy final : public Engine {
 public:
  static constexpr int32_t kWidth = 160;
  static constexpr int32_t kHeight = 120;
  static constexpr int32_t kPixelSize = 32;

  EngineDummy();
  ~EngineDummy() override;

  AbstractTextBank& TextBank() override { return *textBank_; }
  TextBankDummy& Textures() { return *textBank_; }
  const char* GraphicsDeviceName() const override { return "No"; }
  int32_t Width() const override { return kWidth; }
  int32_t Height() const override { return kHeight; }
  int32_t PixelSize() const override { return kPixelSize; }
  // The size stays the engine's own.
  void SetScreenSize(int32_t width, int32_t height) override {}
  void DepthRange(float& nearest, float& farthest) const override {
    nearest = 0.0f;
    farthest = 1.0f;
  }
  bool IsWaterAnimated() const override { return false; }
  bool UsesPolarWaveMap() const override { return false; }
  bool ForgetTexture(const Texture& texture) override { return true; }
  void SetTemperatureTable(const float* table, int32_t kCount, int32_t jCount,
                           int32_t iCount) override {}
  void FinishMission() override {}
  void FlushMission() override {}
  void ReleaseResources() override {}
  void ReleaseWorldData() override {}

 private:
  std::unique_ptr<TextBankDummy> textBank_;
};
