#pragma once
// An effects class of the global configuration compiled once: the lights,
// particle sources and sounds one effect is made of, with their strengths,
// and the noise the agent AI hears from it. Types are built at their first
// use and kept for the rest of the run.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/ai_noise.h"

class ParamEntry;

// Where an entry sits when its "position" names a memory point: the point
// is looked up on the object the effect is made on.
inline constexpr Vector3 kEffectMemoryPointMarker{0.0f, 1e9f, 0.0f};

struct EffectsSourceEntry {
  RString type;
  float intensity = 0.0f;
  float interval = 0.0f;
  float lifeTime = 0.0f;
  // The memory point "position" names; empty for an offset.
  RString positionName;
  Vector3 position;
};

struct EffectsSourceSoundEntry {
  RString type;
  float intensity = 0.0f;
  float interval = 0.0f;
  float lifeTime = 0.0f;
};

class EffectsSourceType : public RefCount {
 public:
  // A class with more entries than this is cut there, with one line naming
  // it: configuration is outside input.
  static constexpr size_t kMaxEntries = 256;

  // Reads the class of that name at the configuration's top level; a
  // missing class is reported by the lookup and gives a type of no entries.
  explicit EffectsSourceType(const RString& name);
  // The same from a class already found (null: no entries).
  EffectsSourceType(const RString& name, const ParamEntry* effectsClass);

  const RString& Name() const { return name_; }
  const std::vector<EffectsSourceEntry>& Lights() const { return lights_; }
  const std::vector<EffectsSourceEntry>& Particles() const { return particles_; }
  const std::vector<EffectsSourceSoundEntry>& Sounds() const { return sounds_; }
  const AINoiseParams& Noise() const { return noise_; }
  bool HasNoise() const { return hasNoise_; }

 private:
  void Read(const ParamEntry& effectsClass);

  RString name_;
  std::vector<EffectsSourceEntry> lights_;
  std::vector<EffectsSourceEntry> particles_;
  std::vector<EffectsSourceSoundEntry> sounds_;
  AINoiseParams noise_;
  bool hasNoise_ = false;
};

// The program-wide cache of effects types, by name without regard to case.
class EffectsSourceTypeBank {
 public:
  // The type of that name, built and kept at its first request.
  static Ref<EffectsSourceType> FindOrNew(const RString& name);
  static size_t Size();

 private:
  static EffectsSourceTypeBank& Instance();

  std::vector<Ref<EffectsSourceType>> types_;
  // Lower-cased name to the index of the first type of that name.
  std::unordered_map<std::string, size_t> byName_;
};
