/*
 * Replaces the video engine, the sound system and the scene with objects that keep option values
 * in public fields. A test fills the fields, installs the objects as option targets and builds the
 * options, which read through the getters and write through the setters; the test then looks at
 * the fields again. Some answers are constants, and a few setters count their calls or limit what
 * they store. Nothing is drawn, played or written to a config.
 */
#pragma once
// Targets for the game options' tests: each getter reads back what its
// setter stored, and the scene keeps its grid no finer than its minimum.

#include <vector>

#include "input/options/option_targets.h"

namespace vorn::test {

// Limits are reported but not enforced here: a value outside the gamma range or above GetMaxFSAA
// is stored as given. A test therefore sees exactly what the option sent.
class StoringVideoEngine final : public VideoEngineTarget {
 public:
  bool IsWindowed() const override { return windowed; }
  // Size and depth stay at 1920 by 1080 by 32 even after SetDisplayMode. The requested values are
  // found only in mode, whereas IsWindowed does follow the call.
  int32_t Width() const override { return 1920; }
  int32_t Height() const override { return 1080; }
  int32_t BitsPerPixel() const override { return 32; }
  void SetDisplayMode(bool w, int32_t width, int32_t height, int32_t bits) override {
    windowed = w;
    mode = {width, height, bits};
    // The count tells a repeated request for the same mode from no request at all, which the
    // stored mode cannot show.
    ++displayModeCalls;
  }
  // Assignment replaces whatever the caller's vector held. The list is empty unless a test fills
  // modes, and the same goes for refresh rates and fillrates.
  void ListDisplayModes(std::vector<DisplayMode>& out) override { out = modes; }
  // A constant counter means that the display configuration never appears to change during a test.
  int32_t DisplayConfigurationCounter() const override { return 0; }
  void SetRefreshRate(int32_t r) override { rate = r; }
  int32_t GetRefreshRate() const override { return rate; }
  void ListRefreshRates(std::vector<int32_t>& out) override { out = rates; }
  void SetGamma(float g) override { gamma = g; }
  float GetGamma() const override { return gamma; }
  float GetDefaultGamma() const override { return 1.0f; }
  void GetGammaRange(float& lowest, float& highest) const override {
    lowest = 0.5f;
    highest = 2.3f;
  }
  void SetBrightness(float b) override { brightness = b; }
  float GetBrightness() const override { return brightness; }
  float GetDefaultBrightness() const override { return 1.0f; }
  void SetTextureQuality(int32_t q) override { textureQuality = q; }
  int32_t GetTextureQuality() const override { return textureQuality; }
  // Answers 2 for any argument and leaves textureQuality alone, so the stored value changes only
  // through SetTextureQuality.
  int32_t SelectTextureQuality(int32_t) override { return 2; }
  void SetTextureMemory(int32_t m) override { textureMemory = m; }
  int32_t GetTextureMemory() const override { return textureMemory; }
  // The selected memory is 2 and the default is 1, so a test can tell which of the two an option
  // used.
  int32_t SelectTextureMemory(int32_t) override { return 2; }
  int32_t GetDefaultTextureMemory() const override { return 1; }
  // The interface offers a getter only for the default, 512, so a test reads the stored preference
  // from the field.
  void SetQualityPreference(int32_t p) override { preference = p; }
  int32_t GetDefaultQualityPreference() const override { return 512; }
  void SetHDRPrecision(int32_t p) override { hdr = p; }
  int32_t GetHDRPrecision() const override { return hdr; }
  void SetVSync(bool on) override { vsync = on; }
  bool GetVSync() const override { return vsync; }
  void SetFSAA(int32_t l) override { fsaa = l; }
  int32_t GetFSAA() const override { return fsaa; }
  int32_t GetMaxFSAA() const override { return 4; }
  void SetATOC(int32_t m) override { atoc = m; }
  int32_t GetATOC() const override { return atoc; }
  void SetPPAA(int32_t q) override { ppaa = q; }
  int32_t GetPPAA() const override { return ppaa; }
  void SetAnisotropy(int32_t l) override { anisotropy = l; }
  int32_t GetAnisotropy() const override { return anisotropy; }
  void SetPostprocessQuality(int32_t q) override { postprocess = q; }
  int32_t GetPostprocessQuality() const override { return postprocess; }
  void SetBloom(float b) override { bloom = b; }
  float GetBloom() const override { return bloom; }
  void SetRotationBlur(float b) override { rotationBlur = b; }
  float GetRotationBlur() const override { return rotationBlur; }
  void SetFillrate(const DisplayMode& m) override { fillrate = m; }
  DisplayMode GetFillrate() const override { return fillrate; }
  void ListFillrates(std::vector<DisplayMode>& out) override { out = fillrates; }
  void OnShadowQualityChanged() override {}
  void SetAmbientOcclusion(bool on) override { ambientOcclusion = on; }
  bool GetAmbientOcclusion() const override { return ambientOcclusion; }
  void SetPIPQuality(int32_t q) override { pip = q; }
  int32_t GetPIPQuality() const override { return pip; }
  void SetCloudQuality(int32_t q) override { cloud = q; }
  int32_t GetCloudQuality() const override { return cloud; }
  void ApplyDefaultUIArea(float) override {}
  // Leaves the config class untouched, so a saved file gets no entries from this target.
  void SaveUISettings(ParamClass&) const override {}

