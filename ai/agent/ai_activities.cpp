/*
 * Drives a character along a path graph agent's path, or keeps it standing and facing something,
 * by hooking handlers into that agent's events. Start links the path agent and adds the handlers,
 * the events and the per-step Simulate then move the activity on, and End, Detach and the
 * destructor undo the hooks. Targets given to the path activity before Start has found a path
 * agent fail at once. For the path activity the shared state is state_, which decides what a step
 * does, and timer_, which counts either time without progress or time in a jump.
 */
#include "ai/agent/ai_activities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ai/agent/agent_character.h"
#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_names.h"
#include "ai/agent/entity_controller.h"
#include "entities/entity.h"
#include "navmesh/agents/path_graph_agent.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_result.h"

namespace zrn {

namespace {

// Less horizontal movement than this (1 cm) in a step is no progress.
constexpr float kProgressDistance2 = 1e-4f;
// A stuck character is put this far above the ground.
constexpr float kUnstickLift = 0.1f;

// Squared metres in the ground plane, so a threshold compared with it must be squared as well:
// 0.01 m becomes 1e-4. Height is left out.
float HorizontalDistance2(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}

// Null without an agent, and also before the agent has been given a path agent by its placement.
PathGraphAgent* NavAgentOf(AIAgent* agent) {
  if (agent == nullptr || agent->PathAgent() == nullptr) return nullptr;
  return agent->PathAgent()->NavAgent();
}

// The point of the polyline nearest to the position, then that far along it.
Vector3 PointAlongPath(const std::vector<PathPoint>& points, const Vector3& position, float distance) {
  // Needs at least two points, which Unstick checks: the segment after bestSegment is read even if
  // the loop never ran.
  size_t bestSegment = 0;
  float bestFraction = 0.0f;
  float bestDistance2 = std::numeric_limits<float>::max();
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const Vector3 a = points[i].point;
    const Vector3 ab = points[i + 1].point - a;
    const float length2 = ab.x * ab.x + ab.z * ab.z;
    float t = 0.0f;
    // The projection onto the segment, held between its ends. With a at the origin, ab (4, 0, 0)
    // and the position at x 3, z 1, t is 12 / 16 = 0.75. A segment without horizontal length keeps
    // t at 0, which avoids dividing by zero.
    if (length2 > 0.0f) t = std::clamp(((position.x - a.x) * ab.x + (position.z - a.z) * ab.z) / length2, 0.0f, 1.0f);
    const float d2 = HorizontalDistance2(a + ab * t, position);
    if (d2 < bestDistance2) bestDistance2 = d2, bestSegment = i, bestFraction = t;
  }
  Vector3 at = points[bestSegment].point + (points[bestSegment + 1].point - points[bestSegment].point) * bestFraction;
  float left = std::max(distance, 0.0f);
  // Walks the rest of the path leg by leg. With points at x 0, 4 and 10, a start at x 3 and a
  // distance of 3, the first leg uses 1 and the remaining 2 end at x 6. Legs are measured with
  // their height, unlike the search above.
  for (size_t i = bestSegment + 1; i < points.size(); ++i) {
    const Vector3 leg = points[i].point - at;
    const float length = leg.Size();
    if (length >= left) return length > 0.0f ? at + leg * (left / length) : at;
    left -= length;
    at = points[i].point;
  }
  // A distance longer than what is left of the path ends at its last point.
  return at;
}

}  // namespace

int32_t AIMsgTargetReached::GetId() const { return TheAINames().messages.targetReached; }

void AIPathAgentLink::Set(PathGraphAgent* agent) {
  if (agent == nullptr) {
    Reset();
    return;
  }
  WeakPtrTracker::Get(tracker_, agent);
}

// A second call finds no tracker and does nothing, so the destructor can follow an explicit Reset.
void AIPathAgentLink::Reset() {
  if (tracker_ == nullptr) return;
  tracker_->Release();
  tracker_ = nullptr;
}

// Fetched anew at each use instead of being kept as a plain pointer, because the linked agent can
// be replaced between two calls.
PathGraphAgent* AIPathAgentLink::Get() const {
  // Only path agents are linked here.
  return tracker_ != nullptr ? static_cast<PathGraphAgent*>(tracker_->Target()) : nullptr;
}

