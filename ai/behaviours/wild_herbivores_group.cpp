/*
 * Runs a herd as a three-state machine: herdState_ says whether it travels, stays at its zone or
 * escapes, and the calm mode, the group speed and the animals' targets follow from it. In Simulate
 * an alerted animal turns the state to escaping; otherwise the schedule moves the state and the
 * group target on. Changes reach the animals as messages to their high-level behaviours, so
 * herdState_ has to be set before BroadcastCalmMode runs. An escape locks the animals' alert until
 * they have all reached the zone, and ends when none is alerted any more. SimulateSimple drives
 * the same states from group positions instead.
 */
#include "ai/behaviours/wild_herbivores_group.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_world.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"

namespace zrn {
namespace wild_herbivores {

// Handed to BestTarget as both its vision and its noise window, for the choice of the threat and
// for the check of the escape zone alike.
constexpr float kThreatWindow = 5.0f;
constexpr size_t kMostWaterEdges = 8;
constexpr float kMostWaterEdgeLength = 20.0f;
constexpr uint16_t kTerritoryExcludeFlags = 0x8FB6;

// Compares the address of the factory entry, a single static object of the class, so the cast is
// made just for a wild herbivore's behaviour. Another behaviour, or none, gives null, and
// IsAnyAgentAlerted passes over that animal.
const AIBehaviourHLWildHerbivore* HerbivoreHL(const AIAgent& agent) {
  const AIBehaviourHL* const hl = agent.HighLevelBehaviour();
  return hl != nullptr && hl->GetFactoryEntry() == &AIBehaviourHLWildHerbivore::FactoryEntry()
             ? static_cast<const AIBehaviourHLWildHerbivore*>(hl)
             : nullptr;
}

// The answer comes back in the message's reply field, so the herd need not know the behaviour's
// class. Without a current behaviour, reply keeps its initial value.
bool Drinks(AIAgent& agent) {
  AIMsgIsDrinking drinking;
  if (AIBehaviour* const behaviour = agent.CurrentBehaviour()) behaviour->HandleMessage(drinking);
  return drinking.reply;
}

const BehaviourGroupWildHerbivoresData kDefaults;

// The herd does not hunt, and keeps out of doors.
AnimalGroupKind HerdKind() {
  AnimalGroupKind kind;
  kind.title = "Wild Herbivores";
  kind.hunts = false;
  kind.pathFilter = BehaviourGroupWildHerbivores::TerritoryFilter();
  return kind;
}

const char* NeedWord(AnimalNeed need) {
  switch (need) {
    case kNeedGraze: return "grazes";
    case kNeedRest: return "rests";
    case kNeedDrink: return "drinks";
    default: return "feeds";
  }
}

}  // namespace wild_herbivores

// The fallbacks repeat the member initialisers in the header, so a template that omits a value and
// a herd running on kDefaults behave alike. Change both together.
void BehaviourGroupWildHerbivoresData::Load(const ParamEntry& templateClass, AIWorld&) {
  LoadShared(templateClass, "herd");
  grazingGroupSpeed = FloatOr(templateClass, "grazingGroupSpeed", 1.0f);
  runningGroupSpeed = FloatOr(templateClass, "runningGroupSpeed", 10.0f);
  runAwayGroupDistance = FloatOr(templateClass, "runAwayGroupDistance", 30.0f);
}

BehaviourGroupWildHerbivores::BehaviourGroupWildHerbivores() : BehaviourGroupAnimals(wild_herbivores::HerdKind()) {}

const AIGroupBehaviour::Entry& BehaviourGroupWildHerbivores::FactoryEntry() {
  static const Entry entry =
      Entry::Init("WildHerbivores", MakeAIClass<AIGroupBehaviourData, BehaviourGroupWildHerbivoresData>,
                  MakeAIClass<AIGroupBehaviour, BehaviourGroupWildHerbivores>);
  return entry;
}

AINavFilter BehaviourGroupWildHerbivores::TerritoryFilter() {
  AINavFilter filter;
  filter.excludeFlags = wild_herbivores::kTerritoryExcludeFlags;
  return filter;
}

const BehaviourGroupWildHerbivoresData& BehaviourGroupWildHerbivores::HerdData() const {
  // data_ is a pointer to a base class, so the type is checked before the cast; without data, or
  // with data of another class, the herd runs on kDefaults.
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const BehaviourGroupWildHerbivoresData&>(*data_)
             : wild_herbivores::kDefaults;
}

void BehaviourGroupWildHerbivores::TellCalmModeTo(AIAgent& agent) {
  if (const std::optional<int32_t> mode = CalmModeToJoin()) agent.SendToHL(AIMsgHerbivoreSetCalmMode(*mode));
}

// Uses the same numbers as BroadcastCalmMode, and the two must stay in step. The difference is
// that an escape, or a need without a mode of its own, gives no value here, so TellCalmModeTo
// sends nothing, where the broadcast sends 0.
std::optional<int32_t> BehaviourGroupWildHerbivores::CalmModeToJoin() const {
  if (herdState_ == kTravelling) return 2;
  if (herdState_ != kAtZone) return std::nullopt;
  switch (Need()) {
    case kNeedGraze: return 0;
    case kNeedRest: return 1;
    case kNeedDrink: return 3;
    default: return std::nullopt;
  }
}

// Level 3 and up counts, and 3 is also kEscapeAlertLevel: while the lock holds an animal there
// this stays true, so the escape goes on.
bool BehaviourGroupWildHerbivores::IsAnyAgentAlerted() const {
  for (AIAgent* const agent : Agents()) {
    const AIBehaviourHLWildHerbivore* const hl = wild_herbivores::HerbivoreHL(*agent);
    if (hl != nullptr && hl->AlertSystem().Level() > 2) return true;
  }
  return false;
}

void BehaviourGroupWildHerbivores::Simulate(float dt) {
  if (group_ == nullptr) return;
  FollowLeader();
  if (herdState_ == kAtZone) CatchUp().Update(Agents(), Leader(), group_->World().NowMs());
  if (herdState_ == kEscaping) {
    UpdateEscaping();
  } else {
    if (IsAnyAgentAlerted()) StartEscape();
    // StartEscape may just have changed the state, so it is read again: an escape begun in this
    // step gets its first update now, and the schedule is left alone.
    if (herdState_ == kEscaping) {
      UpdateEscaping();
    } else {
      const bool changed = UpdateSchedule();
      Keeper().Update(dt, Agents());
      // After a schedule change the group target has already been refreshed inside UpdateSchedule.
      if (!changed) UpdateGroupTarget();
    }
  }
  DistributeAlertIncrease(dt);
}

// Scaled by dt, so the amount shared in a second does not depend on the step length: at a speed of
// 2 and a step of 0.05, a message carries 0.1.
void BehaviourGroupWildHerbivores::DistributeAlertIncrease(float dt) {
  SendToEveryHL(AIMsgDistributeAlertIncrease(dt * HerdData().alertDistributionSpeed));
}

// The flag keeps the lock from being sent twice, and UpdateEscaping reads it so that the release
// is sent once.
void BehaviourGroupWildHerbivores::LockAlertSystem() {
  if (alertLocked_) return;
  SendToEveryHL(AIMsgLockAlertSystem(kEscapeAlertLevel));
  alertLocked_ = true;
}

void BehaviourGroupWildHerbivores::UnlockAlertSystem() {
  SendToEveryHL(AIMsgUnlockAlertSystem());
  alertLocked_ = false;
}

// The state is set ahead of the broadcast, which reads it. The plan can leave the herd without a
// zone when it holds no territory, hence the check before the report line.
void BehaviourGroupWildHerbivores::StartEscape() {
  LockAlertSystem();
  herdState_ = kEscaping;
  const Vector3 danger = UpdateEscapePlan();
  // An admin follows the herds in the report log: one line when a herd
  // takes flight, arrives or calms down.
  if (group_ != nullptr && CurrentZone() != nullptr) {
    const Vector3 at = group_->Position();
    LstF("Herd of %zu at [%.1f, %.1f]: flees from [%.1f, %.1f] to its zone at [%.1f, %.1f]", Agents().size(),
         static_cast<double>(at.x), static_cast<double>(at.z), static_cast<double>(danger.x),
         static_cast<double>(danger.z), static_cast<double>(CurrentZone()->centre.x),
         static_cast<double>(CurrentZone()->centre.z));
  }
  BroadcastCalmMode();
}

// First finds the position of the best-scored target among all the animals, then the zone whose
// centre lies farthest from it. The current zone is passed over, so planning again during an
// escape moves the herd on to another one. With the threat at 0 and zones at 30 and 50 on one
// line, the squares 900 and 2500 pick the second.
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
  const Ref<Territory>& territory = TerritoryHeld();
  if (territory == nullptr || territory->zones.empty()) return danger;
  Ref<Territory::Zone> farthest;
  float farthestSquared = 0.0f;
  for (const Ref<Territory::Zone>& zone : territory->zones) {
    if (zone == CurrentZone()) continue;
    const Vector3 offset = zone->centre - danger;
    const float squared = offset.Dot(offset);
    if (squared > farthestSquared) farthestSquared = squared, farthest = zone;
  }
  // No zone is found when the only one is already the current zone; the first is then taken, so
  // CurrentZone is set for the lines below.
  SetCurrentZone(farthest != nullptr ? farthest : territory->zones.front());
  Vector3 target = CurrentZone()->centre;
  if (Leader() != nullptr) target.y = Leader()->Character().SurfaceHeightAboveWater(target.x, target.z);
  SetGroupTarget(target);
  return danger;
}

