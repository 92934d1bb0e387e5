/*
 * Runs a pack as a state machine: the life cycle of zones and needs, eating, fleeing, and the
 * alerted state, which splits the animals into sub-groups that hunt, besiege or wait at a fire. A
 * state's Enter makes itself the group's current state and sends the animals their orders; Update
 * does the work and may enter another state, after which the caller has to stop. The Simple
 * variants do the same in coarse steps. Sub-groups report their end to the alerted state, which
 * merges them, feeds the pack or returns it to the life cycle. Hunting and siege remember animals
 * by list index, so changes to a sub-group's list have to go through its methods.
 */
#include "ai/behaviours/predator_group_states.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_group.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/ai_spatial.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/ai_world_queries.h"
#include "ai/behaviours/animal_group_mechanisms.h"
#include "ai/behaviours/animal_life_cycle.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "ai/behaviours/predators_group.h"
#include "core/diagnostics.h"
#include "core/math/vector3.h"

namespace zrn {
namespace predator_states {
namespace {

constexpr int32_t kPointDraws = 10;
// A squared distance: 50 m.
constexpr float kPreyNearSquared = 2500.0f;
constexpr float kSimpleStepSeconds = 5.0f;
constexpr float kPreyTargetSlack = 10.0f;
constexpr float kPreyCloserSlack = 100.0f;
constexpr float kSpacingCheckSeconds = 10.0f;
constexpr float kFireCheckSeconds = 1.0f;
constexpr float kDecisionSeconds = 3.0f;
constexpr float kSimpleRepathSeconds = 3.0f;
// A squared distance: 100 m.
constexpr float kSimpleKillRangeSquared = 10000.0f;
constexpr float kVelocityRefreshSeconds = 5.0f;
// Compared with a countdown that runs on below zero, so this is ten seconds after it ran out.
constexpr float kLateAttackSeconds = -10.0f;
constexpr float kSimpleKillDamage = 100.0f;
// Squared as well, so the carcass has to move about 0.32 m.
constexpr float kCarcassMovedSquared = 0.1f;
// The siege keeps its inner circle as one bit per animal in a 32-bit mask.
constexpr size_t kMaskBits = 32;

float HorizontalSquared(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

const AIPerception& PerceptionOf(const BehaviourGroupPredators& group) {
  const AIWorld* const world = group.World();
  return world != nullptr ? world->Perception() : AbsentPerception();
}

AIBehaviourHLPredator* PredatorHL(const AIAgent& agent) {
  AIBehaviourHL* const hl = agent.HighLevelBehaviour();
  return hl != nullptr && hl->GetFactoryEntry() == &AIBehaviourHLPredator::FactoryEntry()
             ? static_cast<AIBehaviourHLPredator*>(hl)
             : nullptr;
}

// Can come back empty, in which case the animal is given no point. ClippedPointNear below yields a
// point on every call.
std::optional<Vector3> RandomNavPointNear(const AIAgent& agent, const Vector3& centre, float radius) {
  const AIWorld& world = agent.World();
  return FindRandomNavPoint(centre, radius, world.PathGraphWorld(), world.Perception(), kPointDraws,
                            AgentNavFilter(agent, BehaviourGroupPredators::SpawnFilter()));
}

Vector3 ClippedPointNear(const AIAgent& agent, const Vector3& centre, float radius) {
  const AIWorld& world = agent.World();
  return RandomNavPointToward(centre, radius, world.PathGraphWorld(), world.Perception(),
                              AgentNavFilter(agent, BehaviourGroupPredators::SpawnFilter()));
}

// The index found here is the one the sub-states use for the attacker and for the bits of the
// siege mask.
std::optional<size_t> IndexOf(const std::vector<AIAgent*>& agents, const AIAgent& agent) {
  const auto found = std::find(agents.begin(), agents.end(), &agent);
  if (found == agents.end()) return std::nullopt;
  return static_cast<size_t>(found - agents.begin());
}

const char* NeedWord(AnimalNeed need) {
  switch (need) {
    case kNeedGraze: return "roams";
    case kNeedRest: return "rests";
    case kNeedDrink: return "drinks";
    default: return "hunts";
  }
}

}  // namespace

// --- life cycle ---

float LifeCycle::GetGroupSpeed(const BehaviourGroupPredators& group) const {
  return group.PackData().lifeCycleGroupSpeed;
}

// Travelling wins over the need. A need other than grazing or resting gives no mode to join with.
std::optional<int32_t> LifeCycle::CalmModeToJoin(const BehaviourGroupPredators& group) const {
  if (mode == kTravelling) return 2;
  if (group.Need() == kNeedGraze) return 0;
  if (group.Need() == kNeedRest) return 1;
  return std::nullopt;
}

void LifeCycle::BroadcastCalmMode(BehaviourGroupPredators& group) {
  int32_t calm = 0;
  if (mode == kAtNeed) {
    calm = group.Need() == kNeedRest ? 1 : 0;
  } else {
    calm = 2;
    // Setting out again restarts the keeper, which UpdateSchedule then advances on each of its
    // calls.
    group.Keeper().Restart();
  }
  // Prey overrides whatever the need asked for: a pack at rest with prey in mind sends 3, not 1.
  if (prey.Get() != nullptr) calm = 3;
  group.SendToEveryHL(AIMsgPredatorSetCalmMode(calm));
  // Sent after the mode, so the positions reach animals that already know what they are to do
  // there.
  group.SendTargetsToAgents();
}

bool LifeCycle::ZoneHasFire(const Territory::Zone& zone, const BehaviourGroupPredators& group) const {
  const AIPerception& perception = PerceptionOf(group);
  AICandidateList candidates;
  CollectTargetCandidates(perception, zone.centre, zone.radius, candidates);
  for (int32_t i = 0; i < candidates.Count(); ++i) {
    if (perception.IsFireplace(*candidates.At(i))) return true;
  }
  return false;
}

void LifeCycle::Enter(BehaviourGroupPredators& group) {
  attractionTime = 0.0f;
  simpleTimer = 0.0f;
  // Has to precede BroadcastCalmMode, which would otherwise announce mode 3 for the old prey. The
  // two cooldowns are left alone, so values set by a finished hunt or meal stay in force.
  prey.Reset();
  group.currentState = this;
  group.hasGroupTarget = false;
  mode = kTravelling;
  group.PickZoneForNeed(group.CurrentZone());
  // A zone with a fire in it is given up for one further draw; the second result is kept as it is.
  if (group.CurrentZone() != nullptr && ZoneHasFire(*group.CurrentZone(), group)) {
    group.PickZoneForNeed(group.CurrentZone());
  }
  group.UpdateGroupTarget();
  BroadcastCalmMode(group);
}

// The order is the priority: fear, then a carcass, then an alarming target, then the daily
// schedule. Each change of state returns at once, since the rest would go on giving orders for a
// state the pack has left.
void LifeCycle::Update(float dt, BehaviourGroupPredators& group) {
  // The floor of -1 stops the value from sinking without end, while still leaving it below zero,
  // which is what the tests for a finished cooldown look for.
  huntingCooldown = std::max(huntingCooldown - dt, -1.0f);
  if (group.fear >= BehaviourGroupPredators::kFearToFlee) {
    group.scared.Enter(group);
    return;
  }
  UpdateAttraction(dt, group);
  if (group.currentState != this) return;
  if (::Entity* const carcass = group.FindCarcassNearLeader()) {
    group.eating.Enter(*carcass, group);
    return;
  }
  if (group.IsAnyAgentAlerted()) {
    ::Entity* const target = huntingCooldown < 0.0f ? group.FirstAgentTargetMan() : group.FirstAgentTargetSoldier();
    if (target != nullptr) {
      group.alerted.Enter(*target, group);
      prey.Reset();
      return;
    }
  }
  UpdateSchedule(dt, group);
}

// Gathers time and acts once more than 5 s have passed, handing on the whole sum so the timers
// lose nothing. With calls of 2 s it acts on the third, with 6 s.
void LifeCycle::UpdateSimple(float dt, BehaviourGroupPredators& group) {
  simpleTimer += dt;
  if (!(simpleTimer > kSimpleStepSeconds)) return;
  const float elapsed = simpleTimer;
  simpleTimer = 0.0f;
  if (group.fear >= BehaviourGroupPredators::kFearToFlee) {
    group.scared.Enter(group);
    return;
  }
  if (::Entity* const carcass = group.FindCarcassNearLeader()) {
    group.eating.Enter(*carcass, group);
    return;
  }
  UpdateAttraction(elapsed, group);
  huntingCooldown = std::max(huntingCooldown - elapsed, -1.0f);
  ::Entity* const drawn = prey.Get();
  // No alert is needed here: prey within 50 m of the pack starts the hunt as soon as the cooldown
  // has run out.
  if (drawn != nullptr && (PerceptionOf(group).Position(*drawn) - group.Position()).SquaredSize() < kPreyNearSquared &&
      huntingCooldown < 0.0f) {
    group.alerted.Enter(*drawn, group);
    prey.Reset();
    return;
  }
  UpdateSchedule(elapsed, group);
}

::Entity* LifeCycle::ChoosePrey(BehaviourGroupPredators& group) const {
  // Weighs the nearest group that is not a friend against the nearest living player. The player
  // wins a tie; otherwise a random member of the group is the prey. Null when neither is in range.
  const AIAgent* const leader = group.Leader();
  const AIWorld* const world = group.World();
  if (leader == nullptr || world == nullptr) return nullptr;
  const float range = group.PackData().preyAttractionRange;
  const Vector3 leaderAt = leader->GetPosition();
  std::vector<AIGroup*> near;
  world->GroupsInRadius(leaderAt, range, near);
  const AIGroup* const own = group.Group();
  AIGroup* preyGroup = nullptr;
  float preyDistance = range;
  for (AIGroup* const other : near) {
    // Without a group of its own the pack cannot tell friends, so it passes over all the others
    // and only a player remains.
    if (other == own || own == nullptr || own->IsFriendOf(*other)) continue;
    const float distance = HorizontalDistance(other->Position(), group.Position());
    if (distance < preyDistance) preyDistance = distance, preyGroup = other;
  }
  ::Entity* const player = NearestLivingPlayer(world->Perception(), leaderAt, range);
  if (preyGroup == nullptr) return player;
  const float playerDistance =
      player != nullptr ? HorizontalDistance(world->Perception().Position(*player), leaderAt)
                        : 0.0f;
  // At 30 m the player is taken before a group at 40 m, as 900 is not more than 1600.
  if (player != nullptr && playerDistance * playerDistance <= preyDistance * preyDistance) return player;
  const std::vector<AIAgent*>& members = preyGroup->Agents();
  // A group without members cannot supply prey, so the choice falls back to the player, who may be
  // null.
  return members.empty() ? player : members[AIRandomIndex(members.size())]->Character().AsEntity();
}

void LifeCycle::UpdateAttraction(float dt, BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  attractionCooldown = std::max(attractionCooldown - dt, -1.0f);
  // Both cooldowns have to run out first, so a pack fresh from a meal or a hunt is not drawn to
  // new prey.
  if (attractionCooldown > 0.0f || huntingCooldown > 0.0f) return;
  attractionTime += dt;
  ::Entity* const candidate = ChoosePrey(group);
  const AIPerception& perception = PerceptionOf(group);
  ::Entity* const drawn = prey.Get();
  // Interest ends when nothing is left in range, when it has lasted too long, or when the pack has
  // come close to the group target. It can end only if there was prey.
  const bool ends = drawn != nullptr &&
                    (candidate == nullptr || attractionTime >= pack.endAttractionTime ||
                     (group.Position() - group.groupTarget).Size() < pack.endAttractionRange);
  if (ends) {
    attractionTime = 0.0f;
    // Cleared before the next target is chosen, so that ChooseNextGroupTarget aims at the zone
    // again.
    prey.Reset();
    mode = kTravelling;
    group.hasGroupTarget = false;
    ChooseNextGroupTarget(group);
    group.SendTargetsToAgents();
    BroadcastCalmMode(group);
    attractionCooldown = pack.attractionCooldown;
    return;
  }
  const float candidateSquared =
      candidate != nullptr ? (perception.Position(*candidate) - group.Position()).SquaredSize() : 0.0f;
  // The slack of 100 is in squared metres and keeps the pack from wavering between two near
  // equals. With a candidate at 30 m (900), prey at 31 m (961) is kept, while prey at 32 m (1024)
  // is dropped for it.
  if (drawn == nullptr ||
      (perception.Position(*drawn) - group.Position()).SquaredSize() > candidateSquared + kPreyCloserSlack) {
    prey.Set(candidate);
  }
  ::Entity* const now = prey.Get();
  // New orders go out when there is no group target yet or the prey is more than 10 m from it, not
  // for each small step the prey takes.
  if (now != nullptr &&
      (!group.hasGroupTarget || (perception.Position(*now) - group.groupTarget).Size() > kPreyTargetSlack)) {
    group.hasGroupTarget = false;
    ChooseNextGroupTarget(group);
    group.SendTargetsToAgents();
    BroadcastCalmMode(group);
  }
}

void LifeCycle::UpdateSchedule(float dt, BehaviourGroupPredators& group) {
  const AIWorld* const world = group.World();
  if (mode != kTravelling && world != nullptr) group.CatchUp().Update(group.Agents(), group.Leader(), world->NowMs());
  bool changed = false;
  // A new entry in the schedule sends the pack travelling even if it has just arrived; arrival is
  // tested only when the schedule has not moved on.
  if (group.AdvanceSchedule()) {
    mode = kTravelling;
    changed = true;
  } else if (mode == kTravelling && group.ArrivedToStay()) {
    mode = kAtNeed;
    changed = true;
    // Leader and zone are used without a test here, so ArrivedToStay may be true only when the
    // pack has both.
    const Vector3 at = group.Leader()->GetPosition();
    const Vector3& zone = group.CurrentZone()->centre;
    LstF("Pack of %zu at [%.1f, %.1f]: %s in its zone at [%.1f, %.1f]", group.Agents().size(),
         static_cast<double>(at.x), static_cast<double>(at.z), NeedWord(group.Need()), static_cast<double>(zone.x),
         static_cast<double>(zone.z));
  }
  if (changed) {
    // The old target is dropped and a new one made before the broadcast, because the broadcast
    // also sends the animals their points.
    group.hasGroupTarget = false;
    group.UpdateGroupTarget();
    BroadcastCalmMode(group);
  }
  group.Keeper().Update(dt, group.Agents());
  // On a change the target was already updated above, so this keeps it at one update per call.
  if (!changed) group.UpdateGroupTarget();
}

// Prey comes before the zone, so the pack keeps to the prey's position for as long as the link
// holds one.
void LifeCycle::ChooseNextGroupTarget(BehaviourGroupPredators& group) {
  const AIPerception& perception = PerceptionOf(group);
  if (::Entity* const drawn = prey.Get()) {
    group.SetGroupTarget(perception.Position(*drawn));
    return;
  }
  group.AimAtCurrentZone();
}

// Bends an animal's point away from the nearest fire it knows. Depending on the quadrant between
// the directions from the fire to the animal and to the point, either the point itself is pushed
// outwards, or the straight way there is tested and a detour beside the fire returned.
Vector3 LifeCycle::AvoidFire(const AIAgent& agent, const Vector3& point, BehaviourGroupPredators& group) const {
  const ::Entity* const fire = group.NearestKnownFireplace(agent, agent.GetPosition(), std::nullopt);
  if (fire == nullptr) return point;
  const float r = group.PackData().nearFireplaceRadius;
  const Vector3 f = agent.World().Perception().Position(*fire);
  const Vector3 a = agent.GetPosition();
  Vector3 u(a.x - f.x, 0.0f, a.z - f.z);
  Vector3 v(point.x - f.x, 0.0f, point.z - f.z);
  const float uLength = u.Size();
  const float vLength = v.Size();
  // An animal or point right at the fire has no direction to normalise, so the point stays as it
  // was.
  if (!(uLength > FLT_MIN) || !(vLength > FLT_MIN)) return point;
  u = u * (1.0f / uLength);
  v = v * (1.0f / vLength);
  const int32_t quadrant = DirectionQuadrant(u, v);
  if (quadrant == 1 || quadrant == 2) {
    // The push adds the full radius: with r = 10, a point 4 m from the fire ends up 14 m from it.
    return vLength < r ? point + v * r : point;
  }
  Vector3 w(point.x - a.x, 0.0f, point.z - a.z);
  const float wLength = w.Size();
  if (!(wLength > FLT_MIN)) return point;
  w = w * (1.0f / wLength);
  // Projects the fire onto the line from animal to point, which gives the place where that line
  // passes closest to it.
  const float t = (f.x - a.x) * w.x + (f.z - a.z) * w.z;
  const Vector3 closest(a.x + t * w.x, f.y, a.z + t * w.z);
  if (!(HorizontalDistance(closest, f) < r)) return point;
  // A point on the circle at right angles to the animal's side. With the fire at the origin, the
  // animal at x = 20 and r = 10, quadrant 3 gives (0, 10) in x and z, otherwise (0, -10).
  return quadrant == 3 ? Vector3(f.x - r * u.z, f.y, f.z + r * u.x) : Vector3(f.x + r * u.z, f.y, f.z - r * u.x);
}

// With prey, the animals spread around the group target. Otherwise they need a zone and a usable
// group path, and aim some way along it; without those an animal gets no point.
std::optional<Vector3> LifeCycle::TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  if (prey.Get() != nullptr) return RandomNavPointNear(agent, group.groupTarget, pack.groupRadius);
  if (group.CurrentZone() == nullptr || group.groupPath.status > 1) return std::nullopt;
  // Progress is measured from the leader for all the animals, so they head for the same stretch of
  // path and differ in the point drawn near it.
  const Vector3 leaderAt = group.Leader() != nullptr ? group.Leader()->GetPosition() : agent.GetPosition();
  const std::optional<std::pair<Vector3, size_t>> nearest = NearestPointOnPath(group.groupPath.points, leaderAt);
  if (!nearest) return std::nullopt;
  const Vector3 ahead = PointAheadOnPath(group.groupPath.points, nearest->first, nearest->second, pack.agentPathLength);
  return AvoidFire(agent, ClippedPointNear(agent, ahead, pack.groupRadius), group);
}

// --- eating ---

void Eating::Enter(::Entity& carcassEntity, BehaviourGroupPredators& group) {
  group.currentState = this;
  carcass.Set(&carcassEntity);
  group.SendToEveryHL(AIMsgPredatorSetCalmMode(4));
  eatTime = 0.0f;
  checkTimer = 0.0f;
  // Remembered so that Update can tell when the carcass has been moved and the animals need new
  // points.
  carcassPosition = PerceptionOf(group).Position(carcassEntity);
  const Vector3 at = group.Position();
  LstF("Pack of %zu at [%.1f, %.1f]: eats at [%.1f, %.1f]", group.Agents().size(), static_cast<double>(at.x),
       static_cast<double>(at.z), static_cast<double>(carcassPosition.x), static_cast<double>(carcassPosition.z));
  group.SetGroupTarget(carcassPosition);
  group.SendTargetsToAgents();
}

void Eating::Update(float dt, BehaviourGroupPredators& group) {
  ::Entity* const eaten = carcass.Get();
  // The carcass can vanish while the pack feeds; the life cycle then starts afresh, without a
  // hunting cooldown from this meal.
  if (eaten == nullptr) {
    group.lifeCycle.Enter(group);
    return;
  }
  if (group.fear >= BehaviourGroupPredators::kFearToFlee) {
    group.scared.Enter(group);
    return;
  }
  if (group.IsAnyAgentAlerted()) {
    // A feeding pack is roused only by a soldier, whatever its hunting cooldown says.
    if (::Entity* const human = group.FirstAgentTargetSoldier()) {
      group.alerted.Enter(*human, group);
      return;
    }
  }
  const AIPerception& perception = PerceptionOf(group);
  checkTimer += dt;
  if (checkTimer > 1.0f) {
    checkTimer = 0.0f;
    const Vector3 now = perception.Position(*eaten);
    // Checked about once a second and horizontally: a shift of 0.3 m (0.09) is ignored, one of 0.4
    // m (0.16) sends new points.
    if (HorizontalSquared(now, carcassPosition) > kCarcassMovedSquared) {
      carcassPosition = now;
      group.SetGroupTarget(carcassPosition);
      group.SendTargetsToAgents();
    }
  }
  eatTime += dt;
  if (!(eatTime > group.PackData().eatingTime)) return;
  // Set before Enter, which does not touch it. Until it runs out, the fed pack takes up neither
  // prey nor men other than soldiers.
  group.lifeCycle.huntingCooldown = group.PackData().huntingCooldown;
  if (perception.IsManOrCreature(*eaten)) perception.HideBody(*eaten);
  const Vector3 at = group.Position();
  LstF("Pack of %zu at [%.1f, %.1f]: has eaten, back to its day", group.Agents().size(), static_cast<double>(at.x),
       static_cast<double>(at.z));
  group.lifeCycle.Enter(group);
}

std::optional<Vector3> Eating::TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) {
  const ::Entity* const eaten = carcass.Get();
  if (eaten == nullptr) return std::nullopt;
  const Vector3 at = PerceptionOf(group).Position(*eaten);
  // A question rather than an order: the running behaviour answers through reply. Without a
  // behaviour the reply keeps its initial value.
  AIMsgIsEating asked;
  if (AIBehaviour* const behaviour = agent.CurrentBehaviour()) behaviour->HandleMessage(asked);
  if (asked.reply) {
    Vector3 toward = at - agent.GetPosition();
    const float length = toward.Size();
    // An eating animal is placed one metre short of the carcass on its own side: from 5 m away it
    // has 4 m to go. Standing right on it there is no direction, so the carcass position itself is
    // used.
    return length > FLT_MIN ? at - toward * (1.0f / length) : at;
  }
  return ClippedPointNear(agent, at, group.PackData().groupRadius);
}

// --- scared ---

float Scared::GetGroupSpeed(const BehaviourGroupPredators& group) const { return group.PackData().escapingGroupSpeed; }

// Picks the zone farthest from the leader, or from the pack's position when it has no leader, and
// sends everyone there.
void Scared::Enter(BehaviourGroupPredators& group) {
  group.currentState = this;
  const Vector3 from = group.Leader() != nullptr ? group.Leader()->GetPosition() : group.Position();
  Ref<Territory::Zone> farthest;
  float farthestSquared = 0.0f;
  if (const Ref<Territory>& territory = group.TerritoryHeld(); territory != nullptr) {
    for (const Ref<Territory::Zone>& zone : territory->zones) {
      // The zone of the last flight is left out, so a second fright leads elsewhere.
      if (zone == escapeZone) continue;
      const float squared = (zone->centre - from).SquaredSize();
      if (squared > farthestSquared) farthestSquared = squared, farthest = zone;
    }
    // Needed for a territory whose single zone was also the last refuge: the search finds nothing,
    // and the pack flees there again.
    if (farthest == nullptr && !territory->zones.empty()) farthest = territory->zones.front();
  }
  escapeZone = farthest;
  const Vector3 at = group.Position();
  LstF("Pack of %zu at [%.1f, %.1f]: flees, fear %d", group.Agents().size(), static_cast<double>(at.x),
       static_cast<double>(at.z), group.fear);
  if (escapeZone != nullptr) {
    Vector3 centre = escapeZone->centre;
    if (!group.Agents().empty()) {
      centre.y = group.Agents().front()->Character().SurfaceHeightAboveWater(centre.x, centre.z);
    }
    group.SetGroupTarget(centre);
  }
  // Must go before the targets, because the animal's high-level behaviour forgets its target on a
  // scare.
  group.SendToEveryHL(AIMsgScare());
  group.SendTargetsToAgents();
}

void Scared::Update(float, BehaviourGroupPredators& group) {
  // Without an escape zone there is nowhere to reach, so the flight ends on the first update.
  bool inside = escapeZone == nullptr;
  if (!inside) {
    const float radiusSquared = escapeZone->radius * escapeZone->radius;
    // One straggler keeps the whole pack fleeing. An animal exactly on the edge counts as inside.
    inside = std::all_of(group.Agents().begin(), group.Agents().end(), [&](const AIAgent* agent) {
      return !(HorizontalSquared(agent->GetPosition(), escapeZone->centre) > radiusSquared);
    });
  }
  if (!inside) return;
  // Reset before the life cycle starts, whose next update would otherwise see the old fear and
  // flee again.
  group.fear = 0;
  group.lifeCycle.Enter(group);
}

std::optional<Vector3> Scared::TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) {
  return RandomNavPointNear(agent, group.groupTarget, group.PackData().groupRadius);
}

