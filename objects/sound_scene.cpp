/*
 * Routes the game's sound calls to one process-wide scene. Callers ask CurrentSoundScene, which
 * answers the scene set by InstallSoundScene or, while none is set, a static silent one, so they
 * need no null check. The channel functions turn an enum value into the matching getter or fade,
 * and PreloadSounds works through whichever scene is current.
 */
#include "objects/sound_scene.h"

#include "config/readers/sound_pars.h"
#include "core/diagnostics.h"
#include "core/ref_count.h"
#include "sound/definitions/abstract_wave.h"

namespace {

NullSoundScene gNoSoundOutput;
// Held without ownership: nothing here deletes the scene, so it must outlive its time as the
// installed one.
std::atomic<SoundScene*> gSoundScene{nullptr};

}  // namespace

float SoundScene::ChannelVolume(SoundChannel channel) const {
  switch (channel) {
    case SoundChannel::kMusic:
      return GetMusicVolume();
    case SoundChannel::kEffects:
      return GetSoundVolume();
    case SoundChannel::kSpeech:
      return GetSpeechVolume();
    case SoundChannel::kRadio:
      return GetRadioVolume();
    case SoundChannel::kVoice:
      return GetVoipVolume();
  }
  // Reached only by a value outside the enumerators, which reads as silent.
  return 0.0f;
}

void SoundScene::FadeChannel(SoundChannel channel, float volume, float seconds) {
  switch (channel) {
    case SoundChannel::kMusic:
      FadeMusic(volume, seconds);
      return;
    case SoundChannel::kEffects:
      FadeSound(volume, seconds);
      return;
    case SoundChannel::kSpeech:
      FadeSpeech(volume, seconds);
      return;
    case SoundChannel::kRadio:
      FadeRadio(volume, seconds);
      return;
    case SoundChannel::kVoice:
      FadeVoip(volume, seconds);
      return;
  }
}

bool NullSoundScene::IsAudible(const Vector3&, float) const {
  ReportFirstUse();
  return false;
}

std::unique_ptr<PlayingSound> NullSoundScene::Play(const SoundStart&) {
  ReportFirstUse();
  return nullptr;
}

void NullSoundScene::ReportFirstUse() const {
  // exchange hands back the old value, so one caller alone sees false and logs, even when threads
  // race. Relaxed order is enough because no other data hangs on the flag.
  if (!reported_.exchange(true, std::memory_order_relaxed)) {
    LstF("Sound scene: no sound output in this process; sounds are not played");
  }
}

SoundScene& CurrentSoundScene() {
  SoundScene* const scene = gSoundScene.load(std::memory_order_acquire);
  return scene != nullptr ? *scene : gNoSoundOutput;
}

// The release store pairs with the acquire load in CurrentSoundScene: a thread that sees the
// pointer also sees the scene fully built.
void InstallSoundScene(SoundScene* scene) { gSoundScene.store(scene, std::memory_order_release); }

bool PreloadSounds(const SoundParsArray& sounds) {
  SoundScene& scene = CurrentSoundScene();
  for (const SoundProbab& sound : sounds) {
    if (sound.name.IsEmpty()) continue;
    const Ref<AbstractWave> wave(scene.OpenWave(sound.name.CStr(), 2, true, 0.0f));
    // A wave that did not open is passed over and does not count as a failure.
    if (!wave.IsNull() && !wave->Preload()) return false;
  }
  return true;
}
