/*
 * Leads an agent around a fire by giving its path activity one point of the circle after another.
 * The setFireplace message has to come first, as it brings the fire and the radius; while the link
 * is empty Simulate does nothing. The first Simulate with a fire draws an angle and sends the
 * agent along ApproachPath, and later calls move the angle on a step whenever the path is nearly
 * used up.
 */
#include "ai/behaviours/fireplace_behaviour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "ai/agent/ai_names.h"
#include "ai/agent/ai_spatial.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/predator_behaviour_support.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"

namespace zrn {
namespace fireplace {

const AIBehaviourFireplaceData kDefaults;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Ignores height. The negated test also refuses a NaN length, and `unit` is left unwritten on
// failure.
bool UnitToward(const Vector3& from, const Vector3& to, Vector3& unit) {
  const float dx = to.x - from.x;
  const float dz = to.z - from.z;
  const float length = std::sqrt(dx * dx + dz * dz);
  if (!(length > FLT_MIN)) return false;
  unit = Vector3(dx / length, 0.0f, dz / length);
  return true;
}

}  // namespace fireplace

void AIBehaviourFireplaceData::Load(const ParamEntry& behaviourClass) {
  LoadMovementParams(movement, behaviourClass, "Movement", pathFilters);
  radius = FloatOr(behaviourClass, "radius", 20.0f);
  directionChangeTimeMin = FloatOr(behaviourClass, "directionChangeTimeMin", 8.0f);
  directionChangeTimeMax = FloatOr(behaviourClass, "directionChangeTimeMax", 12.0f);
}

const AIBehaviour::Entry& AIBehaviourFireplace::FactoryEntry() {
  static const Entry entry = Entry::Init("Fireplace", MakeAIClass<AIBehaviourData, AIBehaviourFireplaceData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourFireplace>);
  return entry;
}

// The type id is compared before the cast, so data of another behaviour yields the defaults.
const AIBehaviourFireplaceData& AIBehaviourFireplace::FireplaceData() const {
  return data_ != nullptr && data_->typeId == FactoryEntry().id
             ? static_cast<const AIBehaviourFireplaceData&>(*data_)
             : fireplace::kDefaults;
}

Vector3 AIBehaviourFireplace::FirePosition() const {
  return agent_->World().Perception().Position(*fireplace_.Get());
}

Vector3 AIBehaviourFireplace::OnCircle(float angle) const {
  const Vector3 centre = FirePosition();
  return Vector3(centre.x + circleRadius_ * std::cos(angle), centre.y, centre.z + circleRadius_ * std::sin(angle));
}

void AIBehaviourFireplace::HandleMessage(const AIMessage& message) {
  if (message.GetId() != TheAINames().messages.setFireplace) return;
  const auto& set = static_cast<const AIMsgSetFireplace&>(message);
  fireplace_.Set(set.fireplace);
  // The index counts as metres on top of the radius: 20 and an index of 2 give a circle of 22 m.
  circleRadius_ = FireplaceData().radius + set.index;
}

std::vector<Vector3> AIBehaviourFireplace::ApproachPath() const {
  if (agent_ == nullptr || fireplace_.Get() == nullptr) return {};
  const Vector3 fire = FirePosition();
  const Vector3 destination = OnCircle(circleAngle_);
  Vector3 entry = destination;
  float side = circleDirection_;
  Vector3 u;
  Vector3 w;
  if (fireplace::UnitToward(fire, agent_->GetPosition(), u) && fireplace::UnitToward(fire, destination, w)) {
    const int32_t quadrant = DirectionQuadrant(u, w);
    // The entry lies a quarter turn around the fire from the agent, so the straight way to it
    // passes beside the fire, not through it. `side` is the sense of turning from entry to
    // destination. In other quadrants the entry stays the destination and the loop below adds
    // nothing.
    if (quadrant == 3) {
      entry = Vector3(fire.x - circleRadius_ * u.z, fire.y, fire.z + circleRadius_ * u.x);
      side = 1.0f;
    } else if (quadrant == 4) {
      entry = Vector3(fire.x + circleRadius_ * u.z, fire.y, fire.z - circleRadius_ * u.x);
      side = -1.0f;
    }
  }
  const float stepAngle = fireplace::kTwoPi / static_cast<float>(kCircleSteps);
  const float stepLength = circleRadius_ * stepAngle;
  std::vector<Vector3> between;
  float angle = circleAngle_;
  Vector3 current = destination;
  // Collects points backwards from the destination; they are inserted reversed. At radius 20 a
  // step is 36 degrees or about 12.57 m: with the entry at 90 degrees, the destination at 200 and
  // side 1, it keeps 164 and 128, drops 92 as too near the entry, and the way is 90, 128, 164,
  // 200.
  while (static_cast<int32_t>(between.size()) < kCircleSteps && HorizontalDistance(current, entry) > stepLength) {
    angle -= side * stepAngle;
    current = OnCircle(angle);
    if (!(HorizontalDistance(current, entry) > stepLength)) break;
    between.push_back(current);
  }
  std::vector<Vector3> waypoints{entry};
  waypoints.insert(waypoints.end(), between.rbegin(), between.rend());
  waypoints.push_back(destination);
  return waypoints;
}

void AIBehaviourFireplace::Simulate(float dt) {
  if (agent_ == nullptr || fireplace_.Get() == nullptr) return;
  const AIBehaviourFireplaceData& data = FireplaceData();
  if (circlingState_ == 0) {
    circlingState_ = 1;
    // A zero timer makes the next call with a positive dt reverse the direction and draw a
    // duration. The angle and direction must be set before ApproachPath reads them.
    directionChangeTimeLeft_ = 0.0f;
    circleDirection_ = 1.0f;
    circleAngle_ = UniformIn(0.0f, fireplace::kTwoPi);
    if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
      path->SetMovementParams(data.movement);
      path->SetWaypoints(ApproachPath());
    }
    return;
  }
  directionChangeTimeLeft_ -= dt;
  if (directionChangeTimeLeft_ < 0.0f) {
    circleDirection_ = -circleDirection_;
    directionChangeTimeLeft_ = UniformIn(data.directionChangeTimeMin, data.directionChangeTimeMax);
  }
  const float stepLength = circleRadius_ * fireplace::kTwoPi / static_cast<float>(kCircleSteps);
  // The next point is given with less than a step left, so the agent need not stop at each one.
  // Waiting out a pending search keeps the angle from running ahead of the path.
  if (PathSearchPending(*agent_) || RemainingPathLength(*agent_, stepLength) >= stepLength) return;
  circleAngle_ += circleDirection_ * fireplace::kTwoPi / static_cast<float>(kCircleSteps);
  if (AIActivityPath* const path = PathActivityOf(*agent_)) path->SetTargetPosition(OnCircle(circleAngle_));
}

}  // namespace zrn