// --- hunting ---

float Hunting::GetGroupSpeed(const BehaviourGroupPredators& group) const { return group.PackData().huntingGroupSpeed; }

// Returns true when the target's motion differs enough from what was last recorded to be worth
// telling the animals.
bool Hunting::RefreshTargetVelocity(const BehaviourGroupPredators& group) {
  const ::Entity* const target = subGroup.target.Get();
  const Vector3 v = target != nullptr ? PerceptionOf(group).Velocity(*target) : Vector3();
  const float s = v.Size();
  const bool nowStill = !(s > FLT_MIN);
  const bool wasStill = !(targetSpeed > FLT_MIN);
  if (nowStill && wasStill) return false;
  // Unchanged means within 20 percent of the speed and about 45 degrees of the direction. With 5
  // m/s recorded, 5.8 on the same course is ignored and 6.1 is reported.
  if (!nowStill && !wasStill && std::fabs(s - targetSpeed) <= 0.2f * targetSpeed &&
      (v.x / s) * targetDirection.x + (v.z / s) * targetDirection.z >= 0.707f) {
    return false;
  }
  // Stored only when a change is reported, so a slow drift adds up against the old value until it
  // counts.
  targetSpeed = s;
  // A still target has no length to divide by, so its velocity is stored as it is.
  targetDirection = nowStill ? v : v * (1.0f / s);
  return true;
}

