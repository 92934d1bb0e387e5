/*
 * Steers one animal around a besieged target, either circling on an outer ring or holding a place
 * near the target on the inner one. Messages set the target, the ring and the moment of attack,
 * and Simulate advances the state they leave behind. Begin picks a first place, then CircleOuter
 * or HoldInner runs until an attack message starts a run at the target. After the strike the
 * animal waits out its attack cooldown and begins again. The helpers dereference the target
 * without a check, so they rely on their callers having found it non-null.
 */
#include "ai/behaviours/siege_behaviour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_spatial.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/predator_behaviour_support.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace siege {

const AIBehaviourSiegeData kDefaults;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// 30 degrees between arc points, so the longest arc, 12 steps, is one full turn. That limit also
// guarantees that the loop in ArcAround ends.
constexpr float kArcStep = std::numbers::pi_v<float> / 6.0f;
constexpr int32_t kMostArcSteps = 12;
// The inner place's test: walkable ground ("walk") that is not disabled.
constexpr uint16_t kReachIncludeFlags = 0x0001;
constexpr uint16_t kReachExcludeFlags = 0x8002;
// Used twice by Reachable: how far a point may lie from walkable ground, and how near the target a
// ray must get to count as having reached it.
constexpr float kReachTolerance = 1.0f;
constexpr float kReachCheckPeriod = 3.0f;
// About 37 degrees to either side of the way the target faces.
constexpr float kInFrontCosine = 0.8f;

// The horizontal unit vector from a to b; none when they nearly coincide.
bool UnitToward(const Vector3& a, const Vector3& b, Vector3& unit) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  // Written as a negated comparison so that a NaN length fails as well. On failure unit is left
  // untouched, so the caller needs its own fallback.
  if (!(length > FLT_MIN)) return false;
  unit = Vector3(dx / length, 0.0f, dz / length);
  return true;
}

}  // namespace siege

// Builds waypoints from entry along the circle to destination, 30 degrees at a time; turn is +1
// for growing angles and -1 for falling ones. With entry at 90 degrees, destination at 160 and
// turn +1, it adds 120 and 150, then stops because only 10 degrees remain, giving four points in
// all. If entry or destination coincides with the centre there is no bearing to turn, and just the
// two of them are returned.
std::vector<Vector3> ArcAround(const Vector3& centre, const Vector3& entry, const Vector3& destination, float radius,
                               float turn) {
  std::vector<Vector3> points{entry};
  Vector3 toDestination;
  Vector3 offset;
  if (siege::UnitToward(centre, destination, toDestination) && siege::UnitToward(centre, entry, offset)) {
    const float c = std::cos(siege::kArcStep);
    const float s = turn * std::sin(siege::kArcStep);
    for (int32_t step = 0; step < siege::kMostArcSteps; ++step) {
      // Rounding can push the dot product of two opposite unit vectors just below -1. Then acos
      // would return NaN and the loop would end with the arc missing.
      const float cosine = std::clamp(offset.x * toDestination.x + offset.z * toDestination.z, -1.0f, 1.0f);
      if (!(std::acos(cosine) > siege::kArcStep)) break;
      // Plain 2D rotation in the x-z plane: with turn +1, the offset (0, 1) becomes about (-0.5,
      // 0.87).
      offset = Vector3(c * offset.x - s * offset.z, 0.0f, s * offset.x + c * offset.z);
      points.emplace_back(centre.x + radius * offset.x, centre.y, centre.z + radius * offset.z);
    }
  }
  points.push_back(destination);
  return points;
}

