#include "ai/behaviours/predators_group.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/animal_territories.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"

namespace zrn {
namespace predators {

constexpr int32_t kPointDraws = 10;
constexpr int32_t kSpawnTries = 50;
constexpr float kTargetSearch = 20.0f;
constexpr float kPathEndReach = 10.0f;
constexpr float kPartialPathGap = 5.0f;
constexpr uint16_t kSpawnExcludeFlags = 0x8FB2;

const BehaviourGroupPredatorsData kDefaults;

float FloatOr(const ParamEntry& owner, const char* key, float fallback) {
  const float value = AIFloatOr(owner, key, fallback);
  return std::isfinite(value) ? value : fallback;
}

// The keys whose values the templates have always written as whole numbers.
float WholeOr(const ParamEntry& owner, const char* key, int32_t fallback) {
  const float value = FloatOr(owner, key, static_cast<float>(fallback));
  return std::trunc(std::clamp(value, -2.0e9f, 2.0e9f));
}

float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float PathLength(const AIPathAnswer& path) {
  float length = 0.0f;
  for (size_t i = 1; i < path.points.size(); ++i) length += (path.points[i] - path.points[i - 1]).Size();
  return length;
}

const AIBehaviourHLPredator* PredatorHL(const AIAgent& agent) {
  const AIBehaviourHL* const hl = agent.HighLevelBehaviour();
  return hl != nullptr && hl->GetFactoryEntry() == &AIBehaviourHLPredator::FactoryEntry()
             ? static_cast<const AIBehaviourHLPredator*>(hl)
             : nullptr;
}

}  // namespace predators

void BehaviourGroupPredatorsData::Load(const ParamEntry& templateClass, AIWorld&) {
  using predators::FloatOr;
  using predators::WholeOr;
  alertDistributionSpeed = FloatOr(templateClass, "alertDistributionSpeed", 20.0f);
  catchUpTestDelay = FloatOr(templateClass, "catchUpTestDelay", 4.0f);
  catchUpStartRadius = FloatOr(templateClass, "catchUpStartRadius", 30.0f);
  catchUpTargetRadius = FloatOr(templateClass, "catchUpTargetRadius", 7.0f);
  groupRadius = FloatOr(templateClass, "groupRadius", 10.0f);
  spawnMinDistanceBetweenAgents = FloatOr(templateClass, "spawnMinDistanceBetweenAgents", 3.0f);
  agentPathLength = FloatOr(templateClass, "agentPathLength", 20.0f);
  atNeedMinDuration = FloatOr(templateClass, "atNeedMinDuration", 60.0f);
  atNeedMaxDuration = FloatOr(templateClass, "atNeedMaxDuration", 120.0f);
  preyAttractionRange = FloatOr(templateClass, "preyAttractionRange", 500.0f);
  maxHuntingTime = FloatOr(templateClass, "maxHuntingTime", 60.0f);
  huntingCooldown = FloatOr(templateClass, "huntingCooldown", 120.0f);
  eatingTime = FloatOr(templateClass, "eatingTime", 120.0f);
  innerOuterCircleRatio = FloatOr(templateClass, "innerOuterCircleRatio", 0.5f);
  siegeAttackCountdownMin = FloatOr(templateClass, "siegeAttackCountdownMin", 7.0f);
  siegeAttackCountdownMax = FloatOr(templateClass, "siegeAttackCountdownMax", 15.0f);
  nearSiegeRadius = FloatOr(templateClass, "nearSiegeRadius", 50.0f);
  huntAttackCountdownMin = FloatOr(templateClass, "huntAttackCountdownMin", 7.0f);
  huntAttackCountdownMax = FloatOr(templateClass, "huntAttackCountdownMax", 15.0f);
  lifeCycleGroupSpeed = FloatOr(templateClass, "lifeCycleGroupSpeed", 1.0f);
  huntingGroupSpeed = FloatOr(templateClass, "huntingGroupSpeed", 10.0f);
  escapingGroupSpeed = FloatOr(templateClass, "escapingGroupSpeed", 10.0f);
  killLODRatio = FloatOr(templateClass, "killLODRatio", 1.0f);
  killAddFear = static_cast<int32_t>(WholeOr(templateClass, "killAddFear", 50));
  endAttractionRange = WholeOr(templateClass, "endAttractionRange", 30);
  endAttractionTime = WholeOr(templateClass, "endAttractionTime", 300);
  attractionCooldown = WholeOr(templateClass, "attractionCooldown", 500);
  targetEscapingSpeed = FloatOr(templateClass, "targetEscapingSpeed", 1.0f);
  nearFireplaceRadius = FloatOr(templateClass, "nearFireplaceRadius", 20.0f);
  fireplaceSiegeDuration = FloatOr(templateClass, "fireplaceSiegeDuration", 30.0f);
  singleAgentSafeKeeperDelayMin = FloatOr(templateClass, "singleAgentSafeKeeperDelayMin", 5.0f);
  singleAgentSafeKeeperDelayMax = FloatOr(templateClass, "singleAgentSafeKeeperDelayMax", 10.0f);
  safeKeeperIntervalMin = FloatOr(templateClass, "safeKeeperIntervalMin", 5.0f);
  safeKeeperIntervalMax = FloatOr(templateClass, "safeKeeperIntervalMax", 10.0f);
  changeTargetCooldown = FloatOr(templateClass, "changeTargetCooldown", 5.0f);
  changeTargetAlertRatio = FloatOr(templateClass, "changeTargetAlertRatio", 1.2f);
  changeTargetEffectRadius = FloatOr(templateClass, "changeTargetEffectRadius", 5.0f);
  subgroupSpacingMax = FloatOr(templateClass, "subgroupSpacingMax", 500.0f);
  schedule = LoadLifeCycleSchedule(templateClass);
  if (schedule.empty()) {
    LstF("%s: no \"LifeCycleDayTime\" activity, the pack template is not used", templateClass.GetContext().CStr());
  }
}

BehaviourGroupPredators::BehaviourGroupPredators() = default;
BehaviourGroupPredators::~BehaviourGroupPredators() = default;

const AIGroupBehaviour::Entry& BehaviourGroupPredators::FactoryEntry() {
  static const Entry entry = Entry::Init("Predators", MakeAIClass<AIGroupBehaviourData, BehaviourGroupPredatorsData>,
                                         MakeAIClass<AIGroupBehaviour, BehaviourGroupPredators>);
  return entry;
}

AINavFilter BehaviourGroupPredators::SpawnFilter() {
  AINavFilter filter;
  filter.excludeFlags = predators::kSpawnExcludeFlags;
  return filter;
}

const BehaviourGroupPredatorsData& BehaviourGroupPredators::PackData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const BehaviourGroupPredatorsData&>(*data_)
             : predators::kDefaults;
}

