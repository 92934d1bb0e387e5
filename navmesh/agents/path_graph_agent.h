#pragma once
// A moving body on the path graph: a vertical cylinder given a target (a
// position, a list of waypoints or an entity to follow) that asks the path
// graph world for paths through its query queue, follows them with
// steering, keeps apart from its neighbours, avoids obstacles and walls,
// and tells its owner through event lists what happened. The owner calls
// Update once a step and applies the velocity it leaves.

#include <cstdint>
#include <vector>

#include "core/math/scalar.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "navmesh/agents/agent_avoidance.h"
#include "navmesh/debug_visualizer.h"
#include "navmesh/hash_grid.h"
#include "navmesh/path_graph.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_position.h"
#include "navmesh/path_query_jobs.h"
#include "navmesh/path_result.h"
#include "src/script/vm/weak_ptr.h"

namespace zrn {

class Entity;
class PathGraphAgent;

// Filled anew in every Update: what steering chose and why.
struct SteeringState {
  Vector3 position;
  Vector3 velocity;
  Vector3 desiredVelocity;
  // [0] the steer target, [1] the point after it, [2] and [3] further path points.
  Vector3 corners[4];
  int32_t cornerCount = 2;
  float desiredSpeed = 0.0f;
  float remainingDistance = 0.0f;
  float distanceToTarget = 0.0f;
  bool cruising = false;
  bool slowing = false;
  bool arrived = false;
  bool linkReached = false;
};

// The movement limits and distances the owner tunes.
struct PathAgentMotion {
  float minSpeed = 0.0f;
  float maxSpeed = 6.0f;
  float maxAcceleration = 6.0f;
  float maxDeceleration = 6.0f;
  float freeStartSpeed = 0.0f;
  float maxTurnRate = kPi;
  bool freeStartEnabled = true;
  // 0 switches off the turn speed limit and the acceleration limit.
  int32_t speedLimitMode = 2;
  float arrivalSpeed = 0.0f;
  float stopDistance = 0.7f;
  float slowDownDistance = 1.0f;
  float waypointSwitchDistance = 0.7f;
  float turnRadiusFactor = 0.25f;
  bool turnSpeedLimit = true;
  // 1 stop at off-mesh links, 2 traverse them.
  int32_t linkTraversalMode = 0;
};

// A list of handlers fired from the last to the first; a handler may remove
// entries (itself included) while the list runs.
class PathAgentEventList {
 public:
  using Handler = void (*)(void* user, PathGraphAgent& agent, PathGraphOffMeshLink* link);

  void Add(void* user, Handler handler) { entries_.push_back(Entry{user, handler}); }
  void Remove(void* user, Handler handler);
  void Fire(PathGraphAgent& agent, PathGraphOffMeshLink* link = nullptr);
  size_t Count() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    void* user;
    Handler handler;
  };
  std::vector<Entry> entries_;
  int32_t firing_ = -1;
};

// What CastMovement reports.
struct AgentCastHit {
  Vector3 position;
  Vector3 normal;
  float distance = 0.0f;
  uint8_t hit = 0;
};

// A cylinder standing in the neighbour grid (kind 1): what the agents read
// of a cylindric obstacle.
class GridCylinder : public HashGridObject {
 public:
  static constexpr int32_t kGridKind = 1;
  bool OverlapsRect(float minX, float minZ, float maxX, float maxZ) const override {
    return SquareOverlapsRect(centre.x, centre.z, radius, minX, minZ, maxX, maxZ);
  }
  Vector3 centre;
  float height = 2.0f;
  float radius = 0.5f;
};

class PathGraphAgent : public HashGridObject, public WeakPtrBase {
 public:
  static constexpr int32_t kStateIdle = 0;
  static constexpr int32_t kStateFollowing = 1;
  static constexpr int32_t kStateAtLink = 2;
  static constexpr int32_t kStateSlowing = 3;
  static constexpr int32_t kStateArrived = 4;
  static constexpr int32_t kStateTraversingLink = 5;

  static constexpr uint8_t kTargetNone = 0;
  static constexpr uint8_t kTargetPosition = 1;
  static constexpr uint8_t kTargetWaypoints = 2;
  static constexpr uint8_t kTargetEntity = 3;

  static constexpr uint8_t kRequestNone = 0;
  static constexpr uint8_t kRequestPending = 1;
  static constexpr uint8_t kRequestReceived = 3;
  static constexpr uint8_t kRequestNoPath = 4;

  // Behaviours are outside input: longer waypoint lists are cut here.
  static constexpr size_t kMaxWaypoints = 256;
  static constexpr uint32_t kNeighbourQueryCapacity = 60;
  static constexpr float kNeighbourRange = 7.0f;

  // The graph that made the agent; null for a stand-alone agent.
  explicit PathGraphAgent(PathGraph* graph = nullptr);
  PathGraphAgent(const PathGraphAgent&) = delete;
  PathGraphAgent& operator=(const PathGraphAgent&) = delete;

