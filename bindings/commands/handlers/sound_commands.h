#pragma once
// The script commands of the sound scene's channels: their volumes read
// and faded, and the mission's music started by its class name or
// stopped. A sound is named by its configuration class only: no name is
// read as a file or an address.

#include "exprscript/game_value.h"

class GameState;

GameValue MusicChannelVolume(GameState* state);
GameValue EffectsChannelVolume(GameState* state);
GameValue RadioChannelVolume(GameState* state);
GameValue VoiceChannelVolume(GameState* state);
// SCALAR seconds fadeX SCALAR volume.
GameValue FadeMusicChannel(GameState* state, const GameValue& seconds, const GameValue& volume);
GameValue FadeEffectsChannel(GameState* state, const GameValue& seconds, const GameValue& volume);
GameValue FadeSpeechChannel(GameState* state, const GameValue& seconds, const GameValue& volume);
GameValue FadeRadioChannel(GameState* state, const GameValue& seconds, const GameValue& volume);
GameValue FadeVoiceChannel(GameState* state, const GameValue& seconds, const GameValue& volume);
// playMusic STRING, or [STRING name, SCALAR start]; an empty name stops
// the music.
GameValue PlayMusicNamed(GameState* state, const GameValue& name);
GameValue PlayMusicRecord(GameState* state, const GameValue& record);
// playSound STRING, or [STRING name, BOOL accommodation]: a sound of no
// vehicle, handed to the world. The record form takes any operand and
// ignores what is neither a string nor an array.
GameValue PlaySoundNamed(GameState* state, const GameValue& name);
GameValue PlaySoundRecord(GameState* state, const GameValue& record);
// preloadSound STRING: true, as a process without sound output has
// nothing to load.
GameValue PreloadSoundNamed(GameState* state, const GameValue& name);
// createSoundSource [type, position, markers, radius]: a sound source of
// the "sound" of the type's class, one a call, placed as created vehicles
// are and announced in a network game; the local form is never announced.
GameValue CreateSoundSource(GameState* state, const GameValue& record);
GameValue CreateSoundSourceLocal(GameState* state, const GameValue& record);
