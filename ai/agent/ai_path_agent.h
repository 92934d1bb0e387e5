#pragma once
// What an agent asks of the navigation: a path agent made at the
// character's place with the template's size, whose level of detail the
// agent sets each step, and the world that makes and takes them back. Until
// the navigation layer installs a path-graph world there is none, and an
// agent runs without a path agent.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/math/vector3.h"

namespace zrn {

class PathGraphAgent;
class PathGraphFilters;

struct AIAgentPathParams {
  float radius = 0.3f;
  // The body length as a multiple of the radius, at least 1.
  float lengthRatio = 1.0f;
  float height = 1.8f;
};

// The agents' filter: every area costs 1, every flag included, and the
// flags "disabled", "swim", "swimsea", "jumpover", "jumpdown", "climb",
// "crawl", "crouch" and the unnamed 0x8000 excluded.
inline constexpr uint16_t kAgentPathIncludeFlags = 0xFFFF;
inline constexpr uint16_t kAgentPathExcludeFlags = 0x8FB2;

// The spawn queries' filters: characters and animals within 1.5 m, the
// vehicle spawner's test within 0.5 m.
inline constexpr float kSpawnNavMeshRadius = 1.5f;
inline constexpr uint16_t kSpawnNavMeshIncludeFlags = 0x0009;
inline constexpr uint16_t kSpawnNavMeshExcludeFlags = 0x01B0;
inline constexpr float kVehicleNavMeshRadius = 0.5f;
inline constexpr uint16_t kVehicleNavMeshIncludeFlags = 0x0001;
inline constexpr uint16_t kVehicleNavMeshExcludeFlags = 0x01B8;

// A path found along the mesh: status 0 reaches the end, 1 stops short of
// it (partial), 2 is none; its corner points from start to end.
struct AIPathAnswer {
  uint8_t status = 2;
  std::vector<Vector3> points;
};

// A boundary edge of the mesh, from one end to the other.
struct AIMeshEdge {
  Vector3 from;
  Vector3 to;
};

class AIPathAgent {
 public:
  virtual ~AIPathAgent() = default;
  // 2 near a player, 1 otherwise.
  virtual void SetLevelOfDetail(int32_t level) = 0;
  virtual int32_t LevelOfDetail() const = 0;
  // The navigation's agent the activities steer; null once it is gone or
  // where the navigation has none.
  virtual PathGraphAgent* NavAgent() const { return nullptr; }
};

class AIPathGraphWorld {
 public:
  virtual ~AIPathGraphWorld() = default;
  // A path agent of that size at the position, with the agents' filter.
  virtual std::unique_ptr<AIPathAgent> CreateAgent(const AIAgentPathParams& params, const Vector3& position) = 0;
  // Takes a path agent back at the agent's teardown.
  virtual void ReleaseAgent(std::unique_ptr<AIPathAgent> agent) = 0;
  // The nearest navigation-mesh point within the radius whose polygon has
  // one of the include flags and none of the exclude flags; none without a
  // mesh.
  virtual std::optional<Vector3> NearestNavMeshPoint(const Vector3& point, float radius, uint16_t includeFlags,
                                                     uint16_t excludeFlags) const = 0;
  // Where a walk along the mesh from one point towards another stops at a
  // boundary; none when it gets through, and without a mesh.
  virtual std::optional<Vector3> RaycastNavMesh(const Vector3&, const Vector3&, uint16_t, uint16_t) const {
    return std::nullopt;
  }
  // The length of a complete path along the mesh between the points; none
  // when only part of the way or no way is found, and without a mesh.
  virtual std::optional<float> CompletePathLength(const Vector3&, const Vector3&, uint16_t, uint16_t) const {
    return std::nullopt;
  }
  // The path along the mesh between the points; status 2 without a mesh.
  virtual AIPathAnswer FindPath(const Vector3&, const Vector3&, uint16_t, uint16_t) const { return {}; }
  // At most `most` mesh edges within the radius of the point that border
  // water; none where the navigation cannot tell.
  virtual std::vector<AIMeshEdge> WaterEdges(const Vector3&, float, uint16_t, uint16_t, size_t) const { return {}; }
  // The named path filters movement blocks refer to; none without a world.
  virtual const PathGraphFilters* Filters() const { return nullptr; }
};

}  // namespace zrn
