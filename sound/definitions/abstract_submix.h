#pragma once
// A group of waves mixed into one voice that is placed, filtered and given
// effects once for all of them. Counted; the sound system's factory makes
// it, and it makes its voices when the first wave joins and lets them go
// when the last one leaves.
//
// The slot order is fixed: implementations override in place.

#include <cstdint>

#include "core/links/llink.h"
#include "core/math/vector3.h"

class AbstractWave;
namespace Sound {
class OutputVoice;
}

// Where a submix is heard from.
struct SubmixPlacement {
  Vector3 position;
  Vector3 velocity;
  float distanceScaler = 1.0f;
  bool is3D = true;
  // A 2D-placed submix of the default output goes to the plain 3D voice.
  bool plain3DVoice = false;
};

class AbstractSubmix : public RemoveLLinks {
 public:
  virtual int32_t FoldedZero() const { return 0; }
  virtual void ReleaseVoices() = 0;
  // `keepRouting`: the wave's sends are left as they are.
  virtual bool AddWave(AbstractWave* wave, bool keepRouting) = 0;
  virtual bool RemoveWave(AbstractWave* wave, bool keepRouting) = 0;
  // The Doppler frequency ratio for the caller to apply.
  virtual float Calculate3D(const SubmixPlacement& placement) = 0;
  virtual void SetFrequency(float frequency) = 0;
  // 1, or -1 for a name it does not have ("stereo3d" is the one).
  virtual int32_t AddEffect(const char* name) = 0;
  virtual int32_t SetEffectParameters(int32_t effect, const float* values) = 0;
  virtual bool EnableEffect(int32_t effect, bool on) = 0;
  virtual void SetFlags(bool set, uint32_t bits) = 0;
  virtual void SetOrientation(const Vector3& top, const Vector3& front) = 0;
  virtual void SetConeEnabled(bool on) = 0;
  // Angles in radians, volumes linear.
  virtual void SetCone(float innerAngle, float outerAngle, float innerVolume,
                       float outerVolume) = 0;
  // 0 default, 1 custom filter, 2 weapons, 3 weapons without attenuation.
  virtual void SetOutputKind(int32_t kind) = 0;
  virtual int32_t GetWaveCount() const = 0;
  virtual int32_t ZeroSlot() const { return 0; }
  virtual void SetVolume(float volume) = 0;
  // The sound system goes: the submix lets go of its voices and asks
  // nothing of the system again.
  virtual void ForgetSoundSystem() {}
  // The voice its waves are sent to; null without voices.
  virtual Sound::OutputVoice* GetSourceVoice() const { return nullptr; }
};
