/*
 * Walks one Detour tile and turns it into calls on the visualizer. DrawNavMeshTile picks a colour
 * for each polygon, then sends ground polygons to DrawPolygonOf and off-mesh ones to
 * DrawConnection, after looking up their connection record and optional extra data. Cylinders and
 * door polygons come last, as they need the extras. Indices read from the extras are checked
 * before use, so a bad one costs a shape or a colour and not the whole tile.
 */
#include "navmesh/navmesh_tile_drawer.h"

#include <DetourNavMesh.h>

#include <cmath>

#include "navmesh/detour_adapter.h"
#include "navmesh/generation/navmesh_generation_debug_draw.h"
#include "navmesh/navmesh_build_source.h"

namespace zrn {

namespace {

constexpr uint16_t kDisabledFlag = 2;
constexpr uint16_t kLadderFlag = 64;
constexpr uint16_t kIslandFlag = 0x8000;
constexpr float kRebuildingLift = 0.2f;
// Added on top of the tile's lift so that connection shapes do not lie in the same plane as the
// polygons they touch; closed door polygons use it too.
constexpr float kConnectionLift = 0.05f;

// Vertices are packed as x, y, z floats, so index 5 starts at float 15. The lift goes on y, the up
// axis.
Vector3 VertexOf(const dtMeshTile& tile, unsigned short index, float lift) {
  const float* const v = &tile.verts[static_cast<size_t>(index) * 3];
  return Vector3(v[0], v[1] + lift, v[2]);
}

void DrawPolygonOf(const dtMeshTile& tile, const dtPoly& poly, float lift, const DebugColour& c,
                   NavMeshVisualizer& visualizer) {
  // Detour caps a polygon at DT_VERTS_PER_POLYGON vertices, so a fixed array is enough and nothing
  // is allocated per polygon.
  Vector3 points[DT_VERTS_PER_POLYGON];
  for (unsigned char i = 0; i < poly.vertCount; ++i) points[i] = VertexOf(tile, poly.verts[i], lift);
  visualizer.DrawPolygon(points, poly.vertCount, c.r, c.g, c.b, c.a);
}

// A connection names its polygon by index, but the polygon holds no index back, hence the linear
// search. Returns null when no connection claims the polygon, and the caller then skips it.
const dtOffMeshConnection* ConnectionOf(const dtMeshTile& tile, int polyIndex) {
  for (int i = 0; i < tile.header->offMeshConCount; ++i) {
    if (tile.offMeshCons[i].poly == polyIndex) return &tile.offMeshCons[i];
  }
  return nullptr;
}

void DrawConnection(const dtOffMeshConnection& connection, const TileOffMeshExtra* extra, const DebugColour& c,
                    float lift, uint16_t flags, NavMeshVisualizer& visualizer) {
  const float raise = lift + kConnectionLift;
  const Vector3 start(connection.pos[0], connection.pos[1] + raise, connection.pos[2]);
  const Vector3 end(connection.pos[3], connection.pos[4] + raise, connection.pos[5]);
  const float arc = extra != nullptr ? extra->arcHeight : 0.0f;
  // The arc height is added to the midpoint of the two ends: with ends at y 0 and 2 and an arc of
  // 1.5, the middle is at y 2.5. Without extra data the three points lie on a straight line.
  const Vector3 middle = (start + end) * 0.5f + Vector3(0, arc, 0);
  const Vector3 arcPoints[3] = {start, middle, end};
  visualizer.DrawLines(arcPoints, 3, c.r, c.g, c.b, c.a);
  const float radius = connection.rad;
  if (flags & kLadderFlag) {
    visualizer.DrawSphere(end, radius, c.r, c.g, c.b, c.a);
  } else {
    // Bars across the start-to-end direction in the horizontal plane.
    Vector3 across(-(end.z - start.z), 0.0f, end.x - start.x);
    const float length = std::sqrt(across.x * across.x + across.z * across.z);
    // A connection that runs straight up has no horizontal direction, so the x axis stands in and
    // the division by zero is avoided.
    across = length > 0.0f ? across * (1.0f / length) : Vector3(1, 0, 0);
    // The first half narrows from the full diameter at the start to half of it at the middle: a
    // radius of 0.4 gives 0.8 narrowing to 0.4. Both ends of the band are flat, which makes it a
    // quad.
    const Vector3 band[4] = {start - across * radius, start + across * radius, middle + across * (radius * 0.5f),
                             middle - across * (radius * 0.5f)};
    visualizer.DrawPolygon(band, 4, c.r, c.g, c.b, c.a);
    if (connection.flags & DT_OFFMESH_CON_BIDIR) {
      // Two-way links mirror the first half, widening again towards the end, and get a sphere
      // there like the one at the start.
      const Vector3 head[4] = {middle - across * (radius * 0.5f), middle + across * (radius * 0.5f),
                               end + across * radius, end - across * radius};
      visualizer.DrawPolygon(head, 4, c.r, c.g, c.b, c.a);
      visualizer.DrawSphere(end, radius, c.r, c.g, c.b, c.a);
    } else {
      // One-way links taper to a point at the end instead, so the shape reads as an arrow in the
      // direction of travel.
      const Vector3 head[3] = {middle - across * (radius * 0.5f), middle + across * (radius * 0.5f), end};
      visualizer.DrawPolygon(head, 3, c.r, c.g, c.b, c.a);
    }
  }
  visualizer.DrawSphere(start, radius, c.r, c.g, c.b, c.a);
}

// Draws one linked list of door polygons, starting at the given head; a negative index ends it.
// The step count is capped at the number of entries, so a list of 4 that loops stops after 4
// steps.
void DrawDoorPolygons(const dtMeshTile& tile, const TileExtras& extras, int32_t head, float lift,
                      const DebugColour& c, NavMeshVisualizer& visualizer) {
  // The lists are outside input: a loop or a stray index ends the walk.
  for (size_t steps = 0; head >= 0 && static_cast<size_t>(head) < extras.doorPolygons.size() &&
                         steps < extras.doorPolygons.size();
       ++steps) {
    const TileDoorPolygon& entry = extras.doorPolygons[static_cast<size_t>(head)];
    // An entry with a polygon index outside the tile is skipped, but its next link is still
    // followed.
    if (entry.polygon >= 0 && entry.polygon < tile.header->polyCount) {
      DrawPolygonOf(tile, tile.polys[entry.polygon], lift, c, visualizer);
    }
    head = entry.next;
  }
}

}  // namespace

DebugColour NavMeshPolygonColour(uint16_t flags, uint8_t area, VisualisationType mode) {
  // Tested before the island flag, so a polygon with both (0x8002) shows red and not dark red.
  if ((flags & kDisabledFlag) || mode == VisualisationType::kNavmeshRebuilding) return {1, 0, 0, 1};
  if (flags & kIslandFlag) return {0.2f, 0, 0, 1};
  DebugColour colour = DebugColourOfId(area);
  colour.a = 1;
  return colour;
}

DebugColour DebugColourOf(uint32_t argb) {
  // Shifts bind tighter than the mask, so each byte is moved down and then isolated: 0x80FF0000
  // gives red 1, green and blue 0, and alpha 128 / 255, about 0.5.
  return {static_cast<float>(argb >> 16 & 0xFF) / 255.0f, static_cast<float>(argb >> 8 & 0xFF) / 255.0f,
          static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24 & 0xFF) / 255.0f};
}

