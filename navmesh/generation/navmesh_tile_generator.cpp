/*
 * Turns one collected tile's triangles into a stored Detour tile, or reports why it could not.
 * Generate derives cell sizes and limits with MakeNavMeshBuildConfig, then gives them to a TileRun
 * whose steps follow a fixed order: rasterize, filter the solid field, compact it, filter again,
 * gather links, build polygons, write the tile. Each step works on what the earlier ones left in
 * the run's members. Part ids travel beside the spans, first keyed by solid span, then indexed by
 * compact span, so that a finished polygon can be traced back to its door.
 */
#include "navmesh/generation/navmesh_tile_generator.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "navmesh/generation/navmesh_door_links.h"
#include "navmesh/generation/navmesh_generation_debug_draw.h"
#include "navmesh/generation/navmesh_jump_links.h"
#include "navmesh/generation/navmesh_object_areas.h"
#include "navmesh/generation/navmesh_region_filter.h"
#include "navmesh/generation/navmesh_terrain_connections.h"

namespace zrn {

namespace {

// The numeric order matters: where water is marked or spans merge, the larger id wins.
// NavMeshPolygonFlagsOfArea and the region sizes in MakeNavMeshBuildConfig repeat these ids as
// bare numbers, so a changed id has to be changed there too.
constexpr uint8_t kAreaTerrain = 1;
constexpr uint8_t kAreaWater = 2;
constexpr uint8_t kAreaDeepWater = 3;
constexpr uint8_t kAreaSea = 5;
constexpr uint8_t kAreaObjectsFloor = 6;
constexpr uint8_t kAreaBushes = 7;
constexpr uint8_t kAreaBuilding = 8;
constexpr uint8_t kAreaTrees = 9;
constexpr uint8_t kAreaObjects = 10;
constexpr uint8_t kAreaBuildingInner = 11;
constexpr uint8_t kAreaDoorOpened = 12;
constexpr uint8_t kAreaDoorClosed = 13;
constexpr uint8_t kAreaLadder = 14;
constexpr uint8_t kAreaCrawl = 15;
constexpr uint8_t kAreaCrouch = 16;
constexpr uint8_t kAreaCrawlThrough = 17;
constexpr uint16_t kFlagDisabled = 2;
constexpr uint16_t kFlagLadder = 64;
// Part numbers start at 0, so zero cannot stand for a span without a part.
constexpr uint32_t kNoPart = UINT32_MAX;
constexpr float kLadderRadius = 0.5f;
constexpr float kSeaBoxBottom = -500.0f;

// Recast reports through its context; the run keeps the last error.
class GeneratorContext final : public rcContext {
 public:
  // Passing false switches off Recast's log and timers, so failures show up through return values
  // alone.
  GeneratorContext() : rcContext(false) {}
};

// Recast's objects have to go back through their own free function, not through delete. Taking
// that function as a template argument keeps the deleter stateless.
template <typename T, void (*Free)(T*)>
struct RecastFree {
  void operator()(T* value) const { Free(value); }
};
using SolidPtr = std::unique_ptr<rcHeightfield, RecastFree<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RecastFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RecastFree<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RecastFree<rcPolyMesh, rcFreePolyMesh>>;

// Ten cells to the metre, which has to agree with the cell height of 0.1 set in
// MakeNavMeshBuildConfig. Rounds up: 0.45 m gives 5 cells.
int32_t CeilCells(float metres) { return static_cast<int32_t>(std::ceil(metres * 10.0f)); }

bool VertexFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// One area mesh's triangles, swapped to Recast's winding, without the ones
// whose corners are not numbers.
struct AreaTriangles {
  // Three per kept triangle, pointing into the bucket's own vertices, so the bucket must outlive
  // their use.
  std::vector<int> indices;
  // One per kept triangle; its size serves as the triangle count.
  std::vector<uint32_t> parts;
};

// Finds each triangle's part by moving forward through the part starts, which must therefore
// ascend. With starts 0, 6 and 9, the triangles at vertices 0 and 3 belong to part 0, the one at 6
// to part 1 and the one at 9 to part 2. The budget is shared with the other area meshes, and a
// triangle dropped for a bad corner costs nothing.
AreaTriangles TrianglesOf(const NavMeshGeometryBucket& bucket, size_t& budget) {
  AreaTriangles triangles;
  // One or two vertices left over at the end form no triangle: 8 vertices count as 6.
  const size_t vertexCount = bucket.vertices.size() - bucket.vertices.size() % 3;
  size_t part = 0;
  for (size_t v = 0; v < vertexCount && budget > 0; v += 3) {
    while (part + 1 < bucket.partStarts.size() && bucket.partStarts[part + 1] <= v) ++part;
    const Vector3& a = bucket.vertices[v];
    const Vector3& b = bucket.vertices[v + 1];
    const Vector3& c = bucket.vertices[v + 2];
    if (!VertexFinite(a) || !VertexFinite(b) || !VertexFinite(c)) continue;
    triangles.indices.insert(triangles.indices.end(),
                             {static_cast<int>(v), static_cast<int>(v + 2), static_cast<int>(v + 1)});
    triangles.parts.push_back(bucket.partStarts.empty() ? 0 : static_cast<uint32_t>(part));
    --budget;
  }
  return triangles;
}

// Unit normal's y in Recast's winding (corners a, c, b of the input).
float NormalY(const float* a, const float* b, const float* c) {
  const float e0[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float e1[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A triangle without area has no direction; 0 makes it fail the slope test at slope limits below
  // 90 degrees.
  return length > 0.0f ? n[1] / length : 0.0f;
}

// The point is inside when it does not lie left of one edge and right of another, so either
// winding works. A point exactly on an edge counts as inside, so triangles sharing an edge leave
// no gap between them.
bool PointInTriangleXZ(float px, float pz, const float* a, const float* b, const float* c) {
  const auto side = [](float x0, float z0, float x1, float z1, float x, float z) {
    return (x1 - x0) * (z - z0) - (z1 - z0) * (x - x0);
  };
  const float d0 = side(a[0], a[2], b[0], b[2], px, pz);
  const float d1 = side(b[0], b[2], c[0], c[2], px, pz);
  const float d2 = side(c[0], c[2], a[0], a[2], px, pz);
  const bool negative = d0 < 0 || d1 < 0 || d2 < 0;
  const bool positive = d0 > 0 || d1 > 0 || d2 > 0;
  return !(negative && positive);
}

// Every column of the heightfield whose centre the triangle covers seen from
// above: visit(x, z, centre x, centre z).
template <typename Visit>
void ForEachColumnUnderTriangle(const rcHeightfield& hf, const float* a, const float* b, const float* c,
                                Visit&& visit) {
  // The bounds are clamped to the field, and a triangle wholly outside leaves an empty range. With
  // cells of 0.25 from origin 0, a triangle from x 0.3 to 1.1 gives columns 1 to 4; the centre of
  // column 4 lies at 1.125, so the point test then turns it down. The corners must be finite,
  // which TrianglesOf sees to, since casting a NaN to int is undefined.
  const int x0 = std::max(0, static_cast<int>(std::floor((std::min({a[0], b[0], c[0]}) - hf.bmin[0]) / hf.cs)));
  const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((std::max({a[0], b[0], c[0]}) - hf.bmin[0]) / hf.cs)));
  const int z0 = std::max(0, static_cast<int>(std::floor((std::min({a[2], b[2], c[2]}) - hf.bmin[2]) / hf.cs)));
  const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((std::max({a[2], b[2], c[2]}) - hf.bmin[2]) / hf.cs)));
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      const float cx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * hf.cs;
      const float cz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * hf.cs;
      if (PointInTriangleXZ(cx, cz, a, b, c)) visit(x, z, cx, cz);
    }
  }
}

