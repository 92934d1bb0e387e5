#include "ai/behaviours/wild_herbivores_group.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/animal_territories.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace wild_herbivores {

constexpr int32_t kPointDraws = 10;
constexpr int32_t kSpawnTries = 50;
constexpr float kTargetSearch = 20.0f;
constexpr float kPathEndReach = 10.0f;
constexpr float kPartialPathGap = 5.0f;
constexpr float kThreatWindow = 5.0f;
constexpr size_t kMostWaterEdges = 8;
constexpr float kMostWaterEdgeLength = 20.0f;
constexpr uint16_t kSpawnExcludeFlags = 0x8FB2;
constexpr uint16_t kTerritoryExcludeFlags = 0x8FB6;
// The engine log's channel of the navigation failures a herd meets.
constexpr uint32_t kNavigationLogChannel = 32;

float FloatOr(const ParamEntry& owner, const char* key, float fallback) {
  const float value = AIFloatOr(owner, key, fallback);
  return std::isfinite(value) ? value : fallback;
}

float Horizontal(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

float PathLength(const AIPathAnswer& path) {
  float length = 0.0f;
  for (size_t i = 1; i < path.points.size(); ++i) length += (path.points[i] - path.points[i - 1]).Size();
  return length;
}

const AIBehaviourHLWildHerbivore* HerbivoreHL(const AIAgent& agent) {
  const AIBehaviourHL* const hl = agent.HighLevelBehaviour();
  return hl != nullptr && hl->GetFactoryEntry() == &AIBehaviourHLWildHerbivore::FactoryEntry()
             ? static_cast<const AIBehaviourHLWildHerbivore*>(hl)
             : nullptr;
}

bool Drinks(AIAgent& agent) {
  AIMsgIsDrinking drinking;
  if (AIBehaviour* const behaviour = agent.CurrentBehaviour()) behaviour->HandleMessage(drinking);
  return drinking.reply;
}

const BehaviourGroupWildHerbivoresData kDefaults;

const char* NeedWord(AnimalNeed need) {
  switch (need) {
    case kNeedGraze: return "grazes";
    case kNeedRest: return "rests";
    case kNeedDrink: return "drinks";
    default: return "feeds";
  }
}

}  // namespace wild_herbivores

void BehaviourGroupWildHerbivoresData::Load(const ParamEntry& templateClass, AIWorld&) {
  using wild_herbivores::FloatOr;
  alertDistributionSpeed = FloatOr(templateClass, "alertDistributionSpeed", 20.0f);
  catchUpTestDelay = FloatOr(templateClass, "catchUpTestDelay", 4.0f);
  catchUpStartRadius = FloatOr(templateClass, "catchUpStartRadius", 30.0f);
  catchUpTargetRadius = FloatOr(templateClass, "catchUpTargetRadius", 7.0f);
  groupRadius = FloatOr(templateClass, "groupRadius", 10.0f);
  spawnMinDistanceBetweenAgents = FloatOr(templateClass, "spawnMinDistanceBetweenAgents", 3.0f);
  agentPathLength = FloatOr(templateClass, "agentPathLength", 20.0f);
  atNeedMinDuration = FloatOr(templateClass, "atNeedMinDuration", 60.0f);
  atNeedMaxDuration = FloatOr(templateClass, "atNeedMaxDuration", 120.0f);
  singleAgentSafeKeeperDelayMin = FloatOr(templateClass, "singleAgentSafeKeeperDelayMin", 5.0f);
  singleAgentSafeKeeperDelayMax = FloatOr(templateClass, "singleAgentSafeKeeperDelayMax", 10.0f);
  safeKeeperIntervalMin = FloatOr(templateClass, "safeKeeperIntervalMin", 5.0f);
  safeKeeperIntervalMax = FloatOr(templateClass, "safeKeeperIntervalMax", 10.0f);
  grazingGroupSpeed = FloatOr(templateClass, "grazingGroupSpeed", 1.0f);
  runningGroupSpeed = FloatOr(templateClass, "runningGroupSpeed", 10.0f);
  runAwayGroupDistance = FloatOr(templateClass, "runAwayGroupDistance", 30.0f);
  schedule = LoadLifeCycleSchedule(templateClass);
  if (schedule.empty()) {
    LstF("%s: no \"LifeCycleDayTime\" activity, the herd template is not used", templateClass.GetContext().CStr());
  }
}

