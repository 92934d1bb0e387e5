// The vertex cache: allocations aligned to their stride, wrapping with a
// new generation, positions valid until overwritten, and the ring
// advanced per frame.

#include "src/render/zrn_rendvcache.h"
#include "src/render/zrn_rendvertexbuffer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using VertexCache = RenderFixture;

// Fills one 64 byte buffer step by step. Allocate takes a vertex count and a stride, and each call
// is paired with a Commit, also when it gave null.
TEST_F(VertexCache, AllocationsAlignToTheirStrideAndWrapWithANewGeneration) {
  IRenderer& renderer = WithDevice();
  VCacheBuffer cache(renderer);
  ASSERT_TRUE(cache.Setup(64, 32, 2));
  const auto& bytes =
      static_cast<RecordedBuffer*>(cache.CurrentVertexBuffer()->DeviceBuffer())->bytes;

  VCachePosition first;
  ASSERT_NE(cache.Allocate(10, 1, &first), nullptr);
  cache.Commit();
  VCachePosition a;
  // The first allocation ended at byte 10, so this one moves up to 12, the next multiple of its
  // stride, and ends at 12 + 3 * 12 = 48.
  uint8_t* const written = cache.Allocate(3, 12, &a);
  cache.Commit();
  EXPECT_EQ(a.start, 12u);
  EXPECT_EQ(written, bytes.data() + 12);
  EXPECT_EQ(cache.VertexWritePosition(), 48u);
  EXPECT_EQ(Device().maps.back().type, kGpuMapWriteNoOverwrite);

  VCachePosition b;
  cache.Allocate(1, 4, &b);
  cache.Commit();
  EXPECT_EQ(b.start, 48u);
  VCachePosition wrapped;
  // Byte 52 rounds up to 56, and 56 + 16 = 72 is past 64, so the allocation restarts at 0. It
  // covers bytes 0 to 16, which reaches a's start at 12 but not b's at 48.
  cache.Allocate(2, 8, &wrapped);
  cache.Commit();
  EXPECT_EQ(wrapped.start, 0u);
  EXPECT_EQ(wrapped.generation, a.generation + 1);
  EXPECT_EQ(Device().maps.back().type, kGpuMapWriteDiscard) << "the frame used the whole buffer";
  EXPECT_FALSE(cache.IsValid(a)) << "overwritten by the wrap";
  EXPECT_TRUE(cache.IsValid(b)) << "not reached yet";
  EXPECT_TRUE(cache.IsValid(wrapped));
  // Takes bytes 16 to 56 and so runs over b.
  cache.Allocate(5, 8, nullptr);
  cache.Commit();
  EXPECT_FALSE(cache.IsValid(b));

  EXPECT_EQ(cache.Allocate(9, 8, nullptr), nullptr) << "larger than the buffer";
  cache.Commit();
  // The refused request for 72 bytes did not move the write position.
  EXPECT_EQ(cache.VertexWritePosition(), 56u);
}

TEST_F(VertexCache, AdvanceMovesAroundTheRingAndResetsTheFramesUse) {
  IRenderer& renderer = WithDevice();
  VCacheBuffer cache(renderer);
  cache.Setup(64, 32, 2);
  ASSERT_NE(cache.CurrentIndexBuffer(), nullptr);
  EXPECT_EQ(cache.CurrentIndexBuffer()->IndexCount(), 16u);
  VertexBuffer* const firstBuffer = cache.CurrentVertexBuffer();
  cache.Allocate(4, 4, nullptr);
  cache.Commit();
  cache.Advance(false);
  EXPECT_EQ(cache.CurrentEntry(), 1u);
  EXPECT_NE(cache.CurrentVertexBuffer(), firstBuffer);
  cache.Advance(true);
  EXPECT_EQ(cache.CurrentEntry(), 0u);
  EXPECT_EQ(cache.VertexBytesUsed(), 0u);
  EXPECT_EQ(cache.VertexWritePosition(), 64u) << "reset: the next allocation wraps";
  VCachePosition position;
  cache.Allocate(1, 4, &position);
  cache.Commit();
  EXPECT_EQ(position.start, 0u);

  const size_t registered = renderer.RegisteredResources().size();
  // Two vertex and two index buffers go and a single vertex buffer comes, which is the difference
  // of three checked below.
  cache.Setup(32, 0, 1);
  EXPECT_EQ(cache.CurrentIndexBuffer(), nullptr) << "no index bytes, no index buffer";
  EXPECT_EQ(renderer.RegisteredResources().size(), registered - 3) << "the old ring released";
}

TEST_F(VertexCache, WithoutDeviceAllocationsAreNullAndTheLockIsLeft) {
  IRenderer& renderer = WithoutDevice();
  VCacheBuffer cache(renderer);
  cache.Setup(64, 32, 2);
  // The second pass shows that the Commit after a null allocation leaves the cache usable.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(cache.Allocate(3, 12, nullptr), nullptr);
    cache.Commit();
  }
}

}  // namespace
}  // namespace zrn::render_test