// --- IdleStand ---

const AIActivity::Entry& AIActivityIdleStand::FactoryEntry() {
  // Built on the first call and shared by all activities of this class; its id is what
  // AIAgent::RequestActivity compares to find out whether one is already running.
  static const Entry entry = Entry::Init("IdleStand", MakeAIClass<AIActivityData, AIActivityIdleStandData>,
                                         MakeAIClass<AIActivity, AIActivityIdleStand>);
  return entry;
}

// The event holds this object as a plain pointer, so the hook has to go before the memory does.
AIActivityIdleStand::~AIActivityIdleStand() { RemoveHook(); }

// Runs from Attach, when the previous activity may still be the current one. The old hook is
// removed first so that a restart does not add Steer twice. Without a path agent the character
// stands but is not turned.
void AIActivityIdleStand::Start() {
  lookAtTarget_.Reset();
  lookAtEnabled_ = false;
  RemoveHook();
  if (PathGraphAgent* const agent = NavAgentOf(agent_)) {
    agent->OnUpdated().Add(this, &AIActivityIdleStand::Steer);
    hooked_.Set(agent);
  }
}

// Called through the path agent's update event, with the activity as user pointer. Only the
// heading in the ground plane counts, so a target above or below does not tilt it.
void AIActivityIdleStand::Steer(void* user, PathGraphAgent& agent, PathGraphOffMeshLink*) {
  const auto& self = *static_cast<AIActivityIdleStand*>(user);
  if (!self.lookAtEnabled_) return;
  Vector3 direction = self.lookAtPoint_ - agent.Position();
  direction.y = 0.0f;
  const float length = direction.Size();
  // A point straight above or below leaves a length near zero, which must not be divided by.
  // Otherwise (3, 0, 4) becomes (0.6, 0, 0.8).
  if (length >= std::numeric_limits<float>::min()) direction = direction * (1.0f / length);
  agent.SetHeading(direction);
}

// Only refreshes the point; the turning happens in Steer. Once the target is gone the last point
// stays, and the character keeps facing it.
void AIActivityIdleStand::Simulate(float) {
  if (::Entity* const target = lookAtTarget_.Get()) SetLookAtPoint(target->GetTransform().position);
}

void AIActivityIdleStand::SetLookAtPoint(const Vector3& point) {
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) return;
  lookAtPoint_ = point;
  lookAtEnabled_ = true;
}

void AIActivityIdleStand::End() { RemoveHook(); }

// Teardown calls this without End. After End it finds the link empty and removes nothing.
void AIActivityIdleStand::Detach() {
  RemoveHook();
  AIActivity::Detach();
}

// Remove takes the same pair of object and function that Start added.
void AIActivityIdleStand::RemoveHook() {
  if (PathGraphAgent* const agent = hooked_.Get()) agent->OnUpdated().Remove(this, &AIActivityIdleStand::Steer);
  hooked_.Reset();
}

// --- Path ---

const AIActivity::Entry& AIActivityPath::FactoryEntry() {
  static const Entry entry =
      Entry::Init("Path", MakeAIClass<AIActivityData, AIActivityPathData>, MakeAIClass<AIActivity, AIActivityPath>);
  return entry;
}

AIActivityPath::~AIActivityPath() { Release(); }

EntityController* AIActivityPath::Controller() const {
  return agent_ != nullptr ? agent_->Character().Controller() : nullptr;
}

// Release comes first so that a restart neither adds the handlers twice nor keeps the previous
// path running. Without a path agent the link stays empty, and the target setters then answer with
// kFailed.
void AIActivityPath::Start() {
  state_ = kIdle;
  Release();
  PathGraphAgent* const agent = NavAgentOf(agent_);
  if (agent == nullptr) return;
  pathAgent_.Set(agent);
  agent->OnPathFound().Add(this, &AIActivityPath::OnPathFound);
  agent->OnPathFailed().Add(this, &AIActivityPath::OnPathFailed);
  agent->OnArrived().Add(this, &AIActivityPath::OnArrived);
  agent->OnOffMeshLink().Add(this, &AIActivityPath::OnLink);
  // The first progress check in Simulate measures from here.
  lastPosition_ = ProgressPosition(*agent);
}

