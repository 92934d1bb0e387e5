#pragma once
// The decal projector: an oriented square with depth that the visual object
// clips its triangles against, its texture mapping, its box and its six
// planes; and the build buffer the mesh side fills while clipping, with the
// two ways of filling it and the two ways of turning it into a decal.

#include <cstdint>

#include "core/math/vector3.h"
#include "src/base_world/bounds.h"

namespace zrn {

class DynamicDecal;
class Entity;
class Material;
class StaticDecal;

// Inside when normal . p - distance is not negative.
struct DecalPlane {
  Vector3 normal;
  float distance = 0;
  float Side(const Vector3& p) const { return normal.Dot(p) - distance; }
};

struct DecalProjector {
  static constexpr uint32_t kPlanes = 6;

  // Row 0: the direction the square is projected along; rows 1 and 2
  // span the square.
  Vector3 axes[3];
  Vector3 corners[4];
  // A point p maps to u = p . uAxis - uOffset, v = p . vAxis - vOffset.
  Vector3 uAxis;
  float uOffset = 0;
  Vector3 vAxis;
  float vOffset = 0;
  uint32_t flags = 0;
  float size = 0;
  float lifetime = 0;
  Vector3 position;
  Vector3 direction;
  Vector3 depthVector;
  float depth = 0;
  float directionLength = 0;
  uint32_t planeCount = 0;
  DecalPlane planes[kPlanes];
  // What the decals made from it take.
  Material* material = nullptr;
  Entity* entity = nullptr;

  float U(const Vector3& p) const { return p.Dot(uAxis) - uOffset; }
  float V(const Vector3& p) const { return p.Dot(vAxis) - vOffset; }
};

// A square of size at position, projected along direction as far as the
// direction's length and back by depth; angle (radians) turns it about the
// direction.
void InitProjector(DecalProjector& projector, const Vector3& position, const Vector3& direction,
                   float angle, float size, float depth, uint32_t flags);
// Encloses the corners, the corners moved by the depth vector and the
// corners moved by the direction.
Bounds GetProjectorBounds(const DecalProjector& projector);
void BuildProjectorPlanes(DecalProjector& projector);

// The most points one clipping step writes.
inline constexpr uint32_t kClipPoints = 31;
// One step of polygon clipping against plane into output, which has room
// for kClipPoints points; the number of points written.
uint32_t ClipPolygon(const Vector3* points, uint32_t count, Vector3* output,
                     const DecalPlane& plane);

// The vertices and indices the mesh side collects for one decal; either
// count stays below kCapacity, larger input is dropped.
struct DecalBuildBuffer {
  static constexpr uint32_t kCapacity = 1024;

  Vector3 positions[kCapacity];
  uint16_t indices[kCapacity];
  uint32_t vertexCount = 0;
  uint32_t indexCount = 0;
};

// A rigid polygon clipped to the projector, added as a fan; always true.
bool AddClippedPolygon(DecalBuildBuffer& buffer, const DecalProjector& projector,
                       const Vector3* points, uint32_t count);
// A skinned polygon kept whole, with its mesh indices, when any of it lies
// in the projector; false when clipping leaves nothing.
bool AddTouchingTriangle(DecalBuildBuffer& buffer, const DecalProjector& projector,
                         const Vector3* points, const uint16_t* meshIndices, uint32_t count);

// The decal of the buffer, filled with the projector's parameters and
// built; null when the buffer holds no index or there is no decal manager.
DynamicDecal* MakeDynamicDecal(const DecalBuildBuffer& buffer, const DecalProjector& projector);
StaticDecal* MakeStaticDecal(const DecalBuildBuffer& buffer, const DecalProjector& projector);

}  // namespace zrn
