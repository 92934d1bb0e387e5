// Vertex, index and shader buffers: device descriptions, element maps, the
// CPU copy, ring appends, creation failures and the server's no-device
// path.

#include <cstring>

#include "src/render/zrn_rendvertexbuffer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using RenderBuffers = RenderFixture;

// The cast holds because the recording device behind the fixture makes nothing but RecordedBuffer.
// It dereferences straight away, so the buffer must already have a device buffer; a deferred or
// refused one returns null from DeviceBuffer.
RecordedBuffer& Recorded(const RenderBuffer& buffer) {
  return *static_cast<RecordedBuffer*>(buffer.DeviceBuffer());
}

// Runs without the fixture, since describing a buffer needs no device.
TEST(RenderBufferUsage, UsageGivesTheDeviceDescription) {
  const struct {
    uint32_t usage;
    uint32_t deviceUsage;
    uint32_t cpuAccess;
  } kCases[] = {
      {0, kGpuUsageDefault, 0},
      {kBufferImmutable, kGpuUsageImmutable, 0},
      {kBufferDynamic | kBufferCpuWrite, kGpuUsageDynamic, kGpuCpuWrite},
      {kBufferCpuRead, kGpuUsageStaging, kGpuCpuRead},
      {kBufferStaging | kBufferCpuWrite, kGpuUsageStaging, kGpuCpuRead | kGpuCpuWrite},
      {kBufferCpuWrite, kGpuUsageDefault, kGpuCpuWrite},
  };
  for (const auto& c : kCases) {
    const GpuBufferDesc desc = DescribeBuffer(RenderBufferKind::kVertex, c.usage, 64, 0);
    EXPECT_EQ(desc.usage, c.deviceUsage) << c.usage;
    EXPECT_EQ(desc.cpuAccess, c.cpuAccess) << c.usage;
    EXPECT_EQ(desc.bindFlags, kGpuBindVertexBuffer);
  }
  // A write flag on its own is dropped from the effective usage, though the description built from
  // the same flags in the table above still grants CPU write access.
  EXPECT_EQ(EffectiveBufferUsage(kBufferCpuWrite), 0u);
  EXPECT_EQ(EffectiveBufferUsage(kBufferImmutable | kBufferCpuWrite), kBufferImmutable);
  EXPECT_EQ(EffectiveBufferUsage(kBufferDynamic | kBufferCpuWrite), 10u);
  const GpuBufferDesc readWrite =
      DescribeBuffer(RenderBufferKind::kShaderReadWriteStructured, 0, 64, 16);
  EXPECT_EQ(readWrite.bindFlags, 136u);
  EXPECT_EQ(readWrite.miscFlags, 64u);
  EXPECT_EQ(readWrite.structureStride, 16u);
}

// Element 10 must start at 10 times the index size: byte 20 for format 57 with its two-byte
// indices, byte 40 for format 42 with four-byte ones.
TEST_F(RenderBuffers, IndexElementsSitByTheirFormatsSize) {
  IRenderer& renderer = WithDevice();
  const struct {
    uint32_t format;
    ptrdiff_t byte;
  } kCases[] = {{57, 20}, {42, 40}};
  for (const auto& c : kCases) {
    IndexBuffer* const buffer = renderer.CreateIndexBuffer(c.format, kBufferDynamic, 16);
    uint8_t* const element = buffer->Map(10, 1, 0);
    ASSERT_NE(element, nullptr);
    // The recorded buffer hands out its own storage when mapped, so subtracting its start gives
    // the byte offset the renderer applied.
    EXPECT_EQ(element - Recorded(*buffer).bytes.data(), c.byte) << c.format;
    EXPECT_EQ(Device().maps.back().type, kGpuMapWriteDiscard);
    buffer->Unmap();
    buffer->Release();
  }
}