void Hunting::Start(BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  subGroup.currentSubState = this;
  pathTimer = 0.0f;
  velocityTimer = 0.0f;
  attackAllowed = true;
  // Fills in the speed and direction that the start message below carries. huntTime is left as it
  // is, so a restart of the same hunt goes on counting towards maxHuntingTime.
  RefreshTargetVelocity(group);
  attackCountdown = AIRandomBetween(pack.huntAttackCountdownMin, pack.huntAttackCountdownMax);
  ::Entity* const target = subGroup.target.Get();
  for (AIAgent* const agent : subGroup.agents) agent->SendToHL(AIMsgStartHunting(target, targetSpeed, targetDirection));
}

void Hunting::Update(float dt, BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  huntTime += dt;
  if (huntTime > pack.maxHuntingTime) {
    subGroup.owner.SubGroupFinished(subGroup, group);
    // The report may have ended the hunt or moved the animals to another sub-group, so nothing
    // here may go on.
    return;
  }
  velocityTimer += dt;
  // The refresh stands first, so it runs on each update; the timer repeats the message after 5 s
  // of steady motion.
  if (RefreshTargetVelocity(group) || velocityTimer > kVelocityRefreshSeconds) {
    velocityTimer = 0.0f;
    for (AIAgent* const agent : subGroup.agents) agent->SendToHL(AIMsgSetTargetVelocity(targetSpeed, targetDirection));
  }
  attackCountdown -= dt;
  // One attack at a time: the next waits for the countdown and for the last to be over. If no end
  // is reported, it goes ahead once the countdown is below -10. An attack that ends at -4 is
  // followed by the next at once.
  if (((attackAllowed && attackCountdown < 0.0f) || attackCountdown < kLateAttackSeconds) && !subGroup.agents.empty()) {
    attackAllowed = false;
    attackCountdown = AIRandomBetween(pack.huntAttackCountdownMin, pack.huntAttackCountdownMax);
    // Remembered so that OnAgentRemoved can tell when the attacker itself leaves.
    attackerIndex = static_cast<int32_t>(AIRandomIndex(subGroup.agents.size()));
    subGroup.agents[static_cast<size_t>(attackerIndex)]->SendToHL(AIMsgAttack());
  }
}