// The state of one run: Recast's fields and the part id of each span
// beside them.
class TileRun {
 public:
  TileRun(NavMeshTileInGenerator& input, const NavMeshBuildConfig& config, const std::vector<NavMeshLinkType>& linkTypes,
          NavMeshVisualizer* visualizer)
      : input_(input), config_(config), linkTypes_(linkTypes), draw_(visualizer) {}

  // Meant to be called once per object, as the steps append to members and free fields on the way.
  // False with an empty error means that the tile has no walkable region.
  bool Run(std::string& error);

 private:
  bool Rasterize(std::string& error);
  void RasterizeArea(const NavMeshGeometryBucket& bucket, uint8_t area, size_t& budget);
  void RelabelDoorPart(const float* verts, const AreaTriangles& triangles, uint8_t area);
  void MarkUnderWater(const float* verts, const AreaTriangles& triangles, uint8_t area, int32_t depth);
  void MarkUnderObject(const float* verts, const AreaTriangles& triangles);
  void FilterSolid();
  bool Compact(std::string& error);
  bool FilterCompact(std::string& error);
  void DilateAreas();
  bool BuildPolygons(std::string& error);
  bool BuildTile(std::string& error);
  void CollectDoorSet();
  void CollectLadders();
  void BuildJumps();

  // The input, the configuration and the link types are held by reference and must outlive the
  // run.
  NavMeshTileInGenerator& input_;
  const NavMeshBuildConfig& config_;
  const std::vector<NavMeshLinkType>& linkTypes_;
  GeneratorContext context_;
  NavMeshGenerationDebugDraw draw_;
  SolidPtr solid_;
  CompactPtr compact_;
  ContoursPtr contours_;
  PolyMeshPtr polyMesh_;
  // Keyed by span address, so the entries mean something only while solid_ holds those spans.
  // Compact translates them into compactParts_ and clears the map.
  std::unordered_map<const rcSpan*, uint32_t> solidParts_;
  // One entry per compact span, kNoPart where nothing was marked. A part number counts within its
  // own mesh, so the span's area is needed to tell whether it names an object, an opened door or a
  // closed one.
  std::vector<uint32_t> compactParts_;
  NavMeshDoorSet doors_;
  // Six floats per ladder: the bottom point, then the top.
  std::vector<float> ladderEnds_;
  std::vector<JumpLink> jumpLinks_;
  // Floors under objects were marked: their distances decide them.
  bool objectFloors_ = false;
};

bool TileRun::Run(std::string& error) {
  // Detour's polygons hold a fixed number of corners and its builder refuses more, so this is
  // settled before the costly steps.
  if (config_.maxVertsPerPoly > DT_VERTS_PER_POLYGON) {
    error = "maxVertsPerPoly > DT_VERTS_PER_POLYGON.";
    return false;
  }
  CollectDoorSet();
  draw_.InputGeometry(config_, input_.areas);
  {
    ProfilerScope scope("nmG01Rasterize", "zrn::NavMeshTileGenerator::Generate");
    if (!Rasterize(error)) return false;
  }
  {
    ProfilerScope scope("nmG02FilterHF", "zrn::NavMeshTileGenerator::Generate");
    FilterSolid();
    draw_.Heightfield(config_, *solid_, generation_step::kHeightfieldFiltered);
  }
  {
    ProfilerScope scope("nmG03CHF", "zrn::NavMeshTileGenerator::Generate");
    if (!Compact(error)) return false;
  }
  {
    ProfilerScope scope("nmG04FilterCHF", "zrn::NavMeshTileGenerator::Generate");
    if (!FilterCompact(error)) return false;
    draw_.CompactHeightfield(config_, *compact_, generation_step::kCompactByArea);
  }
  {
    ProfilerScope scope("nmG05OffmeshCon", "zrn::NavMeshTileGenerator::Generate");
    CollectLadders();
    BuildJumps();
    draw_.OffMeshConnections(config_, jumpLinks_, ladderEnds_);
    // The links were the last to look at what stands in the way.
    solid_.reset();
  }
  if (!BuildPolygons(error)) return false;
  ProfilerScope scope("nmG09Navmesh", "zrn::NavMeshTileGenerator::Generate");
  return BuildTile(error);
}

void TileRun::CollectDoorSet() {
  for (const NavMeshGeometryBucket& bucket : input_.areas) {
    const uint32_t area = NavMeshCategoryAreaId(bucket.category);
    if (area != kAreaDoorClosed && area != kAreaDoorOpened) continue;
    std::vector<NavMeshDoorRecord>& records = area == kAreaDoorClosed ? doors_.closed : doors_.opened;
    // A record is pushed for each part, even one without an owner or id, because BuildTile uses
    // the part number as the index into these records. Leaving one out would shift the doors after
    // it.
    for (size_t part = 0; part < bucket.partStarts.size(); ++part) {
      NavMeshDoorRecord record;
      record.owner = part < bucket.partOwners.size() ? bucket.partOwners[part] : 0;
      // One number packs the door's id with a bit telling whether this mesh shows the state the
      // door is in now.
      const uint32_t partId = part < bucket.partIds.size() ? bucket.partIds[part] : 0;
      record.doorId = partId & kDoorIdMask;
      record.currentState = (partId & kDoorCurrentStateBit) != 0;
      records.push_back(std::move(record));
    }
  }
}

