/*
 * Reads and fades the sound scene's channels, starts and stops music, and makes entities for
 * single sounds and for sound sources. Volumes, fades and music go straight to the current scene,
 * while sounds and sources are built as entities and handed to the script vehicle creation as slow
 * vehicles. The record handlers check the array's size before they index it and its element types
 * before they read values, so a malformed record sets an error and nothing is played or made.
 */
#include "bindings/commands/handlers/sound_commands.h"

#include "config/global_config.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "config/readers/sound_pars.h"
#include "entities/dyn_sound_source.h"
#include "entities/sound_on_vehicle.h"
#include "bindings/commands/handlers/object_placement.h"
#include "bindings/commands/handlers/vehicle_creation_commands.h"
#include "bindings/commands/handlers/world_script_objects.h"
#include "missions/vehicle_creation.h"
#include "bindings/commands/values/game_types.h"
#include "bindings/commands/values/handler_conventions.h"
#include "exprscript/game_state.h"
#include "missions/mission_resources.h"
#include "objects/sound_scene.h"

namespace sound_commands {
namespace {

GameValue VolumeOf(SoundChannel channel) { return GameValue(CurrentSoundScene().ChannelVolume(channel)); }

// The script gives seconds before volume and the scene takes volume first, so the two change
// places here: 5 seconds to volume 0.5 calls FadeChannel with 0.5, then 5.
GameValue Fade(SoundChannel channel, const GameValue& seconds, const GameValue& volume) {
  CurrentSoundScene().FadeChannel(channel, volume.GetScalar(), seconds.GetScalar());
  return GameValue();
}

// A number may be held inline in the value, so both forms are accepted.
bool IsNumber(const GameValue& value) { return value.IsInlineScalar() || value.GetType() == GameScalar; }

void PlayMusic(const RString& name, float fromSeconds) {
  SoundScene& scene = CurrentSoundScene();
  if (name.GetLength() == 0) {
    scene.StopMusic();
    return;
  }
  // The lookup says a class that is not there.
  SoundPars pars;
  // A failed lookup leaves the music that is playing alone; only the empty name stops it.
  if (FindMusicSoundPars(name, pars)) scene.PlayMusic(pars, fromSeconds);
}

// The elements are type, position, markers and radius.
constexpr int kSourceRecordSize = 4;

void PlaySound(const RString& name, bool accommodation) {
  const Ref<SoundOnVehicle> sound(new SoundOnVehicle(name.CStr(), nullptr));
  // Set before the sound is handed over, so the world does not take it in without the flag.
  if (accommodation) sound->SetAccommodation(true);
  TheScriptVehicleCreation().AddSlowVehicle(*sound);
}

// The "sound" of the vehicle class; "" when it has none.
RString SoundOfClass(const RString& typeName) {
  // Goes from CfgVehicles to the class and on to its "sound" entry. A step that finds nothing
  // hands an invalid entry to the next, so the one test at the end covers a missing section, class
  // or entry.
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  const ParamClass* const classes = vehicles.IsValid() ? vehicles->GetClassInterface() : nullptr;
  const ParamEntryPtr type = classes != nullptr ? classes->FindEntry(typeName.CStr()) : ParamEntryPtr();
  const ParamClass* const entries = type.IsValid() ? type->GetClassInterface() : nullptr;
  const ParamEntryPtr sound = entries != nullptr ? entries->FindEntry("sound") : ParamEntryPtr();
  // An entry that is itself a class has no string to read and counts as missing.
  if (!sound.IsValid() || sound->IsClass()) return {};
  return sound->GetValueString();
}

GameValue CreateSource(GameState& state, const GameValue& record, bool announce) {
  // Failures answer the null object, so the command gives an object value whether or not a source
  // was made.
  const GameValue none = GameValueFromWorldObject(nullptr);
  const GameArrayType& elements = record.GetArray();
  // Guards the four indexed reads below.
  if (elements.Size() != kSourceRecordSize) {
    state.SetError(EvalDim, {elements.Size(), kSourceRecordSize});
    return none;
  }
  if (!CheckType(state, elements[0], GameString)) return none;
  Vector3 point;
  if (!PlacementFromRecord(state, elements[1], elements[2], elements[3], point)) return none;
  const Vector3 inside = ScriptPointInsideWorld(point);
  // A type without a sound gives an empty name here, and the source is still made, placed and
  // returned.
  const Ref<Entity> source(new DynSoundSource(SoundOfClass(elements[0].GetString()).CStr()));
  // Only the position is filled in, so the source stands unrotated.
  Matrix4 placed = kIdentityMatrix4;
  placed.position = inside;
  missions::VehicleCreationWorld& world = TheScriptVehicleCreation();
  // The order matters: the source gets its place before the world takes it in, and it is announced
  // last, when it is already in the list the announcement names.
  world.SetTransform(*source, placed);
  world.AddSlowVehicle(*source);
  if (announce && world.Multiplayer()) world.AnnounceInList(*source, missions::kSlowVehiclesList);
  return GameValueFromWorldObject(source.Get());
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
  // A record of the wrong size stops here, before either element is touched, and the music goes on
  // as it was.
  if (elements.Size() != 2) {
    state->SetError(EvalDim, {elements.Size(), 2});
    return GameValue();
  }
  if (elements[0].GetType() != GameString) {
    state->TypeError(GameString, elements[0].GetType());
    return GameValue();
  }
  // Goes through IsNumber because the start time may be an inline number.
  if (!sc::IsNumber(elements[1])) {
    state->TypeError(GameScalar, elements[1].GetType());
    return GameValue();
  }
  // The second element is the start offset, so a record with 30 starts the music 30 seconds in,
  // where the plain name form starts at 0.
  sc::PlayMusic(elements[0].GetString(), elements[1].GetScalar());
  return GameValue();
}

GameValue PreloadSoundNamed(GameState*, const GameValue& name) {
  // An unknown name is said by the lookup and counts as loaded, as every
  // known one does without a sound system.
  SoundPars pars;
  GetSoundParsByName(name.GetString(), pars);
  return GameValue(true);
}

GameValue CreateSoundSource(GameState* state, const GameValue& record) { return sc::CreateSource(*state, record, true); }

// Differs from the form above only in the last argument, so both check and place alike.
GameValue CreateSoundSourceLocal(GameState* state, const GameValue& record) {
  return sc::CreateSource(*state, record, false);
}

GameValue PlaySoundNamed(GameState*, const GameValue& name) {
  sc::PlaySound(name.GetString(), false);
  return GameValue();
}

GameValue PlaySoundRecord(GameState* state, const GameValue& record) {
  // Scripts pass whatever a variable holds; only a record plays.
  if (record.GetType() != GameArray) return GameValue();
  const GameArrayType& elements = record.GetArray();
  // From here on mistakes count: an operand that is no array was passed over silently, but an
  // array of the wrong size or with wrong element types sets an error.
  if (elements.Size() != 2) {
    state->SetError(EvalDim, {elements.Size(), 2});
    return GameValue();
  }
  if (elements[0].GetType() != GameString) {
    state->TypeError(GameString, elements[0].GetType());
    return GameValue();
  }
  if (elements[1].GetType() != GameBool) {
    state->TypeError(GameBool, elements[1].GetType());
    return GameValue();
  }
  sc::PlaySound(elements[0].GetString(), elements[1].GetBool());
  return GameValue();
}
