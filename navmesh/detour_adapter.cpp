/*
 * Converts a navigation tile between its stored form and the form Detour loads, in both
 * directions. The two forms share the header and the arrays up to the off-mesh records; the stored
 * form has a longer off-mesh record and adds doors, door polygons and cylinders at the end, which
 * travel in TileExtras. Both conversions first check the header counts, then derive the array
 * offsets from them, then check the indices and the geometry, and only then copy. That order
 * matters, because each step reads the data without repeating the checks of the one before.
 */
#include "navmesh/detour_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "navmesh/navmesh_bytes.h"

namespace zrn {

namespace {

constexpr size_t kDetourOffMeshRecordSize = sizeof(dtOffMeshConnection);
// TileIndicesSound reads the radius at byte 24 and the polygon index 8 bytes before the record's
// end, at 28. A Detour build with another record size would shift these, so it must fail to
// compile.
static_assert(kDetourOffMeshRecordSize == 36, "Detour's off-mesh record is 36 bytes");
// Limits of the reference layout and of the 16-bit vertex indices.
constexpr int64_t kMaxTilePolygons = int64_t{1} << 20;
// Vertex indices are 16 bits wide, so with 65,535 vertices the highest index is 0xFFFE.
constexpr int64_t kMaxTileVertices = 0xFFFF;
// Together the count limits keep a whole Detour tile near 650 MB at most, well below 2^31, so its
// size fits the int32_t in DetourTileData.
constexpr int64_t kMaxTileArrayCount = int64_t{1} << 24;
constexpr float kMaxTileCoordinate = 1.0e6f;
constexpr uint8_t kPolygonTypeGround = DT_POLYTYPE_GROUND;
constexpr uint8_t kPolygonTypeOffMesh = DT_POLYTYPE_OFFMESH_CONNECTION;

// Rounds up to a multiple of four: 5 becomes 8, and 36 stays 36.
uint64_t Align4(uint64_t size) { return (size + 3) & ~uint64_t{3}; }


// Byte offsets of a tile's arrays, in Detour's order; off-mesh records last.
struct TileLayout {
  uint64_t verts = 0;
  uint64_t polys = 0;
  uint64_t links = 0;
  uint64_t detailMeshes = 0;
  uint64_t detailVerts = 0;
  uint64_t detailTris = 0;
  uint64_t bvTree = 0;
  uint64_t offMesh = 0;
  // One past the last padded off-mesh byte. In the stored form the door counts begin here.
  uint64_t end = 0;
};

// The counts must have passed HeaderCountsSound, since a negative one would turn into a huge
// unsigned size. Only the last step depends on the record size, so the offsets up to offMesh are
// equal in both forms and the bytes before it can be copied in one block.
TileLayout LayoutOf(const dtMeshHeader& header, size_t offMeshRecordSize) {
  TileLayout layout;
  layout.verts = Align4(sizeof(dtMeshHeader));
  layout.polys = layout.verts + Align4(sizeof(float) * 3 * static_cast<uint64_t>(header.vertCount));
  layout.links = layout.polys + Align4(sizeof(dtPoly) * static_cast<uint64_t>(header.polyCount));
  layout.detailMeshes = layout.links + Align4(sizeof(dtLink) * static_cast<uint64_t>(header.maxLinkCount));
  layout.detailVerts =
      layout.detailMeshes + Align4(sizeof(dtPolyDetail) * static_cast<uint64_t>(header.detailMeshCount));
  layout.detailTris = layout.detailVerts + Align4(sizeof(float) * 3 * static_cast<uint64_t>(header.detailVertCount));
  layout.bvTree = layout.detailTris + Align4(4 * static_cast<uint64_t>(header.detailTriCount));
  layout.offMesh = layout.bvTree + Align4(sizeof(dtBVNode) * static_cast<uint64_t>(header.bvNodeCount));
  layout.end = layout.offMesh + Align4(offMeshRecordSize * static_cast<uint64_t>(header.offMeshConCount));
  return layout;
}

bool CountIn(int64_t count, int64_t low, int64_t high) { return count >= low && count <= high; }

// Positions far beyond any world, or not numbers, make the searches' costs
// infinite or NaN, and the search then never ends.
bool CoordinateSound(float value) { return std::isfinite(value) && std::fabs(value) <= kMaxTileCoordinate; }

bool CoordinatesSound(const unsigned char* data, uint64_t offset, uint64_t count) {
  // The count is in floats, not points, so callers pass three for each vertex. A count of zero
  // passes.
  for (uint64_t i = 0; i < count; ++i) {
    if (!CoordinateSound(ReadNavMeshField<float>(data, offset + 4 * i))) return false;
  }
  return true;
}

bool HeaderCountsSound(const dtMeshHeader& header, std::string& error) {
  // The order of the tests matters: polyCount is checked before it serves as a limit, and
  // offMeshConCount before it is subtracted, so the last range cannot be negative or overflow. At
  // least one link is required because Detour ends its free list by writing to link maxLinkCount -
  // 1, which for zero would lie before the array.
  if (!CountIn(header.polyCount, 0, kMaxTilePolygons) || !CountIn(header.vertCount, 0, kMaxTileVertices) ||
      !CountIn(header.maxLinkCount, 1, kMaxTileArrayCount) ||
      !CountIn(header.detailMeshCount, 0, header.polyCount) ||
      !CountIn(header.detailVertCount, 0, kMaxTileArrayCount) ||
      !CountIn(header.detailTriCount, 0, kMaxTileArrayCount) ||
      !CountIn(header.bvNodeCount, 0, 2 * kMaxTilePolygons) ||
      !CountIn(header.offMeshConCount, 0, header.polyCount) ||
      !CountIn(header.offMeshBase, 0, header.polyCount - header.offMeshConCount)) {
    error = "tile counts out of range";
    return false;
  }
  // The scale matters only when there is a tree, so a tile without nodes may hold any value here.
  if (header.bvNodeCount > 0 && !(std::isfinite(header.bvQuantFactor) && header.bvQuantFactor >= 0.0f)) {
    error = "tile bounding-volume scale is not a number";
    return false;
  }
  return true;
}

Vector3 VertexAt(const unsigned char* data, const TileLayout& layout, uint32_t index) {
  // A vertex is three floats, so index 5 starts 60 bytes into the array. The index is not checked
  // here; callers that read it from a polygon rely on the index checks having passed.
  const uint64_t at = layout.verts + 12 * uint64_t{index};
  return Vector3(ReadNavMeshField<float>(data, at), ReadNavMeshField<float>(data, at + 4), ReadNavMeshField<float>(data, at + 8));
}

// How far a vertex may stand outside its tile's bounds (rounding).
float BoundsTolerance(const dtMeshHeader& header) {
  // The slack grows with the longer horizontal side: a tile 100 units wide gets 0.01 + 0.01 =
  // 0.02. The same value is used for heights and for the portal test.
  return 0.01f + 1e-4f * std::max(header.bmax[0] - header.bmin[0], header.bmax[2] - header.bmin[2]);
}

// The tile is a plane partition Detour's searches can walk without looping:
// vertices inside the bounds, convex polygons of one winding, neighbours
// that share the edge both ways, portals on the tile's side they name.
bool TileGeometrySound(const unsigned char* data, const dtMeshHeader& header, const TileLayout& layout,
                       std::string& error) {
  for (int k = 0; k < 3; ++k) {
    if (!(header.bmin[k] <= header.bmax[k])) {
      error = "tile bounds are inverted";
      return false;
    }
  }
  const float tolerance = BoundsTolerance(header);
  for (int32_t v = 0; v < header.vertCount; ++v) {
    const Vector3 p = VertexAt(data, layout, static_cast<uint32_t>(v));
    if (p.x < header.bmin[0] - tolerance || p.x > header.bmax[0] + tolerance || p.y < header.bmin[1] - tolerance ||
        p.y > header.bmax[1] + tolerance || p.z < header.bmin[2] - tolerance || p.z > header.bmax[2] + tolerance) {
      error = "tile vertex " + std::to_string(v) + " lies outside its bounds";
      return false;
    }
  }
  // Reads without a range check. TileIndicesSound has already confirmed the vertex and neighbour
  // indices of all polygons before it calls this function.
  const auto polyAt = [&](int64_t ip) {
    return ReadNavMeshField<dtPoly>(data, layout.polys + sizeof(dtPoly) * static_cast<uint64_t>(ip));
  };
  // Shared by all ground polygons of the tile: the first corner that really turns sets it, and
  // later corners, in this polygon or another, must turn the same way.
  int winding = 0;
  for (int32_t ip = 0; ip < header.polyCount; ++ip) {
    const dtPoly poly = polyAt(ip);
    if (poly.getType() != kPolygonTypeGround) continue;
    const uint32_t n = poly.vertCount;
    double area = 0.0;
    for (uint32_t j = 0; j < n; ++j) {
      const Vector3 a = VertexAt(data, layout, poly.verts[j]);
      const Vector3 b = VertexAt(data, layout, poly.verts[(j + 1) % n]);
      const Vector3 c = VertexAt(data, layout, poly.verts[(j + 2) % n]);
      // Cross product of the two edges meeting at b, seen in the x/z plane; its sign tells which
      // way the outline bends there. The area sum below is the shoelace formula and gives twice
      // the signed area. For the square (0,0), (1,0), (1,1), (0,1) the first turn is 1 and the sum
      // is 2. Doubles keep small turns from being lost when coordinates are large.
      const double turn = static_cast<double>(b.x - a.x) * (c.z - b.z) - static_cast<double>(b.z - a.z) * (c.x - b.x);
      area += static_cast<double>(a.x) * b.z - static_cast<double>(b.x) * a.z;
      const int sign = turn > 0.0 ? 1 : (turn < 0.0 ? -1 : 0);
      // A zero turn is accepted, so a vertex may lie in the middle of a straight edge.
      if (sign != 0 && winding != 0 && sign != winding) {
        error = "polygon " + std::to_string(ip) + " is not convex in the tile's winding";
        return false;
      }
      if (winding == 0) winding = sign;
    }
    // Rejects polygons whose points all lie on one line: their turns are zero and never contradict
    // the winding, so the loop above lets them through.
    if (area == 0.0 || (area > 0.0 ? 1 : -1) != winding) {
      error = "polygon " + std::to_string(ip) + " has no area in the tile's winding";
      return false;
    }
    for (uint32_t j = 0; j < n; ++j) {
      // Entry j describes the edge from vertex j to the next one, the last edge closing back to
      // vertex 0. It is either a portal to an adjoining tile, marked by DT_EXT_LINK, zero for no
      // neighbour, or a polygon index plus one.
      const uint16_t neighbour = poly.neis[j];
      const uint16_t from = poly.verts[j], to = poly.verts[(j + 1) % n];
      if ((neighbour & DT_EXT_LINK) != 0) {
        // The low byte names the side: 0 and 4 are the maximum and minimum x, 2 and 6 the maximum
        // and minimum z. An entry 0x8004 therefore needs both ends of the edge at bmin[0], within
        // the tolerance. Other side numbers match no case and are rejected.
        const uint32_t side = neighbour & 0xFF;
        const Vector3 a = VertexAt(data, layout, from), b = VertexAt(data, layout, to);
        const auto on = [tolerance](float value, float line) { return std::fabs(value - line) <= tolerance; };
        const bool onSide = (side == 0 && on(a.x, header.bmax[0]) && on(b.x, header.bmax[0])) ||
                            (side == 2 && on(a.z, header.bmax[2]) && on(b.z, header.bmax[2])) ||
                            (side == 4 && on(a.x, header.bmin[0]) && on(b.x, header.bmin[0])) ||
                            (side == 6 && on(a.z, header.bmin[2]) && on(b.z, header.bmin[2]));
        if (!onSide) {
          error = "polygon " + std::to_string(ip) + " has a portal off its tile side";
          return false;
        }
        continue;
      }
      if (neighbour == 0) continue;
      // Indices are stored plus one so that zero can mean no neighbour: an entry of 5 means
      // polygon 4.
      const dtPoly other = polyAt(neighbour - 1);
      bool shared = other.getType() == kPolygonTypeGround;
      if (shared) {
        shared = false;
        for (uint32_t m = 0; m < other.vertCount && !shared; ++m) {
          // Two polygons of the same winding run along a common edge in opposite directions. If
          // polygon 3 has an edge from vertex 7 to 9, its neighbour needs an edge from 9 to 7
          // whose entry is 4, naming polygon 3 back. An off-mesh neighbour never qualifies.
          shared = other.neis[m] == ip + 1 && other.verts[m] == to && other.verts[(m + 1) % other.vertCount] == from;
        }
      }
      if (!shared) {
        error = "polygon " + std::to_string(ip) + " and its neighbour do not share their edge";
        return false;
      }
    }
  }
  return true;
}

// Every index Detour follows from the polygons, the detail meshes, the
// bounding-volume tree and the off-mesh records stays inside the tile.
bool TileIndicesSound(const unsigned char* data, const dtMeshHeader& header, const TileLayout& layout,
                      size_t offMeshRecordSize, std::string& error) {
  const int32_t polyCount = header.polyCount;
  // The header's values are gathered into arrays so that the same byte-wise check serves them and
  // the tile's vertices.
  const float bounds[6] = {header.bmin[0], header.bmin[1], header.bmin[2], header.bmax[0], header.bmax[1], header.bmax[2]};
  const float agent[3] = {header.walkableHeight, header.walkableRadius, header.walkableClimb};
  if (!CoordinatesSound(reinterpret_cast<const unsigned char*>(bounds), 0, 6) ||
      !CoordinatesSound(reinterpret_cast<const unsigned char*>(agent), 0, 3) ||
      !CoordinatesSound(data, layout.verts, 3 * static_cast<uint64_t>(header.vertCount)) ||
      !CoordinatesSound(data, layout.detailVerts, 3 * static_cast<uint64_t>(header.detailVertCount))) {
    error = "tile positions are not numbers of a world";
    return false;
  }
  for (int32_t ip = 0; ip < polyCount; ++ip) {
    const dtPoly poly = ReadNavMeshField<dtPoly>(data, layout.polys + sizeof(dtPoly) * static_cast<uint64_t>(ip));
    const uint8_t type = poly.getType();
    // Off-mesh polygons fill one unbroken range: with base 10 and two connections they are
    // polygons 10 and 11. Type and position must agree both ways, so a ground polygon inside the
    // range fails as well as an off-mesh one outside it.
    const bool offMesh = ip >= header.offMeshBase && ip < header.offMeshBase + header.offMeshConCount;
    if (type == kPolygonTypeOffMesh) {
      if (!offMesh || poly.vertCount != 2) {
        error = "off-mesh polygon " + std::to_string(ip) + " out of place";
        return false;
      }
    } else if (type != kPolygonTypeGround || offMesh || ip >= header.detailMeshCount || poly.vertCount < 3 ||
               poly.vertCount > DT_VERTS_PER_POLYGON) {
      error = "polygon " + std::to_string(ip) + " malformed";
      return false;
    }
    for (uint32_t j = 0; j < poly.vertCount; ++j) {
      // A portal entry carries a side instead of a polygon index, so it skips the range test here;
      // TileGeometrySound checks its side for ground polygons.
      const uint16_t neighbour = poly.neis[j];
      if (poly.verts[j] >= header.vertCount ||
          ((neighbour & DT_EXT_LINK) == 0 && neighbour != 0 && neighbour - 1 >= polyCount)) {
        error = "polygon " + std::to_string(ip) + " names a vertex or neighbour outside the tile";
        return false;
      }
    }
    if (type != kPolygonTypeGround) continue;
    // Detail mesh ip belongs to polygon ip, which is why ground polygons must have an index below
    // detailMeshCount. The sums below are made in 64 bits so that a huge base cannot wrap round to
    // a small value and pass.
    const dtPolyDetail detail =
        ReadNavMeshField<dtPolyDetail>(data, layout.detailMeshes + sizeof(dtPolyDetail) * static_cast<uint64_t>(ip));
    // Detour's nearest point on a polygon needs at least one triangle.
    if (detail.triCount == 0 || uint64_t{detail.vertBase} + detail.vertCount > static_cast<uint64_t>(header.detailVertCount) ||
        uint64_t{detail.triBase} + detail.triCount > static_cast<uint64_t>(header.detailTriCount)) {
      error = "detail mesh " + std::to_string(ip) + " outside the tile";
      return false;
    }
    // Detour's nearest point on the polygon's edges needs a boundary edge.
    bool boundary = false;
    for (uint32_t t = 0; t < detail.triCount; ++t) {
      // A detail triangle is four bytes: three corner numbers, then flags with two bits for each
      // edge. A flag byte of 0x04 marks the second edge as boundary.
      const uint64_t triangle = layout.detailTris + 4 * (uint64_t{detail.triBase} + t);
      for (uint32_t edge = 0; edge < 3; ++edge) boundary |= ((data[triangle + 3] >> (edge * 2)) & DT_DETAIL_EDGE_BOUNDARY) != 0;
      for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t corner = data[triangle + k];
        // Corner numbers first count the polygon's own vertices and then its detail vertices. With
        // 4 polygon vertices and 2 detail vertices, 0 to 3 and 4 to 5 are valid, while 6 fails
        // because 6 - 4 is not below 2.
        if (corner >= poly.vertCount && corner - poly.vertCount >= detail.vertCount) {
          error = "detail triangle of polygon " + std::to_string(ip) + " names a vertex outside it";
          return false;
        }
      }
    }
    if (!boundary) {
      error = "detail mesh " + std::to_string(ip) + " has no boundary edge";
      return false;
    }
  }
  // Must come after the loop above, because it follows vertex and neighbour indices without
  // checking them.
  if (!TileGeometrySound(data, header, layout, error)) return false;
  for (int64_t k = 0; k < header.bvNodeCount; ++k) {
    const dtBVNode node = ReadNavMeshField<dtBVNode>(data, layout.bvTree + sizeof(dtBVNode) * static_cast<uint64_t>(k));
    // A node with i of zero or more is a leaf naming a polygon. A negative i is the distance to
    // skip when the node's box is missed, so the walk goes on at k - i, which may be the end
    // itself. In a tree of 7 nodes, node 3 may hold -4 and land on 7, but -5 would land on 8 and
    // is rejected. The 64-bit subtraction copes with the lowest int32_t.
    const bool sound = node.i >= 0 ? node.i < polyCount : k - static_cast<int64_t>(node.i) <= header.bvNodeCount;
    if (!sound) {
      error = "bounding-volume node " + std::to_string(k) + " outside the tree";
      return false;
    }
  }
  for (int64_t k = 0; k < header.offMeshConCount; ++k) {
    const uint64_t record = layout.offMesh + offMeshRecordSize * static_cast<uint64_t>(k);
    // Both record forms keep the polygon index eight bytes before their end, so one expression
    // serves both.
    const uint16_t poly = ReadNavMeshField<uint16_t>(data, record + offMeshRecordSize - 8);
    // The six end coordinates, then (in both forms) the radius at 24 or 32.
    const uint64_t radiusAt = offMeshRecordSize == kStoredOffMeshRecordSize ? 32 : 24;
    if (!CoordinatesSound(data, record, 6) || !CoordinatesSound(data, record + radiusAt, 1)) {
      error = "off-mesh connection " + std::to_string(k) + " positions are not numbers of a world";
      return false;
    }
    // Record k must belong to the k-th polygon of the off-mesh range, so the records and polygons
    // pair up one to one in the same order.
    if (poly != header.offMeshBase + k) {
      error = "off-mesh connection " + std::to_string(k) + " names another polygon";
      return false;
    }
  }
  return true;
}

// The size is checked before the header is read, and the version expected depends on the direction
// of the conversion. Success also means that the counts are in range, which LayoutOf needs.
bool ReadHeader(const unsigned char* data, size_t size, int32_t version, dtMeshHeader& header, std::string& error) {
  if (data == nullptr || size < sizeof(dtMeshHeader)) {
    error = "tile shorter than its header";
    return false;
  }
  header = ReadNavMeshField<dtMeshHeader>(data, 0);
  if (header.magic != DT_NAVMESH_MAGIC) {
    error = "tile magic is not DNAV";
    return false;
  }
  if (header.version != version) {
    error = "tile version " + std::to_string(header.version) + " is not " + std::to_string(version);
    return false;
  }
  return HeaderCountsSound(header, error);
}

bool DoorListsSound(const TileExtras& extras, int32_t polyCount) {
  const int64_t entries = static_cast<int64_t>(extras.doorPolygons.size());
  // Both the heads in a door and the next field of an entry are indices into doorPolygons, with -1
  // for the end of a list. When there are no entries, only -1 passes.
  const auto inList = [entries](int32_t index) { return index >= -1 && index < entries; };
  for (const TileDoorLink& door : extras.doors) {
    if (!inList(door.closedHead) || !inList(door.openHead)) return false;
  }
  for (const TileDoorPolygon& entry : extras.doorPolygons) {
    if (!inList(entry.next) || entry.polygon < 0 || entry.polygon >= polyCount) return false;
  }
  return true;
}

}  // namespace