void Hunting::KillFarFromPlayers(::Entity& target, BehaviourGroupPredators& group) {
  // Soldiers are left alive by the simplified hunt, which then ends without a kill.
  if (group.IsSoldier(&target)) return;
  // An animal of the world is simulated in full again to die.
  if (const AIWorld* const world = group.World()) {
    for (const std::unique_ptr<AIAgent>& agent : world->AgentList()) {
      if (agent->Character().AsEntity() == &target) agent->Character().SetSimplifiedSimulation(false);
    }
  }
  ::Entity* const source = group.Leader() != nullptr ? group.Leader()->Character().AsEntity() : nullptr;
  PerceptionOf(group).KillFarFromPlayers(target, kSimpleKillDamage, source);
}

// Follows the target by moving the group target every few seconds, and settles the hunt with a
// single draw once the pack is near.
void Hunting::UpdateSimple(float dt, BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  ::Entity* const target = subGroup.target.Get();
  if (target != nullptr) {
    huntTime += dt;
    if (!(huntTime > pack.maxHuntingTime)) {
      const Vector3 at = PerceptionOf(group).Position(*target);
      pathTimer += dt;
      if (pathTimer > kSimpleRepathSeconds) {
        group.SetGroupTarget(at);
        pathTimer = 0.0f;
      }
      // Beyond 100 m the hunt goes on. Nearer than that, one draw below killLODRatio kills the
      // target, and the hunt ends either way.
      if ((at - group.Position()).SquaredSize() > kSimpleKillRangeSquared) return;
      if (RandomFloat() < pack.killLODRatio) KillFarFromPlayers(*target, group);
    }
  }
  // Reached when the target is gone, when the time is up, or after the draw.
  subGroup.owner.SubGroupFinished(subGroup, group);
}

