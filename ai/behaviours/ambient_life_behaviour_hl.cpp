/*
 * Steers an ambient animal by its alert level. Noise and damage feed the alert system, whose level
 * picks one of three behaviour slots, and TargetStep then chooses where to go: a random point
 * while calm or uneasy, a point away from the threat once alerted. Targets reach the running
 * behaviour as messages and are sent again when the behaviour changes. Agent and data have to be
 * set before the alert system is fully bound, and Start selects the first behaviour.
 */
#include "ai/behaviours/ambient_life_behaviour_hl.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "navmesh/agents/path_graph_agent.h"

namespace zrn {
namespace ambient_life_hl {

// The position in this list is both the alert level and stateIndex_, so the order matters, and
// kAlertedIndex must remain the index of the last name.
constexpr const char* kSlotNames[] = {"Calm", "NonSpecificThreat", "Alerted"};
constexpr int32_t kAlertedIndex = 2;
constexpr int32_t kCalmTargetTries = 10;
// A threat seen or heard within this many seconds is fled from.
constexpr float kThreatWindow = 5.0f;
constexpr uint16_t kDefaultExcludeFlags = 0x803E;
// The path agent's movement states of a walk that ended.
constexpr int32_t kMovementStopped = 3;
constexpr int32_t kMovementArrived = 4;

// A length that is not finite or below zero keeps the default.
float LengthOr(const ParamEntry& hlClass, const char* key, float fallback) {
  const float value = FloatOr(hlClass, key, fallback);
  return std::isfinite(value) && value >= 0.0f ? value : fallback;
}

}  // namespace ambient_life_hl

void AIBehaviourHLAmbientLifeData::Load(const ParamEntry& hlClass, AIWorld& world, AIAgentTemplate& agentTemplate) {
  using ambient_life_hl::LengthOr;
  agentPathLength = LengthOr(hlClass, "agentPathLength", 10.0f);
  agentPathUpdateDelta = LengthOr(hlClass, "agentPathUpdateDelta", 3.0f);
  agentPathMinLength = LengthOr(hlClass, "agentPathMinLength", 1.0f);
  bool valid = true;
  // LoadSlot stands left of the && so that each slot is loaded even after an earlier one failed;
  // the other way round, the first failure would skip the rest. The alert levels below follow the
  // same pattern.
  for (const char* slot : ambient_life_hl::kSlotNames) valid = LoadSlot(slot, hlClass, world, agentTemplate) && valid;
  if (const ParamEntryPtr alertClass = AIClassMember(hlClass, "AlertSystem")) {
    alertSystemParams.Load(*alertClass);
    for (const char* level : ambient_life_hl::kSlotNames) {
      valid = alertSystemParams.LoadLevel(*alertClass, level, agentTemplate) && valid;
    }
  } else {
    agentTemplate.ReportError(hlClass, "  Error loading AI Template - Missing 'AlertSystem'.");
    valid = false;
  }
  // Combined with the earlier value, so a template already marked invalid is not made valid again
  // here.
  agentTemplate.valid = agentTemplate.valid && valid;
}

int32_t AIBehaviourHLAmbientLife::AIMsgSetZone::GetId() const { return TheAINames().messages.setZone; }

const AIBehaviourHL::Entry& AIBehaviourHLAmbientLife::FactoryEntry() {
  static const Entry entry =
      Entry::Init("AmbientLife", MakeAIClass<AIBehaviourHLData, AIBehaviourHLAmbientLifeData>,
                  MakeAIClass<AIBehaviourHL, AIBehaviourHLAmbientLife>);
  return entry;
}

AINavFilter AIBehaviourHLAmbientLife::DefaultFilter() {
  AINavFilter filter;
  filter.includeFlags = 0xFFFF;
  filter.excludeFlags = ambient_life_hl::kDefaultExcludeFlags;
  return filter;
}

const AIBehaviourHLAmbientLifeData* AIBehaviourHLAmbientLife::AmbientData() const {
  // The type id is checked before the cast, so data of another behaviour yields null. Callers then
  // use the same fallbacks as Load: path length 10, update delta 3 and minimum length 1.
  return data_ != nullptr && data_->typeId == FactoryEntry().id ? static_cast<const AIBehaviourHLAmbientLifeData*>(data_)
                                                                : nullptr;
}

EntityController* AIBehaviourHLAmbientLife::Controller() const {
  return agent_ != nullptr ? agent_->Character().Controller() : nullptr;
}

// Called from both setters, so agent and data may arrive in either order; the later call binds the
// complete pair. Each setter runs its base version first, because this reads what the base stores.
void AIBehaviourHLAmbientLife::BindAlertSystem() {
  const AIBehaviourHLAmbientLifeData* const data = AmbientData();
  alertSystem_.Bind(agent_, data != nullptr ? &data->alertSystemParams : nullptr);
}

void AIBehaviourHLAmbientLife::SetAgent(AIAgent* agent) {
  AIBehaviourHL::SetAgent(agent);
  BindAlertSystem();
}

void AIBehaviourHLAmbientLife::SetData(const AIBehaviourHLData* data) {
  AIBehaviourHL::SetData(data);
  BindAlertSystem();
}

void AIBehaviourHLAmbientLife::Start() {
  if (agent_ == nullptr) return;
  if (AIPathAgent* const path = agent_->PathAgent()) {
    if (PathGraphAgent* const nav = path->NavAgent()) {
      // The same flags as DefaultFilter, written into the navigation's own filter type.
      // AgentFilter later reads them back from the agent, so the flee raycast and the walk obey
      // one filter.
      PathGraphFilter filter;
      filter.includeFlags = 0xFFFF;
      filter.excludeFlags = ambient_life_hl::kDefaultExcludeFlags;
      nav->SetFilter(filter);
    }
  }
  SelectSlot();
  // SelectSlot only names the next behaviour, so the first one is switched in at once here. Later
  // level changes in Simulate leave the switch to the agent.
  agent_->SwitchBehaviourNow();
}

void AIBehaviourHLAmbientLife::SelectSlot() {
  // The old target belonged to the previous mood; dropping it makes TargetStep choose a new one
  // without waiting for arrival or for the update delta.
  hasTarget_ = false;
  if (agent_ == nullptr || stateIndex_ < 0 || stateIndex_ > ambient_life_hl::kAlertedIndex) return;
  agent_->SetNextBehaviour(CreateBehaviourForSlot(AINameId(ambient_life_hl::kSlotNames[stateIndex_])));
}

void AIBehaviourHLAmbientLife::Simulate(float dt) {
  timeSinceTarget_ += dt;
  alertSystem_.Update(dt);
  if (alertSystem_.LevelChanged()) {
    // Stored even when it lies beyond the three slots; TargetStep then chooses no targets until
    // the level comes back into range.
    stateIndex_ = alertSystem_.Level();
    // A template with more levels keeps the slot it has.
    if (agent_ != nullptr && stateIndex_ >= 0 && stateIndex_ <= ambient_life_hl::kAlertedIndex) {
      // An admin follows the animals' moods in the report log.
      const Vector3 at = agent_->GetPosition();
      LstF("Ambient animal at [%.1f, %.1f]: alert level %d, behaviour \"%s\"", static_cast<double>(at.x),
           static_cast<double>(at.z), static_cast<int>(stateIndex_), ambient_life_hl::kSlotNames[stateIndex_]);
      SelectSlot();
    }
  }
  // Runs after the level check, so a new mood gets its target in the same step. If the old
  // behaviour is still current and receives the message, OnBehaviourChanged passes the target on
  // to its successor.
  TargetStep();
}

void AIBehaviourHLAmbientLife::TargetStep() {
  if (agent_ == nullptr || stateIndex_ < 0 || stateIndex_ > ambient_life_hl::kAlertedIndex) return;
  std::optional<Vector3> chosen;
  if (stateIndex_ < ambient_life_hl::kAlertedIndex) {
    if (hasTarget_ && !AtTarget()) return;
    chosen = CalmTarget();
  } else {
    if (hasTarget_ && !NeedsNewAlertedTarget()) return;
    chosen = AlertedTarget();
  }
  // When no point is found, the state stays untouched and the search is repeated on the next step.
  if (!chosen) return;
  target_ = *chosen;
  timeSinceTarget_ = 0.0f;
  hasTarget_ = true;
  if (AIBehaviour* const current = agent_->CurrentBehaviour()) current->HandleMessage(AIMsgSetTarget(target_));
}

bool AIBehaviourHLAmbientLife::AtTarget() const {
  const AIActivity* const activity = agent_->CurrentActivity();
  // Asked of every calm animal every step: the path class is final, so its
  // type tells it without the two calls of asking for its factory entry.
  return activity != nullptr && &typeid(*activity) == &typeid(AIActivityPath) &&
         static_cast<const AIActivityPath*>(activity)->GetState() == AIActivityPath::kTargetReached;
}

bool AIBehaviourHLAmbientLife::NeedsNewAlertedTarget() const {
  const AIBehaviourHLAmbientLifeData* const data = AmbientData();
  const float updateDelta = data != nullptr ? data->agentPathUpdateDelta : 3.0f;
  // An alerted animal picks a new target once the delta has passed, even in mid-run, so its flight
  // follows a moving threat. Without a navigation agent this is the only trigger.
  if (timeSinceTarget_ > updateDelta) return true;
  const AIPathAgent* const path = agent_->PathAgent();
  const PathGraphAgent* const nav = path != nullptr ? path->NavAgent() : nullptr;
  // While a path request is pending, the movement state still describes the previous walk, so a
  // stop shown there must not trigger another choice.
  if (nav == nullptr || nav->PathRequestState() == PathGraphAgent::kRequestPending) return false;
  return nav->MovementState() == ambient_life_hl::kMovementStopped ||
         nav->MovementState() == ambient_life_hl::kMovementArrived;
}

std::optional<Vector3> AIBehaviourHLAmbientLife::CalmTarget() const {
  const AIBehaviourHLAmbientLifeData* const data = AmbientData();
  // With a zone, the animal roams around the zone's centre; without one, around its own current
  // position, so it can drift any distance over time.
  const Vector3 centre = zone_ != nullptr ? zone_->centre : agent_->GetPosition();
  const float radius = zone_ != nullptr ? zone_->radius : (data != nullptr ? data->agentPathLength : 10.0f);
  const AIWorld& world = agent_->World();
  return FindRandomNavPoint(centre, radius, world.PathGraphWorld(), world.Perception(),
                            ambient_life_hl::kCalmTargetTries);
}

AINavFilter AIBehaviourHLAmbientLife::AgentFilter() const {
  const AIPathAgent* const path = agent_->PathAgent();
  const PathGraphAgent* const nav = path != nullptr ? path->NavAgent() : nullptr;
  if (nav == nullptr) return DefaultFilter();
  AINavFilter filter;
  filter.includeFlags = nav->Filter().includeFlags;
  filter.excludeFlags = nav->Filter().excludeFlags;
  return filter;
}

bool AIBehaviourHLAmbientLife::OutsideZone(const Vector3& point) const {
  // Height is ignored, and without a zone no point counts as outside.
  return zone_ != nullptr && HorizontalDistance(point, zone_->centre) > zone_->radius;
}

// Needs a zone, which the caller ensures by asking OutsideZone first. Points inside are pushed
// outwards as well, which the run along the edge relies on. For a centre at (0, 0) and radius 50,
// the point (60, 80) has distance 100 and scale 0.5 and becomes (30, 40), with its height kept.
Vector3 AIBehaviourHLAmbientLife::OntoZoneEdge(const Vector3& point) const {
  const float dx = point.x - zone_->centre.x;
  const float dz = point.z - zone_->centre.z;
  const float distance = std::hypot(dx, dz);
  // The centre itself has no direction to scale along, so it is returned unchanged instead of
  // dividing by zero.
  if (!(distance > 0.0f)) return point;
  const float scale = zone_->radius / distance;
  return {zone_->centre.x + dx * scale, point.y, zone_->centre.z + dz * scale};
}

Vector3 AIBehaviourHLAmbientLife::AlertedTarget() {
  const AIBehaviourHLAmbientLifeData* const data = AmbientData();
  const float minLength = data != nullptr ? data->agentPathMinLength : 1.0f;
  float length = data != nullptr ? data->agentPathLength : 10.0f;
  const Vector3 position = agent_->GetPosition();

  // Without a recent threat position, the animal carries on in the direction of its last choice.
  Vector3 away = awayDirection_;
  if (const AITargetSystem* const targets = agent_->TargetSystem()) {
    if (const std::optional<Vector3> threat =
            targets->NearestThreatPosition(ambient_life_hl::kThreatWindow, ambient_life_hl::kThreatWindow)) {
      const float dx = position.x - threat->x;
      const float dz = position.z - threat->z;
      const float size = std::hypot(dx, dz);
      // Standing exactly on the threat gives no direction, so the previous one is kept.
      if (size > 0.0f) away = Vector3(dx / size, 0.0f, dz / size);
    }
  }
  Vector3 direction = away;
  // awayMode_ remembers how earlier choices ended: after a blocked attempt the ray is first
  // doubled in length, 20 instead of 10 by default, and then sent in a random direction.
  if (awayMode_ == kAwayFar) {
    length *= 2.0f;
  } else if (awayMode_ == kAwayRandom) {
    const float angle = AIRandomBetween(0.0f, 2.0f * std::numbers::pi_v<float>);
    direction = Vector3(std::cos(angle), 0.0f, std::sin(angle));
  }

  Vector3 target = position + direction * length;
  if (OutsideZone(target)) {
    target = OntoZoneEdge(target);
    if (HorizontalDistance(target, position) < minLength) {
      // Clamped onto the edge right beside the animal: run along the edge.
      direction = RandomFloat() >= 0.5f ? Vector3(direction.z, direction.y, -direction.x)
                                        : Vector3(-direction.z, direction.y, direction.x);
      // For example, with a zone of radius 50 around (0, 0), an animal at (49.5, 0) fleeing along
      // x by 10 is clamped to (50, 0), only 0.5 away. Turned a quarter, it aims at (49.5, 10) or
      // (49.5, -10), which scales to about (49, 9.9) or (49, -9.9) on the edge.
      target = OntoZoneEdge(position + direction * length);
    }
  }

  if (const AIPathGraphWorld* const paths = agent_->World().PathGraphWorld()) {
    const AINavFilter filter = AgentFilter();
    if (const std::optional<Vector3> hit =
            paths->RaycastNavMesh(position, target, filter.includeFlags, filter.excludeFlags)) {
      // A hit far enough away becomes the target and resets the mode. A nearer one leaves the
      // target as it is and moves the mode one step on for the next choice, stopping at
      // kAwayRandom.
      if (HorizontalDistance(*hit, position) >= minLength) {
        target = *hit;
        awayMode_ = kAwayStraight;
      } else if (awayMode_ < kAwayRandom) {
        ++awayMode_;
      }
    }
  }
  // Saves the direction actually used, including a random or edge turn, so that a later choice
  // without a known threat continues it.
  awayDirection_ = direction;
  return target;
}

void AIBehaviourHLAmbientLife::OnNoise(const AINoiseEvent& event, ::Entity* source) {
  alertSystem_.AddNoise(event, source);
}

void AIBehaviourHLAmbientLife::OnDamage(float amount, ::Entity*) {
  alertSystem_.AddDamage(amount);
  // The controller gets the damage times 100, so 0.25 becomes 25, while the alert system takes the
  // plain amount.
  if (EntityController* const controller = Controller()) controller->SetHitDelta(amount * 100.0f);
}

void AIBehaviourHLAmbientLife::HandleMessage(const AIMessage& message) {
  // The id is the only proof of the message's type for the cast below, so no other message class
  // may share it.
  if (message.GetId() != TheAINames().messages.setZone) return;
  zone_ = static_cast<const AIMsgSetZone&>(message).zone;
  // Makes the next TargetStep choose a target that respects the new zone instead of finishing a
  // walk chosen under the old one.
  hasTarget_ = false;
}

void AIBehaviourHLAmbientLife::OnBehaviourChanged(AIBehaviour* behaviour) {
  // TargetStep sends a target only when it is chosen, so a behaviour that starts afterwards would
  // otherwise not learn of it. Without a target nothing is sent, and the next choice brings one.
  if (behaviour != nullptr && hasTarget_) behaviour->HandleMessage(AIMsgSetTarget(target_));
}

// The alert system draws no lines of its own on the server.
void AIBehaviourHLAmbientLife::CountDebugLines(int& counter) { counter += 1; }

}  // namespace zrn
