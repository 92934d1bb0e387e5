// The navigation mesh's debug drawing: tiles drawn into its visualizers,
// the switch, and the keypad's tests run from the camera.
#include <climits>

#include "navmesh/navmesh_path_query.h"
#include "navmesh/navmesh_tile_drawer.h"
#include "navmesh/path_graph_navmesh.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/path_result.h"

namespace zrn {

namespace {

// Keys act again only this long after the last action.
constexpr float kKeyRepeatSeconds = 0.2f;
// This often the drawing around the camera is made afresh.
constexpr float kRedrawSeconds = 5.0f;
// The test points stand this far under the camera.
constexpr float kEyeHeight = 1.7f;
// Modes form a ring of 0 to 18 that keypad 3 steps through; a mode numbered 19 or higher cannot be
// reached by the key until this grows with it.
constexpr int32_t kVisualisationTypes = 19;
constexpr uint32_t kMarkerRed = 0xFF0000FFu;
constexpr uint32_t kMarkerFound = 0x00FF00FFu;
constexpr uint32_t kPathFound = 0xFF00FF00u;
constexpr uint32_t kPathMissing = 0xFFFF0000u;

void Sphere(NavMeshVisualizer& visualizer, const Vector3& at, float radius, uint32_t argb) {
  const DebugColour c = DebugColourOf(argb);
  visualizer.DrawSphere(at, radius, c.r, c.g, c.b, c.a);
}

// One flag's share of a colour channel. RunTestPath adds a base of 63, one share and one doubled
// share, so with both flags set a channel comes to 63 + 63 + 126 = 252 of 255 and stays below 1.
float Step(bool on) { return on ? 63.0f / 255.0f : 0.0f; }

}  // namespace

// The markers get a visualizer of their own, so clearing a test's spheres leaves the drawn tiles
// alone and the reverse. debugMarkers_ has to exist before SetVisualise, the keypad tests or
// RunTestPath use it.
void PathGraphNavMesh::SetDebugShapeMaker(PGDebugShapeMaker& maker) {
  SetVisualizers(std::make_unique<NavMeshVisualizer>(maker), std::make_unique<NavMeshVisualizer>(maker));
  debugMarkers_ = std::make_unique<NavMeshVisualizer>(maker);
}

// A tile place without data draws nothing, and neither does one past the edge of the mesh, so
// RedrawAroundCamera can pass neighbours without checking their range. Only layer 0 is looked up.
void PathGraphNavMesh::DrawTile(int32_t tileX, int32_t tileZ, NavMeshVisualizer& visualizer) const {
  if (!Ready()) return;
  const dtMeshTile* const tile = mesh_->getTileAt(tileX, tileZ, 0);
  if (tile == nullptr || tile->header == nullptr) return;
  DrawNavMeshTile(*tile, ExtrasAt(tileX, tileZ), buildSource_.LinkTypes(), visualiseOffset_, visualizer);
}

void PathGraphNavMesh::DrawTileAt(const Vector3& point, NavMeshVisualizer& visualizer) const {
  int32_t tileX = 0, tileZ = 0;
  if (TileOf(point, tileX, tileZ)) DrawTile(tileX, tileZ, visualizer);
}

// Clears or draws only when the state changes. SetVisualising has to come last: called first, it
// would make both IsVisualising tests see the new state and skip the work.
void PathGraphNavMesh::SetVisualise(bool on) {
  NavMeshVisualizer* const resident = Resident();
  if (on && !IsVisualising() && resident != nullptr) {
    resident->Clear();
    DrawTileAt(debugInput_->CameraPosition(), *resident);
  } else if (!on && IsVisualising()) {
    if (resident != nullptr) resident->Clear();
    debugMarkers_->Clear();
  }
  SetVisualising(on);
}

void PathGraphNavMesh::RedrawAroundCamera() {
  NavMeshVisualizer* const resident = Resident();
  int32_t tileX = 0, tileZ = 0;
  if (resident == nullptr || !TileOf(debugInput_->CameraPosition(), tileX, tileZ)) return;
  // At either limit of int, tileX - 1 or tileX + 1 below would overflow.
  if (tileX == INT_MAX || tileX == INT_MIN) return;
  resident->Clear();
  for (int32_t x = tileX - 1; x <= tileX + 1; ++x) {
    for (int32_t z = tileZ - 1; z <= tileZ + 1; ++z) DrawTile(x, z, *resident);
  }
}

// One timer paces both keys and redraw. An action sets it to zero, so of several keys held in one
// frame the first in the order below wins, and the redraw is put off by another five seconds. Keys
// 0 and 4 go round the timer and act in every frame while held; only keys 1, 2 and 3 heed
// keysEnabled.
void PathGraphNavMesh::DebugDraw(float deltaT, bool keysEnabled) {
  debugKeyTimer_ += deltaT;
  const NavMeshDebugInput& input = *debugInput_;
  const Vector3 camera = input.CameraPosition();
  const Vector3 eye = camera - Vector3(0, kEyeHeight, 0);
  const auto down = [&input](NavMeshDebugKey key) { return input.IsDown(key); };
  // Whether a repeating key may act now; acting restarts the wait.
  const auto acts = [this](bool pressed) {
    if (!pressed || !(debugKeyTimer_ > kKeyRepeatSeconds)) return false;
    debugKeyTimer_ = 0.0f;
    return true;
  };
  if (down(NavMeshDebugKey::kNumpad0)) testPathStart_ = eye;
  if (acts(keysEnabled && down(NavMeshDebugKey::kNumpad1))) RegenerateTileAt(camera);
  if (acts(keysEnabled && down(NavMeshDebugKey::kNumpad2))) {
    int32_t tileX = 0, tileZ = 0;
    if (TileOf(camera, tileX, tileZ)) {
      for (int32_t x = tileX - 1; x <= tileX + 1; ++x) {
        for (int32_t z = tileZ - 1; z <= tileZ + 1; ++z) {
          if (x >= 0 && x < tilesX_ && z >= 0 && z < tilesZ_) RegenerateTile(x, z);
        }
      }
    }
  }
  if (acts(keysEnabled && down(NavMeshDebugKey::kNumpad3)) && Resident() != nullptr) {
    const int32_t mode = static_cast<int32_t>(Resident()->Mode());
    // Adding 18 instead of subtracting 1 keeps the remainder from going negative: back from mode 0
    // gives 18 % 19 = 18, and forward from 18 gives 19 % 19 = 0.
    const int32_t next = down(NavMeshDebugKey::kLeftAlt) ? (mode + kVisualisationTypes - 1) % kVisualisationTypes
                                                         : (mode + 1) % kVisualisationTypes;
    Resident()->SetMode(static_cast<VisualisationType>(next));
    RegenerateTileAt(camera);
  }
  if (acts(down(NavMeshDebugKey::kNumpad5))) {
    debugMarkers_->Clear();
    Sphere(*debugMarkers_, camera, 0.5f, kMarkerRed);
    PathGraphFilter filter;
    filter.includeFlags = 0xFFFF;
    filter.excludeFlags = kIsolatedIslandFlag;
    NavmeshFreePoint free;
    if (Query().FindNearestFreePoint(camera, 500.0f, filter, free) && free.found) {
      Sphere(*debugMarkers_, free.position, 0.5f, kMarkerFound);
    }
  }
  if (acts(down(NavMeshDebugKey::kNumpad6))) {
    debugMarkers_->Clear();
    Sphere(*debugMarkers_, camera, 0.5f, kMarkerRed);
    PathGraphFilter filter;
    filter.includeFlags = 0xFFFF;
    filter.excludeFlags = 2;
    NavmeshRaycastHit hit;
    if (Query().RaycastFromPosition(camera, camera + input.CameraDirection() * 15.0f, filter, hit) && hit.hit) {
      Sphere(*debugMarkers_, hit.position, 0.5f, kMarkerFound);
    }
  }
  if (down(NavMeshDebugKey::kNumpad4)) {
    testPathEnd_ = eye;
    RunTestPath();
  }
  // The timer starts again even when nothing was redrawn, so the keys also pause for 0.2 seconds
  // after this.
  if (debugKeyTimer_ > kRedrawSeconds) {
    if (IsVisualising() && Resident() != nullptr && Resident()->Mode() == VisualisationType::kNone) {
      RedrawAroundCamera();
    }
    debugKeyTimer_ = 0.0f;
  }
}

void PathGraphNavMesh::RunTestPath() {
  PathGraphFilter filter;
  filter.includeFlags = 0xFFFF;
  filter.excludeFlags = 2;
  if (World() != nullptr) {
    if (const PathGraphFilter* const named = World()->GetFilter("TestFilter")) filter = *named;
  }
  // Without a ready mesh the previous path and its markers stay as they are.
  if (!Ready()) return;
  debugPath_ = Query().FindPath(testPathStart_, testPathEnd_, filter);
  debugMarkers_->Clear();
  // Status 0 is a complete path. A partial one (1) gets the colour of a missing path at its ends,
  // though its segments are still drawn below.
  const uint32_t ends = debugPath_ != nullptr && debugPath_->Status() == 0 ? kPathFound : kPathMissing;
  Sphere(*debugMarkers_, testPathStart_, 0.5f, ends);
  Sphere(*debugMarkers_, testPathEnd_, 0.5f, ends);
  if (debugPath_ != nullptr) {
    const std::vector<PathPoint>& points = debugPath_->Points();
    // Written as i + 1 because size() - 1 would wrap to a huge number for an empty path.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const uint16_t flags = GetPointFlags(PathGraphPosition{points[i].point, points[i].polygon});
      // The segment is coloured by the flags of the polygon at its first point. For walk and door
      // (1 + 4) that gives red 63, green 126 and blue 126, each of 255.
      const float r = 63.0f / 255.0f + Step(flags & 2) + 2.0f * Step(flags & 8);
      const float g = 63.0f / 255.0f + Step(flags & 4) + 2.0f * Step(flags & 16);
      const float b = 63.0f / 255.0f + Step(flags & 1) + 2.0f * Step(flags & 32);
      const Vector3 segment[2] = {points[i].point + Vector3(0, 0.5f, 0), points[i + 1].point + Vector3(0, 0.5f, 0)};
      debugMarkers_->DrawLines(segment, 2, r, g, b, 1.0f);
      debugMarkers_->DrawSphere(segment[0], 0.05f, r, g, b, 1.0f);
    }
  }
  // This leaves only the camera's own tile drawn, also where RedrawAroundCamera had drawn three by
  // three.
  if (IsVisualising() && Resident() != nullptr) {
    Resident()->Clear();
    DrawTileAt(debugInput_->CameraPosition(), *Resident());
  }
}

}  // namespace zrn