Vector3 AIActivityPath::ProgressPosition(const PathGraphAgent& agent) const {
  // The character's own place: its place on the mesh is snapped from the
  // body's, and a body held against a wall's corner that bobs up and down
  // snaps to points centimetres apart, which would count as progress for
  // ever and keep it there.
  return agent_ != nullptr ? agent_->GetPosition() : agent.Position();
}

// The handlers go before Stop, so nothing that Stop may raise can still change state_ or reach the
// behaviour.
void AIActivityPath::Release() {
  PathGraphAgent* const agent = pathAgent_.Get();
  if (agent != nullptr) {
    agent->OnPathFound().Remove(this, &AIActivityPath::OnPathFound);
    agent->OnPathFailed().Remove(this, &AIActivityPath::OnPathFailed);
    agent->OnArrived().Remove(this, &AIActivityPath::OnArrived);
    agent->OnOffMeshLink().Remove(this, &AIActivityPath::OnLink);
    agent->Stop();
  }
  pathAgent_.Reset();
}

void AIActivityPath::OnPathFound(void* user, PathGraphAgent& agent, PathGraphOffMeshLink*) {
  auto& self = *static_cast<AIActivityPath*>(user);
  // In other states of the path agent, such as crossing a link, state_ is left alone, so a new
  // path does not cut a jump short.
  if (agent.MovementState() == PathGraphAgent::kStateFollowing) self.state_ = kMoving;
}

void AIActivityPath::OnPathFailed(void* user, PathGraphAgent&, PathGraphOffMeshLink*) {
  static_cast<AIActivityPath*>(user)->state_ = kFailed;
}

// The state is set before the message is sent: the behaviour may give a new target while handling
// it, and the state of that target must stand.
void AIActivityPath::OnArrived(void* user, PathGraphAgent&, PathGraphOffMeshLink*) {
  auto& self = *static_cast<AIActivityPath*>(user);
  self.state_ = kTargetReached;
  if (self.agent_ == nullptr) return;
  if (AIBehaviour* const behaviour = self.agent_->CurrentBehaviour()) behaviour->HandleMessage(AIMsgTargetReached());
}

void AIActivityPath::OnLink(void* user, PathGraphAgent& agent, PathGraphOffMeshLink* link) {
  static_cast<AIActivityPath*>(user)->LinkReached(agent, link);
}

// Turns the link into a jump for the entity controller. A link from (0, 0, 0) to (3, 1, 4) gives
// length 5 and end offset 1, and an arc height of 10 is cut to 5 + 1 = 6. Taken in reverse, the
// length stays 5 and the offset becomes -1.
void AIActivityPath::LinkReached(PathGraphAgent& agent, PathGraphOffMeshLink* link) {
  if (link == nullptr) return;
  // A path agent already at the link starts crossing now; otherwise the crossing waits for the
  // jumpStarted animation event.
  if (agent.MovementState() == PathGraphAgent::kStateAtLink ||
      agent.MovementState() == PathGraphAgent::kStateTraversingLink) {
    JumpStart();
  }
  Vector3 across = link->ends[1].position - link->ends[0].position;
  if (agent.LinkReversed()) across = across * -1.0f;
  EntityJump jump;
  jump.type = link->typeId;
  jump.value2 = link->area;
  const float horizontal = std::sqrt(across.x * across.x + across.z * across.z);
  // The link is map data: what the graph is told stays within its box.
  jump.length = std::isfinite(horizontal) ? horizontal : 0.0f;
  jump.endOffset = std::isfinite(across.y) ? across.y : 0.0f;
  const float tallest = jump.length + std::abs(jump.endOffset);
  jump.height = std::isfinite(link->arcHeight) ? std::clamp(link->arcHeight, 0.0f, tallest) : 0.0f;
  jump.jump = true;
  if (EntityController* const controller = Controller()) controller->SetJump(jump);
  // From here the timer counts the jump, so time spent stuck before it must not shorten its limit.
  timer_ = 0.0f;
  state_ = kJumping;
}

void AIActivityPath::OnAnimEvent(int32_t eventId) {
  const AIAnimEventIds& events = TheAINames().animEvents;
  if (eventId == events.jumpStarted) JumpStart();
  if (eventId == events.jumpEnded) JumpEnd();
}

