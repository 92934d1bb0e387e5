// The constant-buffer cache: one buffer per stage, slot and size, found
// again by size, and nothing but empty objects without a device.

#include "src/render/zrn_rendconstbuffer.h"
#include "tests/src/render/render_fixture.h"

namespace zrn::render_test {
namespace {

using ConstantBufferCaching = RenderFixture;

// The size looked up is the product of Lock's second and fourth arguments, so 32 x 1 and 16 x 3
// are different entries in the same slot. The test locks 32, 32, 48 and 32 bytes in turn and
// counts how often the device had to create a buffer.
TEST_F(ConstantBufferCaching, OneBufferPerSizeFoundAgainBySize) {
  IRenderer& renderer = WithDevice();
  ConstantBufferCache& cache = renderer.ConstantBuffers();
  ASSERT_NE(cache.Lock(0, 32, 7, 1), nullptr);
  // 99 differs from the slot asked for, so reading 7 afterwards proves that Unlock wrote it.
  uint32_t slot = 99;
  GpuBuffer* const first = cache.Unlock(&slot);
  EXPECT_EQ(slot, 7u);
  ConstantBuffer* const firstBuffer = cache.Current(0, 7);
  ASSERT_NE(cache.Lock(0, 32, 7, 1), nullptr);
  EXPECT_EQ(cache.Unlock(&slot), first);
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 1u);

  ASSERT_NE(cache.Lock(0, 16, 7, 3), nullptr);  // 48 bytes
  GpuBuffer* const second = cache.Unlock(&slot);
  EXPECT_NE(second, first);
  EXPECT_EQ(cache.SizeCount(0, 7), 2u);

  // Returning to 32 bytes must find the first buffer even though the 48-byte one was used last, so
  // the creation count stays at 2.
  ASSERT_NE(cache.Lock(0, 32, 7, 1), nullptr);
  EXPECT_EQ(cache.Unlock(&slot), first);
  EXPECT_EQ(cache.Current(0, 7), firstBuffer);
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 2u);
  EXPECT_EQ(firstBuffer->LastUse(), RenderFrameNumber() + 3);
  EXPECT_EQ(static_cast<RecordedBuffer*>(first)->desc.usage, kGpuUsageDynamic);
  EXPECT_EQ(Device().maps.back().type, kGpuMapWriteDiscard);
  // Other stages and slots keep lists of their own.
  EXPECT_EQ(cache.SizeCount(1, 7), 0u);
}

TEST_F(ConstantBufferCaching, ClearMakesNewBuffers) {
  IRenderer& renderer = WithDevice();
  ConstantBufferCache& cache = renderer.ConstantBuffers();
  cache.Lock(1, 64, 0, 1);
  cache.Unlock(nullptr);
  // Without this call the second Lock of the same 64 bytes would find the old buffer, and the
  // count below would stay at 1.
  cache.Clear();
  EXPECT_EQ(cache.Current(1, 0), nullptr);
  cache.Lock(1, 64, 0, 1);
  cache.Unlock(nullptr);
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 2u);
  // A reset empties the cache as well.
  renderer.BeforeReset();
  EXPECT_EQ(cache.SizeCount(1, 0), 0u);
}

TEST_F(ConstantBufferCaching, WithoutDeviceEveryLockIsNull) {
  IRenderer& renderer = WithoutDevice();
  ConstantBufferCache& cache = renderer.ConstantBuffers();
  EXPECT_EQ(cache.Lock(0, 32, 0, 1), nullptr);
  // A nonzero start shows that Unlock writes 0 when it has no buffer to return.
  uint32_t slot = 5;
  EXPECT_EQ(cache.Unlock(&slot), nullptr);
  EXPECT_EQ(slot, 0u);
  // The Lock that returned null still left its size entry in the list.
  EXPECT_EQ(cache.SizeCount(0, 0), 1u);
}

TEST_F(ConstantBufferCaching, RefusesStagesSlotsAndSizesOutOfRange) {
  IRenderer& renderer = WithDevice();
  ConstantBufferCache& cache = renderer.ConstantBuffers();
  EXPECT_EQ(cache.Lock(6, 32, 0, 1), nullptr);
  EXPECT_EQ(cache.Lock(0, 32, 8, 1), nullptr);
  // In 32-bit arithmetic 0x10000 x 0x10000 wraps to 0, so the range has to be judged without
  // trusting the wrapped product.
  EXPECT_EQ(cache.Lock(0, 0x10000, 0, 0x10000), nullptr);
  EXPECT_EQ(Device().CallCount("CreateBuffer"), 0u);
  EXPECT_STREQ(ShaderStageName(0), "GPUPS_PS");
  EXPECT_STREQ(ShaderStageName(5), "GPUPS_CS");
}

}  // namespace
}  // namespace zrn::render_test
