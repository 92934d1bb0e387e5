#pragma once
// Drawing decal lists: what the renderer's view gives the decal code (the
// eye, the view planes, the per-frame items and the renderer's dynamic
// buffers), the record each decal item carries, and the 28-byte vertex
// static and landmark decals are drawn with. The server has no renderer:
// its stand-in makes no buffer, so items are filled and nothing is drawn.

#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.h"
#include "src/base_world/decals/decal_projector.h"

namespace zrn {

class Decal;
class Material;
class RenderList;
class StaticDecal;
struct SmallRenderItem;

// The decal vertex the renderer reads: position; the three frame vectors,
// each component packed to a byte by (x + 1) x 127 with a fourth byte (0
// for static decals, the vertex's alpha for landmarks); u and v x 1024.
struct PackedDecalVertex {
  float position[3];
  uint32_t frame[3];
  int16_t u;
  int16_t v;
};
static_assert(sizeof(PackedDecalVertex) == 28, "decal vertices are 28 bytes");

// Three components in [-1, 1] to bytes 0 to 2, fourth in byte 3.
uint32_t PackFrameVector(const Vector3& v, uint8_t fourth);
// The decal's vertices as the renderer takes them.
std::vector<PackedDecalVertex> PackDecalVertices(const StaticDecal& decal);

// The record after a decal item's header.
struct DecalDrawRecord {
  const void* vertexBuffer;
  const void* indexBuffer;
  uint32_t vertexCount;
  uint32_t indexCount;
  const Decal* decal;
};

class DecalRenderer {
 public:
  virtual ~DecalRenderer() = default;
  // Registers the item with the material for the pass; false when the
  // material cannot be drawn.
  virtual bool RegisterItem(SmallRenderItem& item, uint32_t pass, const Material& material);
  // Copies the vertices and indices into the renderer's dynamic buffers;
  // null buffers without a device.
  virtual void Upload(std::span<const PackedDecalVertex> vertices,
                      std::span<const uint16_t> indices, const void*& vertexBuffer,
                      const void*& indexBuffer);
};

// The renderer's current view as the decals see it.
struct DecalRenderView {
  Vector3 eye;
  uint32_t planeCount = 0;
  // Inside when normal . p - distance is not negative.
  DecalPlane planes[6];
  RenderList* items = nullptr;
  // Null: the stand-in.
  DecalRenderer* renderer = nullptr;
};

}  // namespace zrn
