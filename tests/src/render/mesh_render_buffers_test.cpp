// Mesh buffers made and written through the renderer.

#include "src/render/mesh_render_buffers.h"

#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

// The buffer part alone; drawing is not asked here.
class BuffersOnlyView final : public RendererMeshView {
 public:
  using RendererMeshView::RendererMeshView;
  // The overrides are empty stubs, so a test through this view exercises only the buffer calls
  // inherited from RendererMeshView.
  std::span<uint8_t> AllocateFrameMemory(uint32_t) override { return {}; }
  void FileItem(const MeshDrawItem&, uint32_t) override {}
  void DrawRigidDecals(const DecalGroup&, const Matrix4&, uint32_t) override {}
};

using MeshRenderBuffers = RenderFixture;

TEST_F(MeshRenderBuffers, StaticBuffersAreMadeFromTheirDataAndDynamicOnesWrittenInPlace) {
  IRenderer& renderer = WithDevice();
  BuffersOnlyView view(renderer);
  const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
  std::unique_ptr<MeshDeviceBuffer> fixed = view.CreateIndexBuffer(indices, false, "level");
  ASSERT_NE(fixed, nullptr);
  auto& indexBuffer = static_cast<IndexBuffer&>(static_cast<RendererMeshBuffer&>(*fixed).Buffer());
  EXPECT_EQ(indexBuffer.Format(), 57u);
  const auto& madeIndices = *static_cast<RecordedBuffer*>(indexBuffer.DeviceBuffer());
  EXPECT_EQ(madeIndices.desc.usage, kGpuUsageImmutable);
  // Six 16-bit indices fill 12 bytes; the fourth starts at byte 3 * 2 = 6, and its low byte is the
  // value 2.
  EXPECT_EQ(madeIndices.bytes[6], 2);

  const uint8_t vertices[16] = {};
  std::unique_ptr<MeshDeviceBuffer> moving = view.CreateVertexBuffer(vertices, true, "level");
  const uint8_t update[4] = {9, 8, 7, 6};
  // Four bytes at offset 8 land in bytes 8 to 11, so byte 7 must keep its initial zero.
  view.WriteBuffer(*moving, 8, update);
  auto& vertexBuffer = static_cast<RendererMeshBuffer&>(*moving).Buffer();
  const auto& madeVertices = *static_cast<RecordedBuffer*>(vertexBuffer.DeviceBuffer());
  EXPECT_EQ(madeVertices.bytes[7], 0);
  EXPECT_EQ(madeVertices.bytes[8], 9);
  EXPECT_EQ(madeVertices.bytes[11], 6);
  // A no-overwrite map keeps the rest of the buffer, which a discarding map would not promise.
  EXPECT_EQ(Device().maps.back().type, kGpuMapWriteNoOverwrite);
  // 14 + 4 is 18, beyond the 16 bytes; the write is dropped whole and not clipped to the two bytes
  // that would fit.
  view.WriteBuffer(*moving, 14, update);  // past the end: refused
  EXPECT_EQ(madeVertices.bytes[14], 0);

  EXPECT_EQ(view.CreateIndexBuffer({}, false, "empty"), nullptr);
  // Counted while both buffers live, so the renderer's own resources cancel out of the difference.
  const size_t registered = renderer.RegisteredResources().size();
  fixed.reset();
  moving.reset();
  EXPECT_EQ(renderer.RegisteredResources().size(), registered - 2);
}

TEST_F(MeshRenderBuffers, WithoutDeviceBuffersExistAndWritesGoNowhere) {
  IRenderer& renderer = WithoutDevice();
  BuffersOnlyView view(renderer);
  const uint8_t vertices[8] = {};
  std::unique_ptr<MeshDeviceBuffer> buffer = view.CreateVertexBuffer(vertices, true, "level");
  ASSERT_NE(buffer, nullptr);
  // There is no device buffer to map here, yet the buffer object exists and stays registered like
  // any other.
  view.WriteBuffer(*buffer, 0, vertices);
  EXPECT_EQ(renderer.RegisteredResources().size(), 1u);
}

}  // namespace
}  // namespace zrn::render_test
