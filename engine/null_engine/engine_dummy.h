/*
 * Answers the whole Engine interface with constants or empty bodies, so code written against a
 * real device runs unchanged. Setters drop their arguments and getters read no stored setting,
 * which means a successful change never shows up in a later query. The one piece of state held
 * here is the texture bank, made by the constructor before it settles the UI area and handed out
 * both by its own type and as the abstract bank.
 */
#pragma once
// The server's drawing engine: nothing is drawn, so every operation has a
// fixed answer: a windowed screen of 160 x 120 x 32 at refresh rate 0, the
// device "No" at level 0, depth range 0 to 1, a still sea, every option
// change a success. It owns the texture bank the server's textures come
// from.

#include <memory>

#include "engine/engine.h"
#include "textures/texture.h"

class EngineDummy : public Engine {
 public:
  static constexpr int32_t kWidth = 160;
  static constexpr int32_t kHeight = 120;
  static constexpr int32_t kPixelSize = 32;

  EngineDummy();
  ~EngineDummy() override;

  // The same object as TextBank() returns, but by its concrete type. The reference is good only
  // while the engine lives.
  TextBankDummy& Textures() { return *textBank_; }

  void PrepareShutdown() override {}
  int32_t GetDeviceLevel() const override { return 0; }
  void ResetSkinning(int32_t context, int32_t a, int32_t b, int32_t c) override {}
  void OnMinimized() override {}
  void OnRestored() override {}
  void ApplyLightColors(const Color& mainLight, const Color& second) override {}
  bool ResizeWindow(int32_t left, int32_t top, int32_t width, int32_t height,
                    int32_t pixelSize) override {
    // Success does not mean the size was taken: after ResizeWindow(0, 0, 800, 600, 32), Width() is
    // still 160 and Height() still 120.
    return true;
  }
  bool SetRefreshRate(int32_t rate) override { return true; }
  bool SetResolution(int32_t width, int32_t height, int32_t pixelSize) override { return true; }
  const char* GetDeviceDescription() const override { return "No"; }
  // Nothing is appended and nothing cleared, so a list that came in with entries keeps them.
  void ListResolutions(std::vector<EngineResolution>& out) override {}
  void ListRefreshRates(std::vector<int32_t>& out) override {}
  void SetGamma(float gamma) override {}
  // Stays 1 whatever SetGamma was given, and so equals the default gamma.
  float GetGamma() const override { return 1.0f; }
  float GetDefaultGamma() const override { return 1.0f; }
  void DrawClippedPolygon(int32_t context, const void* vertices, const void* object,
                          int32_t count) override {}
  void DrawSectionSW(int32_t context, const Shape& shape, int32_t begin, int32_t end) override {}
  void DrawInstancedSprites(int32_t context, const void* instances, int32_t count,
                            const Color& color) override {}
  void Draw2DFull(const Draw2DFullParams& params, const Rect2D& rect, const Rect2D& clip) override {
  }
  void PreparePoly(const Texture* texture, uint32_t flags, int32_t count) override {}
  void PrepareLine() override {}
  void DrawPolyEdges(const EngineVertex2D* vertices, int32_t count) override {}
  void DrawPolyFilled(const EngineVertex2D* vertices, int32_t count) override {}
  void DrawLineRaw(const Line2D& line, const Rect2D& clip) override {}
  void DrawLinesRaw(const Line2D* lines, int32_t count, const Rect2D& clip) override {}
  void PrepareMeshSW(int32_t context, uint32_t flags) override {}
  bool BeginMeshSW(int32_t context, const Shape& shape, uint32_t flags) override { return true; }
  void EndMeshSW(int32_t context, const Shape& shape) override {}
  AbstractTextBank& TextBank() override { return *textBank_; }
  float GetSurfaceZBias() const override { return 0.0f; }
  float GetSurfaceZBiasAlt() const override { return 0.0f; }
  float GetZBiasScale() const override { return 1.0f; }
  // Both outputs are written on every call, so the caller may pass uninitialised floats.
  void GetDepthRangeOf(int32_t context, float& minimum, float& maximum) const override {
    minimum = 0.0f;
    maximum = 1.0f;
  }
  // SetBias stores nothing, so a bias set for a context reads back as 0.
  int32_t GetDepthBiasOf(int32_t context) const override { return 0; }
  void SetBias(int32_t context, int32_t bias) override {}
  int32_t Width() const override { return kWidth; }
  int32_t Height() const override { return kHeight; }
  int32_t PixelSize() const override { return kPixelSize; }
  int32_t RefreshRate() const override { return 0; }
  bool IsDeviceLost() const override { return true; }
  bool IsWindowed() const override { return true; }

  bool IsWaterAnimated() const override { return false; }
  bool UsesPolarWaveMap() const override { return false; }
  bool ForgetTexture(const Texture& texture) override { return true; }
  void SetTemperatureTable(const float* table, int32_t kCount, int32_t jCount,
                           int32_t iCount) override {}

 private:
  // Sole owner of the bank. As a member of the derived class it is destroyed before the Engine
  // base destructor runs, so that destructor must not reach for the bank.
  std::unique_ptr<TextBankDummy> textBank_;
};
