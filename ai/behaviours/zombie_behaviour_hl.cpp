/*
 * Turns noise, damage and passing time into an alert level and lets that level choose the
 * low-level behaviour. Noise and damage feed the alert system as they come, but the switch waits
 * for the next Simulate, which updates the system and acts if the level changed. Stance and spawn
 * zone are kept here because low-level behaviours are replaced; they go out as messages, to the
 * current behaviour when they change and to a new one when it takes over. The alert system needs
 * both agent and data, so it is bound again whenever either is set.
 */
#include "ai/behaviours/zombie_behaviour_hl.h"

#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/zombie_messages.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/random/random_generator.h"

namespace zrn {
namespace zombie_behaviour_hl {

// The order matters: SwitchToSlotOfLevel uses the alert level as an index here, so level 2 picks
// "Alerted".
constexpr const char* kSlotNames[] = {"Calm", "Attracted", "Alerted"};
// The controller's random value is redrawn about once a second.
constexpr float kRandomRedrawSeconds = 1.0f;

}  // namespace zombie_behaviour_hl

void AIBehaviourHLZombieData::Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) {
  bool valid = true;
  for (const char* slot : zombie_behaviour_hl::kSlotNames) {
    // LoadSlot stands before "&& valid" so that the remaining slots are still loaded after one has
    // failed; the other way round, the first failure would skip them.
    valid = LoadSlot(slot, hlClass, world, agentTemplate) && valid;
  }
  if (const ParamEntryPtr alertClass = AIClassMember(hlClass, "AlertSystem")) {
    alertSystemParams.Load(*alertClass);
    for (const char* level : zombie_behaviour_hl::kSlotNames) {
      valid = alertSystemParams.LoadLevel(*alertClass, level, agentTemplate) && valid;
    }
    valid = alertSystemParams.RequireLevels(*alertClass, agentTemplate) && valid;
  } else {
    // Without levels the alert could pick no behaviour: the template is
    // not used.
    agentTemplate.ReportError(hlClass, "  Error loading AI Template - Missing 'AlertSystem'.");
    valid = false;
  }
  damageToCrawl = FloatOr(hlClass, "damageToCrawl", 0.04f);
  crawlProbability = FloatOr(hlClass, "crawlProbability", 0.05f);
  // The flag can only be lowered here: a template already marked invalid stays so even if
  // everything above loaded.
  agentTemplate.valid = agentTemplate.valid && valid;
}

AIBehaviourHLZombie::AIBehaviourHLZombie() : stance_(TheAINames().stances.erect) {}

const AIBehaviourHL::Entry& AIBehaviourHLZombie::FactoryEntry() {
  static const Entry entry = Entry::Init("Zombie", MakeAIClass<AIBehaviourHLData, AIBehaviourHLZombieData>,
                                         MakeAIClass<AIBehaviourHL, AIBehaviourHLZombie>);
  return entry;
}

EntityController* AIBehaviourHLZombie::Controller() const {
  return agent_ != nullptr ? agent_->Character().Controller() : nullptr;
}

void AIBehaviourHLZombie::BindAlertSystem() {
  const AIBehaviourHLZombieData* const data = ZombieData();
  alertSystem_.Bind(agent_, data != nullptr ? &data->alertSystemParams : nullptr, &alertOutput_);
}

void AIBehaviourHLZombie::SetAgent(AIAgent* agent) {
  AIBehaviourHL::SetAgent(agent);
  BindAlertSystem();
}

void AIBehaviourHLZombie::SetData(const AIBehaviourHLData* data) {
  AIBehaviourHL::SetData(data);
  BindAlertSystem();
}

void AIBehaviourHLZombie::Start() {
  if (agent_ == nullptr) return;
  agent_->SetNextBehaviour(CreateBehaviourForSlot(AINameId("Calm")));
  // Switches at once, so the infected has a running behaviour when Start returns; later level
  // changes only set the next behaviour.
  agent_->SwitchBehaviourNow();
  if (EntityController* const controller = Controller()) controller->SetStance(stance_);
}

