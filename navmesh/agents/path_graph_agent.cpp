/*
 * Drives one agent along searched paths: target setters post searches to the world's queue,
 * finished results become the current path, and waypoint targets chain further legs behind it.
 * Update runs the step in a fixed order: take results, gather neighbours and obstacles, advance
 * path and target, then turn the remaining distance, coming turns and separation into a velocity.
 * The agent watches its paths through observer callbacks and searches again when one changes.
 * Search callbacks and event handlers can run inside these methods, so references are held and
 * members are cleared before calling out.
 */
#include "navmesh/agents/path_graph_agent.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/profiler/profiler.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_query.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/path_query_queue.h"
#include "src/base_world/entity.h"

namespace zrn {

namespace {

float AgentDistanceXZ(const Vector3& a, const Vector3& b) {
  const float dx = b.x - a.x, dz = b.z - a.z;
  return std::sqrt(dx * dx + dz * dz);
}

float AgentLengthXZ(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

// Lengths up to 1e-6 give the zero vector instead of a division by almost nothing. Callers rely on
// this: a standing agent gets a zero direction, which switches off the look-ahead weighting in
// UpdateNeighbourhood.
Vector3 AgentNormalizedXZ(const Vector3& v) {
  const float length = AgentLengthXZ(v);
  return length > 1e-6f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3(0, 0, 0);
}

}  // namespace

// Takes out the first entry that matches both user and handler, and may be called from a handler
// while Fire is walking the list.
void PathAgentEventList::Remove(void* user, Handler handler) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].user != user || entries_[i].handler != handler) continue;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // Entries below the running one moved down by one: so does the walk.
    if (firing_ >= 0 && static_cast<int32_t>(i) < firing_) --firing_;
    return;
  }
}

// Runs the handlers from the last entry to the first. The position lives in firing_ so that Remove
// can correct it. With A, B, C and C running at index 2, removing A leaves C at 1 and sets firing_
// to 1, so the next step reaches B at 0 and C is not run twice.
void PathAgentEventList::Fire(PathGraphAgent& agent, PathGraphOffMeshLink* link) {
  // A handler may fire the same list again, so the outer walk's position is put back at the end.
  // It is -1 when no walk is running, which is what Remove tests for.
  const int32_t outer = firing_;
  for (firing_ = static_cast<int32_t>(entries_.size()) - 1; firing_ >= 0; --firing_) {
    // Handlers can shrink the list below the current index, and the walk then steps down until it
    // is in range again.
    if (firing_ >= static_cast<int32_t>(entries_.size())) continue;
    // Copied, because the handler may erase entries or make the vector reallocate while it runs.
    const Entry entry = entries_[static_cast<size_t>(firing_)];
    entry.handler(entry.user, agent, link);
  }
  firing_ = outer;
}

PathGraphAgent::PathGraphAgent(PathGraph* graph) : graph_(graph) {}

// The link is given back first, then the destruction handlers run while the path, waypoint legs
// and entity target are still held. Jobs and results carry a raw pointer to the agent, so each
// must be cancelled or detached before the members go.
PathGraphAgent::~PathGraphAgent() {
  ReleaseOffMeshLink();
  onDestroyed_.Fire(*this);
  // The grid is left by the grid object's own destructor.
  if (entityTarget_ != nullptr && graph_ != nullptr) graph_->ReleaseEntityTarget(*entityTarget_);
  entityTarget_ = nullptr;
  ResetWaypointChain();
  CancelPathJob();
  // A result may outlive the agent in other hands: it must not call back.
  if (path_ != nullptr) ForgetObservers(*path_);
  path_ = nullptr;
  DropTracker();
}

bool PathGraphAgent::OverlapsRect(float minX, float minZ, float maxX, float maxZ) const {
  return SquareOverlapsRect(position_.point.x, position_.point.z, radius_, minX, minZ, maxX, maxZ);
}

// Null when the agent has no graph or the graph has no world; callers test for this and then skip
// their grid work.
HSHashGridBase* PathGraphAgent::WorldGrid() const {
  if (graph_ == nullptr || graph_->World() == nullptr) return nullptr;
  return &graph_->World()->Grid();
}

// A place that is not finite becomes the origin. The position is projected onto the mesh if there
// is a query, while the grid receives the unprojected place with the agent's diameter as its size.
void PathGraphAgent::Init(float radius, float lengthFactor, float height, const Vector3& position) {
  radius_ = radius;
  lengthFactor_ = lengthFactor;
  height_ = height;
  const Vector3 place = position.IsFinite() ? position : Vector3(0, 0, 0);
  position_ = PathGraphPosition{place, 0};
  if (PathGraphQuery* const query = DefaultQuery()) position_ = query->NearestPathPoint(place, filter_);
  if (HSHashGridBase* const grid = WorldGrid()) {
    // Init may be called again with another radius, so the old grid entry goes before the new one
    // is made.
    if (inGrid_) grid->Remove(*this);
    grid->Insert(*this, place.x, place.z, 2.0f * radius_, 0);
    inGrid_ = true;
  }
}

// While the agent is on a link, position_ is left alone and only the grid entry follows, since
// projecting would pull the agent off the crossing and onto the mesh.
void PathGraphAgent::SetPosition(const Vector3& position) {
  if (!position.IsFinite()) return;
  if (!onLink_) {
    if (PathGraphQuery* const query = DefaultQuery()) {
      position_ = query->NearestPathPoint(position, filter_);
    } else {
      position_ = PathGraphPosition{position, 0};
    }
  }
  if (HSHashGridBase* const grid = WorldGrid(); grid != nullptr && inGrid_) grid->Move(*this, position.x, position.z);
}

void PathGraphAgent::SetLevelOfDetail(int32_t level) {
  levelOfDetail_ = level;
  // The level is stored as given, but it also selects an avoidance preset and so is clamped to the
  // valid indices. With 4 presets, level 7 would select preset 3 and level -1 preset 0.
  avoidanceQuality_ = std::clamp(level, 0, kAvoidancePresetCount - 1);
}

Vector3 PathGraphAgent::LinkExit() const {
  if (offMeshLink_ == nullptr) return position_.point;
  return linkReversed_ ? offMeshLink_->ends[0].position : offMeshLink_->ends[1].position;
}

// Targets.