  // The virtual operations, in their slot order.
  ~PathGraphAgent() override;
  bool OverlapsRect(float minX, float minZ, float maxX, float maxZ) const override;
  virtual void Move(const Vector3& displacement, const Vector3& facing, float minSlideLength, float deltaT) {}
  virtual bool CastMovement(const Vector3& target, AgentCastHit& hit) { return false; }
  virtual void SetPosition(const Vector3& position);
  virtual void DebugDraw(PGDebugShapeMaker& maker);
  virtual void UpdateOffMeshLink() {}
  virtual void UpdateBoundaries() {}
  virtual void UpdateTarget();
  virtual void UpdatePath() {}
  virtual void UpdatePositionOnPath(SteeringState& steering, float timeValue) {}
  virtual bool JoinPath(PathResult* current, const PathGraphPosition& position, PathResult& next) { return false; }
  virtual void OnPathChanged() {}

  void Init(float radius, float lengthFactor, float height, const Vector3& position);
  void SetFilter(const PathGraphFilter& filter) { filter_ = filter; }
  // False for a target that is not a finite point.
  bool SetTargetPosition(const Vector3& point);
  // False for an empty list or one holding a point that is not finite.
  bool SetWaypoints(const std::vector<Vector3>& points);
  void SetTargetEntity(Entity* entity);
  void Stop();
  void Replan();
  void RequestPath(const Vector3& point, bool reset);
  void AdoptPath(PathResult* result);
  void ReleaseOffMeshLink();
  float GetRemainingDistance(float cap) const;
  float GetRemainingDistanceOnPath(float cap) const;
  void Update(float deltaT);
  // The held jobs that finished, handled as their callbacks would.
  void ProcessQueryResults();

  // Steering (one step of it each Update).
  Vector3 GetSteerTarget() const;
  Vector3 GetNextTarget() const;
  Vector3 LinkPoint(float lateralLimit, bool exitEdge) const;
  void PrepareSteering(SteeringState& steering) const;
  void CalculateSteering(SteeringState& steering) const;
  float LimitSpeedByTurns(const SteeringState& steering, const Vector3& heading, float speed,
                          float currentSpeed) const;
  int32_t GetMaxTurnRadius(const SteeringState& steering, const Vector3& heading, float factor, float lookAhead,
                           float* distances, float* radii, int32_t capacity) const;
  Vector3 GetSeparationDisplacement(const Vector3& desired, float weight) const;
  Vector3 ApplyAccelerationLimit(const SteeringState& steering, const Vector3& velocity, float deltaT) const;
  void UpdateMovement(SteeringState& steering, float deltaT);
  // Neighbours, obstacles and walls around the agent into the avoidance set.
  void UpdateNeighbourhood();

  // The owner edits the static obstacle list after each refresh.
  using StaticObstacleCallback = void (*)(void* user, std::vector<PathGraphObstacleCircle>& obstacles);
  void SetStaticObstacleCallback(void* user, StaticObstacleCallback callback) {
    staticObstacleUser_ = user, staticObstacleCallback_ = callback;
  }

  PathAgentEventList& OnArrived() { return onArrived_; }
  PathAgentEventList& OnPathFailed() { return onPathFailed_; }
  PathAgentEventList& OnPathFound() { return onPathFound_; }
  PathAgentEventList& OnTargetLost() { return onTargetLost_; }
  PathAgentEventList& OnOffMeshLink() { return onOffMeshLink_; }
  PathAgentEventList& OnUpdated() { return onUpdated_; }
  PathAgentEventList& OnDestroyed() { return onDestroyed_; }

