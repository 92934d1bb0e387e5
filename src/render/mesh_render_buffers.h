#pragma once
// The buffer part of what drawing a mesh asks of the renderer: a mesh
// level's index and vertex buffers as the renderer's own buffers, and
// writes into them. The view, frame memory and filing of draw items stay
// with the pipeline that derives from it.
//
// Static buffers are immutable, made from their data; dynamic ones are
// written in place. Without a device the buffers exist without device
// objects and writes go nowhere.

#include <cstdint>
#include <memory>
#include <span>

#include "resources/meshes/mesh_render.h"
#include "src/render/zrn_rendvertexbuffer.h"

namespace zrn {

class IRenderer;

// Holds one reference to its renderer buffer.
class RendererMeshBuffer final : public MeshDeviceBuffer {
 public:
  explicit RendererMeshBuffer(ElementBuffer* buffer) : buffer_(buffer) {}
  ~RendererMeshBuffer() override;
  RendererMeshBuffer(const RendererMeshBuffer&) = delete;
  RendererMeshBuffer& operator=(const RendererMeshBuffer&) = delete;
  ElementBuffer& Buffer() const { return *buffer_; }

 private:
  ElementBuffer* buffer_;
};

class RendererMeshView : public MeshRenderView {
 public:
  explicit RendererMeshView(IRenderer& renderer) : renderer_(renderer) {}

  // Null for no indices or bytes.
  std::unique_ptr<MeshDeviceBuffer> CreateIndexBuffer(std::span<const uint16_t> indices,
                                                      bool dynamic, const char* name) override;
  std::unique_ptr<MeshDeviceBuffer> CreateVertexBuffer(std::span<const uint8_t> bytes, bool dynamic,
                                                       const char* name) override;
  // Bytes at a byte offset; a write past the buffer is refused.
  void WriteBuffer(MeshDeviceBuffer& buffer, uint32_t offset,
                   std::span<const uint8_t> bytes) override;

 private:
  IRenderer& renderer_;
};

}  // namespace zrn