bool TileRun::Rasterize(std::string& error) {
  solid_.reset(rcAllocHeightfield());
  if (solid_ == nullptr) {
    error = "buildNavigation: Out of memory 'solid'.";
    return false;
  }
  if (!rcCreateHeightfield(&context_, *solid_, config_.width, config_.height, config_.bmin, config_.bmax, config_.cs,
                           config_.ch)) {
    error = "buildNavigation: Could not create solid heightfield.";
    return false;
  }
  // One budget serves the whole tile, so the area meshes that come first in the input are served
  // first and a cut falls on the later ones.
  size_t budget = kMaxTileInputTriangles;
  int32_t rasterized = 0;
  for (const NavMeshGeometryBucket& bucket : input_.areas) {
    RasterizeArea(bucket, static_cast<uint8_t>(NavMeshCategoryAreaId(bucket.category)), budget);
    // The field after each of the first six area meshes, then after all.
    const int32_t step = generation_step::kHeightfieldFirst + rasterized++;
    if (step <= generation_step::kHeightfieldLastSingle) draw_.Heightfield(config_, *solid_, step);
  }
  draw_.Heightfield(config_, *solid_, generation_step::kHeightfieldAll);
  if (budget == 0) {
    LstF("Navmesh tile %d,%d: geometry cut at %zu triangles", input_.tileX, input_.tileZ, kMaxTileInputTriangles);
  }
  return true;
}

// Chooses by area how a mesh enters the field. Terrain, floors and buildings add spans, while
// doors, water and objects handled by part merely relabel spans already there. Those relabelling
// meshes therefore have to come after the floors they lie on in the input's order.
void TileRun::RasterizeArea(const NavMeshGeometryBucket& bucket, uint8_t area, size_t& budget) {
  // A ladder's vertices are pairs of end points, not triangles; CollectLadders reads them.
  if (area == kAreaLadder || bucket.vertices.size() < 3) return;
  const bool plain = area == kAreaTerrain || area == kAreaTrees || area == kAreaBuildingInner ||
                     area == kAreaCrawlThrough;
  const bool slopeTested = area == kAreaObjectsFloor || area == kAreaBushes || area == kAreaBuilding;
  const bool door = area == kAreaDoorOpened || area == kAreaDoorClosed;
  // Sea, deep water, crawl and crouch are not read from meshes of their own: later steps derive
  // them from spans. Leaving before TrianglesOf also keeps such meshes from using up the budget.
  if (!plain && !slopeTested && !door && area != kAreaObjects && area != kAreaWater) return;
  const AreaTriangles triangles = TrianglesOf(bucket, budget);
  if (triangles.parts.empty()) return;
  const float* const verts = &bucket.vertices[0].x;
  static_assert(sizeof(Vector3) == 3 * sizeof(float), "vertices are packed floats");
  if (door) {
    RelabelDoorPart(verts, triangles, area);
    return;
  }
  if (area == kAreaWater) {
    // Shallow water over a floor a step down, deep water deeper.
    MarkUnderWater(verts, triangles, kAreaWater, config_.walkableClimb);
    MarkUnderWater(verts, triangles, kAreaDeepWater, config_.deepWaterDepth);
    return;
  }
  if (area == kAreaObjects && (bucket.partStarts.empty() || config_.objectParts)) {
    // The floor under each object is marked with it; its distance to
    // other things decides later whether it is walked round or cut out.
    MarkUnderObject(verts, triangles);
    objectFloors_ = true;
    return;
  }
  std::vector<unsigned char> areas(triangles.parts.size(), area);
  if (area == kAreaObjects) {
    // Objects stand in the way: solid, never walked on.
    std::fill(areas.begin(), areas.end(), RC_NULL_AREA);
  } else if (slopeTested) {
    // The limit angle becomes the smallest normal height still walkable. At 45 degrees that is
    // about 0.707, so a face with a normal y of 0.6, some 53 degrees steep, is refused. Refused
    // triangles are still rasterized with the null area, so they block the way and limit the
    // clearance below them. Terrain skips this test.
    const float walkableY = std::cos(config_.walkableSlopeAngle / 180.0f * static_cast<float>(M_PI));
    for (size_t t = 0; t < areas.size(); ++t) {
      const int* const tri = &triangles.indices[3 * t];
      if (NormalY(verts + 3 * tri[0], verts + 3 * tri[1], verts + 3 * tri[2]) <= walkableY) areas[t] = RC_NULL_AREA;
    }
  }
  // The last argument is Recast's merge threshold: overlapping spans whose tops differ by at most
  // one cell take the larger of the two areas. Terrain (1) meeting a building floor (8) at the
  // same height becomes building.
  rcRasterizeTriangles(&context_, verts, static_cast<int>(bucket.vertices.size()), triangles.indices.data(),
                       areas.data(), static_cast<int>(areas.size()), *solid_, 1);
}

// A door's triangles relabel the walkable spans they cover within their
// height range (and a step), keeping the part they came from.
void TileRun::RelabelDoorPart(const float* verts, const AreaTriangles& triangles, uint8_t area) {
  const rcHeightfield& hf = *solid_;
  const float climb = static_cast<float>(config_.walkableClimb) * hf.ch;
  for (size_t t = 0; t < triangles.parts.size(); ++t) {
    const float* a = verts + 3 * triangles.indices[3 * t];
    const float* b = verts + 3 * triangles.indices[3 * t + 1];
    const float* c = verts + 3 * triangles.indices[3 * t + 2];
    // For a triangle from 1.0 to 3.0 and a step of 0.4, floors with their top between 0.6 and 3.4
    // are taken. The slack lets a door whose lower edge floats a little above the floor, or sinks
    // into it, still find it.
    const float lowY = std::min({a[1], b[1], c[1]}) - climb;
    const float highY = std::max({a[1], b[1], c[1]}) + climb;
    ForEachColumnUnderTriangle(hf, a, b, c, [&](int x, int z, float, float) {
      for (rcSpan* span = hf.spans[x + z * hf.width]; span != nullptr; span = span->next) {
        const float top = hf.bmin[1] + static_cast<float>(span->smax) * hf.ch;
        // Spans that are not walkable stay so: a door gives no floor where there was none.
        if (span->area == RC_NULL_AREA || top < lowY || top > highY) continue;
        span->area = area;
        solidParts_[span] = triangles.parts[t];
      }
    });
  }
}