void AIBehaviourSiegeData::Load(const ParamEntry& behaviourClass) {
  LoadMovementParams(movement, behaviourClass, "Movement", pathFilters);
  LoadMovementParams(innerCircleMovement, behaviourClass, "InnerCircleMovement", pathFilters);
  LoadMovementParams(attackMovement, behaviourClass, "AttackMovement", pathFilters);
  innerRadius = FloatOr(behaviourClass, "innerRadius", 4.0f);
  outerRadius = FloatOr(behaviourClass, "outerRadius", 8.0f);
  directionChangeTimeMin = FloatOr(behaviourClass, "directionChangeTimeMin", 8.0f);
  directionChangeTimeMax = FloatOr(behaviourClass, "directionChangeTimeMax", 12.0f);
  preferPlayerFOVCooldown = FloatOr(behaviourClass, "preferPlayerFOVCooldown", 5.0f);
  attackDistance = FloatOr(behaviourClass, "attackDistance", 5.0f);
  // The default band depends on innerRadius, which therefore has to be read first. A radius of 4
  // gives 2 to 6; a radius of 1.5 gives 0 to 3.5, as the lower edge is kept from going negative.
  innerRadiusMin = FloatOr(behaviourClass, "innerRadiusMin", std::max(innerRadius - 2.0f, 0.0f));
  innerRadiusMax = FloatOr(behaviourClass, "innerRadiusMax", innerRadius + 2.0f);
}

const AIBehaviour::Entry& AIBehaviourSiege::FactoryEntry() {
  static const Entry entry = Entry::Init("Siege", MakeAIClass<AIBehaviourData, AIBehaviourSiegeData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourSiege>);
  return entry;
}

const AIBehaviourSiegeData& AIBehaviourSiege::SiegeData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id ? static_cast<const AIBehaviourSiegeData&>(*data_)
                                                                : siege::kDefaults;
}

const AIMovementParams& AIBehaviourSiege::MovementInUse() const {
  return outer_ ? SiegeData().movement : SiegeData().innerCircleMovement;
}

void AIBehaviourSiege::Start(AIAgent&) {
  // Only the timers are reset. The target, ring and state may already have been set by a
  // startSiege message and must survive this call.
  fovCooldownLeft_ = SiegeData().preferPlayerFOVCooldown;
  reachCheckTimer_ = 0.0f;
}

Vector3 AIBehaviourSiege::TargetPosition() const { return agent_->World().Perception().Position(*target_.Get()); }

Vector3 AIBehaviourSiege::OnCircle(float angle, float radius) const {
  const Vector3 centre = TargetPosition();
  // Angle 0 lies on the target's +x side and a quarter turn on its +z side; height is the target's
  // own.
  return Vector3(centre.x + radius * std::cos(angle), centre.y, centre.z + radius * std::sin(angle));
}

// approachDirection_ points from the inner place toward the target, hence the minus. A target at
// (10, 0, 10), direction (0, 0, -1) and radius 4 give (10, 0, 14).
Vector3 AIBehaviourSiege::InnerPosition() const { return TargetPosition() - approachDirection_ * SiegeData().innerRadius; }

// Picks a random place in front of the target, by adding between -1 and 1 times a sideways vector
// to the reverse of its facing. For a level facing that is at most 45 degrees off to either side.
// Facing (0, 0, 1) with d = 0 gives an approach of (0, 0, -1), so InnerPosition lies straight
// ahead of the target.
void AIBehaviourSiege::NewApproachDirection() {
  const Vector3 f = agent_->World().Perception().Direction(*target_.Get());
  const float d = UniformIn(-1.0f, 1.0f);
  const Vector3 side(-f.z, -f.y, f.x);
  const Vector3 raw = f * -1.0f + side * d;
  const float length = raw.Size();
  approachDirection_ = length > FLT_MIN ? raw * (1.0f / length) : Vector3(0.0f, 0.0f, -1.0f);
}

// A point passes if walkable ground lies within 1 unit of it horizontally and the way to the
// target over the navigation mesh is open. A ray stopped within 1 unit of the target still counts
// as open. Without a path world nothing can be tested, and the point is accepted.
bool AIBehaviourSiege::Reachable(const Vector3& point) {
  const AIPathGraphWorld* const paths = agent_->World().PathGraphWorld();
  if (paths == nullptr) return true;
  const std::optional<Vector3> nearest =
      paths->NearestNavMeshPoint(point, kRandomNavPointSearch, siege::kReachIncludeFlags, siege::kReachExcludeFlags);
  if (!nearest || HorizontalDistance(*nearest, point) > siege::kReachTolerance) return false;
  const Vector3 target = TargetPosition();
  const std::optional<Vector3> hit =
      paths->RaycastNavMesh(point, target, siege::kReachIncludeFlags, siege::kReachExcludeFlags);
  if (!hit || HorizontalDistance(*hit, target) <= siege::kReachTolerance) return true;
  blockedPoint_ = *hit;
  return false;
}