const AIGroupBehaviour::Entry& BehaviourGroupWildHerbivores::FactoryEntry() {
  static const Entry entry =
      Entry::Init("WildHerbivores", MakeAIClass<AIGroupBehaviourData, BehaviourGroupWildHerbivoresData>,
                  MakeAIClass<AIGroupBehaviour, BehaviourGroupWildHerbivores>);
  return entry;
}

AINavFilter BehaviourGroupWildHerbivores::SpawnFilter() {
  AINavFilter filter;
  filter.excludeFlags = wild_herbivores::kSpawnExcludeFlags;
  return filter;
}

AINavFilter BehaviourGroupWildHerbivores::TerritoryFilter() {
  AINavFilter filter;
  filter.excludeFlags = wild_herbivores::kTerritoryExcludeFlags;
  return filter;
}

const BehaviourGroupWildHerbivoresData& BehaviourGroupWildHerbivores::HerdData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const BehaviourGroupWildHerbivoresData&>(*data_)
             : wild_herbivores::kDefaults;
}

std::span<AIAgent* const> BehaviourGroupWildHerbivores::Agents() const {
  if (group_ == nullptr) return {};
  return group_->Agents();
}

float BehaviourGroupWildHerbivores::DayTime() const {
  constexpr float kNoon = 0.5f;
  return group_ != nullptr ? group_->World().TimeOfDay() : kNoon;
}

void BehaviourGroupWildHerbivores::SendToEveryHL(const AIMessage& message) const {
  for (AIAgent* const agent : Agents()) agent->SendToHL(message);
}

AINavFilter BehaviourGroupWildHerbivores::LeaderFilter() const {
  return leader_ != nullptr ? AgentNavFilter(*leader_, TerritoryFilter()) : TerritoryFilter();
}

void BehaviourGroupWildHerbivores::SetData(const AIGroupBehaviourData* data) {
  AIGroupBehaviour::SetData(data);
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  catchUp_.Configure(herd.catchUpTestDelay, herd.catchUpStartRadius, herd.catchUpTargetRadius);
  safeKeeper_.Configure(herd.singleAgentSafeKeeperDelayMin, herd.singleAgentSafeKeeperDelayMax,
                        herd.safeKeeperIntervalMin, herd.safeKeeperIntervalMax);
  safeKeeper_.Restart();
}

void BehaviourGroupWildHerbivores::SetTerritory(const Ref<Territory>& territory) {
  territory_ = territory;
  if (territory_ == nullptr) return;
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  if (!herd.schedule.empty()) need_ = schedule_.Start(herd.schedule, DayTime());
  currentZone_ = ChooseZoneForNeed(*territory_, need_, currentZone_, false);
}

void BehaviourGroupWildHerbivores::OnAgentAdded(AIAgent& agent) {
  // An animal whose template failed joins the list and nothing more.
  if (!agent.Template().valid) return;
  if (group_ != nullptr) catchUp_.SetLastCheck(group_->World().NowMs());
  if (leader_ == nullptr) leader_ = &agent;
  if (territory_ == nullptr) {
    const AIZoneKindIds& kinds = TheAINames().zoneKinds;
    const int32_t herbivoreKinds[] = {kinds.rest, kinds.graze, kinds.water};
    if (const Ref<Territory> generated =
            GenerateTerritory(&agent.World(), agent.GetPosition(), herbivoreKinds, std::nullopt, TerritoryFilter())) {
      SetTerritory(generated);
    }
  }
  if (const std::optional<int32_t> mode = CalmModeToJoin()) agent.SendToHL(AIMsgHerbivoreSetCalmMode(*mode));
}

std::optional<int32_t> BehaviourGroupWildHerbivores::CalmModeToJoin() const {
  if (herdState_ == kTravelling) return 2;
  if (herdState_ != kAtZone) return std::nullopt;
  switch (need_) {
    case kNeedGraze: return 0;
    case kNeedRest: return 1;
    case kNeedDrink: return 3;
    default: return std::nullopt;
  }
}