// The floors under an object's triangles (columns whose centre the
// triangle covers from above, and those of its corners) from a step below
// the object's lowest point up to the triangle's top take the object's area
// and part.
void TileRun::MarkUnderObject(const float* verts, const AreaTriangles& triangles) {
  rcHeightfield& hf = *solid_;
  const float climb = static_cast<float>(config_.walkableClimb) * hf.ch;
  // The lowest point is gathered over the whole part first, because a single triangle knows only
  // its own height. With a base at 1.0, a flat top at 5.0 and a step of 0.4, the top triangle
  // marks floors from 0.6 to 5.4; from its own height it would start at 4.6 and pass over the
  // ground.
  std::unordered_map<uint32_t, float> lowest;
  for (size_t t = 0; t < triangles.parts.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const float y = verts[3 * triangles.indices[3 * t + k] + 1];
      const auto found = lowest.find(triangles.parts[t]);
      if (found == lowest.end()) {
        lowest.emplace(triangles.parts[t], y);
      } else {
        found->second = std::min(found->second, y);
      }
    }
  }
  const auto markColumn = [&](int x, int z, float lowY, float highY, uint32_t part) {
    for (rcSpan* span = hf.spans[x + z * hf.width]; span != nullptr; span = span->next) {
      const float top = hf.bmin[1] + static_cast<float>(span->smax) * hf.ch;
      if (span->area == RC_NULL_AREA || top < lowY || top > highY) continue;
      span->area = kAreaObjects;
      solidParts_[span] = part;
    }
  };
  for (size_t t = 0; t < triangles.parts.size(); ++t) {
    const float* a = verts + 3 * triangles.indices[3 * t];
    const float* b = verts + 3 * triangles.indices[3 * t + 1];
    const float* c = verts + 3 * triangles.indices[3 * t + 2];
    const uint32_t part = triangles.parts[t];
    const float lowY = lowest[part] - climb;
    const float highY = std::max({a[1], b[1], c[1]}) + climb;
    const auto column = [&](float coordinate, float origin, int limit) {
      // Clamped because a coordinate just inside the far edge can round up to one column too many.
      return std::clamp(static_cast<int>(std::floor((coordinate - origin) / hf.cs)), 0, limit - 1);
    };
    // An upright or very thin triangle may cover no column centre at all. Marking the columns of
    // its corners makes sure that it still leaves a trace on the floor.
    for (const float* corner : {a, b, c}) {
      const float cx = corner[0] - hf.bmin[0], cz = corner[2] - hf.bmin[2];
      // Corners outside the field are skipped before the clamp; otherwise they would mark the
      // columns along the edge.
      if (cx < 0 || cz < 0 || cx >= static_cast<float>(hf.width) * hf.cs || cz >= static_cast<float>(hf.height) * hf.cs) {
        continue;
      }
      markColumn(column(corner[0], hf.bmin[0], hf.width), column(corner[2], hf.bmin[2], hf.height), lowY, highY, part);
    }
    ForEachColumnUnderTriangle(hf, a, b, c, [&](int x, int z, float, float) { markColumn(x, z, lowY, highY, part); });
  }
}

// Floors the water's surface lies at least the depth (cells) above take the
// larger of their area and the water's; water adds no floor of its own.
void TileRun::MarkUnderWater(const float* verts, const AreaTriangles& triangles, uint8_t area, int32_t depth) {
  rcHeightfield& hf = *solid_;
  const float below = static_cast<float>(depth) * hf.ch;
  for (size_t t = 0; t < triangles.parts.size(); ++t) {
    const float* a = verts + 3 * triangles.indices[3 * t];
    const float* b = verts + 3 * triangles.indices[3 * t + 1];
    const float* c = verts + 3 * triangles.indices[3 * t + 2];
    const float ux = b[0] - a[0], uz = b[2] - a[2], vx = c[0] - a[0], vz = c[2] - a[2];
    // Twice the triangle's signed area seen from above, the divisor for the weights below.
    const float determinant = ux * vz - uz * vx;
    // A surface seen edge-on from above covers no column.
    if (!(std::fabs(determinant) > 1e-12f)) continue;
    ForEachColumnUnderTriangle(hf, a, b, c, [&](int x, int z, float cx, float cz) {
      // The surface's height over the column's centre.
      const float px = cx - a[0], pz = cz - a[2];
      // The weights of corners b and c at the column's centre. With a at (0, 2, 0), b at (4, 2, 0)
      // and c at (0, 4, 4), the centre (1, 1) gives 0.25 for both and a surface height of 2.5.
      const float s1 = (px * vz - pz * vx) / determinant, s2 = (ux * pz - uz * px) / determinant;
      const float surface = a[1] + s1 * (b[1] - a[1]) + s2 * (c[1] - a[1]);
      for (rcSpan* span = hf.spans[x + z * hf.width]; span != nullptr; span = span->next) {
        const float top = hf.bmin[1] + static_cast<float>(span->smax) * hf.ch;
        // With the surface at 2.5 and a depth of 4 cells, or 0.4 m, floors up to 2.1 are marked.
        // Floors above that, including those over the water, keep their area.
        if (span->area == RC_NULL_AREA || top > surface - below) continue;
        // Terrain (1) becomes shallow water (2) and, in the second call, deep water (3), while a
        // building floor (8) keeps its own area. Taking the larger also makes the order of the two
        // calls irrelevant.
        span->area = std::max<unsigned int>(span->area, area);
      }
    });
  }
}