bool PathGraphAgent::SetTargetPosition(const Vector3& point) {
  if (!point.IsFinite()) return false;
  ResetWaypointState();
  // Clearing the entity also sets the target mode to none, so the new mode has to be set after
  // this call.
  SetTargetEntity(nullptr);
  targetMode_ = kTargetPosition;
  // Without a reset the agent keeps following its old path until the new result arrives.
  RequestPath(point, false);
  return true;
}

// Goes to the first waypoint by an ordinary path search; the legs between waypoints are searched
// later, one after the other. Points beyond kMaxWaypoints are dropped without being checked, and
// one bad point among the kept ones refuses the whole call before any state changes.
bool PathGraphAgent::SetWaypoints(const std::vector<Vector3>& points) {
  if (points.empty()) return false;
  const size_t count = std::min(points.size(), kMaxWaypoints);
  for (size_t i = 0; i < count; ++i) {
    if (!points[i].IsFinite()) return false;
  }
  // Both calls clear the waypoint list, so they must come before it is filled.
  SetTargetEntity(nullptr);
  ResetWaypointState();
  targetMode_ = kTargetWaypoints;
  waypoints_.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
  currentWaypoint_ = 0;
  // Waypoint 0 is covered by the path search below, so the first leg to request is the one to
  // waypoint 1. HandlePathJob starts it once the first path's end is known.
  nextWaypointToRequest_ = 1;
  RequestPath(waypoints_.front(), false);
  return true;
}

void PathGraphAgent::ResetWaypointState() {
  currentWaypoint_ = -1;
  nextWaypointToRequest_ = -1;
  ResetWaypointChain();
  waypoints_.clear();
}

// Exchanges the tracked entity but starts no search. Null ends the tracking, and if nothing could
// be acquired the mode falls back to none.
void PathGraphAgent::SetTargetEntity(Entity* entity) {
  ResetWaypointState();
  // The same entity again keeps its present tracker, so it is not released and acquired anew.
  if (entityTarget_ != nullptr && entity != nullptr && entityTarget_->entity != nullptr &&
      entityTarget_->entity->Target() == static_cast<WeakPtrBase*>(entity)) {
    targetMode_ = kTargetEntity;
    return;
  }
  if (entityTarget_ != nullptr && graph_ != nullptr) graph_->ReleaseEntityTarget(*entityTarget_);
  entityTarget_ = nullptr;
  if (entity != nullptr && graph_ != nullptr) entityTarget_ = graph_->AcquireEntityTarget(*entity);
  targetMode_ = entityTarget_ != nullptr ? kTargetEntity : kTargetNone;
}

// Drops the target, link, pending search and path. The job is cancelled so that a late result
// cannot set the agent moving again, and adopting null leaves it idle.
void PathGraphAgent::Stop() {
  ResetWaypointState();
  SetTargetEntity(nullptr);
  targetMode_ = kTargetNone;
  ReleaseOffMeshLink();
  CancelPathJob();
  AdoptPath(nullptr);
  pathIndex_ = 0;
}

// Searches again for the same target from where the agent stands. The link is released first,
// because RequestPath starts no search while the agent is on one.
void PathGraphAgent::Replan() {
  ReleaseOffMeshLink();
  if (!HasUsablePath()) {
    state_ = kStateIdle;
    return;
  }
  state_ = kStateFollowing;
  if (PathGraphQuery* const query = DefaultQuery()) {
    const PathGraphPosition projected = query->NearestPathPoint(position_.point, filter_);
    // The projection is taken only if it leaves x and z exactly as they were, so the agent never
    // jumps sideways. Otherwise it keeps its place with polygon 0, meaning no known polygon.
    if (projected.point.x != position_.point.x || projected.point.z != position_.point.z) {
      position_.polygon = 0;
    } else {
      position_ = projected;
    }
  }
  RequestPath(targetPosition_, true);
}

// Searches.

void PathGraphAgent::CancelPathJob() {
  if (pathJob_ == nullptr) return;
  pathJob_->Cancel();
  pathJob_ = nullptr;
}

// Remembers the target and submits a search for it. With reset set, the current path and the
// waypoint legs are dropped at once; without it they stay in use until the result comes.
void PathGraphAgent::RequestPath(const Vector3& point, bool reset) {
  if (reset) {
    ResetWaypointChain();
    AdoptPath(nullptr);
  }
  targetPosition_ = point;
  // No search is started at or on a link: the target is only remembered, and a pending job is
  // cancelled since it aims at the old one.
  if (state_ == kStateAtLink || state_ == kStateTraversingLink || onLink_) {
    CancelPathJob();
    return;
  }
  // At most one path job is held. A new target is written into the pending job, so quick target
  // changes do not pile up searches.
  if (pathJob_ != nullptr) {
    pathJob_->SetTarget(point);
  } else {
    pathJob_ = new AgentFindPathJob(*this, point, filter_);
    pathJob_->SetCallback(this, &PathGraphAgent::PathJobDone);
  }
  pathRequestState_ = kRequestPending;
  PathQueryQueue* const queue =
      graph_ != nullptr && graph_->World() != nullptr ? graph_->World()->QueryQueue() : nullptr;
  // Kept alive through the call: its callback drops the agent's reference.
  const Ref<AgentFindPathJob> job = pathJob_;
  if (queue != nullptr) queue->Submit(*job);
}

void PathGraphAgent::PathJobDone(void* user, PathQueryJob& job) {
  static_cast<PathGraphAgent*>(user)->OnPathJobDone(job);
}

void PathGraphAgent::OnPathJobDone(PathQueryJob&) { ProcessQueryResults(); }

// Reached both from Update and from a job's callback. Each handler returns at once unless its job
// is done, so an extra call does no harm.
void PathGraphAgent::ProcessQueryResults() {
  HandlePathJob();
  HandleWaypointJob();
}