TEST_F(RenderBuffers, DefaultUsageUploadsItsCopyIntoTheMappedRange) {
  IRenderer& renderer = WithDevice();
  VertexBuffer* const buffer = renderer.CreateVertexBuffer(nullptr, 0, 8, 4);
  ASSERT_EQ(buffer->ConstructionResult(), IRenderer::kOk);
  // A count of zero maps the whole buffer, here 8 vertices of 4 bytes, which is why 32 bytes may
  // be written.
  uint8_t* whole = buffer->Map(0, 0, 0);
  ASSERT_NE(whole, nullptr);
  std::memset(whole, 0xAB, 32);
  EXPECT_EQ(buffer->Unmap(), IRenderer::kOk);
  // A whole-buffer upload passes no box; only a partial range does.
  EXPECT_FALSE(Device().lastUpdateHadBox);
  EXPECT_EQ(Recorded(*buffer).bytes, std::vector<uint8_t>(32, 0xAB));

  // Vertices 2 to 4 cover bytes 2 * 4 = 8 up to 8 + 3 * 4 = 20. The right edge is exclusive, so
  // bytes 7 and 20 must keep the earlier fill.
  uint8_t* part = buffer->Map(2, 3, 0);
  std::memset(part, 0x11, 12);
  buffer->Unmap();
  ASSERT_TRUE(Device().lastUpdateHadBox);
  EXPECT_EQ(Device().lastBoxValue.left, 8u);
  EXPECT_EQ(Device().lastBoxValue.right, 20u);
  EXPECT_EQ(Recorded(*buffer).bytes[7], 0xAB);
  EXPECT_EQ(Recorded(*buffer).bytes[8], 0x11);
  EXPECT_EQ(Recorded(*buffer).bytes[20], 0xAB);
  // 6 + 3 = 9 exceeds the 8 vertices, so the range is refused rather than clamped.
  EXPECT_EQ(buffer->Map(6, 3, 0), nullptr);  // past the end
  buffer->Release();
}

// Follows a ring of 10 vertices. An append that leaves room maps without overwriting and keeps the
// generation; one that would reach the end starts again at vertex 0 with a discard and a new
// generation. AppendUnmap returns the first vertex of the range just written, which a draw needs
// as its start.
TEST_F(RenderBuffers, AppendThatFillsTheRingWrapsAndRaisesTheGeneration) {
  IRenderer& renderer = WithDevice();
  VertexBuffer* const ring = renderer.CreateVertexBuffer(kBufferDynamic | kBufferCpuWrite, 10, 4);
  int32_t generation = 0;
  // Kept across the wrap: the recorded storage stays in place even for a discard, so later
  // pointers can be compared with this one.
  uint8_t* const base = Recorded(*ring).bytes.data();
  EXPECT_EQ(ring->AppendMap(4, &generation), base);
  EXPECT_EQ(generation, 1);
  EXPECT_EQ(Device().maps.back().type, kGpuMapWriteNoOverwrite);
  EXPECT_EQ(ring->AppendUnmap(), 0u);
  EXPECT_EQ(ring->AppendMap(3, &generation), base + 16);
  EXPECT_EQ(ring->AppendUnmap(), 4u);
  // Data is identified by generation and first vertex together. This pair is valid only until the
  // wrap below, after which the same question must answer false.
  EXPECT_TRUE(ring->IsAppendValid(1, 4));
  // 7 + 3 = 10: exactly the capacity, which wraps.
  EXPECT_EQ(ring->AppendMap(3, &generation), base);
  EXPECT_EQ(generation, 2);
  EXPECT_EQ(Device().maps.back().type, kGpuMapWriteDiscard);
  EXPECT_EQ(ring->AppendUnmap(), 0u);
  EXPECT_FALSE(ring->IsAppendValid(1, 4));
  // An append as large as the ring is refused even though it equals the capacity, because reaching
  // the end already counts as full.
  EXPECT_EQ(ring->AppendMap(10, &generation), nullptr);
  ring->Release();
}