void TileRun::FilterSolid() {
  rcHeightfield& hf = *solid_;
  const int columns = hf.width * hf.height;
  // Clearance under whatever lies above: crawl-through geometry gives crawl
  // and crouch floors, anything else too low leaves no floor.
  for (int i = 0; i < columns; ++i) {
    // Goes up from the bottom, so the span above is read before its own turn can change its area.
    // The other direction could wipe out a crawl-through label before the floor beneath has seen
    // it.
    for (rcSpan* span = hf.spans[i]; span != nullptr; span = span->next) {
      if (span->next == nullptr || span->area == RC_NULL_AREA) continue;
      // Measured in cells. With limits of 3, 8 and 18 under crawl-through geometry, a gap of 3
      // leaves no floor, 4 to 8 gives crawl, 9 to 18 gives crouch, and from 19 the floor keeps its
      // area.
      const int clearance = static_cast<int>(span->next->smin) - static_cast<int>(span->smax);
      if (span->next->area == kAreaCrawlThrough) {
        if (clearance <= config_.proneHeight) {
          span->area = RC_NULL_AREA;
        } else if (clearance <= config_.crouchHeight) {
          span->area = kAreaCrawl;
        } else if (clearance <= config_.walkableHeight) {
          span->area = kAreaCrouch;
        }
      } else if (clearance <= config_.walkableHeight) {
        span->area = RC_NULL_AREA;
      }
    }
  }
  // Gives a span that is not walkable the area of the walkable one beneath it when their tops lie
  // within a step, which lets a walker climb kerbs. It runs before the terrain is gathered, so
  // spans that become terrain here are spared by the ledge filter too.
  rcFilterLowHangingWalkableObstacles(&context_, config_.walkableClimb, hf);
  // The ledge filter leaves terrain alone: steep ground stays walkable.
  std::vector<rcSpan*> terrain;
  for (int i = 0; i < columns; ++i) {
    for (rcSpan* span = hf.spans[i]; span != nullptr; span = span->next) {
      if (span->area == kAreaTerrain) terrain.push_back(span);
    }
  }
  rcFilterLedgeSpans(&context_, config_.walkableHeight, config_.walkableClimb, hf);
  // Puts back the terrain that the ledge filter has just cleared for standing next to a drop.
  for (rcSpan* span : terrain) span->area = kAreaTerrain;
}

bool TileRun::Compact(std::string& error) {
  compact_.reset(rcAllocCompactHeightfield());
  if (compact_ == nullptr) {
    error = "buildNavigation: Out of memory 'chf'.";
    return false;
  }
  // The prone height, not the standing one, decides which floors connect. The standing height
  // would cut the low crawl and crouch floors off from their neighbours.
  if (!rcBuildCompactHeightfield(&context_, config_.proneHeight, config_.walkableClimb, *solid_, *compact_)) {
    error = "buildNavigation: Could not build compact data.";
    return false;
  }
  // Needs the connections Recast has just made, as it fills only the open directions. The same
  // prone clearance keeps both kinds of link consistent.
  ConnectSpansOfArea(*compact_, kAreaTerrain, config_.proneHeight);
  // The compact spans are the walkable solid spans in the same order.
  compactParts_.assign(static_cast<size_t>(compact_->spanCount), kNoPart);
  if (!solidParts_.empty()) {
    const rcHeightfield& hf = *solid_;
    // Counts walkable spans just as Recast did when it packed them. A marked span that a filter
    // has since made unwalkable is skipped without a number, and its part goes with it.
    size_t index = 0;
    for (int i = 0; i < hf.width * hf.height; ++i) {
      for (const rcSpan* span = hf.spans[i]; span != nullptr; span = span->next) {
        if (span->area == RC_NULL_AREA) continue;
        const auto part = solidParts_.find(span);
        if (part != solidParts_.end() && index < compactParts_.size()) compactParts_[index] = part->second;
        ++index;
      }
    }
  }
  solidParts_.clear();
  return true;
}

// Doors and crawl floors reach a walker's radius further, so that erosion
// leaves them their width.
void TileRun::DilateAreas() {
  rcCompactHeightfield& chf = *compact_;
  bool present[3] = {false, false, false};
  for (int i = 0; i < chf.spanCount; ++i) {
    present[0] |= chf.areas[i] == kAreaDoorClosed;
    present[1] |= chf.areas[i] == kAreaDoorOpened;
    present[2] |= chf.areas[i] == kAreaCrawl;
  }
  // Closed doors grow first, then opened ones, then crawl floors. A door may spread over a crawl
  // floor, but nothing spreads over a door of either state.
  const uint8_t dilated[3] = {kAreaDoorClosed, kAreaDoorOpened, kAreaCrawl};
  for (int which = 0; which < 3; ++which) {
    if (!present[which]) continue;
    const uint8_t area = dilated[which];
    // One cell per pass, so a radius of 2 widens the area by two cells along the connections.
    for (int step = 0; step < config_.walkableRadius; ++step) {
      // Growth is collected first and applied after the scan. Written straight away, a new span
      // would be met later in the same scan and spread again, so a single pass could run along a
      // whole row.
      std::vector<std::pair<int, uint32_t>> grown;
      for (int z = 0; z < chf.height; ++z) {
        for (int x = 0; x < chf.width; ++x) {
          const rcCompactCell& cell = chf.cells[x + z * chf.width];
          for (int i = static_cast<int>(cell.index); i < static_cast<int>(cell.index + cell.count); ++i) {
            if (chf.areas[i] != area) continue;
            const rcCompactSpan& span = chf.spans[i];
            for (int dir = 0; dir < 4; ++dir) {
              if (rcGetCon(span, dir) == RC_NOT_CONNECTED) continue;
              const int nx = x + rcGetDirOffsetX(dir), nz = z + rcGetDirOffsetY(dir);
              // A connection holds the neighbour's layer within its column, so the column's first
              // index is added. A connected direction leads to a column inside the grid, so no
              // bounds test is needed.
              const int ni = static_cast<int>(chf.cells[nx + nz * chf.width].index) + rcGetCon(span, dir);
              const uint8_t other = chf.areas[ni];
              if (other == RC_NULL_AREA || other == area || other == kAreaDoorOpened || other == kAreaDoorClosed) continue;
              // The part is handed on with the area, so the widened rim of a door still leads to
              // its record. If two sources reach one span, the later entry wins.
              grown.emplace_back(ni, compactParts_[static_cast<size_t>(i)]);
            }
          }
        }
      }
      if (grown.empty()) break;
      for (const auto& [index, part] : grown) {
        chf.areas[index] = area;
        compactParts_[static_cast<size_t>(index)] = part;
      }
    }
  }
}