void AIBehaviourSiege::MoveTo(const Vector3& point) {
  AIActivityPath* const path = RequestPathActivity(*agent_);
  if (path == nullptr) return;
  path->SetMovementParams(MovementInUse());
  // HoldInner judges a walking animal by this point, so each movement order has to record it along
  // with the path.
  moveTarget_ = point;
  path->SetTargetPosition(point);
}

void AIBehaviourSiege::FollowWaypoints(const std::vector<Vector3>& points) {
  AIActivityPath* const path = RequestPathActivity(*agent_);
  if (path == nullptr || points.empty()) return;
  path->SetMovementParams(MovementInUse());
  moveTarget_ = points.back();
  path->SetWaypoints(points);
}

// Leads the animal around the target instead of through it. If its bearing and the destination's
// are less than or exactly 90 degrees apart, or either has no bearing, it goes straight there.
// Otherwise it enters the circle a quarter turn from its own bearing, on the side nearer the
// destination, and follows the arc. From 0 to 160 degrees the points lie at 90, 120, 150 and 160.
void AIBehaviourSiege::PathAround(const Vector3& destination, float radius, bool useCircleDirection) {
  const Vector3 centre = TargetPosition();
  Vector3 a;
  Vector3 b;
  if (!siege::UnitToward(centre, agent_->GetPosition(), a) || !siege::UnitToward(centre, destination, b) ||
      a.x * b.x + a.z * b.z >= 0.0f) {
    FollowWaypoints({destination});
    return;
  }
  // The sign tells which way is shorter: positive when the destination's angle is ahead of the
  // animal's by less than half a turn.
  const float side = std::atan2(b.z * a.x - b.x * a.z, a.x * b.x + a.z * b.z) > 0.0f ? 1.0f : -1.0f;
  const Vector3 entry = side > 0.0f ? Vector3(centre.x - radius * a.z, centre.y, centre.z + radius * a.x)
                                    : Vector3(centre.x + radius * a.z, centre.y, centre.z - radius * a.x);
  // An outer animal turns the way it is going to circle; an inner one takes the shorter way.
  FollowWaypoints(ArcAround(centre, entry, destination, radius, useCircleDirection ? circleDirection_ : side));
}

void AIBehaviourSiege::InterceptionCourse() {
  // While a search is pending the old target is kept, as this runs on each step of the run and
  // would otherwise keep replacing the request. It also never creates a path activity, so the
  // attack message has to request one first.
  if (PathSearchPending(*agent_)) return;
  AIActivityPath* const path = PathActivityOf(*agent_);
  if (path == nullptr) return;
  moveTarget_ = InterceptionPoint(*agent_, *target_.Get());
  path->SetTargetPosition(moveTarget_);
}

void AIBehaviourSiege::HandleMessage(const AIMessage& message) {
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  // The start comes before the behaviour takes over its agent.
  if (id == ids.startSiege) {
    const auto& start = static_cast<const AIMsgStartSiege&>(message);
    target_.Set(start.target);
    // The index widens the ring, so animals with different indices don't share one: an outer
    // radius of 8 and an index of 2 give a circle of 10.
    circleRadius_ = SiegeData().outerRadius + start.outerIndex;
    outer_ = !start.inner;
    siegeState_ = kStart;
  } else if (id == ids.changeCircle) {
    const auto& change = static_cast<const AIMsgChangeCircle&>(message);
    circleRadius_ = SiegeData().outerRadius + change.value;
    outer_ = !change.inner;
    // Going back to the start makes the next step run Begin, which picks a place on the new ring.
    siegeState_ = kStart;
  } else if (agent_ == nullptr) {
    return;
  } else if (id == ids.attack) {
    if (target_.Get() == nullptr) return;
    // The attack speed is set here because InterceptionCourse changes only the destination and
    // leaves the movement parameters alone.
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) path->SetMovementParams(SiegeData().attackMovement);
    InterceptionCourse();
    siegeState_ = kAttackRun;
  } else if (id == ids.attackResult) {
    if (EntityController* const controller = agent_->Character().Controller()) {
      controller->SetAttackSuccess(static_cast<const AIMsgAttackResult&>(message).success);
    }
  } else if (id == ids.targetReached) {
    // Only an inner animal stops to watch the target; an outer one gets its next point from
    // CircleOuter.
    if (outer_ || target_.Get() == nullptr) return;
    AIActivity* const stand = agent_->RequestActivity(AIActivityIdleStand::FactoryEntry().id);
    // The request can yield nothing or another kind of activity, so the type is proved before the
    // cast.
    if (stand != nullptr && stand->GetFactoryEntry() == &AIActivityIdleStand::FactoryEntry()) {
      static_cast<AIActivityIdleStand*>(stand)->SetLookAtTarget(target_.Get());
    }
  }
}

