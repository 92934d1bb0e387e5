#pragma once
// The noises the agents hear: a noise at a place is handed to every agent
// within the largest noise range, weakened by rain, the sea, an obstacle
// near the listener and the listener's team multiplier; an agent that
// still hears it above 0.1 reacts. It is the sink the noise makers below
// the AI hand their noises to.

#include <cstdint>

#include "ai/agent/ai_noise_event.h"
#include "core/math/vector3.h"
#include "entities/ai_noise.h"

class Entity;
class ParamEntry;

namespace zrn {

class AIAgent;
class AIWorld;

// Configured noise ranges stay within this: a larger one would visit
// every agent for every noise.
inline constexpr float kMaxConfiguredNoiseRange = 2000.0f;

class AINoiseSystem {
 public:
  explicit AINoiseSystem(AIWorld& world) : world_(world) {}

  // "maxNoiseRange", "rainToNoiseMultiplier", "seaToNoiseMultiplier",
  // "noiseDampeningMiltiplier", "noiseCollisionDampeningMultiplier".
  void LoadParams(const ParamEntry& aiParams);

  // A noise of the source at the position (the source's place when it has
  // one); non-finite values are dropped and counted.
  void AddNoise(::Entity* source, const Vector3& position, const AINoiseParams& params, float multiplier);
  void Propagate(AINoiseEvent& event, ::Entity* source, float multiplier);
  float EnvironmentDampening(const Vector3& position, float strength) const;
  float CollisionDampening(const Vector3& noisePosition, const ::Entity* source, const ::Entity* listener,
                           const Vector3& listenerPosition, float strength) const;

  float MaxNoiseRange() const { return maxNoiseRange_; }
  float DampeningMultiplier() const { return noiseDampeningMultiplier_; }
  // Noises and damage of non-finite values dropped so far.
  uint64_t DroppedNonFinite() const { return droppedNonFinite_; }
  void CountNonFinite(const char* what);
  // How many listeners were tested for an obstacle (for tests and
  // diagnostics).
  uint64_t ObstacleTests() const { return obstacleTests_; }

 private:
  AIWorld& world_;
  float maxNoiseRange_ = 400.0f;
  float rainToNoiseMultiplier_ = 30.0f;
  float seaToNoiseMultiplier_ = 30.0f;
  float noiseDampeningMultiplier_ = 0.5f;
  float noiseCollisionDampeningMultiplier_ = 0.2f;
  uint64_t droppedNonFinite_ = 0;
  mutable uint64_t obstacleTests_ = 0;
};

// Hands the noises of the makers below the AI to the noise system of the
// installed agent AI world; without one the noise is not heard.
class AIWorldNoiseSink final : public AINoiseSink {
 public:
  void AddNoise(::Entity* source, const Vector3& position, const AINoiseParams& params, float multiplier) override;
  // A noise an effect recorded (its source may be gone by now).
  void Propagate(const AINoiseRecord& noise, ::Entity* person, float multiplier) override;
};

}  // namespace zrn