bool TileRun::FilterCompact(std::string& error) {
  rcCompactHeightfield& chf = *compact_;
  {
    ProfilerScope scope("nmG0401rcMarkBoxArea", "zrn::NavMeshTileGenerator::FilterCompactHeightField");
    // Covers the tile's own box without the border around it. Walkable spans inside become sea
    // whatever they were, and spans that are not walkable stay so.
    const float low[3] = {input_.boxMin.x, kSeaBoxBottom, input_.boxMin.z};
    const float high[3] = {input_.boxMax.x, static_cast<float>(config_.seaMarkHeight) * config_.ch, input_.boxMax.z};
    rcMarkBoxArea(&context_, low, high, kAreaSea, chf);
  }
  {
    ProfilerScope scope("nmG0402rcDilateArea", "zrn::NavMeshTileGenerator::FilterCompactHeightField");
    DilateAreas();
  }
  {
    ProfilerScope scope("nmG0403spRemoveObjectAreasByDistance", "zrn::NavMeshTileGenerator::FilterCompactHeightField");
    if (objectFloors_) {
      ObjectAreaLimits limits;
      // Distances are turned from metres into cells, rounded down: with cells of 0.25 the gap is
      // 16 and the extent 12.
      limits.gap = static_cast<int32_t>(2.0f * 2.0f / config_.cs);
      limits.extent = static_cast<int32_t>(3.0f / config_.cs);
      limits.objectArea = kAreaObjects;
      limits.keptArea = kAreaTerrain;
      std::vector<TileCylinder> cylinders = ResolveObjectAreasByDistance(chf, compactParts_, kNoPart, limits);
      // These travel with the door set until BuildTile passes it to BuildTileDoorLinks.
      doors_.cylinders.insert(doors_.cylinders.end(), cylinders.begin(), cylinders.end());
    }
  }
  {
    ProfilerScope scope("nmG0404rcErodeWalkableArea", "zrn::NavMeshTileGenerator::FilterCompactHeightField");
    // Comes after the object areas are resolved, so the walker's radius is kept from floors cut
    // out there as well. It also follows DilateAreas, whose growth makes up for what is lost here.
    if (!rcErodeWalkableArea(&context_, config_.walkableRadius, chf)) {
      error = "buildNavigation: Could not erode.";
      return false;
    }
  }
  {
    ProfilerScope scope("nmG0405DecreaseComplexity", "zrn::NavMeshTileGenerator::FilterCompactHeightField");
    for (int i = 0; i < chf.spanCount; ++i) {
      // Recast starts separate regions where areas differ, so folding these areas together gives
      // fewer regions and polygons. The distinctions have done their work by now in the steps
      // above.
      if (chf.areas[i] == kAreaBushes || chf.areas[i] == kAreaTrees) chf.areas[i] = kAreaTerrain;
      if (chf.areas[i] == kAreaBuildingInner) chf.areas[i] = kAreaBuilding;
    }
  }
  {
    ProfilerScope scope("nmG0406FilterOutside", "zrn::NavMeshTileGenerator::FilterCompactHeightField");
    // A building floor open to the sky is outside.
    for (int c = 0; c < chf.width * chf.height; ++c) {
      const rcCompactCell& cell = chf.cells[c];
      if (cell.count == 0) continue;
      const int top = static_cast<int>(cell.index + cell.count) - 1;
      // Recast caps clearance at 255 cells, so 0xff means nothing overhead within that reach. A
      // roof that cannot be walked on has no compact span of its own, yet it still shortens the
      // clearance of the floor below, so a roofed room stays a building.
      if (chf.areas[top] == kAreaBuilding && chf.spans[top].h == 0xff) chf.areas[top] = kAreaTerrain;
    }
  }
  return true;
}

void TileRun::CollectLadders() {
  for (const NavMeshGeometryBucket& bucket : input_.areas) {
    if (NavMeshCategoryAreaId(bucket.category) != kAreaLadder) continue;
    // Two vertices make one ladder, bottom first. An odd vertex at the end is left out: 5 vertices
    // give 2 ladders.
    for (size_t v = 0; v + 1 < bucket.vertices.size(); v += 2) {
      const Vector3& bottom = bucket.vertices[v];
      const Vector3& top = bucket.vertices[v + 1];
      if (!VertexFinite(bottom) || !VertexFinite(top)) continue;
      ladderEnds_.insert(ladderEnds_.end(), {bottom.x, bottom.y, bottom.z, top.x, top.y, top.z});
    }
  }
}

// Needs both fields at once: the solid one, which Run frees right afterwards, and the compact one
// after erosion. Without link types there are no jumps and the list stays empty.
void TileRun::BuildJumps() {
  if (linkTypes_.empty()) return;
  JumpLinkSettings settings;
  settings.walkableClimb = config_.walkableClimb;
  settings.walkableHeight = config_.walkableHeight;
  settings.walkableRadius = config_.walkableRadius;
  settings.borderSize = config_.borderSize;
  // In metres, while the other settings here are in cells.
  settings.minRadius = 2.0f * config_.cs;
  jumpLinks_ = BuildJumpLinks(*solid_, *compact_, linkTypes_, settings);
}

bool TileRun::BuildPolygons(std::string& error) {
  rcCompactHeightfield& chf = *compact_;
  {
    ProfilerScope scope("nmG06Regions", "zrn::NavMeshTileGenerator::Generate");
    // Recast's region builder grows its regions from this field, so it has to come first.
    if (!rcBuildDistanceField(&context_, chf)) {
      error = "buildNavigation: Could not build distance field.";
      return false;
    }
    // Recast removes by one size for all areas: the sizes by area follow.
    if (!rcBuildRegions(&context_, chf, config_.borderSize, 0, config_.mergeRegionArea)) {
      error = "buildNavigation: Could not build regions.";
      return false;
    }
    // BuildTile looks up one part per region, so regions are divided by part before contours and
    // polygons take over their ids.
    SplitRegionsByPart(chf, compactParts_, kNoPart);
    RemoveSmallRegionGroups(chf, config_.minRegionAreaByArea);
    draw_.CompactHeightfield(config_, chf, generation_step::kCompactByRegion);
  }
  {
    ProfilerScope scope("nmG07Contours", "zrn::NavMeshTileGenerator::Generate");
    contours_.reset(rcAllocContourSet());
    if (contours_ == nullptr) {
      error = "buildNavigation: Out of memory 'cset'.";
      return false;
    }
    // The error limit was already turned into cells by MakeNavMeshBuildConfig. The flag has long
    // edges split along walls, not along the borders between areas.
    if (!rcBuildContours(&context_, chf, config_.maxSimplificationError, config_.maxEdgeLen, *contours_,
                         RC_CONTOUR_TESS_WALL_EDGES)) {
      error = "buildNavigation: Could not create contours.";
      return false;
    }
    draw_.Contours(config_, *contours_, generation_step::kContours);
    // No walkable region: nothing to build, and nothing to say about it.
    if (contours_->nconts == 0) {
      error.clear();
      return false;
    }
  }
  ProfilerScope scope("nmG08PolyMesh", "zrn::NavMeshTileGenerator::Generate");
  polyMesh_.reset(rcAllocPolyMesh());
  if (polyMesh_ == nullptr) {
    error = "buildNavigation: Out of memory 'pmesh'.";
    return false;
  }
  if (!rcBuildPolyMesh(&context_, *contours_, config_.maxVertsPerPoly, *polyMesh_)) {
    error = "buildNavigation: Could not triangulate contours.";
    return false;
  }
  draw_.Polygons(config_, *polyMesh_, generation_step::kPolygons);
  draw_.Polygons(config_, *polyMesh_, generation_step::kPolygonsFiltered);
  return true;
}