void BehaviourGroupWildHerbivores::HandOverLeader(const AIAgent& leaving) {
  offsets_.erase(std::remove_if(offsets_.begin(), offsets_.end(), [&](const auto& kept) { return kept.first == &leaving; }),
                 offsets_.end());
  if (leader_ != &leaving) return;
  leader_ = nullptr;
  for (AIAgent* const agent : Agents()) {
    if (agent != &leaving && agent->Template().valid) {
      leader_ = agent;
      break;
    }
  }
  safeKeeper_.Restart();
}

bool BehaviourGroupWildHerbivores::IsAnyAgentAlerted() const {
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLWildHerbivore* const hl = wild_herbivores::HerbivoreHL(*agent);
    if (hl != nullptr && hl->AlertSystem().Level() > 2) return true;
  }
  return false;
}

void BehaviourGroupWildHerbivores::Simulate(float dt) {
  if (group_ == nullptr) return;
  if (leader_ != nullptr) group_->SetPosition(leader_->GetPosition());
  if (herdState_ == kAtZone) catchUp_.Update(Agents(), leader_, group_->World().NowMs());
  if (herdState_ == kEscaping) {
    UpdateEscaping();
  } else {
    if (IsAnyAgentAlerted()) StartEscape();
    if (herdState_ == kEscaping) {
      UpdateEscaping();
    } else {
      const bool changed = UpdateSchedule();
      safeKeeper_.Update(dt, Agents());
      if (!changed) UpdateGroupTarget();
    }
  }
  DistributeAlertIncrease(dt);
}

void BehaviourGroupWildHerbivores::DistributeAlertIncrease(float dt) {
  SendToEveryHL(AIMsgDistributeAlertIncrease(dt * HerdData().alertDistributionSpeed));
}

void BehaviourGroupWildHerbivores::LockAlertSystem() {
  if (alertLocked_) return;
  SendToEveryHL(AIMsgLockAlertSystem(kEscapeAlertLevel));
  alertLocked_ = true;
}

void BehaviourGroupWildHerbivores::UnlockAlertSystem() {
  SendToEveryHL(AIMsgUnlockAlertSystem());
  alertLocked_ = false;
}

void BehaviourGroupWildHerbivores::StartEscape() {
  LockAlertSystem();
  herdState_ = kEscaping;
  const Vector3 danger = UpdateEscapePlan();
  // An admin follows the herds in the report log: one line when a herd
  // takes flight, arrives or calms down.
  if (group_ != nullptr && currentZone_ != nullptr) {
    const Vector3 at = group_->Position();
    LstF("Herd of %zu at [%.1f, %.1f]: flees from [%.1f, %.1f] to its zone at [%.1f, %.1f]", Agents().size(),
         static_cast<double>(at.x), static_cast<double>(at.z), static_cast<double>(danger.x),
         static_cast<double>(danger.z), static_cast<double>(currentZone_->centre.x),
         static_cast<double>(currentZone_->centre.z));
  }
  BroadcastCalmMode();
}

Vector3 BehaviourGroupWildHerbivores::UpdateEscapePlan() {
  if (group_ == nullptr) return {};
  Vector3 danger = group_->Position();
  float bestScore = -std::numeric_limits<float>::max();
  const AIPerception& perception = group_->World().Perception();
  for (AIAgent* const agent : Agents()) {
    const AITargetSystem* const targets = agent->TargetSystem();
    if (targets == nullptr) continue;
    float score = 0.0f;
    const AITargetRecord* const best =
        targets->BestTarget(wild_herbivores::kThreatWindow, wild_herbivores::kThreatWindow, &score);
    if (best == nullptr || best->entity == nullptr || !(score > bestScore)) continue;
    bestScore = score;
    danger = perception.Position(*best->entity);
  }
  if (territory_ == nullptr || territory_->zones.empty()) return danger;
  Ref<Territory::Zone> farthest;
  float farthestSquared = 0.0f;
  for (const Ref<Territory::Zone>& zone : territory_->zones) {
    if (zone == currentZone_) continue;
    const Vector3 offset = zone->centre - danger;
    const float squared = offset.Dot(offset);
    if (squared > farthestSquared) farthestSquared = squared, farthest = zone;
  }
  currentZone_ = farthest != nullptr ? farthest : territory_->zones.front();
  Vector3 target = currentZone_->centre;
  if (leader_ != nullptr) target.y = leader_->Character().SurfaceHeightAboveWater(target.x, target.z);
  SetGroupTarget(target);
  return danger;
}

