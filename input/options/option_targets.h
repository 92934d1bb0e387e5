#pragma once
// What the game options read and change: the drawing engine's video
// settings, the sound system's and the scene's, each behind a narrow
// interface the program installs. A target that is not installed is not
// present: its pushes are skipped and the options read what their catalogue
// says for that case.

#include <cstdint>
#include <vector>

class ParamClass;

// Width, height and bits per pixel; all 0 is the windowed entry.
struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  bool operator==(const DisplayMode&) const = default;
};

// The drawing engine's video settings as the options use them.
class VideoEngineTarget {
 public:
  virtual ~VideoEngineTarget() = default;
  // False while the process has no drawing engine.
  virtual bool Present() const { return true; }
  virtual bool IsWindowed() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t BitsPerPixel() const = 0;
  virtual void SetDisplayMode(bool windowed, int32_t width, int32_t height, int32_t bits) = 0;
  virtual void ListDisplayModes(std::vector<DisplayMode>& modes) = 0;
  // Changes whenever the display configuration changes.
  virtual int32_t DisplayConfigurationCounter() const = 0;
  virtual void SetRefreshRate(int32_t rate) = 0;
  virtual int32_t GetRefreshRate() const = 0;
  virtual void ListRefreshRates(std::vector<int32_t>& rates) = 0;
  virtual void SetGamma(float gamma) = 0;
  virtual float GetGamma() const = 0;
  virtual float GetDefaultGamma() const = 0;
  // Overwrites the bounds it is given.
  virtual void GetGammaRange(float& lowest, float& highest) const = 0;
  virtual void SetBrightness(float brightness) = 0;
  virtual float GetBrightness() const = 0;
  virtual float GetDefaultBrightness() const = 0;
  virtual void SetTextureQuality(int32_t quality) = 0;
  virtual int32_t GetTextureQuality() const = 0;
  virtual int32_t SelectTextureQuality(int32_t quality) = 0;
  virtual void SetTextureMemory(int32_t memory) = 0;
  virtual int32_t GetTextureMemory() const = 0;
  virtual int32_t SelectTextureMemory(int32_t memory) = 0;
  virtual int32_t GetDefaultTextureMemory() const = 0;
  virtual void SetQualityPreference(int32_t preference) = 0;
  virtual int32_t GetDefaultQualityPreference() const = 0;
  // 1, 2 or 4.
  virtual void SetHDRPrecision(int32_t precision) = 0;
  virtual int32_t GetHDRPrecision() const = 0;
  virtual void SetVSync(bool on) = 0;
  virtual bool GetVSync() const = 0;
  virtual void SetFSAA(int32_t level) = 0;
  virtual int32_t GetFSAA() const = 0;
  virtual int32_t GetMaxFSAA() const = 0;
  // Bit 0 grass, 1 new trees, 2 old trees, 3 other.
  virtual void SetATOC(int32_t mask) = 0;
  virtual int32_t GetATOC() const = 0;
  virtual void SetPPAA(int32_t quality) = 0;
  virtual int32_t GetPPAA() const = 0;
  virtual void SetAnisotropy(int32_t level) = 0;
  virtual int32_t GetAnisotropy() const = 0;
  virtual void SetPostprocessQuality(int32_t quality) = 0;
  virtual int32_t GetPostprocessQuality() const = 0;
  virtual void SetBloom(float bloom) = 0;
  virtual float GetBloom() const = 0;
  virtual void SetRotationBlur(float blur) = 0;
  virtual float GetRotationBlur() const = 0;
  virtual void SetFillrate(const DisplayMode& mode) = 0;
  virtual DisplayMode GetFillrate() const = 0;
  virtual void ListFillrates(std::vector<DisplayMode>& modes) = 0;
  virtual void OnShadowQualityChanged() = 0;
  virtual void SetAmbientOcclusion(bool on) = 0;
  virtual bool GetAmbientOcclusion() const = 0;
  virtual void SetPIPQuality(int32_t quality) = 0;
  virtual int32_t GetPIPQuality() const = 0;
  virtual void SetCloudQuality(int32_t quality) = 0;
  virtual int32_t GetCloudQuality() const = 0;
  // The default UI rectangle recomputed for the aspect ratio, handed to
  // the engine.
  virtual void ApplyDefaultUIArea(float aspect) = 0;
  // "brightness", the UI rectangle, "IGUIScale" and the other UI keys.
  virtual void SaveUISettings(ParamClass& profile) const = 0;
};

enum class SoundVolume : uint8_t { kMusic, kVoiceChat, kEffects, kMaster, kSpeech };

// The sound system's settings as the options use them.
class SoundOptionsTarget {
 public:
  virtual ~SoundOptionsTarget() = default;
  virtual float GetVolume(SoundVolume volume) const = 0;
  virtual void SetVolume(SoundVolume volume, float value) = 0;
  // 0 to 1.
  virtual float GetRecordingThreshold() const = 0;
  virtual void SetRecordingThreshold(float threshold) = 0;
  virtual bool GetHardwareAcceleration() const = 0;
  // False when the system could not switch.
  virtual bool SetHardwareAcceleration(bool on) = 0;
  virtual bool GetEnvironmentEffects() const = 0;
  virtual bool SetEnvironmentEffects(bool on) = 0;
  virtual int32_t GetMaxSamples() const = 0;
  // Clamped by the system.
  virtual void SetMaxSamples(int32_t count) = 0;
  virtual int32_t GetDefaultMaxSamples() const = 0;
  // "volumeMaster", "volumeCD", "volumeFX", "volumeSpeech", "volumeVoN",
  // "singleVoice", "maxSamplesPlayed", "vonRecThreshold".
  virtual void SaveSettings(ParamClass& profile) const = 0;
};

// The scene's settings as the options use them.
class SceneOptionsTarget {
 public:
  virtual ~SceneOptionsTarget() = default;
  virtual float GetViewDistance() const = 0;
  virtual void SetViewDistance(float metres) = 0;
  virtual float GetObjectViewDistance() const = 0;
  // Kept at most the view distance.
  virtual void SetPreferredObjectViewDistance(float metres) = 0;
  virtual float GetShadowDistance() const = 0;
  // Kept at most 2000, also stored in the settings.
  virtual void SetShadowDistance(float metres) = 0;
  virtual float GetTerrainGrid() const = 0;
  // Kept 0.5 to 100.
  virtual void SetTerrainGrid(float metres) = 0;
  virtual float GetMinTerrainGrid() const = 0;
  virtual int32_t GetComplexity() const = 0;
  virtual void SetComplexity(int32_t complexity) = 0;
  virtual int32_t GetShadingQuality() const = 0;
  virtual void SetShadingQuality(int32_t quality) = 0;
  virtual int32_t GetShadowQuality() const = 0;
  virtual void SetShadowQuality(int32_t quality) = 0;
  // Applies the quality preset the preference chooses.
  virtual void ApplyQualityPreference(int32_t preference) = 0;
  // "sceneComplexity", "shadingQuality", "shadowQuality",
  // "shadowZDistance", "viewDistance", "preferredObjectViewDistance",
  // "terrainGrid".
  virtual void SaveSettings(ParamClass& profile) const = 0;
};

struct OptionTargets {
  VideoEngineTarget* engine = nullptr;
  SoundOptionsTarget* sound = nullptr;
  SceneOptionsTarget* scene = nullptr;
};

// The installed targets; each null while not present. Returns the previous.
const OptionTargets& TheOptionTargets();
OptionTargets InstallOptionTargets(const OptionTargets& targets);
// The installed engine while it is present, else null.
VideoEngineTarget* OptionsEngine();
