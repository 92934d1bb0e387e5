#pragma once
// The noises characters, weapons, items and effects make for the agent AI
// to hear: the description a maker keeps in its configuration, and the sink
// a noise is handed to. The sink lives above this layer; until it is
// installed the null sink drops every noise, saying so once in the report
// log.

#include <cstdint>

#include "core/math/vector3.h"

class Entity;
class ParamEntry;

struct AINoiseParams {
  // "type" is "shot" (exactly).
  bool shot = false;
  float strength = 100.0f;
  // Metres; how far a lasting noise of this kind carries.
  float continuousRange = 100.0f;

  // "strength", "continuousRange" and "type"; absent keys keep their defaults.
  void Load(const ParamEntry& noiseClass);
  // Load from the owner's class of that name; without one the record keeps
  // what it had.
  void LoadFrom(const ParamEntry& owner, const char* member);
};

// One noise as the noise system spreads it: where, which source made it
// (a number, not a link: the source may be gone by then), when, and how.
struct AINoiseRecord {
  Vector3 position;
  int64_t sourceId = 0;
  int32_t value = -1;
  int64_t timeMs = 0;
  float strength = 0.0f;
  AINoiseParams params;
};

class AINoiseSink {
 public:
  virtual ~AINoiseSink() = default;
  // A noise of the source (null: none) at the position, its strength the
  // parameters' times the multiplier.
  virtual void AddNoise(Entity* source, const Vector3& position, const AINoiseParams& params,
                        float multiplier);
  // A noise already recorded (an effect's), from the person (null: none)
  // that made it, its strength times the multiplier.
  virtual void Propagate(const AINoiseRecord& noise, Entity* person, float multiplier);
};

// The installed sink; never null.
AINoiseSink& TheAINoiseSink();
// Installs one (null: the null sink again) and returns the previous.
AINoiseSink* InstallAINoiseSink(AINoiseSink* sink);