void Hunting::OnAgentRemoved(size_t index, BehaviourGroupPredators&) {
  // An attacker that leaves cannot report the end of its attack, so the next one is released here.
  if (!attackAllowed && static_cast<int32_t>(index) == attackerIndex) attackAllowed = true;
}

// Ends the attack and orders the animal to hunt again, which gives it a fresh hunting behaviour
// and clears its attack flag.
void Hunting::OnAnimEvent(size_t index, BehaviourGroupPredators&) {
  attackAllowed = true;
  subGroup.agents[index]->SendToHL(AIMsgStartHunting(subGroup.target.Get(), targetSpeed, targetDirection));
}

// --- siege ---

void Siege::Start(BehaviourGroupPredators& group) {
  // Draws the inner circle at random, then tells each animal its circle and how many outer animals
  // come before it in the list.
  const BehaviourGroupPredatorsData& pack = group.PackData();
  subGroup.currentSubState = this;
  innerMask = 0;
  const std::vector<AIAgent*>& agents = subGroup.agents;
  if (agents.empty()) return;
  attackCountdown = AIRandomBetween(pack.siegeAttackCountdownMin, pack.siegeAttackCountdownMax);
  const size_t represented = std::min(agents.size(), kMaskBits);
  // The share is cut to a whole number but is at least one: 6 animals at a ratio of 0.4 give 2.4,
  // so 2, and 2 animals give 0.8, raised to 1.
  const size_t inner = std::min(
      represented, static_cast<size_t>(std::max(static_cast<float>(agents.size()) * pack.innerOuterCircleRatio, 1.0f)));
  std::vector<size_t> undrawn(represented);
  for (size_t i = 0; i < represented; ++i) undrawn[i] = i;
  for (size_t drawn = 0; drawn < inner; ++drawn) {
    // Each index drawn is taken out of the list, so no animal is picked twice and exactly inner
    // bits end up set.
    const size_t pick = AIRandomIndex(undrawn.size());
    innerMask |= 1u << undrawn[pick];
    undrawn.erase(undrawn.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  ::Entity* const target = subGroup.target.Get();
  size_t outerBefore = 0;
  for (size_t i = 0; i < agents.size(); ++i) {
    const bool isInner = Inner(i);
    // For the circles inner, outer, outer, inner, outer the numbers sent are 0, 0, 1, 2, 2.
    agents[i]->SendToHL(AIMsgStartSiege(target, isInner, static_cast<float>(outerBefore)));
    if (!isInner) ++outerBefore;
  }
}

void Siege::Update(float dt, BehaviourGroupPredators& group) {
  const ::Entity* const target = subGroup.target.Get();
  if (target == nullptr || PerceptionOf(group).IsDead(*target)) {
    subGroup.owner.SubGroupFinished(subGroup, group);
    return;
  }
  attackCountdown -= dt;
  if (!(attackCountdown < 0.0f)) return;
  const BehaviourGroupPredatorsData& pack = group.PackData();
  attackCountdown = AIRandomBetween(pack.siegeAttackCountdownMin, pack.siegeAttackCountdownMax);
  // Built anew for each attack, since animals change circles between attacks. Only the inner
  // circle attacks.
  std::vector<size_t> inner;
  for (size_t i = 0; i < subGroup.agents.size(); ++i) {
    if (Inner(i)) inner.push_back(i);
  }
  if (!inner.empty()) subGroup.agents[inner[AIRandomIndex(inner.size())]]->SendToHL(AIMsgAttack());
}

// Moves the first outer animal in list order to the inner circle and tells its running behaviour
// directly. False when there is none to move.
bool Siege::FirstOuterJoins() {
  for (size_t i = 0; i < std::min(subGroup.agents.size(), kMaskBits); ++i) {
    if (Inner(i)) continue;
    innerMask |= 1u << i;
    if (AIBehaviour* const behaviour = subGroup.agents[i]->CurrentBehaviour()) {
      behaviour->HandleMessage(AIMsgChangeCircle(0.0f, true));
    }
    return true;
  }
  return false;
}

void Siege::OnAgentRemoved(size_t index, BehaviourGroupPredators&) {
  FirstOuterJoins();
  if (index >= kMaskBits) return;
  // The animal is still in the list here, and those behind it are about to move down one index, so
  // their bits move down too. With the mask 1011 and index 1, below is 1 and above is 10, giving
  // 101.
  const uint32_t below = innerMask & ((1u << index) - 1u);
  // Shifting a 32-bit value by 32 is undefined, so the last index is handled apart.
  const uint32_t above = index + 1 < kMaskBits ? innerMask >> (index + 1) : 0u;
  innerMask = below | (above << index);
}

void Siege::OnAnimEvent(size_t index, BehaviourGroupPredators&) {
  if (!Inner(index) || subGroup.agents.size() <= 1) return;
  // The replacement joins before this animal's bit is cleared; the other way round, the search
  // could pick the very animal that is leaving the circle.
  FirstOuterJoins();
  innerMask &= ~(1u << index);
  if (AIBehaviour* const behaviour = subGroup.agents[index]->CurrentBehaviour()) {
    behaviour->HandleMessage(AIMsgChangeCircle(0.0f, false));
  }
}

// --- fireplace ---

void Fireplace::Start(::Entity& fire, BehaviourGroupPredators&) {
  // The animals get their list index with the fire, so each has a different number.
  subGroup.currentSubState = this;
  fireplace.Set(&fire);
  timer = 0.0f;
  for (size_t i = 0; i < subGroup.agents.size(); ++i) {
    subGroup.agents[i]->SendToHL(AIMsgSetFireplace(&fire, static_cast<float>(i)));
  }
}

void Fireplace::Update(float dt, BehaviourGroupPredators& group) {
  timer += dt;
  // The timer is not reset, so after the set duration the test below is made on each update.
  if (!(timer > group.PackData().fireplaceSiegeDuration)) return;
  const ::Entity* const fire = fireplace.Get();
  const Vector3 at = fire != nullptr ? PerceptionOf(group).Position(*fire) : group.Position();
  // A carcass near the fire keeps the sub-group waiting past its time. If the fire itself is gone,
  // the search is made around the pack.
  if (group.FindCarcass(at, group.PackData().nearFireplaceRadius) == nullptr) {
    subGroup.owner.SubGroupFinished(subGroup, group);
  }
}

// --- sub-group ---

float AlertedSubGroup::GetGroupSpeed(const BehaviourGroupPredators& group) const {
  return currentSubState != nullptr ? currentSubState->GetGroupSpeed(group) : 0.0f;
}

// Begins the present sub-state again after the list has changed, because its indices and mask
// refer to the old order. A sub-group without a sub-state yet is left alone.
void AlertedSubGroup::Restart(BehaviourGroupPredators& group) {
  if (currentSubState == &siege) {
    StartSiege(group);
  } else if (currentSubState == &hunting) {
    StartHunting(group);
  } else if (currentSubState == &fireplaceState) {
    if (::Entity* const fire = fireplaceState.fireplace.Get()) StartFireplace(*fire, group);
  }
}

void AlertedSubGroup::AddAgents(const std::vector<AIAgent*>& list, BehaviourGroupPredators& group) {
  for (AIAgent* const agent : list) {
    if (agents.size() >= BehaviourGroupPredators::kMaxPackSize) {
      LstF("A pack's sub-group of %zu takes no more animals: %zu is the most a siege can hold", agents.size(),
           BehaviourGroupPredators::kMaxPackSize);
      break;
    }
    agents.push_back(agent);
  }
  Restart(group);
  // Newcomers start the changeTargetCooldown again for the whole sub-group, so it is not split
  // again straight away.
  age = 0.0f;
}

// May leave the sub-group empty; Alerted::Update removes such sub-groups at the end of its step.
void AlertedSubGroup::RemoveAgents(const std::vector<AIAgent*>& list, BehaviourGroupPredators& group) {
  for (AIAgent* const agent : list) std::erase(agents, agent);
  Restart(group);
}

void AlertedSubGroup::Start(::Entity& targetEntity, BehaviourGroupPredators& group) {
  target.Set(&targetEntity);
  targetCheckTimer = 0.0f;
  decisionTimer = 0.0f;
  age = 0.0f;
  StartHunting(group);
  // The reference for the first test of whether the target is escaping.
  lastTargetPosition = PerceptionOf(group).Position(targetEntity);
}

// Null when the target is gone or no animals are left.
AIAgent* AlertedSubGroup::NearestToTarget(const BehaviourGroupPredators& group) const {
  const ::Entity* const hunted = target.Get();
  if (hunted == nullptr) return nullptr;
  const Vector3 at = PerceptionOf(group).Position(*hunted);
  AIAgent* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (AIAgent* const agent : agents) {
    const float distance = HorizontalDistance(agent->GetPosition(), at);
    if (distance < nearestDistance) nearestDistance = distance, nearest = agent;
  }
  return nearest;
}

// Decides which sub-state fits and then runs it. A fire near the target comes first, then siege
// against hunt by whether the target is escaping. A step that considers a change mostly returns
// without running the sub-state.
void AlertedSubGroup::Update(float dt, BehaviourGroupPredators& group) {
  age += dt;
  targetCheckTimer += dt;
  decisionTimer += dt;
  ::Entity* const hunted = target.Get();
  const AIPerception& perception = PerceptionOf(group);
  // Has to come before anything else, as the code below uses the target without a test.
  if (agents.empty() || hunted == nullptr || perception.IsDead(*hunted)) {
    owner.SubGroupFinished(*this, group);
    return;
  }
  const BehaviourGroupPredatorsData& pack = group.PackData();
  ::Entity* const current = currentSubState == &fireplaceState ? fireplaceState.fireplace.Get() : nullptr;
  const bool atFire = currentSubState == &fireplaceState;
  if (targetCheckTimer > kFireCheckSeconds) {
    targetCheckTimer = 0.0f;
    const AIAgent* const nearest = NearestToTarget(group);
    ::Entity* const found =
        nearest != nullptr ? group.NearestKnownFireplace(*nearest, perception.Position(*hunted), pack.nearFireplaceRadius)
                           : nullptr;
    // Covers both the first fire and a move from one fire to another.
    if (found != current && found != nullptr) {
      StartFireplace(*found, group);
      return;
    }
    // The target is still at the same fire, so the wait goes on. If no fire is found any more,
    // control falls through to the choice between hunt and siege.
    if (found == current && atFire) {
      currentSubState->Update(dt, group);
      return;
    }
  } else if (atFire) {
    // Between two fire checks the sub-group stays with its fire and takes no other decision.
    currentSubState->Update(dt, group);
    return;
  }
  if (decisionTimer > kDecisionSeconds) {
    // decisionTimer serves as the time since the last decision, so it is passed on before it is
    // reset.
    const bool escaping = group.IsTargetEscaping(*hunted, lastTargetPosition, decisionTimer);
    decisionTimer = 0.0f;
    if (escaping && currentSubState != &hunting) {
      StartHunting(group);
      return;
    }
    if (!escaping && currentSubState != &siege) {
      const AIAgent* const nearest = NearestToTarget(group);
      // A siege needs the nearest animal within twice the siege radius: with a radius of 8 that is
      // less than 16 m. Farther off, the present sub-state stays.
      if (nearest != nullptr &&
          HorizontalDistance(nearest->GetPosition(), perception.Position(*hunted)) <
              2.0f * pack.nearSiegeRadius) {
        StartSiege(group);
      }
      return;
    }
  }
  if (currentSubState != nullptr) currentSubState->Update(dt, group);
}

void AlertedSubGroup::UpdateSimple(float dt, BehaviourGroupPredators& group) {
  // The simplified simulation knows hunting only, so a siege or a wait at a fire becomes a hunt
  // again.
  if (currentSubState != &hunting) StartHunting(group);
  hunting.UpdateSimple(dt, group);
}

void AlertedSubGroup::Leave(AIAgent& agent, bool deleted, BehaviourGroupPredators& group) {
  const std::optional<size_t> index = IndexOf(agents, agent);
  if (!index) return;
  // Told before the animal is erased, since the index still has to point at it; the siege shifts
  // its mask on that basis.
  if (currentSubState != nullptr) {
    if (deleted) {
      currentSubState->OnAgentDeleted(*index, group);
    } else {
      currentSubState->OnAgentRemoved(*index, group);
    }
  }
  agents.erase(agents.begin() + static_cast<std::ptrdiff_t>(*index));
}

void AlertedSubGroup::AnimEvent(AIAgent& agent, BehaviourGroupPredators& group) {
  const std::optional<size_t> index = IndexOf(agents, agent);
  if (index && currentSubState != nullptr) currentSubState->OnAnimEvent(*index, group);
}

// --- alerted ---

float Alerted::GetGroupSpeed(const BehaviourGroupPredators& group) const {
  // The first sub-group sets the pace for the whole pack.
  return subGroups.empty() ? 0.0f : subGroups.front()->GetGroupSpeed(group);
}

AlertedSubGroup& Alerted::CreateSubGroup(const std::vector<AIAgent*>& list, BehaviourGroupPredators& group) {
  // The reference stays good when the vector grows, because the sub-group itself lives on the
  // heap.
  AlertedSubGroup& made = *subGroups.emplace_back(std::make_unique<AlertedSubGroup>(*this));
  made.AddAgents(list, group);
  return made;
}

void Alerted::DestroyAll() {
  // Moved aside rather than deleted: a sub-group reports its end from inside its own Update, and
  // that call still has to return through it.
  for (std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) retired_.push_back(std::move(subGroup));
  subGroups.clear();
}

void Alerted::Enter(::Entity& target, BehaviourGroupPredators& group) {
  checkTimer = 0.0f;
  leaving = false;
  const std::span<AIAgent* const> members = group.Agents();
  // The hunt begins with the whole pack in one sub-group; ChangeTargets may split it later.
  AlertedSubGroup& first = CreateSubGroup(std::vector<AIAgent*>(members.begin(), members.end()), group);
  first.Start(target, group);
  const Vector3 at = PerceptionOf(group).Position(target);
  LstF("Pack of %zu at [%.1f, %.1f]: hunts its prey at [%.1f, %.1f]", members.size(),
       static_cast<double>(group.Position().x), static_cast<double>(group.Position().z), static_cast<double>(at.x),
       static_cast<double>(at.z));
  group.SetGroupTarget(at);
  group.SendTargetsToAgents();
  group.currentState = this;
}

void Alerted::Update(float dt, BehaviourGroupPredators& group) {
  checkTimer += dt;
  if (group.fear >= BehaviourGroupPredators::kFearToFlee) {
    group.scared.Enter(group);
    DestroyAll();
    return;
  }
  if (!leaving) {
    // By index: a sub-group's step may append sub-groups.
    for (size_t i = 0; i < subGroups.size() && !leaving; ++i) subGroups[i]->Update(dt, group);
  }
  // SubGroupFinished has already put the pack into another state, so no more orders may come from
  // this one.
  if (leaving) return;
  ChangeTargets(group);
  if (checkTimer > kSpacingCheckSeconds) {
    checkTimer = 0.0f;
    CheckSpacing(group);
  }
  // Left to the end, since the steps above walk the list and merging empties sub-groups without
  // removing them.
  std::erase_if(subGroups, [](const std::unique_ptr<AlertedSubGroup>& subGroup) { return subGroup->agents.empty(); });
}

void Alerted::UpdateSimple(float dt, BehaviourGroupPredators& group) {
  if (leaving) return;
  for (size_t i = 0; i < subGroups.size() && !leaving; ++i) subGroups[i]->UpdateSimple(dt, group);
}

void Alerted::OnAgentRemoved(AIAgent& agent, BehaviourGroupPredators& group) {
  for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) subGroup->Leave(agent, false, group);
}

void Alerted::OnAgentDeleted(AIAgent& agent, BehaviourGroupPredators& group) {
  for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) subGroup->Leave(agent, true, group);
}