// Immutable contents must be given at creation, so the device buffer is put off: Map lends a CPU
// copy, and Unmap creates the buffer from it. Once that exists, nothing can be mapped again.
TEST_F(RenderBuffers, ImmutableWithoutDataMapsACopyOnceThenBecomesADeviceBuffer) {
  IRenderer& renderer = WithDevice();
  VertexBuffer* const buffer = renderer.CreateVertexBuffer(kBufferImmutable, 4, 4);
  EXPECT_EQ(buffer->DeviceBuffer(), nullptr);
  uint8_t* const copy = buffer->Map(0, 0, 0);
  ASSERT_NE(copy, nullptr);
  for (int i = 0; i < 16; ++i) copy[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(buffer->Unmap(), IRenderer::kOk);
  ASSERT_NE(buffer->DeviceBuffer(), nullptr);
  EXPECT_TRUE(Recorded(*buffer).madeWithData);
  EXPECT_EQ(Recorded(*buffer).desc.usage, kGpuUsageImmutable);
  EXPECT_EQ(Recorded(*buffer).bytes[15], 15);
  EXPECT_EQ(buffer->Map(0, 0, 0), nullptr);
  buffer->Release();
}

TEST_F(RenderBuffers, CreateBufferByKindAndStride) {
  IRenderer& renderer = WithDevice();
  // 30 divides evenly by 3, so it is the stride that is refused: only 2 and 4 lead to an index
  // format.
  EXPECT_EQ(renderer.CreateBuffer(1, 0, 30, 3, nullptr), nullptr);
  EXPECT_EQ(renderer.CreateBuffer(2, 0, 32, 4, nullptr), nullptr);
  EXPECT_EQ(renderer.CreateBuffer(0, 0, 32, 0, nullptr), nullptr);
  const struct {
    uint32_t stride;
    uint32_t format;
    uint32_t count;
  } kIndexCases[] = {{2, 57, 16}, {4, 42, 8}};
  for (const auto& c : kIndexCases) {
    auto* const indices =
        static_cast<IndexBuffer*>(renderer.CreateBuffer(1, 0, 32, c.stride, nullptr));
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->Format(), c.format);
    EXPECT_EQ(indices->IndexCount(), c.count);
    indices->Release();
  }
}

TEST_F(RenderBuffers, ShaderBuffersGetTheirViews) {
  IRenderer& renderer = WithDevice();
  // The totals outlive a single test's buffers, so the checks compare with the values at the start
  // instead of with zero.
  const int32_t vertexBytes = BufferTotals().vertexBytes.load();
  const int32_t shaderBytes = BufferTotals().shaderBytes.load();
  auto* const raw = static_cast<ShaderBuffer*>(renderer.CreateBuffer(5, 0, 64, 0, nullptr));
  ASSERT_NE(raw, nullptr);
  EXPECT_STREQ(raw->GetClassName(), "VertexBuffer");
  EXPECT_EQ(raw->VertexCount(), 16u);  // stride 4 by default
  ASSERT_NE(raw->ShaderView(), nullptr);
  ASSERT_NE(raw->UnorderedView(), nullptr);
  const auto& view = static_cast<const RecordedView&>(*raw->ShaderView()).desc;
  EXPECT_EQ(view.format, 39u);
  EXPECT_EQ(view.dimension, uint32_t{kGpuViewBufferEx});
  EXPECT_EQ(view.flags, 1u);
  EXPECT_EQ(view.count, 16u);
  auto* const structured = static_cast<ShaderBuffer*>(renderer.CreateBuffer(4, 0, 64, 16, nullptr));
  EXPECT_EQ(static_cast<const RecordedView&>(*structured->ShaderView()).desc.dimension,
            uint32_t{kGpuViewBuffer});
  EXPECT_EQ(structured->UnorderedView(), nullptr);
  // Shader buffers report the class name VertexBuffer, yet their bytes go to the shader total
  // alone: 64 + 64 = 128.
  EXPECT_EQ(BufferTotals().vertexBytes.load(), vertexBytes);
  EXPECT_EQ(BufferTotals().shaderBytes.load(), shaderBytes + 128);

  // The buffer itself is created and only its view is refused. The failure must then drop the
  // device buffer too, while the object survives to report the result and still has to be
  // released.
  Device().failViews = 1;
  auto* const failed = static_cast<ShaderBuffer*>(renderer.CreateBuffer(3, 0, 64, 4, nullptr));
  EXPECT_EQ(failed->ConstructionResult(), IRenderer::kFailed);
  EXPECT_EQ(failed->DeviceBuffer(), nullptr);
  EXPECT_EQ(Count("Cannot create GPU buffer SRV (), 16 items of 4 stride"), 1u);
  for (ShaderBuffer* buffer : {raw, structured, failed}) buffer->Release();
  EXPECT_EQ(BufferTotals().shaderBytes.load(), shaderBytes);
}

TEST_F(RenderBuffers, CreationRetriesThroughTheOutOfMemoryHandler) {
  IRenderer& renderer = WithDevice();
  Device().failBuffers = 2;
  VertexBuffer* const retried = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  EXPECT_EQ(retried->ConstructionResult(), IRenderer::kOk);
  // Two refusals and one success make three calls. Absolute counts work because the fixture's own
  // setup creates no buffers.
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 3u);
  // More refusals than the renderer will retry. The count goes from 3 to 7, so it gives up after
  // four attempts.
  Device().failBuffers = 100;
  VertexBuffer* const refused = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  EXPECT_EQ(refused->ConstructionResult(), IRenderer::kFailed);
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 7u);
  // Still registered, without a device buffer.
  EXPECT_EQ(renderer.RegisteredResources().front(), refused);
  EXPECT_EQ(refused->DeviceBuffer(), nullptr);
  retried->Release();
  refused->Release();
}