void AIActivityPath::JumpStart() {
  if (agent_ != nullptr) agent_->Character().SignalMovement(kAgentJumpStarted);
  // The agent crosses the link while the jump plays.
  if (PathGraphAgent* const agent = pathAgent_.Get()) agent->Motion().linkTraversalMode = 2;
}

// Reached from the animation event or, if that does not come, from the time limit in Simulate.
// state_ is set before ProcessQueryResults, so a state that a handler sets during that call is
// kept.
void AIActivityPath::JumpEnd() {
  timer_ = 0.0f;
  state_ = kMoving;
  if (EntityController* const controller = Controller()) controller->ClearJump();
  if (agent_ != nullptr) agent_->Character().SignalMovement(kAgentJumpEnded);
  if (PathGraphAgent* const agent = pathAgent_.Get()) agent->ProcessQueryResults();
}

// The speeds and their ranges are kept here even without a path agent; the other values go
// straight into its motion. The maximum speed is not written to the motion here, since Simulate
// derives it from the distance left.
void AIActivityPath::SetMovementParams(const AIMovementParams& params) {
  maxSpeed_ = params.maxSpeed;
  optimalSpeed_ = params.optimalSpeed;
  maxSpeedRange_ = params.maxSpeedRange;
  optimalSpeedRange_ = params.optimalSpeedRange;
  PathGraphAgent* const agent = pathAgent_.Get();
  if (agent == nullptr) return;
  PathAgentMotion& motion = agent->Motion();
  motion.minSpeed = params.minSpeed;
  motion.maxAcceleration = motion.maxDeceleration = params.acceleration;
  motion.maxTurnRate = params.maxAngleSpeed;
  motion.freeStartSpeed = params.startAnimationMaxSpeed;
  motion.freeStartEnabled = params.UseStartAnimation();
  motion.speedLimitMode = params.SmoothAcceleration() ? 2 : 0;
  motion.turnSpeedLimit = params.SlowToTurn();
  motion.slowDownDistance = params.slowRadius;
  motion.stopDistance = params.stopRadius;
  motion.arrivalSpeed = params.goalSpeed;
  motion.waypointSwitchDistance = params.waypointRadius;
  agent->SetFilter(params.pathFilter);
}

void AIActivityPath::SetSpeeds(float maxSpeed, float optimalSpeed) {
  if (!std::isfinite(maxSpeed) || !std::isfinite(optimalSpeed)) return;
  maxSpeed_ = maxSpeed;
  optimalSpeed_ = optimalSpeed;
}

// With a path at hand the activity counts as moving at once, otherwise it waits in kRequested for
// OnPathFound. A null entity clears the target and returns to kIdle.
void AIActivityPath::SetTargetEntity(::Entity* entity) {
  PathGraphAgent* const agent = pathAgent_.Get();
  if (agent == nullptr) {
    state_ = kFailed;
    return;
  }
  // A world entity is the navigation's entity too.
  agent->SetTargetEntity(entity);
  if (entity == nullptr) {
    state_ = kIdle;
    return;
  }
  const PathResult* const path = agent->CurrentPath();
  state_ = path == nullptr || !path->HasPath() ? kRequested : kMoving;
}

// A new target given in the middle of a jump must not leave state_ at kRequested, because Simulate
// would then no longer count the jump's time limit.
void AIActivityPath::ApplyJumpLinkState(PathGraphAgent& agent) {
  const PathGraphOffMeshLink* const link = agent.OffMeshLink();
  if (agent.OnLink() && link != nullptr && link->area == kJumpArea) state_ = kJumping;
}

void AIActivityPath::SetTargetPosition(const Vector3& point) {
  PathGraphAgent* const agent = pathAgent_.Get();
  if (agent == nullptr || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
    state_ = kFailed;
    return;
  }
  // Set before the call, so that a result reported while the target is being set is not
  // overwritten.
  state_ = kRequested;
  agent->SetTargetPosition(point);
  ApplyJumpLinkState(*agent);
}

void AIActivityPath::SetWaypoints(const std::vector<Vector3>& points) {
  // Only the state changes: unlike OnArrived, this sends no message to the behaviour. It also
  // works without a path agent.
  if (points.empty()) {
    state_ = kTargetReached;
    return;
  }
  PathGraphAgent* const agent = pathAgent_.Get();
  if (agent == nullptr) {
    state_ = kFailed;
    return;
  }
  state_ = kRequested;
  if (!agent->SetWaypoints(points)) {
    state_ = kFailed;
    return;
  }
  ApplyJumpLinkState(*agent);
}

