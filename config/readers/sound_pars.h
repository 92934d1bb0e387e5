#pragma once
// A sound as the configuration names it: [file, volume, frequency] or
// [file, volume, frequency, distance].

#include <cstdint>

#include "config/serialize_class.h"
#include "core/containers/auto_array.h"
#include "core/strings/rstring.h"

class IParamArrayValue;
class ParamEntry;

class SoundPars : public SerializeClass {
 public:
  SoundPars() = default;
  SoundPars(const SoundPars&) = default;
  SoundPars& operator=(const SoundPars&) = default;
  ~SoundPars() override = default;

  // The record of no sound (no file, all numbers 0): one object for the
  // whole program.
  static const SoundPars& Empty();

  // Reads the array; with fewer than 3 items every parameter takes its
  // default (no file, all numbers 0) and the result is false. Without a
  // fourth item the distance is volume * 1000.
  bool Load(const ParamEntry& entry);
  bool Load(const IParamArrayValue& item);

  // Stores or restores the parameters; returns the first error.
  LSError Serialize(ParamArchive& archive) override;

  RString name;
  float volume = 0.0f;
  float frequency = 0.0f;
  float distance = 0.0f;
  float volumeRandom = 0.0f;
  float frequencyRandom = 0.0f;
};

// One of several alternative sounds, with its weight.
class SoundProbab : public SoundPars {
 public:
  float probability = 0.0f;
};

// Alternative sounds for one event, one picked at random each time. The
// weights are expected to sum to 1; what they leave of the unit interval
// goes to the last sound.
class SoundParsArray : public AutoArray<SoundProbab> {
 public:
  // The class's array under the key, as pairs [sound array name, weight,
  // ...]; each named array of the class is read as a sound (one that does
  // not read is kept as no sound). False when the class has no such array.
  bool Load(const ParamEntry& owner, const char* key);
  // The pairs given directly; the sounds are still the class's arrays.
  bool Load(const ParamEntry& owner, const ParamEntry& pairs);
  // By x in [0, 1): the first sound whose running weight reaches x, else
  // the last; `index` -1 and the empty record when there is none.
  const SoundPars& SelectRandom(float x, int32_t* index = nullptr) const;
};
