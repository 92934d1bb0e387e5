#pragma once
// The process's sound system as the game options' sound target: the
// volumes, the recording threshold, the two acceleration switches and the
// played-sample count are read and written through it. While no sound
// system exists (before start-up, after shutdown) reads answer 0 or off,
// switches are refused and changes are dropped.

#include "input/options/option_targets.h"

class SoundSystemOptionsTarget final : public SoundOptionsTarget {
 public:
  float GetVolume(SoundVolume volume) const override;
  void SetVolume(SoundVolume volume, float value) override;
  float GetRecordingThreshold() const override;
  void SetRecordingThreshold(float threshold) override;
  bool GetHardwareAcceleration() const override;
  bool SetHardwareAcceleration(bool on) override;
  bool GetEnvironmentEffects() const override;
  bool SetEnvironmentEffects(bool on) override;
  int32_t GetMaxSamples() const override;
  void SetMaxSamples(int32_t count) override;
  int32_t GetDefaultMaxSamples() const override;
  void SaveSettings(ParamClass& profile) const override;
};