// Takes the finished search and makes its result the current path, or sends the job round again if
// the agent has meanwhile moved to where the result does not fit.
void PathGraphAgent::HandlePathJob() {
  if (pathJob_ == nullptr || pathJob_->GetState() != PathQueryJob::State::kDone) return;
  const Ref<AgentFindPathJob> job = pathJob_;
  const Ref<PathResult> result = job->Result();
  // A polygon of a tile rebuilt since the agent last moved lies on no new
  // path: the agent finds itself on the new tile first, or it would send
  // the search round again for ever and stand idle.
  if (graph_ != nullptr && position_.polygon != 0 && !graph_->IsPositionValid(position_)) {
    // Where the projection is elsewhere the agent keeps its place, on no
    // polygon, as a replan leaves it.
    PathGraphQuery* const query = DefaultQuery();
    const PathGraphPosition projected =
        query != nullptr ? query->NearestPathPoint(position_.point, filter_) : PathGraphPosition{position_.point, 0};
    if (projected.point.x == position_.point.x && projected.point.z == position_.point.z) {
      position_ = projected;
    } else {
      position_.polygon = 0;
    }
  }
  // The agent keeps moving during the search, so the result may no longer start where it stands.
  // The same job is then set to new and queued again. A result without a path skips this test and
  // is adopted as a failure.
  if (result != nullptr && result->HasPath() && !result->IsValidFrom(position_)) {
    PathQueryQueue* const queue =
        graph_ != nullptr && graph_->World() != nullptr ? graph_->World()->QueryQueue() : nullptr;
    job->SetState(PathQueryJob::State::kNew);
    if (queue != nullptr) queue->Submit(*job);
    return;
  }
  // Dropped first: a leg search answered at once calls back into here.
  pathJob_ = nullptr;
  if (targetMode_ == kTargetWaypoints) {
    // Legs of the old chain began at the old path's end. Clearing them also sets the next request
    // to the waypoint after the current one, which the test below reads.
    ResetWaypointChain();
    if (nextWaypointToRequest_ >= 0 && nextWaypointToRequest_ < static_cast<int32_t>(waypoints_.size()) &&
        result != nullptr && result->HasPath() && !result->Points().empty()) {
      StartWaypointJob(result->Points().back());
    }
  }
  // Adopted last, since the handlers it fires may set another target, and the waypoint work above
  // must not then run on that new state with this result.
  AdoptPath(result.Get());
}

void PathGraphAgent::HandleWaypointJob() {
  if (waypointJob_ == nullptr || waypointJob_->GetState() != PathQueryJob::State::kDone) return;
  const Ref<FindPathJob> job = waypointJob_;
  const Ref<PathResult> result = job->Result();
  // A leg starts at the end of the one before, not where the agent stands, so the test is given
  // polygon 0 in place of the agent's own.
  if (result != nullptr && result->HasPath() && !result->IsValidFrom(PathGraphPosition{position_.point, 0})) {
    PathQueryQueue* const queue =
        graph_ != nullptr && graph_->World() != nullptr ? graph_->World()->QueryQueue() : nullptr;
    job->SetState(PathQueryJob::State::kNew);
    if (queue != nullptr) queue->Submit(*job);
    return;
  }
  waypointJob_ = nullptr;
  if (result == nullptr) return;
  // Stored before the next leg is requested, because a search answered at once appends its own leg
  // and would land ahead of this one. A leg without a path is stored too: the chain ends there,
  // and AdvanceWaypoints reports the failure when it is reached.
  waypointPaths_.push_back(result);
  if (result->HasPath()) {
    if (nextWaypointToRequest_ < static_cast<int32_t>(waypoints_.size()) && !result->Points().empty()) {
      StartWaypointJob(result->Points().back());
    }
    ObservePath(*result);
  }
}

// Searches from the end of the previous leg to the next waypoint, with that waypoint projected
// onto the mesh when a query exists. Does nothing once every waypoint has been requested.
void PathGraphAgent::StartWaypointJob(const PathPoint& from) {
  if (nextWaypointToRequest_ < 0 || nextWaypointToRequest_ >= static_cast<int32_t>(waypoints_.size())) return;
  const Vector3& waypoint = waypoints_[static_cast<size_t>(nextWaypointToRequest_)];
  PathGraphPosition end{waypoint, 0};
  if (PathGraphQuery* const query = DefaultQuery()) end = query->NearestPathPoint(waypoint, filter_);
  if (waypointJob_ != nullptr) waypointJob_->Cancel();
  waypointJob_ = new FindPathJob(PathGraphPosition{from.point, from.polygon}, end, filter_);
  waypointJob_->SetCallback(this, &PathGraphAgent::PathJobDone);
  // Counted up before the job is submitted, because an immediate answer comes back through
  // HandleWaypointJob, which reads this to choose the following leg.
  ++nextWaypointToRequest_;
  PathQueryQueue* const queue =
      graph_ != nullptr && graph_->World() != nullptr ? graph_->World()->QueryQueue() : nullptr;
  // Holds the job through the call, as its callback clears waypointJob_.
  const Ref<FindPathJob> job = waypointJob_;
  if (queue != nullptr) queue->Submit(*job);
}

// Drops all the legs and the running leg search. Observers are detached first, since others may
// still hold the results. With waypoint 2 current, the next leg requested is the one to waypoint
// 3.
void PathGraphAgent::ResetWaypointChain() {
  for (const Ref<PathResult>& leg : waypointPaths_) ForgetObservers(*leg);
  waypointPaths_.clear();
  nextWaypointToRequest_ = currentWaypoint_ + 1;
  if (waypointJob_ != nullptr) {
    waypointJob_->Cancel();
    waypointJob_ = nullptr;
  }
}

// A result has one observer of each kind here, held as a raw pointer to the agent, so this must
// run whenever the agent lets go of a result.
void PathGraphAgent::ForgetObservers(PathResult& result) {
  result.SetInvalidatedObserver(nullptr, nullptr);
  result.SetChangedObserver(nullptr, nullptr);
}

void PathGraphAgent::ObservePath(PathResult& result) {
  result.SetInvalidatedObserver(this, &PathGraphAgent::ObservedPathInvalidated);
  result.SetChangedObserver(this, &PathGraphAgent::ObservedPathChanged);
}

void PathGraphAgent::ObservedPathInvalidated(void* user, PathResult& result) {
  static_cast<PathGraphAgent*>(user)->OnObservedPathChanged(result, true);
}

void PathGraphAgent::ObservedPathChanged(void* user, PathResult& result) {
  static_cast<PathGraphAgent*>(user)->OnObservedPathChanged(result, false);
}