std::span<AIAgent* const> BehaviourGroupPredators::Agents() const {
  if (group_ == nullptr) return {};
  return group_->Agents();
}

AIWorld* BehaviourGroupPredators::World() const { return group_ != nullptr ? &group_->World() : nullptr; }

Vector3 BehaviourGroupPredators::Position() const { return group_ != nullptr ? group_->Position() : Vector3(); }

float BehaviourGroupPredators::DayTime() const {
  constexpr float kNoon = 0.5f;
  return group_ != nullptr ? group_->World().TimeOfDay() : kNoon;
}

void BehaviourGroupPredators::SendToEveryHL(const AIMessage& message) const {
  for (AIAgent* const agent : Agents()) agent->SendToHL(message);
}

AINavFilter BehaviourGroupPredators::LeaderFilter() const {
  return leader_ != nullptr ? AgentNavFilter(*leader_, SpawnFilter()) : SpawnFilter();
}

void BehaviourGroupPredators::SetData(const AIGroupBehaviourData* data) {
  AIGroupBehaviour::SetData(data);
  const BehaviourGroupPredatorsData& pack = PackData();
  lifeCycle.catchUp.Configure(pack.catchUpTestDelay, pack.catchUpStartRadius, pack.catchUpTargetRadius);
  safeKeeper_.Configure(pack.singleAgentSafeKeeperDelayMin, pack.singleAgentSafeKeeperDelayMax,
                        pack.safeKeeperIntervalMin, pack.safeKeeperIntervalMax);
  safeKeeper_.Restart();
}

void BehaviourGroupPredators::SetTerritory(const Ref<Territory>& territory) {
  lifeCycle.territory = territory;
  scared.territory = territory;
  if (territory == nullptr) return;
  const BehaviourGroupPredatorsData& pack = PackData();
  if (!pack.schedule.empty()) lifeCycle.need = lifeCycle.schedule.Start(pack.schedule, DayTime());
  lifeCycle.currentZone = ChooseZoneForNeed(*territory, lifeCycle.need, lifeCycle.currentZone, true);
}

