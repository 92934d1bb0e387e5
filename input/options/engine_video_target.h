/*
 * Declares the video target that passes option changes on to the drawing engine. It has no fields
 * of its own, so the values it reports are read from the engine or are the constants written
 * inline here. The inline overrides cover the settings without an engine operation: their setters
 * drop the value and their getters keep giving one answer, so an option that reads back after
 * writing shows the constant again.
 */
#pragma once
// The process's drawing engine as the game options' video target. The
// settings the engine keeps are read and written through it; those it has
// no operation for answer as the null engine does and ignore a change.

#include "input/options/option_targets.h"

class DrawingEngineVideoTarget final : public VideoEngineTarget {
 public:
  bool Present() const override;
  bool IsWindowed() const override;
  int32_t Width() const override;
  int32_t Height() const override;
  int32_t BitsPerPixel() const override;
  void SetDisplayMode(bool windowed, int32_t width, int32_t height, int32_t bits) override;
  void ListDisplayModes(std::vector<DisplayMode>& modes) override;
  // Resolution::Modes compares this counter with the one it stored. As it stays 0, the mode list
  // is read again only when its dirty flag is set.
  int32_t DisplayConfigurationCounter() const override { return 0; }
  void SetRefreshRate(int32_t rate) override;
  int32_t GetRefreshRate() const override;
  void ListRefreshRates(std::vector<int32_t>& rates) override;
  void SetGamma(float gamma) override;
  float GetGamma() const override;
  float GetDefaultGamma() const override;
  void GetGammaRange(float& lowest, float& highest) const override;
  void SetBrightness(float brightness) override;
  float GetBrightness() const override;
  float GetDefaultBrightness() const override;
  void SetTextureQuality(int32_t quality) override;
  int32_t GetTextureQuality() const override;
  int32_t SelectTextureQuality(int32_t quality) override;
  void SetTextureMemory(int32_t memory) override;
  int32_t GetTextureMemory() const override;
  int32_t SelectTextureMemory(int32_t memory) override;
  int32_t GetDefaultTextureMemory() const override;
  void SetQualityPreference(int32_t preference) override;
  int32_t GetDefaultQualityPreference() const override;
  void SetHDRPrecision(int32_t precision) override;
  // HdrBits turns 1 into 8 bits, so the HDR option starts at 8 whatever was set through
  // SetHDRPrecision.
  int32_t GetHDRPrecision() const override { return 1; }
  void SetVSync(bool on) override;
  bool GetVSync() const override;
  void SetFSAA(int32_t level) override;
  int32_t GetFSAA() const override;
  int32_t GetMaxFSAA() const override;
  void SetATOC(int32_t mask) override;
  int32_t GetATOC() const override;
  void SetPPAA(int32_t quality) override;
  int32_t GetPPAA() const override;
  void SetAnisotropy(int32_t level) override;
  int32_t GetAnisotropy() const override;
  void SetPostprocessQuality(int32_t quality) override;
  int32_t GetPostprocessQuality() const override;
  void SetBloom(float bloom) override;
  float GetBloom() const override;
  void SetRotationBlur(float blur) override;
  float GetRotationBlur() const override;
  void SetFillrate(const DisplayMode& mode) override {}
  DisplayMode GetFillrate() const override;
  // Leaves the vector as it was passed. Fillrates() passes an empty one, so the fill-rate option
  // has no entries with this target.
  void ListFillrates(std::vector<DisplayMode>& modes) override {}
  void OnShadowQualityChanged() override {}
  void SetAmbientOcclusion(bool on) override {}
  // AmbientOcclusion::Choose reads this back and therefore stays off after a choice of on.
  bool GetAmbientOcclusion() const override { return false; }
  void SetPIPQuality(int32_t quality) override {}
  int32_t GetPIPQuality() const override { return 0; }
  void SetCloudQuality(int32_t quality) override {}
  int32_t GetCloudQuality() const override { return 0; }
  void ApplyDefaultUIArea(float aspect) override;
  void SaveUISettings(ParamClass& profile) const override;
};