// Reacts to a change in any result the agent watches. An invalidated path is dropped at once
// (reset true), while one that has merely changed is followed until its replacement arrives. For a
// single target this is just a new request.
void PathGraphAgent::OnObservedPathChanged(PathResult& result, bool reset) {
  if (!HasUsablePath()) return;
  if (targetMode_ == kTargetPosition || targetMode_ == kTargetEntity) {
    RequestPath(targetPosition_, reset);
    return;
  }
  if (targetMode_ != kTargetWaypoints) return;
  // The result may be let go below.
  const Ref<PathResult> changed(&result);
  if (waypointJob_ != nullptr) {
    waypointJob_->Cancel();
    waypointJob_ = nullptr;
  }
  size_t c = 0;
  // A change to the path being followed discards every leg, since they all build on its end. The
  // waypoint now being walked to is searched again.
  if (changed.Get() == path_.Get()) {
    ResetWaypointChain();
    if (currentWaypoint_ >= 0 && currentWaypoint_ < static_cast<int32_t>(waypoints_.size())) {
      RequestPath(waypoints_[static_cast<size_t>(currentWaypoint_)], reset);
    }
  } else {
    const auto found = std::find_if(waypointPaths_.begin(), waypointPaths_.end(),
                                    [&changed](const Ref<PathResult>& leg) { return leg.Get() == changed.Get(); });
    // A changed leg takes the legs after it along, and the earlier ones stay. With waypoint 1
    // current and legs to 2, 3 and 4, a change in the leg to 3 gives c = 1: only the leg to 2 is
    // kept.
    c = found != waypointPaths_.end() ? static_cast<size_t>(found - waypointPaths_.begin()) : 0;
    for (size_t i = c; i < waypointPaths_.size(); ++i) ForgetObservers(*waypointPaths_[i]);
    waypointPaths_.resize(c);
  }
  // One past the last waypoint still covered. In the case above that is 1 + 1 + 1 = 3, searched
  // from the end of the leg to 2.
  nextWaypointToRequest_ = currentWaypoint_ + static_cast<int32_t>(c) + 1;
  if (nextWaypointToRequest_ >= static_cast<int32_t>(waypoints_.size())) return;
  if (c >= 1) {
    const PathResult& before = *waypointPaths_[c - 1];
    // The leg search resumes from the last kept leg, or from the current path if none is left.
    // With a path search pending it waits, because HandlePathJob restarts the chain from the new
    // path's end.
    if (before.HasPath() && !before.Points().empty()) StartWaypointJob(before.Points().back());
  } else if (pathJob_ == nullptr && HasUsablePath() && !path_->Points().empty()) {
    StartWaypointJob(path_->Points().back());
  }
}

// Replaces the followed path and sets the state to match. Null means no path and fires no event,
// while a result that holds no path fires the failure event.
void PathGraphAgent::AdoptPath(PathResult* result) {
  if (path_ != nullptr) ForgetObservers(*path_);
  path_ = result;
  OnPathChanged();
  if (result == nullptr) {
    state_ = kStateIdle;
    pathRequestState_ = kRequestNone;
    return;
  }
  if (result->HasPath()) {
    pathRequestState_ = kRequestReceived;
    if (onLink_) {
      // On a link the state is kept so that the crossing can finish, and the new path is entered
      // at its first point. Otherwise point 0 is the start, so the agent heads for point 1.
      pathIndex_ = 0;
    } else {
      state_ = kStateFollowing;
      pathIndex_ = 1;
      UpdateOffMeshLink();
    }
    onPathFound_.Fire(*this);
    // The handlers may have replaced the path.
    if (path_.Get() == result) ObservePath(*result);
    return;
  }
  // At a link or crossing one, the agent is not made idle by a failed search.
  if (state_ != kStateAtLink && state_ != kStateTraversingLink) {
    state_ = kStateIdle;
    pathRequestState_ = kRequestNoPath;
  }
  onPathFailed_.Fire(*this);
}

// Gives the link back to the graph and does nothing if none is held. The members are cleared
// before the graph is called, so a call that comes back here finds no link.
void PathGraphAgent::ReleaseOffMeshLink() {
  if (offMeshLink_ == nullptr) return;
  PathGraphOffMeshLink* const link = offMeshLink_;
  offMeshLink_ = nullptr;
  onLink_ = false;
  if (graph_ != nullptr) {
    graph_->RemoveLinkUser(*link, *this);
    graph_->ReleaseOffMeshLink(*link, *this);
  }
}

// Length still to walk on the current path, never more than cap. Without a usable path it is cap
// itself, so callers treat the end as far away.
float PathGraphAgent::GetRemainingDistanceOnPath(float cap) const {
  if (!HasUsablePath() || path_->Points().empty()) return cap;
  const std::vector<PathPoint>& points = path_->Points();
  const float straight = AgentDistanceXZ(position_.point, points.back().point);
  // The path cannot be shorter than the straight line to its end, so a far-off end is answered
  // without adding up the points. With cap 5 and the end 8 away the result is 5.
  if (cap <= straight) return cap;
  if (pathIndex_ >= static_cast<int32_t>(points.size())) return straight;
  const size_t from = static_cast<size_t>(std::max(pathIndex_, 0));
  float sum = AgentDistanceXZ(position_.point, points[from].point);
  if (sum > cap) return cap;
  for (size_t i = from + 1; i < points.size(); ++i) {
    sum += (points[i].point - points[i - 1].point).Size();
    if (sum > cap) return cap;
  }
  return sum;
}

// Adds the waypoint legs found so far, so the agent does not slow down at a waypoint when its next
// leg is already known.
float PathGraphAgent::GetRemainingDistance(float cap) const {
  float sum = GetRemainingDistanceOnPath(cap);
  if (sum >= cap) return cap;
  for (const Ref<PathResult>& leg : waypointPaths_) {
    const std::vector<PathPoint>& points = leg->Points();
    for (size_t i = 1; i < points.size(); ++i) {
      sum += (points[i].point - points[i - 1].point).Size();
      if (sum > cap) return cap;
    }
  }
  return sum;
}

void PathGraphAgent::UpdateTarget() {
  if (targetMode_ == kTargetWaypoints) AdvanceWaypoints();
}