// On failure this returns false with a reason in error and leaves out as it was, since out is
// first written after the last check.
bool StoredTileToDetour(const unsigned char* stored, size_t size, DetourTileData& out, std::string& error) {
  dtMeshHeader header;
  if (!ReadHeader(stored, size, kStoredTileVersion, header, error)) return false;
  const TileLayout layout = LayoutOf(header, kStoredOffMeshRecordSize);
  if (layout.end + kStoredDoorCountsSize > size) {
    error = "tile arrays run past its data";
    return false;
  }
  // Counts come from the data as 32-bit values and are widened before being multiplied, so a large
  // count gives an offset past size rather than one that wrapped round. Each list's end is tested
  // before the next count is read from behind it.
  const uint64_t doorCount = ReadNavMeshField<uint32_t>(stored, layout.end);
  const uint64_t doorPolygonCount = ReadNavMeshField<uint32_t>(stored, layout.end + 4);
  const uint64_t doorsAt = layout.end + kStoredDoorCountsSize;
  const uint64_t doorPolygonsAt = doorsAt + doorCount * kStoredDoorLinkRecordSize;
  const uint64_t cylinderCountAt = doorPolygonsAt + doorPolygonCount * kStoredDoorPolygonRecordSize;
  if (cylinderCountAt + kStoredCylinderCountSize > size) {
    error = "tile door links run past its data";
    return false;
  }
  const uint64_t cylinderCount = ReadNavMeshField<uint32_t>(stored, cylinderCountAt);
  const uint64_t cylindersAt = cylinderCountAt + kStoredCylinderCountSize;
  if (cylindersAt + cylinderCount * kStoredCylinderRecordSize > size) {
    error = "tile cylinders run past its data";
    return false;
  }
  if (!TileIndicesSound(stored, header, layout, kStoredOffMeshRecordSize, error)) return false;

  TileExtras extras;
  // The lists are sized only after their records are known to fit in the data, so a false count
  // cannot ask for more memory than the tile's length justifies.
  extras.doors.resize(doorCount);
  for (uint64_t k = 0; k < doorCount; ++k) {
    const uint64_t at = doorsAt + k * kStoredDoorLinkRecordSize;
    extras.doors[k] = {ReadNavMeshField<uint64_t>(stored, at), ReadNavMeshField<uint32_t>(stored, at + 8),
                       ReadNavMeshField<int32_t>(stored, at + 12), ReadNavMeshField<int32_t>(stored, at + 16)};
  }
  extras.doorPolygons.resize(doorPolygonCount);
  for (uint64_t k = 0; k < doorPolygonCount; ++k) {
    const uint64_t at = doorPolygonsAt + k * kStoredDoorPolygonRecordSize;
    extras.doorPolygons[k] = {ReadNavMeshField<int32_t>(stored, at), ReadNavMeshField<int32_t>(stored, at + 4)};
  }
  if (!DoorListsSound(extras, header.polyCount)) {
    error = "tile door links name entries or polygons outside the tile";
    return false;
  }
  extras.cylinders.resize(cylinderCount);
  for (uint64_t k = 0; k < cylinderCount; ++k) {
    const uint64_t at = cylindersAt + k * kStoredCylinderRecordSize;
    TileCylinder& cylinder = extras.cylinders[k];
    cylinder.position = Vector3(ReadNavMeshField<float>(stored, at), ReadNavMeshField<float>(stored, at + 4), ReadNavMeshField<float>(stored, at + 8));
    cylinder.radius = ReadNavMeshField<float>(stored, at + 12);
    // The negated comparison catches a negative radius and NaN, and the last test catches
    // infinity. A radius of zero is allowed.
    if (!std::isfinite(cylinder.position.x) || !std::isfinite(cylinder.position.y) ||
        !std::isfinite(cylinder.position.z) || !(cylinder.radius >= 0.0f) || !std::isfinite(cylinder.radius)) {
      error = "tile cylinder " + std::to_string(k) + " is not a number";
      return false;
    }
  }

  // Same counts, but with Detour's shorter off-mesh record, so only offMesh's contents and the end
  // differ from the stored layout.
  const TileLayout detourLayout = LayoutOf(header, kDetourOffMeshRecordSize);
  // This memory comes from Detour's allocator, so it has to be released with dtFree.
  DetourBuffer data(static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(detourLayout.end), DT_ALLOC_PERM)));
  if (data == nullptr) {
    error = "no memory for the tile";
    return false;
  }
  std::memset(data.get(), 0, static_cast<size_t>(detourLayout.end));
  std::memcpy(data.get(), stored, static_cast<size_t>(layout.offMesh));
  // The block copied above brought the stored version number along, and Detour refuses a tile
  // whose version is not its own.
  WriteNavMeshField<int32_t>(data.get(), offsetof(dtMeshHeader, version), DT_NAVMESH_VERSION);
  extras.offMesh.resize(static_cast<size_t>(header.offMeshConCount));
  for (int32_t k = 0; k < header.offMeshConCount; ++k) {
    const uint64_t from = layout.offMesh + kStoredOffMeshRecordSize * static_cast<uint64_t>(k);
    dtOffMeshConnection connection;
    std::memcpy(connection.pos, stored + from, sizeof(connection.pos));
    // Arc height, cost factor and link type have no field in Detour's record, so they are kept
    // beside the tile under the same index.
    TileOffMeshExtra& extra = extras.offMesh[static_cast<size_t>(k)];
    extra.arcHeight = ReadNavMeshField<float>(stored, from + 24);
    // Unusable extras are replaced instead of failing the tile: an arc height that is not finite
    // becomes 0, and a cost factor that is zero, negative or not finite becomes 1.
    if (!std::isfinite(extra.arcHeight)) extra.arcHeight = 0.0f;
    extra.costFactor = ReadNavMeshField<float>(stored, from + 28);
    if (!(extra.costFactor > 0.0f) || !std::isfinite(extra.costFactor)) extra.costFactor = 1.0f;
    connection.rad = ReadNavMeshField<float>(stored, from + 32);
    connection.poly = ReadNavMeshField<uint16_t>(stored, from + 36);
    connection.flags = stored[from + 38];
    connection.side = stored[from + 39];
    extra.linkTypeIndex = ReadNavMeshField<uint32_t>(stored, from + 40);
    // The stored record has no user id. Setting it to k lets code holding a Detour connection find
    // its entry in extras.offMesh.
    connection.userId = static_cast<uint32_t>(k);
    WriteNavMeshField(data.get(), detourLayout.offMesh + kDetourOffMeshRecordSize * static_cast<uint64_t>(k), connection);
  }
  out.data = std::move(data);
  out.size = static_cast<int32_t>(detourLayout.end);
  out.extras = std::move(extras);
  return true;
}