void BehaviourGroupPredators::OnAgentAdded(AIAgent& agent) {
  if (!agent.Template().valid) return;
  if (group_ != nullptr) lifeCycle.catchUp.SetLastCheck(group_->World().NowMs());
  if (leader_ == nullptr) leader_ = &agent;
  if (lifeCycle.territory == nullptr) {
    const AIZoneKindIds& kinds = TheAINames().zoneKinds;
    const int32_t packKinds[] = {kinds.rest, kinds.graze, kinds.huntingGround, kinds.water};
    if (const Ref<Territory> generated =
            GenerateTerritory(&agent.World(), agent.GetPosition(), packKinds, std::nullopt, SpawnFilter())) {
      SetTerritory(generated);
    }
  }
  if (const std::optional<int32_t> mode = lifeCycle.CalmModeToJoin()) agent.SendToHL(AIMsgPredatorSetCalmMode(*mode));
}

void BehaviourGroupPredators::HandOverLeader(const AIAgent& leaving) {
  if (leader_ != &leaving) return;
  leader_ = nullptr;
  for (AIAgent* const agent : Agents()) {
    if (agent != &leaving) {
      leader_ = agent;
      break;
    }
  }
  safeKeeper_.Restart();
}

void BehaviourGroupPredators::OnAgentRemoved(AIAgent& agent) {
  HandOverLeader(agent);
  currentState->OnAgentRemoved(agent, *this);
  const int64_t raised = static_cast<int64_t>(fear) + PackData().killAddFear;
  fear = static_cast<int32_t>(std::clamp<int64_t>(raised, 0, std::numeric_limits<int32_t>::max()));
}

void BehaviourGroupPredators::OnAgentDeleted(AIAgent& agent) {
  HandOverLeader(agent);
  currentState->OnAgentDeleted(agent, *this);
}

void BehaviourGroupPredators::OnAnimEvent(AIAgent& agent, int32_t eventId) {
  if (eventId == kAttackEndedEvent) currentState->OnAnimEvent(agent, *this);
}

void BehaviourGroupPredators::Simulate(float dt) {
  if (group_ == nullptr) return;
  if (leader_ != nullptr) group_->SetPosition(leader_->GetPosition());
  currentState->Update(dt, *this);
  alerted.FreeRetired();
}

void BehaviourGroupPredators::PlaceAgentsInSimpleLOD(float dt) {
  placementTimer_ -= dt;
  if (!(placementTimer_ < 0.0f) || leader_ == nullptr) return;
  const Vector3 leaderAt = leader_->GetPosition();
  const Vector3 centre = group_->Position();
  for (AIAgent* const agent : Agents()) {
    if (agent == leader_ || agent->Character().IsDead()) continue;
    Vector3 at = centre + (agent->GetPosition() - leaderAt);
    at.y = agent->Character().SurfaceHeightAboveWater(at.x, at.z);
    agent->Character().PlaceAt(at);
  }
  Vector3 at = centre;
  at.y = leader_->Character().SurfaceHeightAboveWater(at.x, at.z);
  leader_->Character().PlaceAt(at);
  placementTimer_ = kPlacementPeriod;
}

void BehaviourGroupPredators::SimulateSimple(float dt) {
  if (group_ == nullptr) return;
  PlaceAgentsInSimpleLOD(dt);
  currentState->UpdateSimple(dt, *this);
  alerted.FreeRetired();
  if (!hasGroupTarget) return;
  const Vector3 offset = groupTarget - group_->Position();
  const float size = offset.Size();
  if (!(size > 0.0f)) return;
  group_->SetPosition(group_->Position() + offset * (dt * currentState->GetGroupSpeed(*this) / size));
}

void BehaviourGroupPredators::OnSimulationModeChanged() {
  placementTimer_ = kPlacementPeriod;
  if (group_ == nullptr) return;
  const BehaviourGroupPredatorsData& pack = PackData();
  PlaceAgentsAroundGroup(Agents(), group_->Position(), pack.groupRadius, pack.spawnMinDistanceBetweenAgents,
                         group_->World());
  if (!SimpleMode()) SendTargetsToAgents();
}

void BehaviourGroupPredators::SetGroupTarget(const Vector3& position) {
  AIWorld* const world = World();
  const AIPathGraphWorld* const paths = world != nullptr ? world->PathGraphWorld() : nullptr;
  if (paths == nullptr) return;
  const AINavFilter filter = LeaderFilter();
  const std::optional<Vector3> point =
      paths->NearestNavMeshPoint(position, predators::kTargetSearch, filter.includeFlags, filter.excludeFlags);
  if (!point) return;
  groupTarget = *point;
  PathToGroupTarget();
}

