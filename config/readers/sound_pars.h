#pragma once
// A sound as the configuration names it: [file, volume, frequency] or
// [file, volume, frequency, distance].

#include "config/serialize_class.h"
#include "core/strings/rstring.h"

class IParamArrayValue;
class ParamEntry;

class SoundPars : public SerializeClass {
 public:
  SoundPars() = default;
  SoundPars(const SoundPars&) = default;
  SoundPars& operator=(const SoundPars&) = default;
  ~SoundPars() override = default;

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
