/*
 * Turns script sound commands into calls on the current sound scene: reading and fading channel
 * volumes, and starting or stopping music. The scene is fetched anew by each command and not kept
 * between them. Both music commands end in the same helper, and the one taking an array checks it
 * fully before the scene is touched.
 */
#include "exprscript/commands/handlers/sound_commands.h"

#include "config/readers/sound_pars.h"
#include "exprscript/commands/values/game_types.h"
#include "exprscript/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "missions/mission_resources.h"
#include "objects/sound_scene.h"

namespace sound_commands {
namespace {

GameValue VolumeOf(SoundChannel channel) { return GameValue(CurrentSoundScene().ChannelVolume(channel)); }

GameValue Fade(SoundChannel channel, const GameValue& seconds, const GameValue& volume) {
  // Scripts give the seconds first, while the scene takes the volume first. A fade over 5 seconds
  // to 0.2 becomes FadeChannel(channel, 0.2, 5).
  CurrentSoundScene().FadeChannel(channel, volume.GetScalar(), seconds.GetScalar());
  return GameValue();
}

// Accepts a number held inline in the value as well as one stored as scalar data.
bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

void PlayMusic(const RString& name, float fromSeconds) {
  SoundScene& scene = CurrentSoundScene();
  // An empty name is the way to stop music; it must be caught before the lookup, which would take
  // it for a class name.
  if (name.GetLength() == 0) {
    scene.StopMusic();
    return;
  }
  // The lookup says a class that is not there.
  SoundPars pars;
  // When the lookup fails the scene is not called, so music already playing goes on.
  if (FindMusicSoundPars(name, pars)) scene.StartMusic(pars, fromSeconds);
}

}  // namespace
}  // namespace sound_commands

namespace sc = sound_commands;

GameValue MusicChannelVolume(GameState*) { return sc::VolumeOf(SoundChannel::kMusic); }
GameValue EffectsChannelVolume(GameState*) { return sc::VolumeOf(SoundChannel::kEffects); }
GameValue RadioChannelVolume(GameState*) { return sc::VolumeOf(SoundChannel::kRadio); }
GameValue VoiceChannelVolume(GameState*) { return sc::VolumeOf(SoundChannel::kVoice); }

GameValue FadeMusicChannel(GameState*, const GameValue& seconds, const GameValue& volume) {
  return sc::Fade(SoundChannel::kMusic, seconds, volume);
}
GameValue FadeEffectsChannel(GameState*, const GameValue& seconds, const GameValue& volume) {
  return sc::Fade(SoundChannel::kEffects, seconds, volume);
}
// Speech and voice are different channels, so this fade leaves the level read by
// VoiceChannelVolume alone.
GameValue FadeSpeechChannel(GameState*, const GameValue& seconds, const GameValue& volume) {
  return sc::Fade(SoundChannel::kSpeech, seconds, volume);
}
GameValue FadeRadioChannel(GameState*, const GameValue& seconds, const GameValue& volume) {
  return sc::Fade(SoundChannel::kRadio, seconds, volume);
}
GameValue FadeVoiceChannel(GameState*, const GameValue& seconds, const GameValue& volume) {
  return sc::Fade(SoundChannel::kVoice, seconds, volume);
}

GameValue PlayMusicNamed(GameState*, const GameValue& name) {
  sc::PlayMusic(name.GetString(), 0.0f);
  return GameValue();
}

GameValue PlayMusicRecord(GameState* state, const GameValue& record) {
  const GameArrayType& elements = record.GetArray();
  // Must precede the element checks, which read indexes 0 and 1. An array of three reports the
  // sizes 3 and 2, the found one first.
  if (elements.Size() != 2) {
    state->SetError(EvalDim, {elements.Size(), 2});
    return GameValue();
  }
  if (elements[0].GetType() != GameString) {
    state->TypeError(GameString, elements[0].GetType());
    return GameValue();
  }
  // Reached only with a valid name, so when both elements are wrong just the name is reported.
  if (!sc::IsNumber(elements[1])) {
    state->TypeError(GameScalar, elements[1].GetType());
    return GameValue();
  }
  sc::PlayMusic(elements[0].GetString(), elements[1].GetScalar());
  return GameValue();
}
