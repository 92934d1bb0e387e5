#pragma once
// The program's one sound system: it runs the audio job workers and caches,
// keeps the listener, the category volumes and their gains, the user's
// sound options and the voice-recording calibration, and lists the waves
// its factories make.
//
// No output device is ever created here: the device stays empty for the
// whole run unless a test attaches one, so every step that would talk to a
// device or its voices is skipped, and the voice system finds no device.
// Everything runs on the main thread; the voice system takes Lock() around
// its own voice changes, which go to the output device through Device().

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/containers/auto_array.h"
#include "core/links/llink.h"
#include "core/memory/memory_free_on_demand.h"
#include "core/ref_count.h"
#include "platform/sync.h"
#include "sound/definitions/abstract_decoder_wave.h"
#include "sound/definitions/abstract_sound_system.h"
#include "sound/definitions/abstract_submix.h"
#include "sound/definitions/abstract_wave.h"
#include "sound/panning/listener_3d.h"
#include "sound/system/output_device.h"
#include "sound/system/output_voice_audio.h"
#include "sound/system/output_voice_set.h"
#include "sound/system/von_calibration.h"
#include "voice/voice_audio.h"

namespace Sound {

class OutputWave;

// The network manager's client as the sound system sees it; the base has
// no client.
class SoundNetworkClient {
 public:
  virtual ~SoundNetworkClient() = default;
  // 0 when there is no client or it is not connected.
  virtual int32_t ClientState() const { return 0; }
  virtual void SetRecThreshold(float threshold) {}
};

// What the sound system asks of the program around it.
struct OutputSoundSystemSetup {
  // The current user profile's file (empty: none).
  std::function<std::string()> profilePath;
  // Null: no network client.
  SoundNetworkClient* client = nullptr;
  // Whether an allocation failure has been reported; the options are then
  // not saved. Empty: the program's memory table is asked.
  std::function<bool()> outOfMemory;
  // Milliseconds of the interface clock. Empty: the program's timer.
  std::function<uint32_t()> uiTimeMs;
  // Milliseconds of the audio clock the waves stamp and time their chains
  // by. Empty: the program's timer.
  std::function<uint32_t()> nowMs;
};

}  // namespace Sound

