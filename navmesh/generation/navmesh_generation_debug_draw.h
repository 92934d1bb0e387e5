#pragma once
// The tile generator's stages drawn on the mesh's debug visualizer: the
// step hook draws a stage only when the visualizer's mode names it, so a
// generator without a visualizer, or one in another mode, draws nothing.
// The server's visualizer makes no shapes; the drawing costs nothing there
// unless someone asks for a mode.

#include <cstdint>
#include <vector>

#include "core/diagnostics.h"
#include "core/math/vector3.h"
#include "navmesh/debug_visualizer.h"
#include "navmesh/navmesh_build_source.h"

struct rcHeightfield;
struct rcCompactHeightfield;
struct rcContourSet;
struct rcPolyMesh;

namespace zrn {

struct NavMeshBuildConfig;
struct JumpLink;

// The stages, equal to the visualizer's modes.
namespace generation_step {
inline constexpr int32_t kInputGeometry = 1;
// After the first to sixth area mesh; all of them.
inline constexpr int32_t kHeightfieldFirst = 2;
inline constexpr int32_t kHeightfieldLastSingle = 7;
inline constexpr int32_t kHeightfieldAll = 8;
inline constexpr int32_t kHeightfieldFiltered = 9;
inline constexpr int32_t kCompactByArea = 10;
inline constexpr int32_t kOffMeshConnections = 11;
inline constexpr int32_t kCompactByRegion = 12;
inline constexpr int32_t kContoursRaw = 13;
inline constexpr int32_t kContours = 14;
inline constexpr int32_t kPolygons = 15;
inline constexpr int32_t kPolygonsFiltered = 16;
}  // namespace generation_step

// The colour of an area or region id: red from bits 1 and 3, green from 2
// and 4, blue from 0 and 5, alpha one half.
DebugColour DebugColourOfId(uint32_t id);
// The same, but area 0 black and area 63 (walkable, unclassified) light
// blue: the input geometry's and the polygons' colours.
DebugColour DebugColourOfArea(uint32_t area);

// The drawing the off-mesh link builder does, through the visualizer only
// while its mode shows off-mesh connections.
class OffmeshVisualizer {
 public:
  explicit OffmeshVisualizer(PGDebugVisualizer* visualizer) : visualizer_(visualizer) {}
  // An axis-aligned box as 12 triangles.
  void DrawBox(const Vector3& minimum, const Vector3& maximum, float r, float g, float b);
  void DrawLines(const Vector3* points, uint32_t count, float r, float g, float b);
  void Print(const char* format, ...) VORN_PRINTF(2, 3);

 private:
  PGDebugVisualizer* visualizer_;
};

class NavMeshGenerationDebugDraw {
 public:
  explicit NavMeshGenerationDebugDraw(NavMeshVisualizer* visualizer) : visualizer_(visualizer) {}

  // Whether the step is the one shown; the visualizer is cleared and the
  // tile begun when it is.
  bool Begin(const NavMeshBuildConfig& config, int32_t step);

  // Each call draws only when Begin(step) holds for its step.
  void InputGeometry(const NavMeshBuildConfig& config, const std::vector<NavMeshGeometryBucket>& areas);
  void Heightfield(const NavMeshBuildConfig& config, const rcHeightfield& solid, int32_t step);
  void CompactHeightfield(const NavMeshBuildConfig& config, const rcCompactHeightfield& compact, int32_t step);
  void OffMeshConnections(const NavMeshBuildConfig& config, const std::vector<JumpLink>& links,
                          const std::vector<float>& ladderEnds);
  void Contours(const NavMeshBuildConfig& config, const rcContourSet& contours, int32_t step);
  void Polygons(const NavMeshBuildConfig& config, const rcPolyMesh& mesh, int32_t step);

 private:
  NavMeshVisualizer* visualizer_;
};

}  // namespace zrn
