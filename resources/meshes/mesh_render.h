#pragma once
// What drawing a mesh needs of the renderer: its device buffers, the
// current view (eye, planes, decal distance, per-frame memory) and the
// lists that take the draw items. The dedicated server has no renderer, so
// nothing there draws a mesh; the tests drive the drawing with a renderer
// that records what it is given.

#include <cstdint>
#include <memory>
#include <span>

#include "core/math/matrix4.h"
#include "resources/meshes/mesh_object.h"

namespace zrn {

class Decal;
class DecalGroup;
class Entity;
class MaterialHandle;
class MeshObjectInstance;

// One part's draw item (or one dynamic decal's).
struct MeshDrawItem {
  const MeshDeviceBuffer* indexBuffer = nullptr;
  const MeshDeviceBuffer* vertexBuffer = nullptr;
  // Vertices that live for this frame only, in place of the vertex buffer.
  std::span<const uint8_t> frameVertices;
  uint32_t firstIndex = 0;
  uint32_t vertexOffset = 0;
  uint32_t triangleCount = 0;
  uint32_t vertexCount = 0;
  uint32_t stride = 0;
  uint32_t level = 0;
  uint32_t part = 0;
  const MaterialHandle* material = nullptr;
  // Camera-relative: the view's eye taken off the translation.
  Matrix4 transform;
  std::span<const SkinPaletteEntry> palette;
  const Decal* decal = nullptr;
  float fade = 1;
};

// Inside when normal . p - distance is not negative.
struct MeshViewPlane {
  Vector3 normal;
  float distance = 0;
};

class MeshRenderView {
 public:
  virtual ~MeshRenderView() = default;

  virtual std::unique_ptr<MeshDeviceBuffer> CreateIndexBuffer(std::span<const uint16_t> indices, bool dynamic,
                                                              const char* name) = 0;
  virtual std::unique_ptr<MeshDeviceBuffer> CreateVertexBuffer(std::span<const uint8_t> bytes, bool dynamic,
                                                               const char* name) = 0;
  virtual void WriteBuffer(MeshDeviceBuffer& buffer, uint32_t offset, std::span<const uint8_t> bytes) = 0;
  // Bytes valid for the frame, 16-byte aligned.
  virtual std::span<uint8_t> AllocateFrameMemory(uint32_t bytes) = 0;
  virtual void FileItem(const MeshDrawItem& item, uint32_t pass) = 0;
  // A rigid part's decals, drawn by the world's decal code.
  virtual void DrawRigidDecals(const DecalGroup& list, const Matrix4& transform, uint32_t pass) = 0;

  Vector3 eye;
  uint32_t planeCount = 0;
  MeshViewPlane planes[6];
  float decalDistance = 0;
};

// An item of the render list naming one entity's mesh.
struct MeshRenderRequest {
  // The item is wholly inside the view, and draws only special materials.
  static constexpr uint32_t kWhollyInside = 0x1;
  static constexpr uint32_t kSpecialOnly = 0x4;

  const Entity* entity = nullptr;
  MeshObjectInstance* instance = nullptr;
  uint32_t level = 0;
  // A second level drawn while the two cross-fade; -1 for none.
  int32_t fadeLevel = -1;
  float fade = 1;
  float distance = 0;
  uint32_t planeMask = 0x3F;
  uint32_t flags = 0;
};

// The device vertices (layout B) of a part's vertex records into out, one
// GetVertexStrideB() apart.
void WriteLayoutBVertices(const MeshPart& part, uint8_t* out);
// An 11:11:10 packed vector as 10:10:10.
uint32_t RepackNormal(uint32_t packed);

}  // namespace zrn