// Switches to the next leg shortly before the current path ends. It waits while a path search is
// pending, since that result rebuilds the chain.
void PathGraphAgent::AdvanceWaypoints() {
  if (pathJob_ != nullptr || waypointPaths_.empty()) return;
  // The distance is capped at the switch distance, so a far-off end returns exactly that value and
  // fails this strict comparison.
  if (!(GetRemainingDistanceOnPath(motion_.waypointSwitchDistance) < motion_.waypointSwitchDistance)) return;
  ++currentWaypoint_;
  if (currentWaypoint_ < static_cast<int32_t>(waypoints_.size())) {
    targetPosition_ = waypoints_[static_cast<size_t>(currentWaypoint_)];
  }
  const Ref<PathResult> next = waypointPaths_.front();
  waypointPaths_.erase(waypointPaths_.begin());
  // JoinPath re-bases the leg onto the agent's position and must succeed before the leg is
  // adopted. A leg without a path goes straight to AdoptPath, which reports the failure.
  if (!next->HasPath() || JoinPath(path_.Get(), position_, *next)) {
    AdoptPath(next.Get());
    return;
  }
  // The leg does not start where the agent is: searched again from here.
  ForgetObservers(*next);
  state_ = kStateIdle;
  pathRequestState_ = kRequestNoPath;
  RequestPath(targetPosition_, true);
}

// The step.

void PathGraphAgent::Update(float deltaT) {
  ProfilerScope scope("paUpdate", "zrn::PathGraphAgent::Update");
  ProcessQueryResults();
  UpdateNeighbourhood();
  UpdatePath();
  UpdateTarget();
  SteeringState steering;
  UpdatePositionOnPath(steering, deltaT);
  UpdateMovement(steering, deltaT);
  if (!steering.arrived || state_ == kStateAtLink) {
    if (state_ != kStateTraversingLink && state_ != kStateAtLink && steering.slowing) state_ = kStateSlowing;
    if (steering.linkReached) onOffMeshLink_.Fire(*this, onLink_ ? offMeshLink_ : nullptr);
  } else if (state_ != kStateArrived) {
    state_ = kStateArrived;
    onArrived_.Fire(*this);
  }
  onUpdated_.Fire(*this);
}

// Steering.

Vector3 PathGraphAgent::LinkPoint(float lateralLimit, bool exitEdge) const {
  if (offMeshLink_ == nullptr) return position_.point;
  const Vector3& entry = linkReversed_ ? offMeshLink_->ends[1].position : offMeshLink_->ends[0].position;
  const Vector3& exit = linkReversed_ ? offMeshLink_->ends[0].position : offMeshLink_->ends[1].position;
  const Vector3 along = exit - entry;
  const Vector3 n = AgentNormalizedXZ(Vector3(along.z, 0.0f, -along.x));
  const float limit = lateralLimit * offMeshLink_->radius;
  const float t = std::clamp(n.x * (position_.point.x - entry.x) + n.z * (position_.point.z - entry.z), -limit, limit);
  const Vector3 base = exitEdge ? exit : entry;
  return Vector3(base.x + n.x * t, entry.y, base.z + n.z * t);
}

// The point to head for now: the link's edge when the link is next or being crossed, the entity's
// live point at the path's end, otherwise the current path point. Without a usable path it is the
// agent's own position, which leaves the heading unchanged in UpdateMovement.
Vector3 PathGraphAgent::GetSteerTarget() const {
  if (!HasUsablePath() || path_->Points().empty()) return position_.point;
  const std::vector<PathPoint>& points = path_->Points();
  const int32_t count = static_cast<int32_t>(points.size());
  if (offMeshLink_ != nullptr && (pathIndex_ == linkPathIndex_ || onLink_)) {
    return LinkPoint(0.8f, pathIndex_ != linkPathIndex_);
  }
  if (entityTarget_ != nullptr && pathIndex_ >= count - 1) return entityTarget_->targetPoint;
  return points[static_cast<size_t>(std::clamp(pathIndex_, 0, count - 1))].point;
}

Vector3 PathGraphAgent::GetNextTarget() const {
  if (!HasUsablePath() || path_->Points().empty()) return position_.point;
  const std::vector<PathPoint>& points = path_->Points();
  const int32_t count = static_cast<int32_t>(points.size());
  // The link comes after the current point, so the next target is its entry edge, here over the
  // full radius.
  if (offMeshLink_ != nullptr && pathIndex_ + 1 == linkPathIndex_) return LinkPoint(1.0f, false);
  return points[static_cast<size_t>(std::clamp(pathIndex_ + 1, 0, count - 1))].point;
}

void PathGraphAgent::PrepareSteering(SteeringState& steering) const {
  const Vector3& position = position_.point;
  const int32_t count = HasUsablePath() ? static_cast<int32_t>(path_->Points().size()) : 0;
  // Corners 0 and 1 are always set below, and further ones come from the path. With 6 points and
  // index 1, a is 3, so corner 2 is point 3 and the corner count is 3.
  const int32_t a = std::min(count, 4) - pathIndex_;
  for (int32_t i = 2; i < a; ++i) {
    steering.corners[i] = path_->Points()[static_cast<size_t>(pathIndex_ + i)].point;
  }
  steering.cornerCount = std::max(a, 2);
  const Vector3 target = GetSteerTarget();
  const Vector3 next = GetNextTarget();
  const Vector3 d = AgentNormalizedXZ(next - position);
  if (!onLink_) {
    // The aim is drawn back from the corner, against the direction to the point after it, so the
    // agent swings wide. From (0, 0) to a corner at (10, 0) with the next point at (10, 10), k is
    // 3 and the aim is about (7.9, -2.1). On the last stretch both points coincide and the
    // direction does not change.
    const float k = 0.3f * AgentDistanceXZ(position, target);
    steering.corners[0] = Vector3(target.x - d.x * k, position.y, target.z - d.z * k);
  } else {
    steering.corners[0] = Vector3(target.x, position.y, target.z);
  }
  steering.corners[1] = next;
}

