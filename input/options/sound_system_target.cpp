/*
 * Passes the options' sound settings on to the process's sound system and stores none of them
 * here. Each method asks GetSoundSystem again and tests the result for null, so no pointer is kept
 * from one call to the next and a sound system that appears or goes away later is noticed. The two
 * volume helpers take a reference and rely on that test having been made by GetVolume and
 * SetVolume.
 */
#include "input/options/sound_system_target.h"

#include "sound/definitions/abstract_sound_system.h"

namespace {

// Pairs each volume with its getter; SetVolumeOf must keep the same pairs, or a volume just set
// would be read back from another channel.
float VolumeOf(const AbstractSoundSystem& sound, SoundVolume volume) {
  switch (volume) {
    case SoundVolume::kMusic:
      return sound.GetCDVolume();
    case SoundVolume::kVoiceChat:
      return sound.GetVoNVolume();
    case SoundVolume::kEffects:
      return sound.GetFXVolume();
    case SoundVolume::kMaster:
      return sound.GetMasterVolume();
    case SoundVolume::kSpeech:
      return sound.GetSpeechVolume();
  }
  // Reached just for a number outside the enumerators. The switch has no default, so a compiler
  // that checks enum switches can report a volume added without a case.
  return 0.0f;
}

// The value goes on as given, with no clamping; a number outside the enumerators changes nothing.
void SetVolumeOf(AbstractSoundSystem& sound, SoundVolume volume, float value) {
  switch (volume) {
    case SoundVolume::kMusic:
      sound.SetCDVolume(value);
      return;
    case SoundVolume::kVoiceChat:
      sound.SetVoNVolume(value);
      return;
    case SoundVolume::kEffects:
      sound.SetFXVolume(value);
      return;
    case SoundVolume::kMaster:
      sound.SetMasterVolume(value);
      return;
    case SoundVolume::kSpeech:
      sound.SetSpeechVolume(value);
      return;
  }
}

}  // namespace

float SoundSystemOptionsTarget::GetVolume(SoundVolume volume) const {
  const AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr ? VolumeOf(*sound, volume) : 0.0f;
}

void SoundSystemOptionsTarget::SetVolume(SoundVolume volume, float value) {
  if (AbstractSoundSystem* const sound = GetSoundSystem()) SetVolumeOf(*sound, volume, value);
}

float SoundSystemOptionsTarget::GetRecordingThreshold() const {
  const AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr ? sound->GetVoNRecThreshold() : 0.0f;
}

void SoundSystemOptionsTarget::SetRecordingThreshold(float threshold) {
  if (AbstractSoundSystem* const sound = GetSoundSystem()) sound->SetVoNRecThreshold(threshold);
}

bool SoundSystemOptionsTarget::GetHardwareAcceleration() const {
  const AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr && sound->GetHWAcceleration();
}

// False has two sources, a missing sound system and SetHWAcceleration's own answer, and the caller
// can't tell them apart.
bool SoundSystemOptionsTarget::SetHardwareAcceleration(bool on) {
  AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr && sound->SetHWAcceleration(on);
}

bool SoundSystemOptionsTarget::GetEnvironmentEffects() const {
  const AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr && sound->GetEAX();
}

bool SoundSystemOptionsTarget::SetEnvironmentEffects(bool on) {
  AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr && sound->SetEAX(on);
}

int32_t SoundSystemOptionsTarget::GetMaxSamples() const {
  const AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr ? sound->GetMaxSamplesPlayed() : 0;
}

void SoundSystemOptionsTarget::SetMaxSamples(int32_t count) {
  if (AbstractSoundSystem* const sound = GetSoundSystem()) sound->SetMaxSamplesPlayed(count);
}

int32_t SoundSystemOptionsTarget::GetDefaultMaxSamples() const {
  const AbstractSoundSystem* const sound = GetSoundSystem();
  return sound != nullptr ? sound->GetDefaultMaxSamplesPlayed() : 0;
}

void SoundSystemOptionsTarget::SaveSettings(ParamClass& profile) const {
  if (AbstractSoundSystem* const sound = GetSoundSystem()) sound->SaveOptions(profile);
}
