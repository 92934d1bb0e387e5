#pragma once
// One navigation-mesh tile as debug shapes: its polygons coloured by area
// (red when disabled or being rebuilt, dark red when cut off from the
// seed), its off-mesh connections as arcs, bands and end markers in their
// link type's colour, its obstacle cylinders, and in the doors mode its
// door polygons in both states, everything raised by the lift.

#include <cstdint>
#include <vector>

#include "navmesh/debug_visualizer.h"

struct dtMeshTile;

namespace zrn {

struct NavMeshLinkType;
struct TileExtras;

// A polygon's colour by its flags and area byte in the visualizer's mode.
DebugColour NavMeshPolygonColour(uint16_t flags, uint8_t area, VisualisationType mode);
// An 0xAARRGGBB colour as components.
DebugColour DebugColourOf(uint32_t argb);

// The lift is the mesh's visualise offset; the rebuilding mode adds 0.2.
void DrawNavMeshTile(const dtMeshTile& tile, const TileExtras* extras, const std::vector<NavMeshLinkType>& linkTypes,
                     float visualiseOffset, NavMeshVisualizer& visualizer);

}  // namespace zrn