// The reverse of StoredTileToDetour, writing the same fields at the same offsets. An empty vector
// means failure; the reason is not passed on.
std::vector<unsigned char> DetourTileToStored(const unsigned char* detour, size_t size, const TileExtras& extras) {
  dtMeshHeader header;
  std::string error;
  if (!ReadHeader(detour, size, DT_NAVMESH_VERSION, header, error)) return {};
  const TileLayout detourLayout = LayoutOf(header, kDetourOffMeshRecordSize);
  // The length is tested first because the index check reads the arrays up to detourLayout.end.
  if (detourLayout.end > size || !TileIndicesSound(detour, header, detourLayout, kDetourOffMeshRecordSize, error)) {
    return {};
  }
  const TileLayout layout = LayoutOf(header, kStoredOffMeshRecordSize);
  const uint64_t doorsAt = layout.end + kStoredDoorCountsSize;
  const uint64_t doorPolygonsAt = doorsAt + extras.doors.size() * kStoredDoorLinkRecordSize;
  const uint64_t cylinderCountAt = doorPolygonsAt + extras.doorPolygons.size() * kStoredDoorPolygonRecordSize;
  const uint64_t cylindersAt = cylinderCountAt + kStoredCylinderCountSize;
  // The size added to layout.end has to cover both door counts, the cylinder count and the three
  // lists, since all of them are written into this buffer. Bytes not written later stay zero.
  std::vector<unsigned char> stored(
      layout.end + StoredDoorLinksSize(extras.doors.size(), extras.doorPolygons.size(), extras.cylinders.size()), 0);
  std::memcpy(stored.data(), detour, static_cast<size_t>(detourLayout.offMesh));
  WriteNavMeshField<int32_t>(stored.data(), offsetof(dtMeshHeader, version), kStoredTileVersion);
  for (int32_t k = 0; k < header.offMeshConCount; ++k) {
    const dtOffMeshConnection connection = ReadNavMeshField<dtOffMeshConnection>(
        detour, detourLayout.offMesh + kDetourOffMeshRecordSize * static_cast<uint64_t>(k));
    // The extras may hold fewer entries than the tile has connections; the rest get default
    // values.
    const TileOffMeshExtra extra =
        static_cast<size_t>(k) < extras.offMesh.size() ? extras.offMesh[static_cast<size_t>(k)] : TileOffMeshExtra{};
    const uint64_t to = layout.offMesh + kStoredOffMeshRecordSize * static_cast<uint64_t>(k);
    // Fields are placed one by one because the two extra floats sit between the positions and the
    // radius, moving the radius from byte 24 to 32. Detour's user id is left out, as loading
    // assigns it again.
    std::memcpy(stored.data() + to, connection.pos, sizeof(connection.pos));
    WriteNavMeshField(stored.data(), to + 24, extra.arcHeight);
    WriteNavMeshField(stored.data(), to + 28, extra.costFactor);
    WriteNavMeshField(stored.data(), to + 32, connection.rad);
    WriteNavMeshField(stored.data(), to + 36, connection.poly);
    stored[to + 38] = connection.flags;
    stored[to + 39] = connection.side;
    WriteNavMeshField(stored.data(), to + 40, extra.linkTypeIndex);
  }
  // The door and door polygon counts stand together before their lists, but the cylinder count
  // follows the door polygons, so its position depends on both list lengths.
  WriteNavMeshField(stored.data(), layout.end, static_cast<uint32_t>(extras.doors.size()));
  WriteNavMeshField(stored.data(), layout.end + 4, static_cast<uint32_t>(extras.doorPolygons.size()));
  WriteNavMeshField(stored.data(), cylinderCountAt, static_cast<uint32_t>(extras.cylinders.size()));
  // List positions are kept as they are, because heads and next fields refer to door polygons by
  // index; reordering or dropping an entry would break those chains.
  for (size_t k = 0; k < extras.doors.size(); ++k) {
    const uint64_t at = doorsAt + k * kStoredDoorLinkRecordSize;
    WriteNavMeshField(stored.data(), at, extras.doors[k].owner);
    WriteNavMeshField(stored.data(), at + 8, extras.doors[k].doorId);
    WriteNavMeshField(stored.data(), at + 12, extras.doors[k].closedHead);
    WriteNavMeshField(stored.data(), at + 16, extras.doors[k].openHead);
  }
  for (size_t k = 0; k < extras.doorPolygons.size(); ++k) {
    const uint64_t at = doorPolygonsAt + k * kStoredDoorPolygonRecordSize;
    WriteNavMeshField(stored.data(), at, extras.doorPolygons[k].polygon);
    WriteNavMeshField(stored.data(), at + 4, extras.doorPolygons[k].next);
  }
  for (size_t k = 0; k < extras.cylinders.size(); ++k) {
    const uint64_t at = cylindersAt + k * kStoredCylinderRecordSize;
    WriteNavMeshField(stored.data(), at, extras.cylinders[k].position.x);
    WriteNavMeshField(stored.data(), at + 4, extras.cylinders[k].position.y);
    WriteNavMeshField(stored.data(), at + 8, extras.cylinders[k].position.z);
    WriteNavMeshField(stored.data(), at + 12, extras.cylinders[k].radius);
  }
  return stored;
}

}  // namespace zrn
