/*
 * Keeps a creature's alert value and sorts it into levels. Load and LoadLevel fill the shared
 * parameters, and Bind connects them to an agent and an output. Between steps, events push the
 * value up through AddAlert, and Update then picks the level, applies the fall and what the
 * targets add, and sends the result out. A second, continuous alert decays beside the main one as
 * a goal that RiseToContinuous climbs towards. An agent marked DoNotAlert freezes the main value.
 */
#include "ai/agent/ai_alert_system.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_noise_event.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "config/readers/float_readers.h"
#include "core/name_hash_crc.h"

namespace zrn {
namespace ai_alert {

constexpr float kVisionMemorySeconds = 6.0f;

}  // namespace ai_alert

void AIAlertParams::Load(const ParamEntry& alertClass) {
  visionToAlertMultiplier = FloatOr(alertClass, "visionToAlertMultiplier", 40.0f);
  noiseToAlertMultiplier = FloatOr(alertClass, "noiseToAlertMultiplier", 1.0f);
  continuousNoiseToAlertMultiplier = FloatOr(alertClass, "continuousNoiseToAlertMultiplier", 1.0f);
  damageToAlertMultiplier = FloatOr(alertClass, "damageToAlertMultiplier", 2000.0f);
  // LoadLevel raises this to the largest bound. Running Load after the levels would leave it at 0
  // and cap the alert there.
  maxAlert = 0.0f;
}

bool AIAlertParams::LoadLevel(const ParamEntry& alertClass, const std::string& levelName,
                              AIAgentTemplate& agentTemplate) {
  const ParamEntryPtr levelClass = AIClassMember(alertClass, levelName);
  if (!levelClass) {
    agentTemplate.ReportError(alertClass, " Error loading AI Template - Missing Alert LeveL : '%s' Behaviour Slot.",
                              levelName.c_str());
    return false;
  }
  AIAlertLevel& level = levels.emplace_back();
  level.name = levelName;
  level.nameId = static_cast<int32_t>(CalcNameHash(levelName.c_str()));
  level.dropSpeed = FloatOr(*levelClass, "dropSpeed", 10.0f);
  level.dropDelay = FloatOr(*levelClass, "dropDelay", 2.0f);
  // The new level is already counted, so the default bounds are 10, 20, 30 in load order. LevelOf
  // scans in that order and nothing sorts, so bounds must be configured ascending.
  const float byNumber = 10.0f * static_cast<float>(levels.size());
  level.maxAlertValue = FloatOr(*levelClass, "maxAlertValue", byNumber);
  maxAlert = std::max(maxAlert, level.maxAlertValue);
  return true;
}

bool AIAlertParams::RequireLevels(const ParamEntry& alertClass, AIAgentTemplate& agentTemplate) const {
  if (!levels.empty()) return true;
  agentTemplate.ReportError(alertClass, " Error loading AI Template - the alert system has no level.");
  agentTemplate.valid = false;
  return false;
}

// None of the three pointers is owned; they must outlive their use here. The alert state itself is
// not reset.
void AIAlertSystem::Bind(AIAgent* agent, const AIAlertParams* params, AIAlertOutput* output) {
  agent_ = agent;
  params_ = params;
  output_ = output;
}

bool AIAlertSystem::Locked() const { return agent_ != nullptr && agent_->DoNotAlert(); }

// With bounds 10, 20, 30, index 2 and extra 0.01 give 20.01, just inside level 2. Index 0 gives
// plain 0 without the extra, and an index past the end uses the last bound.
float AIAlertSystem::FloorOf(int32_t index, float extra) const {
  if (index < 1 || !Usable()) return 0.0f;
  const size_t below = std::min(static_cast<size_t>(index - 1), params_->levels.size() - 1);
  return params_->levels[below].maxAlertValue + extra;
}

// Bounds are exclusive: with 10, 20, 30, a value of 9.9 is level 0 and 10 is level 1. The last
// bound is not tested, so anything from 20 up is level 2.
int32_t AIAlertSystem::LevelOf(float value) const {
  if (params_ == nullptr || params_->levels.size() < 2) return 0;
  const int32_t count = static_cast<int32_t>(params_->levels.size());
  for (int32_t i = 0; i < count - 1; ++i) {
    if (value < params_->levels[static_cast<size_t>(i)].maxAlertValue) return i;
  }
  return count - 1;
}

// The fraction is not clamped. Alert 15 in a level from 10 to 20 gives 0.5, but level_ follows the
// alert only at the next Update, so 22 gives 1.2 until then.
float AIAlertSystem::AlertInLevel() const {
  if (!Usable()) return 0.0f;
  const auto& levels = params_->levels;
  if (level_ == 0) return levels[0].maxAlertValue != 0.0f ? alert_ / levels[0].maxAlertValue : 0.0f;
  const float low = levels[static_cast<size_t>(level_ - 1)].maxAlertValue;
  const float span = levels[static_cast<size_t>(level_)].maxAlertValue - low;
  return span != 0.0f ? (alert_ - low) / span : 0.0f;
}

void AIAlertSystem::AddAlert(float amount) {
  // A NaN or infinity let in here would stay in alert_ through the later sums.
  if (Locked() || !Usable() || !std::isfinite(amount)) return;
  alert_ = std::min(alert_ + amount, params_->maxAlert);
  timeSinceIncrease_ = 0.0f;
}

void AIAlertSystem::AddDamage(float damage) {
  if (!Usable()) return;
  AddAlert(damage * params_->damageToAlertMultiplier);
}

void AIAlertSystem::AddNoise(const AINoiseEvent& event, const ::Entity* source) {
  if (!Usable()) return;
  // While a focus target is set, noise from other sources is ignored.
  if (focusTarget_ != nullptr && source != focusTarget_) return;
  const float x = params_->noiseToAlertMultiplier * event.strength;
  AddAlert(x);
  lastNoiseAlert_ = x;
}

void AIAlertSystem::SetContinuousAlert(float value) {
  // Written as a negation so that NaN is refused as well.
  if (!(value > alert_)) return;
  timeSinceContinuous_ = 0.0f;
  continuousAlert_ = value;
  continuousLevel_ = LevelOf(value);
}

void AIAlertSystem::RiseToContinuous(float step) {
  if (continuousAlert_ > alert_) {
    // The step is cut to the remaining gap: alert 12, goal 15 and step 5 add 3. Once the alert has
    // caught up, the goal is dropped.
    AddAlert(std::min(step, continuousAlert_ - alert_));
  } else {
    continuousAlert_ = 0.0f;
  }
}

void AIAlertSystem::SetMinLevel(int32_t index) {
  if (!Usable()) return;
  minLevel_ = index;
  // Raises the alert at once instead of waiting for a step. If the agent is locked AddAlert does
  // nothing, but minLevel_ is kept and Update applies it later.
  const float floor = FloorOf(index, 0.01f);
  if (alert_ < floor) AddAlert(floor - alert_);
}

void AIAlertSystem::SetLevel(int32_t index) {
  if (Locked() || !Usable()) return;
  const int32_t last = static_cast<int32_t>(params_->levels.size()) - 1;
  level_ = std::clamp(index, 0, last);
  // The alert moves with the level; left where it was, the next Update would sort it back to its
  // old level.
  alert_ = FloorOf(level_, 0.01f);
  levelChanged_ = true;
}

// Needs Usable() checked first, as it reads the first level. A negative dropSpeed would raise a
// resting alert, and a first bound of 0 or less would put 0 outside level 0, so both need the full
// step.
bool AIAlertSystem::Quiet() const {
  const AIAlertLevel& first = params_->levels.front();
  if (alert_ != 0.0f || continuousAlert_ != 0.0f || pendingAlertSpeed_ != 0.0f || level_ != 0 ||
      continuousLevel_ != 0 || minLevel_ >= 1 || !(first.dropSpeed >= 0.0f) || LevelOf(0.0f) != 0)
    return false;
  // The agent holds it beside the fields its step reads, so a quiet
  // creature's step does not read its target system.
  return agent_ == nullptr || agent_->HasNoTargets();
}

void AIAlertSystem::Update(float dt) {
  if (Locked() || !Usable()) return;
  const auto& levels = params_->levels;
  lastStep_ = dt;
  levelChanged_ = false;
  // A calm creature with nothing about it, most of them most of the time:
  // the full step below would change only the timers.
  if (Quiet()) {
    timeSinceIncrease_ += dt;
    timeSinceContinuous_ += dt;
    lastAddedAlertSpeed_ = 0.0f;
    increasing_ = false;
    if (output_ != nullptr) {
      output_->SetAlertLevel(1);
      output_->SetAlertInLevel(AlertInLevel());
    }
    return;
  }
  // The level comes from the alert as the last step and the events since left it; this step's
  // change shows in the level next time.
  const int32_t target = LevelOf(alert_);
  if (target > level_) {
    level_ = target;
    levelChanged_ = true;
    levelRising_ = true;
  } else if (target < level_) {
    if (levels[static_cast<size_t>(level_)].dropDelay > timeSinceIncrease_) {
      // Within the hold delay the alert is put back just above the level's lower bound: level 2
      // from 20, alert 19, becomes 20.1. After the delay the level may fall several places at
      // once.
      alert_ = levels[static_cast<size_t>(level_ - 1)].maxAlertValue + 0.1f;
    } else {
      level_ = target;
      levelChanged_ = true;
      levelRising_ = false;
    }
  }
  timeSinceIncrease_ += dt;
  timeSinceContinuous_ += dt;

  const AIAlertLevel& continuous = levels[static_cast<size_t>(continuousLevel_)];
  continuousAlert_ = std::clamp(continuousAlert_ - dt * continuous.dropSpeed, 0.0f, params_->maxAlert);
  const int32_t continuousTarget = LevelOf(continuousAlert_);
  if (continuousTarget < continuousLevel_) {
    if (timeSinceContinuous_ >= continuous.dropDelay) {
      continuousLevel_ = continuousTarget;
    } else {
      // Same hold with its own timer; the exact bound suffices because it already counts as the
      // upper level.
      continuousAlert_ = levels[static_cast<size_t>(continuousLevel_ - 1)].maxAlertValue;
    }
  }

  float change = -dt * levels[static_cast<size_t>(level_)].dropSpeed;
  if (agent_ != nullptr && agent_->TargetSystem() != nullptr) {
    const AITargetSystem& targets = *agent_->TargetSystem();
    const int64_t now = agent_->World().NowMs();
    for (const AITargetRecord& record : targets.Targets()) {
      if (focusTarget_ != nullptr && record.entity != focusTarget_) continue;
      float vision = 0.0f;
      // A record keeps feeding vision for some seconds after the last sighting: 5 seconds ago
      // still counts, 7 does not.
      const bool seen = record.lastSeenTime > kAILongAgoMs &&
                        static_cast<float>(now - record.lastSeenTime) * 0.001f < ai_alert::kVisionMemorySeconds;
      if (seen) vision = targets.CalcVisionStrength(record) * params_->visionToAlertMultiplier * dt;
      const float heard = record.audibility * params_->continuousNoiseToAlertMultiplier * dt;
      change += vision + heard;
      actualVisionAlert_ = focusTarget_ != nullptr ? vision : vision + heard;
    }
  }
  // A rate per second that lasts one step: AddAlertSpeed calls since the last full step add up,
  // then are cleared.
  change += pendingAlertSpeed_ * dt;
  lastAddedAlertSpeed_ = pendingAlertSpeed_;
  pendingAlertSpeed_ = 0.0f;
  // Judged before the limits below, so an alert held at maxAlert by a visible target still
  // restarts the hold delay.
  increasing_ = change > 0.0f;
  if (increasing_) timeSinceIncrease_ = 0.0f;
  const float floor = minLevel_ >= 1 ? FloorOf(minLevel_, 0.01f) : 0.0f;
  alert_ += change;
  if (alert_ < floor) alert_ = floor;
  // The cap comes last and wins over the floor: with a top bound of 30, a minimum level of 3 asks
  // for 30.01 and gets 30.
  if (alert_ > params_->maxAlert) alert_ = params_->maxAlert;
  if (output_ != nullptr) {
    output_->SetAlertLevel(level_ + 1);
    output_->SetAlertInLevel(AlertInLevel());
  }
}

}  // namespace zrn