bool BehaviourGroupWildHerbivores::InZone(const Vector3& point, const Territory::Zone& zone) const {
  return wild_herbivores::Horizontal(point, zone.centre) <= zone.radius;
}

bool BehaviourGroupWildHerbivores::EscapeZoneSafe() const {
  if (currentZone_ == nullptr) return false;
  for (AIAgent* const agent : Agents()) {
    if (!(wild_herbivores::Horizontal(agent->GetPosition(), currentZone_->centre) < currentZone_->radius)) continue;
    const AITargetSystem* const targets = agent->TargetSystem();
    if (targets != nullptr &&
        targets->BestTarget(wild_herbivores::kThreatWindow, wild_herbivores::kThreatWindow) != nullptr)
      return false;
  }
  return true;
}

void BehaviourGroupWildHerbivores::UpdateEscaping() {
  if (!EscapeZoneSafe()) UpdateEscapePlan();
  const std::span<AIAgent* const> agents = Agents();
  if (alertLocked_ && currentZone_ != nullptr &&
      std::all_of(agents.begin(), agents.end(), [&](const AIAgent* agent) {
        return InZone(agent->GetPosition(), *currentZone_);
      })) {
    UnlockAlertSystem();
  }
  if (!IsAnyAgentAlerted()) EndEscape();
}

void BehaviourGroupWildHerbivores::EndEscape() {
  if (group_ != nullptr) {
    const Vector3 at = group_->Position();
    LstF("Herd of %zu at [%.1f, %.1f]: calm again", Agents().size(), static_cast<double>(at.x),
         static_cast<double>(at.z));
  }
  hasGroupTarget_ = false;
  herdState_ = kTravelling;
  if (territory_ != nullptr) currentZone_ = ChooseZoneForNeed(*territory_, need_, {}, false);
  UpdateGroupTarget();
  BroadcastCalmMode();
}

bool BehaviourGroupWildHerbivores::UpdateSchedule() {
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  bool changed = false;
  AnimalNeed next = need_;
  if (!herd.schedule.empty() && schedule_.Advance(herd.schedule, DayTime(), next)) {
    need_ = next;
    herdState_ = kTravelling;
    if (territory_ != nullptr) currentZone_ = ChooseZoneForNeed(*territory_, need_, currentZone_, false);
    changed = true;
  } else if (herdState_ == kTravelling && leader_ != nullptr && currentZone_ != nullptr &&
             wild_herbivores::Horizontal(leader_->GetPosition(), currentZone_->centre) < currentZone_->radius) {
    herdState_ = kAtZone;
    changed = true;
    const Vector3 at = leader_->GetPosition();
    LstF("Herd of %zu at [%.1f, %.1f]: %s in its zone at [%.1f, %.1f]", Agents().size(), static_cast<double>(at.x),
         static_cast<double>(at.z), wild_herbivores::NeedWord(need_), static_cast<double>(currentZone_->centre.x),
         static_cast<double>(currentZone_->centre.z));
  }
  if (changed) {
    hasGroupTarget_ = false;
    UpdateGroupTarget();
    BroadcastCalmMode();
  }
  return changed;
}

void BehaviourGroupWildHerbivores::SetGroupTarget(const Vector3& position) {
  if (group_ == nullptr) return;
  const AIPathGraphWorld* const paths = group_->World().PathGraphWorld();
  const AINavFilter filter = LeaderFilter();
  const std::optional<Vector3> point =
      paths != nullptr ? paths->NearestNavMeshPoint(position, wild_herbivores::kTargetSearch, filter.includeFlags,
                                                    filter.excludeFlags)
                       : std::nullopt;
  if (!point) {
    EngineLog(kLogWarning, wild_herbivores::kNavigationLogChannel, "SetGroupTarget::SamplePosition failed, pos=(%f, %f, %f)",
              static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z));
    return;
  }
  groupTarget_ = *point;
  const Vector3 from = leader_ != nullptr ? leader_->GetPosition() : group_->Position();
  AIPathAnswer path = paths->FindPath(from, groupTarget_, filter.includeFlags, filter.excludeFlags);
  if (path.status > 1 || path.points.empty()) {
    EngineLog(kLogWarning, wild_herbivores::kNavigationLogChannel, "SetGroupTarget::FindPath failed, from=(%f, %f, %f), to=(%f, %f, %f)",
              static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(from.z),
              static_cast<double>(groupTarget_.x), static_cast<double>(groupTarget_.y),
              static_cast<double>(groupTarget_.z));
    return;
  }
  pathEnd_ = path.points.back();
  groupPath_ = std::move(path);
  hasGroupTarget_ = true;
}

