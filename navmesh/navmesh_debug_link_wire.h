#pragma once
// The navmesh debug link's wire form (32-bit little-endian integers, IEEE
// floats): requests as a 32-bit value nobody reads, the command and, for a
// tile, its coordinates and bounds; replies as a byte count and that many
// bytes, starting with the reply code. Requests come off a socket in
// pieces, so the reader keeps what arrived until the request is whole.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zrn {

struct NavMeshTileInGenerator;
struct NavmeshGenParams;

inline constexpr int32_t kDebugLinkQuit = 1;
inline constexpr int32_t kDebugLinkDescribeTiling = 2;
inline constexpr int32_t kDebugLinkTileInput = 3;
inline constexpr int32_t kDebugLinkTilingReply = 4;
inline constexpr int32_t kDebugLinkTileInputReply = 5;
// The first value of the tiling reply's body.
inline constexpr int32_t kDebugLinkTilingTag = 10;

struct DebugLinkRequest {
  int32_t command = 0;
  // A tile request's tile and its x and z bounds.
  int32_t tileX = 0;
  int32_t tileZ = 0;
  float minX = 0.0f;
  float minZ = 0.0f;
  float maxX = 0.0f;
  float maxZ = 0.0f;
};

class DebugLinkRequestReader {
 public:
  static constexpr size_t kHeaderBytes = 8;
  static constexpr size_t kTileBytes = 24;

  // How many more bytes the request under way needs; read no more than
  // this, so that the socket keeps the next request.
  size_t Needed() const;
  // Takes at most Needed() bytes; the rest are ignored.
  void Feed(const unsigned char* bytes, size_t count);
  // The whole request, once it is; the reader then starts the next one.
  std::optional<DebugLinkRequest> Take();

 private:
  size_t Wanted() const;

  std::array<unsigned char, kHeaderBytes + kTileBytes> bytes_{};
  size_t held_ = 0;
};

// Appends little-endian values to a reply stream.
class DebugLinkReplyWriter {
 public:
  explicit DebugLinkReplyWriter(std::vector<unsigned char>& stream) : stream_(stream) {}
  void Int(int32_t value);
  void Float(float value);
  void Bytes(const void* data, size_t count);
  void Zeros(size_t count);

 private:
  std::vector<unsigned char>& stream_;
};

// The tiling's body: the tag, the layout record (60 bytes: world and tile
// widths, tile counts, sea mark, deep water depth, simplification error,
// the object-part and island flags as one byte each and two zero bytes,
// the seed, stand and crouch heights; then 24: prone height, diameter, step
// height, slope and 8 zero bytes), the cell levels (a count, then cell
// counts and tile widths, 16 bytes each) and the link types (a count, then
// 52 bytes each).
void WriteTilingReply(DebugLinkReplyWriter& out, const NavmeshGenParams& params);
// The tile's input: tile, geometry class, area count, box, then each area
// mesh's area, counts, part starts, owners, part ids and vertices.
void WriteTileInputReply(DebugLinkReplyWriter& out, const NavMeshTileInGenerator& input);

}  // namespace zrn
