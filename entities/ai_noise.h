#pragma once
// The noises characters, weapons, items and effects make for the agent AI
// to hear: the description a maker keeps in its configuration, and the sink
// a noise is handed to. The sink lives above this layer; until it is
// installed the null sink drops every noise, saying so once in the report
// log.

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

class AINoiseSink {
 public:
  virtual ~AINoiseSink() = default;
  // A noise of the source (null: none) at the position, its strength the
  // parameters' times the multiplier.
  virtual void AddNoise(Entity* source, const Vector3& position, const AINoiseParams& params,
                        float multiplier);
};

// The installed sink; never null.
AINoiseSink& TheAINoiseSink();
// Installs one (null: the null sink again) and returns the previous.
AINoiseSink* InstallAINoiseSink(AINoiseSink* sink);