void BehaviourGroupWildHerbivores::UpdateGroupTarget() {
  if (!hasGroupTarget_) {
    ChooseNextGroupTarget();
    return;
  }
  AIAgent* arrived = nullptr;
  for (AIAgent* const agent : Agents()) {
    if ((agent->GetPosition() - pathEnd_).Size() < wild_herbivores::kPathEndReach) {
      arrived = agent;
      break;
    }
  }
  if (arrived == nullptr) return;
  if ((pathEnd_ - groupTarget_).Size() < wild_herbivores::kPartialPathGap) {
    ChooseNextGroupTarget();
    return;
  }
  hasGroupTarget_ = false;
  const AIPathGraphWorld* const paths = group_->World().PathGraphWorld();
  const AINavFilter filter = LeaderFilter();
  const Vector3 from = arrived->GetPosition();
  AIPathAnswer path =
      paths != nullptr ? paths->FindPath(from, groupTarget_, filter.includeFlags, filter.excludeFlags) : AIPathAnswer{};
  if (path.status > 1 || path.points.empty()) {
    EngineLog(kLogWarning, wild_herbivores::kNavigationLogChannel, "UpdateGroupTarget::FindPath failed, from=(%f, %f, %f), to=(%f, %f, %f)",
              static_cast<double>(from.x), static_cast<double>(from.y), static_cast<double>(from.z),
              static_cast<double>(groupTarget_.x), static_cast<double>(groupTarget_.y),
              static_cast<double>(groupTarget_.z));
    return;
  }
  pathEnd_ = path.points.back();
  groupPath_ = std::move(path);
  hasGroupTarget_ = true;
}

void BehaviourGroupWildHerbivores::ChooseNextGroupTarget() {
  hasGroupTarget_ = false;
  if (herdState_ == kEscaping) {
    UpdateEscapePlan();
    return;
  }
  if (currentZone_ == nullptr || group_ == nullptr) return;
  const AIWorld& world = group_->World();
  const AINavFilter filter = LeaderFilter();
  const std::optional<Vector3> point = FindRandomNavPoint(currentZone_->centre, currentZone_->radius,
                                                          world.PathGraphWorld(), world.Perception(),
                                                          wild_herbivores::kPointDraws, filter);
  if (!point) return;
  groupTarget_ = *point;
  const Vector3 from = leader_ != nullptr ? leader_->GetPosition() : group_->Position();
  AIPathAnswer path = world.PathGraphWorld()->FindPath(from, groupTarget_, filter.includeFlags, filter.excludeFlags);
  if (path.status > 1 || path.points.empty()) return;
  pathEnd_ = path.points.back();
  groupPath_ = std::move(path);
  hasGroupTarget_ = true;
}

void BehaviourGroupWildHerbivores::BroadcastCalmMode() {
  int32_t mode = 0;
  if (herdState_ == kAtZone) {
    mode = need_ == kNeedRest ? 1 : need_ == kNeedDrink ? 3 : 0;
  } else if (herdState_ == kTravelling) {
    mode = 2;
    safeKeeper_.Restart();
  }
  SendToEveryHL(AIMsgHerbivoreSetCalmMode(mode));
  SendTargetsToAgents();
}

void BehaviourGroupWildHerbivores::SendTargetsToAgents() {
  for (AIAgent* const agent : Agents()) {
    if (const std::optional<Vector3> point = TargetPointFor(*agent)) agent->SendToHL(AIMsgSetTarget(*point));
  }
}