void Alerted::OnAnimEvent(AIAgent& agent, BehaviourGroupPredators& group) {
  for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) subGroup->AnimEvent(agent, group);
}

// Hands all animals of one sub-group to the nearest other, measured between the first animal of
// each. False, with nothing moved, when there is no other or the two are too many together.
bool Alerted::MergeIntoNearest(AlertedSubGroup& merging, BehaviourGroupPredators& group) {
  if (merging.agents.empty()) return false;
  const Vector3 from = merging.agents.front()->GetPosition();
  AlertedSubGroup* nearest = nullptr;
  float nearestDistance = std::numeric_limits<float>::max();
  for (const std::unique_ptr<AlertedSubGroup>& other : subGroups) {
    if (other.get() == &merging || other->agents.empty()) continue;
    const float distance = HorizontalDistance(other->agents.front()->GetPosition(), from);
    if (distance < nearestDistance) nearestDistance = distance, nearest = other.get();
  }
  if (nearest == nullptr) return false;
  if (nearest->agents.size() + merging.agents.size() > BehaviourGroupPredators::kMaxPackSize) {
    LstF("Two sub-groups of a pack (%zu and %zu) stay apart: %zu is the most a siege can hold",
         nearest->agents.size(), merging.agents.size(), BehaviourGroupPredators::kMaxPackSize);
    return false;
  }
  // The list is taken out first, so the animals are not in two sub-groups while the nearest one
  // restarts its sub-state with them.
  const std::vector<AIAgent*> moving = std::move(merging.agents);
  merging.agents.clear();
  nearest->AddAgents(moving, group);
  return true;
}