void PathGraphAgent::CalculateSteering(SteeringState& steering) const {
  ProfilerScope scope("paCalculateSteering", "zrn::PathGraphAgent::CalculateSteering");
  PrepareSteering(steering);
  const Vector3& position = position_.point;
  const Vector3 dir = (steering.corners[0] - position).Normalized();
  // Capped at the larger of the two distances, since nothing below depends on how much further the
  // end is.
  const float g = GetRemainingDistance(std::max(motion_.slowDownDistance, motion_.stopDistance));
  float speed = motion_.maxSpeed;
  bool slowing = false;
  const bool arrived = motion_.stopDistance > g;
  if (arrived) {
    // Reduced for the end as well: the stop is not held back by the
    // deceleration limit, so the agent does not run past its target.
    speed = motion_.arrivalSpeed;
    // The ramp is skipped when the slow-down distance does not exceed the stop distance, which
    // also keeps the division below from reaching zero.
    slowing = true;
  } else if (g >= motion_.slowDownDistance || motion_.slowDownDistance <= motion_.stopDistance) {
    speed = motion_.maxSpeed;
  } else {
    slowing = true;
    const float floor =
        std::max(motion_.arrivalSpeed, motion_.maxSpeed * motion_.stopDistance / motion_.slowDownDistance);
    // Falls linearly from full speed to the floor. With speed 4, arrival speed 0.5, stop distance
    // 1 and slow-down distance 5, the floor is 0.8, so 3 units before the end the speed is 0.8 +
    // 2/4 * 3.2 = 2.4.
    speed = floor + (g - motion_.stopDistance) / (motion_.slowDownDistance - motion_.stopDistance) *
                        (motion_.maxSpeed - floor);
  }
  if (motion_.turnSpeedLimit) speed = LimitSpeedByTurns(steering, heading_, speed, AgentLengthXZ(velocity_));
  Vector3 desired = dir * speed;
  // Separation applies only outside the slow-down distance, so neighbours do not push an agent
  // away as it comes to its target.
  if (g >= motion_.slowDownDistance) desired += GetSeparationDisplacement(desired, 0.5f);
  const float lengthSq = desired.x * desired.x + desired.z * desired.z;
  // The push may turn the agent but must not make it faster than the planned speed.
  if (lengthSq > speed * speed) desired *= speed / std::sqrt(lengthSq);
  steering.position = position;
  steering.velocity = velocity_;
  steering.desiredVelocity = desired;
  steering.desiredSpeed = speed;
  steering.remainingDistance = g;
  steering.distanceToTarget = AgentDistanceXZ(position, steering.corners[0]);
  steering.slowing = slowing;
  steering.cruising = g >= motion_.slowDownDistance;
  steering.arrived = arrived;
}

float PathGraphAgent::LimitSpeedByTurns(const SteeringState& steering, const Vector3& heading, float speed,
                                        float currentSpeed) const {
  if (motion_.speedLimitMode == 0) return speed;
  // The distance needed to brake from full speed to a stop, v² / 2a: speed 4 and deceleration 2
  // give 4. Turns beyond it cannot matter yet.
  const float lookAhead = motion_.maxSpeed * motion_.maxSpeed * 0.5f / motion_.maxDeceleration;
  float distances[4];
  float radii[4];
  const int32_t n =
      GetMaxTurnRadius(steering, heading, motion_.turnRadiusFactor, lookAhead, distances, radii, 4);
  if (n <= 0) return speed;
  float v = speed;
  // A slow agent with free start is not held back by the turn it has to make on the spot.
  if (!(motion_.freeStartEnabled && currentSpeed <= motion_.freeStartSpeed)) {
    const float s0 = std::clamp(radii[0] * motion_.maxTurnRate, motion_.minSpeed, motion_.maxSpeed);
    v = std::min(v, s0);
  }
  for (int32_t i = 1; i < n; ++i) {
    const float s = std::clamp(radii[i] * motion_.maxTurnRate, motion_.minSpeed, motion_.maxSpeed);
    // The distance needed to brake to the turn's speed, plus a margin of 0.1. From speed 4 to 2
    // with deceleration 2 it is 3.1, so the limit applies only once the turn is that close.
    const float braking = (currentSpeed * currentSpeed - s * s) * 0.5f / motion_.maxDeceleration + 0.1f;
    if (distances[i] <= braking && v > s) v = s;
  }
  return v;
}

// Fills pairs of distance and turn radius, nearest first, and returns how many were written.
// Unused radii stay at FLT_MAX, but unused distances are not set.
int32_t PathGraphAgent::GetMaxTurnRadius(const SteeringState& steering, const Vector3& heading, float factor,
                                         float lookAhead, float* distances, float* radii, int32_t capacity) const {
  ProfilerScope scope("paGetMaxTurnRadius", "zrn::PathGraphAgent::GetMaxTurnRadius");
  if (capacity <= 0 || !HasUsablePath()) return 0;
  for (int32_t i = 0; i < capacity; ++i) radii[i] = FLT_MAX;
  const Vector3& position = position_.point;
  int32_t count = 0;
  const Vector3 p = AgentNormalizedXZ(Vector3(heading.z, 0.0f, -heading.x));
  const Vector3 u = (steering.corners[0] - position).Normalized();
  // This is 1 minus the cosine of the angle between the heading and the aim. Straight ahead gives
  // 0 and no entry, a right angle gives 1 and a radius equal to factor, and turning back gives 2
  // and half of factor.
  const float c = 1.0f - (p.x * u.z - p.z * u.x);
  if (std::fabs(c) > 0.001f && factor / c >= 0.0f && factor / c < radii[0]) {
    radii[0] = factor / c;
    distances[0] = 0.0f;
    count = 1;
  }
  float sum = 0.0f;
  Vector3 prev = position;
  for (int32_t i = 0; i <= steering.cornerCount - 2 && count < capacity; ++i) {
    const Vector3& corner = steering.corners[i];
    sum += AgentDistanceXZ(prev, corner);
    if (sum > lookAhead) break;
    const Vector3 e(corner.x - prev.x, 0.0f, corner.z - prev.z);
    const Vector3 q = AgentNormalizedXZ(Vector3(e.z, 0.0f, -e.x));
    const Vector3& next = steering.corners[i + 1];
    const bool side = e.x * (next.z - corner.z) - e.z * (next.x - corner.x) > 0.0f;
    float best = FLT_MAX;
    // The corner is compared with up to three following segments and the tightest radius wins, so
    // several short bends in a row count as one sharp turn. For the corner's own segment w is
    // zero, and the formula reduces to factor / cc as above.
    for (int32_t j = i, tries = 0; j < steering.cornerCount - 1 && tries < 3; ++j, ++tries) {
      const Vector3 w = side ? steering.corners[j] - corner : corner - steering.corners[j];
      const Vector3 s = (steering.corners[j + 1] - steering.corners[j]).Normalized();
      const float cc = 1.0f - (q.x * s.z - q.z * s.x);
      if (std::fabs(cc) > 0.001f) {
        const float r = (w.x * s.z - w.z * s.x + factor) / cc;
        if (r >= 0.0f && r < best) best = r;
      }
    }
    radii[count] = best;
    distances[count] = sum;
    ++count;
    prev = corner;
  }
  return count;
}