std::optional<Vector3> BehaviourGroupWildHerbivores::TargetPointFor(AIAgent& agent) const {
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  const AIWorld& world = agent.World();
  const AINavFilter filter = AgentNavFilter(agent, TerritoryFilter());
  if (herdState_ != kEscaping) {
    if (wild_herbivores::Drinks(agent)) {
      const std::optional<DrinkingSpot> spot = FindDrinkingSpot();
      if (!spot) return std::nullopt;
      if (AIBehaviour* const behaviour = agent.CurrentBehaviour()) behaviour->HandleMessage(AIMsgSetDirection(spot->direction));
      return spot->point;
    }
    if (currentZone_ == nullptr || groupPath_.status > 1) return std::nullopt;
    const Vector3 leaderAt = leader_ != nullptr ? leader_->GetPosition() : agent.GetPosition();
    const std::optional<std::pair<Vector3, size_t>> nearest = NearestPointOnPath(groupPath_.points, leaderAt);
    if (!nearest) return std::nullopt;
    const Vector3 ahead = PointAheadOnPath(groupPath_.points, nearest->first, nearest->second, herd.agentPathLength);
    return RandomNavPointToward(ahead, herd.groupRadius, world.PathGraphWorld(), world.Perception(), filter);
  }
  if (groupPath_.status > 1 || currentZone_ == nullptr) return std::nullopt;
  if (wild_herbivores::Horizontal(agent.GetPosition(), currentZone_->centre) < currentZone_->radius) return std::nullopt;
  return RandomNavPointToward(groupTarget_, herd.groupRadius, world.PathGraphWorld(), world.Perception(), filter);
}

std::optional<BehaviourGroupWildHerbivores::DrinkingSpot> BehaviourGroupWildHerbivores::FindDrinkingSpot() const {
  if (currentZone_ == nullptr || group_ == nullptr) return std::nullopt;
  const AIPathGraphWorld* const paths = group_->World().PathGraphWorld();
  if (paths == nullptr) return std::nullopt;
  const AINavFilter filter = LeaderFilter();
  const std::vector<AIMeshEdge> edges = paths->WaterEdges(currentZone_->centre, currentZone_->radius,
                                                          filter.includeFlags, filter.excludeFlags,
                                                          wild_herbivores::kMostWaterEdges);
  if (edges.empty()) return std::nullopt;
  float total = 0.0f;
  for (const AIMeshEdge& edge : edges) total += (edge.to - edge.from).Size();
  total = std::min(total, wild_herbivores::kMostWaterEdgeLength);
  float e = RandomFloat() * total;
  for (const AIMeshEdge& edge : edges) {
    const float length = (edge.to - edge.from).Size();
    if (length < e) {
      e -= length;
      continue;
    }
    if (!(length > 0.0f)) return std::nullopt;
    const Vector3& a = edge.from;
    const Vector3& b = edge.to;
    const float f = e / length;
    const Vector3 normal = Vector3(b.z - a.z, a.y - b.y, a.x - b.x).Normalized();
    return DrinkingSpot{a + (a - b) * f + normal, normal * -1.0f};
  }
  return std::nullopt;
}

void BehaviourGroupWildHerbivores::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  if (message.GetId() == ids.hlNeedsTarget) {
    AIAgent* const asking = static_cast<const AIMsgHlNeedsTarget&>(message).agent;
    if (asking == nullptr) return;
    if (const std::optional<Vector3> point = TargetPointFor(*asking)) asking->SendToHL(AIMsgSetTarget(*point));
  } else if (message.GetId() == ids.onSafeModeFinished) {
    safeKeeper_.Restart();
  } else if (message.GetId() == ids.distributeAlert) {
    SendToEveryHL(message);
  }
}

void BehaviourGroupWildHerbivores::OnSimulationModeChanged() {
  placementTimer_ = kPlacementPeriod;
  offsets_.clear();
  if (group_ != nullptr) {
    const BehaviourGroupWildHerbivoresData& herd = HerdData();
    PlaceAgentsAroundGroup(Agents(), group_->Position(), herd.groupRadius, herd.spawnMinDistanceBetweenAgents,
                           group_->World());
  }
  SendToEveryHL(AIMsgSetAlertLevel(herdState_ == kEscaping ? kEscapeAlertLevel : 0));
  BroadcastCalmMode();
}

void BehaviourGroupWildHerbivores::SimulateSimple(float dt) {
  MoveAgentsInSimpleLOD(dt);
  DetectAlertedStateSimple();
  if (herdState_ != kEscaping) {
    UpdateSchedule();
    UpdateGroupTarget();
  }
  MoveGroupInSimpleLOD(dt);
}

