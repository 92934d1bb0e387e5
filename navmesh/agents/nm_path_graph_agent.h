#pragma once
// The path agent of the navigation mesh: moves along the mesh surface with
// wall sliding, keeps the followed path's polygon corridor in step with the
// polygons it crosses, advances along the path's corners, enters off-mesh
// links, gathers the walls around it for avoidance and re-bases new paths
// onto its position.

#include <array>
#include <cstdint>

#include "navmesh/agents/path_graph_agent.h"

namespace zrn {

class PathGraphNavMesh;

class NMPathGraphAgent final : public PathGraphAgent {
 public:
  static constexpr int32_t kMaxVisited = 16;
  static constexpr int32_t kMaxSlides = 15;
  static constexpr float kCornerReach = 3.5f;
  static constexpr float kBoundaryRadius = 10.0f;
  static constexpr int32_t kMaxStraightPoints = 256;

  explicit NMPathGraphAgent(PathGraphNavMesh& mesh);

  void Move(const Vector3& displacement, const Vector3& facing, float minSlideLength, float deltaT) override;
  bool CastMovement(const Vector3& target, AgentCastHit& hit) override;
  void SetPosition(const Vector3& position) override;
  void UpdateOffMeshLink() override;
  void UpdateBoundaries() override;
  void UpdateTarget() override;
  void UpdatePath() override;
  void UpdatePositionOnPath(SteeringState& steering, float timeValue) override;
  bool JoinPath(PathResult* current, const PathGraphPosition& position, PathResult& next) override;
  void OnPathChanged() override { visitedCount_ = 0; }

  // Whether the agent stands where it crosses into the held link now.
  bool IsLinkReached(float timeValue) const;
  int32_t VisitedCount() const { return visitedCount_; }
  const uint64_t* Visited() const { return visited_.data(); }
  PathGraphNavMesh& Mesh() const { return mesh_; }
  // Changes the agent's state directly: the game moves an agent crossing
  // a link in traversal mode 2.
  void SetMovementState(int32_t state) { state_ = state; }

 private:
  struct CastResult {
    bool hit = false;
    float t = 0.0f;
    Vector3 normal;
    // Every polygon crossed, the start's first.
    int32_t crossed = 0;
    uint64_t polygons[32] = {};
  };
  // The ray from start to target against the nearby cylinders (when the
  // avoidance preset is on) and the mesh's walls.
  CastResult CastWithObstacles(const PathGraphPosition& start, const Vector3& target) const;
  void AppendVisited(const uint64_t* polygons, int32_t count);
  // Detour's walk along the surface from start towards target; false when
  // it could not start.
  bool WalkSurface(const PathGraphPosition& start, const Vector3& target, PathGraphPosition& out);
  PathGraphPosition MoveAlongSurface(const PathGraphPosition& start, const Vector3& target, const Vector3& facing,
                                     float minSlideLength);
  bool JoinVisited(const uint64_t* crossed, int32_t count);
  // The corridor's points again from the position to the result's end.
  void RecomputePoints(PathResult& result, const Vector3& from) const;
  bool IsOffMeshConnection(uint64_t polygon) const;
  void ReplaceCorridor(PathResult& result, std::vector<uint64_t> corridor) const;

  PathGraphNavMesh& mesh_;
  std::array<uint64_t, kMaxVisited> visited_{};
  int32_t visitedCount_ = 0;
};

}  // namespace zrn