// Falls linearly from the maximum to the optimal speed between the two ranges. With speeds 6 and 2
// and ranges 10 and 2, a distance of 6 gives 2 + 4 * 4 / 8 = 4. Ranges 1 mm apart or less, in the
// wrong order or not a number give the maximum speed, which also keeps the divisor above zero.
float AIActivityPath::SpeedLimitFor(float distanceLeft) const {
  if (maxSpeed_ == optimalSpeed_ || !(maxSpeedRange_ - optimalSpeedRange_ > 0.001f)) return maxSpeed_;
  const float d = std::min(distanceLeft, maxSpeedRange_);
  if (d >= maxSpeedRange_) return maxSpeed_;
  if (d < optimalSpeedRange_) return optimalSpeed_;
  return optimalSpeed_ + (d - optimalSpeedRange_) * (maxSpeed_ - optimalSpeed_) / (maxSpeedRange_ - optimalSpeedRange_);
}

// During a jump only the timer runs; the speed and progress checks resume once JumpEnd has set
// kMoving.
void AIActivityPath::Simulate(float dt) {
  if (state_ == kJumping) {
    timer_ += dt;
    if (timer_ > kJumpSeconds) JumpEnd();
    return;
  }
  if (state_ != kMoving) return;
  // The link is a separate block: read only by a moving path.
  PathGraphAgent* const agent = pathAgent_.Get();
  if (agent == nullptr) return;
  const Vector3 here = ProgressPosition(*agent);
  // lastPosition_ moves only on progress, so slow steps add up: at 2 mm a step the centimetre is
  // passed within about six steps and the timer restarts. Without a usable path, standing still
  // does not count as stuck.
  if (agent->HasUsablePath() && HorizontalDistance2(here, lastPosition_) < kProgressDistance2) {
    timer_ += dt;
    if (timer_ > kStuckSeconds) Unstick(*agent);
  } else {
    timer_ = 0.0f;
    lastPosition_ = here;
  }
  // Written on each moving step, so speeds lowered through SetSpeeds take effect on the next one.
  agent->Motion().maxSpeed = SpeedLimitFor(agent->GetRemainingDistance(maxSpeedRange_));
}

// Places the character as far along the path as it could have come at full speed while stuck: at 2
// m/s and 15 s, 30 m ahead or at the path's end. The height comes from the surface there, not from
// the path.
void AIActivityPath::Unstick(PathGraphAgent& agent) {
  const PathResult* const path = agent.CurrentPath();
  // PointAlongPath needs two points. The timer restarts here too, so the next try comes after
  // another full wait.
  if (path == nullptr || !path->HasPath() || path->Points().size() < 2) {
    timer_ = 0.0f;
    return;
  }
  Vector3 ahead = PointAlongPath(path->Points(), agent.Position(), agent.Motion().maxSpeed * timer_);
  if (agent_ != nullptr) {
    ahead.y = agent_->Character().SurfaceHeightAboveWater(ahead.x, ahead.z) + kUnstickLift;
    agent_->Character().PlaceAt(ahead);
  }
  timer_ = 0.0f;
}

// A character on a link has to finish crossing. The pending activity is kept meanwhile, and the
// agent asks again on its next step.
bool AIActivityPath::CanBeInterrupted(const AIActivity*) const {
  const PathGraphAgent* const agent = pathAgent_.Get();
  if (agent == nullptr) return true;
  const int32_t movement = agent->MovementState();
  return movement != PathGraphAgent::kStateAtLink && movement != PathGraphAgent::kStateTraversingLink &&
         !agent->OnLink();
}

// The controller is reached through agent_, so this has to run before Detach clears it.
void AIActivityPath::End() {
  if (EntityController* const controller = Controller()) {
    controller->ClearJump();
    controller->StopMovement();
  }
  Release();
}

// On teardown this runs without End: the path agent is released, but the entity controller is not
// told to stop.
void AIActivityPath::Detach() {
  Release();
  AIActivity::Detach();
}

}  // namespace zrn
