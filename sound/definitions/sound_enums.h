#pragma once
// The sound engine's closed sets of values with their name tables: the
// output voices a sound is routed to, the reverb presets, the outputs of a
// submix and the kinds of wave; and the interned names under which a
// playing wave hands its distance, channel count and sample rate to curves,
// filters and processors.
//
// Each table lists its rows in value order and ends with a row of value -1
// and an empty name; the tables are built on first use (after the string
// bank exists) and live until exit.

#include <cstdint>

#include "core/strings/enum_name_entry.h"
#include "core/strings/interned_string.h"

namespace Sound {

enum VoiceKind : int32_t {
  Voice3D = 0,
  Voice2D,
  VoiceMusic,
  Voice2DEx,
  Voice2DRadio,
  VoicePreview,
  VoiceCustomFilter,
  VoiceWeapons,
  VoiceEnvironment,
  Voice3DWithAtt,
  VoiceWeaponsNoAtt,
  VoiceNotSet,
  VoiceCount,
};

inline constexpr int32_t kReverbPresetCount = 31;
// 0 "Default" .. 30 "Disabled".
using ReverbPreset = int32_t;

enum OutputKind : int32_t {
  DefaultOutput = 0,
  CustomFilterOutput,
  WeaponsOutput,
  WeaponsOutputEx,
};

enum WaveKind : int32_t {
  WaveEffect = 0,
  WaveEffectEx,
  WaveSpeech,
  WaveMusic,
  WaveSpeechEx,
  WaveEnvironment,
  WaveUI,
};

const EnumNameEntry* VoiceKindNames();
const EnumNameEntry* ReverbPresetNames();
const EnumNameEntry* OutputKindNames();
const EnumNameEntry* WaveKindNames();

// The wave parameter keys "distance", "channels" and "sampleRate", and the
// file name of the silent placeholder wave, "Empty wave".
const InternedString& DistanceVariableName();
const InternedString& ChannelsVariableName();
const InternedString& SampleRateVariableName();
const InternedString& EmptyWaveName();

}  // namespace Sound
