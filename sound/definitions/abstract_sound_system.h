#pragma once
// The program-wide audio back end as its users see it: wave, submix and
// decoder factories, the listener, the category volumes and their gains,
// the user's sound options and the voice-over-network recording level.
//
// It lives beside the sound configuration so that entity code reads a
// sound file's duration without a further seam. The slot order is fixed:
// implementations override in place. Factories hand out a new counted
// object with no reference taken yet, or null; the caller holds it in a Ref.

#include <cstdint>

#include "core/math/vector3.h"
#include "sound/definitions/sound_enums.h"

class AbstractWave;
class AbstractSubmix;
class AbstractDecoderWave;
class ParamClass;

namespace Sound {
class SoundCurve;
class SoundObject;
class SoundParams;
}  // namespace Sound

class AbstractSoundSystem {
 public:
  // Set by the output sound system's construction; callers test kFlagReady.
  static constexpr uint8_t kFlagCreated = 1;
  static constexpr uint8_t kFlagReady = 2;

  AbstractSoundSystem() = default;
  AbstractSoundSystem(const AbstractSoundSystem&) = delete;
  AbstractSoundSystem& operator=(const AbstractSoundSystem&) = delete;

  // Sets or clears the bits of the mask; whether any of them was set before.
  bool SetFlag(uint8_t mask, bool on);
  bool TestFlag(uint8_t mask) const { return (flags_ & mask) != 0; }

  // Seconds of sound in the file; 1 when it cannot be read.
  virtual float GetWaveDuration(const char* path) = 0;
  virtual AbstractWave* CreateEmptyWave(float seconds) = 0;
  virtual AbstractSubmix* CreateSubmix(int32_t channels, int32_t sampleRate);
  virtual AbstractDecoderWave* CreateDecoderWave();
  // The volume as heard at the listener over the curve scaled by range
  // (the default curve when null); 0 for a range not above 0.
  virtual float GetLoudness(const Vector3& position, float volume, float range,
                            const Sound::SoundCurve* curve) = 0;
  // How well the listener hears a sound of the kind: at most 3.
  virtual float GetAudibility(Sound::WaveKind kind, const Vector3& position, float volume,
                              float scale) = 0;
  virtual AbstractWave* CreateWave(Sound::SoundObject* object, Sound::SoundParams* set);
  virtual AbstractWave* CreateWave(const char* fileName, bool threeD, bool preload) = 0;
  virtual void SetListener(const Vector3& position, const Vector3& velocity,
                           const Vector3& direction, const Vector3& up) = 0;
  virtual Vector3 GetListenerPosition() const = 0;
  // Once a frame: starts the waves that asked to play.
  virtual void Commit() = 0;
  virtual void SetListenerExtraVector(const Vector3& vector) {}
  virtual Vector3 GetListenerExtraVector() const { return Vector3(0.0f, 0.0f, 0.0f); }
  virtual ~AbstractSoundSystem() = default;

  // Volumes on a 0 to 10 scale.
  virtual void SetMasterVolume(float volume) = 0;
  virtual float GetMasterVolume() const = 0;
  virtual float GetDefaultMasterVolume() const = 0;
  // The music volume.
  virtual void SetCDVolume(float volume) = 0;
  virtual float GetCDVolume() const = 0;
  virtual float GetDefaultCDVolume() const = 0;
  virtual void SetFXVolume(float volume) = 0;
  virtual float GetFXVolume() const = 0;
  virtual float GetDefaultFXVolume() const = 0;
  virtual void SetSpeechVolume(float volume) = 0;
  virtual float GetSpeechVolume() const = 0;
  virtual float GetDefaultSpeechVolume() const = 0;
  virtual void SetVoNVolume(float volume) = 0;
  virtual float GetVoNVolume() const = 0;
  virtual float GetDefaultVoNVolume() const = 0;
  // A linear sample level, 0 to 1.
  virtual void SetVoNRecThreshold(float threshold) = 0;
  virtual float GetVoNRecThreshold() const = 0;
  virtual float GetDefaultVoNRecThreshold() const = 0;
  // Linear gains derived from the volumes.
  virtual float GetFXGain() const = 0;
  virtual float GetSpeechGain() const = 0;
  virtual float GetMusicGain() const = 0;
  virtual float GetVoNGain() const = 0;
  // Drops the wave list's dead entries, keeping the order of the rest.
  virtual void CompactWaves() {}
  virtual bool SetHWAcceleration(bool on) = 0;
  virtual bool SetEAX(bool on) = 0;
  virtual bool GetEAX() const = 0;
  virtual bool GetHWAcceleration() const = 0;
  virtual bool IsClientIdle() const = 0;
  virtual bool IsClientIdle2() const = 0;
  virtual bool QueryTrue() const = 0;
  virtual bool QueryFalse() const = 0;
  // The user profile's sound keys.
  virtual void LoadOptions(const ParamClass& options) = 0;
  virtual void SaveOptions(ParamClass& options) = 0;
  virtual int32_t GetMinSamplesPlayed() const { return 8; }
  virtual int32_t GetMaxSamplesPlayedLimit() const { return 128; }
  virtual int32_t GetMaxSamplesPlayed() const { return 16; }
  virtual int32_t GetDefaultMaxSamplesPlayed() const { return 16; }
  virtual void SetMaxSamplesPlayed(int32_t count) {}
  // The per-frame step of the output gains.
  virtual void UpdateOutputs(float deltaT, bool listenerValid) {}
  virtual void SetOutputGain5(float gain) {}
  virtual void SetSoundOutputGain(float gain) {}
  virtual void SetRadioOutputGain(float gain) {}
  virtual void SetSpeechOutputGain(float gain) {}
  virtual void SetOutputGain4(float gain) {}
  virtual void SetVoNGainMultiplier(float multiplier) {}
  // Measures the microphone's background level for that long and makes it
  // the recording threshold.
  virtual void StartVoNCalibration(float seconds) {}
  virtual void StopVoNRecording() {}
  virtual bool IsVoNRecording() const { return false; }
  virtual float GetVoNThreshold() const { return 0.0f; }

 private:
  uint8_t flags_ = 0;
};

// The program's sound system, or null before start-up made it and after
// shutdown.
AbstractSoundSystem* GetSoundSystem();
void SetSoundSystem(AbstractSoundSystem* system);

// The sound option "singleVoice", read by the options and the speakers.
bool SingleVoiceOption();
void SetSingleVoiceOption(bool on);