void BehaviourGroupWildHerbivores::MoveAgentsInSimpleLOD(float dt) {
  if (leader_ == nullptr || group_ == nullptr) return;
  if (offsets_.empty()) {
    for (AIAgent* const agent : Agents()) offsets_.emplace_back(agent, agent->GetPosition() - leader_->GetPosition());
  }
  placementTimer_ -= dt;
  if (placementTimer_ > 0.0f) return;
  placementTimer_ = kPlacementPeriod;
  for (const auto& [agent, offset] : offsets_) {
    Vector3 at = group_->Position() + (agent == leader_ ? Vector3() : offset);
    at.y = agent->Character().SurfaceHeightAboveWater(at.x, at.z);
    agent->Character().PlaceAt(at);
  }
}

const AIGroup* BehaviourGroupWildHerbivores::ClosestEnemyGroup(float radius) const {
  if (leader_ == nullptr || group_ == nullptr) return nullptr;
  std::vector<AIGroup*> near;
  group_->World().GroupsInRadius(leader_->GetPosition(), radius, near);
  const AIGroup* closest = nullptr;
  float closestDistance = radius;
  for (const AIGroup* const other : near) {
    if (other == group_ || group_->IsFriendOf(*other)) continue;
    const float distance = wild_herbivores::Horizontal(other->Position(), group_->Position());
    if (distance < closestDistance) closestDistance = distance, closest = other;
  }
  return closest;
}

void BehaviourGroupWildHerbivores::DetectAlertedStateSimple() {
  if (herdState_ == kEscaping) {
    if (group_ != nullptr && currentZone_ != nullptr &&
        wild_herbivores::Horizontal(group_->Position(), currentZone_->centre) < currentZone_->radius) {
      UnlockAlertSystem();
      EndEscape();
    }
    return;
  }
  if (ClosestEnemyGroup(HerdData().runAwayGroupDistance) != nullptr) StartEscape();
}

void BehaviourGroupWildHerbivores::MoveGroupInSimpleLOD(float dt) {
  if (!hasGroupTarget_ || group_ == nullptr) return;
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  const Vector3 offset = groupTarget_ - group_->Position();
  const float size = offset.Size();
  if (!(size > 0.0f)) return;
  const float speed = herdState_ == kEscaping ? herd.runningGroupSpeed : herd.grazingGroupSpeed;
  group_->SetPosition(group_->Position() + offset * (speed * dt / size));
}

std::optional<Vector3> BehaviourGroupWildHerbivores::GetSpawnPosition() {
  if (currentZone_ == nullptr || group_ == nullptr) return std::nullopt;
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  const Vector3 centre = leader_ != nullptr ? leader_->GetPosition() : currentZone_->centre;
  const float radius = leader_ != nullptr ? herd.groupRadius : currentZone_->radius;
  const AIWorld& world = group_->World();
  const AIPathGraphWorld* const paths = world.PathGraphWorld();
  const AINavFilter filter = SpawnFilter();
  for (int32_t attempt = 0; attempt < wild_herbivores::kSpawnTries; ++attempt) {
    const std::optional<Vector3> point =
        FindRandomNavPoint(centre, radius, paths, world.Perception(), wild_herbivores::kPointDraws, filter);
    if (!point) continue;
    const std::span<AIAgent* const> agents = Agents();
    const bool fits = std::all_of(agents.begin(), agents.end(), [&](const AIAgent* agent) {
      const float apart = wild_herbivores::Horizontal(*point, agent->GetPosition());
      if (!(apart > herd.spawnMinDistanceBetweenAgents)) return false;
      const AIPathAnswer path = paths->FindPath(*point, agent->GetPosition(), filter.includeFlags, filter.excludeFlags);
      return path.status == 0 && wild_herbivores::PathLength(path) < 2.0f * apart;
    });
    if (fits) return point;
  }
  return std::nullopt;
}

void BehaviourGroupWildHerbivores::GetDebugText(std::vector<std::string>& lines) {
  if (!name_.empty()) lines.push_back("Behaviour Wild Herbivores: " + name_);
  schedule_.AddDebugLines(lines, HerdData().schedule, DayTime());
}

}  // namespace zrn