bool TileRun::BuildTile(std::string& error) {
  rcPolyMesh& mesh = *polyMesh_;
  // The region each door polygon came from names its door part.
  std::vector<uint32_t> partOfRegion;
  if (!doors_.Empty()) {
    const rcCompactHeightfield& chf = *compact_;
    for (int i = 0; i < chf.spanCount; ++i) {
      const uint16_t region = chf.spans[i].reg;
      // Region 0 means that the span belongs to no region. Parts of objects land in the table as
      // well, but the polygon loop below consults it for door polygons alone.
      if (compactParts_[static_cast<size_t>(i)] == kNoPart || region == 0) continue;
      if (partOfRegion.size() <= region) partOfRegion.resize(static_cast<size_t>(region) + 1, kNoPart);
      partOfRegion[region] = compactParts_[static_cast<size_t>(i)];
    }
  }
  // The table above was the last use of the spans, and the polygon mesh no longer needs the
  // contours.
  compact_.reset();
  contours_.reset();
  if (!TileVertexCountFits(mesh.nverts)) {
    char line[96];
    std::snprintf(line, sizeof(line), "Too many vertices per tile %d (max: %d).", mesh.nverts, kMaxTileVertexCount);
    error = line;
    return false;
  }
  for (int p = 0; p < mesh.npolys; ++p) {
    const uint8_t area = mesh.areas[p];
    mesh.flags[p] = NavMeshPolygonFlagsOfArea(area);
    if (area != kAreaDoorClosed && area != kAreaDoorOpened) continue;
    const uint16_t region = mesh.regs[p];
    // A door polygon whose region has no known part keeps its plain door flags and belongs to no
    // record.
    if (region >= partOfRegion.size() || partOfRegion[region] == kNoPart) continue;
    std::vector<NavMeshDoorRecord>& records = area == kAreaDoorClosed ? doors_.closed : doors_.opened;
    const uint32_t part = partOfRegion[region];
    if (part >= records.size()) continue;
    records[part].polygons.push_back(p);
    // Both states of a door are built into the tile, and the one it is not in now starts out
    // disabled: a door's 5 becomes 7.
    if (!records[part].currentState) mesh.flags[p] |= kFlagDisabled;
  }
  TileExtras extras;
  // Comes after the loop, because the records have to hold their polygons by now.
  if (!doors_.Empty()) BuildTileDoorLinks(doors_, extras);

  // Each link adds two vertices to Detour's 16-bit indexed tile: ladders
  // first, then as many jumps as still fit.
  const size_t linkRoom = static_cast<size_t>(std::max(0, kMaxTileVertexCount - 1 - mesh.nverts) / 2);
  const size_t ladderCount = std::min(ladderEnds_.size() / 6, linkRoom);
  const size_t jumpCount = std::min(jumpLinks_.size(), linkRoom - ladderCount);
  const size_t linkCount = ladderCount + jumpCount;
  // From here on the arrays run in parallel, ladders first and jumps behind them, so a new kind of
  // link has to add to each in the same order.
  std::vector<float> linkEnds(ladderEnds_.begin(), ladderEnds_.begin() + static_cast<std::ptrdiff_t>(6 * ladderCount));
  std::vector<float> radii(ladderCount, kLadderRadius);
  std::vector<unsigned short> linkFlags(ladderCount, kFlagLadder);
  std::vector<unsigned char> linkAreas(ladderCount, kAreaLadder);
  std::vector<unsigned char> directions(ladderCount, DT_OFFMESH_CON_BIDIR);
  std::vector<unsigned int> userIds(linkCount);
  // The id is the link's position in extras.offMesh. Detour leaves out links that start outside
  // the tile, so a link's place in the finished tile may differ and the id is what still leads to
  // its extras.
  for (size_t k = 0; k < linkCount; ++k) userIds[k] = static_cast<unsigned int>(k);
  extras.offMesh.assign(ladderCount, TileOffMeshExtra{0.0f, 1.0f, 0});
  for (size_t k = 0; k < jumpCount; ++k) {
    const JumpLink& jump = jumpLinks_[k];
    linkEnds.insert(linkEnds.end(), jump.start, jump.start + 3);
    linkEnds.insert(linkEnds.end(), jump.end, jump.end + 3);
    radii.push_back(jump.radius);
    linkFlags.push_back(jump.flags);
    linkAreas.push_back(jump.area);
    // Zero makes a jump one-way, from start to end; ladders can be taken both ways.
    directions.push_back(0);
    extras.offMesh.push_back(TileOffMeshExtra{jump.arcHeight, 1.0f, jump.linkTypeIndex});
  }

  // Zeroed, so no detail mesh is given, and Detour makes the detail triangles from the polygons
  // themselves.
  dtNavMeshCreateParams params{};
  params.verts = mesh.verts;
  params.vertCount = mesh.nverts;
  params.polys = mesh.polys;
  params.polyAreas = mesh.areas;
  params.polyFlags = mesh.flags;
  params.polyCount = mesh.npolys;
  params.nvp = mesh.nvp;
  params.offMeshConVerts = linkEnds.data();
  params.offMeshConRad = radii.data();
  params.offMeshConFlags = linkFlags.data();
  params.offMeshConAreas = linkAreas.data();
  params.offMeshConDir = directions.data();
  params.offMeshConUserID = userIds.data();
  params.offMeshConCount = static_cast<int>(linkCount);
  params.tileX = input_.tileX;
  // Detour's second tile axis is the world's z.
  params.tileY = input_.tileZ;
  params.tileLayer = 0;
  // Recast has already taken the border off these bounds, so they are those of the tile itself.
  std::copy(mesh.bmin, mesh.bmin + 3, params.bmin);
  std::copy(mesh.bmax, mesh.bmax + 3, params.bmax);
  // Detour expects these three in metres, not in cells as Recast does.
  params.walkableHeight = config_.walkableHeightM;
  params.walkableRadius = config_.walkableRadiusM;
  params.walkableClimb = config_.walkableClimbM;
  params.cs = config_.cs;
  params.ch = config_.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    error = "Could not build Detour navmesh.";
    return false;
  }
  const DetourBuffer detour(data);
  // Detour's tiles carry their extras in the stored form only.
  extras.offMesh.resize(linkCount);
  input_.tileData = DetourTileToStored(detour.get(), static_cast<size_t>(size), extras);
  if (input_.tileData.empty()) {
    error = "Could not build Detour navmesh.";
    return false;
  }
  return true;
}

}  // namespace