// Mean push away from close neighbours, using the weighted distances from UpdateNeighbourhood
// rather than the plain ones.
Vector3 PathGraphAgent::GetSeparationDisplacement(const Vector3& desired, float weight) const {
  ProfilerScope scope("paSeparation", "zrn::PathGraphAgent::GetSeparationDisplacement");
  Vector3 sum(0, 0, 0);
  int32_t pushed = 0;
  for (const AvoidanceCircle& neighbour : neighbours_) {
    const float e = neighbour.distanceSq;
    // Acts only within a weighted distance of 1; the lower bound keeps strength / f finite.
    if (!(e > 0.0001f && e < 1.0f)) continue;
    const float f = std::sqrt(e);
    // Fades to nothing at distance 1: at 0.5 with weight 0.5 it is 0.75 * 0.5 = 0.375.
    const float strength = (1.0f - f * f) * weight;
    const Vector3 diff(position_.point.x - neighbour.position.x, 0.0f, position_.point.z - neighbour.position.z);
    // When the agent is already moving away from the neighbour it is nudged sideways, otherwise it
    // is pushed directly away.
    if (desired.Dot(diff) > 0.0f) {
      sum += Vector3(desired.z, 0.0f, -desired.x) * strength;
    } else {
      sum += diff * (strength / f);
    }
    ++pushed;
  }
  if (pushed > 0) sum *= 1.0f / static_cast<float>(pushed);
  return sum;
}

// Limits how far the speed may change in one step but not the direction. The velocity passes
// unchanged when limits are off, during a free start and while slowing for the end.
Vector3 PathGraphAgent::ApplyAccelerationLimit(const SteeringState& steering, const Vector3& velocity,
                                               float deltaT) const {
  if (motion_.speedLimitMode == 0) return velocity;
  const float f = AgentLengthXZ(velocity);
  const float l = AgentLengthXZ(velocity_);
  if (motion_.freeStartEnabled && l <= motion_.freeStartSpeed) return velocity;
  float m = 0.0f;
  if (f >= l) {
    m = motion_.maxAcceleration;
  } else if (steering.slowing) {
    return velocity;
  } else {
    m = motion_.maxDeceleration;
  }
  if (m == 0.0f || !(std::fabs(f - l) > std::fabs(m) * deltaT)) return velocity;
  const float t = l + std::fabs(m) * deltaT * (f > l ? 1.0f : -1.0f);
  // A wish to stop has no direction to scale, so the old velocity is shortened instead. Its length
  // l cannot be zero here, since the speeds differ.
  if (f != 0.0f) return velocity * (t / f);
  return velocity_ * (t / l);
}

void PathGraphAgent::UpdateMovement(SteeringState& steering, float deltaT) {
  ProfilerScope scope("paUpdateMovement", "zrn::PathGraphAgent::UpdateMovement");
  // Crossing a link keeps the velocity as it is. In the other states the velocity starts at zero,
  // so without a usable path the agent stops at once.
  Vector3 v = state_ == kStateTraversingLink ? velocity_ : Vector3(0, 0, 0);
  if (state_ != kStateTraversingLink && HasUsablePath()) {
    CalculateSteering(steering);
    const AvoidanceParams& preset = AvoidancePreset(avoidanceQuality_);
    v = preset.enabled ? obstacleSet_.SampleBestVelocity(steering.desiredSpeed, velocity_,
                                                         steering.desiredVelocity, radius_, preset)
                       : steering.desiredVelocity;
    v = ApplyAccelerationLimit(steering, v, deltaT);
  }
  if (AgentLengthXZ(v) > 0.0f) {
    heading_ = v.Normalized();
  } else {
    // A standing agent turns towards its target, unless the target lies at its own x and z, where
    // there is no direction to take.
    const Vector3 target = GetSteerTarget();
    if (target.x != position_.point.x || target.z != position_.point.z) {
      heading_ = (target - position_.point).Normalized();
    }
  }
  velocity_ = v;
  desiredVelocity_ = v;
}

// Neighbourhood.

