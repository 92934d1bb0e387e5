/*
 * Turns request bytes into DebugLinkRequest values and settings or tile geometry into reply bytes.
 * The reader is used in a cycle: Needed says how much to receive, Feed stores it, and Take yields
 * the request once whole and starts over. The writer only appends, so the order of calls in the
 * two reply functions is the wire layout, and any change there must be matched by the tool. The
 * leading byte count and reply code are the caller's work.
 */
#include "navmesh/navmesh_debug_link_wire.h"

#include <algorithm>
#include <cstring>

#include "navmesh/navmesh_build_source.h"
#include "navmesh/path_graph_navmesh.h"

namespace zrn {

namespace {

// Assembled byte by byte, so neither alignment nor the host's byte order matters. The casts come
// before the shifts because a top byte of 0x80 or more, shifted by 24 as a signed int, would not
// fit.
int32_t IntAt(const unsigned char* bytes) {
  return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// Any bit pattern is accepted, NaN and infinity included; AnswerTile checks for those.
float FloatAt(const unsigned char* bytes) {
  const uint32_t bits = static_cast<uint32_t>(IntAt(bytes));
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

// The command sits at offset 4, so until 8 bytes are held the length is unknown and only the
// header is asked for. After that a tile request wants 32 bytes, any other command 8.
size_t DebugLinkRequestReader::Wanted() const {
  if (held_ < kHeaderBytes) return kHeaderBytes;
  return IntAt(bytes_.data() + 4) == kDebugLinkTileInput ? kHeaderBytes + kTileBytes : kHeaderBytes;
}

// Cannot wrap below zero, because Feed stops at Wanted(). With 5 bytes held it gives 3; once a
// tile request's header is in, 24.
size_t DebugLinkRequestReader::Needed() const { return Wanted() - held_; }

void DebugLinkRequestReader::Feed(const unsigned char* bytes, size_t count) {
  // The header decides the length, so it is taken before the rest.
  while (count > 0 && held_ < Wanted()) {
    // Wanted() is asked again each round: 32 bytes of a tile request fed at once are taken as 8,
    // then 24.
    const size_t taken = std::min(count, Wanted() - held_);
    std::memcpy(bytes_.data() + held_, bytes, taken);
    held_ += taken, bytes += taken, count -= taken;
  }
}

std::optional<DebugLinkRequest> DebugLinkRequestReader::Take() {
  if (held_ < kHeaderBytes || held_ < Wanted()) return std::nullopt;
  // Commands without a tile keep the zero defaults, which is what Ignore then logs for them.
  DebugLinkRequest request;
  request.command = IntAt(bytes_.data() + 4);
  if (request.command == kDebugLinkTileInput) {
    const unsigned char* const tile = bytes_.data() + kHeaderBytes;
    request.tileX = IntAt(tile);
    request.tileZ = IntAt(tile + 4);
    request.minX = FloatAt(tile + 8);
    request.minZ = FloatAt(tile + 12);
    request.maxX = FloatAt(tile + 16);
    request.maxZ = FloatAt(tile + 20);
  }
  held_ = 0;
  return request;
}

// Shifting the unsigned value gives the same bytes on any host: 300 becomes 2C 01 00 00.
void DebugLinkReplyWriter::Int(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                                  static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
  stream_.insert(stream_.end(), bytes, bytes + 4);
}

// Sends the bit pattern, not a converted number: 1.0 is 0x3F800000 and goes out as 00 00 80 3F.
void DebugLinkReplyWriter::Float(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Int(static_cast<int32_t>(bits));
}

// Copied as they lie in memory, so a caller with wider values must order their bytes first.
void DebugLinkReplyWriter::Bytes(const void* data, size_t count) {
  const unsigned char* const bytes = static_cast<const unsigned char*>(data);
  stream_.insert(stream_.end(), bytes, bytes + count);
}

void DebugLinkReplyWriter::Zeros(size_t count) { stream_.insert(stream_.end(), count, 0); }

// The body takes 144 bytes plus 52 for each link type: 4 for the tag, 84 for the layout and agent
// values, 52 for the three cell levels with their count, and 4 for the link count.
void WriteTilingReply(DebugLinkReplyWriter& out, const NavmeshGenParams& params) {
  out.Int(kDebugLinkTilingTag);
  out.Float(params.worldWidthX);
  out.Float(params.worldWidthZ);
  out.Float(params.tileWidthX);
  out.Float(params.tileWidthZ);
  out.Int(params.tilesX);
  out.Int(params.tilesZ);
  out.Float(params.seaMarkHeight);
  out.Float(params.deepWaterDepth);
  out.Float(params.maxSimplificationError);
  const unsigned char flags[4] = {static_cast<unsigned char>(params.objectParts ? 1 : 0),
                                  static_cast<unsigned char>(params.filterIsolatedIslands ? 1 : 0), 0, 0};
  out.Bytes(flags, sizeof flags);
  out.Float(params.seedPosition.x);
  out.Float(params.seedPosition.y);
  out.Float(params.seedPosition.z);
  out.Float(params.standHeight);
  out.Float(params.crouchHeight);
  out.Float(params.proneHeight);
  out.Float(params.diameter);
  out.Float(params.maxStepHeight);
  out.Float(params.maxSlope);
  out.Zeros(8);
  out.Int(static_cast<int32_t>(params.cellLevels.size()));
  for (const NavmeshCellLevel& level : params.cellLevels) {
    out.Int(level.cellsX);
    out.Int(level.cellsZ);
    out.Float(level.tileWidthX);
    out.Float(level.tileWidthZ);
  }
  out.Int(static_cast<int32_t>(params.linkTypes.size()));
  for (const NavMeshLinkType& type : params.linkTypes) {
    out.Int(type.index);
    out.Int(static_cast<int32_t>(type.nameHash));
    out.Int(type.typeId);
    out.Float(type.jumpHeight);
    out.Float(type.jumpLength);
    out.Float(type.jumpDropdownMin);
    out.Float(type.jumpDropdownMax);
    out.Float(type.minCenterHeight);
    out.Float(type.agentHeight);
    out.Float(type.maxStepHeight);
    out.Float(type.agentRadius);
    // The 16-bit flags go low byte first, so 0x0102 is sent as 02 01; the final zero fills the
    // group to four bytes.
    const unsigned char packed[4] = {static_cast<unsigned char>(type.flags),
                                     static_cast<unsigned char>(type.flags >> 8), type.areaType, 0};
    out.Bytes(packed, sizeof packed);
    out.Int(type.color);
  }
}

void WriteTileInputReply(DebugLinkReplyWriter& out, const NavMeshTileInGenerator& input) {
  out.Int(input.tileX);
  out.Int(input.tileZ);
  out.Int(input.geometryClass);
  out.Int(static_cast<int32_t>(input.areas.size()));
  for (const Vector3* corner : {&input.boxMin, &input.boxMax}) {
    out.Float(corner->x);
    out.Float(corner->y);
    out.Float(corner->z);
  }
  // An area takes 20 bytes of header, then 4 per part start, 8 per owner, 4 per part id and 12 per
  // vertex: one part with one triangle makes 72. Each list has its own count, so they need not be
  // equally long.
  for (const NavMeshGeometryBucket& area : input.areas) {
    out.Int(static_cast<int32_t>(NavMeshCategoryAreaId(area.category)));
    out.Int(static_cast<int32_t>(area.partStarts.size()));
    out.Int(static_cast<int32_t>(area.partOwners.size()));
    out.Int(static_cast<int32_t>(area.partIds.size()));
    out.Int(static_cast<int32_t>(area.vertices.size()));
    for (const uint32_t start : area.partStarts) out.Int(static_cast<int32_t>(start));
    for (const uint64_t owner : area.partOwners) {
      // The low half goes first, which makes the pair a little-endian 64-bit value.
      out.Int(static_cast<int32_t>(static_cast<uint32_t>(owner)));
      out.Int(static_cast<int32_t>(static_cast<uint32_t>(owner >> 32)));
    }
    for (const uint32_t id : area.partIds) out.Int(static_cast<int32_t>(id));
    for (const Vector3& v : area.vertices) {
      out.Float(v.x);
      out.Float(v.y);
      out.Float(v.z);
    }
  }
}

}  // namespace zrn