bool BehaviourGroupPredators::PathToGroupTarget() {
  AIWorld* const world = World();
  const AIPathGraphWorld* const paths = world != nullptr ? world->PathGraphWorld() : nullptr;
  if (paths == nullptr) return false;
  const AINavFilter filter = LeaderFilter();
  const Vector3 from = leader_ != nullptr ? leader_->GetPosition() : Position();
  AIPathAnswer path = paths->FindPath(from, groupTarget, filter.includeFlags, filter.excludeFlags);
  if (path.status > 1 || path.points.empty()) return false;
  pathEnd = path.points.back();
  groupPath = std::move(path);
  hasGroupTarget = true;
  return true;
}

void BehaviourGroupPredators::UpdateGroupTarget() {
  const Vector3 leaderAt = leader_ != nullptr ? leader_->GetPosition() : Position();
  if (hasGroupTarget) {
    if ((leaderAt - pathEnd).Size() >= predators::kPathEndReach) return;
    if ((pathEnd - groupTarget).Size() >= predators::kPartialPathGap) {
      // The path stopped short: walked to its end, the pack asks again.
      hasGroupTarget = false;
      PathToGroupTarget();
      return;
    }
  }
  hasGroupTarget = false;
  lifeCycle.ChooseNextGroupTarget(*this);
}

void BehaviourGroupPredators::SendTargetsToAgents() {
  for (AIAgent* const agent : Agents()) {
    if (const std::optional<Vector3> point = currentState->TargetPointFor(*agent, *this)) {
      agent->SendToHL(AIMsgSetTarget(*point));
    }
  }
}

void BehaviourGroupPredators::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  if (id == ids.needDirection) {
    if (currentState != &eating) return;
    const auto& asked = static_cast<const AIMsgNeedDirection&>(message);
    const ::Entity* const carcass = eating.carcass.Get();
    if (carcass == nullptr || asked.agent == nullptr || World() == nullptr) {
      asked.direction = Vector3(0.0f, 0.0f, 0.0f);
      return;
    }
    const Vector3 toward = World()->Perception().Position(*carcass) - asked.agent->GetPosition();
    const float length = toward.Size();
    asked.direction = length > FLT_MIN ? toward * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
  } else if (id == ids.hlNeedsTarget) {
    AIAgent* const asking = static_cast<const AIMsgHlNeedsTarget&>(message).agent;
    if (asking == nullptr) return;
    if (const std::optional<Vector3> point = currentState->TargetPointFor(*asking, *this)) {
      asking->SendToHL(AIMsgSetTarget(*point));
    }
  } else if (id == ids.onSafeModeFinished) {
    safeKeeper_.Restart();
  }
}

std::optional<Vector3> BehaviourGroupPredators::GetSpawnPosition() {
  if (lifeCycle.currentZone == nullptr || group_ == nullptr) return std::nullopt;
  const std::span<AIAgent* const> agents = Agents();
  if (agents.size() >= kMaxPackSize) {
    if (capReported_) return std::nullopt;
    capReported_ = true;
    LstF("A pack of %zu at [%.1f, %.1f] takes no more animals: %zu is the most a pack can besiege with",
         agents.size(), static_cast<double>(Position().x), static_cast<double>(Position().z), kMaxPackSize);
    return std::nullopt;
  }
  const BehaviourGroupPredatorsData& pack = PackData();
  const Vector3 centre = leader_ != nullptr ? leader_->GetPosition() : lifeCycle.currentZone->centre;
  const float radius = leader_ != nullptr ? pack.groupRadius : lifeCycle.currentZone->radius;
  const AIWorld& world = group_->World();
  const AIPathGraphWorld* const paths = world.PathGraphWorld();
  const AINavFilter filter = SpawnFilter();
  for (int32_t attempt = 0; attempt < predators::kSpawnTries; ++attempt) {
    const std::optional<Vector3> point =
        FindRandomNavPoint(centre, radius, paths, world.Perception(), predators::kPointDraws, filter);
    if (!point) continue;
    const bool fits = std::all_of(agents.begin(), agents.end(), [&](const AIAgent* agent) {
      const float apart = predators::Horizontal(*point, agent->GetPosition());
      if (apart < pack.spawnMinDistanceBetweenAgents) return false;
      const AIPathAnswer path = paths->FindPath(*point, agent->GetPosition(), filter.includeFlags, filter.excludeFlags);
      return path.status == 0 && !(predators::PathLength(path) > 2.0f * apart);
    });
    if (fits) return point;
  }
  return std::nullopt;
}