// Sub-groups too far from the first are merged, though into whichever is nearest to them, which
// need not be the first.
void Alerted::CheckSpacing(BehaviourGroupPredators& group) {
  if (subGroups.empty() || subGroups.front()->agents.empty()) return;
  const float most = group.PackData().subgroupSpacingMax;
  for (size_t i = 1; i < subGroups.size(); ++i) {
    AlertedSubGroup& subGroup = *subGroups[i];
    if (subGroup.agents.empty() || subGroups.front()->agents.empty()) continue;
    if (HorizontalDistance(subGroup.agents.front()->GetPosition(),
                           subGroups.front()->agents.front()->GetPosition()) > most) {
      MergeIntoNearest(subGroup, group);
    }
  }
}

// A finished sub-group first tries to join another. If it is alone or cannot, the hunt is over for
// the pack; if it can, the pack may still turn to eating.
void Alerted::SubGroupFinished(AlertedSubGroup& finished, BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  if (subGroups.size() < 2 || !MergeIntoNearest(finished, group)) {
    // Stops the loops in Update and UpdateSimple, which are still running further up the call.
    leaving = true;
    ::Entity* const target = finished.target.Get();
    const bool edible = group.IsEdibleCarcass(target);
    DestroyAll();
    // Set before the life cycle is entered, which keeps both values, so the pack does not hunt
    // again at once.
    group.lifeCycle.huntingCooldown = pack.huntingCooldown;
    group.lifeCycle.attractionCooldown = pack.attractionCooldown;
    const Vector3 at = group.Position();
    LstF("Pack of %zu at [%.1f, %.1f]: the hunt is over%s", group.Agents().size(), static_cast<double>(at.x),
         static_cast<double>(at.z), edible ? ", its prey is dead" : "");
    group.lifeCycle.Enter(group);
    return;
  }
  for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) {
    const ::Entity* const target = subGroup->target.Get();
    // A soldier not yet an edible carcass keeps the pack hunting, even if there is something to
    // eat.
    if (group.IsSoldier(target) && !group.IsEdibleCarcass(target)) return;
  }
  ::Entity* const target = finished.target.Get();
  if (!group.IsEdibleCarcass(target)) return;
  leaving = true;
  DestroyAll();
  group.eating.Enter(*target, group);
}

