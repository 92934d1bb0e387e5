#pragma once
// The functions a light AI character's animation graph calls on its
// events: death, damage spheres, noises, agent events, sounds, steps and
// the playing move. Names arrive as their 32-bit name hashes.

#include <array>
#include <cstdint>
#include <memory>

#include "animation/compiled/anim_graph_context.h"

// The character side of the calls.
class LightAIAnimFunctionTarget {
 public:
  virtual ~LightAIAnimFunctionTarget() = default;
  virtual void OnDeath() = 0;
  virtual void AddDamageSphere(float duration, float radius, uint32_t point) = 0;
  virtual void AddDamageSphereWithAmmo(float duration, float radius, uint32_t point, uint32_t ammo) = 0;
  virtual void AddNoise(uint32_t noise, uint32_t point) = 0;
  virtual void AIAnimationEvent(uint32_t event) = 0;
  virtual void PlaySound(uint32_t sound) = 0;
  virtual void Step(uint32_t foot, uint32_t noise) = 0;
  virtual void OnMoveAnimChange(uint32_t move) = 0;
};

// The key of a function of that many arguments: its name hash plus 0, 3,
// 15, 58 or 250 (the graph's key of the argument types: no argument; a
// name; two names; two floats and a name; two floats and two names).
uint32_t LightAIAnimFunctionKey(const char* name, int32_t argumentCount);

// The eight handlers of one character; they must outlive the graph
// instance's use of them.
class LightAIAnimFunctions {
 public:
  static constexpr size_t kFunctionCount = 8;

  explicit LightAIAnimFunctions(LightAIAnimFunctionTarget& target);
  ~LightAIAnimFunctions();
  LightAIAnimFunctions(const LightAIAnimFunctions&) = delete;
  LightAIAnimFunctions& operator=(const LightAIAnimFunctions&) = delete;

  // In the order OnDeath, AddDamageSphere, AddDamageSphereWithAmmo,
  // AddNoise, AIAnimationEvent, PlaySound, Step, OnMoveAnimChange; a key
  // the table holds already keeps its handler. The count registered.
  int32_t RegisterInto(zrn::AnimFunctionTable& table);

 private:
  std::array<std::unique_ptr<zrn::AnimFunctionHandler>, kFunctionCount> handlers_;
};