bool BehaviourGroupWildHerbivores::InZone(const Vector3& point, const Territory::Zone& zone) const {
  return HorizontalDistance(point, zone.centre) <= zone.radius;
}

// Judged by the animals already inside: one of them with a target in the threat window rules the
// zone out. With none inside it answers true, so a herd on its way keeps its course instead of
// planning anew in each step. Having no zone answers false, which makes UpdateEscaping plan.
bool BehaviourGroupWildHerbivores::EscapeZoneSafe() const {
  const Ref<Territory::Zone>& zone = CurrentZone();
  if (zone == nullptr) return false;
  for (AIAgent* const agent : Agents()) {
    if (!(HorizontalDistance(agent->GetPosition(), zone->centre) < zone->radius)) continue;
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
  // The alert is released when the last animal is inside, not before, since falling levels could
  // otherwise end the escape while stragglers are still running.
  if (alertLocked_ && CurrentZone() != nullptr &&
      std::all_of(agents.begin(), agents.end(), [&](const AIAgent* agent) {
        return InZone(agent->GetPosition(), *CurrentZone());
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
  // The escape's target is dropped and the state changed before the new zone, target and calm mode
  // are worked out. The herd goes back to travelling even if it stands in a fitting zone;
  // UpdateSchedule then notices the arrival.
  hasGroupTarget = false;
  herdState_ = kTravelling;
  PickZoneForNeed({});
  UpdateGroupTarget();
  BroadcastCalmMode();
}

bool BehaviourGroupWildHerbivores::UpdateSchedule() {
  bool changed = false;
  // An advance of the schedule wins over an arrival in the same step, so the arrival is judged
  // later, against the new need.
  if (AdvanceSchedule()) {
    herdState_ = kTravelling;
    changed = true;
  } else if (herdState_ == kTravelling && ArrivedToStay()) {
    herdState_ = kAtZone;
    changed = true;
    // The leader and the zone are used unchecked here, which relies on ArrivedToStay answering
    // true just when both exist.
    const Vector3 at = Leader()->GetPosition();
    const Vector3& zone = CurrentZone()->centre;
    LstF("Herd of %zu at [%.1f, %.1f]: %s in its zone at [%.1f, %.1f]", Agents().size(), static_cast<double>(at.x),
         static_cast<double>(at.z), wild_herbivores::NeedWord(Need()), static_cast<double>(zone.x),
         static_cast<double>(zone.z));
  }
  if (changed) {
    hasGroupTarget = false;
    UpdateGroupTarget();
    BroadcastCalmMode();
  }
  return changed;
}

void BehaviourGroupWildHerbivores::ChooseNextGroupTarget() {
  hasGroupTarget = false;
  if (herdState_ == kEscaping) {
    UpdateEscapePlan();
    return;
  }
  AimAtCurrentZone();
}

// Mode 0 also covers the escape and needs without a mode of their own. The mode goes out before
// the targets, because TargetPointFor asks whether the animal's current behaviour drinks, which
// the mode may change.
void BehaviourGroupWildHerbivores::BroadcastCalmMode() {
  int32_t mode = 0;
  if (herdState_ == kAtZone) {
    mode = Need() == kNeedRest ? 1 : Need() == kNeedDrink ? 3 : 0;
  } else if (herdState_ == kTravelling) {
    mode = 2;
    Keeper().Restart();
  }
  SendToEveryHL(AIMsgHerbivoreSetCalmMode(mode));
  SendTargetsToAgents();
}

// No value means there is no point to give. Outside an escape, a drinking animal gets a place at
// the water and the others a place ahead of the leader; in an escape, those still outside the zone
// get one near the group target.
std::optional<Vector3> BehaviourGroupWildHerbivores::TargetPointFor(AIAgent& agent) {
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
    if (CurrentZone() == nullptr || groupPath.status > 1) return std::nullopt;
    const Vector3 leaderAt = Leader() != nullptr ? Leader()->GetPosition() : agent.GetPosition();
    const std::optional<std::pair<Vector3, size_t>> nearest = NearestPointOnPath(groupPath.points, leaderAt);
    if (!nearest) return std::nullopt;
    // Measured from the leader, not from the animal, so the herd spreads round one moving place:
    // with the leader 12 along the path and an agentPathLength of 10, the points are drawn round
    // the place 22 along.
    const Vector3 ahead = PointAheadOnPath(groupPath.points, nearest->first, nearest->second, herd.agentPathLength);
    return RandomNavPointToward(ahead, herd.groupRadius, world.PathGraphWorld(), world.Perception(), filter);
  }
  const Ref<Territory::Zone>& zone = CurrentZone();
  if (groupPath.status > 1 || zone == nullptr) return std::nullopt;
  if (HorizontalDistance(agent.GetPosition(), zone->centre) < zone->radius) return std::nullopt;
  return RandomNavPointToward(groupTarget, herd.groupRadius, world.PathGraphWorld(), world.Perception(), filter);
}

std::optional<BehaviourGroupWildHerbivores::DrinkingSpot> BehaviourGroupWildHerbivores::FindDrinkingSpot() const {
  const Ref<Territory::Zone>& zone = CurrentZone();
  if (zone == nullptr || group_ == nullptr) return std::nullopt;
  const AIPathGraphWorld* const paths = group_->World().PathGraphWorld();
  if (paths == nullptr) return std::nullopt;
  const AINavFilter filter = LeaderFilter();
  const std::vector<AIMeshEdge> edges = paths->WaterEdges(zone->centre, zone->radius,
                                                          filter.includeFlags, filter.excludeFlags,
                                                          wild_herbivores::kMostWaterEdges);
  if (edges.empty()) return std::nullopt;
  float total = 0.0f;
  for (const AIMeshEdge& edge : edges) total += (edge.to - edge.from).Size();
  total = std::min(total, wild_herbivores::kMostWaterEdgeLength);
  // Draws a place along the joined edges, so longer edges come up more often. With edges of 5 and
  // 10 and a draw of 0.6, e is 9; the first edge is too short and leaves 4, which falls on the
  // second, at f = 0.4.
  float e = RandomFloat() * total;
  for (const AIMeshEdge& edge : edges) {
    const float length = (edge.to - edge.from).Size();
    if (length < e) {
      e -= length;
      continue;
    }
    // An edge without length can be reached when e is 0, and would divide by zero below.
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
  if (message.GetId() == TheAINames().messages.distributeAlert) {
    SendToEveryHL(message);
  } else {
    BehaviourGroupAnimals::HandleMessage(message);
  }
}

// The level is sent again along with the calm mode, so that the animals agree with herdState_
// whichever kind of simulation ran before.
void BehaviourGroupWildHerbivores::OnSimulationModeChanged() {
  BehaviourGroupAnimals::OnSimulationModeChanged();
  SendToEveryHL(AIMsgSetAlertLevel(herdState_ == kEscaping ? kEscapeAlertLevel : 0));
  BroadcastCalmMode();
}

// Detection comes first, so an escape begun in this step already holds back the schedule; the move
// comes last and uses the target and speed settled above.
void BehaviourGroupWildHerbivores::SimulateSimple(float dt) {
  PlaceAgentsInSimpleLOD(dt);
  DetectAlertedStateSimple();
  if (herdState_ != kEscaping) {
    UpdateSchedule();
    UpdateGroupTarget();
  }
  MoveGroupInSimpleLOD(dt);
}

// Groups are gathered round the leader but measured from the herd's own position. The comparison
// is strict and starts at the radius: with 30, a group at 29 counts and one at exactly 30 does
// not.
const AIGroup* BehaviourGroupWildHerbivores::ClosestEnemyGroup(float radius) const {
  if (Leader() == nullptr || group_ == nullptr) return nullptr;
  std::vector<AIGroup*> near;
  group_->World().GroupsInRadius(Leader()->GetPosition(), radius, near);
  const AIGroup* closest = nullptr;
  float closestDistance = radius;
  for (const AIGroup* const other : near) {
    if (other == group_ || group_->IsFriendOf(*other)) continue;
    const float distance = HorizontalDistance(other->Position(), group_->Position());
    if (distance < closestDistance) closestDistance = distance, closest = other;
  }
  return closest;
}

void BehaviourGroupWildHerbivores::DetectAlertedStateSimple() {
  if (herdState_ == kEscaping) {
    if (group_ != nullptr && CurrentZone() != nullptr &&
        HorizontalDistance(group_->Position(), CurrentZone()->centre) < CurrentZone()->radius) {
      // Released before the escape ends, so the animals are not left locked at the escape level in
      // a calm herd.
      UnlockAlertSystem();
      EndEscape();
    }
    return;
  }
  if (ClosestEnemyGroup(HerdData().runAwayGroupDistance) != nullptr) StartEscape();
}

float BehaviourGroupWildHerbivores::GroupSpeed() const {
  const BehaviourGroupWildHerbivoresData& herd = HerdData();
  return herdState_ == kEscaping ? herd.runningGroupSpeed : herd.grazingGroupSpeed;
}

}  // namespace zrn