  bool windowed = true;
  DisplayMode mode;
  int32_t displayModeCalls = 0;
  std::vector<DisplayMode> modes;
  std::vector<int32_t> rates;
  std::vector<DisplayMode> fillrates;
  int32_t rate = 0;
  float gamma = 1.0f;
  float brightness = 1.0f;
  int32_t textureQuality = 0;
  int32_t textureMemory = 0;
  int32_t preference = 0;
  int32_t hdr = 1;
  // Starts on, unlike ambientOcclusion, so a test can see vsync being switched off without setting
  // it up first.
  bool vsync = true;
  int32_t fsaa = 0;
  int32_t atoc = 0;
  int32_t ppaa = 0;
  int32_t anisotropy = 0;
  int32_t postprocess = 0;
  float bloom = 0.0f;
  float rotationBlur = 0.0f;
  DisplayMode fillrate;
  bool ambientOcclusion = false;
  int32_t pip = 0;
  int32_t cloud = 0;
};

// Holds the sound settings without any range checks, so volumes and sample counts come back
// exactly as written.
class StoringSound final : public SoundOptionsTarget {
 public:
  // The enumerator is used directly as an index into the five volumes, without a bounds check, so
  // its value must lie between 0 and 4.
  float GetVolume(SoundVolume v) const override { return volumes[static_cast<size_t>(v)]; }
  void SetVolume(SoundVolume v, float value) override { volumes[static_cast<size_t>(v)] = value; }
  float GetRecordingThreshold() const override { return threshold; }
  void SetRecordingThreshold(float t) override { threshold = t; }
  bool GetHardwareAcceleration() const override { return hardware; }
  // Reports success for both on and off, and counts calls even when the value stays the same. The
  // environment effects setter also succeeds but keeps no count.
  bool SetHardwareAcceleration(bool on) override {
    hardware = on;
    ++hardwareCalls;
    return true;
  }
  bool GetEnvironmentEffects() const override { return environment; }
  bool SetEnvironmentEffects(bool on) override {
    environment = on;
    return true;
  }
  int32_t GetMaxSamples() const override { return maxSamples; }
  void SetMaxSamples(int32_t count) override { maxSamples = count; }
  int32_t GetDefaultMaxSamples() const override { return 32; }
  void SaveSettings(ParamClass&) const override {}

  float volumes[5] = {};
  float threshold = 0.0f;
  bool hardware = false;
  int32_t hardwareCalls = 0;
  bool environment = false;
  int32_t maxSamples = 32;
};

// Unlike the video fake, two of its setters limit what they store, so a getter can return less
// than was asked for.
class StoringScene final : public SceneOptionsTarget {
 public:
  float GetViewDistance() const override { return view; }
  // Changes the view distance alone. An object distance of 1200 stays at 1200 even when the view
  // drops to 500, until the object distance is set again.
  void SetViewDistance(float m) override { view = m; }
  float GetObjectViewDistance() const override { return objects; }
  // Limited by the view distance at the time of the call: with a view of 1600, asking for 2000
  // stores 1600. When both change, the view must be set first.
  void SetPreferredObjectViewDistance(float m) override { objects = m < view ? m : view; }
  float GetShadowDistance() const override { return shadow; }
  // Caps the distance at 2000, so 2500 is stored as 2000; there is no lower limit.
  void SetShadowDistance(float m) override { shadow = m < 2000 ? m : 2000; }
  float GetTerrainGrid() const override { return grid; }
  // Stores the grid as given. Respecting GetMinTerrainGrid is up to the caller, which lets a test
  // notice when a grid that is too fine gets through.
  void SetTerrainGrid(float m) override { grid = m; }
  float GetMinTerrainGrid() const override { return minGrid; }
  int32_t GetComplexity() const override { return complexity; }
  void SetComplexity(int32_t c) override { complexity = c; }
  int32_t GetShadingQuality() const override { return shading; }
  void SetShadingQuality(int32_t q) override { shading = q; }
  int32_t GetShadowQuality() const override { return shadowQuality; }
  void SetShadowQuality(int32_t q) override { shadowQuality = q; }
  // Only records the preference; the distances, complexity and shadow quality keep their values.
  void ApplyQualityPreference(int32_t p) override { preference = p; }
  void SaveSettings(ParamClass&) const override {}

  float view = 1600.0f;
  float objects = 1200.0f;
  float shadow = 100.0f;
  float grid = 25.0f;
  // Finer than the starting grid of 25, which leaves room for valid changes in both directions,
  // while a grid such as 6.25 falls below it.
  float minGrid = 12.5f;
  int32_t complexity = 500000;
  int32_t shading = 7;
  int32_t shadowQuality = 0;
  // Stays at -1 until a preference is applied, so applying 0 can be told from no call.
  int32_t preference = -1;
};

}  // namespace vorn::test
