#pragma once
// A sound set, one class of "CfgSoundSets": the shaders it plays together,
// volume and frequency factors with their randomizers, looping, spatial
// flags, a 3D processor, a distance filter and a delay. Every set is read
// once and shared through the program-wide set bank; types and managers
// hold lists of sets (SoundSetList) and make sound objects from them.
//
// A set holds at most kMaxSetShaders shaders; a set left without shaders
// stays in the bank but no set list takes it.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "sound/definitions/distance_filter.h"
#include "sound/definitions/sound_curve.h"
#include "sound/definitions/sound_name_bank.h"
#include "sound/definitions/sound_processors.h"
#include "sound/definitions/sound_shader.h"

class IParamArrayValue;
class ParamEntry;

inline constexpr int32_t kMaxSetShaders = 32;

namespace Sound {
class SurroundPanner;
}

// The set-wide values of a sound set, with the clamps of its reader.
struct SoundSetParams {
  enum Flags : int32_t {
    kLoop = 1 << 0,
    kSpatial = 1 << 1,
    kDoppler = 1 << 2,
    kSpeedOfSound = 1 << 3,
    // Always set: the set's waves are obstructed.
    kObstruction = 1 << 7,
  };

  void Load(const ParamEntry& setClass);

  // The 3D processor when it is of that kind, else null.
  Sound::MultiChannelEmitter* EmitterProcessor() const;
  Sound::MultiChannelPanner* PannerProcessor() const;
  Sound::SurroundPanner* SurroundPannerProcessor() const;

  int32_t flags = kSpatial | kDoppler | kSpeedOfSound | kObstruction;
  InternedString name;
  float frequencyFactor = 1.0f;
  // Semitones.
  float frequencyRandomizer = 0.0f;
  float frequencyRandomizerMin = 0.0f;
  // Linear gains.
  float volumeFactor = 1.0f;
  float volumeRandomizer = 0.0f;
  float volumeRandomizerMin = 0.0f;
  // The two volume randomizers in dB, worked out as they are read.
  float volumeRandomizerDb = 0.0f;
  float volumeRandomizerMinDb = 0.0f;
  uint8_t soundShadersLimit = 0;
  Ref<Sound::SoundCurve> volumeCurve;
  Ref<Sound::ProcessingType> processor;
  Ref<Sound::DistanceFilter> distanceFilter;
  float spatialityRange = 0.5f;
  float spatialityRangeAngle = 0.7853f;
  // Seconds; −1 for none.
  float delay = -1.0f;
  float delayRandomizer = 0.0f;
  float delayRandomizerMin = 0.0f;

 private:
  void ReadVolumeAndFrequency(const ParamEntry& setClass);
  void ReadFlags(const ParamEntry& setClass);
  void ReadProcessorAndFilter(const ParamEntry& setClass);
  void ReadDelay(const ParamEntry& setClass);
};

namespace Sound {

// The wave variant a set plays as.
enum SoundStreamKind : int32_t {
  kMultiStream = 1,
  kSingleStream = 2,
  kDelayedStream = 4,
};

class SoundParams : public RefCount {
 public:
  SoundParams() = default;
  SoundParams(const SoundParams&) = delete;
  SoundParams& operator=(const SoundParams&) = delete;

  // False for an empty name or one that is no class of "CfgSoundSets"; a
  // set whose shaders all fail loads without shaders.
  bool Load(const char* name);

  const SoundSetParams& Parameters() const { return parameters_; }
  const AutoArray<SoundShader>& Shaders() const { return shaders_; }
  AutoArray<SoundShader>& Shaders() { return shaders_; }
  int32_t ShaderCount() const { return shaders_.Size(); }
  bool HasShaders() const { return !shaders_.Empty(); }
  int32_t StreamKind() const { return streamKind_; }
  const InternedString& GetName() const { return parameters_.name; }

 private:
  void LoadShaders(const ParamEntry& setClass);

  SoundSetParams parameters_;
  AutoArray<SoundShader> shaders_;
  int32_t streamKind_ = kSingleStream;
};

class SoundParamsBank : public BaseBank<SoundParams> {
 public:
  static SoundParamsBank& GetInstance();
  // The set of that name, loaded and kept on first request; null (nothing
  // kept) when it does not load.
  Ref<SoundParams> Get(const char* name);
};

}  // namespace Sound

// The sound sets a type or manager holds, in their configured order, each
// with at least one shader.
class SoundSetList {
 public:
  // Each name of the array (or the one name of a text) through the set
  // bank; sets that do not load or have no shader are left out.
  bool LoadFromArray(const ParamEntry& names);
  bool LoadFromValue(const IParamArrayValue& names);
  // False when the class has no such key.
  bool LoadByKey(const ParamEntry& owner, const char* key);
  // Adds the other list's sets with shaders whose names this one lacks.
  void MergeUnique(const SoundSetList& other);

  int32_t Size() const { return sets_.Size(); }
  bool Empty() const { return sets_.Empty(); }
  Sound::SoundParams* operator[](int32_t index) const { return sets_[index].Get(); }
  const Ref<Sound::SoundParams>* begin() const { return sets_.begin(); }
  const Ref<Sound::SoundParams>* end() const { return sets_.end(); }
  void Clear() { sets_.Clear(); }

 private:
  void AddNamed(const char* name);

  AutoArray<Ref<Sound::SoundParams>> sets_;
};
