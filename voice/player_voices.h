#pragma once
// The outputs a speaker's playback buffer is sent to: heard directly (2D),
// placed at the speaker (3D), through a megaphone or loudspeaker (a
// band-passed 3D voice) and through a radio set (a 3D voice whose sound is
// quantised and mixed with noise by the signal loss). Each wraps one submix
// of the audio device; without a device it has none and stays silent.
// Positions and settings come from the main thread, updates from the voice
// callback loop; both sides take the sound system's lock.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "voice/voice_audio.h"

class PlayerVoice : public RefCountSafe {
 public:
  VoiceSubmix* GetOutputVoice() const { return submix_.get(); }
  virtual bool Is2D() const = 0;
  bool IsPlaying() const { return playing_.load(std::memory_order_relaxed); }
  void SetPlaying(bool playing) { playing_.store(playing, std::memory_order_relaxed); }
  // The next volume is sent whatever it is (the source was rebuilt).
  void ForgetAppliedVolume();

 protected:
  explicit PlayerVoice(VoiceAudio& audio) : audio_(audio) {}
  ~PlayerVoice() override = default;
  // Sends the volume the first time and then only when it changed by more
  // than 1 %.
  void ApplyVolumeLocked(float volume);

  VoiceAudio& audio_;
  std::unique_ptr<VoiceSubmix> submix_;
  float lastVolume_ = 0.0f;
  bool volumeApplied_ = false;

 private:
  std::atomic<bool> playing_{false};
};

class PlayerVoice2D final : public PlayerVoice {
 public:
  explicit PlayerVoice2D(VoiceAudio& audio);
  bool Is2D() const override { return true; }
  // The sound system's voice gain for blocks heard directly, else 0.001.
  void ApplyVolume(uint32_t blockFlags);

 private:
  ~PlayerVoice2D() override = default;
};

class PlayerVoice3D : public PlayerVoice {
 public:
  static constexpr float kSilentVolume = 0.001f;
  // Obstruction and occlusion move at most this much per second.
  static constexpr float kObstructionRate = 1.5f;

  PlayerVoice3D(VoiceAudio& audio, const Vector3& position);
  bool Is2D() const override { return false; }

  // Main thread: the position the next update places the voice at.
  void Move(const Vector3& position, const Vector3& velocity);
  // 1 is unobstructed; with a time step above 0 both move towards the
  // targets by at most kObstructionRate x step.
  void SetObstruction(float obstruction, float occlusion, float timeStep);
  void SetLowPass(bool on);
  void SetVoiceParams(float first, float second);
  // Loop thread: places a moved voice and sets its volume for the block
  // now playing.
  virtual void Update(uint32_t blockFlags);
  // The stored volume for blocks with a 3D output once the voice was
  // placed, else kSilentVolume.
  void ApplyVolume(uint32_t blockFlags);

  Vector3 Position() const;
  float Obstruction() const;
  float Occlusion() const;
  // Milliseconds of the last placement; 0 while never placed.
  uint32_t CalculatedAt() const;
  float Volume() const;

 protected:
  PlayerVoice3D(VoiceAudio& audio, const Vector3& position, VoiceSubmixKind kind);
  ~PlayerVoice3D() override = default;
  virtual void StoreVolumeLocked(float volume) { volume_ = volume; }
  virtual const char* MatrixFailure() const { return "PlayerVoice3D::Calculate3DAudio SetOutputMatrix failed"; }
  void Calculate3DAudioLocked();
  void UpdateLocked(uint32_t blockFlags);

  Vector3 position_;
  Vector3 velocity_;
  bool lowPass_ = false;
  uint32_t calculatedAt_ = 0;
  bool moved_ = false;
  Vector3 newPosition_;
  Vector3 newVelocity_;
  float firstParam_ = 1.0f;
  float secondParam_ = 1.0f;
  float occlusion_ = 1.0f;
  float obstruction_ = 1.0f;
  float volume_ = 0.0f;
};

class MegaphoneVoice final : public PlayerVoice3D {
 public:
  MegaphoneVoice(VoiceAudio& audio, const Vector3& position);
  void SetRange(float range);
  void SetVolumeFactor(float factor);
  float Range() const;

 private:
  ~MegaphoneVoice() override = default;
  void StoreVolumeLocked(float volume) override { volume_ = volume * volumeFactor_; }
  const char* MatrixFailure() const override { return "MegaphoneVoice::Calculate3DAudio SetOutputMatrix failed"; }

  float range_ = 0.0f;
  float volumeFactor_ = 1.0f;
};

class TransmitterVoice final : public PlayerVoice3D {
 public:
  static constexpr uint32_t kEffectPeriodMs = 1000;

  TransmitterVoice(VoiceAudio& audio, const Vector3& position);
  // The squared distance from speaker to transmitter over the squared
  // voice range; the effects are set to 1 - loss, limited to [0, 1].
  void SetSignalLoss(float loss) { signalLoss_.store(loss, std::memory_order_relaxed); }
  float SignalLoss() const { return signalLoss_.load(std::memory_order_relaxed); }
  void Update(uint32_t blockFlags) override;

 private:
  ~TransmitterVoice() override = default;

  std::atomic<float> signalLoss_{0.0f};
  uint32_t nextEffectUpdate_ = 0;
  bool effectsSet_ = false;
};
