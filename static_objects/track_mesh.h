#pragma once
// The drawing form of foot marks and track steps: the flat geometry a track
// step carries in its own model space (its quads' vertices, texture
// coordinates and faces with the flags the drawing side reads), and the
// preparation of the core foot-print models. A dedicated server lays no
// track and loads no foot-print model, so it never builds these.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/math/vector3.h"

class LODShape;

// The drawing flags of marks and tracks (their meaning is the drawing
// side's): the models' and levels' special flags, a track face section's
// flags, a finished (draped) level's flags, and the levels' two hint words.
namespace track_flags {
inline constexpr uint32_t kSpecial = 0x280132;
inline constexpr uint32_t kSection = 0x284132;
inline constexpr uint32_t kFinishedCleared = 0x2;
inline constexpr uint32_t kFinished = 0x280134;
inline constexpr uint32_t kHints = 0x0C90013F;
}  // namespace track_flags

// The face list of a track level: records of a 16-bit vertex count and that
// many 16-bit vertex indices, back to back. A face that does not fit grows
// the capacity to the needed size - 1 plus 32 bytes while it is under 64,
// else plus half of it.
class TrackFaceList {
 public:
  void Reserve(size_t bytes);
  void AddFace(std::span<const uint16_t> vertices);
  // Rewrites a face's vertex indices in place (the same count).
  void SetFace(int32_t face, std::span<const uint16_t> vertices);
  // The byte offset of the face's record; -1, with "No entry" in the error
  // log, when the list has fewer faces.
  int32_t OffsetOf(int32_t face) const;
  uint16_t VertexOf(int32_t face, int32_t i) const;
  int32_t VertexCountOf(int32_t face) const;

  int32_t Count() const { return count_; }
  size_t Bytes() const { return bytes_.size(); }
  size_t Capacity() const { return capacity_; }
  void Compact();

 private:
  std::vector<uint8_t> bytes_;
  size_t capacity_ = 0;
  int32_t count_ = 0;
};

// One track level: its vertices in the step's model space, their texture
// coordinates, its faces, the texture coordinates' range and its flags.
struct TrackMesh {
  std::vector<Vector3> positions;
  std::vector<std::array<float, 2>> uv;
  TrackFaceList faces;
  float uMin = 0, uMax = 0, vMin = 0, vMax = 0;
  std::string texture;
  uint32_t special = track_flags::kSpecial;
  uint32_t sectionFlags = track_flags::kSection;
  uint32_t hints = track_flags::kHints;
  float resolution = 0.71f;

  // The quad from (lastRight, lastLeft) to (right, left), model space, as
  // the step's one face: made on the first call, reshaped on later ones.
  // u is 0 on the right and 1 on the left, v runs from vStart to vEnd; the
  // face 1, 0, 2, 3 is turned to 0, 1, 3, 2 when that faces up.
  void SetQuad(const Vector3& lastRight, const Vector3& lastLeft, float vStart, const Vector3& right,
               const Vector3& left, float vEnd);
  // Appends another level's vertices moved by the offset and its faces
  // (nothing once its vertices no longer fit 16-bit indices).
  void Append(const TrackMesh& other, const Vector3& offset);
  // Moves every vertex by the offset.
  void Shift(const Vector3& offset);
  // Draped onto the terrain: its flags become the finished ones.
  void MarkFinished();
  void Compact();
};

// The preparation of a foot-print model of the scene's core data (none is
// ignored): the special flags on the model and every level, every level's
// two hint words and refreshed drawing buffers, then the model's hints.
void PrepareMarkModel(LODShape* model);
