/*
 * Drives calm herd life with two layers of state: a mode drawn by weight, and a special state
 * (safety watch or catching up) laid over it. Simulate runs the clocks and draws modes, Enter
 * turns a mode into an action, an activity and a time, and HandleMessage takes targets, directions
 * and special states from outside. A special state leaves the mode and its remaining time
 * untouched, so that Enter with keepTime can resume them afterwards. Walking modes share target_,
 * which SetTarget updates even while no path is running.
 */
#include "ai/behaviours/graze_rest_behaviour.h"

#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/ai_random.h"
#include "ai/agent/entity_controller.h"
#include "ai/behaviours/animal_messages.h"
#include "ai/behaviours/zombie_behaviour_support.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/readers/float_readers.h"
#include "core/name_hash_crc.h"

namespace zrn {
namespace graze_rest {

// The modes in the order their weights are drawn.
constexpr int32_t kDrawOrder[] = {AIBehaviourGrazeRest::kGrazeOnSpot, AIBehaviourGrazeRest::kGrazeWalking,
                                  AIBehaviourGrazeRest::kResting,     AIBehaviourGrazeRest::kTraveling,
                                  AIBehaviourGrazeRest::kEating,      AIBehaviourGrazeRest::kDrinking};
// Indexed by mode number, like the two tables below; entry 0 is null, so loops over the keys must
// start at 1.
constexpr const char* kWeightKeys[7] = {nullptr,        "grazeOnSpotWeight", "grazeWalkingWeight", "restWeight",
                                        "eatingWeight", "drinkingWeight",    "travelWeight"};
// The stems differ from the weight keys: mode 3 reads restWeight but restingDurationMin, mode 6
// travelWeight but travelingDurationMin.
constexpr const char* kDurationPrefixes[7] = {nullptr,  "grazeOnSpot", "grazeWalking", "resting",
                                              "eating", "drinking",    "traveling"};
constexpr const char* kModeNames[7] = {"Unknown", "GrazeOnSpot", "GrazeWalking", "Resting",
                                       "Eating",  "Drinking",    "Traveling"};
constexpr int32_t kRedraws = 5;
constexpr int32_t kMaxWeight = 1 << 24;
constexpr float kLongestSeconds = 3600.0f;

// The controller knows an action by the hash of its name; the value serves as an identity, so a
// negative number after the cast has no special meaning.
int32_t ActionOf(const char* name) { return static_cast<int32_t>(CalcNameHash(name)); }

// Comparing the factory entry's address identifies the exact activity class, which is what permits
// the static_cast in RunningPath.
bool IsPath(const AIActivity* activity) {
  return activity != nullptr && activity->GetFactoryEntry() == &AIActivityPath::FactoryEntry();
}

const AIBehaviourGrazeRestData kDefaults;

}  // namespace graze_rest

void AIBehaviourGrazeRestData::Load(const ParamEntry& behaviourClass) {
  for (size_t mode = 1; mode < weights.size(); ++mode) {
    // A missing weight keeps the default of its field, whereas a missing duration below is set to
    // 5 and 10.
    if (const ParamEntryPtr weight = behaviourClass.FindEntry(graze_rest::kWeightKeys[mode]))
      weights[mode] = std::clamp(weight->GetInt(), 0, graze_rest::kMaxWeight);
    const std::string prefix = graze_rest::kDurationPrefixes[mode];
    // For mode 1 the keys are grazeOnSpotDurationMin and grazeOnSpotDurationMax.
    durations[mode].min = FloatOr(behaviourClass, (prefix + "DurationMin").c_str(), 5.0f, 0.0f,
                                  graze_rest::kLongestSeconds);
    durations[mode].max = FloatOr(behaviourClass, (prefix + "DurationMax").c_str(), 10.0f, 0.0f,
                                  graze_rest::kLongestSeconds);
  }
  // The speed keys stand in for a missing movement class.
  grazeMovement.maxSpeed = FloatOr(behaviourClass, "grazeWalkingSpeed", 2.0f);
  travelingMovement.maxSpeed = FloatOr(behaviourClass, "travelingWalkingSpeed", 2.0f);
  LoadMovementParams(grazeMovement, behaviourClass, "GrazeMovement", pathFilters);
  LoadMovementParams(travelingMovement, behaviourClass, "TravelingMovement", pathFilters);
  LoadMovementParams(catchUpMovement, behaviourClass, "CatchUpMovement", pathFilters);
  LoadMovementParams(drinkingMovement, behaviourClass, "DrinkingMovement", pathFilters);
  safetyDuration.min =
      FloatOr(behaviourClass, "safetyDurationMin", 5.0f, 0.0f, graze_rest::kLongestSeconds);
  safetyDuration.max =
      FloatOr(behaviourClass, "safetyDurationMax", 10.0f, 0.0f, graze_rest::kLongestSeconds);
  // Radians, as LookOut passes them to cos and sin: 0.3 to 0.5 is about 17 to 29 degrees.
  safetyLookAngleMin = FloatOr(behaviourClass, "safetyLookAngleMin", 0.3f);
  safetyLookAngleMax = FloatOr(behaviourClass, "safetyLookAngleMax", 0.5f);
  safetyLookAngleChangeInterval = FloatOr(behaviourClass, "safetyLookAngleChangeInterval", 3.0f,
                                          0.0f, graze_rest::kLongestSeconds);
}

const AIBehaviour::Entry& AIBehaviourGrazeRest::FactoryEntry() {
  static const Entry entry = Entry::Init("Calm", MakeAIClass<AIBehaviourData, AIBehaviourGrazeRestData>,
                                         MakeAIClass<AIBehaviour, AIBehaviourGrazeRest>);
  return entry;
}

void AIBehaviourGrazeRest::SetData(const AIBehaviourData* data) {
  AIBehaviour::SetData(data);
  // Data of another class is refused by its type id before the cast, and GrazeData then falls back
  // to kDefaults.
  grazeData_ = data != nullptr && data->typeId == FactoryEntry().id ? static_cast<const AIBehaviourGrazeRestData*>(data)
                                                                     : nullptr;
}

const AIBehaviourGrazeRestData& AIBehaviourGrazeRest::GrazeData() const {
  return grazeData_ != nullptr ? *grazeData_ : graze_rest::kDefaults;
}

int32_t AIBehaviourGrazeRest::DrawMode() const {
  const auto& weights = GrazeData().weights;
  std::array<int32_t, 6> ordered{};
  // The draw yields a position in kDrawOrder, not a mode, and has to be mapped back: position 3 is
  // travelling, mode 6, while mode 4 is eating.
  for (size_t i = 0; i < ordered.size(); ++i) ordered[i] = weights[static_cast<size_t>(graze_rest::kDrawOrder[i])];
  const std::optional<size_t> drawn = AIDrawWeighted(ordered);
  return drawn ? graze_rest::kDrawOrder[*drawn] : kNone;
}

void AIBehaviourGrazeRest::Start(AIAgent& agent) {
  // Until the herd gives a target, walks lead where the animal stands: a
  // zero target would send a lone animal to the world's corner.
  target_ = agent.GetPosition();
  // No mode and no time left make the first step of positive length draw one.
  // specialBeforeCatchUp_ needs no reset, because it is written whenever catching up begins and
  // read only when that ends.
  mode_ = kNone;
  special_ = kNormal;
  modeTimeLeft_ = 0.0f;
  safetyTimeLeft_ = 0.0f;
  lookTimer_ = 0.0f;
}

void AIBehaviourGrazeRest::End() { SetAction(graze_rest::ActionOf("None")); }

void AIBehaviourGrazeRest::SetAction(int32_t action) const {
  if (agent_ == nullptr) return;
  if (EntityController* const controller = agent_->Character().Controller()) controller->SetBehaviourAction(action);
}

void AIBehaviourGrazeRest::StartPath(const AIMovementParams& movement) {
  if (AIActivityPath* const path = RequestPathActivity(*agent_)) {
    path->SetMovementParams(movement);
    path->SetTargetPosition(target_);
  }
}

// With keepTime the mode's action and activity are set up again but its clock runs on: an animal
// with 4 seconds of rest left when a safety watch began still has 4 afterwards. Callers must have
// checked agent_.
void AIBehaviourGrazeRest::Enter(int32_t mode, bool keepTime) {
  const AIBehaviourGrazeRestData& data = GrazeData();
  // Set before any message goes out, since MovementNow and the handlers choose by mode_.
  mode_ = mode;
  const auto drawTime = [&](int32_t of) {
    if (keepTime) return;
    const AIBehaviourGrazeRestData::Range& range = data.durations[static_cast<size_t>(of)];
    modeTimeLeft_ = AIRandomBetween(range.min, range.max);
  };
  switch (mode) {
    case kGrazeOnSpot:
      RequestIdleStand(*agent_);
      SetAction(graze_rest::ActionOf("GrazeOnSpot"));
      drawTime(mode);
      break;
    case kGrazeWalking:
      SetAction(graze_rest::ActionOf("GrazeWalking"));
      StartPath(data.grazeMovement);
      drawTime(mode);
      break;
    case kResting:
      RequestIdleStand(*agent_);
      SetAction(graze_rest::ActionOf("Resting"));
      drawTime(mode);
      break;
    case kEating:
      SetAction(graze_rest::ActionOf("Eating"));
      // Eating lasts until the place is reached.
      if (!keepTime) modeTimeLeft_ = std::numeric_limits<float>::max();
      StartPath(data.grazeMovement);
      // Asked last, so that a setTarget sent in answer finds the new mode and a requested path to
      // steer.
      agent_->SendToHL(AIMsgHlNeedsTarget(agent_));
      break;
    case kDrinking:
      SetAction(graze_rest::ActionOf("Drinking"));
      drawTime(mode);
      StartPath(data.drinkingMovement);
      agent_->SendToHL(AIMsgHlNeedsTarget(agent_));
      break;
    case kTraveling:
      SetAction(graze_rest::ActionOf("Traveling"));
      StartPath(data.travelingMovement);
      drawTime(mode);
      break;
    default:
      break;
  }
}

void AIBehaviourGrazeRest::Simulate(float dt) {
  // Catching up stops both the mode clock and the safety clock; a setTarget message ends it.
  if (agent_ == nullptr || special_ == kCatchingUp) return;
  if (special_ == kSafety) {
    lookTimer_ -= dt;
    if (!(lookTimer_ > 0.0f)) {
      LookOut();
      // Between 0.8 and 1.2 times the interval, so 3 seconds become 2.4 to 3.6 and the glances do
      // not fall into a fixed beat.
      lookTimer_ = (0.8f + 0.4f * RandomFloat()) * GrazeData().safetyLookAngleChangeInterval;
    }
    safetyTimeLeft_ -= dt;
    if (safetyTimeLeft_ > 0.0f) return;
    // The normal state returns before Enter, so that a target arriving from then on gets the
    // mode's own movement; the finished message goes out once the mode is restored.
    special_ = kNormal;
    agent_->StopLooking();
    Enter(mode_, true);
    agent_->SendToHL(AIMsgOnSafeModeFinished());
    return;
  }
  modeTimeLeft_ -= dt;
  if (!(modeTimeLeft_ < 0.0f)) return;
  int32_t next = mode_;
  // Stops at the first different mode; five equal draws enter the same mode again with a new time.
  // If no weight is positive, the time stays below zero and every later normal step tries again.
  for (int32_t draw = 0; draw < graze_rest::kRedraws; ++draw) {
    next = DrawMode();
    if (next != mode_) break;
  }
  // Without a positive weight the mode does not change.
  if (next == kNone) return;
  Enter(next, false);
}

void AIBehaviourGrazeRest::LookOut() {
  const AIBehaviourGrazeRestData& data = GrazeData();
  float angle = AIRandomBetween(data.safetyLookAngleMin, data.safetyLookAngleMax);
  // The glance falls to either side with equal chance.
  if (RandomFloat() < 0.5f) angle = -angle;
  const Vector3 forward = agent_->GetDirection();
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Turns the forward direction about the vertical axis and keeps its height: facing (0, 0, 1)
  // with an angle of 0.5 gives roughly (0.48, 0, 0.88).
  agent_->SetLookDirection(Vector3(forward.x * c + forward.z * s, forward.y, forward.z * c - forward.x * s));
}

// Leaves mode_ and modeTimeLeft_ alone, as Simulate resumes from them; a second call while on
// watch draws a new safety time.
void AIBehaviourGrazeRest::StartSafeMode() {
  const AIBehaviourGrazeRestData& data = GrazeData();
  special_ = kSafety;
  safetyTimeLeft_ = AIRandomBetween(data.safetyDuration.min, data.safetyDuration.max);
  LookOut();
  SetAction(kSafetyAction);
  lookTimer_ = (0.8f + 0.4f * RandomFloat()) * data.safetyLookAngleChangeInterval;
  // Only a path is replaced by standing; an animal that already stands keeps its activity.
  if (graze_rest::IsPath(agent_->CurrentActivity())) RequestIdleStand(*agent_);
  if (EntityController* const controller = agent_->Character().Controller()) controller->StopMovement();
}

void AIBehaviourGrazeRest::StandFacing(const Vector3& point) {
  // Requested directly because the look-at point must be set on the activity that comes back, and
  // only if it really is an idle stand.
  AIActivity* const stand = agent_->RequestActivity(AIActivityIdleStand::FactoryEntry().id);
  if (stand != nullptr && stand->GetFactoryEntry() == &AIActivityIdleStand::FactoryEntry())
    static_cast<AIActivityIdleStand*>(stand)->SetLookAtPoint(point);
}

AIActivityPath* AIBehaviourGrazeRest::RunningPath() const {
  // A path that was just requested may still be pending, so both places are searched, the current
  // one first.
  for (AIActivity* const activity : {agent_->CurrentActivity(), agent_->PendingActivity()}) {
    if (graze_rest::IsPath(activity)) return static_cast<AIActivityPath*>(activity);
  }
  return nullptr;
}

const AIMovementParams* AIBehaviourGrazeRest::MovementNow() const {
  const AIBehaviourGrazeRestData& data = GrazeData();
  if (special_ == kCatchingUp) return &data.catchUpMovement;
  if (special_ != kNormal) return nullptr;
  // Relies on the numbering of the modes: 1 to 4 are grazing on the spot, grazing while walking,
  // resting and eating.
  if (mode_ >= kGrazeOnSpot && mode_ <= kEating) return &data.grazeMovement;
  if (mode_ == kDrinking) return &data.drinkingMovement;
  if (mode_ == kTraveling) return &data.travelingMovement;
  return nullptr;
}

void AIBehaviourGrazeRest::SetTarget(const Vector3& position) {
  // Stored even when no path runs, because the next StartPath walks to it.
  target_ = position;
  AIActivityPath* const path = RunningPath();
  if (path == nullptr) return;
  // In safety mode MovementNow gives null, so the path gets the new target but keeps its movement.
  if (const AIMovementParams* const movement = MovementNow()) path->SetMovementParams(*movement);
  path->SetTargetPosition(position);
}

void AIBehaviourGrazeRest::HandleMessage(const AIMessage& message) {
  if (agent_ == nullptr) return;
  const AIMessageIds& ids = TheAINames().messages;
  const int32_t id = message.GetId();
  if (id == ids.targetReached) {
    if (mode_ == kEating) {
      const AIBehaviourGrazeRestData::Range& range = GrazeData().durations[kEating];
      // Replaces the endless time set in Enter: the meal's duration starts on arrival.
      modeTimeLeft_ = AIRandomBetween(range.min, range.max);
      AIMsgNeedDirection ask(agent_);
      // The direction is read right after the send, so the high-level behaviour has to fill it in
      // during the call.
      agent_->SendToHL(ask);
      StandFacing(agent_->GetPosition() + ask.direction);
    } else if (mode_ == kDrinking) {
      StandFacing(agent_->GetPosition() + drinkDirection_);
    }
  } else if (id == ids.isEating) {
    // The answer is written into the message itself, where the sender can read it.
    static_cast<const AIMsgIsEating&>(message).reply = mode_ == kEating;
  } else if (id == ids.isDrinking) {
    static_cast<const AIMsgIsDrinking&>(message).reply = mode_ == kDrinking && special_ != kCatchingUp;
  } else if (id == ids.setDirection) {
    drinkDirection_ = static_cast<const AIMsgSetDirection&>(message).direction;
  } else if (id == ids.setTarget) {
    SetTarget(static_cast<const AIMsgSetTarget&>(message).position);
    // A new target ends the catch-up: the earlier special state returns and the mode is set up
    // again towards that target with its remaining time.
    if (special_ == kCatchingUp) {
      special_ = specialBeforeCatchUp_;
      Enter(mode_, true);
    }
  } else if (id == ids.agentCatchUpGroup) {
    // A repeated message must not save kCatchingUp as the state to return to, or the next target
    // could never end the catch-up.
    if (special_ != kCatchingUp) specialBeforeCatchUp_ = special_;
    special_ = kCatchingUp;
    target_ = static_cast<const AIMsgAgentCatchUpGroup&>(message).position;
    SetAction(graze_rest::ActionOf("Traveling"));
    agent_->StopLooking();
    StartPath(GrazeData().catchUpMovement);
  } else if (id == ids.startSafeMode) {
    StartSafeMode();
  }
}

void AIBehaviourGrazeRest::GetDebugText(std::vector<std::string>& lines) {
  const char* name = graze_rest::kModeNames[0];
  // A special state hides the mode beneath it, and a mode outside 1 to 6 shows as Unknown.
  if (special_ == kSafety) {
    name = "Safety Mode";
  } else if (special_ == kCatchingUp) {
    name = "Catch Up";
  } else if (mode_ >= 1 && mode_ <= 6) {
    name = graze_rest::kModeNames[mode_];
  }
  lines.push_back(std::string("Behaviour mode: ") + name);
}

}  // namespace zrn