void DrawNavMeshTile(const dtMeshTile& tile, const TileExtras* extras, const std::vector<NavMeshLinkType>& linkTypes,
                     float visualiseOffset, NavMeshVisualizer& visualizer) {
  if (tile.header == nullptr) return;
  const VisualisationType mode = visualizer.Mode();
  const float lift = visualiseOffset + (mode == VisualisationType::kNavmeshRebuilding ? kRebuildingLift : 0.0f);
  visualizer.BeginTile(tile.header->bmin[0], tile.header->bmin[2], tile.header->bmax[0], tile.header->bmax[2]);
  for (int i = 0; i < tile.header->polyCount; ++i) {
    const dtPoly& poly = tile.polys[i];
    DebugColour colour = NavMeshPolygonColour(poly.flags, poly.getArea(), mode);
    // Replaces the opaque alpha from NavMeshPolygonColour, so the world stays visible through the
    // mesh.
    colour.a = 0.5f;
    if (poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION) {
      DrawPolygonOf(tile, poly, lift, colour, visualizer);
      continue;
    }
    const dtOffMeshConnection* const connection = ConnectionOf(tile, i);
    if (connection == nullptr) continue;
    // userId serves as the index into the extras' off-mesh list; when it is out of range the link
    // is still drawn, as a straight line in its area colour.
    const TileOffMeshExtra* const extra =
        extras != nullptr && connection->userId < extras->offMesh.size() ? &extras->offMesh[connection->userId]
                                                                          : nullptr;
    // A disabled link skips its type's colour so that it stays red.
    if (extra != nullptr && extra->linkTypeIndex < linkTypes.size() && !(poly.flags & kDisabledFlag)) {
      const uint32_t argb = static_cast<uint32_t>(linkTypes[extra->linkTypeIndex].color);
      // A colour of 0 counts as unset and keeps the area colour. Any other value brings its own
      // alpha, replacing the 0.5 set above.
      if (argb != 0) colour = DebugColourOf(argb);
    }
    DrawConnection(*connection, extra, colour, lift, poly.flags, visualizer);
  }
  if (extras == nullptr) return;
  for (const TileCylinder& cylinder : extras->cylinders) {
    visualizer.DrawCylinder(cylinder.position + Vector3(0, 1, 0), cylinder.radius, 2.0f, 1.0f, 0.5f, 0.0f, 0.5f);
  }
  if (mode != VisualisationType::kNavmeshPolygonsDoors) return;
  for (const TileDoorLink& door : extras->doors) {
    // Closed polygons sit at 0.05 and open ones at 0.5, so the two states stay apart where they
    // cover the same ground.
    DrawDoorPolygons(tile, *extras, door.closedHead, kConnectionLift, {0, 0, 1, 0.5f}, visualizer);
    DrawDoorPolygons(tile, *extras, door.openHead, 0.5f, {1, 1, 0, 0.5f}, visualizer);
  }
}

}  // namespace zrn