void AIBehaviourHLZombie::Simulate(float dt) {
  timeSinceRandom_ += dt;
  if (timeSinceRandom_ > zombie_behaviour_hl::kRandomRedrawSeconds) {
    if (EntityController* const controller = Controller()) controller->NewRandomValue();
    // Reset to zero, not reduced by a second, so one long step causes a single redraw.
    timeSinceRandom_ = 0.0f;
  }
  alertSystem_.Update(dt);
  if (!alertSystem_.LevelChanged()) return;
  alertLevelIndex_ = alertSystem_.Level();
  SwitchToSlotOfLevel(alertLevelIndex_);
}

void AIBehaviourHLZombie::SwitchToSlotOfLevel(int32_t levelIndex) {
  if (agent_ == nullptr || levelIndex < 0 || levelIndex > 2) return;
  const char* const slot = zombie_behaviour_hl::kSlotNames[levelIndex];
  // An admin follows an infected's mood in the report log.
  const Vector3 at = agent_->GetPosition();
  LstF("Infected at [%.1f, %.1f]: alert level %d, behaviour \"%s\"", static_cast<double>(at.x),
       static_cast<double>(at.z), static_cast<int>(levelIndex), slot);
  agent_->SetNextBehaviour(CreateBehaviourForSlot(AINameId(slot)));
}

void AIBehaviourHLZombie::OnNoise(const AINoiseEvent& event, ::Entity* source) { alertSystem_.AddNoise(event, source); }

// The alert system gets each hit, but only a hit of at least damageToCrawl draws for crawling.
// With the defaults a hit of 0.03 never does, while one of 0.04 has a chance of 5 in 100. Once
// crawling, the early return keeps the stance for good. The comparisons are negated so that a NaN
// amount or threshold also ends here.
void AIBehaviourHLZombie::OnDamage(float amount, ::Entity*) {
  alertSystem_.AddDamage(amount);
  EntityController* const controller = Controller();
  if (controller != nullptr) controller->SetHitDelta(amount * 100.0f);
  const AIBehaviourHLZombieData* const data = ZombieData();
  const int32_t crawl = TheAINames().stances.crawl;
  if (data == nullptr || stance_ == crawl || !(amount >= data->damageToCrawl)) return;
  if (!(RandomFloat() < data->crawlProbability)) return;
  stance_ = crawl;
  if (controller != nullptr) controller->SetStance(stance_);
  if (agent_ == nullptr) return;
  agent_->Character().StartCrawling();
  // The running behaviour already took its stance when it started, so it has to be told of the
  // change.
  if (AIBehaviour* const current = agent_->CurrentBehaviour()) current->HandleMessage(AIMsgZombieSetStance(stance_));
}

// A new low-level behaviour starts out with the erect stance and no zone. Without these messages a
// crawling infected would be given walking movement after its next level change.
void AIBehaviourHLZombie::OnBehaviourChanged(AIBehaviour* behaviour) {
  if (behaviour == nullptr) return;
  behaviour->HandleMessage(AIMsgZombieSetStance(stance_));
  if (spawnZone_) behaviour->HandleMessage(AIMsgZombieSetSpawnZone(spawnZone_->centre, spawnZone_->radius));
}

void AIBehaviourHLZombie::SetSpawnZone(const Vector3& centre, float radius) {
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z) || !std::isfinite(radius)) {
    return;
  }
  spawnZone_ = ZombieSpawnZone{centre, radius};
  // The economy names the zone once the infected stands in it, after its
  // first behaviour started: that one keeps to the zone too.
  if (agent_ == nullptr) return;
  if (AIBehaviour* const current = agent_->CurrentBehaviour()) {
    current->HandleMessage(AIMsgZombieSetSpawnZone(spawnZone_->centre, spawnZone_->radius));
  }
}

void AIBehaviourHLZombie::ControllerAlertOutput::SetAlertLevel(int32_t level) {
  // The controller is looked up on each call, so none is remembered here and an infected without
  // one is skipped.
  if (EntityController* const controller = owner_.Controller()) controller->SetAlertLevel(level);
}

void AIBehaviourHLZombie::ControllerAlertOutput::SetAlertInLevel(float fraction) {
  if (EntityController* const controller = owner_.Controller()) controller->SetAlertInLevel(fraction);
}

}  // namespace zrn