bool MakeNavMeshBuildConfig(const NavMeshTileInGenerator& input, const NavmeshGenParams& params,
                            NavMeshBuildConfig& config, std::string& error) {
  config = NavMeshBuildConfig{};
  if (input.geometryClass < 0 || input.geometryClass >= kNavMeshCellLevels) {
    error = "geometry class " + std::to_string(input.geometryClass) + " has no cell level";
    return false;
  }
  const NavmeshCellLevel& level = params.cellLevels[static_cast<size_t>(input.geometryClass)];
  // The negated comparison also turns away a width that is not a number.
  if (level.cellsX <= 0 || !(level.tileWidthX > 0.0f)) {
    error = "cell level " + std::to_string(input.geometryClass) + " has no cells";
    return false;
  }
  config.tileSize = level.cellsX;
  // A tile 50 m wide with 200 cells gives cells of 0.25 m; the examples below go on with that
  // size.
  config.cs = level.tileWidthX / static_cast<float>(config.tileSize);
  config.ch = 0.1f;
  config.walkableSlopeAngle = params.maxSlope;
  config.walkableHeight = CeilCells(params.standHeight);
  // Compared with clearances in FilterSolid: a crouch height of 1.0 m gives 10 - 2 = 8 cells.
  config.crouchHeight = CeilCells(params.crouchHeight) - 2;
  config.proneHeight = CeilCells(params.proneHeight) - 2;
  config.walkableClimb = CeilCells(params.maxStepHeight);
  // Rounded down but at least 2: a diameter of 1.2 gives 0.6 / 0.25 = 2.4 and so 2 cells, and a
  // narrower walker gets 2 as well.
  config.walkableRadius = std::max(2, static_cast<int32_t>(std::floor(params.diameter * 0.5f / config.cs)));
  // The border lets erosion and region building see past the tile's edge, so it must be wider than
  // the erosion. Here it is 2 + 12 = 14 cells, and the field becomes 200 + 28 = 228 cells wide.
  config.borderSize = config.walkableRadius + static_cast<int32_t>(3.0f / config.cs);
  config.width = config.tileSize + 2 * config.borderSize;
  config.height = config.width;
  config.deepWaterDepth = CeilCells(params.deepWaterDepth);
  config.seaMarkHeight = CeilCells(params.seaMarkHeight);
  config.maxSimplificationError = params.maxSimplificationError / config.cs;
  const float cellsPerTenMetres = 10.0f / config.cs;
  // A hundred square metres counted in cells: 40 by 40, so 1600.
  config.minRegionArea = static_cast<int32_t>(cellsPerTenMetres * cellsPerTenMetres);
  config.minRegionAreaByArea.fill(config.minRegionArea);
  // Objects and both door states get a size no region can reach.
  for (const size_t area : {size_t{10}, size_t{12}, size_t{13}}) config.minRegionAreaByArea[area] = INT_MAX;
  config.walkableHeightM = params.standHeight;
  config.walkableRadiusM = params.diameter * 0.5f;
  config.walkableClimbM = params.maxStepHeight;
  config.objectParts = params.objectParts;
  // Must match the border in cells, so that width times cell size spans exactly the widened box.
  const float widen = static_cast<float>(config.borderSize) * config.cs;
  float lowY = input.boxMin.y, highY = input.boxMax.y;
  // The first finite vertex replaces the box's heights rather than joining them; without one, the
  // box's own heights stand.
  bool any = false;
  for (const NavMeshGeometryBucket& bucket : input.areas) {
    for (const Vector3& v : bucket.vertices) {
      if (!VertexFinite(v)) continue;
      lowY = any ? std::min(lowY, v.y) : v.y;
      highY = any ? std::max(highY, v.y) : v.y;
      any = true;
    }
  }
  config.bmin[0] = input.boxMin.x - widen;
  config.bmin[1] = std::min(lowY, highY);
  config.bmin[2] = input.boxMin.z - widen;
  config.bmax[0] = input.boxMax.x + widen;
  // The extra metre gives a flat tile some height: ground at 12 makes a field from 12 to 13.
  config.bmax[1] = std::max(lowY, highY) + 1.0f;
  config.bmax[2] = input.boxMax.z + widen;
  return true;
}

// The values are bit sets: shallow water, 17, shares bit 1 with terrain and bit 16 with deep
// water. A Detour filter including bit 1 alone thus reaches terrain, shallow water, buildings and
// doors, but neither deep water nor sea.
uint16_t NavMeshPolygonFlagsOfArea(uint8_t area) {
  switch (area) {
    case 1: case 6: case 7: case 9: return 1;
    case 2: case 4: return 17;
    case 3: return 16;
    case 5: return 32;
    case 8: return 9;
    case 12: case 13: return 5;
    case 15: return 1024;
    case 16: return 2048;
    // Polygons without flags pass no Detour filter that works by include flags. Ladder links do
    // not come through here; BuildTile gives them their flag directly.
    default: return 0;
  }
}

bool RecastNavMeshTileGenerator::Generate(NavMeshTileInGenerator& input, const NavmeshGenParams& params) {
  ProfilerScope scope("nmTileGenerate", "zrn::NavMeshTileGenerator::Generate");
  // Emptied at the start and again after a failed run, so the caller does not find data from an
  // earlier attempt.
  input.tileData.clear();
  lastError_.clear();
  NavMeshBuildConfig config;
  if (!MakeNavMeshBuildConfig(input, params, config, lastError_)) return false;
  TileRun run(input, config, params.linkTypes, visualizer_);
  if (run.Run(lastError_)) return true;
  input.tileData.clear();
  // An empty error means there was nothing to walk on, which returns false without a line in the
  // log.
  if (!lastError_.empty()) LstF("Navmesh tile %d,%d: %s", input.tileX, input.tileZ, lastError_.c_str());
  return false;
}

}  // namespace zrn