void AIBehaviourSiege::Begin() {
  const AIBehaviourSiegeData& data = SiegeData();
  siegeState_ = kCircling;
  if (outer_) {
    circleDirection_ = 1.0f;
    // A random starting angle spreads out animals that begin together.
    circleAngle_ = UniformIn(0.0f, siege::kTwoPi);
    directionChangeTimeLeft_ = UniformIn(data.directionChangeTimeMin, data.directionChangeTimeMax);
    PathAround(OnCircle(circleAngle_, circleRadius_), circleRadius_, true);
    return;
  }
  reachCheckTimer_ = 0.0f;
  NewApproachDirection();
  const Vector3 inner = InnerPosition();
  // The animal sets out even if the place fails the test; the flag then makes HoldInner look for
  // another.
  innerReachable_ = Reachable(inner);
  PathAround(inner, data.innerRadius, false);
}

void AIBehaviourSiege::CircleOuter(float dt) {
  const AIBehaviourSiegeData& data = SiegeData();
  directionChangeTimeLeft_ -= dt;
  if (directionChangeTimeLeft_ < 0.0f) {
    circleDirection_ = -circleDirection_;
    directionChangeTimeLeft_ = UniformIn(data.directionChangeTimeMin, data.directionChangeTimeMax);
  }
  // Length of one step along the ring. The next point is handed out once less than this remains,
  // so the animal keeps moving instead of stopping at each point. A change of direction takes
  // effect with that next point.
  const float step = circleRadius_ * siege::kTwoPi / static_cast<float>(kOuterSteps);
  if (PathSearchPending(*agent_) || RemainingPathLength(*agent_, step) >= step) return;
  circleAngle_ += circleDirection_ * siege::kTwoPi / static_cast<float>(kOuterSteps);
  MoveTo(OnCircle(circleAngle_, circleRadius_));
}

