/*
 * Holds what groups of hunting and grazing animals share: a leader, a territory, the need of the
 * hour and a common target. The schedule sets need_, need_ picks currentZone_, and a point of that
 * zone can become groupTarget with a path from the leader to it. Single animals get their own
 * targets by message, on request or all together. Group and leader positions are tied in two
 * directions: FollowLeader moves the group to the leader, while the simple LOD methods move the
 * group first and then place the animals around it.
 */
#include "ai/behaviours/animal_group_behaviour.h"

#include <algorithm>
#include <cmath>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/animal_territories.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "src/system/engine_log.h"

namespace zrn {
namespace animal_group {

constexpr int32_t kPointDraws = 10;
constexpr int32_t kSpawnTries = 50;
constexpr float kTargetSearch = 20.0f;
constexpr float kPathEndReach = 10.0f;
constexpr float kPartialPathGap = 5.0f;
constexpr uint16_t kSpawnExcludeFlags = 0x8FB2;
// The engine log's channel of the navigation failures a group meets.
constexpr uint32_t kNavigationLogChannel = 32;

// Paths of no point or one point have length 0, because the sum starts at the second point.
float PathLength(const AIPathAnswer& path) {
  float length = 0.0f;
  for (size_t i = 1; i < path.points.size(); ++i) length += (path.points[i] - path.points[i - 1]).Size();
  return length;
}

}  // namespace animal_group

void BehaviourGroupAnimalsData::LoadShared(const ParamEntry& templateClass, const char* groupWord) {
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
  schedule = LoadLifeCycleSchedule(templateClass);
  // An empty schedule is reported here, and the other values stay loaded. The methods that use the
  // schedule therefore test it for being empty before they read it.
  if (schedule.empty()) {
    LstF("%s: no \"LifeCycleDayTime\" activity, the %s template is not used", templateClass.GetContext().CStr(),
         groupWord);
  }
}

AINavFilter BehaviourGroupAnimals::SpawnFilter() {
  AINavFilter filter;
  filter.excludeFlags = animal_group::kSpawnExcludeFlags;
  return filter;
}

// Without a group the span is empty, so loops over the animals need no null check of their own.
std::span<AIAgent* const> BehaviourGroupAnimals::Agents() const {
  if (group_ == nullptr) return {};
  return group_->Agents();
}

AIWorld* BehaviourGroupAnimals::World() const { return group_ != nullptr ? &group_->World() : nullptr; }

Vector3 BehaviourGroupAnimals::Position() const { return group_ != nullptr ? group_->Position() : Vector3(); }

// Falls back from the leader to the group's position, and without a group to a default vector.
// Paths to the group target start here.
Vector3 BehaviourGroupAnimals::LeaderAt() const { return leader_ != nullptr ? leader_->GetPosition() : Position(); }

float BehaviourGroupAnimals::DayTime() const {
  constexpr float kNoon = 0.5f;
  return group_ != nullptr ? group_->World().TimeOfDay() : kNoon;
}

AINavFilter BehaviourGroupAnimals::LeaderFilter() const {
  return leader_ != nullptr ? AgentNavFilter(*leader_, kind_.pathFilter) : kind_.pathFilter;
}

void BehaviourGroupAnimals::SendToEveryHL(const AIMessage& message) const {
  for (AIAgent* const agent : Agents()) agent->SendToHL(message);
}

void BehaviourGroupAnimals::SetData(const AIGroupBehaviourData* data) {
  AIGroupBehaviour::SetData(data);
  const BehaviourGroupAnimalsData& shared = SharedData();
  catchUp_.Configure(shared.catchUpTestDelay, shared.catchUpStartRadius, shared.catchUpTargetRadius);
  safeKeeper_.Configure(shared.singleAgentSafeKeeperDelayMin, shared.singleAgentSafeKeeperDelayMax,
                        shared.safeKeeperIntervalMin, shared.safeKeeperIntervalMax);
  safeKeeper_.Restart();
}

// The need is set before the zone is picked, since PickZoneForNeed reads need_. A null territory
// leaves the current zone and need as they were.
void BehaviourGroupAnimals::SetTerritory(const Ref<Territory>& territory) {
  territory_ = territory;
  if (territory_ == nullptr) return;
  const BehaviourGroupAnimalsData& shared = SharedData();
  if (!shared.schedule.empty()) need_ = schedule_.Start(shared.schedule, DayTime());
  PickZoneForNeed(currentZone_);
}

void BehaviourGroupAnimals::OnAgentAdded(AIAgent& agent) {
  // An animal whose template failed joins the list and nothing more.
  if (!agent.Template().valid) return;
  if (group_ != nullptr) catchUp_.SetLastCheck(group_->World().NowMs());
  // The first animal with a valid template leads; later ones join behind it until HandOverLeader
  // clears or changes leader_.
  if (leader_ == nullptr) leader_ = &agent;
  if (territory_ == nullptr) {
    const AIZoneKindIds& ids = TheAINames().zoneKinds;
    const int32_t hunterKinds[] = {ids.rest, ids.graze, ids.huntingGround, ids.water};
    const int32_t grazerKinds[] = {ids.rest, ids.graze, ids.water};
    // Hunters get a hunting ground beside the rest, graze and water zones that grazers get as
    // well.
    const std::span<const int32_t> kinds = kind_.hunts ? std::span<const int32_t>(hunterKinds) : grazerKinds;
    if (const Ref<Territory> generated =
            GenerateTerritory(&agent.World(), agent.GetPosition(), kinds, std::nullopt, kind_.pathFilter)) {
      SetTerritory(generated);
    }
  }
  // Comes after the territory step, so the need and zone picked there are already in place when
  // the animal is told the mode.
  TellCalmModeTo(agent);
}

// The leaving animal may still be in the list, so it is skipped by address. When no other animal
// has a valid template, leader_ stays null and the next valid one added takes over. The departure
// of an animal that does not lead changes nothing.
void BehaviourGroupAnimals::HandOverLeader(const AIAgent& leaving) {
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

void BehaviourGroupAnimals::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  if (message.GetId() == ids.hlNeedsTarget) {
    AIAgent* const asking = static_cast<const AIMsgHlNeedsTarget&>(message).agent;
    if (asking == nullptr) return;
    // The answer goes to the asking animal alone; when there is no point for it, no message is
    // sent.
    if (const std::optional<Vector3> point = TargetPointFor(*asking)) asking->SendToHL(AIMsgSetTarget(*point));
  } else if (message.GetId() == ids.onSafeModeFinished) {
    safeKeeper_.Restart();
  }
}

void BehaviourGroupAnimals::OnSimulationModeChanged() {
  // The animals are placed just below, so PlaceAgentsInSimpleLOD has to wait a full period before
  // it moves them again.
  placementTimer_ = kPlacementPeriod;
  if (group_ == nullptr) return;
  const BehaviourGroupAnimalsData& shared = SharedData();
  PlaceAgentsAroundGroup(Agents(), group_->Position(), shared.groupRadius, shared.spawnMinDistanceBetweenAgents,
                         group_->World());
}

void BehaviourGroupAnimals::GetDebugText(std::vector<std::string>& lines) {
  if (!name_.empty()) lines.push_back(std::string("Behaviour ") + kind_.title + ": " + name_);
  const BehaviourGroupAnimalsData& shared = SharedData();
  if (!shared.schedule.empty()) schedule_.AddDebugLines(lines, shared.schedule, DayTime());
}

std::optional<Vector3> BehaviourGroupAnimals::GetSpawnPosition() {
  if (currentZone_ == nullptr || group_ == nullptr) return std::nullopt;
  if (!TakesAnotherAnimal()) return std::nullopt;
  const BehaviourGroupAnimalsData& shared = SharedData();
  // The first animal may appear anywhere in the zone; once there is a leader, the others appear
  // within the group radius around it.
  const Vector3 centre = leader_ != nullptr ? leader_->GetPosition() : currentZone_->centre;
  const float radius = leader_ != nullptr ? shared.groupRadius : currentZone_->radius;
  const AIWorld& world = group_->World();
  const AIPathGraphWorld* const paths = world.PathGraphWorld();
  const AINavFilter filter = SpawnFilter();
  const std::span<AIAgent* const> agents = Agents();
  for (int32_t attempt = 0; attempt < animal_group::kSpawnTries; ++attempt) {
    const std::optional<Vector3> point =
        FindRandomNavPoint(centre, radius, paths, world.Perception(), animal_group::kPointDraws, filter);
    if (!point) continue;
    // Comparisons a NaN fails: such a point is never taken.
    const bool fits = std::all_of(agents.begin(), agents.end(), [&](const AIAgent* agent) {
      const float apart = HorizontalDistance(*point, agent->GetPosition());
      if (!(apart > shared.spawnMinDistanceBetweenAgents)) return false;
      const AIPathAnswer path = paths->FindPath(*point, agent->GetPosition(), filter.includeFlags, filter.excludeFlags);
      return path.status == 0 && animal_group::PathLength(path) < 2.0f * apart;
    });
    if (fits) return point;
  }
  return std::nullopt;
}

bool BehaviourGroupAnimals::AdvanceSchedule() {
  const std::vector<LifeCycleActivity>& schedule = SharedData().schedule;
  // The schedule writes into a copy, so need_ changes only when Advance reports a new activity.
  AnimalNeed next = need_;
  if (schedule.empty() || !schedule_.Advance(schedule, DayTime(), next)) return false;
  need_ = next;
  PickZoneForNeed(currentZone_);
  return true;
}

// Callers pass currentZone_ itself as the zone to avoid. That works because the member is assigned
// after ChooseZoneForNeed has returned.
void BehaviourGroupAnimals::PickZoneForNeed(const Ref<Territory::Zone>& avoid) {
  if (territory_ != nullptr) currentZone_ = ChooseZoneForNeed(*territory_, need_, avoid, kind_.hunts);
}

// True means that the leader is inside the zone's circle and the running activity keeps the group
// there. If the activity does not, another zone is picked for the same need and false is returned,
// so the group moves on.
bool BehaviourGroupAnimals::ArrivedToStay() {
  if (leader_ == nullptr || currentZone_ == nullptr ||
      !(HorizontalDistance(leader_->GetPosition(), currentZone_->centre) < currentZone_->radius)) {
    return false;
  }
  const std::vector<LifeCycleActivity>& schedule = SharedData().schedule;
  // A negative index reads as the first activity, and the size test below covers an empty
  // schedule.
  const size_t index = static_cast<size_t>(std::max(schedule_.Index(), 0));
  if (index < schedule.size() && schedule[index].stayInZone) return true;
  PickZoneForNeed(currentZone_);
  return false;
}

void BehaviourGroupAnimals::ReportNoPath(const char* step) const {
  const Vector3 from = LeaderAt();
  EngineLog(kLogWarning, animal_group::kNavigationLogChannel,
            "%s::FindPath failed, from=(%f, %f, %f), to=(%f, %f, %f)", step, static_cast<double>(from.x),
            static_cast<double>(from.y), static_cast<double>(from.z), static_cast<double>(groupTarget.x),
            static_cast<double>(groupTarget.y), static_cast<double>(groupTarget.z));
}

// The position is first moved to a mesh point within 20 that the leader's filter allows. When
// there is none, the earlier target and path stay in force.
void BehaviourGroupAnimals::SetGroupTarget(const Vector3& position) {
  const AIWorld* const world = World();
  const AIPathGraphWorld* const paths = world != nullptr ? world->PathGraphWorld() : nullptr;
  if (paths == nullptr) return;
  const AINavFilter filter = LeaderFilter();
  const std::optional<Vector3> point =
      paths->NearestNavMeshPoint(position, animal_group::kTargetSearch, filter.includeFlags, filter.excludeFlags);
  if (!point) {
    EngineLog(kLogWarning, animal_group::kNavigationLogChannel,
              "SetGroupTarget::SamplePosition failed, pos=(%f, %f, %f)", static_cast<double>(position.x),
              static_cast<double>(position.y), static_cast<double>(position.z));
    return;
  }
  groupTarget = *point;
  if (!PathToGroupTarget()) ReportNoPath("SetGroupTarget");
}

// Nothing is written on failure, so the path, its end and hasGroupTarget keep their earlier
// values; a caller that wants the old target dropped clears the flag first, as UpdateGroupTarget
// does.
bool BehaviourGroupAnimals::PathToGroupTarget() {
  const AIWorld* const world = World();
  const AIPathGraphWorld* const paths = world != nullptr ? world->PathGraphWorld() : nullptr;
  if (paths == nullptr) return false;
  const AINavFilter filter = LeaderFilter();
  AIPathAnswer path = paths->FindPath(LeaderAt(), groupTarget, filter.includeFlags, filter.excludeFlags);
  // Status 1 is accepted here besides 0, unlike in GetSpawnPosition: the path's end may lie short
  // of the target, and UpdateGroupTarget deals with the rest of the way.
  if (path.status > 1 || path.points.empty()) return false;
  // Has to be read before the path is moved into groupPath, which may leave the local points
  // empty.
  pathEnd = path.points.back();
  groupPath = std::move(path);
  hasGroupTarget = true;
  return true;
}

void BehaviourGroupAnimals::UpdateGroupTarget() {
  if (hasGroupTarget) {
    // Nothing happens until the leader is within 10 of the path's end.
    if (!((LeaderAt() - pathEnd).Size() < animal_group::kPathEndReach)) return;
    // With the target at 100 and the path's end at 60 on a line, the gap is 40 and a new path is
    // sought from where the leader stands. With the end at 97 the gap of 3 counts as arrival and
    // the next target is chosen. If the new path fails, the cleared flag makes the next call
    // choose another target.
    if (!((pathEnd - groupTarget).Size() < animal_group::kPartialPathGap)) {
      // The path stopped short: walked to its end, the group asks again.
      hasGroupTarget = false;
      if (!PathToGroupTarget()) ReportNoPath("UpdateGroupTarget");
      return;
    }
  }
  hasGroupTarget = false;
  ChooseNextGroupTarget();
}

// False stands for a missing zone or world, no walkable point or no path. In the last case
// groupTarget already holds the new point, although no path leads to it.
bool BehaviourGroupAnimals::AimAtCurrentZone() {
  const AIWorld* const world = World();
  if (currentZone_ == nullptr || world == nullptr) return false;
  const std::optional<Vector3> point =
      FindRandomNavPoint(currentZone_->centre, currentZone_->radius, world->PathGraphWorld(), world->Perception(),
                         animal_group::kPointDraws, LeaderFilter());
  if (!point) return false;
  groupTarget = *point;
  return PathToGroupTarget();
}

void BehaviourGroupAnimals::SendTargetsToAgents() {
  for (AIAgent* const agent : Agents()) {
    // An animal for which there is no point gets no message.
    if (const std::optional<Vector3> point = TargetPointFor(*agent)) agent->SendToHL(AIMsgSetTarget(*point));
  }
}

void BehaviourGroupAnimals::FollowLeader() {
  if (group_ != nullptr && leader_ != nullptr) group_->SetPosition(leader_->GetPosition());
}

void BehaviourGroupAnimals::PlaceAgentsInSimpleLOD(float dt) {
  placementTimer_ -= dt;
  // The timer is set again after a placement, so without a leader it keeps running down and the
  // first call that has one places the animals at once.
  if (placementTimer_ > 0.0f || leader_ == nullptr || group_ == nullptr) return;
  const Vector3 leaderAt = leader_->GetPosition();
  const Vector3 centre = group_->Position();
  for (AIAgent* const agent : Agents()) {
    if (agent == leader_ || agent->Character().IsDead()) continue;
    // Each animal keeps its horizontal offset from the leader's old place. With the leader at x =
    // 90, an animal at x = 93 and the group at x = 100, the animal goes to x = 103 and the leader
    // to 100. The height is then taken anew from the surface at that point.
    Vector3 at = centre + (agent->GetPosition() - leaderAt);
    at.y = agent->Character().SurfaceHeightAboveWater(at.x, at.z);
    agent->Character().PlaceAt(at);
  }
  Vector3 at = centre;
  at.y = leader_->Character().SurfaceHeightAboveWater(at.x, at.z);
  leader_->Character().PlaceAt(at);
  placementTimer_ = kPlacementPeriod;
}

// Moves the group in a straight line towards groupTarget, without following groupPath.
// hasGroupTarget is left set on arrival.
void BehaviourGroupAnimals::MoveGroupInSimpleLOD(float dt) {
  if (!hasGroupTarget || group_ == nullptr) return;
  const Vector3 offset = groupTarget - group_->Position();
  const float size = offset.Size();
  // At the target the offset has length 0, and the division below would have no valid result.
  if (!(size > 0.0f)) return;
  // The step is capped at the remaining distance so that the group cannot overshoot: at speed 5
  // and dt 0.5 it could cover 2.5, but with 2 left it moves 2 and lands on the target.
  const float step = std::min(dt * GroupSpeed(), size);
  group_->SetPosition(group_->Position() + offset * (step / size));
}

}  // namespace zrn