class OutputSoundSystem final : public RefCount,
                                public AbstractSoundSystem,
                                public MemoryFreeOnDemandHelper,
                                public VoiceAudio {
 public:
  static constexpr float kVoNTrimGain = 0.70794578f;  // -3 dB

  explicit OutputSoundSystem(Sound::OutputSoundSystemSetup setup = {});
  ~OutputSoundSystem() override;

  float GetWaveDuration(const char* path) override;
  AbstractWave* CreateEmptyWave(float seconds) override;
  AbstractSubmix* CreateSubmix(int32_t channels, int32_t sampleRate) override;
  AbstractDecoderWave* CreateDecoderWave() override;
  float GetLoudness(const Vector3& position, float volume, float range,
                    const Sound::SoundCurve* curve) override;
  float GetAudibility(Sound::WaveKind kind, const Vector3& position, float volume,
                      float scale) override;
  AbstractWave* CreateWave(Sound::SoundObject* object, Sound::SoundParams* set) override;
  AbstractWave* CreateWave(const char* fileName, bool threeD, bool preload) override;
  void SetListener(const Vector3& position, const Vector3& velocity, const Vector3& direction,
                   const Vector3& up) override;
  Vector3 GetListenerPosition() const override { return listener_.position; }
  const Vector3& ListenerFront() const { return listener_.front; }
  const Vector3& ListenerUp() const { return listener_.up; }
  void Commit() override;
  void SetListenerExtraVector(const Vector3& vector) override { listener_.extra = vector; }
  Vector3 GetListenerExtraVector() const override { return listener_.extra; }

  void SetMasterVolume(float volume) override;
  float GetMasterVolume() const override { return volumes_.master; }
  float GetDefaultMasterVolume() const override { return 10.0f; }
  void SetCDVolume(float volume) override;
  float GetCDVolume() const override { return volumes_.cd; }
  float GetDefaultCDVolume() const override { return 10.0f; }
  void SetFXVolume(float volume) override;
  float GetFXVolume() const override { return volumes_.fx; }
  float GetDefaultFXVolume() const override { return 10.0f; }
  void SetSpeechVolume(float volume) override;
  float GetSpeechVolume() const override { return volumes_.speech; }
  float GetDefaultSpeechVolume() const override { return 10.0f; }
  void SetVoNVolume(float volume) override;
  float GetVoNVolume() const override { return volumes_.von; }
  float GetDefaultVoNVolume() const override { return 10.0f; }
  void SetVoNRecThreshold(float threshold) override;
  float GetVoNRecThreshold() const override { return configuredThreshold_; }
  float GetDefaultVoNRecThreshold() const override { return 0.03f; }
  float GetFXGain() const override { return gains_.fx; }
  float GetSpeechGain() const override { return gains_.speech; }
  float GetMusicGain() const override { return gains_.music; }
  float GetVoNGain() const override { return gains_.voice; }
  void CompactWaves() override;
  bool SetHWAcceleration(bool) override { return true; }
  bool SetEAX(bool) override { return false; }
  bool GetEAX() const override { return false; }
  bool GetHWAcceleration() const override { return false; }
  bool IsClientIdle() const override;
  bool IsClientIdle2() const override { return IsClientIdle(); }
  bool QueryTrue() const override { return true; }
  bool QueryFalse() const override { return false; }
  void LoadOptions(const ParamClass& options) override;
  void SaveOptions(ParamClass& options) override;
  int32_t GetMinSamplesPlayed() const override { return 16; }
  int32_t GetMaxSamplesPlayedLimit() const override { return 128; }
  int32_t GetMaxSamplesPlayed() const override { return maxSamplesPlayed_; }
  int32_t GetDefaultMaxSamplesPlayed() const override { return 96; }
  void SetMaxSamplesPlayed(int32_t count) override;
  void UpdateOutputs(float deltaT, bool listenerValid) override;
  void SetOutputGain5(float gain) override;
  void SetSoundOutputGain(float gain) override;
  void SetRadioOutputGain(float gain) override;
  void SetSpeechOutputGain(float gain) override;
  void SetOutputGain4(float gain) override;
  void SetVoNGainMultiplier(float multiplier) override;
  void StartVoNCalibration(float seconds) override;
  void StopVoNRecording() override;
  bool IsVoNRecording() const override { return recording_; }
  float GetVoNThreshold() const override { return currentThreshold_; }

  // The memory participant "Sounds": it holds nothing it counts, and a
  // release empties the stream and header caches.
  size_t Free(size_t amount) override;
  size_t FreeAll() override;
  size_t FreeOneItem() override { return 0; }
  float Priority() const override { return 0.4f; }
  void GetName(RString& out) const override;
  size_t MemoryControlled() const override { return 0; }

  // The voice system's view.
  platform::CriticalSection& Lock() override { return lock_; }
  // Null without an output device.
  VoiceAudioDevice* Device() override;
  float VoiceGain() const override { return gains_.voice; }
  float RecordThreshold() const override { return currentThreshold_; }
  uint32_t NowMs() const override;

  // Recomputes the gains and tells every live wave.
  void UpdateVolumes();
  // Gives the system a device (tests only: this program creates none).
  void AttachDevice(std::unique_ptr<Sound::OutputDevice> device);
  // Null without a device (always, in this program).
  Sound::OutputDevice* GetOutputDevice() const { return device_.get(); }
  // Waves take a voice only while fewer than GetMaxSamplesPlayed hold one;
  // the sound scene chooses which waves ask.
  bool TakeVoiceSlot();
  void ReturnVoiceSlot() {
    if (voicesHeld_ > 0) --voicesHeld_;
  }
  int32_t VoicesHeld() const { return voicesHeld_; }
  // Voice changes made together carry this number.
  uint32_t OperationSet() const { return operationSet_; }
  // The listener as the 3D placement reads it.
  Sound::Listener3D ListenerView() const;
  Sound::OutputVoiceSet& OutputVoices() { return outputs_; }
  // The output's speaker layout kind, which the wave matrices and the voice
  // system read: 0 without a device.
  uint32_t OutputSpeakerLayout() const { return speakerLayout_; }
  // Set with the mastering voice (by tests, here, with their device).
  void SetOutputSpeakerLayout(uint32_t kind) { speakerLayout_ = kind; }
  // The waves listed, dead ones included until compacted.
  int32_t WaveListSize() const { return waves_.Size(); }
  // At most this many live waves are listed; a factory answers null past it.
  static constexpr int32_t kMaxListedWaves = 4096;
  // Lists a wave a factory made (the factories' last step); false, with
  // the wave left unlisted, when kMaxListedWaves live waves are listed.
  bool ListWave(AbstractWave* wave);
  const Sound::VoNCalibration& Calibration() const { return calibration_; }
  bool IsEnabled() const { return enabled_; }
  bool IsCommitted() const { return committed_; }

 private:
  struct Listener {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 velocity{0.0f, 0.0f, 0.0f};
    Vector3 front{0.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 0.0f, 0.0f};
    Vector3 extra{0.0f, 0.0f, 0.0f};
    uint32_t stampMs = 0;
  };
  struct Volumes {
    float master = 0.0f;
    float fx = 0.0f;
    float cd = 0.0f;
    float speech = 0.0f;
    float von = 0.0f;
  };
  struct Gains {
    float fx = 0.0f;
    float speech = 0.0f;
    float voice = 0.0f;
    float music = 0.0f;
  };

  // Initializes and lists a new wave; null (the wave deleted) when the
  // list is full.
  AbstractWave* AdoptWave(Sound::OutputWave* wave);
  void LoadProfileOptions();
  void SaveProfileOptions();
  bool ProfileHoldsOptions(const ParamClass& profile) const;
  void ReleaseDevice();
  void StartRequestedWaves();
  void MoveOutputGains();
  uint32_t UITimeMs() const;
  bool OutOfMemory() const;
  std::string ProfilePath() const;

  Sound::OutputSoundSystemSetup setup_;
  AutoArray<LLink<AbstractWave>> waves_;
  // Told when the device goes, so that none keeps a voice of it.
  std::vector<LLink<AbstractSubmix>> submixes_;
  std::vector<LLink<AbstractDecoderWave>> decoderWaves_;
  Volumes volumes_;
  float configuredThreshold_ = 0.0f;
  float currentThreshold_ = 0.0f;
  Gains gains_;
  float vonGainMultiplier_ = 1.0f;
  int32_t maxSamplesPlayed_ = 96;
  uint32_t operationSet_ = 0;
  std::unique_ptr<Sound::OutputDevice> device_;
  Sound::OutputVoiceSet outputs_;
  Sound::OutputVoiceAudioDevice voiceDevice_{*this};
  // A speaker layout kind, 0 without a mastering voice.
  uint32_t speakerLayout_ = 0;
  Listener listener_;
  Sound::VoNCalibration calibration_;
  bool recording_ = false;
  bool committed_ = false;
  bool enabled_ = false;
  bool deferredStart_ = false;
  bool reportedFullList_ = false;
  int32_t voicesHeld_ = 0;
  platform::CriticalSection lock_;
};