// Keeps an inner animal within its distance band, on ground from which the target can be reached,
// and preferably in front of the target. The tests come in that order, and a step acts on the
// first that fails.
void AIBehaviourSiege::HoldInner(float dt) {
  const AIBehaviourSiegeData& data = SiegeData();
  const Vector3 centre = TargetPosition();
  const AIActivity* const current = agent_->CurrentActivity();
  const bool walking = current != nullptr && current->GetFactoryEntry() == &AIActivityPath::FactoryEntry();
  // A walking animal is judged by where it is heading. Judged by its present position, it would be
  // given a new place on each step until it arrived.
  const Vector3 standing = walking ? moveTarget_ : agent_->GetPosition();
  Vector3 bearing;
  if (!siege::UnitToward(centre, standing, bearing)) bearing = approachDirection_ * -1.0f;
  const float distance = HorizontalDistance(centre, standing);
  if (distance < data.innerRadiusMin) {
    // Backs straight out on its own side of the target: with the defaults, an animal at distance 1
    // is sent out to 4.
    const Vector3 back = centre + bearing * data.innerRadius;
    innerReachable_ = Reachable(back);
    MoveTo(back);
  } else if (distance > data.innerRadiusMax) {
    const Vector3 inner = InnerPosition();
    innerReachable_ = Reachable(inner);
    MoveTo(inner);
  } else if (!innerReachable_) {
    // One random place is tried per step, so a bad draw costs one step and the search goes on in
    // the next.
    const Vector3 other = OnCircle(UniformIn(0.0f, siege::kTwoPi), data.innerRadius);
    if (Reachable(other)) {
      innerReachable_ = true;
      PathAround(other, data.innerRadius, false);
    }
  } else {
    const Vector3 forward = agent_->World().Perception().Direction(*target_.Get());
    // Already in the target's view, so it stays. The cooldown below runs only while the animal is
    // outside that view.
    if (bearing.x * forward.x + bearing.y * forward.y + bearing.z * forward.z > siege::kInFrontCosine) return;
    fovCooldownLeft_ -= dt;
    if (fovCooldownLeft_ >= 0.0f) {
      reachCheckTimer_ += dt;
      if (reachCheckTimer_ > siege::kReachCheckPeriod) {
        // The target may have moved, so the place is tested again about every 3 seconds; a failure
        // sends the next step to the random search above.
        innerReachable_ = Reachable(standing);
        reachCheckTimer_ = 0.0f;
      }
      return;
    }
    fovCooldownLeft_ = data.preferPlayerFOVCooldown;
    NewApproachDirection();
    const Vector3 inner = InnerPosition();
    // The result isn't stored, because innerReachable_ describes the place the animal holds now.
    // If the new place fails, it stays put until the cooldown has run out again.
    if (Reachable(inner)) PathAround(inner, data.innerRadius, false);
  }
}

void AIBehaviourSiege::StrikeWhenInReach() {
  InterceptionCourse();
  const AIBehaviourSiegeData& data = SiegeData();
  ::Entity& target = *target_.Get();
  const AIPerception& perception = agent_->World().Perception();
  if (!((perception.Position(target) - agent_->GetPosition()).Size() <= data.attackDistance)) return;
  // Height limits used when the animal's high-level behaviour isn't a predator's or has no data.
  float low = -0.2f;
  float high = 0.5f;
  if (AIBehaviourHLPredator* const hl = PredatorHLOf(*agent_)) {
    if (const AIBehaviourHLPredatorData* const hlData = hl->PredatorData()) {
      // Has to be set before the wait begins: Simulate leaves kAttackMade as soon as this cooldown
      // is at or below 0, so an old value would end the wait on the next step.
      hl->SetAttackCooldownLeft(hlData->attackCooldown);
      low = hlData->attackHeightDiffLow;
      high = hlData->attackHeightDiffHigh;
    }
  }
  siegeState_ = kAttackMade;
  int32_t kind = kAttacks.high;
  if (perception.IsManOrCreature(target)) {
    const AITargetSystem* const targets = agent_->TargetSystem();
    const float eye = targets != nullptr ? targets->EyePosition().y : agent_->GetPosition().y;
    // The attack is chosen by how far the target's aim point lies above the animal's eyes: an aim
    // height of 1.2 and eyes at 1.0 give 0.2, between the default limits of -0.2 and 0.5. Other
    // kinds of target get the high attack.
    kind = PredatorAttackByHeight(kAttacks, perception.AimPosition(target).y - eye, low, high);
  }
  if (EntityController* const controller = agent_->Character().Controller()) controller->SetAttack(kind);
}

void AIBehaviourSiege::Simulate(float dt) {
  // This check covers all the helpers called below, which dereference the target directly. With
  // the target gone, the state is left as it is.
  if (agent_ == nullptr || target_.Get() == nullptr) return;
  switch (siegeState_) {
    case kStart:
      Begin();
      break;
    case kCircling:
      if (outer_) {
        CircleOuter(dt);
      } else {
        HoldInner(dt);
      }
      break;
    case kAttackMade: {
      // Run out at 0 as well, as the hunt does.
      const AIBehaviourHLPredator* const hl = PredatorHLOf(*agent_);
      // Going back to the start gives the animal a newly chosen place after each strike, not the
      // one it attacked from.
      if (hl != nullptr && hl->AttackCooldownLeft() <= 0.0f) siegeState_ = kStart;
      break;
    }
    case kAttackRun:
      StrikeWhenInReach();
      break;
    default:
      break;
  }
}

}  // namespace zrn
