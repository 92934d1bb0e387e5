#pragma once
// The navigation mesh's tiles as stored (tile data version 11: Detour's
// layout with 44-byte off-mesh records carrying an arc height, a traffic
// cost factor and a link-type index, followed by door links and obstacle
// cylinders) and as Detour takes them (version 7: 36-byte off-mesh records
// whose user id indexes the tile's side table of those extras).
//
// Stored tiles are outside input: every count, offset and index Detour
// would follow is checked against the data before a tile reaches Detour.

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/math/vector3.h"

static_assert(sizeof(dtPolyRef) == 8, "the navigation mesh needs Detour's 64-bit polygon references");

namespace zrn {

inline constexpr int32_t kStoredTileVersion = 11;
inline constexpr size_t kStoredOffMeshRecordSize = 44;
inline constexpr size_t kStoredDoorLinkRecordSize = 24;
inline constexpr size_t kStoredDoorPolygonRecordSize = 8;
inline constexpr size_t kStoredCylinderRecordSize = 16;
// The door links block behind the arrays: door and entry counts, the door
// records and polygon entries, the cylinder count, the cylinders; 12 + 24N +
// 8P + 16M bytes.
inline constexpr size_t kStoredDoorCountsSize = 8;
inline constexpr size_t kStoredCylinderCountSize = 4;
inline constexpr size_t StoredDoorLinksSize(size_t doors, size_t entries, size_t cylinders) {
  return kStoredDoorCountsSize + kStoredDoorLinkRecordSize * doors + kStoredDoorPolygonRecordSize * entries +
         kStoredCylinderCountSize + kStoredCylinderRecordSize * cylinders;
}

// Polygon references: salt 63..48, tile slot 47..20, polygon 19..0.
inline constexpr uint32_t TileSlotOfRef(uint64_t ref) { return static_cast<uint32_t>((ref >> 20) & 0x0FFFFFFF); }
inline constexpr uint32_t PolygonOfRef(uint64_t ref) { return static_cast<uint32_t>(ref & 0xFFFFF); }

// A tile's link by index. Detour lays the links out at 4-byte alignment,
// so with 64-bit references they are copied out, not read in place.
inline dtLink TileLinkAt(const dtMeshTile& tile, unsigned int index) {
  dtLink link;
  std::memcpy(&link, reinterpret_cast<const unsigned char*>(tile.links) + sizeof(dtLink) * index, sizeof(link));
  return link;
}

struct TileOffMeshExtra {
  float arcHeight = 0.0f;
  // Raised while many entities use the link.
  float costFactor = 1.0f;
  uint32_t linkTypeIndex = 0;
};

// A door's polygons in its closed and its open state: heads of lists in the
// tile's door polygon entries (-1 when empty).
struct TileDoorLink {
  uint64_t owner = 0;
  uint32_t doorId = 0;
  int32_t closedHead = -1;
  int32_t openHead = -1;
};

struct TileDoorPolygon {
  int32_t polygon = 0;
  int32_t next = -1;
};

struct TileCylinder {
  Vector3 position;
  float radius = 0.0f;
};

struct TileExtras {
  // One per off-mesh connection, by the Detour record's user id.
  std::vector<TileOffMeshExtra> offMesh;
  std::vector<TileDoorLink> doors;
  std::vector<TileDoorPolygon> doorPolygons;
  std::vector<TileCylinder> cylinders;
};

struct DetourBufferFree {
  void operator()(unsigned char* data) const { dtFree(data); }
};
using DetourBuffer = std::unique_ptr<unsigned char, DetourBufferFree>;

// Tile data for Detour's addTile (allocated with dtAlloc) and its extras.
struct DetourTileData {
  DetourBuffer data;
  int32_t size = 0;
  TileExtras extras;
};

// Version 11 to Detour's version 7; false with the reason when the data is
// not a sound tile.
bool StoredTileToDetour(const unsigned char* stored, size_t size, DetourTileData& out, std::string& error);

// Detour's version 7 (as dtCreateNavMeshData makes it) and the extras to
// version 11; the extras' off-mesh entries follow the tile's connections
// (missing ones get cost factor 1). Empty when the data is not a sound tile.
std::vector<unsigned char> DetourTileToStored(const unsigned char* detour, size_t size, const TileExtras& extras);

}  // namespace zrn
