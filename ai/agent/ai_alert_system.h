#pragma once
// The alert of a creature's high-level behaviour: a value that rises with
// what the agent sees, hears, is hit by or is told and falls with time,
// sorted into named levels each with its upper bound, fall speed and hold
// delay. The level and the place inside it go to the animation inputs.

#include <cstdint>
#include <string>
#include <vector>

class Entity;
class ParamEntry;

namespace zrn {

class AIAgent;
class AIAgentTemplate;
struct AINoiseEvent;

struct AIAlertLevel {
  float dropSpeed = 10.0f;
  float dropDelay = 2.0f;
  float maxAlertValue = 10.0f;
  std::string name;
  int32_t nameId = 0;
};

struct AIAlertParams {
  std::vector<AIAlertLevel> levels;
  float maxAlert = 0.0f;
  float visionToAlertMultiplier = 40.0f;
  float noiseToAlertMultiplier = 1.0f;
  float continuousNoiseToAlertMultiplier = 1.0f;
  float damageToAlertMultiplier = 2000.0f;

  // The four multipliers of the "AlertSystem" class; before the levels.
  void Load(const ParamEntry& alertClass);
  // The level class of that name; reported through the template and false
  // when the class has none.
  bool LoadLevel(const ParamEntry& alertClass, const std::string& levelName, AIAgentTemplate& agentTemplate);
  // A table without levels cannot be used: reported, and the template
  // made invalid.
  bool RequireLevels(const ParamEntry& alertClass, AIAgentTemplate& agentTemplate) const;
};

// Where the alert goes for the animation graph ("alertLevel",
// "alertInLevel"); nothing until the entity controller takes it.
class AIAlertOutput {
 public:
  virtual ~AIAlertOutput() = default;
  virtual void SetAlertLevel(int32_t) {}
  virtual void SetAlertInLevel(float) {}
};

class AIAlertSystem {
 public:
  // Without levels the system changes nothing: there is no level to be in.
  void Bind(AIAgent* agent, const AIAlertParams* params, AIAlertOutput* output = nullptr);

  int32_t LevelOf(float value) const;
  float AlertInLevel() const;
  void Update(float dt);
  void AddAlert(float amount);
  void AddDamage(float damage);
  void AddNoise(const AINoiseEvent& event, const ::Entity* source);
  void AddAlertSpeed(float speed) { pendingAlertSpeed_ += speed; }
  void SetContinuousAlert(float value);
  void RiseToContinuous(float step);
  void SetMinLevel(int32_t index);
  void ClearMinLevel() { minLevel_ = -1; }
  void SetLevel(int32_t index);
  void SetFocusTarget(const ::Entity* target) { focusTarget_ = target; }

  float Alert() const { return alert_; }
  int32_t Level() const { return level_; }
  int32_t MinLevel() const { return minLevel_; }
  bool LevelChanged() const { return levelChanged_; }
  bool LevelRising() const { return levelRising_; }
  bool Increasing() const { return increasing_; }
  float ContinuousAlert() const { return continuousAlert_; }

 private:
  bool Usable() const { return params_ != nullptr && !params_->levels.empty(); }
  bool Locked() const;
  // At rest with nothing to feed it: no alert, no level, no floor, no
  // targets.
  bool Quiet() const;
  // levels[index - 1].maxAlertValue + extra, 0 for index 0.
  float FloorOf(int32_t index, float extra) const;

  AIAgent* agent_ = nullptr;
  const AIAlertParams* params_ = nullptr;
  AIAlertOutput* output_ = nullptr;
  float alert_ = 0.0f;
  int32_t level_ = 0;
  int32_t minLevel_ = -1;
  bool levelChanged_ = false;
  bool levelRising_ = false;
  bool increasing_ = false;
  float timeSinceIncrease_ = 0.0f;
  float pendingAlertSpeed_ = 0.0f;
  float continuousAlert_ = 0.0f;
  int32_t continuousLevel_ = 0;
  float timeSinceContinuous_ = 0.0f;
  float lastAddedAlertSpeed_ = 0.0f;
  float lastStep_ = 1.0f;
  // Not read by a quiet creature's step.
  const ::Entity* focusTarget_ = nullptr;
  float actualVisionAlert_ = 0.0f;
  float lastNoiseAlert_ = 0.0f;
};

}  // namespace zrn