void PathGraphAgent::UpdateNeighbourhood() {
  ProfilerScope scope("paUpdateNeighbourhood", "zrn::PathGraphAgent::UpdateNeighbourhood");
  const Vector3& position = position_.point;
  float ground = position.y;
  if (PathGraphQuery* const query = DefaultQuery()) ground = query->NearestPathPoint(position, filter_).point.y;
  obstacleSet_.SetAgent(position, velocity_);
  obstacleSet_.ClearCircles();
  neighbours_.clear();
  nearbyCylinders_.clear();
  const Vector3 dir = AgentNormalizedXZ(velocity_);
  const float speed = AgentLengthXZ(velocity_);
  const float above = height_ + 0.5f;
  if (HSHashGridBase* const grid = WorldGrid()) {
    HashGridObject* found[kNeighbourQueryCapacity];
    const uint32_t count = grid->QueryObjects(position.x - kNeighbourRange, position.z - kNeighbourRange,
                                              position.x + kNeighbourRange, position.z + kNeighbourRange, found,
                                              kNeighbourQueryCapacity);
    for (uint32_t i = 0; i < count; ++i) {
      HashGridObject* const object = found[i];
      if (object == this) continue;
      if (object->Kind() == GridCylinder::kGridKind) {
        const GridCylinder& cylinder = *static_cast<const GridCylinder*>(object);
        const float dy = cylinder.centre.y - ground;
        // Keeps what overlaps in height with a slack of 0.5. For an agent 2 high and a cylinder 3
        // high, dy must lie between -3.5 and 2.5, so objects on other floors are ignored.
        if (!(-(cylinder.height + 0.5f) < dy && dy < above)) continue;
        const float dx = cylinder.centre.x - position.x, dz = cylinder.centre.z - position.z;
        obstacleSet_.AddCircle(cylinder.centre, Vector3(0, 0, 0), cylinder.height, cylinder.radius,
                               dx * dx + dz * dz);
        // A raw pointer: the list is valid only while the cylinders exist, and is rebuilt on each
        // update.
        nearbyCylinders_.push_back(&cylinder);
        continue;
      }
      if (object->Kind() != 0) continue;
      // Kind 0 holds agents only.
      const PathGraphAgent& other = *static_cast<const PathGraphAgent*>(object);
      const Vector3& at = other.position_.point;
      const float dy = at.y - ground;
      if (!(-(other.height_ + 0.5f) < dy && dy < above)) continue;
      const float l = AgentDistanceXZ(position, at);
      float m = l * l;
      if (l > 0.0f) {
        const Vector3 diff((at.x - position.x) / l, 0.0f, (at.z - position.z) / l);
        const float c = dir.x * diff.x + dir.z * diff.z;
        // Neighbours ahead count as closer, measured from where the agent will be in up to half a
        // second. At speed 2, one that is 4 straight ahead gives e = 3 and m = 9, while one 4 to
        // the side keeps m = 16.
        if (c > 0.0f) {
          const float a = std::min(c * l, speed * 0.5f);
          const float b = AgentDistanceXZ(at, position + dir * a);
          const float e = (1.0f - c) * l + b * c;
          m = e * e;
        }
      }
      obstacleSet_.AddCircle(at, other.velocity_, other.height_, other.radius_, m);
      AvoidanceCircle neighbour;
      neighbour.position = at;
      neighbour.velocity = other.velocity_;
      neighbour.height = other.height_;
      neighbour.radius = other.radius_;
      neighbour.distanceSq = m;
      neighbours_.push_back(neighbour);
    }
  }
  const float movedX = position.x - staticObstacleCentre_.x, movedZ = position.z - staticObstacleCentre_.z;
  // Gathered at first use and then after more than 0.5 of horizontal movement, whose square is
  // 0.25. Until then the stored distances are those from the last gathering place.
  if (!staticObstaclesGathered_ || movedX * movedX + movedZ * movedZ > 0.25f) {
    ProfilerScope staticScope("paUpdateStaticObstacles", "zrn::PathGraphAgent::UpdateNeighbourhood");
    staticObstaclesGathered_ = true;
    staticObstacleCentre_ = position;
    staticObstacles_.clear();
    if (graph_ != nullptr) graph_->GatherStaticObstacles(position, kNeighbourRange, staticObstacles_);
    // Called after the graph has filled the list, so the game can add to it or change it before it
    // is used.
    if (staticObstacleCallback_ != nullptr) staticObstacleCallback_(staticObstacleUser_, staticObstacles_);
    ProfilerScope boundariesScope("paUpdateBoundaries", "zrn::PathGraphAgent::UpdateNeighbourhood");
    UpdateBoundaries();
  }
  // The height test is repeated on each step, because the agent's ground may change between
  // gatherings.
  for (const PathGraphObstacleCircle& obstacle : staticObstacles_) {
    const float dy = obstacle.centre.y - ground;
    if (!(-(obstacle.height + 0.5f) < dy && dy < above)) continue;
    obstacleSet_.AddCircle(obstacle.centre, obstacle.velocity, obstacle.height, obstacle.radius,
                           obstacle.distanceSq);
  }
}

// Drawing.

void PathGraphAgent::DebugDraw(PGDebugShapeMaker& maker) {
  const Vector3& position = position_.point;
  const bool valid = graph_ != nullptr && graph_->IsPositionValid(position_);
  // The colour shows whether the agent's position is still valid on the mesh.
  maker.Cylinder(position, radius_, height_, valid ? 0x4400FF00u : 0x44FF8800u);
  // A long agent gets a second circle ahead along its heading: length factor 2 and radius 0.5
  // place it 0.5 in front.
  if (lengthFactor_ > 1.0f && graph_ != nullptr) {
    maker.Cylinder(position + heading_ * ((lengthFactor_ - 1.0f) * radius_), graph_->GetAgentRadius(), height_,
                   valid ? 0x4400FF00u : 0x44FF8800u);
  }
  const Vector3 velocityLine[2] = {position, position + velocity_};
  maker.Lines(velocityLine, 2, 0xFFFF0000u);
  const Vector3 desiredLine[2] = {position, position + desiredVelocity_};
  maker.Lines(desiredLine, 2, 0xFFFF6600u);
  if (HasUsablePath() && !path_->Points().empty()) {
    const std::vector<PathPoint>& points = path_->Points();
    const Vector3 toPoint[2] = {position,
                                points[static_cast<size_t>(std::clamp<int32_t>(pathIndex_, 0,
                                                                                static_cast<int32_t>(points.size()) - 1))]
                                    .point};
    maker.Lines(toPoint, 2, 0xFF0000FFu);
    std::vector<Vector3> strip;
    strip.reserve(points.size());
    for (const PathPoint& point : points) strip.push_back(point.point);
    maker.LineStrip(strip.data(), static_cast<uint32_t>(strip.size()), 0xFF00FF00u);
  }
  for (int32_t i = 0; i < obstacleSet_.CircleCount(); ++i) {
    const AvoidanceCircle& circle = obstacleSet_.Circle(i);
    maker.Cylinder(circle.position, circle.radius, circle.height, 0x44FF0000u);
  }
  for (int32_t i = 0; i < obstacleSet_.SegmentCount(); ++i) {
    const Vector3 wall[2] = {obstacleSet_.Segment(i).p, obstacleSet_.Segment(i).q};
    maker.Lines(wall, 2, 0xFFFF0000u);
  }
  if (offMeshLink_ != nullptr) {
    const Vector3 entry = linkReversed_ ? offMeshLink_->ends[1].position : offMeshLink_->ends[0].position;
    const Vector3 exit = LinkExit();
    const Vector3 along = exit - entry;
    const Vector3 side = AgentNormalizedXZ(Vector3(along.z, 0.0f, -along.x)) * offMeshLink_->radius;
    const Vector3 quad[4] = {entry - side, entry + side, exit + side, exit - side};
    // The link's colour shows whether the agent is moving towards its exit or away from it.
    const bool forwards = velocity_.x * along.x + velocity_.z * along.z > 0.0f;
    maker.Polygon(quad, 4, forwards ? 0x7F00FF00u : 0x7FFF0000u);
  }
  // On the terrain when the graph has one, else at the waypoint's own height.
  for (const Vector3& waypoint : waypoints_) {
    float ground = waypoint.y;
    if (graph_ != nullptr) graph_->TerrainHeight(waypoint.x, waypoint.z, ground);
    // Raised by 0.1 so that the marker does not sink into the ground it is drawn on.
    const Vector3 base(waypoint.x, ground + 0.1f, waypoint.z);
    maker.Marker(base, motion_.waypointSwitchDistance, 0xFF007777u);
    const Vector3 mast[2] = {base, base + Vector3(0, 1.0f, 0)};
    maker.Lines(mast, 2, 0xFF007777u);
  }
}

}  // namespace zrn
