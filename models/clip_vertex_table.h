#pragma once
// The vertices the clipping of a level's faces works on: positions in
// camera space with their clip flags and texture coordinates, the level's
// own vertices first and the vertices cuts create after them. Indices stay
// 16-bit like a face's, so the table refuses vertices past 65,535.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"

// Clip bits of a vertex outside a frustum plane, and the surface modes.
namespace clip_bits {
inline constexpr uint32_t kNear = 1;
inline constexpr uint32_t kFar = 2;
inline constexpr uint32_t kLeft = 4;
inline constexpr uint32_t kRight = 8;
inline constexpr uint32_t kTop = 16;
inline constexpr uint32_t kBottom = 32;
inline constexpr uint32_t kAll = 0x3F;
inline constexpr uint32_t kOnSurface = 0x100;
inline constexpr uint32_t kUnderSurface = 0x200;
inline constexpr uint32_t kAboveSurface = 0x400;
inline constexpr uint32_t kSurfaceMask = 0xF00;
// What a vertex made on an edge keeps of both ends: bits 8 to 27.
inline constexpr uint32_t kSharedOnCut = 0x0FFFFF00;
}  // namespace clip_bits

// The depth range of the visible frustum |x| <= z, |y| <= z.
struct FrustumDepths {
  float nearZ = 0.1f;
  float farZ = 1000.0f;
};

// The clip bits of a camera-space point against the frustum.
uint32_t PointClipFlags(const Vector3& p, const FrustumDepths& depths);

class ClipVertexTable {
 public:
  static constexpr int32_t kMaxVertices = 65535;

  int32_t Count() const { return positions_.Size(); }
  const Vector3& Position(int32_t i) const { return positions_[i]; }
  Vector3& Position(int32_t i) { return positions_[i]; }
  uint32_t ClipFlags(int32_t i) const { return clipFlags_[i]; }
  void SetClipFlags(int32_t i, uint32_t flags) { clipFlags_[i] = flags; }
  float U(int32_t i) const { return us_[i]; }
  float V(int32_t i) const { return vs_[i]; }

  void Clear();
  // The new vertex's index; -1 when the table is full.
  int32_t AddVertex(const Vector3& position, uint32_t clipFlags, float u, float v);
  // A vertex at (1 - t) a + t b, with the bits 8 to 27 both ends share.
  int32_t AddInterpolated(int32_t a, int32_t b, float t);
  // The same with the six clip bits computed against the frustum.
  int32_t AddInterpolatedWithFlags(int32_t a, int32_t b, float t, const FrustumDepths& depths);

 private:
  AutoArray<Vector3> positions_;
  AutoArray<uint32_t> clipFlags_;
  AutoArray<float> us_;
  AutoArray<float> vs_;
};
