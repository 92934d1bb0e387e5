/*
 * Turns mesh index and vertex data into renderer buffers and writes later changes into them. Both
 * create calls refuse unusable sizes, ask the renderer for a buffer and wrap it in an object that
 * gives back its reference when destroyed. Writes unwrap that object and map just the elements
 * they cover.
 */
#include "src/render/mesh_render_buffers.h"

#include <cstring>

#include "src/render/zrn_renderer.h"

namespace zrn {
namespace {

uint32_t MeshBufferUsage(bool dynamic) {
  return dynamic ? kBufferDynamic | kBufferCpuWrite : kBufferImmutable;
}

}  // namespace

RendererMeshBuffer::~RendererMeshBuffer() {
  // The pointer isn't tested here, so a wrapper must be built around a real buffer; both create
  // calls return early on null.
  buffer_->Release();
}

std::unique_ptr<MeshDeviceBuffer> RendererMeshView::CreateIndexBuffer(
    std::span<const uint16_t> indices, bool dynamic, const char* /*name*/) {
  // Checked before the cast to 32 bits, which would turn 4294967302 indices into 6.
  if (indices.empty() || indices.size() > UINT32_MAX) return nullptr;
  IndexBuffer* const buffer =
      renderer_.CreateIndexBuffer(indices.data(), IndexBuffer::kFormat16, MeshBufferUsage(dynamic),
                                  static_cast<uint32_t>(indices.size()));
  if (buffer == nullptr) return nullptr;
  return std::make_unique<RendererMeshBuffer>(buffer);
}

std::unique_ptr<MeshDeviceBuffer> RendererMeshView::CreateVertexBuffer(
    std::span<const uint8_t> bytes, bool dynamic, const char* /*name*/) {
  if (bytes.empty() || bytes.size() > UINT32_MAX) return nullptr;
  // Byte-addressed: writes come with byte offsets.
  VertexBuffer* const buffer = renderer_.CreateVertexBuffer(bytes.data(), MeshBufferUsage(dynamic),
                                                            static_cast<uint32_t>(bytes.size()), 1);
  if (buffer == nullptr) return nullptr;
  return std::make_unique<RendererMeshBuffer>(buffer);
}

void RendererMeshView::WriteBuffer(MeshDeviceBuffer& buffer, uint32_t offset,
                                   std::span<const uint8_t> bytes) {
  ElementBuffer& target = static_cast<RendererMeshBuffer&>(buffer).Buffer();
  const uint32_t size = target.ElementSize();
  // Mapping counts in elements: with 2-byte elements, offset 6 and 8 bytes map 4 elements from
  // element 3, while offset 5 is dropped.
  if (bytes.empty() || offset % size != 0 || bytes.size() % size != 0) return;
  // Mapped without overwriting what the GPU may still read elsewhere.
  uint8_t* const data = target.Map(offset / size, static_cast<uint32_t>(bytes.size() / size), 8);
  if (data == nullptr) return;
  std::memcpy(data, bytes.data(), bytes.size());
  target.Unmap();
}

}  // namespace zrn