// Splits the pack by target in two passes. First, animals more alarmed by another entity leave;
// then those close to them follow. The lists gathered this way join a sub-group that already has
// the target or form a new one.
void Alerted::ChangeTargets(BehaviourGroupPredators& group) {
  const BehaviourGroupPredatorsData& pack = group.PackData();
  // Per target, in the order the targets were first met.
  std::vector<std::pair<::Entity*, std::vector<AIAgent*>>> lists;
  const auto listOf = [&](::Entity* target) -> std::vector<AIAgent*>& {
    for (auto& [kept, list] : lists) {
      if (kept == target) return list;
    }
    return lists.emplace_back(target, std::vector<AIAgent*>{}).second;
  };
  std::vector<AIAgent*> moving;
  std::vector<AlertedSubGroup*> candidates;
  for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) {
    // Recently started or enlarged sub-groups are left out until they are old enough.
    if (subGroup->age > pack.changeTargetCooldown) candidates.push_back(subGroup.get());
  }
  const auto isMoving = [&](const AIAgent* agent) {
    return std::find(moving.begin(), moving.end(), agent) != moving.end();
  };
  for (AlertedSubGroup* const candidate : candidates) {
    const ::Entity* const own = candidate->target.Get();
    std::vector<AIAgent*> leavingHere;
    for (AIAgent* const agent : candidate->agents) {
      const AIBehaviourHLPredator* const hl = PredatorHL(*agent);
      ::Entity* other = nullptr;
      float alert = 0.0f;
      if (hl == nullptr || !hl->GetCurrentTarget(other, alert) || other == own) continue;
      // The other target has to be clearly more alarming: with a ratio of 1.5 and an alert of 2
      // for the present target, it needs more than 3.
      if (alert > pack.changeTargetAlertRatio * hl->GetTargetAlert(own)) {
        listOf(other).push_back(agent);
        moving.push_back(agent);
        leavingHere.push_back(agent);
      }
    }
    // Removed after the loop, because this changes the list the loop walks.
    if (!leavingHere.empty()) candidate->RemoveAgents(leavingHere, group);
  }
  // The first movers are already out of their sub-groups, so from here the list guards against
  // taking a follower twice.
  moving.clear();
  for (AlertedSubGroup* const candidate : candidates) {
    std::vector<AIAgent*> leavingHere;
    for (auto& [target, list] : lists) {
      // The length is fixed before the search, so followers found in this candidate do not draw in
      // others of it in turn. The list is read by index because push_back may move its storage.
      const size_t already = list.size();
      for (size_t i = 0; i < already; ++i) {
        for (AIAgent* const agent : candidate->agents) {
          if (isMoving(agent) || HorizontalDistance(agent->GetPosition(), list[i]->GetPosition()) >=
                                     pack.changeTargetEffectRadius)
            continue;
          list.push_back(agent);
          moving.push_back(agent);
          leavingHere.push_back(agent);
        }
      }
    }
    if (!leavingHere.empty()) candidate->RemoveAgents(leavingHere, group);
  }
  for (auto& [target, list] : lists) {
    if (list.empty()) continue;
    AlertedSubGroup* existing = nullptr;
    for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) {
      if (subGroup->target.Get() == target) existing = subGroup.get();
    }
    if (existing != nullptr) {
      existing->AddAgents(list, group);
    } else {
      // AddAgents does nothing to a sub-group without a sub-state beyond filling it; Start then
      // sets the target and begins the hunt.
      AlertedSubGroup& made = CreateSubGroup(list, group);
      made.Start(*target, group);
    }
  }
}

// Gives a point near the target of the first sub-group that is hunting. Without such a sub-group
// there is no point to give.
std::optional<Vector3> Alerted::TargetPointFor(AIAgent& agent, BehaviourGroupPredators& group) {
  for (const std::unique_ptr<AlertedSubGroup>& subGroup : subGroups) {
    const ::Entity* const target = subGroup->target.Get();
    if (subGroup->currentSubState != &subGroup->hunting || target == nullptr) continue;
    return ClippedPointNear(agent, PerceptionOf(group).Position(*target), group.PackData().groupRadius);
  }
  return std::nullopt;
}

}  // namespace predator_states
}  // namespace zrn