  PathAgentMotion& Motion() { return motion_; }
  const PathAgentMotion& Motion() const { return motion_; }
  const PathGraphPosition& GraphPosition() const { return position_; }
  const Vector3& Position() const { return position_.point; }
  const Vector3& Velocity() const { return velocity_; }
  void SetVelocity(const Vector3& velocity) { velocity_ = velocity; }
  const Vector3& Heading() const { return heading_; }
  void SetHeading(const Vector3& heading) { heading_ = heading; }
  const Vector3& DesiredVelocity() const { return desiredVelocity_; }
  int32_t MovementState() const { return state_; }
  uint8_t PathRequestState() const { return pathRequestState_; }
  uint8_t TargetMode() const { return targetMode_; }
  const Vector3& TargetPosition() const { return targetPosition_; }
  float Radius() const { return radius_; }
  float Height() const { return height_; }
  float LengthFactor() const { return lengthFactor_; }
  PathGraph* Graph() const { return graph_; }
  const PathGraphFilter& Filter() const { return filter_; }
  PathResult* CurrentPath() const { return path_.Get(); }
  bool HasUsablePath() const { return path_ != nullptr && path_->HasPath(); }
  int32_t PathIndex() const { return pathIndex_; }
  PathQueryJob* PendingJob() const { return pathJob_.Get(); }
  PathQueryJob* WaypointJob() const { return waypointJob_.Get(); }
  int32_t CurrentWaypoint() const { return currentWaypoint_; }
  int32_t NextWaypointToRequest() const { return nextWaypointToRequest_; }
  const std::vector<Vector3>& Waypoints() const { return waypoints_; }
  size_t WaypointPathCount() const { return waypointPaths_.size(); }
  PathGraphOffMeshLink* OffMeshLink() const { return offMeshLink_; }
  bool LinkReversed() const { return linkReversed_; }
  bool OnLink() const { return onLink_; }
  int32_t LinkPathIndex() const { return linkPathIndex_; }
  PathGraphEntityTarget* EntityTarget() const { return entityTarget_; }
  // Where a search starts while crossing a link: the link's exit.
  Vector3 LinkExit() const;
  const std::vector<AvoidanceCircle>& Neighbours() const { return neighbours_; }
  std::vector<AvoidanceCircle>& MutableNeighbours() { return neighbours_; }
  AvoidanceSet& Obstacles() { return obstacleSet_; }
  const AvoidanceSet& Obstacles() const { return obstacleSet_; }
  const std::vector<PathGraphObstacleCircle>& StaticObstacles() const { return staticObstacles_; }
  // The cylindric obstacles the last neighbourhood step found.
  const std::vector<const GridCylinder*>& NearbyCylinders() const { return nearbyCylinders_; }
  int32_t AvoidanceQuality() const { return avoidanceQuality_; }
  void SetAvoidanceQuality(int32_t quality) { avoidanceQuality_ = quality; }
  // 2 near a player, 1 otherwise: the avoidance preset the agent samples with.
  int32_t LevelOfDetail() const { return levelOfDetail_; }
  void SetLevelOfDetail(int32_t level);

 protected:
  // The observers of a followed path: a regenerated tile (reset) or a
  // changed door or link cost on it.
  static void ObservedPathInvalidated(void* user, PathResult& result);
  static void ObservedPathChanged(void* user, PathResult& result);
  void OnObservedPathChanged(PathResult& result, bool reset);
  void ObservePath(PathResult& result);
  static void ForgetObservers(PathResult& result);
  void AdvanceWaypoints();
  void ResetWaypointChain();
  // The chain reset, the list emptied, no current waypoint.
  void ResetWaypointState();
  void StartWaypointJob(const PathPoint& from);
  void CancelPathJob();
  static void PathJobDone(void* user, PathQueryJob& job);
  void OnPathJobDone(PathQueryJob& job);
  void HandlePathJob();
  void HandleWaypointJob();
  PathGraphQuery* DefaultQuery() const { return graph_ != nullptr ? graph_->DefaultQuery() : nullptr; }
  HSHashGridBase* WorldGrid() const;
  void FireTargetLost() { onTargetLost_.Fire(*this); }

  float height_ = 1.8f;
  float radius_ = 0.3f;
  float lengthFactor_ = 1.0f;
  PathGraphPosition position_;
  Vector3 velocity_;
  Vector3 heading_{0, 0, 1};
  Vector3 desiredVelocity_;
  int32_t state_ = kStateIdle;
  uint8_t pathRequestState_ = kRequestNone;
  PathGraph* graph_;
  PathAgentMotion motion_;
  Ref<AgentFindPathJob> pathJob_;
  Ref<PathResult> path_;
  int32_t pathIndex_ = 0;
  PathGraphOffMeshLink* offMeshLink_ = nullptr;
  bool linkReversed_ = false;
  bool onLink_ = false;
  int32_t linkPathIndex_ = 0;
  uint8_t targetMode_ = kTargetNone;
  Vector3 targetPosition_;
  PathGraphEntityTarget* entityTarget_ = nullptr;
  std::vector<Vector3> waypoints_;
  int32_t currentWaypoint_ = -1;
  int32_t nextWaypointToRequest_ = -1;
  std::vector<Ref<PathResult>> waypointPaths_;
  Ref<FindPathJob> waypointJob_;
  std::vector<AvoidanceCircle> neighbours_;
  std::vector<PathGraphObstacleCircle> staticObstacles_;
  std::vector<const GridCylinder*> nearbyCylinders_;
  AvoidanceSet obstacleSet_;
  Vector3 staticObstacleCentre_;
  // The first neighbourhood step always gathers the static obstacles.
  bool staticObstaclesGathered_ = false;
  void* staticObstacleUser_ = nullptr;
  StaticObstacleCallback staticObstacleCallback_ = nullptr;
  PathAgentEventList onArrived_;
  PathAgentEventList onPathFailed_;
  PathAgentEventList onPathFound_;
  PathAgentEventList onTargetLost_;
  PathAgentEventList onOffMeshLink_;
  PathAgentEventList onUpdated_;
  PathAgentEventList onDestroyed_;
  PathGraphFilter filter_ = PathGraphFilter::AgentDefault();
  int32_t avoidanceQuality_ = 0;
  int32_t levelOfDetail_ = 1;
  bool inGrid_ = false;
};

}  // namespace zrn