::Entity* BehaviourGroupPredators::FindCarcass(const Vector3& centre, float radius) const {
  const AIWorld* const world = World();
  if (world == nullptr) return nullptr;
  const AIPerception& perception = world->Perception();
  AICandidateList candidates;
  CollectTargetCandidates(perception, centre, radius, candidates);
  ::Entity* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (int32_t i = 0; i < candidates.Count(); ++i) {
    ::Entity* const entity = candidates.At(i);
    if (!IsEdibleCarcass(entity) || IsGroupMember(entity)) continue;
    const float distance = predators::Horizontal(perception.Position(*entity), centre);
    if (distance < nearestDistance) nearestDistance = distance, nearest = entity;
  }
  return nearest;
}

::Entity* BehaviourGroupPredators::FindCarcassNearLeader() const {
  if (leader_ == nullptr) return nullptr;
  return FindCarcass(leader_->GetPosition(), PackData().preyAttractionRange);
}

bool BehaviourGroupPredators::IsEdibleCarcass(const ::Entity* entity) const {
  const AIWorld* const world = World();
  if (entity == nullptr || world == nullptr) return false;
  const AIPerception& perception = world->Perception();
  return perception.IsDead(*entity) && !perception.BodyHidden(*entity);
}

bool BehaviourGroupPredators::IsSoldier(const ::Entity* entity) const {
  const AIWorld* const world = World();
  return entity != nullptr && world != nullptr && world->Perception().IsPerson(*entity);
}

bool BehaviourGroupPredators::IsGroupMember(const ::Entity* entity) const {
  if (entity == nullptr) return false;
  for (AIAgent* const agent : Agents()) {
    if (agent->Character().AsEntity() == entity) return true;
  }
  if (group_ != nullptr) {
    for (AIAgent* const agent : group_->RemovedAgents()) {
      if (agent->Character().AsEntity() == entity) return true;
    }
  }
  return false;
}

bool BehaviourGroupPredators::IsAnyAgentAlerted() const {
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLPredator* const hl = predators::PredatorHL(*agent);
    if (hl != nullptr && hl->IsAlerted()) return true;
  }
  return false;
}

::Entity* BehaviourGroupPredators::FirstAgentTargetMan() const {
  const AIWorld* const world = World();
  if (world == nullptr) return nullptr;
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLPredator* const hl = predators::PredatorHL(*agent);
    ::Entity* target = nullptr;
    float alert = 0.0f;
    if (hl != nullptr && hl->GetCurrentTarget(target, alert) && world->Perception().IsManOrCreature(*target)) {
      return target;
    }
  }
  return nullptr;
}

::Entity* BehaviourGroupPredators::FirstAgentTargetSoldier() const {
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLPredator* const hl = predators::PredatorHL(*agent);
    ::Entity* target = nullptr;
    float alert = 0.0f;
    if (hl != nullptr && hl->GetCurrentTarget(target, alert) && IsSoldier(target)) return target;
  }
  return nullptr;
}

bool BehaviourGroupPredators::IsTargetEscaping(const ::Entity& target, Vector3& remembered, float elapsed) const {
  const AIWorld* const world = World();
  if (world == nullptr) return false;
  const Vector3 now = world->Perception().Position(target);
  const Vector3 moved = now - remembered;
  const float speed = elapsed > 0.0f ? moved.Size() / elapsed : 0.0f;
  remembered = now;
  const Vector3 fromGroup = now - Position();
  return speed >= PackData().targetEscapingSpeed &&
         moved.x * fromGroup.x + moved.y * fromGroup.y + moved.z * fromGroup.z > 0.0f;
}

::Entity* BehaviourGroupPredators::NearestKnownFireplace(const AIAgent& agent, const Vector3& point,
                                                         std::optional<float> range) const {
  const AITargetSystem* const targets = agent.TargetSystem();
  if (targets == nullptr) return nullptr;
  const AIPerception& perception = agent.World().Perception();
  ::Entity* nearest = nullptr;
  float nearestDistance = range.value_or(std::numeric_limits<float>::max());
  for (const AITargetRecord& record : targets->Targets()) {
    if (record.entity == nullptr || !perception.IsFireplace(*record.entity)) continue;
    const float distance = (perception.Position(*record.entity) - point).Size();
    if (distance < nearestDistance) nearestDistance = distance, nearest = record.entity;
  }
  return nearest;
}

void BehaviourGroupPredators::GetDebugText(std::vector<std::string>& lines) {
  if (!name_.empty()) lines.push_back("Behaviour Predators: " + name_);
  if (!PackData().schedule.empty()) lifeCycle.schedule.AddDebugLines(lines, PackData().schedule, DayTime());
}

}  // namespace zrn