TEST_F(RenderBuffers, ByteCountersFollowDeviceBuffers) {
  IRenderer& renderer = WithDevice();
  const int32_t vertices = BufferTotals().vertexBytes.load();
  const int32_t indices = BufferTotals().indexBytes.load();
  VertexBuffer* const buffer = renderer.CreateVertexBuffer(nullptr, 0, 10, 12);
  IndexBuffer* const index = renderer.CreateIndexBuffer(nullptr, 42, 0, 10);
  // Counted in bytes: 10 vertices of 12 make 120, and 10 four-byte indices make 40.
  EXPECT_EQ(BufferTotals().vertexBytes.load(), vertices + 120);
  EXPECT_EQ(BufferTotals().indexBytes.load(), indices + 40);
  buffer->Release();
  index->Release();
  EXPECT_EQ(BufferTotals().vertexBytes.load(), vertices);
  EXPECT_EQ(BufferTotals().indexBytes.load(), indices);
}

// Creation returns registered objects whose result is failure, not null pointers, so callers can
// hold and release them as usual.
TEST_F(RenderBuffers, WithoutDeviceBuffersExistButOnlyCopiesMap) {
  IRenderer& renderer = WithoutDevice();
  const uint32_t data[4] = {1, 2, 3, 4};
  VertexBuffer* const dynamic = renderer.CreateVertexBuffer(data, kBufferDynamic, 4, 4);
  VertexBuffer* const plain = renderer.CreateVertexBuffer(nullptr, 0, 4, 4);
  VertexBuffer* const immutable = renderer.CreateVertexBuffer(kBufferImmutable, 4, 4);
  for (VertexBuffer* buffer : {dynamic, plain, immutable})
    EXPECT_EQ(buffer->ConstructionResult(), IRenderer::kFailed);
  EXPECT_EQ(renderer.RegisteredResources().size(), 3u);
  // A dynamic buffer maps device memory directly and has no CPU copy to fall back on, so both Map
  // and AppendMap give null.
  EXPECT_EQ(dynamic->Map(0, 0, 0), nullptr);
  int32_t generation = 0;
  EXPECT_EQ(dynamic->AppendMap(2, &generation), nullptr);
  ASSERT_NE(plain->Map(0, 0, 0), nullptr);
  EXPECT_EQ(plain->Unmap(), IRenderer::kOk);
  ASSERT_NE(immutable->Map(0, 0, 0), nullptr);
  // The immutable buffer fails here because its Unmap has to create the device buffer; the plain
  // one only loses an upload and reports success.
  EXPECT_EQ(immutable->Unmap(), IRenderer::kFailed);
  for (VertexBuffer* buffer : {dynamic, plain, immutable}) buffer->Release();
}

TEST_F(RenderBuffers, SizesPast32BitsAreRefusedBeforeAnyAllocation) {
  IRenderer& renderer = WithDevice();
  // 0x40000000 * 8 is 2^33, which would wrap to 0 in 32 bits. The index case below, 0x40000001 *
  // 4, would wrap to just 4 bytes and pass for a tiny buffer.
  EXPECT_EQ(renderer.CreateVertexBuffer(nullptr, 0, 0x40000000, 8), nullptr);
  EXPECT_EQ(renderer.CreateIndexBuffer(nullptr, 42, 0, 0x40000001), nullptr);
  EXPECT_EQ(renderer.CreateConstantBuffer(0x10000000, 0, 10), nullptr);
  // Zero strides and zero counts are refused with null as well, and leave nothing registered.
  EXPECT_EQ(renderer.CreateVertexBuffer(nullptr, 0, 4, 0), nullptr);
  EXPECT_EQ(renderer.CreateVertexBuffer(0, 0, 4), nullptr);
  EXPECT_EQ(renderer.CreateIndexBuffer(57, 0, 0), nullptr);
  EXPECT_EQ(renderer.CreateConstantBuffer(0, 0, 10), nullptr);
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 0u);
  EXPECT_EQ(renderer.RegisteredResources().size(), 3u);  // the frame fences alone
}

}  // namespace
}  // namespace zrn::render_test
